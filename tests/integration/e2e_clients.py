#!/usr/bin/env python3
"""End to end with real MUD clients, driven headless in tmux: tintin++
(a line client) and telnet in character mode (each key stroke a packet
of its own, Enter as CR NUL), through the proxy to the fake game. Each
asks a query, which the proxy answers, and sends a line, which reaches
the game. With mxp on, tintin++ and kbtin refuse MXP and get plain
answers.

Needs tmux, tintin++ (tt++) and telnet; a client that is missing is
skipped. DIDEDUDU_BINARY names the program to test.
"""
import os
import shutil
import socket
import subprocess
import time
import unittest

import fake_game
import tls_game
from proxy_harness import Proxy, free_port

TMUX_SOCKET = f"didedudu-e2e-{os.getpid()}"


def find_program(name, extra_dirs=("/usr/games",)):
    found = shutil.which(name)
    if found:
        return found
    for d in extra_dirs:
        path = os.path.join(d, name)
        if os.access(path, os.X_OK):
            return path
    return None


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", TMUX_SOCKET, *args], check=check,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True)


class TerminalClient:
    """A program running in a detached tmux pane of 250 by 50."""

    def __init__(self, name, command):
        self.name = name
        tmux("new-session", "-d", "-s", name, "-x", "250", "-y", "50", command)

    def keys(self, *keys):
        tmux("send-keys", "-t", self.name, *keys)

    def type_slowly(self, text):
        """One key at a time, so that a character-mode client sends each
        in a packet of its own."""
        for ch in text:
            self.keys("-l", ch)
            time.sleep(0.05)

    def screen(self):
        return tmux("capture-pane", "-p", "-J", "-t", self.name).stdout

    def wait_screen(self, text, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.screen():
                return True
            time.sleep(0.1)
        return False

    def close(self):
        tmux("kill-session", "-t", self.name, check=False)


class ClientCase(unittest.TestCase):
    program = None
    settings = ()  # extra lines of the proxy's settings file
    handler = staticmethod(fake_game.line_game)  # the game

    @classmethod
    def setUpClass(cls):
        if shutil.which("tmux") is None:
            raise unittest.SkipTest("tmux is not installed")

    def setUp(self):
        self.game = fake_game.FakeGame(self.handler)
        self.addCleanup(self.game.close)
        self.proxy = Proxy(self.game.port, self.settings)
        self.addCleanup(self.proxy.cleanup)
        self.proxy.wait_listening()
        # The answer as the program gives it for this data set, whatever
        # the data set holds; its first line is what the screen must show.
        # These clients refuse MXP, so it is the plain answer.
        self.answer = self.proxy.query("item yeti", "--no-mxp").decode("latin-1")
        self.answer_line = self.answer.split("\n")[0].strip()
        self.assertTrue(self.answer_line)

    def start(self, name, command):
        client = TerminalClient(name, command)
        self.addCleanup(client.close)
        return client

    def check_query_and_line(self, client, typed_by_key):
        send = client.type_slowly if typed_by_key else (lambda t: client.keys("-l", t))
        send("item yeti")
        client.keys("Enter")
        self.assertTrue(client.wait_screen(self.answer_line),
                        "no answer on the screen:\n" + client.screen())
        send("look")
        client.keys("Enter")
        self.assertTrue(client.wait_screen("you said: look"),
                        "the line did not reach the game:\n" + client.screen())
        game = self.game.connection(0)
        received = bytes(game.received)
        if typed_by_key:
            # Every key stroke reaches the game, the query's included.
            self.assertIn(b"item yeti\r\0", received)
            self.assertIn(b"look\r\0", received)
        else:
            # A whole-line query never reaches the game.
            self.assertNotIn(b"item yeti", received)
            self.assertIn(b"look\r\n", received)


class TintinTest(ClientCase):
    def test_line_client(self):
        program = find_program("tt++")
        if program is None:
            self.skipTest("tintin++ is not installed")
        client = self.start(
            "tintin", f"{program} -G -e '#session mud 127.0.0.1 {self.proxy.port}'")
        self.assertTrue(client.wait_screen(fake_game.BANNER.decode().strip()),
                        client.screen())
        self.check_query_and_line(client, typed_by_key=False)


    def test_several_lines_sent_at_once(self):
        program = find_program("tt++")
        if program is None:
            self.skipTest("tintin++ is not installed")
        client = self.start(
            "tintin-send", f"{program} -G -e '#session mud 127.0.0.1 {self.proxy.port}'")
        self.assertTrue(client.wait_screen(fake_game.BANNER.decode().strip()),
                        client.screen())
        client.keys("-l", "#send {look};#send {item yeti};#send {say hi}")
        client.keys("Enter")
        self.assertTrue(client.wait_screen(self.answer_line), client.screen())
        game = self.game.connection(0)
        self.assertTrue(game.wait_received(b"look\r\nsay hi\r\n"),
                        bytes(game.received))
        self.assertNotIn(b"item yeti", bytes(game.received))


class TintinCompressedGameTest(ClientCase):
    """A game that compresses its text: tintin++ shows it whole."""
    handler = staticmethod(fake_game.compressing_game)

    def test_line_client(self):
        program = find_program("tt++")
        if program is None:
            self.skipTest("tintin++ is not installed")
        client = self.start(
            "tintin-compressed",
            f"{program} -G -e '#session mud 127.0.0.1 {self.proxy.port}'")
        self.assertTrue(client.wait_screen(fake_game.BANNER.decode().strip()),
                        client.screen())
        self.check_query_and_line(client, typed_by_key=False)
        self.assertTrue(self.game.connection(0).compressed,
                        "the game never compressed")


class TintinTlsTest(ClientCase):
    """tintin++ through the proxy to a game behind a TLS terminator (socat
    with a self-signed certificate made for the test): the player is told
    the certificate is trusted from now on, and then plays as over TCP."""

    def setUp(self):
        program = find_program("tt++")
        if program is None or shutil.which("socat") is None:
            self.skipTest("tintin++ or socat is not installed")
        self.program = program
        self.certs = tls_game.Certificates()
        self.addCleanup(self.certs.cleanup)
        self.game = fake_game.FakeGame()
        self.addCleanup(self.game.close)
        tls_port = free_port()
        cert, key = self.certs.self_a
        self.socat = subprocess.Popen(
            ["socat", f"OPENSSL-LISTEN:{tls_port},bind=127.0.0.1,reuseaddr,fork,"
             f"cert={cert},key={key},verify=0",
             f"TCP:127.0.0.1:{self.game.port}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_socat)
        deadline = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(("127.0.0.1", tls_port), 1).close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.proxy = Proxy(tls_port, ("host tls = 1",))
        self.addCleanup(self.proxy.cleanup)
        self.proxy.wait_listening()
        self.answer = self.proxy.query("item yeti", "--no-mxp").decode("latin-1")
        self.answer_line = self.answer.split("\n")[0].strip()

    def stop_socat(self):
        self.socat.terminate()
        self.socat.wait(10)

    def test_line_client_over_tls(self):
        client = self.start(
            "tintin-tls", f"{self.program} -G -e '#session mud 127.0.0.1 {self.proxy.port}'")
        fingerprint = tls_game.fingerprint(self.certs.self_a[0])
        self.assertTrue(client.wait_screen(fake_game.BANNER.decode().strip()),
                        client.screen())
        self.assertIn("trusted from now on", client.screen())
        self.assertIn(fingerprint[:40], client.screen().replace("\n", ""))
        self.check_query_and_line(client, typed_by_key=False)


class TintinMxpTest(ClientCase):
    """With mxp on, tintin++ refuses the proxy's offer of MXP and so gets
    plain answers, not tags on the screen."""
    settings = ("mxp = 1",)

    def test_plain_answer_on_screen(self):
        program = find_program("tt++")
        if program is None:
            self.skipTest("tintin++ is not installed")
        client = self.start(
            "tintin-mxp", f"{program} -G -e '#session mud 127.0.0.1 {self.proxy.port}'")
        self.assertTrue(client.wait_screen(fake_game.BANNER.decode().strip()),
                        client.screen())
        self.check_query_and_line(client, typed_by_key=False)
        self.assertNotIn("<send", client.screen())
        self.assertNotIn("<color", client.screen())
        self.proxy.wait_line(r"^didedudu: MXP replies off$")


class KbtinTest(ClientCase):
    """kbtin sends a command chain (a;b) in one packet."""

    def chain(self, chain, expect_game):
        program = find_program("kbtin")
        if program is None:
            self.skipTest("kbtin is not installed")
        client = self.start("kbtin", program)
        time.sleep(1)
        client.keys("-l", f"#session mud 127.0.0.1 {self.proxy.port}")
        client.keys("Enter")
        self.assertTrue(client.wait_screen(fake_game.BANNER.decode().strip()),
                        client.screen())
        client.keys("-l", chain)
        client.keys("Enter")
        self.assertTrue(client.wait_screen(self.answer_line),
                        "no answer on the screen:\n" + client.screen())
        game = self.game.connection(0)
        self.assertTrue(game.wait_received(expect_game), bytes(game.received))
        self.assertNotIn(b"item yeti", bytes(game.received))

    def test_query_then_line(self):
        self.chain("item yeti;look", b"look\r\n")

    def test_line_then_query(self):
        self.chain("look;item yeti", b"look\r\n")


class KbtinMxpTest(KbtinTest):
    """kbtin, too, refuses MXP: with mxp on its answers stay plain."""
    settings = ("mxp = 1",)

    def chain(self, chain, expect_game):
        super().chain(chain, expect_game)
        self.proxy.wait_line(r"^didedudu: MXP replies off$")


class TelnetCharacterModeTest(ClientCase):
    def test_key_stroke_client(self):
        program = find_program("telnet")
        if program is None:
            self.skipTest("telnet is not installed")
        client = self.start("telnet", f"{program} 127.0.0.1 {self.proxy.port}")
        self.assertTrue(client.wait_screen(fake_game.BANNER.decode().strip()),
                        client.screen())
        client.keys("C-]")
        self.assertTrue(client.wait_screen("telnet>"), client.screen())
        client.keys("-l", "mode character")
        client.keys("Enter")
        time.sleep(0.5)
        self.check_query_and_line(client, typed_by_key=True)


class TintinKeepLinkTest(unittest.TestCase):
    """tintin++ logged in to a game with a login and a password prompt,
    killed and started again: the second one is still logged in on the
    same game connection and sees what came meanwhile."""

    @classmethod
    def setUpClass(cls):
        if shutil.which("tmux") is None:
            raise unittest.SkipTest("tmux is not installed")

    def test_drop_and_reconnect(self):
        program = find_program("tt++")
        if program is None:
            self.skipTest("tintin++ is not installed")
        login = fake_game.LoginGame()
        game = fake_game.FakeGame(login)
        self.addCleanup(game.close)
        proxy = Proxy(game.port, ("keep link = 60",))
        self.addCleanup(proxy.cleanup)
        proxy.wait_listening()
        command = f"{program} -G -e '#session mud 127.0.0.1 {proxy.port}'"
        first = TerminalClient("tintin-keep-1", command)
        self.addCleanup(first.close)
        self.assertTrue(first.wait_screen("login:"), first.screen())
        first.keys("-l", "hero")
        first.keys("Enter")
        self.assertTrue(first.wait_screen("password:"), first.screen())
        first.keys("-l", "secret")
        first.keys("Enter")
        self.assertTrue(first.wait_screen("You are logged in."), first.screen())
        first.close()  # the client dies with its terminal
        proxy.wait_line(r"^didedudu: client left; game link kept for 60 s$")
        game.connection(0).send(b"A goblin arrives.\r\n")

        second = TerminalClient("tintin-keep-2", command)
        self.addCleanup(second.close)
        self.assertTrue(second.wait_screen("1 line arrived while you were away"),
                        second.screen())
        self.assertTrue(second.wait_screen("A goblin arrives."), second.screen())
        second.keys("-l", "look")
        second.keys("Enter")
        self.assertTrue(second.wait_screen("you said: look"), second.screen())
        self.assertEqual(len(game.connections), 1)
        self.assertEqual(login.logins, 1)
        self.assertEqual(login.lines, [b"hero", b"secret", b"look"])


def tearDownModule():
    tmux("kill-server", check=False)


if __name__ == "__main__":
    unittest.main()
