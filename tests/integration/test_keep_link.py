#!/usr/bin/env python3
"""Keeping the game link through a client drop, on real sockets: a player
logged in to a game with a login and a password prompt drops (close,
reset, end of input), reconnects and is still logged in, sees what came
meanwhile and types on; the exact negotiation each side sees; the time-out;
the game closing meanwhile; and the settings that refuse to start."""
import re
import socket
import struct
import subprocess
import tempfile
import time
import unittest

import fake_game
from fake_game import (DO, DONT, ECHO, GA, GMCP, IAC, NAWS, SB, SE, SGA,
                       TTYPE, WILL, WONT, cmd, split_telnet)
from proxy_harness import Proxy, binary, connect

USAGE = 64


def naws(width, height):
    return bytes([IAC, SB, NAWS]) + struct.pack(">HH", width, height) + bytes([IAC, SE])


TTYPE_IS = bytes([IAC, SB, TTYPE, 0]) + b"XTERM" + bytes([IAC, SE])
SUPPORTS = bytes([IAC, SB, GMCP]) + b'Core.Supports.Set ["Char 1"]' + bytes([IAC, SE])


class Player:
    """A MUD client: answers the negotiation as such clients do (DO for the
    game's offers, WILL for window size and terminal type), keeps every
    byte it receives, and the text without commands."""

    def __init__(self, port, size=(80, 24)):
        self.sock = connect(port)
        self.raw = b""
        self.text = b""
        self.size = size
        self._pending = b""

    def pump(self, until, timeout=10.0):
        deadline = time.monotonic() + timeout
        while until not in self.text:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no {until!r}; got {self.text[-300:]!r}")
            self.sock.settimeout(left)
            data = self.sock.recv(65536)
            if not data:
                raise AssertionError(f"closed before {until!r}")
            self.raw += data
            text, commands, self._pending = split_telnet(self._pending + data)
            self.text += text
            for c in commands:
                answer = self.answer(c)
                if answer:
                    self.sock.sendall(answer)

    def answer(self, c):
        if c in (cmd(WILL, SGA), cmd(WILL, ECHO), cmd(WILL, GMCP)):
            return cmd(DO, c[2])
        if c[1] == WONT:
            return cmd(DONT, c[2])
        if c == cmd(DO, NAWS):
            return cmd(WILL, NAWS) + naws(*self.size)
        if c == cmd(DO, TTYPE):
            return cmd(WILL, TTYPE)
        if c == bytes([IAC, SB, TTYPE, 1, IAC, SE]):
            return TTYPE_IS
        return b""

    def send(self, data):
        self.sock.sendall(data)


class KeepLinkTest(unittest.TestCase):
    def start(self, seconds=30):
        self.login = fake_game.LoginGame()
        self.game = fake_game.FakeGame(self.login)
        self.addCleanup(self.game.close)
        self.proxy = Proxy(self.game.port, settings=[f"keep link = {seconds}"])
        self.addCleanup(self.proxy.cleanup)
        self.proxy.wait_listening()

    def log_in(self):
        player = Player(self.proxy.port)
        self.addCleanup(player.sock.close)
        player.pump(b"login: ")
        player.send(b"hero\r\n")
        player.pump(b"password: ")
        player.send(b"secret\r\n")
        player.pump(b"You are logged in.\r\n> ")
        # Its answer to the end of the password's echo has reached the game.
        self.assertTrue(self.game.connection(0).wait_received(cmd(DONT, ECHO)))
        return player

    def drop(self, player, how):
        if how == "reset":
            player.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                   struct.pack("ii", 1, 0))
        player.sock.close()
        self.proxy.wait_line(r"^didedudu: client left; game link kept for \d+ s$")

    def test_player_drops_reconnects_and_types_on(self):
        for how in ("close", "reset"):
            with self.subTest(how=how):
                self.start()
                player = self.log_in()
                conn = self.game.connection(0)
                commands_before = len(self.login.commands)
                self.drop(player, how)
                self.assertFalse(conn.closed_by_peer)
                conn.send(b"A goblin arrives.\r\n> " + bytes([IAC, GA]))
                # Negotiation while nobody is there: a new offer is refused,
                # a repeat gets silence, the terminal type is answered.
                conn.send(cmd(WILL, 70) + cmd(WILL, SGA) +
                          bytes([IAC, SB, TTYPE, 1, IAC, SE]))
                self.assertTrue(conn.wait_received(cmd(DONT, 70) + TTYPE_IS))

                back = Player(self.proxy.port, size=(100, 40))
                self.addCleanup(back.sock.close)
                back.pump(b"> ")
                self.assertRegex(
                    back.raw,
                    b"^" + re.escape(cmd(WILL, SGA) + cmd(WILL, GMCP) +
                                     cmd(DO, NAWS) + cmd(DO, TTYPE)) +
                    rb"DideduDU: 2 lines arrived while you were away "
                    rb"\(the first \d+ s ago\)\r\n" +
                    re.escape(b"A goblin arrives.\r\n> " + bytes([IAC, GA])))
                self.proxy.wait_line(r"^didedudu: client connected from .*; "
                                     r"the kept game link was resumed$")
                back.send(SUPPORTS + b"look\r\n")
                back.pump(b"you said: look")
                # Of its answers the game hears only what is new to it.
                self.assertEqual(self.login.commands[commands_before:],
                                 [cmd(DONT, 70), TTYPE_IS, naws(100, 40),
                                  SUPPORTS])
                self.assertEqual(self.login.lines, [b"hero", b"secret", b"look"])
                self.assertEqual(len(self.game.connections), 1)
                self.assertEqual(self.login.logins, 1)
                self.proxy.stop()
                self.game.close()

    def test_end_of_input_only_stays_linked(self):
        self.start()
        player = self.log_in()
        conn = self.game.connection(0)
        player.sock.shutdown(socket.SHUT_WR)
        conn.send(b"Still here.\r\n")
        player.pump(b"Still here.\r\n")
        time.sleep(0.3)
        self.assertFalse(conn.closed_by_peer)
        self.assertEqual(self.proxy.count(r"client left"), 0)
        player.sock.close()
        self.proxy.wait_line(r"^didedudu: client left; game link kept for 30 s$")
        self.assertFalse(conn.closed_by_peer)

    def test_time_out_closes_the_game_link(self):
        self.start(seconds=2)
        player = self.log_in()
        conn = self.game.connection(0)
        self.drop(player, "reset")
        self.proxy.wait_line(r"^didedudu: game link closed: no client for 2 s$")
        self.assertTrue(conn.wait_for(lambda c: c.closed_by_peer))
        fresh = Player(self.proxy.port)
        self.addCleanup(fresh.sock.close)
        fresh.pump(b"login: ")
        self.assertNotIn(b"DideduDU", fresh.text)
        self.assertEqual(len(self.game.connections), 2)

    def test_game_closing_meanwhile_leaves_its_last_lines(self):
        self.start()
        player = self.log_in()
        conn = self.game.connection(0)
        self.drop(player, "close")
        conn.send(b"The game is going down.\r\n")
        time.sleep(0.2)
        # The handler's thread is reading: shutdown, not close, ends it now.
        conn.sock.shutdown(socket.SHUT_RDWR)
        self.proxy.wait_line(r"^didedudu: game link closed: the game closed "
                             r"while no client was linked$")
        back = Player(self.proxy.port)
        self.addCleanup(back.sock.close)
        back.pump(b"login: ")
        self.assertTrue(back.text.startswith(
            b"DideduDU: the game closed the link while you were away; its last "
            b"lines follow\r\nThe game is going down.\r\n"
            b"Welcome to the login game.\r\n"), back.text)
        self.assertEqual(len(self.game.connections), 2)

    def test_sigterm_closes_the_kept_link_at_once(self):
        self.start()
        player = self.log_in()
        conn = self.game.connection(0)
        self.drop(player, "reset")
        self.assertEqual(self.proxy.stop(), 0)
        self.assertTrue(conn.wait_for(lambda c: c.closed_by_peer, timeout=5))


