#!/usr/bin/env bash
# The real Bögrevár window's modes, on a 1920 x 1080 virtual X screen with a window manager:
# - without a display (and SDL left to choose its driver) the program writes one dated line on
#   standard error and exits 1 at once, instead of running on an invisible driver;
# - F11 makes the window fill the screen (the picture 5.4 x, with bars left and right) and
#   Alt+Enter brings back the 1280 x 800 window;
# - a right click opens the radial menu around the logical pixel under the pointer: the same
#   logical pixels show, the menu and the cursor alike, whether it was clicked in the window or in
#   fullscreen;
# - a window resized to another aspect takes back the screen's 16:10;
# - nothing reaches standard error while the game runs.
#
#   tests/smoke/window_modes.sh [BUILD_DIR]      (default: build)
#
# Needs Xvfb, openbox, xdotool, x11-utils and ImageMagick (scripts/bootstrap installs them).
# Screenshots and the program's output stay in $WINDOW_MODES_OUT (default: a temporary directory).
set -uo pipefail

BUILD_DIR=${1:-build}
BIN="$BUILD_DIR/demo/bogrevar"
OUT=${WINDOW_MODES_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/window-modes-XXXXXX")}
mkdir -p "$OUT"
SMOKE_NAME=window_modes
# shellcheck source=tests/smoke/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

if [ ! -x "$BIN" ]; then
  fail "no program at $BIN (build it first)"
  finish
fi
for tool in Xvfb openbox xdotool xwininfo xdpyinfo import; do
  command -v "$tool" >/dev/null || { fail "missing $tool (run scripts/bootstrap)"; finish; }
done
CONVERT=/usr/bin/convert
COMPARE=/usr/bin/compare

# No display, no driver asked for, no Wayland runtime directory: one dated line, status 1.
t0=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 20 "$BIN" >"$OUT/nodisplay.out" 2>"$OUT/nodisplay.err"
status=$?
ms=$((($(date +%s%N) - t0) / 1000000))
lines=$(wc -l <"$OUT/nodisplay.err")
if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] &&
  grep -Eq '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} .+' "$OUT/nodisplay.err"; then
  pass "no display: status 1 after $ms ms, one line: $(cat "$OUT/nodisplay.err")"
else
  fail "no display: status $status after $ms ms, $lines lines: $(head -c 600 "$OUT/nodisplay.err")"
fi

start_xvfb 141 190 1920x1080x24
# A window manager, as every desktop has: fullscreen is its business.
HOME="$OUT" openbox --sm-disable >"$OUT/openbox.log" 2>&1 &
WM_PID=$!
sleep 1

env -u XDG_RUNTIME_DIR SDL_AUDIODRIVER=dummy "$BIN" >"$OUT/game.out" 2>"$OUT/game.err" &
GAME_PID=$!
wait_window "$OUT/game.err"

size() { xwininfo -id "$WID" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# Waits up to 5 s for the window to reach a size.
wait_size() {
  for _ in $(seq 1 50); do
    [ "$(size)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# The logical 320 x 200 screen out of a screenshot: the viewport, one pixel at each logical
# pixel's centre.
logical() { "$CONVERT" "$OUT/$1.png" -crop "$2" +repage -sample '320x200!' "$OUT/$1-logical.png"; }
# The logical pixels around the menu and the cursor (the menu's radius is 40).
around() { "$CONVERT" "$OUT/$1-logical.png" -crop 96x96+84+57 +repage "$OUT/$1-menu.png"; }

if wait_size 1280x800; then pass "window 1280 x 800"; else fail "window $(size), want 1280x800"; fi

# Enter on the title starts the morning; its intro plays first (about 6 s): the menu opens only
# after it.
sleep 1
xdotool key --window "$WID" Return
sleep 6
# The colour of logical pixel (x, y) of a logical screenshot.
pixel() {
  "$CONVERT" "$OUT/$1-logical.png" -crop "1x1+$2+$3" -depth 8 txt:- |
    tail -1 | grep -Eo '#[0-9A-Fa-f]{6}' | head -1
}
# Right-clicks at window pixel ($1, $2) until the menu shows; $3 names the screenshots, $4 is the
# picture's place in the window. Inside the ring, left of its centre, the menu's disc darkens the
# picture at logical (107, 105).
open_menu() {
  xdotool mousemove --window "$WID" "$1" "$2"
  sleep 0.3
  shot "$3-closed"
  logical "$3-closed" "$4"
  local before now
  before=$(pixel "$3-closed" 107 105)
  for _ in $(seq 1 20); do
    xdotool click 3
    sleep 0.6
    shot "$3"
    logical "$3" "$4"
    now=$(pixel "$3" 107 105)
    [ -n "$now" ] && [ "$now" != "$before" ] && return 0
    sleep 0.5
  done
  return 1
}
# Logical (132, 105), the nightstand: window pixel (530, 422) at 4 x.
open_menu 530 422 window 1280x800+0+0 || fail "the radial menu did not open in the window"
around window
xdotool click 3 # closes the menu
sleep 0.3

xdotool key --window "$WID" F11
if wait_size 1920x1080; then
  pass "F11: fullscreen, the window is the screen's 1920 x 1080"
else
  fail "F11: window $(size), want 1920x1080"
fi
sleep 0.5
# At 5.4 x the picture is 1728 x 1080 from x 96; logical (132, 105) shows at window pixel
# (96 + floor(132.5 * 5.4), floor(105.5 * 5.4)) = (811, 569).
open_menu 811 569 fullscreen 1728x1080+96+0 || fail "the radial menu did not open in fullscreen"
around fullscreen
bars=$("$CONVERT" "$OUT/fullscreen.png" -crop 96x1080+0+0 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
if [ "$bars" = 0 ]; then pass "fullscreen: black bars left of the picture"; else fail "fullscreen: the bar is not black ($bars)"; fi
diff=$("$COMPARE" -metric AE "$OUT/window-menu.png" "$OUT/fullscreen-menu.png" "$OUT/menu-diff.png" 2>&1)
if [ "$diff" = 0 ]; then
  pass "the click in fullscreen opened the menu on the same logical pixel as in the window"
else
  fail "menu and cursor differ between window and fullscreen in $diff logical pixels (see $OUT/menu-diff.png)"
fi
xdotool click 3
sleep 0.3

xdotool key --window "$WID" alt+Return
if wait_size 1280x800; then
  pass "Alt+Enter: back to the 1280 x 800 window"
else
  fail "Alt+Enter: window $(size), want 1280x800"
fi

xdotool windowsize "$WID" 1600 800
if wait_size 1600x1000; then
  pass "resized to 1600 x 800, the window took back its aspect: 1600 x 1000"
else
  fail "resized to 1600 x 800: window $(size), want 1600x1000"
fi

kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null
GAME_PID=""
if [ ! -s "$OUT/game.err" ]; then
  pass "nothing on standard error"
else
  fail "standard error: $(head -c 600 "$OUT/game.err")"
fi

finish
