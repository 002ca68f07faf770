#!/bin/sh
# Runs a Windows program under wine in a virtual X display and a wine prefix of
# its own, then stops both: wine shows its windows there, not on the person's
# screen, and a wine already running elsewhere (without a display) is left alone.
#   run_in_virtual_display.sh PREFIX WINE PROGRAM [ARGUMENT...]
# With HEXCHECK_SCREENSHOT=FILE.png the program runs for a few seconds, the
# display is saved to FILE.png (xwd and ImageMagick), and the program is stopped.
set -eu
prefix=$1 wine=$2
shift 2
say() { echo "run_in_virtual_display: $*" >&2; }
[ -n "$wine" ] || { say "wine is missing (Debian packages wine and wine64)"; exit 1; }
command -v Xvfb >/dev/null || { say "Xvfb is missing (Debian package xvfb)"; exit 1; }
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

work=$(mktemp -d)
xvfb=
stop() {
  WINEPREFIX=$prefix timeout 30 "$wineserver" -k 2>/dev/null || true
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM

# Xvfb takes a free display number itself and names it on descriptor 3 once it is ready.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
tries=0
while [ ! -s "$work/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    cat "$work/xvfb.log" >&2
    say "Xvfb did not start within 10 seconds"
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
WINEPREFIX=$prefix
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="  # no offers to install Mono and Gecko
export DISPLAY WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

if [ ! -f "$prefix/system.reg" ]; then
  timeout -k 10 300 "$wine" wineboot --init >/dev/null 2>&1 || { say "wineboot --init failed"; exit 1; }
  timeout 60 "$wineserver" -w
fi

if [ -z "${HEXCHECK_SCREENSHOT:-}" ]; then
  timeout -k 10 600 "$wine" "$@"
  exit
fi
timeout -k 10 60 "$wine" "$@" &
program=$!
sleep "${HEXCHECK_SCREENSHOT_DELAY:-8}"
xwd -root -silent >"$work/screen.xwd"
# Only the box: trimmed of the black screen, then of a wine desktop's empty background.
convert "$work/screen.xwd" -fuzz 5% -trim +repage -trim +repage "$HEXCHECK_SCREENSHOT"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
