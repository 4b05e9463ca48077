#!/usr/bin/env python3
"""The edges of typed input, of the traffic log and of the files around
the program, through the built program: keys edited as typed, a query
line too long to hold, a subnegotiation the game leaves open, secrets
however they arrive, and names in the working directory taken by
something that is not a regular file."""
import os
import signal
import subprocess
import threading
import time
import unittest

import fake_game
from proxy_harness import Proxy, binary, connect, recv_until
from test_relay_traffic import ProxyTestCase

IAC, SB, SE, WILL, DO = 255, 250, 240, 251, 253
SGA, MXP = 3, 91
DO_SGA = bytes([IAC, DO, SGA])
ESC = b"\x1b"


def type_keys(client, keys, game=None):
    """Sends each key as a packet of its own, as telnet in character mode.
    With `game`, each key is sent only once the game has the one before:
    the proxy then reads every key on its own however busy the machine,
    as it does from a player typing. Use it where every key is relayed."""
    for key in keys:
        before = len(game.received) if game else 0
        key = bytes([key]) if isinstance(key, int) else key
        client.sendall(key)
        if game:
            assert game.wait_for(lambda c: len(c.received) >= before + len(key),
                                 30), key
        else:
            time.sleep(0.01)


class TypedInputTest(ProxyTestCase):
    def test_edited_keys_make_the_query(self):
        answer = self.proxy.query("item yeti")
        cases = (
            ("delete", [*b"iten", b"\x7f", *b"m yeti"]),
            ("backspace", [*b"itx", b"\b", *b"em yeti"]),
            ("ctrl-u", [*b"look", b"\x15", *b"item yeti"]),
            ("function key", [*b"it", ESC + b"[15~", *b"em yeti"]),
            ("paste among keys", [*b"it", b"em yeti"]),
        )
        for name, keys in cases:
            with self.subTest(name):
                client, game = self.link()
                recv_until(client, fake_game.BANNER)
                type_keys(client, [DO_SGA] + keys + [b"\r\0"], game)
                recv_until(client, answer)
                # The game got every key as typed.
                typed = b"".join(k if isinstance(k, bytes) else bytes([k])
                                 for k in keys)
                self.assertTrue(game.wait_received(DO_SGA + typed + b"\r\0"))
                self.proxy.end_link(client)

    def test_a_query_line_too_long_never_reaches_the_game(self):
        client, game = self.link()
        recv_until(client, fake_game.BANNER)
        client.sendall(b"item " + b"y" * 100_000 + b"\r\n")
        recv_until(client, b"Query error: the line is too long\n")
        client.sendall(b"look\r\n")
        recv_until(client, b"you said: look\r\n")
        self.assertEqual(bytes(game.received), b"look\r\n")


def sign_game(conn):
    """Leaves a subnegotiation open with an MXP offer, then says a line."""
    conn.send(bytes([IAC, SB, 24, 1]) + b"abc" + bytes([IAC, WILL, MXP])
              + b"You see a sign.\r\n")
    fake_game.recording_game(conn)


class BrokenSubnegotiationTest(ProxyTestCase):
    handler = staticmethod(sign_game)
    settings = ("mxp = 1",)

    def test_the_client_sees_it_closed_and_one_offer(self):
        client, _ = self.link()
        got = recv_until(client, b"You see a sign.\r\n")
        self.assertIn(bytes([IAC, SB, 24, 1]) + b"abc" + bytes([IAC, SE])
                      + b"You see a sign.", got)
        self.assertEqual(got.count(bytes([IAC, WILL, MXP])), 1, got)


PROMPT = ESC + b"[1;37mPassword:" + ESC + b"[0m "


def prompt_game(conn):
    """Asks for a password without turning echo off, then takes lines
    without echoing them."""
    conn.send(PROMPT)
    pending = b""
    while True:
        data = conn.receive()
        if not data:
            return
        pending += data
        if b"\n" in pending:
            conn.send(b"\r\nWelcome.\r\n")
            pending = b""


class LogSecretsTest(ProxyTestCase):
    handler = staticmethod(prompt_game)
    settings = ("masslog = 1",)

    def test_no_secret_reaches_the_log_however_it_is_cut(self):
        client, game = self.link()
        recv_until(client, PROMPT)
        sent = b""
        for pieces in ([b"Pw7", b"a\r\n"],  # after the prompt, in two
                       [b"connect Name Zq", b"9x\r\n"],
                       [b"connect Name ", b"Secret\r\n"],
                       [b"@password a=", b"Bq3\r\n"],
                       [b"@newpassword Kim=Wx8\r\n"],
                       [b"password Cv5 ", b"Dj6\r\n"],
                       [DO_SGA, *b"connect Name hunter2\r\n"]):  # by key
            type_keys(client, pieces, game if pieces[0] == DO_SGA else None)
            sent += b"".join(p if isinstance(p, bytes) else bytes([p])
                             for p in pieces)
            self.assertTrue(game.wait_received(sent))
        # The line of keys is logged once complete: wait for it.
        deadline = time.monotonic() + 10
        while (b"en masse" not in self.proxy.traffic_log()
               and time.monotonic() < deadline):
            time.sleep(0.02)
        log = self.proxy.traffic_log()
        for secret in (b"Pw7", b"Zq9x", b"9x", b"Secret", b"hunter2", b"unter",
                       b"a=", b"Bq3", b"Kim", b"Wx8", b"Cv5", b"Dj6"):
            self.assertNotIn(secret, log)
        for word in (b"@password", b"@newpassword", b"password"):
            self.assertRegex(log, b"\ngot: " + word + b"\r?\n")
        self.assertIn(b"\nen masse: connect Name\r", log)
        self.assertIn(b"\ngot: connect Name", log)


