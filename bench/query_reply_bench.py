#!/usr/bin/env python3
"""The reply time of a cheap query through the proxy, on loopback.

  query_reply_bench.py --proxy build-bench/didedudu
                       --query-bench build-bench/bench/query_bench
                       [--pings 2000]

A client sends `item zqxjvw` (no match: one statement) to the proxy and
waits for its answer, one at a time. Beside it, in the same run: the same
answer in process (query_bench --only, answerIfQuery on the same data
set, run between blocks of pings), and one round trip of the same line over loopback to an echo server
without the proxy, taking turns with the proxy's pings. What the proxy adds
beyond those two is its own path: the loop, the line assembler, the hand-over
to the query worker and back. Prints rows of the result table on stdout,
details on stderr.
"""

import argparse
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import time

QUERY = b"item zqxjvw\r\n"
ANSWER = b"No matches found\n"
IO_TIMEOUT = 60.0


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def serve(port):
    """The echo game (a process of its own): every byte back as it came."""
    server = socket.create_server(("127.0.0.1", port))
    print("ready", flush=True)
    while True:
        conn, _ = server.accept()
        if os.fork() == 0:
            server.close()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            try:
                while True:
                    data = conn.recv(65536)
                    if not data:
                        break
                    conn.sendall(data)
            except OSError:
                pass
            os._exit(0)
        conn.close()


def connect(port):
    deadline = time.monotonic() + 10
    while True:
        try:
            sock = socket.create_connection(("127.0.0.1", port),
                                            timeout=IO_TIMEOUT)
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            return sock
        except ConnectionRefusedError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.01)


def ping(sock, wanted):
    """Seconds from sending QUERY until `wanted` has arrived."""
    start = time.perf_counter()
    sock.sendall(QUERY)
    got = b""
    while not got.endswith(wanted):
        data = sock.recv(65536)
        if not data:
            raise RuntimeError("the link ended")
        got += data
    return time.perf_counter() - start


def in_process(query_bench, rounds):
    """answerIfQuery's median for the query, in microseconds."""
    out = subprocess.run(
        [query_bench, "--only", QUERY.decode().strip(), "--rounds",
         str(rounds)], capture_output=True, text=True, timeout=600).stderr
    # The plain mix's line comes first: "item zqxjvw ... ours 267.6 µs".
    m = re.search(r"item zqxjvw\s.*?ours\s+([\d.]+) (µs|ms)", out)
    if not m:
        raise RuntimeError("query_bench said: " + out[-400:])
    value = float(m.group(1))
    return value * 1000 if m.group(2) == "ms" else value


def quantile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--proxy", help="the didedudu program")
    parser.add_argument("--query-bench", help="the query_bench program")
    parser.add_argument("--pings", type=int, default=2000)
    parser.add_argument("--serve", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.serve:
        serve(args.serve)
        return 0
    if not args.proxy or not args.query_bench:
        parser.error("--proxy and --query-bench are required")
    game_port = free_port()
    game = subprocess.Popen([sys.executable, os.path.abspath(__file__),
                             "--serve", str(game_port)],
                            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    fd, config = tempfile.mkstemp(prefix="didedudu-bench-", suffix=".conf")
    with os.fdopen(fd, "w") as f:
        f.write("listen address = 127.0.0.1\nmasslog = 0\nmxp = 0\n"
                "use clipboard = 0\n")
    proxy = None
    try:
        if game.stdout.readline().strip() != b"ready":
            raise RuntimeError("the game server did not start")
        port = free_port()
        proxy = subprocess.Popen(
            [args.proxy, "--host", "127.0.0.1", "--host-port", str(game_port),
             "--port", str(port), "--config", config],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        through = connect(port)
        direct = connect(game_port)
        # Warm-up: the link is up, the worker's caches are filled.
        for _ in range(50):
            ping(through, ANSWER)
            ping(direct, QUERY)
        # In blocks, the in-process figure measured between them, so that
        # all three see the machine in the same state.
        ours, loop, answers = [], [], []
        blocks = 5
        for block in range(blocks):
            for i in range(args.pings // blocks):
                # Taking turns, each going first half the time.
                if i % 2 == 0:
                    ours.append(ping(through, ANSWER))
                    loop.append(ping(direct, QUERY))
                else:
                    loop.append(ping(direct, QUERY))
                    ours.append(ping(through, ANSWER))
            answers.append(in_process(args.query_bench,
                                      max(30, args.pings // 10 // blocks)))
        through.close()
        direct.close()
        answer_us = statistics.median(answers)
    finally:
        if proxy is not None and proxy.poll() is None:
            proxy.kill()
            proxy.wait()
        game.kill()
        game.wait()
        os.unlink(config)

    ours_med = statistics.median(ours) * 1e6
    loop_med = statistics.median(loop) * 1e6
    ours_p99 = quantile(ours, 0.99) * 1e6
    loop_p99 = quantile(loop, 0.99) * 1e6
    print("query reply (%s): %d pings; through the proxy median %.1f µs, "
          "p99 %.1f µs; loopback round trip median %.1f µs, p99 %.1f µs; "
          "in process median %.1f µs" % (
              QUERY.decode().strip(), args.pings, ours_med, ours_p99,
              loop_med, loop_p99, answer_us), file=sys.stderr)
    reference = answer_us + loop_med
    # No target: the figure shows what the two hand-overs between the loop
    # and the query worker cost beside the answer and the round trip.
    print("| reply to `item zqxjvw` through the proxy, median | %.1f µs | "
          "in process %.1f µs + loopback round trip %.1f µs = %.1f µs | "
          "%.2f× | — | — |" % (ours_med, answer_us, loop_med, reference,
                               ours_med / reference), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
