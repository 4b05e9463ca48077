#!/usr/bin/env python3
"""Queries on the query worker: a packet of slow qeq lines holds up neither
the game's text nor a shutdown by signal."""
import signal
import socket
import threading
import time
import unittest

import fake_game
from proxy_harness import Proxy, connect, recv_until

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
        self.client.sendall(PACKET)
        self.client.settimeout(30)
        recv_until(self.client, b"Query error: ")
        self.assertEqual(self.proxy.stop(signal.SIGTERM), 0)
        self.assertEqual(self.proxy.lines[-1], "didedudu: stopped")


if __name__ == "__main__":
    unittest.main()
