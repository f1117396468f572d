#!/usr/bin/env bash
# A session of the real Bögrevár window, recorded and replayed: under a virtual X server the
# program runs with --record while xdotool plays the story to its end card (the radial menu takes
# the key, a line is typed into the chat, F5 saves, a left click on the floor walks, the ring's
# "use" on the door, then only left clicks on the cupboard, the shelf, the inventory and the
# coffee machine, the player walking up to each before acting); the window is closed; the
# recorded file is replayed headless with --play. The live session's state.json and the replay's
# must be equal, and so must their save files apart from "saved_at".
#
#   tests/smoke/record_replay.sh [BUILD_DIR]      (default: build)
#
# Needs what tests/smoke/demo_clicks.sh needs (it installs it when run as root). The recording,
# the outputs and the screenshots stay in $RECORD_REPLAY_OUT (default: a fresh temporary
# directory, printed at the end).
set -uo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD_DIR=${1:-build}
BIN=$(cd "$BUILD_DIR" 2>/dev/null && pwd)/demo/bogrevar
OUT=${RECORD_REPLAY_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/record-replay-XXXXXX")}
mkdir -p "$OUT"
SMOKE_NAME=record_replay
# shellcheck source=tests/smoke/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

if [ ! -x "$BIN" ]; then
  fail "no program at $BIN (build it first)"
  finish
fi

need_install=()
command -v Xvfb >/dev/null || need_install+=(xvfb)
command -v xdotool >/dev/null || need_install+=(xdotool)
command -v xdpyinfo >/dev/null || need_install+=(x11-utils)
command -v import >/dev/null && [ -x /usr/bin/convert ] || need_install+=(imagemagick)
command -v cc >/dev/null || need_install+=(gcc)
install_needed
cc -O1 -o "$OUT/close_window" "$HERE/close_window.c" -lX11 ||
  { fail "could not build close_window"; finish; }
CONVERT=/usr/bin/convert

start_xvfb 141 190 1600x1000x24

# The live session saves into ./saves, so it runs in a directory of its own.
mkdir -p "$OUT/live_cwd"
(cd "$OUT/live_cwd" && exec env SDL_AUDIODRIVER=dummy "$BIN" --record "$OUT/session.play" \
  --out "$OUT/live") >"$OUT/live.out" 2>"$OUT/live.err" &
GAME_PID=$!

wait_window "$OUT/live.err"


# Enter on the title ("Új reggel"); after the intro (about 6 seconds), the radial menu over the
# nightstand, "Vedd" (take): the key.
sleep 1
xdotool key --window "$WID" Return
sleep 6
shot before
if take_key; then
  pass "the live session took the key"
else
  fail "the key did not arrive in the live session (slot $slot)"
fi

# A line into the chat box, typed as text (Escape there would open the options); then F5 saves
# to slot 1. While a line is spoken F5 only says it cannot save, so it is pressed until the save
# is there (the replay refuses and takes the same presses at the same ticks).
xdotool mousemove --window "$WID" 400 660
sleep 0.2
xdotool click 1
sleep 0.3
xdotool type --delay 40 "Szia #1"
xdotool key Return
sleep 0.3
xdotool mousemove --window "$WID" 800 300
sleep 0.2
for _ in $(seq 1 20); do
  xdotool key F5
  sleep 1
  [ -s "$OUT/live_cwd/saves/slot1.json" ] && break
done

# The rest of the story. Window pixel = 4 x logical + 2. Each step waits out the walk and the
# lines it brings, so no click lands on a spoken line.
# The floor in front of the door (no hotspot there): he walks to it.
click_at 1 240 142
sleep 1.5
shot floor
# The ring on the door, its "use" sector (lower left): he walks to the door, then into the
# kitchen, where he comes in by its door and remarks on the key.
open_ring 266 95 floor 248 95 || fail "the ring did not open over the door"
click_at 1 248 113
sleep 7
# "use" stays selected: the cupboard, the mug and both items into the machine.
make_coffee
sleep 16
shot end

"$OUT/close_window" "$WID" || fail "could not send the close request"
status=""
for _ in $(seq 1 100); do
  if ! kill -0 "$GAME_PID" 2>/dev/null; then
    wait "$GAME_PID"
    status=$?
    break
  fi
  sleep 0.1
done
GAME_PID=""
if [ "$status" = 0 ]; then
  pass "the recorded session ended with status 0"
else
  fail "the recorded session ended with status ${status:-none} (see $OUT/live.err)"
fi

if grep -q ' click right ' "$OUT/session.play" && grep -q ' type ' "$OUT/session.play" &&
  grep -q ' key F5$' "$OUT/session.play"; then
  pass "the recording has the clicks, the typing and F5 ($(grep -vc '^#' "$OUT/session.play") lines)"
else
  fail "the recording lacks clicks, typing or F5: $OUT/session.play"
fi

SDL_AUDIODRIVER=dummy "$BIN" --play "$OUT/session.play" --out "$OUT/replay" \
  >"$OUT/replay.out" 2>"$OUT/replay.err"
status=$?
if [ "$status" = 0 ]; then
  pass "the replay plays: $(cat "$OUT/replay.out")"
else
  fail "the replay exited with $status: $(cat "$OUT/replay.err")"
fi

if [ -s "$OUT/live/state.json" ] && cmp -s "$OUT/live/state.json" "$OUT/replay/state.json"; then
  pass "the replay's state.json equals the live session's"
else
  fail "state.json differs: $(diff "$OUT/live/state.json" "$OUT/replay/state.json" | head -20)"
fi
if grep -q '"end_card": "V' "$OUT/live/state.json" && grep -q '"coffee_has_mug"' "$OUT/live/state.json"; then
  pass "the live session reached the end card with the coffee made"
else
  fail "the live session did not reach the end card: $OUT/live/state.json"
fi
live_save="$OUT/live_cwd/saves/slot1.json"
replay_save="$OUT/replay/saves/slot1.json"
if [ -s "$live_save" ] && [ -s "$replay_save" ] &&
  diff <(grep -v '"saved_at"' "$live_save") <(grep -v '"saved_at"' "$replay_save") >"$OUT/save.diff"; then
  pass "the two save files are equal apart from saved_at"
else
  fail "save files differ or are missing: $(head -20 "$OUT/save.diff" 2>/dev/null)"
fi

finish
