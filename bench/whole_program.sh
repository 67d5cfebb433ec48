#!/usr/bin/env bash
# Whole-program figures of pithyday against standard tools, on the same input
# in the same run:
#   1. publishing the last complete quote of a 512 MB quote file, against
#      `wc -l` of that file (wall time ratio), and the publisher's peak memory;
#   2. 1,000 targets of 8 KB screens on tmpfs, against `cp` of the same files
#      into one directory.
#   3. pithyset's reindexing of the same quote file, driven in a
#      pseudo-terminal, against `wc -l` (bench/reindex_in_terminal.py).
# Usage: bench/whole_program.sh [path/to/pithyday] [size in MB]
set -euo pipefail
cd "$(dirname "$0")/.."

pithyday=${1:-build-release/pithyday}
size_mb=${2:-512}
if [ ! -x "$pithyday" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target pithyday >/dev/null
  pithyday=build-release/pithyday
fi
pithyday=$(realpath "$pithyday")
pithyset=$(dirname "$pithyday")/pithyset
if [ ! -x "$pithyset" ]; then
  cmake --build "$(dirname "$pithyday")" -j "$(nproc)" --target pithyset >/dev/null
fi

base=/dev/shm
[ -w "$base" ] || base=/tmp
work=$(mktemp -d "$base/pithybench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Best wall time of five runs, in seconds; the peak memory of the last run
# (KB) goes to $work/peak.
best_of_five() {
  local best="" t start
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/peak" "$@" >/dev/null 2>&1 || true
    t=$(( $(date +%s%N) - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk "BEGIN{printf \"%.3f\", $best / 1e9}"
}

echo "== quote search: ${size_mb} MB quote file =="
mkdir "$work/board"
python3 - "$work/board/QUOTES.TXT" "$size_mb" <<'PY'
import sys
path, mb = sys.argv[1], int(sys.argv[2])
quote = (b"A quote of the day, its first line, about as long as most are.\r\n"
         b"Its second line, a little shorter.\r\n"
         b"  -- Its author\r\n\r\n")
block = quote * (1 << 20 // len(quote) + 1)
target = mb << 20
count = 0
with open(path, "wb") as f:
    written = 0
    while written + len(block) <= target:
        f.write(block); written += len(block); count += len(block) // len(quote)
    while written + len(quote) <= target:
        f.write(quote); written += len(quote); count += 1
    f.write(b"An unfinished last quote\r\n")
with open(path + ".count", "w") as f:
    f.write(str(count))
PY
count=$(cat "$work/board/QUOTES.TXT.count")
python3 - "$work/board" "$count" <<'PY'
import struct, sys
board, count = sys.argv[1], int(sys.argv[2])
rec = bytearray(159)
rec[0:4] = b"\xAD\xDE\x00\xF0"
rec[4:44] = b"QUOTES.TXT".ljust(40, b" ")
rec[46] = ord("s")          # publish the stored number, store nothing
rec[152:156] = struct.pack("<i", count)
rec[156:159] = b"YYY"
open(board + "/PITHYDAY.CFG", "wb").write(bytes(rec))
open(board + "/S.SRC", "wb").write(b"[QUOTE]\r\n")
open(board + "/PITHYDAY.FIL", "wb").write(b"S.SRC,D.BBS,[QUOTE],0\r\n")
PY
cat "$work/board/QUOTES.TXT" >/dev/null
wc_time=$(best_of_five wc -l "$work/board/QUOTES.TXT")
pd_time=$(cd "$work/board" && best_of_five "$pithyday")
pd_peak=$(cat "$work/peak")
grep -q "its first line" "$work/board/D.BBS" || { echo "the last quote was not published"; exit 1; }
echo "quotes: $count"
echo "wc -l:    ${wc_time} s"
echo "pithyday: ${pd_time} s, peak memory ${pd_peak} KB"
awk "BEGIN{printf \"ratio pithyday / wc -l: %.2f (goal: at most 1.5); peak memory %.1f MB (goal: at most 8)\n\", $pd_time / ($wc_time > 0 ? $wc_time : 0.001), $pd_peak / 1024}"

echo "== reindexing: the same ${size_mb} MB quote file, in a pseudo-terminal =="
python3 bench/reindex_in_terminal.py "$pithyset" "$work/board/QUOTES.TXT"
rm -f "$work/board/QUOTES.TXT"

echo "== splicing: 1000 targets of 8 KB =="
mkdir "$work/t" "$work/t/src" "$work/t/dst" "$work/cp"
python3 - "$work/t" <<'PY'
import sys
t = sys.argv[1]
line = b"A line of the board's screen, filled out to a usual width ......\r\n"
body = line * (8192 // len(line))
targets = []
for i in range(1000):
    half = len(body) // 2
    open(f"{t}/src/S{i}.SRC", "wb").write(body[:half] + b"[QUOTE]\r\n" + body[half:])
    targets.append(f"src/S{i}.SRC,dst/D{i}.BBS,[QUOTE],2\r\n".encode())
open(f"{t}/PITHYDAY.FIL", "wb").write(b"".join(targets))
open(f"{t}/QUOTES.TXT", "wb").write(b"Be kind.\r\n\r\n")
rec = bytearray(159)
rec[0:4] = b"\xAD\xDE\x00\xF0"
rec[4:44] = b"QUOTES.TXT".ljust(40, b" ")
rec[46] = ord("s")
rec[152:156] = (1).to_bytes(4, "little")
rec[156:159] = b"YYY"
open(f"{t}/PITHYDAY.CFG", "wb").write(bytes(rec))
PY
cp_time=$(best_of_five cp -r "$work/t/src/." "$work/cp/")
pd_time=$(cd "$work/t" && best_of_five "$pithyday")
[ "$(ls "$work/t/dst" | wc -l)" -eq 1000 ] || { echo "not every target was written"; exit 1; }
echo "cp:       ${cp_time} s"
echo "pithyday: ${pd_time} s"
awk "BEGIN{printf \"ratio pithyday / cp: %.2f (goal: at most 2)\n\", $pd_time / ($cp_time > 0 ? $cp_time : 0.001)}"
