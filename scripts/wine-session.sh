# Sourced by the test and run scripts. wine_session_start: one X display, one
# private Wine prefix and one persistent wineserver for everything that
# follows, torn down on exit (the tests). wine_prefix_prepare alone makes a
# prefix that is kept (run.sh's).
# Every Windows program then runs inside a Wine virtual desktop, where windows
# close in milliseconds and screenshots show frames and titles.

export WINEDEBUG=-all
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="

# wine_prefix_prepare DESKTOP: makes a new $WINEPREFIX, with Wine's fonts and
# a virtual desktop of DESKTOP (WxH) for every program, and leaves no server
# running. run.sh keeps the prefix it makes between runs.
wine_prefix_prepare() {
  local desktop=$1
  mkdir -p "$WINEPREFIX"
  # Detached from our pipes, or ctest would wait for these forever.
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot -i </dev/null >/dev/null 2>&1
  # Wine's own fonts (MS Sans Serif, Tahoma, Marlett for the check mark and
  # the caption buttons) come with fonts-wine, but this Wine does not look
  # for them where the package puts them: the prefix's font folder links them.
  local fonts=/usr/share/wine/fonts
  if [ -d "$fonts" ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    ln -sf "$fonts"/* "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop" /f </dev/null >/dev/null 2>&1
  # The registry reaches the disk when the server ends; then the desktop
  # setting holds for the next program.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
}

wine_session_stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true
  [ -n "${QUILLORY_XVFB_PID:-}" ] && kill "$QUILLORY_XVFB_PID" 2>/dev/null || true
  [ -n "${QUILLORY_WINE_TMP:-}" ] && rm -rf "$QUILLORY_WINE_TMP"
}

wine_session_start() {
  local desktop=${1:-1024x600}
  QUILLORY_WINE_TMP=$(mktemp -d /tmp/quillory-wine.XXXXXX)
  export WINEPREFIX=$QUILLORY_WINE_TMP/prefix
  mkdir -p "$WINEPREFIX"
  trap wine_session_stop EXIT

  if [ -z "${DISPLAY:-}" ] || [ -n "${QUILLORY_OWN_XVFB:-}" ]; then
    exec 5>"$QUILLORY_WINE_TMP/display"
    Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    QUILLORY_XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$QUILLORY_WINE_TMP/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -n1 "$QUILLORY_WINE_TMP/display")
  fi

  wine_prefix_prepare "$desktop"
  # Boot the services detached too, under one persistent server.
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1
}