def make_folder(path):
    os.mkdir(path)


def make_fifo(path):
    os.mkfifo(path, 0o600)


def make_device(path):
    os.symlink("/dev/null", path)


KINDS = (("directory", make_folder), ("FIFO", make_fifo),
         ("device", make_device))
FILES = (("didedudu.csv", "using the built-in data only"),
         ("didedudu.log", "the loads are not logged"),
         ("masslog.log", "the traffic is not logged"))


def in_place_of(name, make):
    def prepare(directory):
        path = os.path.join(directory, name)
        if os.path.exists(path):
            os.remove(path)
        make(path)
    return prepare


class FilesTest(unittest.TestCase):
    """Each name the program finds by itself, taken by a folder, a FIFO or
    a device: the program says so, serves on, and ends at SIGTERM."""

    def setUp(self):
        self.game = fake_game.FakeGame()
        self.addCleanup(self.game.close)

    def proxy(self, prepare, settings=("masslog = 1",)):
        proxy = Proxy(self.game.port, settings, prepare=prepare)
        self.addCleanup(proxy.cleanup)
        return proxy

    def test_the_proxy_serves_on_without_the_file(self):
        for name, consequence in FILES:
            for kind, make in KINDS:
                with self.subTest(file=name, kind=kind):
                    proxy = self.proxy(in_place_of(name, make))
                    proxy.wait_line(f"^didedudu: {name} is a {kind}; "
                                    f"{consequence}$")
                    proxy.wait_listening()
                    client = connect(proxy.port)
                    recv_until(client, fake_game.BANNER)
                    client.sendall(b"item yeti\r\nlook\r\n")
                    recv_until(client, b"you said: look\r\n")
                    client.close()
                    self.assertEqual(proxy.stop(), 0)

    def test_the_query_mode_goes_on_with_the_built_in_data(self):
        for kind, make in KINDS:
            with self.subTest(kind=kind):
                proxy = self.proxy(in_place_of("didedudu.csv", make))
                proxy.wait_listening()
                result = subprocess.run(
                    [binary(), "--config", proxy.config, "--no-mxp",
                     "--query", "item yeti"], cwd=proxy.dir,
                    capture_output=True, timeout=30)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(b"yeti", result.stdout)
                self.assertEqual(
                    result.stderr, f"didedudu: didedudu.csv is a {kind}; "
                    "using the built-in data only\n".encode())

    def test_a_byte_order_mark_does_not_hide_the_first_record(self):
        def with_mark(directory):
            path = os.path.join(directory, "didedudu.csv")
            with open(path, "rb") as f:
                data = f.read()
            with open(path, "wb") as f:
                f.write(b"\xef\xbb\xbf" + data)
        proxy = self.proxy(with_mark, settings=())
        proxy.wait_listening()
        self.assertIn(b"zq relay test blade",
                      proxy.query("item zq relay", "--no-mxp"))
        check = subprocess.run(
            [binary(), "--check-data", "didedudu.csv"], cwd=proxy.dir,
            capture_output=True, timeout=30)
        self.assertEqual(check.returncode, 0, check.stdout)
        self.assertEqual(check.stderr, b"")
        self.assertIn(b"0 records would add no row", check.stdout)


class DataCheckTest(unittest.TestCase):
    """A file the player names is read as asked."""

    def setUp(self):
        import tempfile
        self.dir = tempfile.mkdtemp(prefix="didedudu-check-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.dir]))

    def check(self, path, stdin=subprocess.DEVNULL):
        return subprocess.run([binary(), "--check-data", path], cwd=self.dir,
                              stdin=stdin, capture_output=True, timeout=30)

    def test_a_directory_or_device_is_refused(self):
        os.mkdir(os.path.join(self.dir, "folder.csv"))
        for path, what in (("folder.csv", "is a directory"),
                           ("/dev/zero", "is a device")):
            with self.subTest(path):
                result = self.check(path)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr,
                                 f"didedudu: {path} {what}\n".encode())

    def test_a_fifo_and_standard_input_are_read(self):
        fifo = os.path.join(self.dir, "pipe.csv")
        os.mkfifo(fifo)

        def write():
            with open(fifo, "wb") as f:
                f.write(b"'a', 'b'\nEND\n")
        writer = threading.Thread(target=write)
        writer.start()
        result = self.check(fifo)
        writer.join()
        self.assertEqual(result.returncode, 1, result.stderr)  # 'a','b' is no item
        self.assertIn(b"line 1 (eq): value count", result.stdout)
        result = subprocess.run(
            [binary(), "--check-data", "/dev/stdin"], input=b"END\n",
            capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"0 rows would load", result.stdout)

    def test_sigterm_ends_a_wait_for_a_writer(self):
        fifo = os.path.join(self.dir, "pipe.csv")
        os.mkfifo(fifo)
        process = subprocess.Popen([binary(), "--check-data", fifo],
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        # Wait until it is blocked in the open: the FIFO then has a reader.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with open(f"/proc/{process.pid}/wchan") as f:
                    if "partner" in f.read():  # wait_for_partner
                        break
            except OSError:
                pass
            time.sleep(0.02)
        process.send_signal(signal.SIGTERM)
        try:
            self.assertEqual(process.wait(10), -signal.SIGTERM)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


if __name__ == "__main__":
    unittest.main()
