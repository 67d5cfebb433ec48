#!/usr/bin/env python3
"""Times pithyday's splicing of a board against standard tools copying the
same source files, in rounds that take the three in turn:

  cp              `cp -r` of the sources into one directory: each file
                  rewritten in place, its bytes left in the page cache;
  cp + sync + mv  the safe replacement that pithyday does, with standard
                  tools: new files beside the destinations, each put on the
                  disk (fsync), then renamed over the old ones;
  pithyday        a run of the board.

Usage: bench/splicing.py ROUNDS DIR PITHYDAY

DIR holds the board in DIR/t (sources in DIR/t/src); the tools write into
DIR/cp. What a run left for the disk is written out before the next one,
outside its timing, so that no run pays for another's. Prints wall and
processor times and the median ratios of wall time, with their goals.
"""
import os
import statistics
import subprocess
import sys

from pairs import report, run_seconds

SAFE_COPY = ('mkdir -p "$1/stage" && cp -r "$1/t/src/." "$1/stage/" && sync "$1"/stage/* && '
             'mv -f "$1"/stage/* "$1/cp/"')


def file_system(path):
    found = subprocess.run(["findmnt", "-n", "-f", "-o", "FSTYPE", "-T", path], capture_output=True, text=True)
    return found.stdout.strip() or "unknown"


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    rounds, work, pithyday = int(sys.argv[1]), os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    commands = {
        "cp": ["cp", "-r", work + "/t/src/.", work + "/cp/"],
        "cp+sync+mv": ["sh", "-c", SAFE_COPY, "sh", work],
        "pithyday": [pithyday],
    }
    os.makedirs(work + "/cp", exist_ok=True)
    os.chdir(work + "/t")
    runs = {name: [] for name in commands}
    names = list(commands)
    for i in range(rounds):
        # Which goes first turns round as well.
        for name in names[i % 3:] + names[:i % 3]:
            os.sync()
            runs[name].append(run_seconds(commands[name]))
    for tool in ("cp", "cp+sync+mv"):
        print("-- against %s" % tool)
        report(tool, "pithyday", runs[tool], runs["pithyday"])

    def ratio(tool):
        return statistics.median(p[0] / t[0] for p, t in zip(runs["pithyday"], runs[tool]))

    # On tmpfs an fsync costs nothing: what is left is the work per target.
    # On a disk each destination is in place before the next target is read,
    # while the tools take each step for all files at once.
    if file_system(work) == "tmpfs":
        plain_goal = "at most 2: an fsync costs nothing on tmpfs"
        safe_goal = "at most 1: the same safe work in one program"
    else:
        plain_goal = "none: cp waits for no disk, a safe replacement for one fsync per file"
        safe_goal = "at most 2.5: each destination is in place before the next, the tools take each step for all"
    print("ratio pithyday / cp: %.2f (goal: %s)" % (ratio("cp"), plain_goal))
    print("ratio pithyday / cp + sync + mv: %.2f (goal: %s)" % (ratio("cp+sync+mv"), safe_goal))


if __name__ == "__main__":
    main()
