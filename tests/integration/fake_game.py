#!/usr/bin/env python3
"""A scripted stand-in for the game server, on 127.0.0.1.

Imported by the integration tests, which give it a handler per
connection; run as a script it is the "line game" for the end-to-end
client tests:

    fake_game.py PORT RECORD_FILE

which greets each connection, answers every line with "you said: LINE",
and appends every byte it receives to RECORD_FILE.
"""
import socket
import sys
import threading
import time
import zlib

BANNER = b"Welcome to the fake game.\r\n"


class GameConnection:
    """One accepted connection: what it received, and helpers to wait."""

    def __init__(self, sock):
        self.sock = sock
        self.received = bytearray()
        self.closed_by_peer = False
        self._cond = threading.Condition()

    def record(self, data):
        with self._cond:
            if data:
                self.received += data
            else:
                self.closed_by_peer = True
            self._cond.notify_all()

    def wait_for(self, predicate, timeout=10.0):
        deadline = time.monotonic() + timeout
        with self._cond:
            while not predicate(self):
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._cond.wait(left)
            return True

    def wait_received(self, data, timeout=10.0):
        return self.wait_for(lambda c: data in c.received, timeout)

    def receive(self):
        """Receives what has come, records it, and returns it; b"" once the
        peer has closed (or the connection failed)."""
        try:
            data = self.sock.recv(65536)
        except OSError:
            data = b""
        self.record(data)
        return data

    def send(self, data):
        self.sock.sendall(data)

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def echo_game(conn):
    """Sends back every byte it receives, unchanged."""
    while True:
        data = conn.receive()
        if not data:
            return
        conn.send(data)


def line_game(conn):
    """Greets, then answers each line; records everything."""
    conn.send(BANNER)
    pending = b""
    while True:
        data = conn.receive()
        if not data:
            return
        # Lines end in LF, CR LF, or CR NUL (telnet in character mode).
        pending = (pending + data).replace(b"\r\0", b"\n").replace(b"\r\n", b"\n")
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            line = line.replace(b"\0", b"")
            try:
                conn.send(b"you said: " + line + b"\r\n")
            except OSError:
                return


IAC, DONT, DO, WONT, WILL, SB, SE, GA = 255, 254, 253, 252, 251, 250, 240, 249
ECHO, SGA, TTYPE, NAWS, GMCP = 1, 3, 24, 31, 201
COMPRESS2 = 86


def cmd(verb, option):
    return bytes([IAC, verb, option])


def split_telnet(data):
    """The text of `data` and its telnet commands, each whole (IAC verb
    option, IAC SB ... IAC SE, IAC x); a command cut off at the end is
    returned as the rest, to be put before the next data."""
    text = bytearray()
    commands = []
    i = 0
    while i < len(data):
        b = data[i]
        if b != IAC:
            text.append(b)
            i += 1
            continue
        if i + 1 >= len(data):
            return bytes(text), commands, data[i:]
        verb = data[i + 1]
        if verb == IAC:
            text.append(IAC)
            i += 2
        elif verb in (WILL, WONT, DO, DONT):
            if i + 2 >= len(data):
                return bytes(text), commands, data[i:]
            commands.append(data[i:i + 3])
            i += 3
        elif verb == SB:
            end = data.find(bytes([IAC, SE]), i)
            if end < 0:
                return bytes(text), commands, data[i:]
            commands.append(data[i:end + 2])
            i = end + 2
        else:
            commands.append(data[i:i + 2])
            i += 2
    return bytes(text), commands, b""


