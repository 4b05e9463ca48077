#!/usr/bin/env python3
"""The proxy's connections on loopback: a game that refuses, does not
resolve or closes mid-stream, a client that vanishes, a second client in
the backlog, a taken service port, and shutdown by signal."""
import os
import signal
import socket
import struct
import time
import unittest

import fake_game
from proxy_harness import (Proxy, connect, free_port, recv_until,
                           recv_until_closed)


class ProxyCase(unittest.TestCase):
    def start_proxy(self, game_port, settings=(), **kwargs):
        proxy = Proxy(game_port, settings, **kwargs)
        self.addCleanup(proxy.cleanup)
        return proxy

    def start_game(self, handler=fake_game.line_game):
        game = fake_game.FakeGame(handler)
        self.addCleanup(game.close)
        return game

    def client(self, proxy):
        sock = connect(proxy.port)
        self.addCleanup(sock.close)
        return sock


class GameFailureTest(ProxyCase):
    def test_game_refusing_is_told_to_the_client(self):
        port = free_port()  # nothing listens there
        proxy = self.start_proxy(port)
        proxy.wait_listening()
        for attempt in (1, 2):
            with self.subTest(attempt=attempt):
                client = self.client(proxy)
                line = proxy.wait_line(r"cannot reach", attempt)
                self.assertEqual(
                    line, f"didedudu: cannot reach 127.0.0.1:{port}: connection refused")
                self.assertEqual(
                    recv_until_closed(client),
                    f"DideduDU: cannot reach 127.0.0.1:{port}: connection refused\r\n"
                    .encode())
        # Retries wait on the same listener.
        self.assertEqual(proxy.count(r"listening on"), 1)
        self.assertEqual(proxy.count(r"Orlith"), 0)

    def test_game_not_resolving(self):
        proxy = self.start_proxy(4000, ["host name = no-such-host.invalid"])
        proxy.wait_listening()
        client = self.client(proxy)
        line = proxy.wait_line(r"cannot reach", timeout=30)
        self.assertRegex(line, r"^didedudu: cannot reach no-such-host.invalid:4000: \S")
        self.assertRegex(recv_until_closed(client, timeout=30),
                         rb"^DideduDU: cannot reach no-such-host.invalid:4000: \S.*\r\n$")

    def silent_game_port(self):
        """A listener whose backlog is full: the system drops further SYNs,
        so a connect to it never completes."""
        silent = socket.socket()
        self.addCleanup(silent.close)
        silent.bind(("127.0.0.1", 0))
        silent.listen(0)
        for _ in range(4):
            f = socket.socket()
            f.setblocking(False)
            f.connect_ex(silent.getsockname())
            self.addCleanup(f.close)
        time.sleep(0.2)
        return silent.getsockname()[1]

    def test_silent_game_gives_up_after_the_connect_timeout(self):
        port = self.silent_game_port()
        proxy = self.start_proxy(port, ["host name = 127.0.0.1", "connect timeout = 2"])
        proxy.wait_listening()
        start = time.monotonic()
        client = self.client(proxy)
        data = recv_until_closed(client, timeout=20)
        waited = time.monotonic() - start
        self.assertRegex(data, rb"^DideduDU: cannot reach 127.0.0.1:\d+: .*time")
        self.assertLess(waited, 10, "the connect timeout was not kept")

    def test_a_player_who_gives_up_on_a_silent_game_is_not_told_to_wait(self):
        # The first try hangs up long before the connect timeout; the retry
        # is the only client, so it waits for the game, not for that try.
        port = self.silent_game_port()
        proxy = self.start_proxy(port, ["host name = 127.0.0.1", "connect timeout = 60"])
        proxy.wait_listening()
        first = self.client(proxy)
        proxy.wait_line(r"client connected from")
        first.close()
        retry = self.client(proxy)
        proxy.wait_line(r"client connected from", occurrence=2)
        self.assertEqual(proxy.count(r"waits: another client is connected"), 0)
        retry.settimeout(0.5)
        with self.assertRaises(socket.timeout, msg="the retry was told something"):
            retry.recv(100)

    def test_every_address_of_the_name_is_tried(self):
        # "localhost" may come back as ::1 before 127.0.0.1, where the game
        # listens; either way the link must come up.
        game = self.start_game()
        proxy = self.start_proxy(game.port, ["host name = localhost"])
        proxy.wait_listening()
        client = self.client(proxy)
        recv_until(client, fake_game.BANNER)

    def test_game_closing_mid_stream(self):
        # Neither an offer nor a subnegotiation the proxy would change.
        payload = os.urandom(1 << 20).replace(b"\xfb", b"\x00").replace(
            b"\xfa", b"\x00")

        def handler(conn):
            conn.send(b"partial")
            time.sleep(0.2)
            conn.send(payload)
            conn.sock.close()

        game = self.start_game(handler)
        proxy = self.start_proxy(game.port)
        proxy.wait_listening()
        client = self.client(proxy)
        self.assertEqual(recv_until_closed(client), b"partial" + payload)
        proxy.wait_line(r"link closed: game closed")
        # And the next client is served.
        game.handler = fake_game.line_game
        recv_until(self.client(proxy), fake_game.BANNER)


