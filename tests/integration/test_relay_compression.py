#!/usr/bin/env python3
"""A game that compresses its text (telnet option 86, and the old 85):
the proxy takes it, inflates it wherever the stream is cut, and the client
only ever sees plain text. One table of byte scripts played by a fake
game, each row named; then compression under TLS, a kept link, the
traffic log and `game compression = 0`."""
import os
import re
import socket
import sys
import threading
import time
import unittest
import zlib

import fake_game
from proxy_harness import WAIT, Proxy, connect, recv_until, recv_until_closed

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO = 1

MARKER = bytes([IAC, SB, 86, IAC, SE])
OLD_MARKER = bytes([IAC, SB, 85, WILL, SE])
DAMAGED = (b"DideduDU: the game's compressed text is damaged; "
           b"game link closed\r\n")


def cmd(verb, option):
    return bytes([IAC, verb, option])


class Deflater:
    """One deflate stream as a game writes it: each piece flushed."""

    def __init__(self, wbits=15):
        self.z = zlib.compressobj(6, zlib.DEFLATED, wbits)

    def flush(self, text):
        return self.z.compress(text) + self.z.flush(zlib.Z_SYNC_FLUSH)

    def finish(self, text=b""):
        return self.z.compress(text) + self.z.flush(zlib.Z_FINISH)


def z(text, wbits=15):
    return Deflater(wbits).flush(text)


def z_end(text, wbits=15):
    return Deflater(wbits).finish(text)


def mud_lines(count, seed=1, unique=False):
    """Lines like a game's fight text that compress about forty-fold, or,
    `unique`, each numbered so that none is like another."""
    words = [b"yeti", b"goblin", b"hits", b"misses", b"you", b"hard",
             b"the", b"cave", b"cold", b"blade", b"north", b"gold"]
    lines = []
    state = seed
    for i in range(count):
        state = (state * 1103515245 + 12345) & 0x7fffffff
        a, b = words[state % 8], words[2 + (state >> 8) % 2]
        lines.append(b"The %s %s you hard, very hard. <%dhp 120m> %d\r\n" % (
            a, b, 500 - i % 5 * 10, i if unique else i % 10))
    return lines


class Send(bytes):
    """A step of a script: bytes the game writes in one go."""


class ByteWise(bytes):
    """Bytes the game writes one per write."""


class WaitFor(bytes):
    """Waits until the game has received these bytes."""


class Pause(float):
    pass


def scripted(steps):
    def handler(conn):
        # What the proxy sends is recorded all along, for WaitFor.
        reader = threading.Thread(target=fake_game.recording_game,
                                  args=(conn,), daemon=True)
        reader.start()
        for step in steps:
            if isinstance(step, WaitFor):
                if not conn.wait_for(lambda c: step in c.received, WAIT):
                    return
            elif isinstance(step, Pause):
                time.sleep(step)
            elif isinstance(step, ByteWise):
                for b in step:
                    conn.send(bytes([b]))
                    time.sleep(0.002)
            else:
                conn.send(step)
        reader.join()
    return handler


def burst():
    """About 5 MB of text, compressed about forty-fold, in one write."""
    lines = mud_lines(100000)
    d = Deflater()
    wire = MARKER + b"".join(d.flush(line) if i % 500 == 499 else
                             d.z.compress(line)
                             for i, line in enumerate(lines))
    wire += d.flush(b"")
    return lines, wire


class Row:
    def __init__(self, name, steps, client_gets, game_gets=b"",
                 settings=(), client_sends=b"", closes=False, console=None,
                 quiet=True):
        self.name = name
        self.steps = steps
        self.client_gets = client_gets
        self.game_gets = game_gets
        self.settings = settings
        self.client_sends = client_sends
        self.closes = closes
        self.console = console  # a line the console must show
        self.quiet = quiet      # no line about an unasked compression


UNASKED = r"the game compresses its text unasked"


