#!/usr/bin/env python3
"""Slow queries beside a live game, on loopback.

  slow_query_bench.py --proxy build-bench/didedudu [--rounds 3]

A game writes a line every 20 ms while the client sends one 4 KiB packet of
74 slow qeq lines (each stopped by the statement time limit). Measures the
longest pause in the game's text at the client until every line has its
answer, and how long the program takes to end on SIGTERM while such queries
run. Also lists the program's threads while linked. Prints rows of the
result table on stdout, details on stderr.
"""

import argparse
import os
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

SLOW = b"qeq where (select count(*) from eq a, eq b, eq c) > 0\r\n"
LINES = 74
TICK = 0.02
IO_TIMEOUT = 120.0


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def serve(port):
    """The game (a process of its own): a numbered line every 20 ms to each
    connection, which runs on a child process so that links do not share a
    clock."""
    server = socket.create_server(("127.0.0.1", port))
    print("ready", flush=True)
    while True:
        conn, _ = server.accept()
        if os.fork() == 0:
            server.close()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn.setblocking(False)
            n = 0
            next_at = time.monotonic()
            try:
                while True:
                    try:
                        if conn.recv(65536) == b"":
                            break
                    except BlockingIOError:
                        pass
                    conn.sendall(b"tick %d\r\n" % n)
                    n += 1
                    next_at += TICK
                    time.sleep(max(0.0, next_at - time.monotonic()))
            except OSError:
                pass
            os._exit(0)
        conn.close()


class Proxy:
    def __init__(self, binary, game_port):
        self.port = free_port()
        fd, self.config = tempfile.mkstemp(prefix="didedudu-bench-",
                                           suffix=".conf")
        with os.fdopen(fd, "w") as f:
            f.write("listen address = 127.0.0.1\nmasslog = 0\n"
                    "use clipboard = 0\n")
        self.process = subprocess.Popen(
            [binary, "--host", "127.0.0.1", "--host-port", str(game_port),
             "--port", str(self.port), "--config", self.config],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while True:
            try:
                self.client = socket.create_connection(("127.0.0.1", self.port),
                                                       timeout=IO_TIMEOUT)
                break
            except ConnectionRefusedError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.01)
        self.buffer = b""
        self.read_until(b"tick 1\r\n")

    def read_until(self, wanted):
        while wanted not in self.buffer:
            data = self.client.recv(65536)
            if not data:
                raise RuntimeError("the link ended")
            self.buffer += data

    def threads(self):
        names = []
        task = "/proc/%d/task" % self.process.pid
        for tid in sorted(os.listdir(task), key=int):
            with open(os.path.join(task, tid, "comm")) as f:
                names.append(f.read().strip())
        return names

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.client.close()
        os.unlink(self.config)


def longest_pause(proxy, seconds=None):
    """The longest gap between two pieces of game text, in seconds, from the
    packet until every line is answered; with `seconds`, for that long
    without sending anything (the machine's own noise, for reference)."""
    proxy.buffer = b""
    if seconds is None:
        proxy.client.sendall(SLOW * LINES)
    start = last_tick = time.perf_counter()
    longest = 0.0
    answers = 0
    pending = b""
    while (answers < LINES if seconds is None
           else time.perf_counter() - start < seconds):
        data = proxy.client.recv(65536)
        if not data:
            raise RuntimeError("the link ended")
        now = time.perf_counter()
        pending += data
        *lines, pending = pending.split(b"\n")
        if any(line.startswith(b"tick") for line in lines):
            longest = max(longest, now - last_tick)
            last_tick = now
        answers += sum(1 for line in lines if line.startswith(b"Query error"))
    return longest


def time_to_end(proxy):
    """Seconds from SIGTERM, while the slow lines run, to the exit."""
    proxy.client.sendall(SLOW * LINES)
    proxy.buffer = b""
    proxy.read_until(b"tick")  # the lines are being answered
    time.sleep(0.2)
    start = time.perf_counter()
    proxy.process.send_signal(signal.SIGTERM)
    proxy.process.wait(timeout=IO_TIMEOUT)
    return time.perf_counter() - start


def row(measure, ours, target, met, reference="—"):
    print("| %s | %s | %s | — | %s | %s |" % (
        measure, ours, reference, target, "yes" if met else "**no**"),
        flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--proxy", help="the didedudu program")
    parser.add_argument("--serve", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    if args.serve:
        serve(args.serve)
        return 0
    if not args.proxy:
        parser.error("--proxy is required")
    game_port = free_port()
    game = subprocess.Popen([sys.executable, os.path.abspath(__file__),
                             "--serve", str(game_port)],
                            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    try:
        if game.stdout.readline().strip() != b"ready":
            raise RuntimeError("the game server did not start")
        pauses, idle, ends = [], [], []
        for i in range(args.rounds):
            proxy = Proxy(args.proxy, game_port)
            try:
                if i == 0:
                    print("threads while linked: %s" % ", ".join(
                        proxy.threads()), file=sys.stderr)
                started = time.perf_counter()
                pauses.append(longest_pause(proxy))
                idle.append(longest_pause(proxy, time.perf_counter() - started))
                ends.append(time_to_end(proxy))
            finally:
                proxy.stop()
            print("round %d: longest pause %.1f ms (as long without queries "
                  "%.1f ms), SIGTERM to exit %.0f ms" % (
                      i + 1, pauses[-1] * 1000, idle[-1] * 1000,
                      ends[-1] * 1000), file=sys.stderr)
        pause = statistics.median(pauses)
        end = statistics.median(ends)
        row("game text's longest pause while %d slow qeq lines (one packet) "
            "are answered, median" % LINES, "%.1f ms" % (pause * 1000),
            "< 100 ms", pause < 0.1,
            "as long without queries %.1f ms" % (
                statistics.median(idle) * 1000))
        row("SIGTERM to exit while they run, median", "%.0f ms" % (end * 1000),
            "< 1000 ms", end < 1.0)
    finally:
        game.kill()
        game.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
