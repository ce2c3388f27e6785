#!/usr/bin/env bash
# Builds both presets and runs every test: natively, then the Windows build
# under Wine on a private X display with one persistent wineserver.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
export QUILLORY_OWN_XVFB=1
. scripts/wine-session.sh
wine_session_start
ctest --preset win32
