#!/usr/bin/env bash
# Screenshots of the real program under Wine, for looking at it:
#   tests/app/screenshots.sh [build-dir] [out-dir]
# Builds Quillory and the helper, runs them in a private Wine session and
# writes main.png (at start), hovered.png and left.png (the link with the
# pointer on it, then moved off the window), small.png (1 MB, the widest
# line), paused.png, info.png and minimized.png to out-dir.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/win32}
out=$(realpath -m "${2:-$build/screenshots}")
mkdir -p "$out"
cmake --build "$build" --target Quillory app_screenshot_helper >/dev/null

export QUILLORY_OWN_XVFB=1
. scripts/wine-session.sh
wine_session_start 800x400
shot() { import -window root -crop 800x400+0+0 +repage "$out/$1.png"; }
helper() { wine "$build/tests/app/app_screenshot_helper.exe" "$@" </dev/null; }

wine "$build/app/Quillory.exe" </dev/null >/dev/null 2>&1 &
program=$!
helper wait
sleep 2.5  # a few more cycles: the line is as wide as it gets
shot main
# A pointer of another program does not move inside Wine's desktop; the X
# pointer does, and Wine follows it.
point() {
  local at desktop
  at=$(helper "$1" | tr -d '\r')
  desktop=$(xdotool search --name 'Wine desktop' | head -n1)
  xdotool mousemove --window "$desktop" ${at}
}
if command -v xdotool >/dev/null; then
  point link
  sleep 0.5
  shot hovered
  point below  # off the window in one step
  sleep 0.5    # several of the link's polls
  shot left
fi
helper small
shot small
helper pause
shot paused
helper info
sleep 0.5
shot info
helper close-info
helper minimize
sleep 0.5
shot minimized
helper restore
helper close
wait "$program"
echo "screenshots in $out"
