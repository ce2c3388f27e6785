#!/usr/bin/env bash
# Builds every preset and runs every test: natively, then the Windows build
# under Wine on a private X display with one persistent wineserver, then the
# sanitizer builds (asan with the timed fuzzer runs, and tsan). Installs all
# of it first, the packages the tests build and install included.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native

# In a subshell, so the Wine session ends with the Windows tests.
(
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$jobs"
  export QUILLORY_OWN_XVFB=1
  . scripts/wine-session.sh
  wine_session_start
  ctest --preset win32
)

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan
ctest --preset fuzz

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan
