#!/usr/bin/env python3
"""Times pithyset's reindexing of a quote file, driven in a pseudo-terminal as
a sysop would drive it (from Enter on option 3 to the menu's return, after
the count is stored), against `wc -l` of the same file, in alternating pairs.

Usage: bench/reindex_in_terminal.py PITHYSET QUOTE_FILE [PAIRS]
The quote file's directory gets a PITHYDAY.CFG that names it.
"""
import os
import pty
import select
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pairs import report, run_seconds, warm  # noqa: E402


def read_until(fd, needle, timeout=120.0, also=None):
    """Reads the program's output until the bytes (or the other bytes) appear
    in it; gives the last of what was read."""
    seen = b""
    end = time.monotonic() + timeout
    while needle not in seen and (also is None or also not in seen):
        left = end - time.monotonic()
        if left <= 0:
            raise SystemExit("timed out waiting for %r" % needle)
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen = seen[-4096:] + chunk
    return seen


def drain_until_exit(fd, pid, timeout=600.0):
    end = time.monotonic() + timeout
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        if time.monotonic() > end:
            raise SystemExit("pithyset did not end")
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                os.read(fd, 65536)
            except OSError:
                pass


def reindex_seconds(pithyset, board):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(board)
        os.environ["TERM"] = "xterm"
        os.environ["LANG"] = "C.UTF-8"
        os.execv(pithyset, [pithyset])
    import fcntl
    import termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    read_until(fd, b"Press any key")
    # Keys typed before the border runs are thrown away: let it start.
    time.sleep(0.3)
    os.write(fd, b"x")
    read_until(fd, b">>")
    start = time.perf_counter()
    ran = run_nanoseconds(pid)
    os.write(fd, b"3\r")
    # A file of more quotes than QuoteCount holds ends with a notice that
    # waits for a key; a smaller one goes straight back to the menu.
    seen = read_until(fd, b">>", timeout=600.0, also=b"return to the menu")
    elapsed = time.perf_counter() - start
    ran = (run_nanoseconds(pid) - ran) / 1e9
    os.write(fd, b"x5\r" if b"return to the menu" in seen else b"5\r")
    status = drain_until_exit(fd, pid)
    os.close(fd)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("pithyset ended with status %d" % os.waitstatus_to_exitcode(status))
    return elapsed, ran


def run_nanoseconds(pid):
    """The processor time the process has had so far, to the nanosecond."""
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0])


def main():
    pithyset, quotes = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    board = os.path.dirname(quotes)
    record = bytearray(159)
    record[0:4] = b"\xAD\xDE\x00\xF0"
    record[4:44] = os.path.basename(quotes).encode().ljust(40, b" ")
    record[46] = ord("R")
    record[156:159] = b"YYY"
    with open(os.path.join(board, "PITHYDAY.CFG"), "wb") as f:
        f.write(record)
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    wc = []
    ours = []
    for i in range(pairs):
        warm(quotes)
        if i % 2 == 0:
            wc.append(run_seconds(["wc", "-l", quotes]))
            ours.append(reindex_seconds(pithyset, board))
        else:
            ours.append(reindex_seconds(pithyset, board))
            wc.append(run_seconds(["wc", "-l", quotes]))
    with open(os.path.join(board, "PITHYDAY.CFG"), "rb") as f:
        count = struct.unpack("<h", f.read()[44:46])[0]
    print("  stored QuoteCount: %d" % count)
    report("wc -l", "pithyset", wc, ours)


if __name__ == "__main__":
    main()
