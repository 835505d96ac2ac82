#!/usr/bin/env python3
"""Runs a command on a pseudo-terminal and prints what the terminal received.

    onpty.py KEYS COMMAND [ARG...]

Each byte of KEYS is typed once the program has been quiet for a moment (it
waits at a question then).  The terminal's own line ends (CR LF for a line
feed) are folded back to LF; every other byte is printed as received.  The
program's exit status follows on a line of its own.
"""
import os
import pty
import select
import sys
import time


def main():
    keys = sys.argv[1].encode()
    cmd = sys.argv[2:]
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(cmd[0], cmd)
    out = bytearray()
    quiet = 0.3
    deadline = time.monotonic() + 20
    last = time.monotonic()
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            out += data
            last = time.monotonic()
        elif keys and time.monotonic() - last > quiet:
            os.write(fd, keys[:1])
            keys = keys[1:]
            last = time.monotonic()
    _, status = os.waitpid(pid, 0)
    sys.stdout.buffer.write(bytes(out).replace(b"\r\n", b"\n"))
    sys.stdout.buffer.write(b"[exit %d]\n" % os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
