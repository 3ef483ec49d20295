#!/usr/bin/env python3
"""Types keys into a program on a pseudo-terminal.

    linenoise_pty.py TRANSCRIPT PROMPT KEYS... -- COMMAND...

Each KEYS argument (backslash escapes such as \\t, \\r and \\x04 allowed) is
typed in turn. The first, and each that follows keys ending in a carriage
return, waits until PROMPT has appeared at the start of a new line in what
the program wrote since and the terminal has left its own line editing
(which would take keys typed before the editor reads them one by one). Everything the program wrote goes to TRANSCRIPT. The exit
status is the program's, or 2 when it does not get that far within a
minute.
"""
import os
import pty
import select
import sys
import termios
import time

TIMEOUT_SECONDS = 60


def main():
    split = sys.argv.index("--")
    transcript, prompt = sys.argv[1], b"\n" + sys.argv[2].encode()
    chunks = [k.encode("latin-1").decode("unicode_escape").encode("latin-1") for k in sys.argv[3:split]]
    command = sys.argv[split + 1:]

    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)

    deadline = time.monotonic() + TIMEOUT_SECONDS
    written, fresh, ended = b"", b"", False

    def read_some(wait):
        nonlocal written, fresh, ended
        ready, _, _ = select.select([fd], [], [], max(0.0, min(wait, deadline - time.monotonic())))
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

    def keys_one_by_one():
        try:
            return not (termios.tcgetattr(fd)[3] & termios.ICANON)
        except termios.error:
            return False

    for index, chunk in enumerate(chunks):
        if index == 0 or chunks[index - 1].endswith(b"\r"):
            while not (prompt in fresh and keys_one_by_one()) and not ended and time.monotonic() < deadline:
                # once the prompt is out, the terminal's mode is what changes
                read_some(0.01 if prompt in fresh else TIMEOUT_SECONDS)
            if not (prompt in fresh and keys_one_by_one()):
                break
            fresh = b""
        os.write(fd, chunk)
    while not ended and time.monotonic() < deadline:
        read_some(TIMEOUT_SECONDS)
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
