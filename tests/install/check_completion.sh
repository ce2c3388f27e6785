#!/usr/bin/env bash
# check_completion.sh SCRIPT TOOL: what the completion offers after each
# option, as bash asks for it, for TOOL on this machine.
set -uo pipefail
script=$1 tool=$2
failed=0
# shellcheck source=/dev/null
source "$script"
complete -p quillory >/dev/null || { echo "FAIL: no completion for quillory"; exit 1; }

# offers WORDS... -- EXPECTED: the completion of the words typed so far (the
# last one being completed) is EXPECTED.
offers() {
  local words=() expected
  while [ "$1" != -- ]; do words+=("$1"); shift; done
  shift
  expected="$*"
  COMP_WORDS=("$tool" "${words[@]}")
  COMP_CWORD=${#words[@]}
  COMPREPLY=()
  _quillory
  if [ "${COMPREPLY[*]}" != "$expected" ]; then
    echo "FAIL: quillory ${words[*]}<TAB> offers '${COMPREPLY[*]}', not '$expected'"
    failed=1
  fi
}

kernels=$("$tool" --list | sed -n '/^Kernels/,/^  Not /p' | sed 1d | awk '$1 != "Not" { print $1 }' | sort | tr '\n' ' ')
offers --threads "" -- $(seq 1 "$(nproc)") all
offers --threads 1 -- 1 $(seq 10 "$(nproc)")
offers --sweep --threads 1,a -- 1,all
offers --kernel "" -- $kernels
offers --kernel w -- words
offers --format "" -- text json csv
offers --pin "" -- cores none
offers --pages "" -- small huge
offers --sweep --pages small,h -- small,huge
# Every test --list names: the dialog's by index and name, the terminal's own by name.
tests=$("$tool" --list | sed -n '/(--test)/,/^Sizes/p' | grep -v -e '(--test)' -e '^Sizes' |
        awk '{ print ($1 ~ /^[0-9]+$/ ? $2 : $1) }' | sort | tr '\n' ' ')
offers --test "" -- $tests
offers --sweep --test fill,c -- fill,copy
offers --size "" -- 1 10 100 1000
offers --th -- --threads
offers --test copy --cyc -- --cycles
offers --cycles "" --
[ "$failed" -eq 0 ] && echo "completion offers the tool's options and values"
exit "$failed"
