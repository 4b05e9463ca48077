#!/usr/bin/env python3
"""End-to-end tests of didedudu.exe under wine: a fake game server and a
MUD client on loopback, and ui_driver.exe working the tray menu and the
dialogs. Each scenario runs in a fresh copy of a prepared wine prefix, with
its settings put into the registry by `wine reg add` first.

Usage: e2e.py BUILD_DIR   (needs DISPLAY, and wine on the PATH)
Prints one "ok:" or "FAIL:" line per check and ends with
"e2e: N passed, M failed"; exits 1 when a check failed.
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

# The TLS scenarios share the certificates of the Linux integration tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "integration"))
import tls_game  # noqa: E402

KEY = r"HKCU\Software\Orlith EQ Proxy"
YETI_REPLY = b"3 items: yeti fur boots, yeti skin robe thick, yeti white pelt\n"

passed = 0
failed = 0


def check(ok, what):
    global passed, failed
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if ok:
        passed += 1
    else:
        failed += 1
    return ok


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class GameServer:
    """Greets each connection and echoes what it receives, prefixed."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(5)
        self.port = self.sock.getsockname()[1]
        self.received = b""
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._talk, args=(conn,), daemon=True).start()

    def _talk(self, conn):
        try:
            conn.sendall(b"Welcome to the game\r\n")
            while True:
                data = conn.recv(4096)
                if not data:
                    break
                self.received += data
                conn.sendall(b"game got: " + data)
        except OSError:  # the proxy dropped the link
            pass
        conn.close()

    def close(self):
        self.sock.close()


class TlsGame(GameServer):
    """The game over TLS 1.2 (what Wine's Schannel speaks) with the
    certificate `pair`, which a test may change between connections."""

    def __init__(self, pair):
        self.pair = pair
        super().__init__()

    def _talk(self, conn):
        import ssl
        ctx = tls_game.server_context(self.pair, ssl.TLSVersion.TLSv1_2)
        try:
            conn = ctx.wrap_socket(conn, server_side=True)
        except OSError:
            conn.close()
            return
        super()._talk(conn)


class TickingGame(GameServer):
    """Greets, then writes a numbered line every 20 ms, whatever it gets."""

    def _talk(self, conn):
        threading.Thread(target=self._drain, args=(conn,), daemon=True).start()
        try:
            conn.sendall(b"Welcome to the game\r\n")
            n = 0
            while True:
                conn.sendall(b"tick %d\r\n" % n)
                n += 1
                time.sleep(0.02)
        except OSError:
            pass
        conn.close()

    def _drain(self, conn):
        try:
            while conn.recv(4096):
                pass
        except OSError:
            pass


def read_until(conn, wanted, timeout=5.0):
    """Reads until `wanted` has arrived, the peer closed, or time is up."""
    conn.settimeout(0.2)
    data = b""
    end = time.time() + timeout
    while wanted not in data and time.time() < end:
        try:
            chunk = conn.recv(8192)
        except socket.timeout:
            continue
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def session(port, timeout=10.0):
    """A client connection on `port` that the game has greeted, or None. A
    client can land in the backlog of a listener that is about to be
    replaced (the previous link just ended) and be dropped with it, so this
    tries again until the time is up."""
    end = time.time() + timeout
    tries = []  # what each attempt met, shown if none is greeted
    while time.time() < end:
        try:
            conn = connect(port, timeout=2)
        except OSError as e:
            tries.append("connect: %r" % e)
            time.sleep(0.2)
            continue
        got = read_until(conn, b"Welcome", timeout=2)
        if b"Welcome" in got:
            return conn
        tries.append("after connecting: %r" % got[:80])
        conn.close()
    for t in tries:
        print("    no greeting, %s" % t)
    return None


def greeted(port):
    conn = session(port)
    if conn:
        conn.close()
    return conn is not None


def connect(port, timeout=30.0):
    """Connects to the proxy, retrying while it starts."""
    end = time.time() + timeout
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=2)
        except OSError:
            if time.time() > end:
                raise
            time.sleep(0.1)