class LoginGame:
    """A game with a login: offers SGA and GMCP, asks for the window size
    and terminal type (and asks for the type when the client agrees),
    prompts for a name, then, with echo on, for a password; once logged in
    it answers each line with "you said: LINE" and a prompt with GA.
    `commands` lists every telnet command received, `lines` every line, in
    order; `logins` counts completed logins."""

    def __init__(self):
        self.commands = []
        self.lines = []
        self.logins = 0
        self._lock = threading.Lock()

    def __call__(self, conn):
        conn.send(cmd(WILL, SGA) + cmd(WILL, GMCP) + cmd(DO, NAWS) +
                  cmd(DO, TTYPE) + b"Welcome to the login game.\r\nlogin: ")
        state = "name"
        name = b""
        pending = b""
        text_pending = b""
        while True:
            data = conn.receive()
            if not data:
                return
            text, commands, pending = split_telnet(pending + data)
            with self._lock:
                self.commands += commands
            for c in commands:
                if c == cmd(WILL, TTYPE):
                    conn.send(bytes([IAC, SB, TTYPE, 1, IAC, SE]))
            text_pending += text.replace(b"\r\0", b"\n").replace(b"\r\n", b"\n")
            while b"\n" in text_pending:
                line, text_pending = text_pending.split(b"\n", 1)
                with self._lock:
                    self.lines.append(line)
                if state == "name":
                    name = line
                    state = "password"
                    conn.send(cmd(WILL, ECHO) + b"password: ")
                elif state == "password":
                    state = "in"
                    with self._lock:
                        self.logins += 1
                    conn.send(cmd(WONT, ECHO) + b"\r\nHello, " + name +
                              b". You are logged in.\r\n> " + bytes([IAC, GA]))
                else:
                    conn.send(b"you said: " + line + b"\r\n> " + bytes([IAC, GA]))


def compressing_game(conn):
    """The line game of a game that compresses: offers option 86 and, once
    the proxy says DO, starts a compressed stream (IAC SB 86 IAC SE) in
    which it greets and answers each line; `conn.compressed` tells whether
    it did. Refused, it plays the plain line game."""
    conn.compressed = False
    conn.send(cmd(WILL, COMPRESS2))
    pending = b""
    while len(pending) < 3:
        data = conn.receive()
        if not data:
            return
        pending += data
    z = zlib.compressobj()

    def send(text):
        if conn.compressed:
            text = z.compress(text) + z.flush(zlib.Z_SYNC_FLUSH)
        conn.send(text)

    if pending.startswith(cmd(DO, COMPRESS2)):
        conn.compressed = True
        conn.send(bytes([IAC, SB, COMPRESS2, IAC, SE]))
    send(BANNER)
    pending = pending[3:]
    while True:
        pending = pending.replace(b"\r\n", b"\n")
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            send(b"you said: " + line + b"\r\n")
        data = conn.receive()
        if not data:
            return
        pending += data


def recording_game(conn):
    """Says nothing; records everything until the peer closes."""
    while True:
        data = conn.receive()
        if not data:
            return


class FakeGame:
    """Accepts connections one after another and runs `handler(conn)` for
    each on its own thread. `connections` lists them in order."""

    def __init__(self, handler=line_game, port=0):
        self.handler = handler
        self.server = socket.create_server(("127.0.0.1", port))
        self.port = self.server.getsockname()[1]
        self.connections = []
        self._cond = threading.Condition()
        self._stopped = False
        self._thread = threading.Thread(target=self._accept_loop, daemon=True)
        self._thread.start()

    def _accept_loop(self):
        while True:
            try:
                sock, _ = self.server.accept()
            except OSError:
                return
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn = GameConnection(sock)
            with self._cond:
                self.connections.append(conn)
                self._cond.notify_all()
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        try:
            self.handler(conn)
        except OSError:
            pass
        # Like a real game, which closes a connection whose input has ended.
        if conn.closed_by_peer:
            conn.close()

    def connection(self, index, timeout=10.0):
        """The index-th connection, waiting for it; None on timeout."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while len(self.connections) <= index:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._cond.wait(left)
            return self.connections[index]

    def close(self):
        try:
            self.server.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.server.close()
        for conn in self.connections:
            conn.close()


def main():
    port = int(sys.argv[1])
    record_path = sys.argv[2]

    def handler(conn):
        original = conn.record

        def record(data):
            original(data)
            with open(record_path, "ab") as f:
                f.write(data)

        conn.record = record
        line_game(conn)

    game = FakeGame(handler, port)
    print(f"fake game on 127.0.0.1:{game.port}", flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        game.close()


if __name__ == "__main__":
    main()
