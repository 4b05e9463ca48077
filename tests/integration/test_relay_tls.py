#!/usr/bin/env python3
"""TLS to the game through the real program: the trust decided on the
game's certificate (authority, first use, a saved fingerprint, a changed
one), the failures that let the client go, and the traffic over TLS
(queries, every byte value, bulk both ways, both kinds of close)."""
import hashlib
import os
import random
import re
import signal
import socket
import ssl
import threading
import time
import unittest

import fake_game
import tls_game
from proxy_harness import WAIT, Proxy, connect, recv_until, recv_until_closed

CERTS = None


def setUpModule():
    global CERTS
    CERTS = tls_game.Certificates()


def tearDownModule():
    CERTS.cleanup()


class TlsTestCase(unittest.TestCase):
    def start(self, handler, settings=(), extra_args=(), host="127.0.0.1"):
        self.game = fake_game.FakeGame(handler)
        self.addCleanup(self.game.close)
        self.proxy = Proxy(self.game.port,
                           [f"host name = {host}", "host tls = 1", *settings],
                           extra_args=extra_args,
                           env={"SSL_CERT_FILE": CERTS.ca,
                                "SSL_CERT_DIR": CERTS.dir})
        self.addCleanup(self.proxy.cleanup)
        self.proxy.wait_listening()
        self.key = f"{host}:{self.game.port}"
        return self.proxy

    def client(self):
        sock = connect(self.proxy.port)
        self.addCleanup(sock.close)
        return sock

    def saved(self):
        m = re.search(r"^tls fingerprint " + re.escape(self.key) + r" = (.*)$",
                      self.proxy.settings_text(), re.M)
        return m.group(1) if m else None


