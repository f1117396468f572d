#!/usr/bin/env bash
# Bögrevár's sound, end to end: the real program in a window of a virtual X server, its output
# recorded by SDL's disk audio driver. The bedroom's tune plays from the start; F9 loads a saved
# game in the kitchen (all but the last step done), whose own tune takes over; the coffee
# machine is then used through the radial menu, and its effect is heard before the end card,
# where Escape quits. tests/smoke/audio_check.c checks the recording.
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
CONVERT=/usr/bin/convert

# The saved game F9 loads: the kitchen with the beans and the mug already in the machine.
RUN="$OUT/run"
mkdir -p "$RUN/saves"
cat >"$RUN/saves/slot1.json" <<'EOF'
{
  "version": 2,
  "title": "Bögrevár",
  "saved_at": "2026-01-01T08:00:00Z",
  "current_scene": "kitchen",
  "previous_scene": "bedroom",
  "selected_verb": "look",
  "active_theme": "bogrevar",
  "characters": {
    "cat": {"pos": {"X": 215, "Y": 142}, "target": {"X": 215, "Y": 142}, "moving": false},
    "player": {"pos": {"X": 120, "Y": 145}, "target": {"X": 120, "Y": 145}, "moving": false}
  },
  "inventory": {"items": null, "selected": ""},
  "state": {
    "flags": {"coffee_has_beans": true, "coffee_has_mug": true, "cupboard_open": true,
              "key_taken": true, "mug_taken": true},
    "vars": {"cat.mood": "Türelmetlen", "cat.state": "Várakozik", "player.mood": "Eltökélt",
             "player.state": "Ébren", "score": 0, "time": "Nap 1 - 07:23"},
    "visited": {"bedroom": 1, "kitchen": 1},
    "talked": null
  }
}
EOF

start_xvfb 141 190 1600x1000x24

REC="$OUT/audio.raw"
(cd "$RUN" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$REC" "$BIN" >"$OUT/game.out" \
  2>"$OUT/game.err") &
GAME_PID=$!

wait_window "$OUT/game.err"

# The recording grows in real time; its length marks a moment (4 bytes a frame, 48000 a second).
now() { stat -c %s "$REC" 2>/dev/null || echo 0; }
SECOND=192000
pixel() {
  "$CONVERT" "$1" -crop "1x1+$(($2 * 4 + 2))+$(($3 * 4 + 2))" -depth 8 txt:- |
    tail -1 | grep -Eo '#[0-9A-Fa-f]{6}' | head -1
}
shot() { import -window "$WID" "$OUT/$1.png"; }

# Enter on the title starts the morning; the intro takes about 6 seconds, the bedroom's tune
# plays all along.
sleep 0.5
xdotool key --window "$WID" Return
sleep 7
bed_to=$(now)
bed_from=$((bed_to - 3 * SECOND))
[ "$bed_to" -gt $((5 * SECOND)) ] && pass "recording: $((bed_to / SECOND)) s after 7 s" ||
  fail "the recording holds only $bed_to bytes after 7 s"

# F9 until the kitchen shows: the cat's panel covers (300, 30), the bedroom's wall there.
shot bedroom
wall=$(pixel "$OUT/bedroom.png" 300 30)
for _ in $(seq 1 10); do
  xdotool key --window "$WID" F9
  sleep 1
  shot kitchen
  [ "$(pixel "$OUT/kitchen.png" 300 30)" != "$wall" ] && break
done
if [ "$(pixel "$OUT/kitchen.png" 300 30)" != "$wall" ]; then
  pass "F9 loaded the kitchen"
else
  fail "F9 did not load the saved kitchen"
fi
sleep 3
kit_to=$(now)
kit_from=$((kit_to - 2 * SECOND))

# The radial menu over the coffee machine (185, 100), then "Tedd", its lower left sector.
menu=""
for _ in $(seq 1 10); do
  xdotool mousemove --window "$WID" 740 400
  sleep 0.2
  xdotool click 3
  sleep 0.5
  shot menu
  menu=$(pixel "$OUT/menu.png" 168 100)
  [ "$menu" != "$(pixel "$OUT/kitchen.png" 168 100)" ] && break
done
eff_from=$(now)
xdotool mousemove --window "$WID" 668 472
sleep 0.2
xdotool click 1
# The victory: a line, the effect, the cat's line, the player's, then the end card.
ended=""
for _ in $(seq 1 30); do
  sleep 0.5
  shot end
  if [ "$(pixel "$OUT/end.png" 300 30)" != "$(pixel "$OUT/kitchen.png" 300 30)" ]; then
    ended=yes
    break
  fi
done
eff_to=$(now)
[ -n "$ended" ] && pass "the end card shows" || fail "no end card after the coffee machine"

# Escape on the end card quits.
xdotool key --window "$WID" Escape
wait_game_exit 50
if [ "$status" = 0 ]; then
  pass "Escape on the end card ends the program with status 0"
else
  fail "after Escape on the end card: status '${status}' (see $OUT/game.err)"
  kill "$GAME_PID_DONE" 2>/dev/null
fi

if "$OUT/audio_check" "$REC" "$bed_from" "$bed_to" "$kit_from" "$kit_to" "$eff_from" "$eff_to" \
  >"$OUT/audio_check.txt"; then
  pass "the recording: $(tr '\n' ';' <"$OUT/audio_check.txt")"
else
  fail "the recording: $(tr '\n' ';' <"$OUT/audio_check.txt")"
fi
finish
