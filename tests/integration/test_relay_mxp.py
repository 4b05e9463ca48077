#!/usr/bin/env python3
"""MXP negotiated by the proxy with real sockets: with mxp on, a client
that accepts the proxy's offer and waits for the start gets MXP replies,
one that refuses gets plain replies, and neither answer reaches a game
that never offered MXP; a game's own offer gets the client's answer."""
import time
import unittest

import fake_game
from proxy_harness import recv_until
from test_relay_traffic import ProxyTestCase

IAC, SB, SE, WILL, WONT, DO, DONT = 255, 250, 240, 251, 252, 253, 254
MXP = 91
OFFER = bytes([IAC, WILL, MXP])
START = bytes([IAC, SB, MXP, IAC, SE])


class MxpTest(ProxyTestCase):
    settings = ("mxp = 1",)

    def test_client_that_accepts_gets_the_start_and_mxp_replies(self):
        client, game = self.link()
        self.assertIn(OFFER, recv_until(client, OFFER))
        client.sendall(bytes([IAC, DO, MXP]))
        recv_until(client, START)  # a client that waits for the start
        self.proxy.wait_line(r"^didedudu: MXP replies on$")
        answer = self.proxy.query("item yeti", "--mxp")
        self.assertTrue(answer.startswith(b"\x1b[1z<"))
        client.sendall(b"item yeti\r\n")
        recv_until(client, answer)
        client.sendall(b"look\r\n")
        recv_until(client, b"you said: look\r\n")
        self.assertEqual(bytes(game.received), b"look\r\n",
                         "the client's answer reached the game")

    def test_client_that_refuses_gets_plain_replies(self):
        client, game = self.link()
        recv_until(client, OFFER)
        client.sendall(bytes([IAC, DONT, MXP]) + b"item yeti\r\n")
        answer = self.proxy.query("item yeti", "--no-mxp")
        self.assertNotIn(b"<", answer)
        got = recv_until(client, answer)
        self.assertNotIn(START, got)
        self.proxy.wait_line(r"^didedudu: MXP replies off$")
        client.sendall(b"look\r\n")
        recv_until(client, b"you said: look\r\n")
        self.assertEqual(bytes(game.received), b"look\r\n")
        self.assertEqual(self.proxy.count(r"MXP replies"), 1)


def mxp_game(conn):
    """Offers MXP with its banner, starts it when the client accepts, and
    says "ok" to every chunk that holds a line end."""
    conn.send(fake_game.BANNER + OFFER)
    while True:
        data = conn.receive()
        if not data:
            return
        if bytes([IAC, DO, MXP]) in data:
            conn.send(START + b"<b>game text</b>\r\n")
        if b"\n" in data:
            conn.send(b"ok\r\n")


class GameOffersMxpTest(ProxyTestCase):
    handler = staticmethod(mxp_game)
    settings = ("mxp = 1",)

    def test_the_game_gets_the_clients_answer_and_the_client_one_offer(self):
        for answer, replies in ((DO, "on"), (DONT, "off")):
            with self.subTest(answer=answer):
                client, game = self.link()
                got = recv_until(client, OFFER)
                # Whether the game's offer came before the answer or after,
                # the client sees one offer and the game gets the answer.
                time.sleep(0.1)
                client.sendall(bytes([IAC, answer, MXP]) + b"look\r\n")
                self.assertTrue(game.wait_received(
                    bytes([IAC, answer, MXP]) + b"look\r\n"))
                got += recv_until(client, b"ok\r\n")
                if answer == DO:
                    self.assertIn(START + b"<b>game text</b>\r\n", got,
                                  "the game's start and text pass")
                self.assertEqual(got.count(OFFER), 1)
                self.proxy.wait_line(r"^didedudu: MXP replies " + replies)
                self.proxy.end_link(client)


if __name__ == "__main__":
    unittest.main()
