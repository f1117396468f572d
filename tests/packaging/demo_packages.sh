#!/usr/bin/env bash
# The demo's packages for players, made by cpack in BUILD (default build/): the .deb unpacked
# into a temporary root with dpkg -x and the .tar.gz into another folder, each program run
# headless with --play of a story script, from outside the build, as a player's machine would.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
story=$PWD/tests/data/demo/beans_first.play
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$build/packages"
(cd "$build" && cpack >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$build"/packages/bogrevar_*_*.deb)
tgz=$(ls "$build"/packages/bogrevar-*-Linux.tar.gz)
ls -l "$deb" "$tgz"

fail() {
  echo "packages: $*" >&2
  exit 1
}

echo "-- the .deb, unpacked with dpkg -x"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libsdl2-2.0-0 libsdl2-mixer-2.0-0; do
  [[ $depends == *"$dep"* ]] || fail "the .deb does not depend on $dep"
done
dpkg -x "$deb" "$work/root"
test -x "$work/root/usr/games/bogrevar" || fail "no /usr/games/bogrevar in the .deb"
desktop=$work/root/usr/share/applications/bogrevar.desktop
grep -qx 'Exec=bogrevar' "$desktop" || fail "the desktop entry does not start bogrevar"
grep -qx 'Icon=bogrevar' "$desktop" || fail "the desktop entry names no icon"
ls "$work"/root/usr/share/icons/hicolor/*/apps/bogrevar.png >/dev/null ||
  fail "no icon in the icon theme"
# Nothing of the engine's library install belongs in a player's package.
if dpkg-deb -c "$deb" | grep -E '/(include|lib)/' >/dev/null; then
  fail "the .deb holds headers or libraries"
fi
(cd "$work" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
  "$work/root/usr/games/bogrevar" --play "$story" --out "$work/deb-out")

echo "-- the .tar.gz, unpacked and started by its launcher"
mkdir "$work/tar"
tar -xzf "$tgz" -C "$work/tar"
top=$(ls "$work/tar")
launcher=$work/tar/$top/bogrevar
test -x "$launcher" || fail "no launcher bogrevar at the archive's top"
ls "$work/tar/$top"/lib/libSDL2-2.0.so.* >/dev/null || fail "SDL2 is not in the archive"
# The launcher finds the bundled libraries wherever the folder is, also through a link to it.
ln -s "$launcher" "$work/start-bogrevar"
(cd "$work" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
  ./start-bogrevar --play "$story" --out "$work/tar-out")
# SDL is opened with the window: run it a moment on SDL's own dummy display.
loaded=$(cd "$work" && LD_DEBUG=libs SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
  timeout 3 ./start-bogrevar 2>&1 >/dev/null | grep -m1 'calling init: .*libSDL2-2.0' || true)
[[ $loaded == *"$work/tar/$top/lib/"* ]] || fail "the launcher did not load the bundled SDL2: $loaded"
echo "-- packages: ok"
