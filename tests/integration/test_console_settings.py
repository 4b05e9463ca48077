#!/usr/bin/env python3
"""The console program and its settings: values outside the rules and a
file that cannot be read stop it with a message, saving goes through a
symbolic link and tells when it fails, and a clipboard tool that hangs
holds up neither the relay nor shutdown."""
import os
import re
import signal
import stat
import subprocess
import tempfile
import time
import unittest

import fake_game
from proxy_harness import (WAIT, Proxy, binary, connect, free_port,
                           recv_until, recv_until_closed)

USAGE = 64
FAILURE = 1


class ScratchCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="didedudu-settings-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.dir])

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def run_program(self, *args):
        return subprocess.run([binary(), *args], cwd=self.dir,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=60)


class SettingsErrorTest(ScratchCase):
    def test_values_outside_the_rules_are_named_and_stop_the_program(self):
        config = self.path("settings.conf")
        cases = [
            ("service port = 70000",
             "service port = 70000: out of range; allowed: 0 to 65535"),
            ("service port = -1",
             "service port = -1: out of range; allowed: 0 to 65535"),
            ("service port = 4294967295",
             "service port = 4294967295: out of range; allowed: 0 to 65535"),
            ("host port = 70000",
             "host port = 70000: out of range; allowed: 1 to 65535"),
            ("host port = 0", "host port = 0: out of range; allowed: 1 to 65535"),
            ("item command =", 'item command = "": empty; allowed: a word'),
            ('qeq command = "q q"', 'qeq command = "q q": holds a blank'),
            ("pops command = loads",
             "pops command = loads: the same as loads command"),
            ("mxp = yes", "mxp = yes: not a whole number"),
            ("connect timeout = 3000000000",
             "connect timeout = 3000000000: out of range; allowed: 1 to 600 "
             "seconds"),
            ("connect timeout = 0",
             "connect timeout = 0: out of range; allowed: 1 to 600 seconds"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                text = "# mine\nhost name = game.example\n" + line + "\n"
                with open(config, "w") as f:
                    f.write(text)
                for mode in (["--query", "item yeti"], ["--port", "0"]):
                    r = self.run_program("--config", config, *mode)
                    self.assertEqual(r.returncode, USAGE, r.stderr)
                    self.assertIn(f"didedudu: {config}: {message}", r.stderr)
                    self.assertEqual(r.stdout, "")
                    with open(config) as f:
                        self.assertEqual(f.read(), text, "the file is kept")

    def test_command_line_ports_follow_the_same_rules(self):
        cases = [
            (["--port", "70000"],
             "didedudu: --port: service port = 70000: out of range; allowed: "
             "0 to 65535"),
            (["--port=-1"],
             "didedudu: --port: service port = -1: out of range"),
            (["--port", "4o00"],
             "didedudu: --port: service port = 4o00: not a whole number"),
            (["--host-port", "0"],
             "didedudu: --host-port: host port = 0: out of range; allowed: 1 "
             "to 65535"),
            (["--host-port", "65536"],
             "didedudu: --host-port: host port = 65536: out of range"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = self.run_program("--config", self.path("none.conf"), *args)
                self.assertEqual(r.returncode, USAGE, r.stderr)
                self.assertIn(message, r.stderr)
        self.assertFalse(os.path.exists(self.path("none.conf")))

    def test_an_unreadable_file_is_told_and_left_alone(self):
        cases = [("a folder", os.mkdir, "Is a directory"),
                 ("a FIFO", os.mkfifo, "not a regular file")]
        if os.geteuid() != 0:  # root reads whatever the permissions say
            def no_read(path):
                with open(path, "w") as f:
                    f.write("host name = mine\n")
                os.chmod(path, 0o200)
            cases.append(("no permission", no_read, "Permission denied"))
        for name, damage, reason in cases:
            with self.subTest(damage=name):
                config = self.path(name.replace(" ", "-"))
                damage(config)
                before = os.lstat(config)
                for mode in (["--query", "item yeti"], ["--port", "0"]):
                    r = self.run_program("--config", config, *mode)
                    self.assertEqual(r.returncode, FAILURE, r.stderr)
                    self.assertIn(f"didedudu: cannot read {config}: {reason}",
                                  r.stderr)
                after = os.lstat(config)
                self.assertEqual((after.st_ino, after.st_mode, after.st_mtime_ns),
                                 (before.st_ino, before.st_mode, before.st_mtime_ns))


class ProxyCase(unittest.TestCase):
    def start(self, settings=(), handler=fake_game.line_game):
        game = fake_game.FakeGame(handler)
        self.addCleanup(game.close)
        proxy = Proxy(game.port, settings)
        self.addCleanup(proxy.cleanup)
        proxy.wait_listening()
        return proxy


class SettingsSaveTest(ProxyCase):
    """The console changes no setting, so it writes none: what the player
    writes while it runs stays, and only the certificate trust writes to the
    file (at once, through a symbolic link, telling when it cannot)."""

    def test_hand_edits_made_while_it_runs_survive_sigterm(self):
        proxy = self.start(["# my own words", "mxp = 1", "keep link = 0"])
        client = connect(proxy.port)
        recv_until(client, fake_game.BANNER)
        edited = proxy.settings_text().replace("mxp = 1", "mxp = 0")
        edited += "item command = it\nkeep link = 30\n"
        with open(proxy.config, "w") as f:
            f.write(edited)
        client.close()
        self.assertEqual(proxy.stop(signal.SIGTERM), 0)
        self.assertEqual(proxy.settings_text(), edited)

    def test_a_first_fingerprint_goes_through_a_symbolic_link(self):
        import tls_game
        certs = tls_game.Certificates()
        self.addCleanup(certs.cleanup)
        game = fake_game.FakeGame(tls_game.tls_handler(certs.self_a))
        self.addCleanup(game.close)
        real = tempfile.mkdtemp(prefix="didedudu-dotfiles-")
        self.addCleanup(subprocess.run, ["rm", "-rf", real])

        def link_settings(folder):
            target = os.path.join(real, "didedudu.conf")
            os.symlink(target, os.path.join(folder, "settings.conf"))
        proxy = Proxy(game.port, ["host tls = 1"], prepare=link_settings,
                      env={"SSL_CERT_FILE": certs.ca})
        self.addCleanup(proxy.cleanup)
        client = connect(proxy.port)
        self.addCleanup(client.close)
        got = recv_until(client, fake_game.BANNER).decode()
        self.assertIn("trusted from now on", got)
        self.assertTrue(os.path.islink(proxy.config))
        self.assertEqual(os.listdir(real), ["didedudu.conf"])
        with open(os.path.join(real, "didedudu.conf")) as f:
            saved = f.read()
        # The lines written by hand stay as they were.
        self.assertTrue(saved.startswith(
            f"host name = 127.0.0.1\nhost port = {game.port}\nhost tls = 1\n"),
            saved)
        self.assertIn(f"\ntls fingerprint 127.0.0.1:{game.port} = "
                      + tls_game.fingerprint(certs.self_a[0]) + "\n", saved)


class UnknownNameTest(ScratchCase):
    def test_unknown_names_are_warned_with_the_closest_and_it_runs_on(self):
        config = self.path("settings.conf")
        cases = [
            ("hostname = x", 'unknown setting "hostname" (did you mean "host name"?)'),
            ("Host Name = x", 'unknown setting "Host Name" (did you mean "host name"?)'),
            ("host_port = 23", 'unknown setting "host_port" (did you mean "host port"?)'),
            ("conect timeout = 5",
             'unknown setting "conect timeout" (did you mean "connect timeout"?)'),
            ("host name: x", 'no "=" in "host name: x" (did you mean "host name = ..."?)'),
            ("colour = red", 'unknown setting "colour"'),
        ]
        for line, warning in cases:
            with self.subTest(line=line):
                with open(config, "w") as f:
                    f.write("# mine\nmxp = 0\n" + line + "\n")
                r = self.run_program("--config", config, "--query", "item yeti")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, f"didedudu: {config}:3: {warning}\n")
                self.assertIn("yeti", r.stdout)
        # A certificate line is known.
        with open(config, "w") as f:
            f.write("tls fingerprint g.example:4000 = authority\n")
        r = self.run_program("--config", config, "--query", "item yeti")
        self.assertEqual(r.stderr, "")


class FirstRunTest(ProxyCase):
    """A fresh settings file names no game: a client is told so, and where to
    set it, instead of being linked back to the proxy itself."""

    def test_no_game_server_and_the_service_port_itself_are_told(self):
        port = free_port()
        cases = [
            ("no host name", ["host name ="],
             "DideduDU: no game server set; "),
            ("the service port", ["host name = localhost", f"host port = {port}"],
             f"DideduDU: the game server localhost:{port} is DideduDU's own "
             "service port"),
        ]
        for name, settings, line in cases:
            with self.subTest(case=name):
                proxy = Proxy(4000, settings, port=port)
                self.addCleanup(proxy.cleanup)
                proxy.wait_listening()
                hint = (f'set "host name" in {proxy.config}, or start with '
                        "--host NAME")
                client = connect(port)
                self.addCleanup(client.close)
                got = recv_until_closed(client).decode()
                self.assertTrue(got.startswith(line), got)
                self.assertTrue(got.endswith("; " + hint + "\r\n"), got)
                self.assertEqual(got.count("\r\n"), 1, got)
                proxy.wait_line("^didedudu: " + re.escape(got[len("DideduDU: "):-2]) + "$")
                self.assertEqual(proxy.count("another client is connected"), 0)
                self.assertEqual(proxy.stop(), 0)

    def test_the_start_line_names_the_game_and_the_options(self):
        proxy = self.start(["host tls = 1", "keep link = 60"])
        self.assertRegex(proxy.wait_listening(),
                         r"^didedudu: listening on 127\.0\.0\.1:\d+ for "
                         r"127\.0\.0\.1:\d+ \(TLS, keep link 60 s, MXP off\)$")


class HelpTest(ScratchCase):
    """Help where a player looks: -h and --help, and the manual page."""

    ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

    def options(self):
        """Every option the program takes, from its option table."""
        with open(os.path.join(self.ROOT, "src/posix/console_options.cc")) as f:
            return set(re.findall(r'\{"(--[a-z-]+)",', f.read()))

    def test_help_names_every_option_with_defaults_and_examples(self):
        short = self.run_program("-h")
        self.assertEqual(short.returncode, 0, short.stderr)
        self.assertEqual(short.stderr, "")
        self.assertEqual(self.run_program("--help").stdout, short.stdout)
        text = short.stdout
        options = self.options()
        self.assertGreater(len(options), 10)
        for option in options:
            self.assertRegex(text, r"(^|[\s,])" + re.escape(option) + r"\b",
                             option)
        for default in ("(default 4000)", "(default 127.0.0.1)",
                        "(default: plain TCP)", "(default: none"):
            self.assertIn(default, text)
        examples = text.split("Examples:\n")[1].splitlines()
        self.assertEqual(len(examples), 2, text)
        self.assertTrue(all(e.startswith("  didedudu --") for e in examples))

    def test_the_manual_page_lists_every_option_and_renders_without_gaps(self):
        with open(os.path.join(self.ROOT, "packaging/didedudu.1")) as f:
            page = f.read().replace("@VERSION@", "1.0")
        rendered = subprocess.run(
            ["groff", "-man", "-Tutf8", "-rLL=80n", "-ww"], input=page,
            capture_output=True, text=True, check=True)
        self.assertEqual(rendered.stderr, "")
        out = re.sub(r"\x1b\[[0-9;]*m|.\x08", "", rendered.stdout)
        synopsis = out.split("SYNOPSIS")[1].split("DESCRIPTION")[0]
        for option in self.options() | {"-h"}:
            self.assertRegex(synopsis, r"(^|[\s\[|])" + re.escape(option) + r"\b",
                             option)
        for line in out.splitlines():
            if "DIDEDUDU(1)" in line:
                continue  # the page's header and footer
            body = line.strip()
            # A tag of a tagged paragraph stands apart from its text.
            body = re.sub(r"^\S{1,12} {2,}", "", body)
            self.assertNotRegex(body, r"\S {3,}\S", line)
        self.assertIn("host name = game.example.org", out, "a sample file")


class ClipboardToolTest(ProxyCase):
    """A clipboard tool (the first one looked for, wl-copy) that hangs: it
    takes its text, says so, and then sleeps for an hour."""

    def setUp(self):
        self.bin = tempfile.mkdtemp(prefix="didedudu-tools-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.bin])
        tool = os.path.join(self.bin, "wl-copy")
        with open(tool, "w") as f:
            f.write("#!/bin/sh\ncat > /dev/null\n"
                    f"echo $$ >> {self.bin}/started\nexec sleep 3600\n")
        os.chmod(tool, 0o755)
        self.addCleanup(self.kill_tools)
        old_path = os.environ["PATH"]
        os.environ["PATH"] = self.bin + ":" + old_path
        self.addCleanup(os.environ.__setitem__, "PATH", old_path)
        # A clipboard tool is run only for a graphical session.
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            old = os.environ.pop(name, None)
            if old is not None:
                self.addCleanup(os.environ.__setitem__, name, old)
        os.environ["WAYLAND_DISPLAY"] = "wayland-test"
        self.addCleanup(os.environ.pop, "WAYLAND_DISPLAY", None)

    def started(self):
        try:
            with open(os.path.join(self.bin, "started")) as f:
                return [int(line) for line in f]
        except FileNotFoundError:
            return []

    def tools_in_script(self):
        """The tools still running their script, whose command line names
        it (a tool that went on to sleep has said so first)."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if self.bin.encode() in f.read():
                        found.append(int(pid))
            except OSError:
                pass  # ended meanwhile
        return found

    def kill_tools(self):
        """Ends whatever tool a test left running (a proxy killed at the
        end of a test leaves its tool behind). Runs once the proxies have
        gone, so no tool starts meanwhile, and each is found: still in its
        script, or asleep after saying so."""
        for pid in self.tools_in_script() + self.started():
            try:
                os.killpg(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def wait_started(self, count=1, timeout=WAIT):
        """The tools that have said so, once `count` have (or the time is
        up: then fewer)."""
        deadline = time.monotonic() + timeout
        while len(self.started()) < count and time.monotonic() < deadline:
            time.sleep(0.05)
        return self.started()

    def test_a_hanging_tool_holds_up_neither_replies_nor_shutdown(self):
        proxy = self.start()
        client = connect(proxy.port)
        self.addCleanup(client.close)
        recv_until(client, fake_game.BANNER)
        for n in range(2):
            client.sendall(b"item yeti\r\n")
            recv_until(client, b"yeti white pelt\n")
            client.sendall(b"say %d\r\n" % n)
            recv_until(client, b"you said: say %d\r\n" % n)
        pids = self.wait_started()
        self.assertTrue(pids, "the tool was run")
        # The program ends while its tool still sleeps: had shutdown waited
        # for the tool, it would take an hour, far past stop's timeout. What
        # it started, it has ended and reaped.
        self.assertEqual(proxy.stop(signal.SIGTERM), 0)
        for pid in pids:
            with self.assertRaises(ProcessLookupError, msg=f"tool {pid}"):
                os.kill(pid, 0)

    def test_threads_while_linked(self):
        """Accepting and connecting take no thread of their own: linked,
        with a second client waiting and an answer copied, the program runs
        the loop, the look-up worker, the query worker, the watcher of the
        query's deadline and the clipboard worker, and no more."""
        proxy = self.start()
        first = connect(proxy.port)
        self.addCleanup(first.close)
        recv_until(first, fake_game.BANNER)
        first.sendall(b"item yeti\r\n")
        recv_until(first, b"yeti white pelt\n")
        second = connect(proxy.port)
        self.addCleanup(second.close)
        recv_until(second, b"DideduDU: another client is connected")
        tasks = os.listdir(f"/proc/{proxy.process.pid}/task")
        self.assertEqual(len(tasks), 5, tasks)

    def query(self):
        return subprocess.run(
            [binary(), "--config", os.path.join(self.bin, "none.conf"),
             "--query", "item yeti fur"],
            capture_output=True, timeout=30)

    def test_a_query_hands_the_text_over_and_exits(self):
        done = self.query()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith(b"yeti fur boots - "))
        pids = self.wait_started()
        self.assertEqual(len(pids), 1, "the tool was run once")
        # The program has exited; the tool is still at work, on its own.
        os.kill(pids[0], 0)
        os.killpg(pids[0], signal.SIGKILL)

    def test_without_a_graphical_session_no_tool_is_run(self):
        os.environ.pop("WAYLAND_DISPLAY")
        done = self.query()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith(b"yeti fur boots - "))
        # A tool is started before the program exits: by now it would be
        # running its script, or would have said so before it went to sleep.
        self.assertEqual(self.tools_in_script(), [])
        self.assertEqual(self.started(), [])


if __name__ == "__main__":
    unittest.main()
