#!/usr/bin/env bash
# tolvane_add_web_game and tolvane_package refuse what would make a broken page or package, with
# a message naming the argument, and accept what is right (a desktop configure of a fixture).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
fixture=$src/tests/cmake/helpers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
square=$src/examples/starter/icon.png
wide=$src/examples/starter/assets/cellar.png
failed=0
dir=

# configure EXPECT(ok|the message) VARIABLE=VALUE...
configure() {
  local want=$1
  shift
  local out rc=0
  dir="$work/b$RANDOM$RANDOM"
  out=$(cmake -S "$fixture" -B "$dir" -G Ninja -DTOLVANE_SOURCE_DIR="$src" "$@" 2>&1) || rc=$?
  if [ "$want" = ok ]; then
    if [ $rc -ne 0 ]; then
      echo "FAIL: $* was refused:"; echo "$out"; failed=1
    fi
  # CMake wraps a message by its length (the paths in it), so words are compared as one line.
  elif [ $rc -eq 0 ] || ! tr -s ' \n' '  ' <<<"$out" | grep -F -- "$want" >/dev/null; then
    echo "FAIL: $* (exit $rc) did not say \"$want\":"; echo "$out"; failed=1
  fi
}

configure ok "-DWEB_ARGS=TITLE;My Game;LANG;pt-BR;BACKGROUND;#10a0FF;ICON;$square"
configure "LANG must be a language tag" "-DWEB_ARGS=LANG;english"
configure "BACKGROUND must be #rrggbb" "-DWEB_ARGS=BACKGROUND;red"
configure "is not a PNG file" "-DWEB_ARGS=ICON;$src/README.md"
configure "unexpected SIZE" "-DWEB_ARGS=SIZE;4"
configure ok "-DPACKAGE_ARGS=NAME;my-game;TITLE;My Game;ICON;$square"
# The package's name names the entry, the launcher and the icon; they start the program by its
# own file name.
if ! grep -x 'Exec=game' "$dir/tolvane_package/my-game.desktop" >/dev/null ||
  ! grep -x 'Icon=my-game' "$dir/tolvane_package/my-game.desktop" >/dev/null ||
  ! grep -F '"$here/bin/game"' "$dir/tolvane_package/my-game" >/dev/null; then
  echo "FAIL: the entry or the launcher of my-game does not start the program game"
  cat "$dir/tolvane_package/my-game.desktop" "$dir/tolvane_package/my-game"
  failed=1
fi
configure "NAME must be lower-case" "-DPACKAGE_ARGS=NAME;My Game"
configure "ICON must be square, not 320x200" "-DPACKAGE_ARGS=ICON;$wide"
configure "is not a PNG file" "-DPACKAGE_ARGS=ICON;$src/README.md"
exit $failed