class ClientTest(ProxyCase):
    def test_client_vanishing(self):
        game = self.start_game()
        proxy = self.start_proxy(game.port)
        proxy.wait_listening()
        client = connect(proxy.port)
        recv_until(client, fake_game.BANNER)
        client.sendall(b"look\r\n")
        first = game.connection(0)
        self.assertTrue(first.wait_received(b"look\r\n"))
        # Abortive close: the proxy sees a reset, not an orderly end.
        client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        client.close()
        self.assertTrue(first.wait_for(lambda c: c.closed_by_peer))
        proxy.wait_line(r"link closed: client")
        recv_until(self.client(proxy), fake_game.BANNER)
        self.assertIsNotNone(game.connection(1))

    def test_second_client_is_told_and_served_when_the_first_leaves(self):
        game = self.start_game()
        proxy = self.start_proxy(game.port)
        proxy.wait_listening()
        first = connect(proxy.port)
        recv_until(first, fake_game.BANNER)
        second = self.client(proxy)
        recv_until(second, b"DideduDU: another client is connected; "
                           b"you will be connected when it leaves.\r\n")
        proxy.wait_line(r"waits: another client is connected")
        second.sendall(b"hello from the second\r\n")
        time.sleep(0.3)
        self.assertEqual(len(game.connections), 1, "the second client was served")
        proxy.end_link(first)
        # Its turn: the game greets it and has what it typed while waiting.
        recv_until(second, fake_game.BANNER)
        self.assertTrue(game.connection(1).wait_received(b"hello from the second\r\n"))
        self.assertNotIn(b"second", bytes(game.connection(0).received))

    def test_quick_reconnects_are_all_served(self):
        game = self.start_game()
        proxy = self.start_proxy(game.port)
        proxy.wait_listening()
        for i in range(10):
            with self.subTest(attempt=i):
                client = connect(proxy.port)
                # The banner first: no wait line before it.
                self.assertEqual(recv_until(client, fake_game.BANNER),
                                 fake_game.BANNER)
                client.close()  # and straight on to the next
        self.assertEqual(proxy.count(r"listening on"), 1)
        self.assertEqual(proxy.count(r"waits: another client"), 0)

    def test_a_game_that_never_closes_holds_no_one_up(self):
        def deaf_game(conn):
            # Notices a lost player only when it next writes, which it never
            # does: the connection stays open.
            conn.send(fake_game.BANNER)
            while conn.receive():
                pass
            time.sleep(60)

        game = self.start_game(deaf_game)
        proxy = self.start_proxy(game.port)
        proxy.wait_listening()
        first = connect(proxy.port)
        recv_until(first, fake_game.BANNER)
        first.close()
        again = self.client(proxy)  # at once
        self.assertEqual(recv_until(again, fake_game.BANNER), fake_game.BANNER)
        again.close()
        time.sleep(3)  # and once the old link has been let go
        later = self.client(proxy)
        self.assertEqual(recv_until(later, fake_game.BANNER), fake_game.BANNER)
        self.assertEqual(proxy.count(r"waits: another client"), 0)

    def test_waiting_clients_that_hung_up_get_no_game_connection(self):
        game = self.start_game()
        proxy = self.start_proxy(game.port)
        proxy.wait_listening()
        first = connect(proxy.port)
        recv_until(first, fake_game.BANNER)
        for i in range(20):
            waiting = connect(proxy.port)
            recv_until(waiting, b"you will be connected when it leaves.\r\n")
            waiting.close()
        proxy.wait_line(r"waits: another client", 20)
        proxy.end_link(first)
        recv_until(self.client(proxy), fake_game.BANNER)
        self.assertEqual(len(game.connections), 2,
                         "a game connection for a client that had gone")


