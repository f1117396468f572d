#!/usr/bin/env bash
# Builds the synthesiser, renders the demo's two music loops and its effects, and encodes them as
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
# A fixed serial number for each file keeps them the same from one run to the next.
serial=21
for name in wakeup calm; do
  oggenc -Q -q 3 -s $((serial++)) -o "$root/demo/assets/mus/$name.ogg" "$tmp/$name.wav"
done
for name in coffee_done step pickup door cupboard machine; do
  oggenc -Q -q 3 -s $((serial++)) -o "$root/demo/assets/snd/$name.ogg" "$tmp/$name.wav"
done
ls -l "$root/demo/assets/mus" "$root/demo/assets/snd"
