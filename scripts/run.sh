#!/usr/bin/env bash
# Runs Quillory: the dialog where there is a display, otherwise the terminal
# tool (arguments go to it). Builds what it runs first, quietly; a build that
# fails shows everything it said.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

# quietly COMMAND...: runs it with its output kept aside, and shows that
# output if it fails.
quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

# build PRESET TARGET: configures and builds, saying so when there is work.
build() {
  local preset=$1 target=$2
  quietly cmake --preset "$preset" || { echo "run.sh: configuring $preset failed" >&2; exit 1; }
  if ! cmake --build --preset "$preset" --target "$target" -- -n 2>/dev/null |
      grep -q 'no work to do'; then
    echo "run.sh: building $target ($preset preset) ..." >&2
  fi
  quietly cmake --build --preset "$preset" --target "$target" ||
    { echo "run.sh: building $target failed" >&2; exit 1; }
}

if [ -n "${DISPLAY:-}" ] && [ -f app/CMakeLists.txt ]; then
  build win32 Quillory
  . scripts/wine-session.sh
  wine_session_start 800x400
  wine build/win32/app/Quillory.exe
else
  build native quillory
  exec build/native/console/quillory "$@"
fi