class Wine:
    """A wine prefix copied from the prepared template, and its processes."""

    def __init__(self, template, build):
        self.dir = tempfile.mkdtemp(prefix="didedudu-e2e-")
        self.prefix = os.path.join(self.dir, "prefix")
        self.work = os.path.join(self.dir, "work")  # the program's cwd
        shutil.copytree(template, self.prefix, symlinks=True)
        os.makedirs(self.work)
        self.build = build
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")
        self.program = None

    def reg_add(self, name, kind, data):
        subprocess.run(["wine", "reg", "add", KEY, "/v", name, "/t", kind,
                        "/d", str(data), "/f"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def settings(self, game_port, service_port, **extra):
        self.reg_add("host name", "REG_SZ", "127.0.0.1")
        self.reg_add("host port", "REG_DWORD", game_port)
        self.reg_add("service port", "REG_DWORD", service_port)
        for name, (kind, data) in extra.items():
            self.reg_add(name.replace("_", " "), kind, data)

    def start(self):
        self.started = time.time()
        self.program = subprocess.Popen(
            ["wine", os.path.join(self.build, "didedudu.exe")], cwd=self.work,
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def driver(self, *args):
        r = subprocess.run(["wine", os.path.join(self.build, "ui_driver.exe")]
                           + [str(a) for a in args], env=self.env,
                           capture_output=True, text=True, timeout=120)
        sys.stdout.write("".join("    " + l + "\n"
                                 for l in r.stdout.splitlines()))
        return r.returncode == 0

    def program_ended(self, timeout):
        try:
            self.program.wait(timeout=timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def close(self):
        # Ends every process of this prefix: only ours run in it.
        subprocess.run(["wineserver", "-k"], env=self.env,
                       stderr=subprocess.DEVNULL)
        if self.program:
            try:
                self.program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.program.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def scenario_relay_clipboard_exit(wine):
    """Traffic both ways, a local answer, the clipboard, and Exit saving."""
    game = GameServer()
    port = free_port()
    wine.settings(game.port, port)
    wine.start()
    client = connect(port)
    check(True, "didedudu.exe accepts on port %d after %.1f s"
          % (port, time.time() - wine.started))
    check(b"Welcome to the game" in read_until(client, b"Welcome"),
          "the game's greeting reaches the client")
    client.sendall(b"item yeti\r\n")
    check(read_until(client, b"pelt\n") == YETI_REPLY,
          "item yeti is answered locally")
    check(wine.driver("clipboard", YETI_REPLY.decode().replace("\n", "\\n")),
          "the reply's plain form is on the clipboard")
    client.sendall(b"say hello\r\n")
    check(read_until(client, b"hello\r\n").endswith(b"game got: say hello\r\n"),
          "other lines go to the game and its answer comes back")
    check(b"item yeti" not in game.received, "the query never reached the game")

    # A client that sends each key stroke alone.
    for byte in b"item fur boots\r":
        client.sendall(bytes([byte]))
        time.sleep(0.02)
    reply = read_until(client, b"boots")
    check(b"yeti fur boots" in reply, "a key-stroke query is answered")

    client.close()
    check(greeted(port), "a second client is served after the first left")

    check(wine.driver("exit", port, "item"),
          "Exit from the tray menu saves the ten settings")
    check(wine.program_ended(10), "the program has ended")
    game.close()


def scenario_settings_dialog(wine):
    """Settings from the tray menu moves the listener and saves."""
    game = GameServer()
    old, new = free_port(), free_port()
    wine.settings(game.port, old)
    wine.start()
    check(wine.driver("wait-listening", old), "the program listens")
    check(wine.driver("settings", old, new, "find"),
          "Settings: port %d -> %d, item -> find, compression off"
          % (old, new))
    client = session(new)
    if not check(client is not None, "the new port relays"):
        return
    client.sendall(b"find yeti\r\n")
    check(read_until(client, b"pelt\n") == YETI_REPLY,
          "the new item word answers at once")
    client.close()
    game.close()


def scenario_port_taken(wine):
    """A taken service port opens the Settings dialog at start-up."""
    game = GameServer()
    blocker = socket.socket()
    blocker.bind(("127.0.0.1", 0))
    blocker.listen(1)
    taken = blocker.getsockname()[1]
    new = free_port()
    wine.settings(game.port, taken)
    wine.start()
    check(wine.driver("port-taken", taken, new),
          "the Settings dialog opens for the taken port %d" % taken)
    check(greeted(new), "the port chosen in the dialog relays")
    blocker.close()
    game.close()


def scenario_port_taken_cancel(wine):
    """Cancel leaves the program without a listener until Settings moves it."""
    game = GameServer()
    blocker = socket.socket()  # bound, not listening: connects are refused
    blocker.bind(("127.0.0.1", 0))
    taken = blocker.getsockname()[1]
    new = free_port()
    wine.settings(game.port, taken)
    wine.start()
    check(wine.driver("port-taken", taken, "cancel"),
          "Cancel: the port is bound once more and the failure reported")
    check(wine.driver("settings", taken, new, "item", "no-listener"),
          "Settings from the tray menu opens a listener on port %d" % new)
    check(greeted(new), "the new port relays")
    blocker.close()
    game.close()


def scenario_bad_settings(wine):
    """Registry values the program cannot use: one error box at start-up,
    their defaults in their place, and a Settings dialog that refuses such
    values."""
    game = GameServer()
    port = free_port()
    wine.settings(game.port, port, item_command=("REG_SZ", "it em"),
                  pops_command=("REG_SZ", "qeq"))
    wine.start()
    check(wine.driver("error-box-has", "their defaults are used instead",
                      "holds a blank; allowed: a word of 1 to 255 characters",
                      "pops command = qeq: the same as qeq command"),
          "one error box at start-up names the settings that cannot be used")
    client = session(port)
    if check(client is not None, "the program runs on after the box"):
        client.sendall(b"item yeti\r\n")
        check(read_until(client, b"pelt\n") == YETI_REPLY,
              "the default item word answers")
        client.close()
    # The dialog's own names for the fields, not the registry's.
    check(wine.driver("refuse", "port", "70000",
                      "Local port = 70000: out of range; allowed: 0 to 65535"),
          "Settings refuses port 70000")
    check(wine.driver("refuse", "item", "qeq",
                      "Item command = qeq: the same as Query eq command"),
          "Settings refuses an item word that the qeq command has")
    check(wine.driver("refuse", "loads", "",
                      "empty; allowed: a word"),
          "Settings refuses an empty word")
    check(wine.driver("exit", port, "item"),
          "Exit saves the defaults that replaced the bad words")
    game.close()


def scenario_keyboard_and_screen_reader(wine):
    """The tray menu and the Settings dialog by keyboard, as a screen reader
    reads them: keys, labels, tab order, the dialog centred and wide."""
    game = GameServer()
    port = free_port()
    wine.settings(game.port, port)
    wine.start()
    check(wine.driver("wait-listening", port), "the program listens")
    check(wine.driver("layout"),
          "the menu's and the dialog's keys, labels and tab order")
    game.close()


def scenario_no_game_server(wine):
    """A fresh registry: the Settings dialog opens by itself, a client is
    told that no game server is set and where to set it (not linked back to
    the program itself), and so is a game set at the service port."""
    game = GameServer()
    port = free_port()
    wine.reg_add("service port", "REG_DWORD", port)
    wine.start()
    check(wine.driver("opened-settings", "cancel"),
          "the dialog opens by itself with an empty game server field")
    client = connect(port)
    told = read_until(client, b"never", timeout=10)
    check(told.startswith(b"DideduDU: no game server set; choose Settings")
          and told.endswith(b"\r\n"),
          "a client is told no game server is set and where (%r)" % told)
    client.close()
    check(wine.driver("opened-settings", "127.0.0.1", port),
          "the dialog opens again; the service port itself set as the game")
    client = connect(port)
    told = read_until(client, b"never", timeout=10)
    check(b"is DideduDU's own service port" in told,
          "a client is told the game is the service port (%r)" % told)
    client.close()
    check(wine.driver("error-box-has", "own service port"),
          "an error box says so")
    check(wine.driver("opened-settings", "127.0.0.1", game.port),
          "the dialog opens again; the game set")
    check(greeted(port), "the next client plays")
    game.close()


def scenario_game_down(wine):
    """A game server that refuses: the error box, then the client is dropped."""
    port = free_port()
    dead = free_port()  # nothing listens there
    wine.settings(dead, port)
    wine.start()
    client = connect(port)
    check(wine.driver("error-box", "Failed to connect to Orlith (error 10061)"),
          "the refused connect is reported in an error box")
    told = read_until(client, b"never", timeout=5)
    check(told.startswith(b"DideduDU: cannot reach ") and told.endswith(b"\r\n"),
          "the client is told why and dropped once the box is dismissed (%r)"
          % told)
    client.close()
    # The successor serves the next client.
    game_client = connect(port)
    check(wine.driver("error-box", "Failed to connect to Orlith (error 10061)"),
          "the next client is tried again")
    game_client.close()


def scenario_lines_and_second_client(wine):
    """Lines sharing a packet, a second client told to wait, then served."""
    game = GameServer()
    port = free_port()
    wine.settings(game.port, port)
    wine.start()
    first = session(port)
    if not check(first is not None, "the program relays"):
        return
    first.sendall(b"item yeti\r\nsay a\r\nitem yeti\r\n")
    both = read_until(first, YETI_REPLY + YETI_REPLY)
    check(both.count(YETI_REPLY) == 2, "both queries of one packet are answered")
    check(read_until(first, b"say a\r\n").endswith(b"game got: say a\r\n")
          or b"say a" in game.received, "the line between them reaches the game")
    second = connect(port)
    check(read_until(second, b"leaves.\r\n").startswith(
        b"DideduDU: another client is connected"),
        "a second client is told to wait")
    first.close()
    check(b"Welcome to the game" in read_until(second, b"Welcome", timeout=10),
          "the second client is served when the first leaves")
    second.close()
    game.close()


def scenario_port_change_while_a_client_waits(wine):
    """OK in Settings with a new port while a second client waits: the
    waiting client and the link go, and the next client is served."""
    game = GameServer()
    old, new = free_port(), free_port()
    wine.settings(game.port, old)
    wine.start()
    first = session(old)
    if not check(first is not None, "the program relays"):
        return
    second = connect(old)
    check(read_until(second, b"leaves.\r\n").startswith(
        b"DideduDU: another client is connected"),
        "a second client is told to wait")
    check(wine.driver("settings", old, new, "item"),
          "Settings: port %d -> %d while a client waits" % (old, new))
    check(read_until(second, b"never", timeout=5) == b"",
          "the waiting client is let go")
    third = session(new)
    if check(third is not None, "the next client on the new port is served"):
        third.close()
    first.close()
    second.close()
    game.close()


def scenario_slow_query(wine):
    """A slow qeq runs on the query worker: the game's text keeps coming and
    the tray menu opens meanwhile."""
    game = TickingGame()
    port = free_port()
    wine.settings(game.port, port)
    wine.start()
    client = session(port)
    if not check(client is not None, "the program relays"):
        return
    slow = b"qeq where (select count(*) from eq a, eq b, eq c) > 0\r\n"
    client.sendall(slow * 8)  # some 4 s of queries
    client.settimeout(0.2)
    seen = b""
    end = time.time() + 20
    menu_opened = None
    while seen.count(b"Query error: ") < 8 and time.time() < end:
        if menu_opened is None and b"Query error: " not in seen:
            menu_opened = wine.driver("show-menu")
            wine.driver("close-all")
        try:
            chunk = client.recv(65536)
        except socket.timeout:
            continue
        if not chunk:
            break
        seen += chunk
    check(bool(menu_opened), "the tray menu opens while the queries run")
    answers = seen.split(b"Query error: ")
    ticks_between = sum(part.count(b"tick ") for part in answers[1:-1])
    check(len(answers) == 9 and ticks_between > 10,
          "the game's text keeps coming between the answers (%d ticks)"
          % ticks_between)
    client.close()
    game.close()


def scenario_masslog(wine):
    """masslog 2 in the registry turns the logs on."""
    game = GameServer()
    port = free_port()
    wine.settings(game.port, port, masslog=("REG_DWORD", 2))
    wine.start()
    client = connect(port)
    read_until(client, b"Welcome")
    client.sendall(b"item yeti\r\n")
    read_until(client, b"pelt\n")
    client.close()
    time.sleep(0.5)
    log_path = os.path.join(wine.work, "didedudu.log")
    check(os.path.exists(log_path) and b"PDB OK\n" in open(log_path, "rb").read(),
          "didedudu.log says PDB OK")
    traffic_path = os.path.join(wine.work, "masslog.log")
    traffic = open(traffic_path, "rb").read() if os.path.exists(traffic_path) else b""
    check(b"\ngot: item yeti\r\n" in traffic, "masslog.log holds the client's line")
    check(b"\nrgot: Welcome to the game" in traffic,
          "masslog.log holds the game's greeting")
    game.close()


def scenario_files_that_are_not_files(wine):
    """Folders named as the three files of the working folder: one error
    box at start-up names them, and the program runs on without them."""
    game = GameServer()
    port = free_port()
    for name in ("didedudu.csv", "didedudu.log", "masslog.log"):
        os.mkdir(os.path.join(wine.work, name))
    wine.settings(game.port, port, masslog=("REG_DWORD", 1))
    wine.start()
    check(wine.driver("error-box-has",
                      "didedudu.csv is a directory; using the built-in data only",
                      "didedudu.log is a directory; the loads are not logged",
                      "masslog.log is a directory; the traffic is not logged"),
          "one error box at start-up names the three folders")
    client = session(port)
    if check(client is not None, "the program runs on after the box"):
        client.sendall(b"item yeti\r\n")
        check(read_until(client, b"pelt\n") == YETI_REPLY,
              "the built-in data answers")
        client.close()
    game.close()


class KeptGame(GameServer):
    """A GameServer that counts its connections and keeps the last, so the
    test can speak on it while no client is linked."""

    def __init__(self):
        self.connections = []
        super().__init__()

    def _talk(self, conn):
        self.connections.append(conn)
        super()._talk(conn)


def scenario_keep_link(wine):
    """A client of this user leaves, and the next one takes over the same
    game connection and sees what came meanwhile."""
    game = KeptGame()
    port = free_port()
    wine.settings(game.port, port, keep_link=("REG_DWORD", 30))
    wine.start()
    if not check(wine.driver("wait-listening", port), "the program listens"):
        # Say whether it ended or stands at a box.
        print("    program exit status: %r" % wine.program.poll())
        wine.driver("error-box-has", "")
        return
    check(wine.driver("client", port, "Welcome", "say one\\r\\n",
                      "game got: say one"),
          "a client of this user plays, then leaves")
    time.sleep(1)
    if not check(len(game.connections) == 1, "one game connection"):
        return
    game.connections[0].sendall(b"A goblin arrives.\r\n")
    time.sleep(0.5)
    check(wine.driver("client", port,
                      "s ago)\\r\\nA goblin",
                      "say two\\r\\n", "game got: say two"),
          "the next client of this user takes over and sees what came")
    check(len(game.connections) == 1, "the game counts one connection")
    check(b"say one\r\nsay two\r\n" in game.received,
          "both clients' lines reached the same game")
    game.close()


class CompressingGame(GameServer):
    """Starts compressing at once, offer, marker and greeting in one write;
    answers each packet compressed. "reboot" ends the stream and goes on
    plain in the same write; "break" sends a damaged byte."""

    def _talk(self, conn):
        import zlib
        z = zlib.compressobj()
        def packed(text):
            return z.compress(text) + z.flush(zlib.Z_SYNC_FLUSH)
        try:
            conn.sendall(bytes([255, 251, 86, 255, 250, 86, 255, 240]) +
                         packed(b"Welcome to the compressing game\r\n"))
            while True:
                data = conn.recv(4096)
                if not data:
                    break
                self.received += data
                if b"reboot" in data:
                    conn.sendall(z.compress(b"going down\r\n") +
                                 z.flush(zlib.Z_FINISH) + b"plain again\r\n")
                    z = zlib.compressobj()
                elif b"break" in data:
                    conn.sendall(packed(b"one more line\r\n") + b"\x07junk")
                else:
                    conn.sendall(packed(b"game got: " + data))
        except OSError:
            pass
        conn.close()


def scenario_compressed_game(wine):
    """A game that compresses unasked: the text whole, the stream's end with
    plain text after it, a client's DO 86 answered, damage told."""
    game = CompressingGame()
    port = free_port()
    wine.settings(game.port, port)
    wine.start()
    client = session(port)
    if not check(client is not None, "the compressed greeting arrives"):
        game.close()
        return
    client.sendall(bytes([255, 253, 86]) + b"look\r\n")
    got = read_until(client, b"game got: look\r\n")
    # The greeting's line may still be arriving, and the game echoes the
    # proxy's DO 86 when it comes in a packet of its own: the answer comes
    # before the echo of the line.
    check(bytes([255, 252, 86]) in got.split(b"game got: look")[0],
          "a client's DO 86 is answered WONT")
    check(got.endswith(b"game got: look\r\n"), "the answer is inflated")
    check(game.received.startswith(bytes([255, 253, 86]) + b"look\r\n"),
          "the game gets DO 86 and the line, not the client's DO 86")
    client.sendall(b"reboot\r\n")
    got = read_until(client, b"plain again\r\n")
    check(got == b"going down\r\nplain again\r\n",
          "after the stream's end, plain text in the same write")
    client.close()
    client = session(port)
    if not check(client is not None, "the next link"):
        game.close()
        return
    client.sendall(b"break\r\n")
    got = read_until(client, b"link closed\r\n")
    # The greeting's line may still be arriving before it.
    check(got.endswith(b"one more line\r\nDideduDU: the game's compressed "
                       b"text is damaged; game link closed\r\n") and
          got.count(b"DideduDU") == 1 and read_until(client, b"x") == b"",
          "damaged text ends the link with one line")
    client.close()
    game.close()


CERTS = None


def fingerprint_in_registry(wine, game_port):
    r = subprocess.run(["wine", "reg", "query", KEY + r"\tls fingerprints",
                        "/v", "127.0.0.1:%d" % game_port], env=wine.env,
                       capture_output=True, text=True)
    return r.stdout


def scenario_tls_trust_on_first_use(wine):
    """TLS 1.2 through Schannel: a self-signed game trusted on first use,
    then silently; a changed certificate refused with a box that asks, No
    keeping the old one and Yes trusting the new one."""
    game = TlsGame(CERTS.self_a)
    port = free_port()
    wine.settings(game.port, port, host_tls=("REG_DWORD", 1))
    wine.start()
    fp_a = tls_game.fingerprint(CERTS.self_a[0])
    fp_b = tls_game.fingerprint(CERTS.self_b[0])
    client = connect(port)
    got = read_until(client, b"Welcome", timeout=15)
    check(got.startswith(b"DideduDU: ") and fp_a.encode() in got
          and b"(it is self-signed)" in got
          and b"trusted from now on" in got and b"Welcome" in got,
          "first use: the client is told the fingerprint and why in words, "
          "then plays (%r)" % got[:200])
    client.sendall(b"say hi\r\n")
    check(read_until(client, b"hi\r\n").endswith(b"game got: say hi\r\n"),
          "lines go to the game over TLS and back")
    client.sendall(b"item yeti\r\n")
    check(read_until(client, b"pelt\n") == YETI_REPLY,
          "queries are answered locally over TLS")
    check(fp_a in fingerprint_in_registry(wine, game.port),
          "the fingerprint is saved under tls fingerprints")
    client.close()
    again = session(port)
    check(again is not None, "the saved certificate is accepted silently")
    if again:
        again.close()

    game.pair = CERTS.self_b
    client = connect(port)
    check(wine.driver("--title", "Certificate changed", "error-box-no", fp_a,
                      fp_b, "someone intercepting the connection",
                      "Trust the new certificate", "!HKEY_CURRENT_USER",
                      "!choose Yes"),
          "a changed certificate shows both fingerprints and asks, without "
          "registry instructions; No")
    told = read_until(client, b"never", timeout=5)
    check(told.startswith(b"DideduDU: cannot reach ") and fp_b.encode() in told,
          "the client is told why and let go (%r)" % told[:200])
    check(fp_a in fingerprint_in_registry(wine, game.port),
          "No keeps the old fingerprint")
    client.close()
    client = connect(port)
    check(wine.driver("--title", "Certificate changed", "error-box-yes", fp_a,
                      fp_b), "refused again; Yes")
    read_until(client, b"never", timeout=5)
    client.close()
    # The answer comes back to the program's loop after the box is gone.
    end = time.time() + 10
    while fp_b not in fingerprint_in_registry(wine, game.port) and time.time() < end:
        time.sleep(0.2)
    check(fp_b in fingerprint_in_registry(wine, game.port),
          "Yes saves the new fingerprint")
    check(greeted(port), "the next connection is accepted")
    game.close()


def scenario_tls_authority(wine):
    """A certificate signed by an authority in the ROOT store, for the name
    set: accepted without a word and recorded as authority."""
    subprocess.run(["wine", os.path.join(wine.build, "add_root_certificate.exe"),
                    CERTS.ca], env=wine.env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    game = TlsGame(CERTS.signed)
    port = free_port()
    wine.settings(game.port, port, host_tls=("REG_DWORD", 1))
    wine.reg_add("host name", "REG_SZ", "localhost")
    wine.start()
    client = connect(port)
    got = read_until(client, b"Welcome", timeout=15)
    check(got.startswith(b"Welcome"), "the game is played at once (%r)" % got[:200])
    client.close()
    r = subprocess.run(["wine", "reg", "query", KEY + r"\tls fingerprints",
                        "/v", "localhost:%d" % game.port], env=wine.env,
                       capture_output=True, text=True)
    check("authority" in r.stdout, "authority is recorded")
    game.close()


def main():
    build = os.path.abspath(sys.argv[1])
    template = tempfile.mkdtemp(prefix="didedudu-prefix-")
    env = dict(os.environ, WINEPREFIX=template, WINEDEBUG="-all")
    t = time.time()
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env)
    print("wine prefix prepared in %.1f s" % (time.time() - t), flush=True)
    global CERTS
    CERTS = tls_game.Certificates()
    scenarios = [scenario_relay_clipboard_exit, scenario_settings_dialog,
                 scenario_port_taken, scenario_port_taken_cancel,
                 scenario_bad_settings, scenario_keyboard_and_screen_reader,
                 scenario_no_game_server,
                 scenario_game_down,
                 scenario_lines_and_second_client, scenario_masslog,
                 scenario_files_that_are_not_files,
                 scenario_port_change_while_a_client_waits,
                 scenario_slow_query, scenario_keep_link,
                 scenario_compressed_game,
                 scenario_tls_trust_on_first_use, scenario_tls_authority]
    only = os.environ.get("E2E_ONLY")
    for scenario in scenarios:
        if only and only not in scenario.__name__:
            continue
        print("--- " + scenario.__name__, flush=True)
        wine = Wine(template, build)
        try:
            scenario(wine)
        except Exception as e:  # a scenario that broke counts as a failure
            check(False, "%s ran to its end (%r)" % (scenario.__name__, e))
        finally:
            wine.close()
    shutil.rmtree(template, ignore_errors=True)
    CERTS.cleanup()
    print("e2e: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