class KeepLinkOffTest(unittest.TestCase):
    """With keep link = 0 every byte passes as it came, and a drop ends
    the game link."""

    def test_bytes_pass_unchanged_and_a_drop_ends_the_link(self):
        login = fake_game.LoginGame()
        game = fake_game.FakeGame(login)
        self.addCleanup(game.close)
        proxy = Proxy(game.port, settings=["keep link = 0"])
        self.addCleanup(proxy.cleanup)
        proxy.wait_listening()
        player = Player(proxy.port)
        player.pump(b"login: ")
        sent = cmd(DO, SGA) + cmd(DO, SGA) + naws(90, 30) + b"hero\r\n"
        player.send(sent)
        player.pump(b"password: ")
        conn = game.connection(0)
        self.assertTrue(conn.wait_received(b"hero\r\n"))
        self.assertIn(sent, bytes(conn.received))
        self.assertEqual(player.raw,
                         cmd(WILL, SGA) + cmd(WILL, GMCP) + cmd(DO, NAWS) +
                         cmd(DO, TTYPE) + b"Welcome to the login game.\r\nlogin: " +
                         bytes([IAC, SB, TTYPE, 1, IAC, SE]) + cmd(WILL, ECHO) +
                         b"password: ")
        player.sock.close()
        self.assertTrue(conn.wait_for(lambda c: c.closed_by_peer))
        proxy.wait_line(r"^didedudu: link closed: ")


class KeepLinkSettingsTest(unittest.TestCase):
    def run_program(self, settings, *args):
        with tempfile.TemporaryDirectory() as d:
            config = f"{d}/settings.conf"
            with open(config, "w") as f:
                f.write(settings)
            return subprocess.run([binary(), "--config", config, "--port", "0", *args],
                                  cwd=d, stdin=subprocess.DEVNULL, capture_output=True,
                                  text=True, timeout=60)

    def test_refused_values_stop_the_program(self):
        cases = [
            ("keep link = 86401\n", (),
             "keep link = 86401: out of range; allowed: 0 to 86400 seconds"),
            ("keep link = -1\n", (), "keep link = -1: out of range"),
            ("keep link = soon\n", (), "keep link = soon: not a whole number"),
            ("", ("--keep-link", "1.5"), "keep link = 1.5: not a whole number"),
            ("keep link = 60\nlisten address = 0.0.0.0\n", (),
             "keep link = 60: not allowed with listen address = 0.0.0.0"),
            ("keep link = 0\n", ("--keep-link", "60", "--listen", "0.0.0.0"),
             "keep link = 60: not allowed with listen address = 0.0.0.0"),
        ]
        for settings, args, message in cases:
            with self.subTest(settings=settings, args=args):
                r = self.run_program(settings, *args)
                self.assertEqual(r.returncode, USAGE, r.stderr)
                self.assertIn(message, r.stderr)

    def test_command_line_wins_over_the_file(self):
        # The file's loopback-only rule holds for the value in force: the
        # option turns keep link off for a run on an open address.
        game = fake_game.FakeGame()
        self.addCleanup(game.close)
        proxy = Proxy(game.port, settings=["keep link = 60",
                                           "listen address = 0.0.0.0"],
                      extra_args=["--keep-link", "0"])
        self.addCleanup(proxy.cleanup)
        proxy.wait_listening()


if __name__ == "__main__":
    unittest.main()
