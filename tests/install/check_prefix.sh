#!/usr/bin/env bash
# check_prefix.sh BUILD VERSION: installs BUILD into a new prefix, then runs
# the installed tool from there and finds its page and completion.
set -euo pipefail
build=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
tool=$prefix/bin/quillory
[ -x "$tool" ] || fail "no $tool"
[ -f "$prefix/share/man/man1/quillory.1" ] || fail "no manual page"
[ -f "$prefix/share/bash-completion/completions/quillory" ] || fail "no completion"
extra=$(cd "$prefix" && find . -type f | sort | grep -vxE '\./(bin/quillory|share/man/man1/quillory\.1|share/bash-completion/completions/quillory)' || true)
[ -z "$extra" ] || fail "more was installed: $extra"

[ "$("$tool" --version)" = "quillory $version" ] || fail "--version: $("$tool" --version)"
# A real measurement, from a folder that is not the build's.
out=$(cd / && "$tool" --test copy --size 1 --cycles 2 2>/dev/null)
[ "$(grep -c '^Copy Memory : .* / measuring loop:[12]$' <<<"$out")" -eq 2 ] || fail "run said: $out"
grep -q '^Summary: Copy Memory on 1 Mega Byte, 2 cycles' <<<"$out" || fail "no summary: $out"
echo "installed and ran $tool"