class TrustTest(TlsTestCase):
    def test_authority_signed_is_recorded_and_then_required(self):
        self.start(tls_game.tls_handler(CERTS.signed), host="localhost")
        client = self.client()
        recv_until(client, fake_game.BANNER)
        self.assertEqual(self.saved(), "authority")
        self.assertEqual(self.proxy.count(r"^DideduDU: "), 0)
        self.proxy.end_link(client)

        # The game now shows a self-signed certificate for the same name.
        self.game.handler = tls_game.tls_handler(CERTS.self_a)
        client = self.client()
        got = recv_until_closed(client).decode()
        new = tls_game.fingerprint(CERTS.self_a[0])
        self.assertTrue(got.startswith(f"DideduDU: cannot reach {self.key}: "), got)
        self.assertIn(new, got)
        self.assertIn("authority-signed certificate was seen before", got)
        self.assertEqual(self.saved(), "authority")

    def test_signed_for_another_name_is_not_authority(self):
        # Signed for localhost, reached as 127.0.0.1: the name check fails,
        # and the certificate is only trusted on first use.
        self.start(tls_game.tls_handler(CERTS.signed))
        client = self.client()
        line = recv_until(client, b"\r\n").decode()
        self.assertIn(tls_game.fingerprint(CERTS.signed[0]), line)
        self.assertEqual(self.saved(), tls_game.fingerprint(CERTS.signed[0]))

    def test_signed_for_another_dns_name_is_not_authority(self):
        # Reached by the name localhost, showing a certificate the authority
        # signed for game.example.net: trusted on first use at most.
        self.start(tls_game.tls_handler(CERTS.signed_elsewhere),
                   host="localhost")
        client = self.client()
        line = recv_until(client, b"\r\n").decode()
        self.assertIn(tls_game.fingerprint(CERTS.signed_elsewhere[0]), line)
        self.assertEqual(self.saved(),
                         tls_game.fingerprint(CERTS.signed_elsewhere[0]))

    def test_first_use_then_pinned_then_changed(self):
        self.start(tls_game.tls_handler(CERTS.self_a))
        fp_a = tls_game.fingerprint(CERTS.self_a[0])
        fp_b = tls_game.fingerprint(CERTS.self_b[0])
        client = self.client()
        got = recv_until(client, fake_game.BANNER).decode()
        first = got.split("\r\n")[0]
        self.assertTrue(first.startswith("DideduDU: "), got)
        self.assertIn(fp_a, first)
        self.assertIn("trusted from now on", first)
        self.assertEqual(self.proxy.wait_line(r"^DideduDU: .*" + fp_a), first)
        self.assertEqual(self.saved(), fp_a)
        self.proxy.end_link(client)

        # Pinned: silent.
        client = self.client()
        self.assertEqual(recv_until(client, fake_game.BANNER), fake_game.BANNER)
        self.proxy.end_link(client)

        # Changed: refused, the game gets no application data, and so is
        # the next client while it stays changed.
        self.game.handler = tls_game.tls_handler(CERTS.self_b,
                                                 fake_game.recording_game)
        for attempt in range(2):
            index = len(self.game.connections)
            client = self.client()
            got = recv_until_closed(client).decode()
            self.assertTrue(got.startswith(f"DideduDU: cannot reach {self.key}: "), got)
            self.assertIn(fp_a, got)
            self.assertIn(fp_b, got)
            self.assertIn(f'remove the line "tls fingerprint {self.key}"', got)
            self.assertIn("this may be someone intercepting the connection, so "
                          "trust the new certificate only if the game announced "
                          "a change", got)
            game = self.game.connection(index)
            self.assertTrue(game.wait_for(lambda c: c.closed_by_peer))
            self.assertEqual(bytes(game.received), b"")
            self.assertEqual(self.saved(), fp_a)
        # The console tells both refusals (its line may follow the client's).
        self.proxy.wait_line(r"^DideduDU: cannot reach .*" + fp_b, occurrence=2)

    def test_saved_forms_as_openssl_prints_them(self):
        fp = tls_game.fingerprint(CERTS.self_a[0])
        for form in (tls_game.openssl_form(fp), fp.upper(), fp.split(":")[1]):
            with self.subTest(form=form):
                game = fake_game.FakeGame(tls_game.tls_handler(CERTS.self_a))
                self.addCleanup(game.close)
                proxy = Proxy(game.port, ["host tls = 1",
                                          f"tls fingerprint 127.0.0.1:{game.port} = {form}"],
                              env={"SSL_CERT_FILE": CERTS.ca})
                self.addCleanup(proxy.cleanup)
                proxy.wait_listening()
                client = connect(proxy.port)
                self.addCleanup(client.close)
                self.assertEqual(recv_until(client, fake_game.BANNER), fake_game.BANNER)
                proxy.stop()
                # A later save keeps the line as written.
                self.assertIn(f" = {form}\n", proxy.settings_text())

    def test_other_games_lines_are_kept_through_saves(self):
        other = "tls fingerprint other.example:4000 = SHA256:" + "ab" * 32
        self.start(tls_game.tls_handler(CERTS.self_a), settings=[other])
        client = self.client()
        recv_until(client, fake_game.BANNER)
        self.proxy.end_link(client)
        self.assertEqual(self.proxy.stop(), 0)
        text = self.proxy.settings_text()
        self.assertIn(other + "\n", text)
        self.assertIn(f"tls fingerprint {self.key} = "
                      + tls_game.fingerprint(CERTS.self_a[0]) + "\n", text)


def silent_game(conn):
    """Accepts and says nothing: a handshake that never finishes."""
    while conn.receive():
        pass


