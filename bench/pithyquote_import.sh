#!/usr/bin/env bash
# Throughput of `pithyquote import` on a generated fortune collection, plain
# ASCII and with UTF-8 punctuation, in MB/s of input (best of five runs), and
# its peak memory on a collection ten times smaller: the text is streamed, so
# only the 8-byte digests of the distinct quotes grow with the input.
# Usage: bench/pithyquote_import.sh [path/to/pithyquote] [size in MB]
set -euo pipefail
cd "$(dirname "$0")/.."

pithyquote=${1:-build-release/pithyquote}
size_mb=${2:-100}
if [ ! -x "$pithyquote" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j 2 --target pithyquote >/dev/null
  pithyquote=build-release/pithyquote
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pithyquotebench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A collection of distinct quotes of one to four lines and an attribution
# indented by tabs, as fortune files have them; utf8=1 puts curly quotes, a
# dash and an ellipsis in every quote.
generate() {
  python3 - "$1" "$2" "$3" <<'PY'
import random, sys
path, size, utf8 = sys.argv[1], int(sys.argv[2]) * 1000 * 1000, sys.argv[3] == "1"
words = ("the of a to in is you that it he was for on are as with his they at be this from "
         "have or by one had not but what all were when we there can an your which their said "
         "if do will each about how up out them then she many some so these would other into "
         "has more her two like him see time could no make than first been its who now people "
         "modem sysop caller board door file quote night message upload download baud").split()
rng = random.Random(437)
out = []
written = n = 0
while written < size:
    n += 1
    lines = []
    for _ in range(rng.randint(1, 4)):
        line = " ".join(rng.choice(words) for _ in range(rng.randint(5, 11)))
        lines.append(line[0].upper() + line[1:])
    if utf8:
        lines[0] = "\u201c" + lines[0] + "\u2026\u201d \u2014 so it goes"
    lines[-1] += " (%d)." % n
    lines.append("\t\t-- Author number %d" % (n % 997))
    text = "\n".join(lines) + "\n%\n"
    out.append(text)
    written += len(text.encode())
    if len(out) >= 10000:
        with open(path, "a", encoding="utf-8") as f:
            f.write("".join(out))
        out = []
with open(path, "a", encoding="utf-8") as f:
    f.write("".join(out))
PY
}

best_rate() {
  local file=$1 best="" t start bytes
  bytes=$(stat -c %s "$file")
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$pithyquote" import "$file" >/dev/null 2>"$work/summary"
    t=$(( $(date +%s%N) - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v b="$bytes" -v t="$best" 'BEGIN { printf "%.0f MB/s (%.1f MB in %.3f s)", b / t * 1000, b / 1e6, t / 1e9 }'
}

peak_kb() {
  /usr/bin/time -f "%M" -o "$work/peak" "$pithyquote" import "$1" >/dev/null 2>/dev/null
  cat "$work/peak"
}

generate "$work/ascii" "$size_mb" 0
generate "$work/utf8" "$size_mb" 1
generate "$work/small" "$(( size_mb / 10 > 0 ? size_mb / 10 : 1 ))" 0

echo "import, ASCII:  $(best_rate "$work/ascii")"
sed 's/^/  /' "$work/summary"
echo "import, UTF-8:  $(best_rate "$work/utf8")"
sed 's/^/  /' "$work/summary"
echo "peak memory: $(peak_kb "$work/small") KB for $(( size_mb / 10 )) MB, $(peak_kb "$work/ascii") KB for $size_mb MB"