class LifecycleTest(ProxyCase):
    def test_taken_service_port_ends_the_program(self):
        blocker = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(blocker.close)
        port = blocker.getsockname()[1]
        proxy = self.start_proxy(4000, port=port)
        status = proxy.process.wait(15)
        proxy._reader.join(5)
        self.assertNotEqual(status, 0)
        text = "\n".join(proxy.lines)
        self.assertRegex(text, r"didedudu: Failed to bind to service port: .*"
                               + str(port) + r".*\S")
        self.assertIn("cannot serve without the service port", text)
        self.assertIn("free it, or choose another with --port", text)

    def test_listen_address_names_and_foreign_addresses(self):
        game = self.start_game()
        proxy = self.start_proxy(game.port, extra_args=["--listen", "localhost"])
        self.assertRegex(proxy.wait_listening(),
                         r"listening on (127\.0\.0\.1|\[::1\]):%d for " % proxy.port)
        client = socket.create_connection(("localhost", proxy.port), timeout=10)
        self.addCleanup(client.close)
        recv_until(client, fake_game.BANNER)
        cases = [
            ("192.0.2.1", "Failed to bind to service port: "
                          "192.0.2.1 is not an address of this machine"),
            ("no-such-host.invalid", "Failed to bind to service port: cannot "
                                     "look up no-such-host.invalid"),
        ]
        for address, message in cases:
            with self.subTest(address=address):
                bad = self.start_proxy(4000, ["listen address = " + address])
                self.assertNotEqual(bad.process.wait(30), 0)
                bad._reader.join(5)
                text = "\n".join(bad.lines)
                self.assertIn("didedudu: " + message, text)
                self.assertIn("cannot serve without the service port", text)
                self.assertNotIn("choose another", text,
                                 "another port would not help")

    def test_listen_address_setting(self):
        proxy = self.start_proxy(4000, ["listen address = 0.0.0.0"])
        self.assertIn(f"listening on 0.0.0.0:{proxy.port}", proxy.wait_listening())
        default = self.start_proxy(4000)
        self.assertIn(f"listening on 127.0.0.1:{default.port}", default.wait_listening())

    def test_signals_shut_down_and_leave_the_settings_as_they_are(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                game = self.start_game()
                proxy = self.start_proxy(game.port)
                proxy.wait_listening()
                before = proxy.settings_text()
                client = self.client(proxy)
                recv_until(client, fake_game.BANNER)
                self.assertEqual(proxy.stop(sig), 0)
                self.assertEqual(recv_until_closed(client), fake_game.BANNER[:0])
                self.assertTrue(game.connection(0).wait_for(lambda c: c.closed_by_peer))
                # Nothing changed, nothing written: not even the --port
                # override, which holds for the run only.
                self.assertEqual(proxy.settings_text(), before)

    def test_signal_while_waiting_for_a_client(self):
        proxy = self.start_proxy(free_port())
        proxy.wait_listening()
        self.assertEqual(proxy.stop(signal.SIGTERM), 0)
        self.assertEqual(proxy.lines[-1], "didedudu: stopped")


if __name__ == "__main__":
    unittest.main()
