#!/usr/bin/env bash
# The real Bögrevár program in a window of a virtual X server: the window is 1280 x 800 and titled
# "Bögrevár"; Enter on the title starts the morning; a right click on the nightstand opens the radial menu, a left click on "Vedd" (take)
# picks the key, and a screenshot shows its picture in the first inventory slot; closing the window ends
# the program with status 0. Without a display it writes one dated error line and exits 1.
#
#   tests/smoke/demo_clicks.sh [BUILD_DIR]      (default: build)
#
# Needs Xvfb, xdotool, xprop/xwininfo/xdpyinfo (x11-utils), ImageMagick and a C compiler with libX11; when run as
# root it installs the missing ones with apt-get. Screenshots and the program's output stay in
# $DEMO_CLICKS_OUT (default: a fresh temporary directory, printed at the end).
set -uo pipefail

BUILD_DIR=${1:-build}
BIN="$BUILD_DIR/demo/bogrevar"
OUT=${DEMO_CLICKS_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/demo-clicks-XXXXXX")}
mkdir -p "$OUT"
SMOKE_NAME=demo_clicks
# shellcheck source=tests/smoke/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

if [ ! -x "$BIN" ]; then
  fail "no program at $BIN (build it first)"
  finish
fi

need_install=()
command -v Xvfb >/dev/null || need_install+=(xvfb)
command -v xdotool >/dev/null || need_install+=(xdotool)
command -v xprop >/dev/null && command -v xdpyinfo >/dev/null || need_install+=(x11-utils)
command -v import >/dev/null && [ -x /usr/bin/convert ] || need_install+=(imagemagick)
command -v cc >/dev/null || need_install+=(gcc)
install_needed
# The close button of a window manager.
cc -O1 -o "$OUT/close_window" "$(dirname "$0")/close_window.c" -lX11 ||
  { fail "could not build close_window"; finish; }
# ImageMagick's own convert, not a stand-in earlier on the PATH.
CONVERT=/usr/bin/convert

# Without a display: one line "YYYY/MM/DD hh:mm:ss <error>" on standard error and status 1.
env -u DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$BIN" >"$OUT/nodisplay.out" \
  2>"$OUT/nodisplay.err"
status=$?
lines=$(wc -l <"$OUT/nodisplay.err")
if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] &&
  grep -Eq '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} .+' "$OUT/nodisplay.err"; then
  pass "without a display: status 1 and one dated line: $(cat "$OUT/nodisplay.err")"
else
  fail "without a display: status $status, $lines lines on standard error: $(cat "$OUT/nodisplay.err")"
fi

# A free display number.
start_xvfb 91 140 1600x1000x24

SDL_AUDIODRIVER=dummy "$BIN" >"$OUT/game.out" 2>"$OUT/game.err" &
GAME_PID=$!

wait_window "$OUT/game.err"

geom=$(xwininfo -id "$WID")
width=$(awk '/Width:/ {print $2}' <<<"$geom")
height=$(awk '/Height:/ {print $2}' <<<"$geom")
if [ "$width" = 1280 ] && [ "$height" = 800 ]; then
  pass "window 1280 x 800"
else
  fail "window ${width} x ${height}, want 1280 x 800"
fi
title=$(xprop -id "$WID" _NET_WM_NAME)
if [ "$title" = '_NET_WM_NAME(UTF8_STRING) = "Bögrevár"' ]; then
  pass "window title Bögrevár"
else
  fail "window title: $title"
fi


# The title first: no inventory under its menu; Enter picks "Új reggel".
sleep 1
shot title
slot_title=$(pixel "$OUT/title.png" 9 193)
if [ "$slot_title" != "#2D2019" ]; then
  pass "the title shows no inventory: $slot_title"
else
  fail "the title shows the inventory slot $slot_title"
fi
xdotool key --window "$WID" Return

# The intro (two lines and a walk, about 6 seconds) plays first; while it runs the menu does not
# open, so the right click is repeated until the menu shows.
sleep 6
shot before
slot_before=$(pixel "$OUT/before.png" 9 193)
if [ "$slot_before" = "#2D2019" ]; then
  pass "first inventory slot empty before: $slot_before"
else
  fail "first inventory slot before: $slot_before, want the empty slot colour #2D2019"
fi

# Right click on the nightstand, logical (132, 105). Inside the ring, left of its centre (the bed,
# away from the labels and the player's path), the menu's disc darkens the picture.
before_px=$(pixel "$OUT/before.png" 107 105)
menu_px=$before_px
for _ in $(seq 1 20); do
  xdotool mousemove --window "$WID" 528 420
  sleep 0.2
  xdotool click 3
  sleep 0.6
  shot menu
  menu_px=$(pixel "$OUT/menu.png" 107 105)
  [ -n "$menu_px" ] && [ "$menu_px" != "$before_px" ] && break
  sleep 0.5
done
if [ -n "$menu_px" ] && [ "$menu_px" != "$before_px" ]; then
  pass "radial menu open over the nightstand ($before_px -> $menu_px)"
else
  fail "radial menu not shown: pixel $before_px -> $menu_px"
fi

# Left click on "Vedd", the upper right sector: logical centre + (18, -18). The player walks to
# the nightstand (under a second) before the key is given.
xdotool mousemove --window "$WID" 600 348
sleep 0.2
xdotool click 1
slot_after=""
for _ in $(seq 1 20); do
  sleep 0.5
  shot after
  slot_after=$(pixel "$OUT/after.png" 9 193)
  [ "$slot_after" = "#D29660" ] && break
done
if [ "$slot_after" = "#D29660" ]; then
  pass "the key's picture in the first inventory slot: $slot_after"
else
  fail "first inventory slot after the take: $slot_after, want the key picture's #D29660"
fi

# Close the window as a window manager would: WM_DELETE_WINDOW to the window (Xvfb has none).
"$OUT/close_window" "$WID" || fail "could not send the close request"

wait_game_exit 100
if [ "$status" = 0 ]; then
  pass "closing the window ends the program with status 0"
elif [ -z "$status" ]; then
  fail "the program did not end within 10 s of closing its window"
  kill "$GAME_PID_DONE" 2>/dev/null
else
  fail "the program exited with status $status after the window closed (see $OUT/game.err)"
fi

finish