class FailureTest(TlsTestCase):
    def test_a_port_without_tls(self):
        self.start(fake_game.line_game)
        client = self.client()
        got = recv_until_closed(client).decode()
        self.assertTrue(got.startswith(
            f"DideduDU: cannot reach {self.key}: the game answered without "
            'TLS; is "host tls" right for this port?'), got)
        self.assertNotIn("Welcome", got)
        self.assertNotIn("TLS handshake failed", got)

    def test_plain_text_to_a_tls_port_that_closes_without_a_word(self):
        self.start(tls_game.tls_handler(CERTS.self_a), extra_args=["--no-tls"])
        client = self.client()
        client.sendall(b"look\r\n")
        self.assertEqual(recv_until_closed(client).decode(),
                         "DideduDU: the game closed the connection without a "
                         'word; if this port speaks TLS, set "host tls = 1"\r\n')

    def test_plain_text_to_a_tls_port(self):
        def alerting_tls_port(conn):
            """A TLS server that answers plain text with a TLS alert record
            (protocol version), as some do; OpenSSL's close without one."""
            if conn.receive():
                conn.send(b"\x15\x03\x03\x00\x02\x02\x46")
            while conn.receive():
                pass
        self.start(alerting_tls_port, extra_args=["--no-tls"])
        client = self.client()
        client.sendall(b"look\r\n")
        got = recv_until(client, b"\r\n").decode("latin-1")
        self.assertEqual(got, "DideduDU: the game answered with TLS: this port "
                              'speaks TLS; set "host tls = 1" to play on it\r\n')
        self.proxy.wait_line(r"^didedudu: DideduDU: the game answered with TLS|"
                             r"^didedudu: the game answered with TLS")

    def test_a_handshake_that_does_not_finish_is_bounded(self):
        # With a budget of 1 s the client is let go long before the wait
        # for the end of its stream gives up.
        self.start(silent_game, settings=["connect timeout = 1"])
        client = self.client()
        got = recv_until_closed(client).decode()
        self.assertRegex(got, f"^DideduDU: cannot reach {re.escape(self.key)}: "
                              ".*did not finish in time")

    def test_a_refused_handshake(self):
        # The game speaks TLS 1.3 only; the proxy offers it, so refuse by
        # asking for a client certificate that never comes.
        ctx = tls_game.server_context(CERTS.self_a)
        ctx.verify_mode = ssl.CERT_REQUIRED
        ctx.load_verify_locations(CERTS.ca)
        ctx.maximum_version = ssl.TLSVersion.TLSv1_2

        def refusing(conn):
            try:
                conn.sock = ctx.wrap_socket(conn.sock, server_side=True)
            except (ssl.SSLError, OSError):
                conn.sock.close()
        self.start(refusing)
        got = recv_until_closed(self.client()).decode()
        self.assertTrue(got.startswith(
            f"DideduDU: cannot reach {self.key}: TLS handshake failed: "), got)

    def test_sigterm_during_a_handshake(self):
        self.start(silent_game, settings=["connect timeout = 60"])
        client = self.client()
        self.game.connection(0)
        self.proxy.wait_line(r"client connected")
        self.proxy.process.send_signal(signal.SIGTERM)
        # The handshake's 60 s budget is not waited for.
        self.assertEqual(self.proxy.process.wait(WAIT), 0)

    def test_no_tls_on_the_command_line_wins(self):
        self.start(fake_game.line_game, extra_args=["--no-tls"])
        client = self.client()
        self.assertEqual(recv_until(client, fake_game.BANNER), fake_game.BANNER)


