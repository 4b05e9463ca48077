#!/usr/bin/env python3
"""The memory of a kept game link: the client resets, the game sends 20 MiB
of lines while no client is linked, and the proxy's peak resident size is
read before and after; the next client then gets the newest 256 KiB.
Prints a row of the results table (target: peak resident size < 16 MiB),
and the figures on standard error.

    DIDEDUDU_BINARY=build/didedudu bench/keep_link_memory.py
"""
import os
import socket
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))
import fake_game  # noqa: E402
from proxy_harness import Proxy, connect  # noqa: E402

MIB = 1024 * 1024


def main():
    game = fake_game.FakeGame(fake_game.recording_game)
    proxy = Proxy(game.port, settings=["keep link = 60"])
    try:
        proxy.wait_listening()
        client = connect(proxy.port)
        conn = game.connection(0)
        client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                          struct.pack("ii", 1, 0))
        client.close()
        proxy.wait_line(r"client left")
        before = proxy.peak_memory_kib()
        line = b"x" * 70 + b"\r\n"
        block = line * (65536 // len(line))
        sent = 0
        start = time.monotonic()
        while sent < 20 * MIB:
            conn.send(block)
            sent += len(block)
        conn.send(b"END\r\n")
        back = connect(proxy.port)
        back.settimeout(30)
        got = b""
        while b"END\r\n" not in got:
            got += back.recv(65536)
        took = time.monotonic() - start
        after = proxy.peak_memory_kib()
        first = got.split(b"\r\n")[0].decode()
        print(f"kept link: game sent {sent / MIB:.1f} MiB with no client; "
              f"replayed {len(got) / 1024:.0f} KiB in {took:.2f} s; "
              f"first line: {first}; peak resident size "
              f"{before / 1024:.1f} MiB before, {after / 1024:.1f} MiB after",
              file=sys.stderr)
        met = "yes" if after < 16 * 1024 else "**no**"
        print(f"| kept link: peak RSS after 20 MiB with no client | "
              f"{after / 1024:.1f} MiB | {before / 1024:.1f} MiB before | | "
              f"< 16 MiB | {met} |")
        back.close()
    finally:
        proxy.stop()
        proxy.cleanup()
        game.close()


if __name__ == "__main__":
    main()
