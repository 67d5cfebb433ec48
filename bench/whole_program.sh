#!/usr/bin/env bash
# Whole-program figures of pithyday and pithyset against standard tools, on
# the same input, in alternating pairs (bench/pairs.py):
#   1. publishing the last complete quote of a 512 MB CR LF quote file,
#      against `wc -l` of that file (wall time ratio), and the publisher's
#      peak memory; for this build and for a portable one without the AVX2
#      scan, and for this build with both pinned to one processor. The file lives on a disk file system (the build directory's,
#      or BENCH_DIR), read from the disk into the page cache beforehand:
#      the case of a board's quote file, not tmpfs.
#   2. pithyset's reindexing of the same quote file, driven in a
#      pseudo-terminal, against `wc -l` (bench/reindex_in_terminal.py).
#   3. 1,000 targets of 8 KB screens, on tmpfs and on the disk file system,
#      against `cp` of the same files into one directory, and against the
#      same safe replacement done with `cp`, `sync` and `mv`
#      (bench/splicing.py).
# Usage: bench/whole_program.sh [path/to/pithyday] [size in MB] [pairs]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

pithyday=${1:-build-release/pithyday}
size_mb=${2:-512}
pairs=${3:-15}
if [ ! -x "$pithyday" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j 2 --target pithyday pithyset >/dev/null
  pithyday=build-release/pithyday
fi
pithyday=$(realpath "$pithyday")
build=$(dirname "$pithyday")
pithyset=$build/pithyset
if [ ! -x "$pithyset" ]; then
  cmake --build "$build" -j 2 --target pithyset >/dev/null
fi
# The same sources without the AVX2 scan, as a processor without AVX2 runs them.
portable=$build-portable
if [ ! -x "$portable/pithyday" ] || [ ! -x "$portable/pithyset" ] || [ "$portable/pithyday" -ot "$pithyday" ]; then
  cmake -S . -B "$portable" -DCMAKE_BUILD_TYPE=Release -DPITHY_AVX2=OFF -DPITHY_TESTS=OFF -DPITHY_BENCH=OFF >/dev/null
  cmake --build "$portable" -j 2 --target pithyday pithyset >/dev/null
fi

disk=${BENCH_DIR:-$build}
work=$(mktemp -d "$disk/pithybench.XXXXXX")
shm=/dev/shm
[ -w "$shm" ] || shm=/tmp
splice=$(mktemp -d "$shm/pithybench.XXXXXX")
trap 'rm -rf "$work" "$splice"' EXIT

echo "== machine =="
echo "command:    bench/whole_program.sh $* (in $root, at $(git rev-parse --short HEAD 2>/dev/null || echo '?'))"
echo "processor:  $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
echo "system:     $(uname -sr), $(awk '/MemTotal/ {printf "%.1f GB", $2 / 1048576}' /proc/meminfo) memory"
echo "load:       $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 minutes) before the runs"

echo "== quote search: ${size_mb} MB quote file =="
# A board in the directory whose quote file has the megabytes given, and
# whose configuration publishes its last complete quote.
make_board() {
  mkdir "$1"
  python3 - "$1/QUOTES.TXT" "$2" <<'PY'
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
  python3 - "$1" "$(cat "$1/QUOTES.TXT.count")" <<'PY'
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
}
make_board "$work/board" "$size_mb"
quotes=$work/board/QUOTES.TXT
count=$(cat "$quotes.count")
# A board's quote file was written long ago and comes into the page cache
# from the disk, by the system's read-ahead; a file just written stays in
# the pages its writing made. The file is written, put on the disk, dropped
# from the page cache and read back, as the board's would be.
sync "$quotes"
python3 -c 'import os, sys; fd = os.open(sys.argv[1], os.O_RDONLY); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)' "$quotes"
cat "$quotes" >/dev/null
fs_type=$(findmnt -n -o FSTYPE -T "$quotes" 2>/dev/null || stat -f -c %T "$quotes")
echo "file:       $quotes, $(stat -c %s "$quotes") bytes, $count quotes, file system $fs_type"
if command -v fincore >/dev/null; then
  echo "page cache: $(fincore -n -o RES,SIZE "$quotes" | tr -s ' ' | sed 's/^ //; s/ / of /') resident"
fi
if [ "$(stat -f -c %T "$quotes")" = tmpfs ]; then
  echo "warning: the quote file is on tmpfs, not on a disk file system"
fi
(cd "$work/board" && "$pithyday" >/dev/null)
grep -q "its first line" "$work/board/D.BBS" || { echo "the last quote was not published"; exit 1; }

# The same search in a quote file an eighth the size: the peak memory must
# not depend on the size.
small_mb=$(( size_mb / 8 > 0 ? size_mb / 8 : 1 ))
make_board "$work/small" "$small_mb"
peak() {  # the highest peak memory of three runs in the board, in KB
  local most=0 kb
  for _ in 1 2 3; do
    (cd "$2" && /usr/bin/time -f "%M" -o "$work/peak" "$1" >/dev/null)
    kb=$(cat "$work/peak")
    [ "$kb" -gt "$most" ] && most=$kb
  done
  echo "$most"
}
for variant in "$pithyday" "$portable/pithyday"; do
  if [ "$variant" = "$pithyday" ]; then echo "-- this build (AVX2 where the processor has it)"; else echo "-- portable build (no AVX2)"; fi
  python3 bench/pairs.py "$pairs" "$work/board" "$quotes" -- wc -l "$quotes" -- "$variant"
  echo "  peak memory of pithyday: $(peak "$variant" "$work/board") KB with ${size_mb} MB," \
    "$(peak "$variant" "$work/small") KB with ${small_mb} MB (goal: at most 8192, flat in the file size)"
done
# Both on one processor: what the search costs beside the line count when
# neither can spread its work (the reading is one thread; the system's
# read-ahead is not).
echo "-- this build, both pinned to processor 0 (taskset -c 0)"
taskset -c 0 python3 bench/pairs.py "$pairs" "$work/board" "$quotes" -- wc -l "$quotes" -- "$pithyday"
# The search reads its bytes with read, as wc -l does, and does more with
# each: a kernel copy and a scan, against a copy and a count of LFs.
echo "  goals: ratio median at most 1.5, portable at most 2.0, pinned as unpinned"

echo "== reindexing: the same ${size_mb} MB quote file, in a pseudo-terminal =="
echo "-- this build (AVX2 where the processor has it)"
python3 bench/reindex_in_terminal.py "$pithyset" "$quotes" "$pairs"
echo "-- portable build (no AVX2)"
python3 bench/reindex_in_terminal.py "$portable/pithyset" "$quotes" "$pairs"
echo "  goals: ratio median at most 1.5, portable at most 2.0"
echo "load:       $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 minutes) after the runs"
rm -f "$quotes" "$work/small/QUOTES.TXT"

# The splicing board: 1000 targets of 8 KB screens, each with its marker in
# the middle.
splice_board() {
  mkdir "$1/t" "$1/t/src" "$1/t/dst"
  python3 - "$1/t" <<'PY'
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
}

# On tmpfs, where what is left is the work per target, and on the disk file
# system, where boards live and every safe replacement waits for the disk.
mkdir "$work/splice"
for dir in "$splice" "$work/splice"; do
  echo "== splicing: 1000 targets of 8 KB, on $(findmnt -n -f -o FSTYPE -T "$dir" 2>/dev/null || stat -f -c %T "$dir") =="
  splice_board "$dir"
  python3 bench/splicing.py "$pairs" "$dir" "$pithyday"
  [ "$(ls "$dir/t/dst" | wc -l)" -eq 1000 ] || { echo "not every target was written"; exit 1; }
  [ "$(ls "$dir/cp" | wc -l)" -eq 1000 ] && [ -z "$(ls "$dir/stage")" ] || { echo "the tools did not copy every file"; exit 1; }
done
