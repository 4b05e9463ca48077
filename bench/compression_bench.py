#!/usr/bin/env python3
"""A game that compresses its text, through the proxy.

1. Throughput: the game sends TEXT MiB of MUD-like lines compressed with a
   flush after every line, as fast as the proxy takes it; the client's
   rate of inflated text beside `inflate_only` (zlib's inflate alone over
   the same bytes, in the same run): the limit. Target: at least 0.5x.
2. Memory: the game sends a burst of BURST MiB that inflates about
   forty-fold in one write, and the client reads slowly at first; the
   proxy's peak resident size. Target: below 16 MiB.

Prints rows of the results table, and the figures on standard error.

    bench/compression_bench.py --proxy build-bench/didedudu \
        --inflate-only build-bench/bench/inflate_only
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))
import fake_game  # noqa: E402
from proxy_harness import Proxy, connect  # noqa: E402

MIB = 1024 * 1024
START = bytes([255, 251, 86, 255, 250, 86, 255, 240])  # WILL 86, the marker


def game_lines(seed, varied):
    """MUD-like lines, endlessly; `varied` makes them compress less."""
    rooms = [b"You are in a dim cave. A cold wind blows from the north.",
             b"The yeti hits you hard.", b"You miss the yeti.",
             b"A goblin arrives from the south.", b"You get 12 gold coins.",
             b"The goblin says 'Give me your gold!'", b"It is raining."]
    state = seed
    i = 0
    while True:
        state = (state * 1103515245 + 12345) & 0x7fffffff
        line = rooms[state % len(rooms)]
        if varied:
            line += b" <%dhp %dm %dmv> [%d]" % (state % 500, state % 300,
                                                state % 90, i)
        else:
            line += b" <%dhp 120m>" % (500 - i % 5 * 10)
        yield line + b"\r\n"
        i += 1


def compressed_text(text_bytes):
    """About text_bytes of varied lines, each flushed: (wire, text size)."""
    d = zlib.compressobj(6, zlib.DEFLATED, 15)
    parts = []
    total = 0
    for line in game_lines(7, varied=True):
        parts.append(d.compress(line) + d.flush(zlib.Z_SYNC_FLUSH))
        total += len(line)
        if total >= text_bytes:
            break
    parts.append(d.flush(zlib.Z_FINISH))
    return b"".join(parts), total


def burst(wire_bytes):
    """About wire_bytes that inflate about forty-fold, a flush every 500
    lines: (wire, text size)."""
    d = zlib.compressobj(6, zlib.DEFLATED, 15)
    parts = []
    wire = 0
    total = 0
    block = []
    for line in game_lines(3, varied=False):
        block.append(line)
        total += len(line)
        if len(block) == 500:
            part = d.compress(b"".join(block)) + d.flush(zlib.Z_SYNC_FLUSH)
            parts.append(part)
            wire += len(part)
            block = []
            if wire >= wire_bytes:
                break
    parts.append(d.flush(zlib.Z_FINISH))
    return b"".join(parts), total


def sender(wire):
    def handler(conn):
        try:
            conn.send(START + wire)
        except OSError:
            return
        fake_game.recording_game(conn)
    return handler


def through_proxy(binary, wire, text_size, slow_seconds=0.0):
    """Seconds for the client to get text_size bytes, and the proxy's
    peak resident size in KiB."""
    os.environ["DIDEDUDU_BINARY"] = binary
    game = fake_game.FakeGame(sender(wire))
    proxy = Proxy(game.port, settings=["game compression = 1"])
    try:
        proxy.wait_listening()
        start = time.monotonic()
        client = connect(proxy.port)
        client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
        got = 0
        slow_until = start + slow_seconds
        while got < text_size:
            if time.monotonic() < slow_until:
                data = client.recv(4096)
                time.sleep(0.005)
            else:
                data = client.recv(1 << 20)
            if not data:
                break
            got += len(data)
        took = time.monotonic() - start
        peak = proxy.peak_memory_kib()
        client.close()
        if got != text_size:
            raise RuntimeError(f"client got {got} of {text_size} bytes")
        return took, peak
    finally:
        proxy.cleanup()
        game.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--proxy", required=True)
    parser.add_argument("--inflate-only", required=True)
    parser.add_argument("--text-mib", type=int, default=64)
    parser.add_argument("--burst-mib", type=int, default=5)
    args = parser.parse_args()

    wire, text_size = compressed_text(args.text_mib * MIB)
    with tempfile.NamedTemporaryFile(suffix=".z") as f:
        f.write(wire)
        f.flush()
        out = subprocess.run([args.inflate_only, f.name], check=True,
                             capture_output=True, text=True).stdout.split()
    limit_bytes, limit_seconds = int(out[0]), float(out[1])
    if limit_bytes != text_size:
        raise RuntimeError("inflate_only made %d bytes of %d" %
                           (limit_bytes, text_size))
    took, peak = through_proxy(args.proxy, wire, text_size)
    ours = text_size / MIB / took
    limit = text_size / MIB / limit_seconds
    print(f"compressed game text: {text_size / MIB:.0f} MiB of text in "
          f"{len(wire) / MIB:.1f} MiB (a flush every line), client got it in "
          f"{took:.2f} s ({ours:.0f} MiB/s); inflate alone {limit_seconds:.2f}"
          f" s ({limit:.0f} MiB/s); proxy peak resident size "
          f"{peak / 1024:.1f} MiB", file=sys.stderr)
    ratio = ours / limit
    print(f"| compressed game text, inflated throughput "
          f"({text_size / MIB:.0f} MiB, a flush every line) | {ours:.0f} MiB/s"
          f" | inflate alone {limit:.0f} MiB/s | {ratio:.2f}× | ≥ 0.5× | "
          f"{'yes' if ratio >= 0.5 else '**no**'} |")

    wire, text_size = burst(args.burst_mib * MIB)
    took, peak = through_proxy(args.proxy, wire, text_size, slow_seconds=2.0)
    print(f"compressed burst: {len(wire) / MIB:.1f} MiB in one write, "
          f"{text_size / MIB:.0f} MiB of text ({text_size / len(wire):.0f}×), "
          f"slow client for 2 s; all in {took:.2f} s; proxy peak resident "
          f"size {peak / 1024:.1f} MiB", file=sys.stderr)
    print(f"| proxy peak resident size, a {len(wire) / MIB:.0f} MiB burst "
          f"inflating {text_size / len(wire):.0f}× to a slow client | "
          f"{peak / 1024:.1f} MiB | — | — | < 16 MiB | "
          f"{'yes' if peak < 16 * 1024 else '**no**'} |")


if __name__ == "__main__":
    main()
