#!/usr/bin/env python3
"""Types keys into a program on a pseudo-terminal.

    linenoise_pty.py TRANSCRIPT PROMPT KEYS... -- COMMAND...

Each KEYS argument (backslash escapes such as \\t, \\r and \\x04 allowed) is
typed once PROMPT has appeared in what the program wrote since the keys
before it. Everything the program wrote goes to TRANSCRIPT. The exit status
is the program's, or 2 when it does not get that far within a minute.
"""
import os
import pty
import select
import sys
import time

TIMEOUT_SECONDS = 60


def main():
    split = sys.argv.index("--")
    transcript, prompt = sys.argv[1], sys.argv[2].encode()
    chunks = [k.encode("latin-1").decode("unicode_escape").encode("latin-1") for k in sys.argv[3:split]]
    command = sys.argv[split + 1:]

    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)

    deadline = time.monotonic() + TIMEOUT_SECONDS
    written, fresh, ended = b"", b"", False

    def read_some():
        nonlocal written, fresh, ended
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            return
        try:
            data = os.read(fd, 4096)
        except OSError:
            data = b""
        if not data:
            ended = True
        written += data
        fresh += data

    for chunk in chunks:
        while prompt not in fresh and not ended and time.monotonic() < deadline:
            read_some()
        if prompt not in fresh:
            break
        fresh = b""
        os.write(fd, chunk)
    while not ended and time.monotonic() < deadline:
        read_some()
    with open(transcript, "wb") as out:
        out.write(written)
    if not ended:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        sys.stderr.write("the program did not finish; it wrote: %r\n" % written)
        return 2
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 2


if __name__ == "__main__":
    sys.exit(main())
