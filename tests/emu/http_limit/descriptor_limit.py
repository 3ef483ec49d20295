#!/usr/bin/python3
"""The HTTP server with every descriptor taken: 400 connections held open
(each with a body byte still to come) and 40 more queued on the listener.
The server must wait for descriptors rather than spin on the failing accept
(under 5% of a core, from its threads' processor time over a wall window),
serve the connections it holds, and take the queued ones once descriptors
are freed.
  descriptor_limit.py SERVER"""
import os
import resource
import select
import socket
import subprocess
import sys
import time

HELD, QUEUED = 400, 40
HEAD = b"GET /held HTTP/1.1\r\nHost: localhost\r\nContent-Length: 1\r\n\r\n"
ANSWER = b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nheld"


def is_answer(reply):
    """The reply, its Date line (which says when it was made) aside, is the answer."""
    if reply is None:
        return False
    lines = reply.split(b"\r\n")
    return b"\r\n".join(line for line in lines if not line.startswith(b"Date: ")) == ANSWER


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def open_descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def cpu_seconds(pid):
    ticks = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        ticks += int(fields[11]) + int(fields[12])  # utime, stime
    return ticks / os.sysconf("SC_CLK_TCK")


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"FAIL: {what}")
        time.sleep(0.01)


def collect(connections, replies, want, seconds=120):
    """Reads until want connections have answered; returns how many have."""
    deadline = time.monotonic() + seconds
    done = lambda: sum(1 for c in connections if is_answer(replies.get(c)))
    while done() < want and time.monotonic() < deadline:
        waiting = [c for c in connections if not is_answer(replies.get(c))]
        ready, _, _ = select.select(waiting, [], [], 0.5)
        for c in ready:
            data = c.recv(65536)
            replies[c] = replies.get(c, b"") + (data or b"<closed>")
    return done()


port = free_port()
server = subprocess.Popen([sys.argv[1], str(port)])
connections = []
try:
    def answers():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                s.sendall(b"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n")
                return is_answer(s.recv(100))
        except OSError:
            return False
    wait_for(answers, 60, "the server did not answer")

    limit = open_descriptors(server.pid) + HELD
    _, hard = resource.prlimit(server.pid, resource.RLIMIT_NOFILE)
    resource.prlimit(server.pid, resource.RLIMIT_NOFILE, (limit, hard))
    for _ in range(HELD + QUEUED):
        c = socket.create_connection(("127.0.0.1", port))
        c.sendall(HEAD)
        connections.append(c)
    wait_for(lambda: open_descriptors(server.pid) == limit, 60, "the server did not take its descriptors")

    start, used = time.monotonic(), cpu_seconds(server.pid)
    time.sleep(2)
    used = cpu_seconds(server.pid) - used
    window = time.monotonic() - start
    if used / window >= 0.05:
        sys.exit(f"FAIL: the server took {used:.2f} s of processor time in {window:.2f} s at the limit")
    if open_descriptors(server.pid) != limit:
        sys.exit("FAIL: the server's descriptors changed at the limit")

    # the connections it holds are served at the limit
    replies = {}
    for c in connections:
        c.sendall(b"x")
    answered = collect(connections, replies, HELD)
    if answered < HELD:
        sys.exit(f"FAIL: {answered} of the {HELD} held connections were answered")

    # freed descriptors let the queued connections in
    for c in [c for c in connections if is_answer(replies.get(c))][:100]:
        connections.remove(c)
        c.close()
    left = len(connections)
    answered = collect(connections, replies, left)
    if answered < left:
        sys.exit(f"FAIL: {answered} of the {left} connections left were answered")
    print(f"descriptor limit: {used / window * 100:.1f}% of a core at the limit; every connection answered")
finally:
    for c in connections:
        c.close()
    server.terminate()
    server.wait()
