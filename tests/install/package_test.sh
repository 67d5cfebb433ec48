#!/usr/bin/env bash
# The packages that cpack makes from this build, checked as a Debian sysop's
# tools see them: the Debian package holds exactly the installed files (under
# usr/, manual pages compressed, a changelog.Debian.gz), owned by root, with
# the control fields filled in and the library dependencies computed; its
# pithyday runs on its example board as the build's does; lintian finds no
# error. The tar archive holds the installed files as they are.
#
# Arguments: the build directory, the project version, what to preload for
# the date (libfaketime, and on a 32-bit system its 64-bit clock), the
# multiarch triplet the build was made for (aarch64-linux-gnu), and the
# emulator that runs a cross build's programs (empty for a native build).
# Exit status 77 (skipped) when lintian is not installed, after every other
# check has passed.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
libfaketime=$3
triplet=$4
emulator=${5:-}
# The command words before a program of the build.
read -ra emulated <<<"$emulator"
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d)
# shellcheck source=stale_faketime.sh
. "$(dirname "$0")/stale_faketime.sh"
remove_stale_faketime_files
trap 'rm -rf "$scratch"; remove_stale_faketime_files' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! "${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
# The Debian architecture of the build's processor, which a cross build
# does not share with this machine.
arch=$(dpkg-architecture -t"$triplet" -qDEB_HOST_ARCH 2>/dev/null)
deb=$scratch/packages/pithyday_${version}-1_${arch}.deb
tgz=$scratch/packages/pithyday-${version}-Linux-${arch}.tar.gz
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch/packages")"
[ -f "$tgz" ] || fail "no $(basename "$tgz"): $(ls "$scratch/packages")"

listed() { grep -v '^#' "$here/installed_files.txt"; }

# The Debian package's files: modes as a number, owners, names.
{
  listed | sed -E 's| (share/man/.*)$| \1.gz|; s|^([0-7]+) |\1 root/root usr/|'
  echo "644 root/root usr/share/doc/pithyday/changelog.Debian.gz"
} | sort -k3 >"$scratch/want-deb"
dpkg-deb -c "$deb" | awk '
  function octal(perm,   i, n, digit) {
    n = ""
    for (i = 2; i <= 10; i += 3) {
      digit = (substr(perm, i, 1) != "-") * 4 + (substr(perm, i + 1, 1) != "-") * 2 + (substr(perm, i + 2, 1) != "-")
      n = n digit
    }
    return n
  }
  { name = $6; sub(/^\.\//, "", name) }
  /^d/ { if ($1 != "drwxr-xr-x" || $2 != "root/root") print "bad directory: " $0 > "/dev/stderr"; next }
  { print octal($1), $2, name }' | sort -k3 >"$scratch/deb-files" 2>"$scratch/deb-dirs"
diff -u "$scratch/want-deb" "$scratch/deb-files" || fail "the Debian package's files differ from installed_files.txt"
[ ! -s "$scratch/deb-dirs" ] || fail "$(cat "$scratch/deb-dirs")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pithyday ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = comm ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ "$(field Description)" == "quote of the day for bulletin-board screens"$'\n'* ]] ||
  fail "Description: $(field Description)"
# The libraries come from the programs themselves; adduser from the script
# that makes the job's user.
depends=$(field Depends)
for needed in adduser 'libc6 (>= ' 'libstdc++6 (>= '; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

# What the package unpacks to: the stripped programs still do the job.
dpkg-deb -x "$deb" "$scratch/deb"
mkdir "$scratch/deb-board" "$scratch/build-board"
cp -R "$scratch/deb/usr/share/doc/pithyday/examples/board/." "$scratch/deb-board"
cp -R "$scratch/deb/usr/share/doc/pithyday/examples/board/." "$scratch/build-board"
for run in "deb $scratch/deb/usr/bin/pithyday" "build $build/pithyday"; do
  name=${run%% *}
  status=0
  (cd "$scratch/$name-board" && env "$(faketime_preload)" FAKETIME="2026-12-24 08:00:00" \
    "${emulated[@]}" "${run#* }" </dev/null >"$scratch/$name.out" 2>&1) || status=$?
  [ "$status" = 0 ] || fail "$name pithyday: exit status $status: $(cat "$scratch/$name.out")"
done
cmp "$scratch/build.out" "$scratch/deb.out" || fail "the packaged pithyday's console differs from the build's"
machine() { LC_ALL=C readelf -h "$1" | sed -n 's/^ *Machine: *//p'; }
for program in pithyday pithyset pithyquote; do
  [ "$(machine "$scratch/deb/usr/bin/$program")" = "$(machine "$build/$program")" ] ||
    fail "the packaged $program is for $(machine "$scratch/deb/usr/bin/$program"), not $(machine "$build/$program")"
done
diff -r "$scratch/build-board" "$scratch/deb-board" || fail "the packaged pithyday wrote other files"
zcat "$scratch/deb/usr/share/doc/pithyday/changelog.Debian.gz" | head -1 |
  grep -qx "pithyday ($version-1) unstable; urgency=medium" || fail "changelog.Debian.gz does not name $version-1"

# The tar archive: the installed files, manual pages as they are.
listed | sed "s|^[0-7]* |pithyday-$version-Linux-$arch/|" | sort >"$scratch/want-tgz"
tar -tzf "$tgz" | grep -v '/$' | sort >"$scratch/tgz-files"
diff -u "$scratch/want-tgz" "$scratch/tgz-files" || fail "the tar archive's files differ from installed_files.txt"

lintian_missing=0
if command -v lintian >/dev/null; then
  status=0
  lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
  echo "lintian:"
  grep -v 'running with root privileges' "$scratch/lintian.log" || echo "  (nothing)"
  [ "$status" = 0 ] || fail "lintian exit status $status"
  ! grep -q '^E: ' "$scratch/lintian.log" || fail "lintian reports errors"
else
  lintian_missing=1
fi

if [ "$failures" -ne 0 ]; then
  echo "package test: $failures checks failed" >&2
  exit 1
fi
if [ "$lintian_missing" = 1 ]; then
  echo "package test: lintian is not installed (scripts/install-deps installs it); skipped"
  exit 77
fi
echo "package test: every check passed"
