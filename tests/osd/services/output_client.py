#!/usr/bin/env python3
"""Clients of the output server of a running vexo: the start line, the
requests and the lines they bring, and the closing line.

usage: output_client.py STATE_DIR DONE_FILE   (vexo is already starting beside it)

DONE_FILE is made once every request is made, and the run is then ended.
"""
import os
import socket
import sys
import time

PORT = 8000
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


def connect():
    deadline = time.time() + 60
    while True:
        try:
            return socket.create_connection(("127.0.0.1", PORT), timeout=60)
        except OSError:
            if time.time() > deadline:
                raise
            time.sleep(0.1)


def read_exactly(sock, count, timeout=60):
    sock.settimeout(timeout)
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            break
        data += chunk
    return data


def nothing_arrives(sock, wait=0.5):
    sock.settimeout(wait)
    try:
        return sock.recv(100) == b"" and False
    except socket.timeout:
        return True


def main():
    state_dir, done_file = sys.argv[1], sys.argv[2]
    first = connect()
    second = connect()
    for client in (first, second):
        start = read_exactly(client, 22)
        if start != b"vexo_start = ___empty\r":
            fail("start line %r" % start)

    # a pause asked for while the machine is still starting is ignored (the
    # server pauses only a running machine, and the start-up screens already
    # run frames), so the first client asks again until the line comes
    deadline = time.time() + 60
    while True:
        first.sendall(b"vexo_message = 0,1\r\n")
        first.settimeout(0.5)
        try:
            head = first.recv(1)
            break
        except socket.timeout:
            if time.time() > deadline:
                head = b""
                break
    lines = {first: head + read_exactly(first, 10 - len(head)) if head else b"",
             second: read_exactly(second, 10)}
    for client in (first, second):
        line = lines[client]
        if line != b"pause = 1\r":
            fail("pause brought %r" % line)
    first.sendall(b"vexo_message = 0,0\r\n")
    for client in (first, second):
        line = read_exactly(client, 10)
        if line != b"pause = 0\r":
            fail("resume brought %r" % line)

    # ignored requests leave the connection open and working
    for request in (b"VEXO_MESSAGE = 0,1\r\n", b"vexo_message = 2,1\r\n"):
        second.sendall(request)
        if not nothing_arrives(second):
            fail("%r brought an answer" % request)

    second.sendall(b"vexo_message = 1,1\r\n")
    saved = os.path.join(state_dir, "___empty", "auto.sta")
    deadline = time.time() + 60
    while not os.path.exists(saved) and time.time() < deadline:
        time.sleep(0.1)
    if not os.path.exists(saved):
        fail("saving made no %s (%s)" % (saved, os.listdir(state_dir)))
    second.sendall(b"vexo_message = 1,0\r\n")
    open(done_file, "w").close()

    for client in (first, second):
        rest = read_exactly(client, 100, timeout=60)
        if rest != b"vexo_stop = 1\r":
            fail("closing brought %r" % rest)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
