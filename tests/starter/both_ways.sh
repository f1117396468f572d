#!/usr/bin/env bash
# The starter game built the two ways a game's own project builds against the engine: with the
# engine's source tree added as a subdirectory, and with find_package after `cmake --install`
# (the library-only install) into a temporary prefix. Each time its content check must be clean
# and its tests (the play test and the exploration) pass.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The installed engine's prefix: TOLVANE_ENGINE_PREFIX keeps it for web_both_ways.sh.
prefix=${TOLVANE_ENGINE_PREFIX:-$work/prefix}
jobs=$(nproc)

echo "-- add_subdirectory"
cmake -S examples/starter -B "$work/sub" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_DIR="$src"
cmake --build "$work/sub" -j"$jobs"
"$work/sub/starter" --check
(cd "$work/sub" && ctest --output-on-failure --no-tests=error)

echo "-- find_package after the library-only install (README: Install the library)"
t=$SECONDS
cmake -S . -B "$work/engine" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_LIBRARY_ONLY=ON
cmake --build "$work/engine" -j"$jobs"
cmake --install "$work/engine" --prefix "$prefix" >/dev/null
echo "-- the library-only install: $((SECONDS - t)) s with $jobs jobs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The runtime and the author tools only: no test, benchmark, tool, demo or example was built.
for d in "$work/engine" "$work/engine/web-tree"; do
  if [ -d "$d" ] && ls "$d" | grep -E '^(tests|bench|tools|demo|examples)$' >/dev/null; then
    echo "the library-only build built more than the library: $(ls "$d")" >&2
    exit 1
  fi
done
# Where Debian's emscripten is installed, the browser build is the second tree of the install.
if [ -f /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake ]; then
  test -f "$prefix/lib/wasm32-emscripten/cmake/tolvane/tolvaneConfig.cmake"
  test -f "$prefix/lib/wasm32-emscripten/libtolvane.a"
fi
cmake -S examples/starter -B "$work/pkg" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$work/pkg" -j"$jobs"
# Built from the installed headers and libraries only, never from this source tree.
if grep -qE "$src/(engine|platform)" "$work/pkg/build.ninja"; then
  echo "the installed package points back into the source tree" >&2
  exit 1
fi
"$work/pkg/starter" --check
(cd "$work/pkg" && ctest --output-on-failure --no-tests=error)

echo "-- the players' packages from the installed engine's tolvane_package"
(cd "$work/pkg" && cpack >/dev/null)
# Whole listings into grep (a grep that stops early breaks the pipe under pipefail).
dpkg-deb -c "$work"/pkg/packages/starter_*.deb | grep '/usr/games/starter$' >/dev/null
tar -tzf "$work"/pkg/packages/starter-*-Linux.tar.gz | grep '^starter-[^/]*/starter$' >/dev/null
ls "$work"/pkg/packages
