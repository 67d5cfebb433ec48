#!/usr/bin/env python3
"""Measures what pithyset's title screen costs while it waits for a key: the
processor time the program takes and the bytes it sends to the terminal over
a wait of SECONDS (default 10), in an 80x25 pseudo-terminal read as fast as
the program writes, as a local terminal emulator would.

Usage: bench/title_screen.py PITHYSET [SECONDS]
Runs in a scratch directory; nothing is created there, as the title screen
touches no file.
"""
import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time


def run_nanoseconds(pid):
    """The processor time the process has had so far, to the nanosecond."""
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0])


def read_for(fd, seconds, until=None):
    """Reads the program's output for the time given, or until the bytes
    appear in it; gives the count of bytes read and the last of them."""
    count = 0
    seen = b""
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0 or (until is not None and until in seen):
            return count, seen
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return count, seen
        if not chunk:
            return count, seen
        count += len(chunk)
        seen = seen[-4096:] + chunk


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    pithyset = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    board = tempfile.mkdtemp(prefix="pithy-title.")
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(board)
        os.environ["TERM"] = "xterm"
        os.environ["LANG"] = "C.UTF-8"
        os.execv(pithyset, [pithyset])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    read_for(fd, 10.0, until=b"Press any key to start")
    # The border runs from here on; the wait is measured from its start.
    ran = run_nanoseconds(pid)
    sent, _ = read_for(fd, seconds)
    ran = (run_nanoseconds(pid) - ran) / 1e9
    os.write(fd, b"x")
    read_for(fd, 10.0, until=b">>")
    os.write(fd, b"5\r")
    read_for(fd, 10.0)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    os.rmdir(board)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("pithyset ended with status %d" % os.waitstatus_to_exitcode(status))
    print("title screen, %.1f s waiting for a key:" % seconds)
    print("  processor time: %.3f s (%.1f%% of one processor)" % (ran, 100.0 * ran / seconds))
    print("  sent to the terminal: %d bytes (%.0f bytes/s)" % (sent, sent / seconds))


if __name__ == "__main__":
    main()
