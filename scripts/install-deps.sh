#!/usr/bin/env bash
# Installs what building and testing Quillory needs on Debian 12. Safe to run
# again: it does nothing (and says nothing) when everything is there already.
set -euo pipefail

# clang and its runtimes build the sanitizer and fuzzer presets; llvm brings
# llvm-symbolizer, which gives their reports file and line. hwloc gives the
# native build the machine's cores and binds threads (Windows asks Win32).
# The terminal tool's records are read back with nlohmann-json and Python's
# json module; chromium renders the sweep chart in its test. fonts-wine has
# the dialog's MS Sans Serif and the Marlett glyphs of the check mark and the
# caption buttons; xdotool moves the pointer for the link's screenshots.
packages=(cmake g++ make ninja-build pkg-config libhwloc-dev googletest libbenchmark-dev
          g++-mingw-w64-i686-posix wine wine32:i386 fonts-wine xvfb x11-utils
          imagemagick xdotool locales clang libclang-rt-14-dev llvm
          nlohmann-json3-dev python3 chromium)
locales=(en_US.UTF-8 de_DE.UTF-8 de_CH.UTF-8 hi_IN.UTF-8 fr_FR.UTF-8)

run_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || run_root dpkg --add-architecture i386
  run_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive run_root apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

wanted=()
available=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
for l in "${locales[@]}"; do
  norm=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  grep -qx "$norm" <<<"$available" || wanted+=("$l")
done
if [ ${#wanted[@]} -gt 0 ]; then
  echo "generating locales: ${wanted[*]}"
  for l in "${wanted[@]}"; do
    line="$l UTF-8"
    grep -qx "$line" /etc/locale.gen 2>/dev/null || echo "$line" | run_root tee -a /etc/locale.gen >/dev/null
  done
  run_root locale-gen >/dev/null
fi
