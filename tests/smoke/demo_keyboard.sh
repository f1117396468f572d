#!/usr/bin/env bash
# Bögrevár played in the real window of a virtual X server by the keyboard alone: xdotool types
# the keys of tests/data/demo/keyboard_story.play (its "idle" lines become a wait of
# $KEYBOARD_IDLE_S seconds, default 8), and the session's state.json must show the end card.
#
#   tests/smoke/demo_keyboard.sh [BUILD_DIR]      (default: build)
#
# Needs what tests/smoke/demo_clicks.sh needs (it installs it when run as root).
set -uo pipefail

BUILD_DIR=${1:-build}
BIN="$(realpath -m "$BUILD_DIR/demo/bogrevar")"
STORY="$(dirname "$0")/../data/demo/keyboard_story.play"
IDLE_S=${KEYBOARD_IDLE_S:-8}
OUT=${DEMO_KEYBOARD_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/demo-keyboard-XXXXXX")}
mkdir -p "$OUT"
SMOKE_NAME=demo_keyboard
# shellcheck source=tests/smoke/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

if [ ! -x "$BIN" ]; then
  fail "no program at $BIN (build it first)"
  finish
fi
need_install=()
command -v Xvfb >/dev/null || need_install+=(xvfb)
command -v xdotool >/dev/null || need_install+=(xdotool)
command -v cc >/dev/null || need_install+=(gcc)
install_needed
cc -O1 -o "$OUT/close_window" "$(dirname "$0")/close_window.c" -lX11 ||
  { fail "could not build close_window"; finish; }

start_xvfb 151 200 1600x1000x24

mkdir -p "$OUT/live_cwd"
(cd "$OUT/live_cwd" && exec env SDL_AUDIODRIVER=dummy "$BIN" --record "$OUT/session.play" \
  --out "$OUT/live") >"$OUT/live.out" 2>"$OUT/live.err" &
GAME_PID=$!

wait_window "$OUT/live.err"
xdotool windowfocus --sync "$WID" 2>/dev/null || true
# The pointer away from the scene, so that only the keys point.
xdotool mousemove 1590 990

# The play script's names of keys as xdotool's.
xkey() {
  case "$1" in
    Shift+Tab) echo shift+Tab ;;
    Enter) echo Return ;;
    Space) echo space ;;
    Digit[0-9]) echo "${1#Digit}" ;;
    [A-Z]) echo "${1,,}" ;;
    *) echo "$1" ;;
  esac
}

keys=0
while read -r a b c; do
  case "$a" in \#* | "") continue ;; esac
  [[ "$a" == +* ]] && { a=$b; b=$c; }
  if [ "$a" = key ]; then
    xdotool key --window "$WID" "$(xkey "$b")"
    keys=$((keys + 1))
    sleep 0.15
  elif [ "$a" = idle ]; then
    sleep "$IDLE_S"
  fi
done <"$STORY"
pass "$keys keys typed"
sleep 2

"$OUT/close_window" "$WID" || fail "could not send the close request"
wait_game_exit 100
if [ "$status" = 0 ]; then
  pass "the session ended with status 0"
else
  fail "the session ended with status ${status:-none} (see $OUT/live.err)"
  [ -z "$status" ] && kill "$GAME_PID_DONE" 2>/dev/null
fi
if grep -q '"end_card": "V' "$OUT/live/state.json" 2>/dev/null &&
  grep -q '"coffee_has_mug"' "$OUT/live/state.json"; then
  pass "the end card reached by the keyboard alone"
else
  fail "no end card: $(head -c 400 "$OUT/live/state.json" 2>/dev/null)"
fi
finish
