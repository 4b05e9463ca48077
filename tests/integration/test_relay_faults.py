#!/usr/bin/env python3
"""Faults on real sockets: a game that bursts and closes at once, a client
that stops reading, both sides closing together, and a hostile query while
traffic flows."""
import hashlib
import os
import socket
import time
import unittest

import fake_game
from proxy_harness import Proxy, connect, recv_until, recv_until_closed


def pattern(size, seed):
    """Bytes that are not all alike, so a lost or repeated block shows."""
    block = hashlib.sha256(seed).digest() * 2048  # 64 KiB
    return (block * (size // len(block) + 1))[:size]


class FaultTest(unittest.TestCase):
    def setUp(self):
        self.game = fake_game.FakeGame()
        self.addCleanup(self.game.close)
        self.proxy = Proxy(self.game.port)
        self.addCleanup(self.proxy.cleanup)
        self.proxy.wait_listening()

    def client(self, timeout=60):
        sock = connect(self.proxy.port, timeout=timeout)
        self.addCleanup(sock.close)
        return sock

    def test_burst_then_close_reaches_the_client_whole(self):
        burst = pattern(10 * 1024 * 1024, b"burst")

        def handler(conn):
            conn.send(burst)
            conn.close()

        self.game.handler = handler
        got = recv_until_closed(self.client(), timeout=60)
        self.assertEqual(len(got), len(burst))
        self.assertEqual(hashlib.sha256(got).digest(), hashlib.sha256(burst).digest())
        self.proxy.wait_line(r"^didedudu: link closed: ")

    def test_client_that_stops_reading_loses_nothing(self):
        data = pattern(48 * 1024 * 1024, b"stall")
        sent = []

        def handler(conn):
            conn.send(data)  # blocks while the proxy holds back
            sent.append(True)

        self.game.handler = handler
        client = self.client()
        client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
        time.sleep(2.0)  # not reading: the game must be held back
        self.assertEqual(sent, [], "the proxy took everything into memory")
        if not self.proxy.sanitized():
            self.assertLess(self.proxy.peak_memory_kib(), 16 * 1024)
        got = bytearray()
        while len(got) < len(data):
            chunk = client.recv(1 << 20)
            if not chunk:
                break
            got += chunk
        self.assertEqual(len(got), len(data))
        self.assertEqual(hashlib.sha256(got).digest(), hashlib.sha256(data).digest())

    def test_both_sides_closing_together_leave_the_next_client_served(self):
        first = self.client()
        recv_until(first, fake_game.BANNER)
        game_side = self.game.connections[0]
        # Close both ends as close together as the test can.
        game_side.sock.shutdown(socket.SHUT_RDWR)
        first.close()
        game_side.close()
        self.proxy.wait_line(r"^didedudu: link closed: ")
        second = self.client()
        recv_until(second, fake_game.BANNER)
        second.sendall(b"look\r\n")
        recv_until(second, b"you said: look\r\n")

    def test_hostile_query_is_refused_and_relaying_goes_on(self):
        client = self.client()
        recv_until(client, fake_game.BANNER)
        started = time.monotonic()
        client.sendall(b"qeq , eq a, eq b, eq c\r\n")
        recv_until(client, b"Query error: interrupted\n", timeout=30)
        self.assertLess(time.monotonic() - started, 10)
        client.sendall(b"look\r\n")
        recv_until(client, b"you said: look\r\n")
        self.assertNotIn(b"qeq", bytes(self.game.connections[0].received))


if __name__ == "__main__":
    unittest.main()
