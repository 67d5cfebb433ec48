#!/usr/bin/env bash
# `cmake --install` of this build into a scratch DESTDIR, checked as a sysop
# would use it: exactly the listed files under the chosen prefix; the installed
# pithyday run on a copy of the installed example board gives, byte for byte,
# what the build's own pithyday gives on the source's board; the installed
# pithyset starts; every manual page renders without a warning; the systemd
# units pass `systemd-analyze verify`; the cron example's command stays silent
# after a normal run and mails the log after a stop.
#
# Arguments: the build directory, the source directory, what to preload for
# the date (libfaketime, and on a 32-bit system its 64-bit clock), and the
# emulator that runs a cross build's programs (empty for a native build).
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
libfaketime=$3
emulator=${4:-}
# The command words before a program of the build.
read -ra emulated <<<"$emulator"
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d)
# shellcheck source=stale_faketime.sh
. "$(dirname "$0")/stale_faketime.sh"
remove_stale_faketime_files
trap 'rm -rf "$scratch"; remove_stale_faketime_files' EXIT
root=$scratch/root
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The files, under two prefixes in one DESTDIR: nothing may land outside them.
expected=$scratch/expected
for prefix in /usr/local /opt/pithyday; do
  DESTDIR=$root "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install --prefix $prefix"; }
  grep -v '^#' "$here/installed_files.txt" | sed "s|^\([0-7]*\) |\1 $prefix/|"
done | sort -k2 >"$expected"
(cd "$root" && find . ! -type d -printf '%m /%P\n') | sort -k2 >"$scratch/actual"
diff -u "$expected" "$scratch/actual" || fail "installed files and modes differ from installed_files.txt"

prefix=$root/usr/local
docs=$prefix/share/doc/pithyday
diff -r "$source/examples/board" "$docs/examples/board" || fail "the installed example board differs from examples/board"

# pithyday on a board at a fixed local time; the clock stands still, so that
# even a random quote is the same for both programs.
run_pithyday() { # program board name
  local status=0
  (cd "$2" && env "$(faketime_preload)" FAKETIME="2026-12-24 08:00:00" \
    PITHYDAY_SITE="The Example Board" "${emulated[@]}" "$1" </dev/null >"$scratch/$3.out" 2>"$scratch/$3.err") ||
    status=$?
  echo "$status" >"$scratch/$3.status"
}
cp -R "$docs/examples/board" "$scratch/installed-board"
cp -R "$source/examples/board" "$scratch/built-board"
run_pithyday "$prefix/bin/pithyday" "$scratch/installed-board" installed
run_pithyday "$build/pithyday" "$scratch/built-board" built
[ "$(cat "$scratch/installed.status")" = 0 ] ||
  fail "installed pithyday: exit status $(cat "$scratch/installed.status"): $(cat "$scratch/installed.err")"
for stream in out err status; do
  cmp "$scratch/built.$stream" "$scratch/installed.$stream" || fail "installed pithyday: $stream differs from the build's"
done
for written in WELCOME.BBS NEWS.BBS LOGON.ANS; do
  [ -s "$scratch/installed-board/$written" ] || fail "installed pithyday did not write $written"
done
diff -r "$scratch/built-board" "$scratch/installed-board" || fail "the boards differ after the two runs"

# Without a terminal pithyset says so and stops, as the build's does.
for program in "$build/pithyset" "$prefix/bin/pithyset"; do
  status=0
  (cd "$scratch" && "${emulated[@]}" "$program" </dev/null >/dev/null 2>"$scratch/pithyset.err") || status=$?
  echo "$status $(cat "$scratch/pithyset.err")"
done >"$scratch/pithyset.both"
[ "$(sort -u "$scratch/pithyset.both" | wc -l)" = 1 ] || fail "installed pithyset differs: $(cat "$scratch/pithyset.both")"
grep -q '^1 ' "$scratch/pithyset.both" || fail "pithyset without a terminal: $(cat "$scratch/pithyset.both")"