class TrafficTest(TlsTestCase):
    def linked(self, handler, **kwargs):
        pinned = f"tls fingerprint 127.0.0.1:{{port}} = " + tls_game.fingerprint(CERTS.self_a[0])
        self.start(tls_game.tls_handler(CERTS.self_a, handler, **kwargs))
        with open(self.proxy.config, "a") as f:
            f.write(pinned.format(port=self.game.port) + "\n")
        client = self.client()
        return client, self.game.connection(0)

    def test_a_kept_link_stays_encrypted_through_a_client_drop(self):
        pinned = "tls fingerprint 127.0.0.1:{port} = " + tls_game.fingerprint(CERTS.self_a[0])
        self.start(tls_game.tls_handler(CERTS.self_a), settings=["keep link = 30"])
        with open(self.proxy.config, "a") as f:
            f.write(pinned.format(port=self.game.port) + "\n")
        client = connect(self.proxy.port)
        recv_until(client, fake_game.BANNER)
        client.close()
        self.proxy.wait_line(r"game link kept for 30 s")
        game = self.game.connection(0)
        game.send(b"A goblin arrives.\r\n")
        back = self.client()
        recv_until(back, b"A goblin arrives.\r\n")
        back.sendall(b"look\r\n")
        recv_until(back, b"you said: look\r\n")
        self.assertEqual(len(self.game.connections), 1)
        self.assertEqual(bytes(game.received), b"look\r\n")

    def test_compressed_text_decrypted_then_inflated(self):
        client, game = self.linked(fake_game.compressing_game)
        got = recv_until(client, fake_game.BANNER)
        client.sendall(b"look\r\n")
        got += recv_until(client, b"you said: look\r\n")
        self.assertEqual(got, fake_game.BANNER + b"you said: look\r\n")
        self.assertTrue(game.compressed)
        self.assertEqual(bytes(game.received), bytes([255, 253, 86]) +
                         b"look\r\n")

    def test_both_versions_queries_and_every_byte(self):
        for version in (ssl.TLSVersion.TLSv1_2, ssl.TLSVersion.TLSv1_3):
            with self.subTest(version=version.name):
                client, game = self.linked(fake_game.line_game, version=version)
                recv_until(client, fake_game.BANNER)
                self.assertEqual(game.version, version.name.replace("v1_", "v1."))
                answer = self.proxy.query("item zq relay")
                client.sendall(b"item zq relay\r\n")
                recv_until(client, answer)
                client.sendall(b"look\r\n")
                recv_until(client, b"you said: look\r\n")
                self.assertEqual(bytes(game.received), b"look\r\n")
                self.proxy.end_link(client)
                self.proxy.stop()
                self.game.close()

    def test_every_byte_value_and_bulk_both_ways(self):
        client, game = self.linked(fake_game.echo_game)
        # Every byte value, IAC doubled as telnet data carries it.
        data = bytes(range(256)).replace(b"\xff", b"\xff\xff") * 4 + b"\n"
        client.sendall(data)
        got = b""
        while len(got) < len(data):
            got += client.recv(65536)
        self.assertEqual(got, data)

        size = 20 * 1024 * 1024
        payload = random.Random(7).randbytes(size).replace(b"\xff", b"\x00")
        digest = hashlib.sha256(payload).hexdigest()
        received = hashlib.sha256()
        count = [0]

        def reader():
            client.settimeout(60)
            while count[0] < size:
                chunk = client.recv(1 << 20)
                if not chunk:
                    break
                received.update(chunk)
                count[0] += len(chunk)
        thread = threading.Thread(target=reader)
        thread.start()
        # Key strokes never: the payload has no line end to hold it.
        for i in range(0, size, 1 << 20):
            client.sendall(payload[i:i + (1 << 20)])
        thread.join(120)
        self.assertEqual(count[0], size)
        self.assertEqual(received.hexdigest(), digest)
        self.assertEqual(hashlib.sha256(bytes(game.received[len(data):])).hexdigest(),
                         digest)

    def test_traffic_log_holds_the_plain_text(self):
        self.start(tls_game.tls_handler(CERTS.self_a), settings=["masslog = 1"])
        client = self.client()
        recv_until(client, fake_game.BANNER)
        client.sendall(b"look\r\n")
        recv_until(client, b"you said: look")
        self.proxy.end_link(client)
        log = self.proxy.traffic_log()
        self.assertIn(fake_game.BANNER, log)
        self.assertIn(b"look", log)

    def test_client_end_sends_close_notify_and_the_goodbye_arrives(self):
        seen = {}

        def goodbye_game(conn):
            conn.send(fake_game.BANNER)
            while conn.receive():
                pass
            # recv returned b"": close_notify came (an EOF without it raises).
            seen["close_notify"] = not conn.received.endswith(b"x")
            conn.send(b"Goodbye!\r\n")
            tls_game.close_with_notify(conn)
        client, game = self.linked(goodbye_game, version=ssl.TLSVersion.TLSv1_3)
        recv_until(client, fake_game.BANNER)
        client.sendall(b"quit\r\n")
        client.shutdown(socket.SHUT_WR)
        self.assertTrue(recv_until_closed(client).endswith(b"Goodbye!\r\n"))
        self.assertTrue(seen.get("close_notify"))

    def test_game_closes_with_and_without_close_notify(self):
        for close in (tls_game.close_with_notify, tls_game.close_without_notify):
            with self.subTest(close=close.__name__):
                def closing_game(conn, close=close):
                    conn.send(b"Bye now.\r\n")
                    close(conn)
                client, game = self.linked(closing_game)
                self.assertEqual(recv_until_closed(client), b"Bye now.\r\n")
                self.proxy.wait_line(r"^didedudu: link closed: game closed")
                self.proxy.stop()
                self.game.close()


if __name__ == "__main__":
    unittest.main()
