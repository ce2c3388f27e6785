#!/usr/bin/env bash
# check_deb.sh BUILD VERSION: cpack's .deb holds the tool, its page and its
# completion and declares the libraries it links; as root it is installed,
# run from /usr/bin and removed again. Exits 77 (skipped) where it cannot be
# installed: not root, or a quillory package already there, which it leaves.
set -euo pipefail
build=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made: ${debs[*]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = quillory ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF " " $1 }' | LC_ALL=C sort)
expected="./usr/bin/quillory -rwxr-xr-x
./usr/share/bash-completion/completions/quillory -rw-r--r--
./usr/share/man/man1/quillory.1 -rw-r--r--"
[ "$files" = "$expected" ] || fail "contents: $files"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libhwloc15; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
echo "$deb: contents and Depends ($depends) as they should be"

[ "$(id -u)" -eq 0 ] || { echo "not root: the package is not installed"; exit 77; }
# One installing run at a time on this machine, and never over a user's own.
exec 9>/tmp/quillory-deb-check.lock
flock -w 600 9 || fail "another run holds /tmp/quillory-deb-check.lock"
if dpkg-query -W -f='${Status}' quillory 2>/dev/null | grep -q 'ok installed'; then
  echo "a quillory package is installed already: left alone, not replaced"
  exit 77
fi
# dpkg takes its lock without waiting: wait for other installers here.
dpkg_retry() {
  local i
  for i in $(seq 60); do
    if "$@" >"$work/dpkg.log" 2>&1; then return 0; fi
    grep -q 'lock' "$work/dpkg.log" || break
    sleep 2
  done
  cat "$work/dpkg.log" >&2
  return 1
}
trap 'dpkg -r quillory >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
dpkg_retry dpkg -i "$deb" || fail "dpkg -i"
[ "$(/usr/bin/quillory --version)" = "quillory $version" ] || fail "installed --version: $(/usr/bin/quillory --version)"
[ "$(man -w quillory)" = /usr/share/man/man1/quillory.1 ] || fail "man -w: $(man -w quillory)"
dpkg_retry dpkg -r quillory || fail "dpkg -r"
[ ! -e /usr/bin/quillory ] || fail "/usr/bin/quillory is left after dpkg -r"
trap 'rm -rf "$work"' EXIT
echo "installed, ran quillory --version and removed $deb"
