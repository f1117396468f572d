#!/usr/bin/env bash
# The player's settings in the real window: with speech on and no speech service the game keeps
# running and says so in one line; a damaged settings file is ignored in one line.
#
#   tests/smoke/speech_missing.sh [BUILD_DIR]      (default: build)
set -uo pipefail

BUILD_DIR=${1:-build}
BIN="$(cd "$BUILD_DIR" && pwd)/demo/bogrevar"
RUN=$(mktemp -d "${TMPDIR:-/tmp}/speech-missing-XXXXXX")
failed=0

# Runs the demo for a few seconds in the folder; the game must still run when the time is up.
run() {
  local rc=0
  (cd "$RUN" && xvfb-run -a -s "-screen 0 1280x800x24" timeout 8 "$BIN" 2>"$RUN/stderr.txt" \
    >/dev/null) || rc=$?
  if [ "$rc" -ne 124 ]; then
    echo "speech_missing: the game ended with $rc before its time"
    cat "$RUN/stderr.txt"
    failed=1
  fi
}

expect_one_line() {
  local pattern=$1 lines
  lines=$(grep -c . "$RUN/stderr.txt")
  if [ "$lines" -ne 1 ] || ! grep -q "$pattern" "$RUN/stderr.txt"; then
    echo "speech_missing: want one line with \"$pattern\", got:"
    cat "$RUN/stderr.txt"
    failed=1
  fi
}

printf '{"speech": true}\n' >"$RUN/saves.settings.json"
run
expect_one_line "speech is off"

printf '{"speech": tru' >"$RUN/saves.settings.json"
run
expect_one_line "settings .* ignored"

rm -rf "$RUN"
[ "$failed" -eq 0 ] && echo "speech_missing: ok"
exit "$failed"
