#!/usr/bin/env bash
# Installs what Quillory needs on Debian 12, by group:
#   install-deps.sh [terminal|dialog|test]...   (default: test, which is all)
# terminal builds and runs `quillory`; dialog adds the Windows build and Wine;
# test adds everything the tests, sanitizer builds, fuzzers and packages use.
# Safe to run again: it does nothing (and says nothing) when all is there.
# It speaks on standard error only, with apt's own progress, so a caller's
# standard output stays its own.
set -euo pipefail

# The native configure step reads googletest's sources, nlohmann-json's
# header and Python for the tests, so even the terminal tool alone needs them.
# hwloc gives the native build the machine's cores and binds threads.
terminal=(cmake g++ ninja-build pkg-config libhwloc-dev googletest nlohmann-json3-dev python3)
# fonts-wine has the dialog's MS Sans Serif and the Marlett glyphs of the
# check mark and the caption buttons.
dialog=(g++-mingw-w64-i686-posix wine wine32:i386 fonts-wine)
# clang and its runtimes build the sanitizer and fuzzer presets; llvm brings
# llvm-symbolizer, which gives their reports file and line. chromium renders
# the sweep chart in its test; xdotool moves the pointer for the link's
# screenshots. help2man writes the manual page from --help, file and
# dpkg-dev let cpack declare the package's dependencies, man-db checks the
# page.
test=(make libbenchmark-dev xvfb x11-utils imagemagick xdotool locales clang
      libclang-rt-14-dev llvm chromium help2man file dpkg-dev man-db)
locales=(en_US.UTF-8 de_DE.UTF-8 de_CH.UTF-8 hi_IN.UTF-8 fr_FR.UTF-8)

say() { echo "install-deps: $*" >&2; }
run_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(test)
packages=() want_locales=0
for g in "${groups[@]}"; do
  case $g in
    terminal) packages+=("${terminal[@]}") ;;
    dialog) packages+=("${terminal[@]}" "${dialog[@]}") ;;
    test) packages+=("${terminal[@]}" "${dialog[@]}" "${test[@]}"); want_locales=1 ;;
    *) say "unknown group '$g' (terminal, dialog or test)"; exit 2 ;;
  esac
done

# One dpkg-query for all of them: this runs before every start of run.sh.
installed=$(dpkg-query -W -f='${binary:Package} ${Status}\n' 2>/dev/null |
            awk '$NF == "installed" { print $1 }' | sed 's/:amd64$//')
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
  say "installing ${missing[*]}"
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
      ! dpkg --print-foreign-architectures | grep -qx i386; then
    run_root dpkg --add-architecture i386
  fi
  run_root apt-get update >&2
  run_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}" >&2
fi

[ "$want_locales" -eq 1 ] || exit 0
wanted=()
available=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
for l in "${locales[@]}"; do
  norm=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  grep -qx "$norm" <<<"$available" || wanted+=("$l")
done
if [ ${#wanted[@]} -gt 0 ]; then
  say "generating locales ${wanted[*]}"
  for l in "${wanted[@]}"; do
    line="$l UTF-8"
    grep -qx "$line" /etc/locale.gen 2>/dev/null || echo "$line" | run_root tee -a /etc/locale.gen >/dev/null
  done
  run_root locale-gen >&2
fi
