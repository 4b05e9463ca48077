#!/usr/bin/env python3
"""The proxy relaying real sockets on loopback to a fake game: queries
answered for line and key-stroke clients, other text forwarded, binary
data untouched, compression declined, the traffic log, and bulk data to a
slow reader."""
import hashlib
import os
import random
import threading
import time
import unittest

import fake_game
from proxy_harness import Proxy, connect, recv_until

IAC, SB, WILL, WONT, DO, DONT = 255, 250, 251, 252, 253, 254
SGA = 3  # suppress go-ahead


class ProxyTestCase(unittest.TestCase):
    handler = staticmethod(fake_game.line_game)
    settings = ()

    def setUp(self):
        self.game = fake_game.FakeGame(self.handler)
        self.proxy = Proxy(self.game.port, self.settings)
        self.addCleanup(self.proxy.cleanup)
        self.addCleanup(self.game.close)
        self.proxy.wait_listening()

    def link(self):
        """A client linked through to the game: (client socket, game side)."""
        index = len(self.game.connections)
        client = connect(self.proxy.port)
        self.addCleanup(client.close)
        game = self.game.connection(index)
        self.assertIsNotNone(game, "the proxy never connected the game:\n"
                             + "\n".join(self.proxy.lines))
        return client, game


class QueryTest(ProxyTestCase):
    def test_line_client_query_answered_other_lines_forwarded(self):
        client, game = self.link()
        recv_until(client, fake_game.BANNER)
        for query in ("item zq relay", "item zq lonely", "item yeti",
                      "qeq help", "qeq where type = 'weapon'"):
            with self.subTest(query=query):
                answer = self.proxy.query(query)
                self.assertTrue(answer)
                client.sendall(query.encode() + b"\r\n")
                recv_until(client, answer)
        self.assertIn(b"zq relay test blade", self.proxy.query("item zq relay"))
        self.assertIn(b"\n  name (text), damage (text), dam (number),",
                      self.proxy.query("qeq help"))
        self.assertIn(b"no such column: type; the columns of eq are name, ",
                      self.proxy.query("qeq where type = 'weapon'"))
        client.sendall(b"look\r\n")
        recv_until(client, b"you said: look\r\n")
        self.assertEqual(bytes(game.received), b"look\r\n",
                         "a query reached the game")

    def test_key_stroke_client(self):
        answer = self.proxy.query("item zq lonely")
        for name, enter in (("cr-nul", b"\r\0"), ("cr-lf", b"\r\n")):
            with self.subTest(enter=name):
                client, game = self.link()
                recv_until(client, fake_game.BANNER)
                # As telnet does in character mode.
                client.sendall(bytes([IAC, DO, SGA]))
                time.sleep(0.05)  # long before the first key, in real use
                typed = b"item zq lonely"
                for key in typed:
                    client.sendall(bytes([key]))
                    time.sleep(0.01)  # each key its own packet
                client.sendall(enter)
                recv_until(client, answer)
                # Key strokes go on to the game as typed, query included.
                self.assertTrue(game.wait_received(
                    bytes([IAC, DO, SGA]) + typed + enter))
                self.proxy.end_link(client)

    def test_query_answer_comes_in_order_with_game_text(self):
        client, game = self.link()
        recv_until(client, fake_game.BANNER)
        answer = self.proxy.query("item zq relay")
        client.sendall(b"one\r\n")
        recv_until(client, b"you said: one\r\n")
        client.sendall(b"item zq relay\r\n")
        # A separate packet: a chunk is offered to the query processor
        # whole, so a line sent along with a query would go with it.
        time.sleep(0.1)
        client.sendall(b"two\r\n")
        got = recv_until(client, b"you said: two\r\n")
        self.assertIn(answer, got)
        self.assertLess(got.index(answer), got.index(b"you said: two"))


class BinaryTest(ProxyTestCase):
    handler = staticmethod(fake_game.echo_game)

    def test_binary_bytes_identical_both_ways(self):
        client, game = self.link()
        rng = random.Random(7)
        # Every byte value, the telnet sequences a MUD stream carries (CR
        # NUL, IAC IAC, window size, echo), and random noise. The only
        # sequences the proxy changes are compression offers (IAC WILL 85,
        # 86, 87; a client's IAC DO of them is answered by the proxy) and
        # subnegotiations the game leaves open (closed for the client with
        # IAC SE), so the noise has no WILL and no SB byte.
        payload = bytes(range(256)) * 4
        payload += b"a\r\0b\xff\xff\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"
        payload += bytes([IAC, WILL, 1, IAC, WONT, 1, IAC, 253, 24, IAC, DONT, 87])
        payload += bytes(b if b not in (WILL, SB) else 0
                         for b in rng.randbytes(1 << 20))
        received = bytearray()

        def read_all():
            while len(received) < len(payload):
                data = client.recv(65536)
                if not data:
                    return
                received.extend(data)

        reader = threading.Thread(target=read_all)
        reader.start()
        for i in range(0, len(payload), 3000):
            client.sendall(payload[i:i + 3000])
        reader.join(60)
        self.assertTrue(game.wait_for(lambda c: len(c.received) >= len(payload)))
        self.assertEqual(bytes(game.received), payload, "client to game")
        self.assertEqual(bytes(received), payload, "game to client")