def rows():
    text = b"Welcome to the cold cave.\r\n"
    two = [b"A yeti arrives.\r\n", b"The yeti hits you.\r\n"]
    d = Deflater()
    in_stream = d.flush(b"x" + MARKER + b"y\r\n") + d.flush(b"more\r\n")
    return [
        Row("a offer, marker and text in one write",
            [Send(cmd(WILL, 86) + MARKER + z(text))], text, cmd(DO, 86)),
        Row("b marker cut between IAC SB 86 and IAC SE",
            [Send(cmd(WILL, 86) + bytes([IAC, SB, 86])), Pause(0.2),
             Send(bytes([IAC, SE]) + z(text))], text, cmd(DO, 86)),
        Row("c the whole stream one byte per write",
            [ByteWise(cmd(WILL, 86) + MARKER + z(two[0] + two[1]))],
            two[0] + two[1], cmd(DO, 86)),
        Row("d the stream's end, then plain text in the same write",
            [Send(cmd(WILL, 86) + MARKER + z_end(text) + b"plain again\r\n")],
            text + b"plain again\r\n", cmd(DO, 86)),
        Row("e end, plain text, a second marker and a new stream",
            [Send(cmd(WILL, 86) + MARKER + z_end(two[0]) + b"rebooting\r\n"),
             Pause(0.1), Send(cmd(WILL, 86) + MARKER + z(two[1]))],
            two[0] + b"rebooting\r\n" + two[1], cmd(DO, 86) + cmd(DO, 86)),
        Row("f a second marker inside a stream is text",
            [Send(cmd(WILL, 86) + MARKER + in_stream)], b"xy\r\nmore\r\n",
            cmd(DO, 86)),
        Row("g a damaged byte mid-stream",
            [Send(cmd(WILL, 86) + MARKER + z(text) + b"\x07junk\r\n")],
            text + DAMAGED, cmd(DO, 86), closes=True,
            console=r"the game's compressed text is damaged"),
        Row("i gzip header",
            [Send(cmd(WILL, 86) + MARKER + z(text, 31))], text, cmd(DO, 86)),
        Row("i raw deflate",
            [Send(cmd(WILL, 86) + MARKER + z(text, -15))], text, cmd(DO, 86)),
        Row("j an old protocol offer and its odd marker",
            [Send(cmd(WILL, 85) + OLD_MARKER + z(text))], text, cmd(DONT, 85),
            console=UNASKED, quiet=False),
        Row("k a start without our DO, game compression off",
            [Send(cmd(WILL, 86) + MARKER + z_end(two[0])), Pause(0.1),
             Send(MARKER + z(two[1]))],
            two[0] + two[1], cmd(DONT, 86),
            settings=("game compression = 0",), console=UNASKED, quiet=False),
        Row("l a client's DO 85, 86 and 87",
            [WaitFor(b"look\r\n"), Send(b"you look\r\n")],
            cmd(WONT, 85) + cmd(WONT, 86) + cmd(WONT, 87) + b"you look\r\n",
            b"look\r\n",
            client_sends=cmd(DO, 85) + cmd(DO, 86) + cmd(DO, 87) + b"look\r\n"),
        Row("n a current protocol 3 offer",
            [Send(cmd(WILL, 87) + text)], text, cmd(DONT, 87)),
    ]


class CompressionCase(unittest.TestCase):
    def play(self, handler, settings=()):
        game = fake_game.FakeGame(handler)
        self.addCleanup(game.close)
        proxy = Proxy(game.port, settings)
        self.addCleanup(proxy.cleanup)
        client = connect(proxy.port)
        self.addCleanup(client.close)
        conn = game.connection(0)
        self.assertIsNotNone(conn, "\n".join(proxy.lines))
        return proxy, client, conn


class ScriptTest(CompressionCase):
    def test_rows(self):
        for row in rows():
            with self.subTest(row=row.name):
                proxy, client, conn = self.play(scripted(row.steps),
                                                row.settings)
                if row.client_sends:
                    client.sendall(row.client_sends)
                if row.closes:
                    got = recv_until_closed(client)
                else:
                    got = recv_until(client, row.client_gets[-12:])
                    time.sleep(0.1)  # nothing more may follow
                    client.settimeout(0.2)
                    try:
                        got += client.recv(65536)
                    except socket.timeout:
                        pass
                self.assertEqual(got, row.client_gets)
                self.assertTrue(conn.wait_received(row.game_gets))
                self.assertEqual(bytes(conn.received), row.game_gets)
                if row.console:
                    proxy.wait_line(row.console)
                if row.quiet:
                    self.assertEqual(proxy.count(UNASKED), 0)
                else:
                    self.assertEqual(proxy.count(UNASKED), 1, "told once")

    def test_h_a_burst_inflating_forty_fold_to_a_slow_client(self):
        lines, wire = burst()
        text = b"".join(lines)
        self.assertGreater(len(text), 5_000_000)
        self.assertLess(len(wire) * 30, len(text))
        proxy, client, conn = self.play(scripted([Send(wire)]))
        got = bytearray()
        client.settimeout(WAIT)
        while len(got) < len(text):
            data = client.recv(16384)
            if not data:
                break
            got += data
            if len(got) < 1_000_000:
                time.sleep(0.002)  # slow at first, while the burst waits
        self.assertEqual(len(got), len(text))
        self.assertTrue(bytes(got) == text, "every line, in order")

    def test_m_a_query_lands_between_whole_lines(self):
        lines = mud_lines(3000, unique=True)
        d = Deflater()

        def streaming(conn):
            conn.send(cmd(WILL, 86) + MARKER)
            for i, line in enumerate(lines):
                conn.send(d.flush(line))
                if i % 50 == 0:
                    time.sleep(0.01)
            fake_game.recording_game(conn)

        proxy, client, conn = self.play(streaming)
        answer = proxy.query("item zq relay")
        got = recv_until(client, lines[100])
        client.sendall(b"item zq relay\r\n")
        got += recv_until(client, lines[-1])
        self.assertIn(answer, got)
        # Take the answer out: what is left is every line, whole and in
        # order, and the answer began where a line had ended.
        at = got.index(answer)
        self.assertTrue(got[:at].endswith(b"\r\n"))
        self.assertEqual(got[:at] + got[at + len(answer):], b"".join(lines))


