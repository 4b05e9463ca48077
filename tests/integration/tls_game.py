"""TLS for the fake game: certificates made at test time with the openssl
command (a test authority, a certificate it signs for localhost, two
self-signed ones), and handlers that put the game's side of a connection
under TLS before playing a fake_game handler over it."""
import hashlib
import os
import shutil
import socket
import ssl
import subprocess
import tempfile

import fake_game


class Certificates:
    """Made once per test module in a temporary folder: `ca` (the
    authority, given to the proxy as SSL_CERT_FILE), `signed` (for the name
    localhost only, signed by it), `signed_elsewhere` (signed by it for the
    name game.example.net only), `self_a` and `self_b` (self-signed, for
    localhost and 127.0.0.1). Each but the first is (cert, key)."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="didedudu-tls-")
        self.ca = self._path("ca.pem")
        ca_key = self._path("ca.key")
        self._req("-x509", "-keyout", ca_key, "-out", self.ca,
                  "-subj", "/CN=DideduDU Test Authority",
                  "-addext", "basicConstraints=critical,CA:TRUE",
                  "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        self.signed = self._signed("signed", "localhost")
        self.signed_elsewhere = self._signed("elsewhere", "game.example.net")
        self.self_a = self._self_signed("a")
        self.self_b = self._self_signed("b")

    def _signed(self, name, dns_name):
        """A certificate for `dns_name` alone, signed by the authority."""
        csr = self._path(f"{name}.csr")
        pair = (self._path(f"{name}.pem"), self._path(f"{name}.key"))
        self._req("-keyout", pair[1], "-out", csr, "-subj", f"/CN={dns_name}")
        ext = self._path(f"{name}.ext")
        with open(ext, "w") as f:
            f.write(f"subjectAltName=DNS:{dns_name}\n"
                    "basicConstraints=CA:FALSE\n"
                    "extendedKeyUsage=serverAuth\n")
        self._run("openssl", "x509", "-req", "-in", csr, "-CA", self.ca,
                  "-CAkey", self._path("ca.key"), "-CAcreateserial",
                  "-days", "2", "-extfile", ext, "-out", pair[0])
        return pair

    def _path(self, name):
        return os.path.join(self.dir, name)

    def _run(self, *args):
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)

    def _req(self, *args):
        self._run("openssl", "req", "-newkey", "ec", "-pkeyopt",
                  "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", *args)

    def _self_signed(self, name):
        pair = (self._path(f"self_{name}.pem"), self._path(f"self_{name}.key"))
        self._req("-x509", "-keyout", pair[1], "-out", pair[0],
                  "-subj", f"/CN=localhost {name}",
                  "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1")
        return pair

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def fingerprint(cert_path):
    """"SHA256:" and the lowercase hex of the DER certificate's SHA-256."""
    with open(cert_path) as f:
        der = ssl.PEM_cert_to_DER_cert(f.read())
    return "SHA256:" + hashlib.sha256(der).hexdigest()


def openssl_form(fp):
    """The fingerprint as `openssl x509 -fingerprint -sha256` prints it."""
    digits = fp.split(":", 1)[1].upper()
    return ":".join(digits[i:i + 2] for i in range(0, len(digits), 2))


def server_context(pair, version=None):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(*pair)
    if version is not None:
        ctx.minimum_version = version
        ctx.maximum_version = version
    return ctx


def tls_handler(pair, handler=fake_game.line_game, version=None):
    """A fake_game handler that runs `handler` over TLS with the
    certificate `pair`. A handshake that fails ends the connection."""
    ctx = server_context(pair, version)

    def run(conn):
        raw = conn.sock
        try:
            conn.sock = ctx.wrap_socket(raw, server_side=True)
        except (ssl.SSLError, OSError):
            conn.handshake_failed = True
            conn.record(b"")
            raw.close()
            return
        conn.version = conn.sock.version()
        handler(conn)
    return run


def close_without_notify(conn):
    """Ends the game's side as most MUD servers do: TCP only."""
    try:
        conn.sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    conn.sock.close()


def close_with_notify(conn):
    """Sends close_notify, then ends TCP."""
    try:
        conn.sock.setblocking(False)
        conn.sock.unwrap()
    except (ssl.SSLError, OSError):
        pass
    close_without_notify(conn)