class CompressionTest(ProxyTestCase):
    """With `game compression = 0`, every offer is declined as ever."""
    handler = staticmethod(fake_game.recording_game)
    settings = ("game compression = 0",)

    def test_compression_offers_declined_and_hidden(self):
        client, game = self.link()
        for option in (85, 86, 87):
            with self.subTest(option=option):
                # Split inside the offer: the proxy must see it whole.
                game.send(b"before" + bytes([IAC, WILL]))
                time.sleep(0.05)
                game.send(bytes([option]) + b"after\r\n")
                got = recv_until(client, b"after\r\n")
                self.assertEqual(got, b"beforeafter\r\n")
                self.assertTrue(game.wait_received(bytes([IAC, DONT, option])))


def password_game(conn):
    """Asks for a password with echo off, then turns echo back on."""
    conn.send(b"Password: " + bytes([IAC, WILL, 1]))
    got = b""
    while b"\n" not in got:
        data = conn.sock.recv(4096)
        conn.record(data)
        if not data:
            return
        got += data
    conn.send(bytes([IAC, WONT, 1]) + b"\r\nWelcome back.\r\n")
    fake_game.recording_game(conn)


class TrafficLogTest(ProxyTestCase):
    handler = staticmethod(password_game)
    settings = ("masslog = 1",)

    def test_records_and_password_hidden(self):
        client, game = self.link()
        recv_until(client, b"Password: ")
        client.sendall(b"hunter2\r\n")
        recv_until(client, b"Welcome back.\r\n")
        answer = self.proxy.query("item zq lonely")
        for key in b"item zq lonely\r":
            client.sendall(bytes([key]))
            time.sleep(0.01)
        recv_until(client, answer)
        client.sendall(b"look\r\n")
        self.assertTrue(game.wait_received(b"look\r\n"))
        self.assertIn(b"hunter2\r\n", bytes(game.received))
        log = self.proxy.traffic_log()
        self.assertNotIn(b"hunter2", log)
        self.assertIn(b"\ngot: <password hidden>", log)
        self.assertIn(b"\nrgot: Password: " + bytes([IAC, WILL, 1]), log)
        self.assertIn(b"\ngot: i\ngot: t", log)
        self.assertIn(b"\ngot: \r\nen masse: item zq lonely\r", log)
        self.assertIn(b"\ngot: look\r\n", log)
        # Both logs are the player's own.
        for name in ("masslog.log", "didedudu.log"):
            mode = os.stat(os.path.join(self.proxy.dir, name)).st_mode & 0o777
            self.assertEqual(mode, 0o600, name)


class BulkTest(ProxyTestCase):
    handler = staticmethod(fake_game.recording_game)  # replaced per test
    SIZE = 64 << 20

    def setUp(self):
        self.game = None
        self.payloads = {}
        rng = random.Random(64)
        # Game to client without WILL and SB bytes (see BinaryTest).
        self.to_client = bytes(b if b not in (WILL, SB) else 0
                               for b in rng.randbytes(self.SIZE))
        # Client to game without DO bytes: a client's DO 85, 86 or 87 is
        # answered by the proxy.
        self.to_game = bytes(b if b != DO else 0
                             for b in rng.randbytes(self.SIZE))
        super().setUp()

    @staticmethod
    def slow_read(sock, size, digest, done):
        """Reads `size` bytes in small bites with pauses: slower than the
        writer, so the proxy has to hold back."""
        left = size
        while left > 0:
            data = sock.recv(min(left, 32768))
            if not data:
                break
            digest.update(data)
            left -= len(data)
            time.sleep(0.0005)
        done.append(size - left)

    def test_64_mib_each_way_to_a_slow_reader(self):
        results = {}

        def game_handler(conn):
            digest, done = hashlib.sha256(), []
            reader = threading.Thread(target=self.slow_read,
                                      args=(conn.sock, self.SIZE, digest, done))
            reader.start()
            conn.sock.sendall(self.to_client)
            reader.join()
            results["game"] = (done[0], digest.hexdigest())

        self.game.handler = game_handler
        client = connect(self.proxy.port, timeout=300)
        self.addCleanup(client.close)
        digest, done = hashlib.sha256(), []
        reader = threading.Thread(target=self.slow_read,
                                  args=(client, self.SIZE, digest, done))
        reader.start()
        client.sendall(self.to_game)
        reader.join(300)
        deadline = time.monotonic() + 60
        while "game" not in results and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(done, [self.SIZE])
        self.assertEqual(digest.hexdigest(), hashlib.sha256(self.to_client).hexdigest())
        self.assertIn("game", results)
        self.assertEqual(results["game"],
                         (self.SIZE, hashlib.sha256(self.to_game).hexdigest()))
        # Backpressure: the proxy never held more than a small part of
        # either stream.
        if not self.proxy.sanitized():
            self.assertLess(self.proxy.peak_memory_kib(), 40 * 1024)


if __name__ == "__main__":
    unittest.main()
