#!/usr/bin/env bash
# Builds the synthesiser, renders the demo's two music loops and its effect, and encodes them as
# Ogg Vorbis with Debian's oggenc (vorbis-tools) into demo/assets/. Run from anywhere; BUILD_DIR
# defaults to build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target bogrevar_tunes
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/tools/tunesynth/bogrevar_tunes" "$tmp"
mkdir -p "$root/demo/assets/mus" "$root/demo/assets/snd"
# A fixed serial number keeps the files the same from one run to the next.
oggenc -Q -q 3 -s 21 -o "$root/demo/assets/mus/wakeup.ogg" "$tmp/wakeup.wav"
oggenc -Q -q 3 -s 22 -o "$root/demo/assets/mus/calm.ogg" "$tmp/calm.wav"
oggenc -Q -q 3 -s 23 -o "$root/demo/assets/snd/coffee_done.ogg" "$tmp/coffee_done.wav"
ls -l "$root/demo/assets/mus" "$root/demo/assets/snd"
