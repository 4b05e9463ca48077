#!/usr/bin/env python3
"""Queries on the query worker: a packet of slow qeq lines holds up neither
the game's text nor a shutdown by signal; pasted queries, however many,
are all answered in order, with the plain lines between them reaching the
game in order, in bounded memory, even for a client that does not read."""
import signal
import socket
import threading
import time
import unittest

import fake_game
from proxy_harness import WAIT, Proxy, connect, recv_until

SLOW = b"qeq where (select count(*) from eq a, eq b, eq c) > 0\r\n"
PACKET = SLOW * 74  # one full 4 KiB packet of them


def ticking_game(conn):
    """Greets, then writes a numbered line every 20 ms until the link goes."""
    conn.send(fake_game.BANNER)
    threading.Thread(target=lambda: [None for _ in iter(conn.receive, b"")],
                     daemon=True).start()
    n = 0
    while True:
        try:
            conn.send(b"tick %d\r\n" % n)
        except OSError:
            return
        n += 1
        time.sleep(0.02)


class SlowQueryTest(unittest.TestCase):
    def setUp(self):
        self.game = fake_game.FakeGame(ticking_game)
        self.addCleanup(self.game.close)
        self.proxy = Proxy(self.game.port)
        self.addCleanup(self.proxy.cleanup)
        self.proxy.wait_listening()
        self.client = connect(self.proxy.port)
        self.addCleanup(self.client.close)
        recv_until(self.client, fake_game.BANNER)

    def test_game_text_keeps_coming_while_they_are_answered(self):
        self.client.sendall(PACKET)
        # Each line's text as it arrives: an answer or a tick.
        events = []
        pending = b""
        self.client.settimeout(60)
        while sum(1 for e in events if e == "answer") < 74:
            data = self.client.recv(65536)
            self.assertTrue(data, "the link ended")
            pending += data
            *lines, pending = pending.split(b"\n")
            for line in lines:
                events.append("tick" if line.startswith(b"tick") else "answer")
        first = events.index("answer")
        last = len(events) - 1 - events[::-1].index("answer")
        ticks_between = events[first:last].count("tick")
        self.assertGreater(ticks_between, 10,
                           "the game's text waited for the answers")
        text = "\n".join(self.proxy.lines)
        self.assertNotIn("link closed", text)

    def test_a_signal_stops_them(self):
        # 74 slow queries: one runs, the rest wait (16 and more), and none
        # is refused, so nothing comes back before the signal.
        self.client.sendall(PACKET)
        recv_until(self.client, b"tick 30")  # the packet has been read
        self.assertEqual(self.proxy.stop(signal.SIGTERM), 0)
        self.assertEqual(self.proxy.lines[-1], "didedudu: stopped")


# Three queries with three kinds of answer (one item, a list, no match),
# taken in turn by a pattern that is not periodic in 3, so that an answer
# out of place shows.
QUERIES = ["item zq relay test blade", "item zq relay", "item zqxjvw"]


def paste(count, plain_every):
    """`count` query lines with a plain line after every `plain_every`-th;
    the queries in order and the plain lines."""
    queries, plain, text = [], [], b""
    for i in range(count):
        q = QUERIES[(i * i + i // 7) % 3]
        queries.append(q)
        text += q.encode() + b"\r\n"
        if i % plain_every == plain_every - 1:
            line = b"say %d\r\n" % i
            plain.append(line)
            text += line
    return queries, b"".join(plain), text


class PasteTest(unittest.TestCase):
    def setUp(self):
        self.game = fake_game.FakeGame(fake_game.recording_game)
        self.addCleanup(self.game.close)
        self.proxy = Proxy(self.game.port, ["use clipboard = 0"])
        self.addCleanup(self.proxy.cleanup)
        self.proxy.wait_listening()
        # Each answer as --query gives it: another path to the same data.
        self.answers = {q: self.proxy.query(q) for q in QUERIES}
        self.client = connect(self.proxy.port)
        self.addCleanup(self.client.close)
        self.conn = self.game.connection(0)

    def expect(self, queries):
        return b"".join(self.answers[q] for q in queries)

    def test_every_query_of_a_paste_is_answered_in_order(self):
        for count, plain_every in ((20, 3), (40, 7), (1000, 10)):
            with self.subTest(count=count):
                idle = self.proxy.peak_memory_kib()
                queries, plain, text = paste(count, plain_every)
                before = len(self.conn.received)
                self.client.sendall(text)
                want = self.expect(queries)
                got = recv_until(self.client, want, timeout=2 * WAIT)
                self.assertEqual(got, want)
                self.assertNotIn(b"too many", got)
                self.assertTrue(self.conn.wait_for(
                    lambda c: len(c.received) - before >= len(plain)))
                self.assertEqual(bytes(self.conn.received[before:]), plain)
                if not self.proxy.sanitized():
                    self.assertLess(self.proxy.peak_memory_kib() - idle, 2048)

    def test_a_client_that_does_not_read_is_bounded_and_still_served(self):
        self.client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
        queries, plain, text = paste(60000, 1000)  # over 1 MiB of lines
        self.assertGreater(len(text), 1024 * 1024)
        idle = self.proxy.peak_memory_kib()
        sender = threading.Thread(target=self.client.sendall, args=(text,),
                                  daemon=True)
        sender.start()
        # Not read for a while: the proxy stops reading once its queue to
        # the client is full.
        time.sleep(1.0)
        if not self.proxy.sanitized():
            # The two queues' hard bounds and what one receive brings.
            self.assertLess(self.proxy.peak_memory_kib() - idle, 8 * 1024)
        want = self.expect(queries)
        got = recv_until(self.client, want, timeout=4 * WAIT)
        sender.join(WAIT)
        self.assertEqual(len(got), len(want))
        self.assertEqual(got, want)
        self.assertTrue(self.conn.wait_for(lambda c: len(c.received) >= len(plain)))
        self.assertEqual(bytes(self.conn.received), plain)


if __name__ == "__main__":
    unittest.main()
