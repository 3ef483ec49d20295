#!/usr/bin/env python3
"""The far side of a pseudo-terminal test: opens the slave path in raw mode,
sends a fixed frame, reads four bytes and reports them on stdout, sends each
back plus one, then waits for a final 'Q' before it lets go of the slave."""
import os
import select
import sys
import tty

FRAME = bytes([0x01, 0x02, 0x03, 0x00, 0xff, 0x0d, 0x0a, 0x7f])


def read_exactly(fd, count, timeout=60.0):
    data = b''
    while len(data) < count:
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            raise SystemExit('timeout after %r' % data)
        data += os.read(fd, count - len(data))
    return data


def main():
    fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    os.write(fd, FRAME)
    got = read_exactly(fd, 4)
    print(got.hex(), flush=True)
    os.write(fd, bytes((b + 1) & 0xff for b in got))
    read_exactly(fd, 1)
    os.close(fd)


main()
