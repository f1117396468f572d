#!/usr/bin/env bash
# Bögrevár's sound, end to end: the real program in a window of a virtual X server, its output
# recorded by SDL's disk audio driver while the whole story is played with the mouse (the steps
# of demo_clicks.sh and record_replay.sh): the key taken, the door, the cupboard, the mug, both
# items into the machine, the end card, then Enter for a new morning, and the window closed.
# tests/smoke/audio_check.c checks the recording: no sample above -1 dBFS, each room's tune, each
# effect, and no click at the new morning.
#
#   tests/smoke/demo_sound.sh [BUILD_DIR]      (default: build)
#
# Needs what demo_clicks.sh needs. The recording, screenshots and logs stay in $DEMO_SOUND_OUT
# (default: a fresh temporary directory, printed at the end).
set -uo pipefail

BUILD_DIR=${1:-build}
BIN="$(cd "$BUILD_DIR" && pwd)/demo/bogrevar"
HERE="$(cd "$(dirname "$0")" && pwd)"
OUT=${DEMO_SOUND_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/demo-sound-XXXXXX")}
mkdir -p "$OUT"
SMOKE_NAME=demo_sound
# shellcheck source=tests/smoke/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

[ -x "$BIN" ] || { fail "no program at $BIN (build it first)"; finish; }
for tool in Xvfb xdotool xdpyinfo import cc; do
  command -v "$tool" >/dev/null || { fail "missing $tool (run demo_clicks.sh first, it installs them)"; finish; }
done
cc -O2 -o "$OUT/audio_check" "$HERE/audio_check.c" -lm || { fail "could not build audio_check"; finish; }
cc -O1 -o "$OUT/close_window" "$HERE/close_window.c" -lX11 ||
  { fail "could not build close_window"; finish; }
CONVERT=/usr/bin/convert

start_xvfb 141 190 1600x1000x24

RUN="$OUT/run"
mkdir -p "$RUN"
REC="$OUT/audio.raw"
(cd "$RUN" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$REC" "$BIN" >"$OUT/game.out" \
  2>"$OUT/game.err") &
GAME_PID=$!

wait_window "$OUT/game.err"

# The recording grows in real time; its length marks a moment (4 bytes a frame, 48000 a second).
now() { stat -c %s "$REC" 2>/dev/null || echo 0; }
SECOND=192000

# Enter on the title starts the morning; the intro takes about 6 seconds, the bedroom's tune
# plays all along.
sleep 0.5
xdotool key --window "$WID" Return
sleep 7
bed_to=$(now)
bed_from=$((bed_to - 3 * SECOND))
[ "$bed_to" -gt $((5 * SECOND)) ] && pass "recording: $((bed_to / SECOND)) s after 7 s" ||
  fail "the recording holds only $bed_to bytes after 7 s"
shot before

# The ring over the nightstand, "Vedd" (take): the key.
take_key && pass "the key was taken" || fail "the key did not arrive (slot $slot)"

# Window pixel = 4 x logical + 2. Each step waits out the walk and the lines it brings, so no
# click lands on a spoken line. The floor in front of the door, then the ring's "use" on the door.
click_at 1 240 142
sleep 1.5
shot floor
open_ring 266 95 floor 248 95 || fail "the ring did not open over the door"
click_at 1 248 113
sleep 7
kit_to=$(now)
kit_from=$((kit_to - 2 * SECOND))
shot kitchen
# "use" stays selected: the cupboard, the mug and both items into the machine.
make_coffee
ended=""
for _ in $(seq 1 40); do
  sleep 0.5
  shot end
  if [ "$(pixel "$OUT/end.png" 300 30)" != "$(pixel "$OUT/kitchen.png" 300 30)" ]; then
    ended=yes
    break
  fi
done
[ -n "$ended" ] && pass "the end card shows" || fail "no end card after the coffee machine"
sleep 3

# Enter on the end card: a new morning, the kitchen's tune giving way to the bedroom's.
restart_from=$(now)
xdotool key --window "$WID" Return
sleep 4
restart_to=$(now)
shot morning

"$OUT/close_window" "$WID" || fail "could not send the close request"
wait_game_exit 100
if [ "$status" = 0 ]; then
  pass "closing the window ends the program with status 0"
else
  fail "after the close request: status '${status}' (see $OUT/game.err)"
  kill "$GAME_PID_DONE" 2>/dev/null
fi

if "$OUT/audio_check" "$REC" "$bed_from" "$bed_to" "$kit_from" "$kit_to" "$restart_from" \
  "$restart_to" >"$OUT/audio_check.txt"; then
  pass "the recording: $(tr '\n' ';' <"$OUT/audio_check.txt")"
else
  fail "the recording: $(tr '\n' ';' <"$OUT/audio_check.txt")"
fi
finish
