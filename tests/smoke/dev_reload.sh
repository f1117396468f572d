#!/usr/bin/env bash
# The starter's dev host in a real window under Xvfb, with --dev: a picture changed on the disk is
# drawn, a rebuilt module is loaded, and a module that cannot load leaves the game running with
# the reason on standard error and on the status line.
#
#   tests/smoke/dev_reload.sh [BUILD_DIR]      (default: build)
set -uo pipefail

BUILD_DIR=${1:-build}
HOST="$BUILD_DIR/examples/starter/starter-dev"
OUT=${DEV_RELOAD_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/dev-reload-XXXXXX")}
mkdir -p "$OUT"
SMOKE_NAME=dev_reload
# shellcheck source=tests/smoke/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

[ -x "$HOST" ] || { fail "no program at $HOST (build it first)"; finish; }
start_xvfb 140 199 1400x900x24

# As a linker leaves a module, or an editor a picture: complete, renamed into place.
put() { cp "$1" "$2.part" && mv "$2.part" "$2"; }
mkdir -p "$OUT/assets"
cp examples/starter/assets/*.png "$OUT/assets/"
put "$BUILD_DIR/examples/starter/starter-content.so" "$OUT/content.so"
SDL_AUDIODRIVER=dummy "$HOST" --dev --assets "$OUT" --module "$OUT/content.so" \
  >"$OUT/out.txt" 2>"$OUT/err.txt" &
GAME_PID=$!
xdotool search --sync --onlyvisible --name "Starter" >/dev/null
sleep 2
pixel() { /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
import -window root "$OUT/start.png"

/usr/bin/convert "$OUT/assets/cellar.png" -negate "$OUT/negated.png"
put "$OUT/negated.png" "$OUT/assets/cellar.png"
sleep 1
import -window root "$OUT/picture.png"
if [ "$(pixel "$OUT/start.png" 700 150)" != "$(pixel "$OUT/picture.png" 700 150)" ]; then
  pass "the changed picture is drawn"
else
  fail "the changed picture is not drawn (start.png, picture.png)"
fi

put "$BUILD_DIR/tests/starter_broken-content.so" "$OUT/content.so"
sleep 1
import -window root "$OUT/broken.png"
if kill -0 "$GAME_PID" 2>/dev/null && grep -q "reload failed: .*undefined symbol" "$OUT/err.txt"; then
  pass "a module that cannot load leaves the game running and says why"
else
  fail "after a broken module (err.txt, broken.png)"
fi

put "$BUILD_DIR/tests/starter_changed-content.so" "$OUT/content.so"
sleep 1
if grep -q "dev: reloaded $OUT/content.so" "$OUT/err.txt"; then
  pass "the rebuilt module is loaded"
else
  fail "the rebuilt module was not loaded (err.txt)"
fi
kill "$GAME_PID"
finish
