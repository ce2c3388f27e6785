#!/usr/bin/env bash
# check_zip.sh BUILD VERSION EMULATOR...: cpack's .zip holds Quillory.exe and
# quillory-cli.exe and nothing else; unpacked elsewhere, the console program
# runs (no DLL it needs is missing) and says its version.
set -euo pipefail
build=$1 version=$2
shift 2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G ZIP -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
zip=$work/quillory-$version-win32.zip
[ -f "$zip" ] || fail "cpack made: $(ls "$work")"
names=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/"))))' "$zip")
top=quillory-$version-win32
[ "$names" = "$top/Quillory.exe
$top/quillory-cli.exe" ] || fail "the zip holds: $names"

python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work/unpacked"
out=$("$@" "$work/unpacked/$top/quillory-cli.exe" --version </dev/null | tr -d '\r')
[ "$out" = "quillory-cli $version" ] || fail "unpacked quillory-cli.exe --version: $out"
echo "$zip holds the two programs, and the console one runs"