# Manual pages: groff with all warnings, and man as lintian runs it.
for page in "$prefix"/share/man/man*/*; do
  name=${page#"$prefix"/}
  LC_ALL=C.UTF-8 groff -ww -t -man -Tutf8 -P-cbou "$page" >"$scratch/page.txt" 2>"$scratch/page.err" ||
    fail "$name: groff failed"
  [ ! -s "$scratch/page.err" ] || fail "$name: groff: $(cat "$scratch/page.err")"
  grep -q '^NAME$' "$scratch/page.txt" || fail "$name: no NAME section rendered"
  if command -v man >/dev/null; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$scratch/page.err" ||
      fail "$name: man failed"
    [ ! -s "$scratch/page.err" ] || fail "$name: man: $(cat "$scratch/page.err")"
  fi
done

# The units, put where the README says, verified against the installed
# programs and manual pages. systemd-analyze needs the system's own units
# under the root too.
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$root/etc/systemd/system" "$root/usr/lib/systemd/system"
  cp "$docs"/pithyday@.service "$docs"/pithyday@.timer "$root/etc/systemd/system/"
  for units in /usr/lib/systemd/system /lib/systemd/system; do
    if [ -f "$units/timers.target" ]; then
      cp -R "$units/." "$root/usr/lib/systemd/system/"
      break
    fi
  done
  if ! (cd "$scratch" && MANPATH=$prefix/share/man systemd-analyze verify --root="$root" \
    pithyday@srv-bbs.service pithyday@srv-bbs.timer) >"$scratch/verify.log" 2>&1 ||
    [ -s "$scratch/verify.log" ]; then
    fail "systemd-analyze verify: $(cat "$scratch/verify.log")"
  fi
else
  fail "systemd-analyze is missing (scripts/install-deps installs systemd)"
fi

# The cron example's command, with the board moved to the scratch folder and
# the installed programs first on the PATH, as its PATH line puts them. For
# each exit status: the log holds what a direct run prints on both outputs,
# and cron's mail is empty, or the status line and the log.
cron_command=$(grep -E '^[0-9*]' "$docs/crontab.example" | sed -E 's/^([^ ]+ +){6}//')
# cron's shell finds pithyday on the PATH; a cross build's through a
# pithyday of its own there that starts the installed one under the
# emulator.
cron_path=$prefix/bin
if [ -n "$emulator" ]; then
  cron_path=$scratch/emulated-bin
  mkdir "$cron_path"
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$emulator" "$prefix/bin/pithyday" >"$cron_path/pithyday"
  chmod +x "$cron_path/pithyday"
fi
for case in "0 as installed" "1 empty target list" "2 no quote file"; do
  want=${case%% *}
  board=$scratch/cron-$want
  twin=$scratch/direct-$want
  cp -R "$docs/examples/board" "$board"
  case $want in
    1) : >"$board/PITHYDAY.FIL" ;;
    2) rm "$board/QUOTES.TXT" ;;
  esac
  cp -R "$board" "$twin"
  run_pithyday "$prefix/bin/pithyday" "$twin" "direct-$want"
  [ "$(cat "$scratch/direct-$want.status")" = "$want" ] ||
    fail "cron case '$case': a direct run ends with status $(cat "$scratch/direct-$want.status")"
  status=0
  env PATH="$cron_path:/usr/bin:/bin" "$(faketime_preload)" FAKETIME="2026-12-24 08:00:00" \
    PITHYDAY_SITE="The Example Board" sh -c "${cron_command//\/srv\/bbs/$board}" \
    >"$scratch/mail" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "cron case '$case': the command ends with status $status"
  # The fault report's line of figures holds addresses and free memory, which
  # differ from run to run.
  cat "$scratch/direct-$want.out" "$scratch/direct-$want.err" | grep -av ' C\$: ' >"$scratch/want-log" || true
  grep -av ' C\$: ' "$board/PITHYDAY.LOG" >"$scratch/log" || true
  cmp "$scratch/want-log" "$scratch/log" || fail "cron case '$case': PITHYDAY.LOG is not the run's output"
  if [ "$want" = 0 ]; then
    : >"$scratch/want-mail"
  else
    { echo "pithyday in $board: exit status $want" && cat "$board/PITHYDAY.LOG"; } >"$scratch/want-mail"
  fi
  cmp "$scratch/want-mail" "$scratch/mail" || fail "cron case '$case': the mail is: $(cat "$scratch/mail")"
done
[ -s "$scratch/direct-2.err" ] || fail "cron case 2: the fault report is missing"

if [ "$failures" -ne 0 ]; then
  echo "install test: $failures checks failed" >&2
  exit 1
fi
echo "install test: every check passed"
