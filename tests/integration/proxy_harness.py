"""Runs the built didedudu as a proxy for the integration tests.

The program to test is named by the environment variable DIDEDUDU_BINARY
(CTest sets it). Each proxy runs in a fresh temporary directory, which
holds its settings file (--config), the test items of didedudu.csv, and
the traffic log.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# How long a wait for something that must come may take before the test
# fails. Only a fault makes a wait that long: on a busy machine a process
# may be held up for seconds, so a wait never doubles as a speed check.
WAIT = 30.0


def binary():
    path = os.environ.get("DIDEDUDU_BINARY")
    if not path:
        raise RuntimeError("set DIDEDUDU_BINARY to the built didedudu")
    # The proxy runs in a scratch directory: the path must not be relative.
    return os.path.abspath(path)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def connect(port, timeout=WAIT):
    sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def recv_until(sock, wanted, timeout=WAIT):
    """Reads until `wanted` has arrived; returns all read. Raises on
    timeout or end of stream."""
    got = b""
    deadline = time.monotonic() + timeout
    while wanted not in got:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError(f"timed out waiting for {wanted!r}; got {got[-200:]!r}")
        sock.settimeout(left)
        data = sock.recv(65536)
        if not data:
            raise AssertionError(f"closed while waiting for {wanted!r}; got {got[-200:]!r}")
        got += data
    return got


def recv_until_closed(sock, timeout=WAIT):
    """Reads to the end of the stream; a reset counts as the end."""
    got = b""
    deadline = time.monotonic() + timeout
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError(f"not closed in time; got {got[-200:]!r}")
        sock.settimeout(left)
        try:
            data = sock.recv(65536)
        except ConnectionResetError:
            return got
        if not data:
            return got
        got += data


class Proxy:
    """One running proxy. `settings` are extra lines of its settings file
    ("name = value"); the game is reached at 127.0.0.1:game_port unless
    the settings say otherwise.

    Without a `port`, the proxy takes a free one itself (--port 0) and
    `port` is read from its "listening on" line: a port picked here and
    bound later could be taken in between by any other test's socket."""

    def __init__(self, game_port, settings=(), port=None, extra_args=(),
                 prepare=None, env=None):
        self.dir = tempfile.mkdtemp(prefix="didedudu-it-")
        shutil.copy(os.path.join(HERE, "didedudu.csv"), self.dir)
        if prepare:  # puts what the test wants in the working directory
            prepare(self.dir)
        self.config = os.path.join(self.dir, "settings.conf")
        lines = ["host name = 127.0.0.1", f"host port = {game_port}"]
        lines += list(settings)
        with open(self.config, "w") as f:
            f.write("\n".join(lines) + "\n")
        self._port = port
        self.lines = []
        self._cond = threading.Condition()
        self.process = subprocess.Popen(
            [binary(), "--config", self.config, "--port", str(port or 0),
             *extra_args],
            cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            env=None if env is None else {**os.environ, **env})
        self._reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._reader.start()

    def _read_stderr(self):
        for raw in self.process.stderr:
            with self._cond:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                self._cond.notify_all()
        with self._cond:
            self._cond.notify_all()

    @property
    def port(self):
        """The service port; waits until the proxy listens when it chose
        the port itself."""
        if self._port is None:
            line = self.wait_listening()
            self._port = int(re.search(r"listening on \S*:(\d+)", line).group(1))
        return self._port

    def count(self, pattern):
        with self._cond:
            return sum(1 for line in self.lines if re.search(pattern, line))

    def wait_line(self, pattern, occurrence=1, timeout=WAIT):
        """Waits until `pattern` has appeared `occurrence` times on
        standard error; returns the last such line."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                found = [line for line in self.lines if re.search(pattern, line)]
                if len(found) >= occurrence:
                    return found[occurrence - 1]
                left = deadline - time.monotonic()
                if left <= 0 or (self.process.poll() is not None and not found):
                    raise AssertionError(
                        f"no line matching {pattern!r} (x{occurrence}); stderr:\n"
                        + "\n".join(self.lines))
                self._cond.wait(min(left, 0.1))

    def wait_listening(self, occurrence=1):
        return self.wait_line(r"^didedudu: listening on ", occurrence)

    def end_link(self, client):
        """Closes the client's side and waits until the proxy has ended the
        link (the listener stays open throughout)."""
        closed = self.count(r"^didedudu: link closed: ")
        client.close()
        self.wait_line(r"^didedudu: link closed: ", closed + 1)

    def query(self, text, *options):
        """The local answer to `text`, as --query gives it with the same
        settings and data (and `options`, such as "--no-mxp")."""
        return subprocess.run(
            [binary(), "--config", self.config, *options, "--query", text],
            cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            check=True, timeout=30).stdout

    def settings_text(self):
        with open(self.config) as f:
            return f.read()

    def traffic_log(self):
        path = os.path.join(self.dir, "masslog.log")
        if not os.path.exists(path):
            return b""
        with open(path, "rb") as f:
            return f.read()

    def peak_memory_kib(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def sanitized(self):
        """True when the program runs with a sanitizer runtime, whose
        shadow memory and quarantine make its memory use meaningless."""
        with open(f"/proc/{self.process.pid}/maps") as f:
            return any(name in f.read() for name in ("libasan", "libtsan"))

    def stop(self, sig=signal.SIGTERM, timeout=2 * WAIT):
        """Signals the proxy and returns its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            return self.process.wait(timeout)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            # Its last lines may still be in the pipe: `lines` is complete
            # once the reader has met the end of it.
            self._reader.join(WAIT)
            if self._reader.is_alive():
                raise AssertionError("its standard error never ended")

    def cleanup(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._reader.join(WAIT)
        self.process.stderr.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        # Under a sanitizer, its reports fail the test that caused them.
        reports = [line for line in self.lines
                   if "Sanitizer" in line or "runtime error:" in line]
        if reports:
            raise AssertionError("sanitizer report:\n" + "\n".join(self.lines))
