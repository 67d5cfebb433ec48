#!/usr/bin/env python3
"""Times a command against a baseline on the same input, in alternating pairs,
and prints the medians and the spread of the ratio.

Usage: bench/pairs.py PAIRS DIR WARM_FILE -- BASELINE... -- COMMAND...

Both run in DIR with standard output thrown away; the command must exit 0.
Before each pair the file WARM_FILE is read through, so that both find it in
the page cache. On a shared, busy machine one run can take twice another:
alternating keeps slow spells from falling on one side only, and the ratio of
each pair is taken, then the median of those. The processor time of each
(user and system) is shown beside the wall time: a busy machine stretches the
wall time of both by the share of the processor they get, much less their
processor time.
"""
import os
import statistics
import sys
import time


def run_seconds(argv):
    """Wall and processor seconds of one run."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s ended with status %d" % (argv[0], os.waitstatus_to_exitcode(status)))
    return elapsed, usage.ru_utime + usage.ru_stime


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
    base_runs, runs = [], []
    for i in range(pairs):
        warm(warm_file)
        # Which of the two goes first alternates as well.
        if i % 2 == 0:
            base_runs.append(run_seconds(baseline))
            runs.append(run_seconds(command))
        else:
            runs.append(run_seconds(command))
            base_runs.append(run_seconds(baseline))
    report(os.path.basename(baseline[0]), os.path.basename(command[0]), base_runs, runs)


def report(base_name, name, base_runs, runs):
    """Prints wall and processor times of (wall, processor) pairs."""
    for what, k in (("wall", 0), ("processor", 1)):
        base = [r[k] for r in base_runs]
        ours = [r[k] for r in runs]
        ratios = [o / b for o, b in zip(ours, base)]
        print("  %s time:" % what)
        print("    %-10s %s s" % (base_name, summary(base)))
        print("    %-10s %s s" % (name, summary(ours)))
        print("    ratio      %s  (%d pairs)" % (summary(ratios), len(ratios)))


if __name__ == "__main__":
    main()
