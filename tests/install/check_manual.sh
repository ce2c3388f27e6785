#!/usr/bin/env bash
# check_manual.sh PAGE TOOL VERSION: the page renders without a warning and
# says what the tool's own --help says, every option and the version.
set -euo pipefail
page=$1 tool=$2 version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$page" ] || fail "no $page"

warnings=$(MANWIDTH=80 man -l --warnings "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man -l warns: $warnings"
text=$(MANWIDTH=200 MAN_KEEP_FORMATTING= man -l "$page" 2>/dev/null | col -b)
grep -q '^NAME' <<<"$text" || fail "no NAME section"
grep -q "quillory - " <<<"$text" || fail "no name line"
grep -qF "quillory $version" <<<"$text" || fail "no version $version"
for option in $("$tool" --help | grep -oE '^ +(-[A-Za-z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u); do
  grep -qF -- "$option" <<<"$text" || fail "the page lacks $option"
done
echo "$page renders, with every option of --help"
