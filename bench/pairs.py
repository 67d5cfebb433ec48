#!/usr/bin/env python3
"""Times a command against a baseline on the same input, in alternating pairs,
and prints the medians and the spread of the ratio.

Usage: bench/pairs.py PAIRS DIR WARM_FILE -- BASELINE... -- COMMAND...

Both run in DIR with standard output thrown away; the command must exit 0.
Before each pair the file WARM_FILE is read through, so that both find it in
the page cache. On a shared, busy machine one run can take twice another:
alternating keeps slow spells from falling on one side only, and the ratio of
each pair is taken, then the median of those.
"""
import os
import statistics
import sys
import time


def run_seconds(argv):
    devnull = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s ended with status %d" % (argv[0], os.waitstatus_to_exitcode(status)))
    return elapsed


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 20):
            pass


def summary(values):
    q = statistics.quantiles(values, n=4) if len(values) >= 2 else [values[0]] * 3
    return "median %.3f, quartiles %.3f..%.3f, range %.3f..%.3f" % (
        statistics.median(values), q[0], q[2], min(values), max(values))


def main():
    pairs, cwd, warm_file = int(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    rest = sys.argv[4:]
    if rest[:1] != ["--"] or "--" not in rest[1:]:
        raise SystemExit(__doc__)
    split = rest.index("--", 1)
    baseline, command = rest[1:split], rest[split + 1:]
    os.chdir(cwd)
    base_times, times = [], []
    for i in range(pairs):
        warm(warm_file)
        # Which of the two goes first alternates as well.
        if i % 2 == 0:
            base_times.append(run_seconds(baseline))
            times.append(run_seconds(command))
        else:
            times.append(run_seconds(command))
            base_times.append(run_seconds(baseline))
    ratios = [t / b for t, b in zip(times, base_times)]
    print("  %-10s %s s" % (os.path.basename(baseline[0]), summary(base_times)))
    print("  %-10s %s s" % (os.path.basename(command[0]), summary(times)))
    print("  ratio      %s  (%d pairs)" % (summary(ratios), pairs))


if __name__ == "__main__":
    main()
