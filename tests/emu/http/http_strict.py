#!/usr/bin/python3
"""The real program's HTTP server against clients that break the rules, by
raw sockets on 127.0.0.1: a table of request bytes with the status each gets
and whether the connection ends, the content types, WebSocket frames with
the close code each gets, downloads aborted mid-body, WebSocket clients that
ping and never read, and ones that hold frames half sent.
  http_strict.py PROGRAM requests   the table, the aborts, the frames
  http_strict.py PROGRAM limits     under a low descriptor limit: 503 past
                                    the connection limit, 200 once it frees"""
import base64
import hashlib
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

failures = []


def check(name, expected, actual):
    if expected != actual:
        failures.append(f"{name}: expected {expected!r}, got {actual!r}")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"FAIL: {what}")
        time.sleep(0.02)


class Program:
    def __init__(self, vexo, root, prefix=()):
        self.port = free_port()
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        # freed memory is given back at once, so resident growth is what is held
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=4:thread_local_quarantine_size_kb=64"
        self.log = open(os.path.join(root, "..", "out.txt"), "w")
        self.process = subprocess.Popen(list(prefix) + [vexo, "-http", "-http_port", str(self.port), "-http_root", root,
                                        "-video", "none", "-sound", "none", "-seconds_to_run", "900"],
                                        stdout=self.log, stderr=subprocess.STDOUT, env=env, cwd=os.path.join(root, ".."))
        # the machine's route is there once the machine runs
        wait_for(lambda: self.status_of(b"GET /api/machine HTTP/1.0\r\n\r\n") == 200 or self.process.poll() is not None, 120,
                 "the server did not come up")
        if self.process.poll() is not None:
            sys.exit(f"FAIL: the program ended with {self.process.returncode}")

    def connect(self, timeout=20):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=timeout)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return s

    def status_of(self, request):
        try:
            with self.connect(5) as s:
                s.sendall(request)
                responses, _ = read_responses(s)
                return responses[0][0] if responses else None
        except OSError:
            return None

    def resident(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
        return 0

    def descriptors(self):
        return len(os.listdir(f"/proc/{self.process.pid}/fd"))

    def alive(self):
        return self.process.poll() is None

    def end(self):
        self.process.terminate()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def status_line_of(s, seconds):
    """The status of the answer coming on s, read no further than its
    status line; None when none comes in time."""
    data = b""
    deadline = time.monotonic() + seconds
    while b"\r\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        s.settimeout(left)
        try:
            chunk = s.recv(1)
        except OSError:
            return None
        if not chunk:
            return None
        data += chunk
    parts = data.split(b" ", 2)
    return int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else None


def read_responses(s, until_close=True, count=None, seconds=20):
    """The responses read (status, headers, body), and whether the server
    closed; reads until it closes, or until count responses when given."""
    data = b""
    closed = False
    deadline = time.monotonic() + seconds
    responses = []
    while True:
        while True:
            end = data.find(b"\r\n\r\n")
            if end < 0:
                break
            lines = data[:end].decode("latin-1").split("\r\n")
            parts = lines[0].split(" ", 2)
            headers = {}
            for line in lines[1:]:
                name, _, value = line.partition(":")
                headers.setdefault(name.strip().lower(), []).append(value.strip())
            length = 0 if int(parts[1]) < 200 else int(headers.get("content-length", ["0"])[0])
            if len(data) < end + 4 + length:
                break
            responses.append((int(parts[1]), parts[0], headers, data[end + 4:end + 4 + length]))
            data = data[end + 4 + length:]
        if closed or (count is not None and len(responses) >= count):
            return responses, closed
        left = deadline - time.monotonic()
        if left <= 0:
            return responses, closed
        s.settimeout(left)
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            return responses, closed
        except ConnectionResetError:
            chunk = b""
        if not chunk:
            closed = True
        data += chunk


HOST = b"Host: 127.0.0.1\r\n"
PROBE = b"GET /index.html HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n"


def request_table(program):
    port = str(program.port).encode()
    key = b"dGhlIHNhbXBsZSBub25jZQ=="
    upgrade = b"GET / HTTP/1.1\r\n" + HOST + b"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
    smuggled = b"GET /secret.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
    # name, request, statuses in order, whether the connection ends after
    # them (False: a pipelined probe is answered too)
    rows = [
        ("plain 1.1", b"GET / HTTP/1.1\r\n" + HOST + b"\r\n", [200], False),
        ("plain 1.0 without Host", b"GET / HTTP/1.0\r\n\r\n", [200], True),
        ("line without a colon", b"POST / HTTP/1.1\r\n" + HOST + b"X-Junk\r\nContent-Length: 47\r\n\r\n" + smuggled, [400], True),
        ("folded line", b"GET / HTTP/1.1\r\n" + HOST + b"X-A: 1\r\n folded\r\nContent-Length: 47\r\n\r\n" + smuggled, [400], True),
        ("space before the colon", b"POST / HTTP/1.1\r\n" + HOST + b"Transfer-Encoding : chunked\r\n\r\n0\r\n\r\n", [400], True),
        ("tab before the colon", b"GET / HTTP/1.1\r\n" + HOST + b"Content-Length\t: 3\r\n\r\nabc", [400], True),
        ("length said twice in a list", b"GET / HTTP/1.1\r\n" + HOST + b"Content-Length: 5, 5\r\n\r\nhello", [200], False),
        ("two lengths in a list", b"GET / HTTP/1.1\r\n" + HOST + b"Content-Length: 5, 6\r\n\r\nhello!", [400], True),
        ("length -1", b"GET / HTTP/1.1\r\n" + HOST + b"Content-Length: -1\r\n\r\n", [400], True),
        ("length +5", b"GET / HTTP/1.1\r\n" + HOST + b"Content-Length: +5\r\n\r\nhello", [400], True),
        ("length 2^64", b"GET / HTTP/1.1\r\n" + HOST + b"Content-Length: 18446744073709551616\r\n\r\n", [400], True),
        ("length 10^19", b"GET / HTTP/1.1\r\n" + HOST + b"Content-Length: 10000000000000000000\r\n\r\n", [413], True),
        ("chunked", b"POST / HTTP/1.1\r\n" + HOST + b"Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled, [501], True),
        ("WebSocket elsewhere", upgrade.replace(b"GET / ", b"GET /nowhere ") + b"Sec-WebSocket-Key: " + key + b"\r\n\r\n", [404], True),
        ("route with a query", b"GET /api/machine?x HTTP/1.1\r\n" + HOST + b"\r\n", [200], False),
        ("missing file", b"GET /missing.html HTTP/1.1\r\n" + HOST + b"\r\n", [404], False),
        ("folder", b"GET /sub HTTP/1.1\r\n" + HOST + b"\r\n", [404], False),
        ("HTTP/9.9", b"GET / HTTP/9.9\r\n" + HOST + b"\r\n", [505], True),
        ("HTTP/1.2", b"GET / HTTP/1.2\r\n" + HOST + b"\r\n", [505], True),
        ("HTTP/x", b"GET / HTTP/x\r\n" + HOST + b"\r\n", [400], True),
        ("HTTP/1.05", b"GET / HTTP/1.05\r\n" + HOST + b"\r\n", [400], True),
        ("foreign Host", b"GET / HTTP/1.1\r\nHost: example.com\r\n\r\n", [403], True),
        ("Host named like loopback", b"GET / HTTP/1.1\r\nHost: 127.0.0.1.example.com\r\n\r\n", [403], True),
        ("Host localhost:port", b"GET / HTTP/1.1\r\nHost: localhost:" + port + b"\r\n\r\n", [200], False),
        ("Host under .localhost", b"GET / HTTP/1.1\r\nHost: app.localhost\r\n\r\n", [200], False),
        ("Host 127.9.9.9", b"GET / HTTP/1.1\r\nHost: 127.9.9.9:" + port + b"\r\n\r\n", [200], False),
        ("Host [::1]", b"GET / HTTP/1.1\r\nHost: [::1]:" + port + b"\r\n\r\n", [200], False),
        ("foreign Host on 1.0", b"GET / HTTP/1.0\r\nHost: example.com\r\n\r\n", [403], True),
        ("two Hosts", b"GET / HTTP/1.1\r\n" + HOST + HOST + b"\r\n", [400], True),
        ("no Host on 1.1", b"GET / HTTP/1.1\r\n\r\n", [400], True),
        ("Expect on a refused method", b"POST / HTTP/1.1\r\n" + HOST + b"Expect: 100-continue\r\nContent-Length: 5\r\n\r\n", [405], True),
        ("unknown expectation", b"GET / HTTP/1.1\r\n" + HOST + b"Expect: sunshine\r\n\r\n", [417], True),
        ("bare LF lines", b"GET / HTTP/1.1\n" + HOST[:-2] + b"\nContent-Length: 5\n\nhello", [200], False),
        ("bare LF close", b"GET / HTTP/1.1\nHost: 127.0.0.1\nConnection: close\n\n", [200], True),
        ("head ending CR LF LF", b"GET / HTTP/1.1\r\n" + HOST + b"\n" + PROBE, [200, 200], True),
        ("bare CR in a value", b"GET / HTTP/1.1\r\n" + HOST + b"X-A: a\rb\r\n\r\n", [400], True),
        ("NUL in a value", b"GET / HTTP/1.1\r\n" + HOST + b"X-A: a\0b\r\n\r\n", [400], True),
        ("0x01 in a value", b"GET / HTTP/1.1\r\n" + HOST + b"X-A: a\1b\r\n\r\n", [400], True),
        ("NUL in a name", b"GET / HTTP/1.1\r\n" + HOST + b"X\0A: ab\r\n\r\n", [400], True),
        ("Upgrade h2c", b"GET /index.html HTTP/1.1\r\n" + HOST + b"Connection: Upgrade, HTTP2-Settings\r\nUpgrade: h2c\r\nHTTP2-Settings: AAMAAABkAAQAoAAAAAIAAAAA\r\n\r\n", [200], False),
        ("Upgrade foo", b"GET /api/machine HTTP/1.1\r\n" + HOST + b"Upgrade: foo\r\n\r\n", [200], False),
        ("WebSocket over 1.0", b"GET / HTTP/1.0\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", [200], True),
        ("WebSocket without Connection", b"GET / HTTP/1.1\r\n" + HOST + b"Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " + key + b"\r\n\r\n", [400], True),
        ("keep-alive, close", b"GET / HTTP/1.1\r\n" + HOST + b"Connection: keep-alive, close\r\n\r\n", [200], True),
        ("close with a space", b"GET / HTTP/1.1\r\n" + HOST + b"Connection: close \r\n\r\n", [200], True),
        ("two spaces", b"GET  /index.html HTTP/1.1\r\n" + HOST + b"\r\n", [400], True),
        ("space in the target", b"GET /index .html HTTP/1.1\r\n" + HOST + b"\r\n", [400], True),
        ("hello", b"hello\r\n\r\n", [400], True),
        ("no version", b"GET /\r\n\r\n", [400], True),
        ("absolute form", b"GET http://127.0.0.1:" + port + b"/index.html HTTP/1.1\r\n" + HOST + b"\r\n", [200], False),
        ("absolute form elsewhere", b"GET http://example.com/index.html HTTP/1.1\r\n" + HOST + b"\r\n", [403], True),
        ("method FOO", b"FOO / HTTP/1.1\r\n" + HOST + b"\r\n", [501], True),
        ("method get", b"get / HTTP/1.1\r\n" + HOST + b"\r\n", [501], True),
        ("method G\\x01T", b"G\1T / HTTP/1.1\r\n" + HOST + b"\r\n", [400], True),
        ("method DELETE", b"DELETE / HTTP/1.1\r\n" + HOST + b"\r\n", [405], True),
        ("percent space", b"GET /a%20b.txt HTTP/1.1\r\n" + HOST + b"\r\n", [200], False),
        ("percent dot", b"GET /index%2ehtml HTTP/1.1\r\n" + HOST + b"\r\n", [200], False),
        ("percent A", b"GET /x%41.txt HTTP/1.1\r\n" + HOST + b"\r\n", [200], False),
        ("bad escape", b"GET /x%4.txt HTTP/1.1\r\n" + HOST + b"\r\n", [400], False),
        # the 2 KiB limit holds for the whole target, an absolute one's
        # scheme and authority included
        ("absolute target past 2 KiB", b"GET http://localhost:" + b"0" * 3000 + b"80/sub/index.html HTTP/1.1\r\n" + HOST + b"\r\n", [414], True),
        ("absolute target past 2 KiB, path within", b"GET http://127.0.0.1:" + port + b"/" + b"a" * 2040 + b" HTTP/1.1\r\n" + HOST + b"\r\n", [414], True),
        ("absolute target of 2 KiB", b"GET http://127.0.0.1:" + port + b"/index.html?" + b"q" * (2048 - 33 - len(port)) + b" HTTP/1.1\r\n" + HOST + b"\r\n", [200], False),
        ("Host with a 10,000-digit port", b"GET / HTTP/1.1\r\nHost: localhost:" + b"1" * 10000 + b"\r\n\r\n", [400], True),
        ("Host with port 65536", b"GET / HTTP/1.1\r\nHost: 127.0.0.1:65536\r\n\r\n", [400], True),
        ("Host with two ports", b"GET / HTTP/1.1\r\nHost: localhost:80:80\r\n\r\n", [400], True),
        ("absolute target with a 6-digit port", b"GET http://localhost:000080/index.html HTTP/1.1\r\n" + HOST + b"\r\n", [400], True),
        # routes are matched on the decoded path, case for case
        ("route escaped", b"GET /api/%6dachine HTTP/1.1\r\n" + HOST + b"\r\n", [200], False),
        ("route with an escaped slash", b"GET /api%2Fmachine HTTP/1.1\r\n" + HOST + b"\r\n", [200], False),
        ("route in capitals", b"GET /API/machine HTTP/1.1\r\n" + HOST + b"\r\n", [404], False),
        ("route with a bad escape", b"GET /api/machine%zz HTTP/1.1\r\n" + HOST + b"\r\n", [400], False),
        ("WebSocket in capitals elsewhere", upgrade.replace(b"GET / ", b"GET /%41 ") + b"Sec-WebSocket-Key: " + key + b"\r\n\r\n", [404], True),
    ]
    for target in [b"/%2e%2e/secret.txt", b"/sub%2f..%2f..%2fsecret.txt", b"/index.html%00", b"/%2E%2E%2Fsecret.txt",
                   b"/sub/%2e%2e/%2e%2e/secret.txt", b"/%252e%252e/secret.txt", b"/link"]:
        rows.append(("traversal " + target.decode(), b"GET " + target + b" HTTP/1.1\r\n" + HOST + b"\r\n", None, False))
    for name, request, statuses, closes in rows:
        with program.connect() as s:
            s.sendall(request if closes else request + PROBE)
            responses, closed = read_responses(s)
        got = [r[0] for r in responses]
        if statuses is None:
            # refused or not found, never the file beside the root
            if not got or got[0] not in (400, 404) or any(b"CANARY" in r[3] for r in responses):
                failures.append(f"{name}: got {got} {[r[3][:40] for r in responses]}")
            continue
        check(name, statuses + ([] if closes else [200]), got)
        check(name + ": closed", True, closed)
        for status, version, headers, body in responses:
            if request.startswith(b"GET / HTTP/1.1") or b" HTTP/1.1\r\n" in request[:80]:
                check(name + ": version", "HTTP/1.1", version)
            if "date" not in headers or not headers["date"][0].endswith(" GMT"):
                failures.append(f"{name}: no Date in {headers}")
    with program.connect() as s:
        s.sendall(b"GET /x%41.txt HTTP/1.0\r\n\r\n")
        check("decoded once", b"A", read_responses(s)[0][0][3])
    # the type by the extension as written; one nobody named is bytes
    for target, expected in [(b"/index.html", "text/html"), (b"/a%20b.txt", "text/plain"), (b"/data.bin", "application/octet-stream"),
                             (b"/photo.JPG", "application/octet-stream"), (b"/readme", "application/octet-stream"),
                             (b"/api/%6dachine", "application/json")]:
        with program.connect() as s:
            s.sendall(b"GET " + target + b" HTTP/1.0\r\n\r\n")
            responses, _ = read_responses(s)
            check("type of " + target.decode(), [expected], responses[0][2].get("content-type") if responses else None)


def expect_continue(program):
    with program.connect() as s:
        s.sendall(b"GET / HTTP/1.1\r\n" + HOST + b"Expect: 100-continue\r\nContent-Length: 5\r\nConnection: close\r\n\r\n")
        first, _ = read_responses(s, count=1, seconds=4)
        check("Expect: 100-continue first answer", [100], [r[0] for r in first])
        s.sendall(b"hello")
        rest, closed = read_responses(s)
        check("Expect: 100-continue then", [200], [r[0] for r in rest])


def bodies_announced(program):
    """Heads that only announce a body hold no room from the others."""
    heads = []
    for _ in range(20):
        s = program.connect()
        s.sendall(b"GET / HTTP/1.1\r\n" + HOST + b"Content-Length: 1048576\r\n\r\n")
        heads.append(s)
    check("a body while 20 are announced", 200,
          program.status_of(b"GET / HTTP/1.0\r\nContent-Length: 5000\r\n\r\n" + b"b" * 5000))
    for s in heads:
        s.close()


def aborted_downloads(program):
    for i in range(200):
        with program.connect() as s:
            s.sendall(b"GET /big.bin HTTP/1.1\r\n" + HOST + b"\r\n")
            got = 0
            while got < 1000:
                chunk = s.recv(1000 - got)
                if not chunk:
                    break
                got += len(chunk)
            # closed with the rest unread: the server's next write fails
    check("alive after 200 aborted downloads", True, program.alive())
    check("a GET after the aborted downloads", 200, program.status_of(b"GET / HTTP/1.0\r\n\r\n"))


def websocket(program, path=b"/"):
    s = program.connect()
    s.sendall(b"GET " + path + b" HTTP/1.1\r\n" + HOST + b"Upgrade: websocket\r\nConnection: Upgrade\r\n"
              b"Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n")
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(4096)
        if not chunk:
            raise AssertionError("no handshake answer")
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    if not head.startswith(b"HTTP/1.1 101 "):
        raise AssertionError(head)
    return s, rest


def client_frame(first, payload, length=None):
    n = len(payload) if length is None else length
    if n <= 125:
        header = bytes([first, 0x80 | n])
    elif n <= 65535:
        header = bytes([first, 0x80 | 126]) + n.to_bytes(2, "big")
    else:
        header = bytes([first, 0x80 | 127]) + n.to_bytes(8, "big")
    key = b"\x12\x34\x56\x78"
    return header + key + bytes(b ^ key[i % 4] for i, b in enumerate(payload))


def close_code(s, pending, seconds=20):
    """The status of the close frame the server sends (skipping others)."""
    data = pending
    deadline = time.monotonic() + seconds
    while True:
        while len(data) >= 2:
            n = data[1] & 0x7F
            offset = 2 + {126: 2, 127: 8}.get(n, 0)
            if len(data) < offset:
                break
            if n >= 126:
                n = int.from_bytes(data[2:offset], "big")
            if len(data) < offset + n:
                break
            if data[0] & 0x0F == 8:
                payload = data[offset:offset + n]
                return int.from_bytes(payload[:2], "big") if len(payload) >= 2 else 0
            data = data[offset + n:]
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        s.settimeout(left)
        try:
            chunk = s.recv(65536)
        except (socket.timeout, ConnectionResetError):
            return None
        if not chunk:
            return None
        data += chunk


def websocket_table(program):
    rows = [
        ("continuation without a message", client_frame(0x80, b"x"), 1002),
        ("text inside a fragmented text", client_frame(0x01, b"a") + client_frame(0x81, b"b"), 1002),
        ("binary inside a fragmented text", client_frame(0x01, b"a") + client_frame(0x82, b"b"), 1002),
        ("ping inside a fragmented text", client_frame(0x01, b"a") + client_frame(0x89, b"") + client_frame(0x80, b"b")
         + client_frame(0x88, (1000).to_bytes(2, "big")), 1000),
        ("64-bit length, top bit", bytes([0x82, 0xFF]) + (1 << 63).to_bytes(8, "big") + b"\0\0\0\0", 1002),
        ("2 MiB frame", bytes([0x82, 0xFF]) + (2 << 20).to_bytes(8, "big") + b"\0\0\0\0", 1009),
    ]
    for code in (1004, 1016, 2999, 5000, 65535, 1005, 1006, 1015):
        rows.append((f"close {code}", client_frame(0x88, code.to_bytes(2, "big")), 1002))
    for code in (1000, 1001, 1003, 1007, 1011, 1014, 3000, 4999):
        rows.append((f"close {code}", client_frame(0x88, code.to_bytes(2, "big")), code))
    for name, frames, expected in rows:
        s, rest = websocket(program)
        s.sendall(frames)
        check("WebSocket " + name, expected, close_code(s, rest))
        s.close()


def vanished_websocket(program):
    """A client that sends pings and goes away while their answers wait."""
    for _ in range(20):
        s, _ = websocket(program)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.sendall(client_frame(0x89, b"p" * 125) * 2000)
        s.close()
    check("alive after vanished WebSockets", True, program.alive())
    check("a GET after vanished WebSockets", 200, program.status_of(b"GET / HTTP/1.0\r\n\r\n"))


def send_from_all(program, clients, seconds, piece, stall=None):
    """Sends what each client ([socket, bytes left, ...]) has left as its
    socket takes it, until all is sent, the seconds pass or, with stall, no
    socket takes anything for that long; a client the server closes has
    nothing left. The server's peak resident size meanwhile."""
    peak = program.resident()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        writing = [c for c in clients if c[1]]
        if not writing:
            break
        _, ready, _ = select.select([], [c[0] for c in writing], [], stall or 1)
        if stall and not ready:
            break
        for c in writing:
            if c[0] in ready:
                try:
                    c[1] = c[1][c[0].send(c[1][:piece]):]
                except BlockingIOError:
                    pass
                except OSError:
                    c[1] = b""
        peak = max(peak, program.resident())
    return peak


def partial_frames(program):
    """Several hundred clients, each after a whole frame sent in two reads,
    hold most of a 1 MiB frame: the server holds no more than its budget for
    them, answers a GET at once, and closes each one that then sends nothing
    with 1008."""
    count, sent = 300, 1048000
    before = program.resident()
    clients = []
    payload = b"\0" * sent
    header = bytes([0x82, 0xFF]) + (1 << 20).to_bytes(8, "big") + b"\0\0\0\0"
    peak = before
    warm = client_frame(0x82, b"w" * 100)
    for _ in range(count):
        s, _ = websocket(program)
        # a whole frame first, in two reads: the wait of the frame after it
        # is a new one
        s.sendall(warm[:50])
        clients.append([s, header + payload, b""])
    time.sleep(0.3)
    for c in clients:
        c[0].sendall(warm[50:])
        c[0].setblocking(False)
    peak = max(peak, send_from_all(program, clients, 120, 262144))
    start = time.monotonic()
    check("a GET while the frames are held", 200, program.status_of(b"GET / HTTP/1.0\r\n\r\n"))
    waited = time.monotonic() - start
    if waited > 2:
        failures.append(f"a GET while the frames were held took {waited:.2f} s")
    peak = max(peak, program.resident())
    growth = (peak - before) >> 20
    print(f"partial frames: {count} clients, resident growth {growth} MiB, a GET in {waited * 1000:.0f} ms")
    if growth > 120:
        failures.append(f"{count} partial frames grew the server by {growth} MiB")
    codes = {}
    # one wait for all: a server that never closes them fails in 30 s, not in 300 clients' worth
    end = time.monotonic() + 30
    for s, _, _ in clients:
        s.setblocking(True)
        code = close_code(s, b"", max(0.1, end - time.monotonic()))
        codes[code] = codes.get(code, 0) + 1
        s.close()
    print(f"partial frames ended with {codes}")
    if set(codes) - {1008, 1013}:
        failures.append(f"the held frames ended with {codes}")


def pings_never_read(program):
    """Clients that ping and never read: the pongs of all of them wait within
    the server's one budget (the largest queues cut as it fills), a new
    client is served meanwhile, and once they have gone their descriptors
    go too."""
    count = 300
    fds_before = program.descriptors()
    ping = client_frame(0x89, b"p" * 100)
    clients = []
    for _ in range(count):
        s, _ = websocket(program)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.setblocking(False)
        clients.append([s, ping * 2000])
    # what the connections themselves hold is not the pongs'
    before = program.resident()
    # until the server reads no more from any: their queues are full
    peak = max(before, send_from_all(program, clients, 60, 65536, stall=0.5))
    start = time.monotonic()
    s, rest = websocket(program)
    s.settimeout(10)
    while len(rest) < 16:
        chunk = s.recv(4096)
        if not chunk:
            break
        rest += chunk
    check("a new WebSocket while the pongs wait", b"\x81\x0eupdate_machine", rest[:16])
    s.close()
    check("a GET while the pongs wait", 200, program.status_of(b"GET / HTTP/1.0\r\n\r\n"))
    waited = time.monotonic() - start
    peak = max(peak, program.resident())
    growth = (peak - before) >> 20
    print(f"pings never read: {count} clients, resident growth {growth} MiB, a new client served in {waited * 1000:.0f} ms")
    # the budget's 16 MiB as the sanitizers' allocator holds them, and none
    # of the 1 MiB each client may queue alone
    if growth > 80:
        failures.append(f"{count} clients pinging and never reading grew the server by {growth} MiB")
    for c in clients:
        c[0].close()
    wait_for(lambda: program.descriptors() <= fds_before + 8, 5, "the descriptors of the pinging clients stayed")


def limits(program):
    """Slow downloads past the connection limit: a new client gets 503 at
    once; once they go, 200."""
    held = []
    for _ in range(400):
        try:
            s = socket.socket()
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.settimeout(20)
            s.connect(("127.0.0.1", program.port))
            s.sendall(b"GET /big.bin HTTP/1.1\r\n" + HOST + b"\r\n")
            held.append(s)
        except OSError:
            break
    # Only each answer's status line is read: a download read whole would
    # leave its connection idle, and the server closes idle ones after a
    # while, which on a busy machine could free a place before the check.
    busy = 0
    for s in held:
        busy += 1 if status_line_of(s, 20) == 503 else 0
    if busy == 0 or busy == len(held):
        failures.append(f"{busy} of {len(held)} slow downloads were turned away")
    start = time.monotonic()
    check("a new client past the limit", 503, program.status_of(b"GET / HTTP/1.0\r\n\r\n"))
    if time.monotonic() - start > 2:
        failures.append("the 503 past the limit was not at once")
    for s in held:
        s.close()
    wait_for(lambda: program.status_of(b"GET / HTTP/1.0\r\n\r\n") == 200, 30, "no 200 once the slow clients went")
    check("alive at the limit", True, program.alive())


def main():
    vexo, mode = os.path.abspath(sys.argv[1]), sys.argv[2]
    work = tempfile.mkdtemp(prefix="http_strict")
    root = os.path.join(work, "web")
    os.makedirs(os.path.join(root, "sub"))
    files = {"index.html": b"<p>index</p>", "a b.txt": b"ab", "xA.txt": b"A", "x%41.txt": b"literal",
             "sub/index.html": b"<p>sub</p>", "big.bin": os.urandom(1 << 16) * 32, "data.bin": b"\0\1",
             "photo.JPG": b"\xff\xd8", "readme": b"r"}
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    with open(os.path.join(work, "secret.txt"), "wb") as f:
        f.write(b"CANARY")
    os.symlink(os.path.join(work, "secret.txt"), os.path.join(root, "link"))
    program = Program(vexo, root, ["prlimit", "--nofile=256"] if mode == "limits" else [])
    try:
        if mode == "limits":
            limits(program)
        else:
            request_table(program)
            expect_continue(program)
            bodies_announced(program)
            aborted_downloads(program)
            websocket_table(program)
            vanished_websocket(program)
            pings_never_read(program)
            partial_frames(program)
        check("alive at the end", True, program.alive())
    finally:
        program.end()
        with open(os.path.join(work, "out.txt")) as log:
            text = log.read()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(text)
        for failure in failures:
            print("FAIL:", failure)
        sys.exit(1)
    print(f"http strict {mode}: every check passed")


main()
