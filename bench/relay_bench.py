#!/usr/bin/env python3
"""Relay benchmarks on loopback: our proxy beside socat and beside no proxy.

  relay_bench.py --proxy build-bench/didedudu [--down-mib 64] [--up-mib 64]
                 [--rounds 3] [--pings 2000] [--tls]

With --tls the game speaks TLS (socat OPENSSL-LISTEN in front of the game
server, with a self-signed certificate made for the run) and our proxy,
with `host tls` on and the certificate's fingerprint saved, is measured
beside socat relaying TCP-LISTEN to OPENSSL (verify=0).

Measures throughput from a game server to a client and back, the round trip
of one key stroke, and the proxy's peak resident size (VmHWM). Prints the
rows of the result table in Markdown on stdout, details on stderr. Every
connection goes to 127.0.0.1; every loop is bounded in count and time.

The game server runs in a process of its own (this script with --serve), so
the sending and the receiving end never share an interpreter lock.
"""

import argparse
import os
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MIB = 1 << 20
BLOCK = 1 << 20
CONNECT_TIMEOUT = 10.0
IO_TIMEOUT = 120.0


def payload_block():
    """1 MiB of game-like text: printable ASCII lines, no NUL and no telnet
    IAC, upper case so that no chunk can start with a command word."""
    line = b"THE GATE OF THE OLD KEEP STANDS OPEN 0123456789 TO THE NORTH\r\n"
    block = (line * (BLOCK // len(line) + 1))[:BLOCK]
    return memoryview(block)


def paste_block():
    """1 MiB of what a player pastes: lines of 1 KiB, upper case like the
    game's text, so that none is a query."""
    words = b"THE GATE OF THE OLD KEEP STANDS OPEN TO THE NORTH "
    line = (words * (1024 // len(words) + 1))[:1022] + b"\r\n"
    block = (line * (BLOCK // len(line) + 1))[:BLOCK]
    return memoryview(block)


# ---------------------------------------------------------------- game server

def read_line(conn, buffer):
    while b"\n" not in buffer:
        data = conn.recv(65536)
        if not data:
            return None, buffer
        buffer += data
    line, _, rest = buffer.partition(b"\n")
    return line.decode("ascii", "replace").strip(), rest


def handle(conn, block):
    """One connection. Its first line says what to do: "down N" sends N
    bytes, "up N" reads N bytes and answers "k", "echo" answers "k" and
    then echoes every byte."""
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    conn.settimeout(IO_TIMEOUT)
    try:
        command, rest = read_line(conn, b"")
        if command is None:
            return
        words = command.split()
        if words[0] == "down":
            left = int(words[1])
            while left > 0:
                n = min(left, BLOCK)
                conn.sendall(block[:n])
                left -= n
            while conn.recv(65536):
                pass
        elif words[0] == "up":
            left = int(words[1]) - len(rest)
            buffer = bytearray(BLOCK)
            while left > 0:
                n = conn.recv_into(buffer)
                if n == 0:
                    break
                left -= n
            conn.sendall(b"k")
            while conn.recv(65536):
                pass
        elif words[0] == "echo":
            conn.sendall(b"k" + rest)
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                conn.sendall(data)
    except OSError:
        pass
    finally:
        conn.close()


def serve(port):
    """Serves each connection in a thread of its own: the latency test
    keeps one open through each relay at once."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)
    block = payload_block()
    sys.stdout.write("ready\n")
    sys.stdout.flush()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn, block), daemon=True).start()


# ---------------------------------------------------------------- the relays

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    """True when something listens on 127.0.0.1:port (from /proc/net/tcp,
    so that looking does not open a connection through the proxy)."""
    want = "0100007F:%04X" % port
    try:
        with open("/proc/net/tcp") as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                if fields[1] == want and fields[3] == "0A":
                    return True
    except OSError:
        pass
    return False


def wait_listening(port, what):
    deadline = time.monotonic() + CONNECT_TIMEOUT
    while not listening(port):
        if time.monotonic() > deadline:
            raise RuntimeError("%s does not listen on port %d" % (what, port))
        time.sleep(0.005)


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Relay:
    """A way from the client to the game server: a port to connect to, and
    the process behind it (None for the direct way)."""

    def __init__(self, name, port, process=None, config=None):
        self.name, self.port, self.process, self.config = name, port, process, config

    def stop(self):
        if self.process is not None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.config is not None:
            os.unlink(self.config)


def start_ours(binary, game_port, extra=""):
    port = free_port()
    fd, config = tempfile.mkstemp(prefix="didedudu-bench-", suffix=".conf")
    with os.fdopen(fd, "w") as f:
        f.write("listen address = 127.0.0.1\nmasslog = 0\nuse clipboard = 0\n"
                + extra)
    process = subprocess.Popen(
        [binary, "--host", "127.0.0.1", "--host-port", str(game_port),
         "--port", str(port), "--config", config],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    relay = Relay("ours", port, process, config)
    wait_listening(port, "the proxy")
    return relay


def start_socat(game_port):
    port = free_port()
    process = subprocess.Popen(
        ["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr,fork" % port,
         "TCP:127.0.0.1:%d" % game_port],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    relay = Relay("socat", port, process)
    wait_listening(port, "socat")
    return relay


class TlsGame:
    """socat terminating TLS in front of the game server, with a
    self-signed certificate made for the run."""

    def __init__(self, game_port):
        import hashlib
        import shutil
        import ssl
        self.dir = tempfile.mkdtemp(prefix="didedudu-bench-tls-")
        self._rmtree = shutil.rmtree
        self.cert = os.path.join(self.dir, "game.pem")
        key = os.path.join(self.dir, "game.key")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                        "-subj", "/CN=127.0.0.1", "-keyout", key,
                        "-out", self.cert], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(self.cert) as f:
            der = ssl.PEM_cert_to_DER_cert(f.read())
        self.fingerprint = "SHA256:" + hashlib.sha256(der).hexdigest()
        self.port = free_port()
        self.process = subprocess.Popen(
            ["socat", "OPENSSL-LISTEN:%d,bind=127.0.0.1,reuseaddr,fork,"
             "cert=%s,key=%s,verify=0" % (self.port, self.cert, key),
             "TCP:127.0.0.1:%d" % game_port],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        wait_listening(self.port, "the TLS game")

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait()
        self._rmtree(self.dir, ignore_errors=True)


def start_ours_tls(binary, tls_game):
    extra = "host tls = 1\ntls fingerprint 127.0.0.1:%d = %s\n" % (
        tls_game.port, tls_game.fingerprint)
    return start_ours(binary, tls_game.port, extra)


def start_socat_tls(tls_game):
    port = free_port()
    process = subprocess.Popen(
        ["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr,fork" % port,
         "OPENSSL:127.0.0.1:%d,verify=0" % tls_game.port],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    relay = Relay("socat", port, process)
    wait_listening(port, "socat")
    return relay


# ---------------------------------------------------------------- the client

def connect(port):
    """Connects, retrying while a proxy reopens its listener between links."""
    deadline = time.monotonic() + CONNECT_TIMEOUT
    while True:
        try:
            conn = socket.create_connection(("127.0.0.1", port), timeout=IO_TIMEOUT)
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            return conn
        except ConnectionRefusedError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.005)


def close_link(conn, port, relay):
    conn.close()
    # Our proxy takes one client at a time: wait for it to listen again.
    if relay.name == "ours":
        time.sleep(0.01)
        wait_listening(port, "the proxy")


def run_down(relay, size):
    """Seconds for `size` bytes from the game to the client."""
    conn = connect(relay.port)
    buffer = bytearray(BLOCK)
    start = time.perf_counter()
    conn.sendall(b"down %d\n" % size)
    left = size
    while left > 0:
        n = conn.recv_into(buffer)
        if n == 0:
            raise RuntimeError("%s: the link closed with %d bytes to come"
                               % (relay.name, left))
        left -= n
    seconds = time.perf_counter() - start
    close_link(conn, relay.port, relay)
    return seconds


def run_up(relay, size, block):
    """Seconds for `size` bytes from the client to the game (until the
    game's acknowledgement is back)."""
    conn = connect(relay.port)
    start = time.perf_counter()
    conn.sendall(b"up %d\n" % size)
    left = size
    while left > 0:
        n = min(left, BLOCK)
        conn.sendall(block[:n])
        left -= n
    if conn.recv(1) != b"k":
        raise RuntimeError("%s: no acknowledgement" % relay.name)
    seconds = time.perf_counter() - start
    close_link(conn, relay.port, relay)
    return seconds


def set_realtime(pids, on):
    """Puts every thread of `pids` (0: this process) under SCHED_FIFO, or
    back under the normal policy. On a shared machine other tenants' work
    otherwise lands in the round trips as millisecond-long waits, at random
    on one relay or the other; under a real-time policy all the relays run
    as soon as their data arrives, so the figures compare the relays."""
    policy = os.SCHED_FIFO if on else os.SCHED_OTHER
    param = os.sched_param(1 if on else 0)
    for pid in pids:
        tids = [0] if pid == 0 else [int(t) for t in os.listdir("/proc/%d/task" % pid)]
        for tid in tids:
            try:
                os.sched_setscheduler(tid, policy, param)
            except ProcessLookupError:
                pass  # a thread that has just ended


def realtime_allowed():
    try:
        set_realtime([0], True)
        set_realtime([0], False)
        return True
    except (OSError, AttributeError):
        return False


def run_pings(relays, count, warmup):
    """Round trips of one key stroke through each relay, in microseconds.
    One link through each stays open and the relays take turns key by key,
    so that a busy moment of the machine falls on all of them alike. Every
    40th key is a CR, so that key-stroke lines complete now and then."""
    links = []
    for relay in relays:
        conn = connect(relay.port)
        conn.sendall(b"echo\n")
        if conn.recv(1) != b"k":
            raise RuntimeError("%s: echo did not start" % relay.name)
        links.append((relay, conn))
    samples = {relay.name: [] for relay in relays}
    for i in range(warmup + count):
        key = b"\r" if i % 40 == 39 else b"x"
        for relay, conn in links:
            start = time.perf_counter_ns()
            conn.sendall(key)
            got = conn.recv(1)
            took = time.perf_counter_ns() - start
            if got != key:
                raise RuntimeError("%s: echo lost" % relay.name)
            if i >= warmup:
                samples[relay.name].append(took / 1000.0)
    for relay, conn in links:
        close_link(conn, relay.port, relay)
    return samples


# ---------------------------------------------------------------- the table

def quantile(samples, q):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def row(measure, ours, reference, ratio, target, met):
    print("| %s | %s | %s | %s | %s | %s |" % (
        measure, ours, reference, ratio, target, "yes" if met else "**no**"))
    sys.stdout.flush()


def throughput_rows(label, mib, seconds, target=1.0, prefix=""):
    rate = {name: mib / statistics.median(s) for name, s in seconds.items()}
    ratio = rate["ours"] / rate["socat"]
    reference = "socat %.0f MiB/s" % rate["socat"]
    if "direct" in rate:
        reference += " (no proxy %.0f)" % rate["direct"]
    row("%srelay throughput, %s (%d MiB)" % (prefix, label, mib),
        "%.0f MiB/s" % rate["ours"], reference,
        "%.2f×" % ratio, "≥ %.1f×" % target, ratio >= target)


def latency_rows(pings, prefix="", quantiles=(("median", 0.5, 1.0),
                                               ("p99", 0.99, 1.1))):
    for label, q, target in quantiles:
        ours = quantile(pings["ours"], q)
        socat = quantile(pings["socat"], q)
        reference = "socat %.1f µs" % socat
        if "direct" in pings:
            reference += " (no proxy %.1f)" % quantile(pings["direct"], q)
        ratio = ours / socat
        row("%skey-stroke round trip, %s" % (prefix, label), "%.1f µs" % ours,
            reference, "%.2f×" % ratio, "≤ %.1f×" % target, ratio <= target)


def run_tls(args, game_port):
    """Our proxy speaking TLS to the game beside socat doing the same, in
    the same run: game → client throughput and the key-stroke round trip,
    medians of the rounds."""
    tls_game = TlsGame(game_port)
    relays = []
    try:
        relays.append(start_ours_tls(args.proxy, tls_game))
        relays.append(start_socat_tls(tls_game))
        down = {r.name: [] for r in relays}
        for i in range(args.rounds):
            for relay in relays:
                down[relay.name].append(run_down(relay, args.down_mib * MIB))
                print("TLS round %d %-6s down %.3f s" % (
                    i + 1, relay.name, down[relay.name][-1]), file=sys.stderr)
        # One round-trip run per round; the median of each run's median.
        medians = {r.name: [] for r in relays}
        for i in range(args.rounds):
            pings = run_pings(relays, args.pings, warmup=100)
            for name, samples in pings.items():
                medians[name].append(statistics.median(samples))
        throughput_rows("game → client", args.down_mib, down, target=1.0,
                        prefix="TLS ")
        latency_rows(medians, prefix="TLS ",
                     quantiles=(("median of run medians", 0.5, 1.0),))
    finally:
        for relay in relays:
            relay.stop()
        tls_game.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--proxy", help="the didedudu program")
    parser.add_argument("--serve", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--down-mib", type=int, default=64)
    parser.add_argument("--up-mib", type=int, default=64)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--pings", type=int, default=2000)
    parser.add_argument("--tls", action="store_true",
                        help="the TLS rows only (see above)")
    parser.add_argument("--realtime", choices=("auto", "on", "off"),
                        default="auto",
                        help="real-time scheduling for the round trips "
                             "(auto: when permitted)")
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
    relays = []
    try:
        if game.stdout.readline().strip() != b"ready":
            raise RuntimeError("the game server did not start")
        if args.tls:
            run_tls(args, game_port)
            return 0
        ours = start_ours(args.proxy, game_port)
        relays.append(ours)
        idle_kib = peak_rss_kib(ours.process.pid)
        relays.append(start_socat(game_port))
        relays.append(Relay("direct", game_port))
        block = paste_block()

        down = {r.name: [] for r in relays}
        up = {r.name: [] for r in relays}
        # Rounds alternate the three ways, so that drift of a shared
        # machine touches each alike.
        for i in range(args.rounds):
            for relay in relays:
                down[relay.name].append(run_down(relay, args.down_mib * MIB))
                up[relay.name].append(run_up(relay, args.up_mib * MIB, block))
                print("round %d %-6s down %.3f s, up %.3f s" % (
                    i + 1, relay.name, down[relay.name][-1],
                    up[relay.name][-1]), file=sys.stderr)
        realtime = args.realtime == "on" or (args.realtime == "auto" and
                                              realtime_allowed())
        if realtime:
            # The game server, both proxies (socat's link processes inherit
            # the policy when they fork) and this client.
            set_realtime([0, game.pid] + [r.process.pid for r in relays
                                          if r.process is not None], True)
        try:
            pings = run_pings(relays, args.pings, warmup=100)
        finally:
            if realtime:
                set_realtime([0], False)
        print("key-stroke round trips: %d per relay, %s scheduling" % (
            args.pings, "real-time (SCHED_FIFO)" if realtime else "normal"),
            file=sys.stderr)
        busy_kib = peak_rss_kib(ours.process.pid)

        throughput_rows("game → client", args.down_mib, down)
        throughput_rows("client → game, a paste of 1 KiB lines", args.up_mib,
                        up)
        latency_rows(pings)
        limit_kib = 16 * 1024
        row("proxy peak resident size, idle with the data set loaded",
            "%.1f MiB" % (idle_kib / 1024), "—", "—", "< 16 MiB",
            idle_kib < limit_kib)
        row("proxy peak resident size, after the throughput runs",
            "%.1f MiB" % (busy_kib / 1024), "—", "—", "< 16 MiB",
            busy_kib < limit_kib)
    finally:
        for relay in relays:
            relay.stop()
        game.kill()
        game.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