class KeepAndLogTest(CompressionCase):
    def test_a_kept_link_goes_on_inflating(self):
        d = Deflater()
        proxy, client, conn = self.play(
            scripted([Send(cmd(WILL, 86) + MARKER + d.flush(b"Hello.\r\n"))]),
            ("keep link = 30",))
        recv_until(client, b"Hello.\r\n")
        client.close()
        proxy.wait_line(r"game link kept for 30 s")
        away = mud_lines(20)
        for line in away:
            conn.send(d.flush(line))
        time.sleep(0.3)
        back = connect(proxy.port)
        self.addCleanup(back.close)
        got = recv_until(back, away[-1])
        self.assertTrue(got.startswith(b"DideduDU: 20 lines arrived while "
                                       b"you were away"), got[:80])
        self.assertNotIn(bytes([IAC, WILL, 86]), got, "nothing to restore")
        self.assertTrue(got.endswith(b"".join(away)), got[-300:])
        conn.send(d.flush(b"And now live.\r\n"))
        recv_until(back, b"And now live.\r\n")
        back.sendall(b"look\r\n")
        self.assertTrue(conn.wait_received(b"look\r\n"))
        self.assertEqual(bytes(conn.received), cmd(DO, 86) + b"look\r\n")

    def test_a_password_inside_compressed_text_is_kept_out_of_the_log(self):
        d = Deflater()
        steps = [Send(cmd(WILL, 86) + MARKER +
                      d.flush(b"Password: " + cmd(WILL, ECHO))),
                 WaitFor(b"hunter2\r\n"),
                 Send(d.flush(cmd(WONT, ECHO) + b"\r\nWelcome back.\r\n"))]
        proxy, client, conn = self.play(scripted(steps), ("masslog = 1",))
        recv_until(client, b"Password: ")
        client.sendall(b"hunter2\r\n")
        recv_until(client, b"Welcome back.\r\n")
        self.assertEqual(proxy.stop(), 0)
        self.assertEqual(proxy.count(r"^didedudu: game link closed: \d+ bytes "
                                     r"of text in \d+ bytes$"), 1,
                         "\n".join(proxy.lines))
        log = proxy.traffic_log()
        self.assertIn(b"Welcome back.", log, "the log holds the inflated text")
        self.assertIn(b"Password: ", log)
        self.assertNotIn(b"hunter2", log)

    def test_game_compression_off_changes_no_byte_to_the_game(self):
        # Every byte the game gets is as before: the offers refused, the
        # client's own traffic passed; only a client's DO 86 is answered.
        steps = [Send(cmd(WILL, 86) + cmd(WILL, 85) + b"Hi.\r\n"),
                 WaitFor(b"quit\r\n")]
        sent = cmd(DO, 24) + cmd(WILL, 31) + cmd(DO, 86) + b"look\r\nquit\r\n"
        proxy, client, conn = self.play(scripted(steps),
                                        ("game compression = 0",))
        recv_until(client, b"Hi.\r\n")
        client.sendall(sent)
        self.assertTrue(conn.wait_received(b"quit\r\n"))
        self.assertEqual(bytes(conn.received),
                         cmd(DONT, 86) + cmd(DONT, 85) + cmd(DO, 24) +
                         cmd(WILL, 31) + b"look\r\nquit\r\n")


if __name__ == "__main__":
    unittest.main()
