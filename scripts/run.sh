#!/usr/bin/env bash
# Runs Quillory: the dialog where there is a display, otherwise the terminal
# tool (arguments go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

if [ -n "${DISPLAY:-}" ] && [ -f app/CMakeLists.txt ]; then
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target Quillory >/dev/null
  . scripts/wine-session.sh
  wine_session_start 800x400
  wine build/win32/app/Quillory.exe
else
  cmake --preset native >/dev/null
  cmake --build --preset native --target quillory >/dev/null
  exec build/native/console/quillory "$@"
fi
