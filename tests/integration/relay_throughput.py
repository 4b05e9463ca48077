#!/usr/bin/env python3
"""Measures the relay's throughput on loopback: the same payload sent
client to game and game to client through the proxy, and directly from
one socket to the other for comparison. Not a test; prints MiB/s.

    DIDEDUDU_BINARY=build/didedudu relay_throughput.py [MIB]
"""
import os
import socket
import sys
import threading
import time

import fake_game
from proxy_harness import Proxy, connect

WILL = 251
SB = 250


def drain(sock, size, done):
    left = size
    while left > 0:
        data = sock.recv(1 << 20)
        if not data:
            break
        left -= len(data)
    done.append((size - left, time.perf_counter()))


def transfer(sender, receiver, payload):
    """Seconds from the first byte sent to the last byte received."""
    done = []
    reader = threading.Thread(target=drain, args=(receiver, len(payload), done))
    reader.start()
    start = time.perf_counter()
    view = memoryview(payload)
    for i in range(0, len(payload), 1 << 20):
        sender.sendall(view[i:i + (1 << 20)])
    reader.join()
    received, end = done[0]
    if received != len(payload):
        raise RuntimeError(f"received {received} of {len(payload)} bytes")
    return end - start


def main():
    mib = int(sys.argv[1]) if len(sys.argv) > 1 else 256
    # No WILL and no SB bytes, so the proxy changes nothing on the way.
    payload = os.urandom(mib << 20).replace(bytes([WILL]), b"\0").replace(
        bytes([SB]), b"\0")
    results = []

    # Directly: a loopback connection, no proxy.
    server = socket.create_server(("127.0.0.1", 0))
    a = connect(server.getsockname()[1])
    b, _ = server.accept()
    results.append(("direct", transfer(a, b, payload)))
    a.close(); b.close(); server.close()

    # Through the proxy, each direction on its own.
    holder = {}
    ready = threading.Event()

    def hold(conn):
        holder["game"] = conn.sock
        ready.set()
        while True:
            time.sleep(1)

    game = fake_game.FakeGame(hold)
    proxy = Proxy(game.port)
    try:
        proxy.wait_listening()
        client = connect(proxy.port, timeout=600)
        ready.wait(10)
        game_sock = holder["game"]
        results.append(("proxy client->game", transfer(client, game_sock, payload)))
        results.append(("proxy game->client", transfer(game_sock, client, payload)))
        client.close()
    finally:
        proxy.stop()
        proxy.cleanup()
        game.close()

    for name, seconds in results:
        print(f"{name:20s} {mib} MiB in {seconds:6.2f} s = {mib / seconds:8.1f} MiB/s")


if __name__ == "__main__":
    main()
