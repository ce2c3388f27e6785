#!/usr/bin/env bash
# Runs Quillory:
#   run.sh OPTION...   the terminal tool with these options, display or not
#   run.sh             the dialog where there is a display, else the terminal tool
#   run.sh --dialog    the dialog
# Installs and builds only what it runs. Everything it says, apt's and the
# build's progress included, goes to standard error: standard output is the
# tool's own, so `run.sh --format csv > figures.csv` holds only the figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

say() { echo "run.sh: $*" >&2; }

mode=terminal
if [ "${1:-}" = --dialog ]; then
  [ $# -eq 1 ] || { say "--dialog takes no other arguments"; exit 2; }
  [ -n "${DISPLAY:-}" ] || { say "--dialog needs a display, and DISPLAY is not set"; exit 2; }
  mode=dialog
elif [ $# -eq 0 ] && [ -n "${DISPLAY:-}" ]; then
  mode=dialog
fi
if [ "$mode" = dialog ] && [ ! -f "$root/app/CMakeLists.txt" ]; then
  say "this tree has no dialog; running the terminal tool"
  mode=terminal
fi

"$root/scripts/install-deps.sh" "$mode"

# build PRESET TARGET: configures once (the build itself reruns CMake when a
# CMakeLists.txt changes), then builds TARGET when it is out of date.
build() {
  local preset=$1 target=$2 log
  if [ ! -f "$root/build/$preset/build.ninja" ]; then
    say "configuring the $preset build (build/$preset) ..."
    log=$(mktemp)
    if ! (cd "$root" && cmake --preset "$preset") >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log"
      say "configuring $preset failed"
      exit 1
    fi
    rm -f "$log"
  fi
  if cmake --build "$root/build/$preset" --target "$target" -- -n 2>/dev/null |
      grep -q 'no work to do'; then
    return
  fi
  say "building $target ($preset) ..."
  cmake --build "$root/build/$preset" --target "$target" >&2 ||
    { say "building $target failed"; exit 1; }
}

if [ "$mode" = terminal ]; then
  build native quillory
  # From the caller's folder, so relative paths (--plot sweep.svg) are theirs.
  exec "$root/build/native/console/quillory" "$@"
fi

build win32 Quillory
# One prefix, made once and kept: a new one costs Wine 10 to 20 s of
# "configuration is being updated" at every start.
export WINEPREFIX=$root/build/wine-prefix
. "$root/scripts/wine-session.sh"
if [ ! -f "$WINEPREFIX/.quillory-ready" ]; then
  exec 9>"$root/build/wine-prefix.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.quillory-ready" ]; then
    say "making the Wine prefix build/wine-prefix (once; later starts reuse it) ..."
    rm -rf "$WINEPREFIX"
    wine_prefix_prepare 800x400
    touch "$WINEPREFIX/.quillory-ready"
  fi
  exec 9>&-
fi
exec wine "$root/build/win32/app/Quillory.exe" </dev/null >&2
