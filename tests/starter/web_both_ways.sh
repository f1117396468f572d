#!/usr/bin/env bash
# The starter game built for the browser by its own project, both ways a project takes the
# engine: with the engine's source tree added as a subdirectory, and with find_package against
# an installed engine whose prefix holds the desktop build and, as a second tree, the browser
# build: TOLVANE_ENGINE_PREFIX (both_ways.sh's library-only install), or else one installed here
# from build/ and build-web/. Then each page in headless Chromium against the native starter's
# first frame (tests/web/starter.test.mjs). Needs scripts/test (and scripts/web) first.
# TOLVANE_KEEP_WORK=1 keeps the temporary builds, to look at a failing page.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
work=$(mktemp -d)
[ -n "${TOLVANE_KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# As scripts/web: Debian's node modules for Emscripten's optimiser, the node on PATH for the
# embedding step.
export NODE_PATH="${NODE_PATH:-$(dirname "$(dirname "$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$')")")}"
web=(-G Ninja -DCMAKE_BUILD_TYPE=Release --toolchain "$toolchain"
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)")

echo "-- the browser build, add_subdirectory"
t=$SECONDS
cmake -S examples/starter -B "$work/sub" "${web[@]}" -DTOLVANE_DIR="$src" >/dev/null
cmake --build "$work/sub" -j"$jobs" >"$work/sub.log" 2>&1 || { tail -40 "$work/sub.log"; exit 1; }
echo "   $((SECONDS - t)) s"

echo "-- the browser build, find_package in an installed engine (desktop and browser trees)"
t=$SECONDS
# The library-only install both_ways.sh made (TOLVANE_ENGINE_PREFIX), or else one made here
# from the desktop and browser builds already there.
prefix=${TOLVANE_ENGINE_PREFIX:-$work/prefix}
if [ -z "${TOLVANE_ENGINE_PREFIX:-}" ]; then
  cmake --install build --prefix "$prefix" >/dev/null
  cmake --install build-web --prefix "$prefix" >/dev/null
fi
test -f "$prefix/lib/cmake/tolvane/tolvaneConfig.cmake"
test -f "$prefix/lib/wasm32-emscripten/cmake/tolvane/tolvaneConfig.cmake"
test -f "$prefix/lib/wasm32-emscripten/libtolvane.a"
# Emscripten's toolchain searches packages below its own system root only; the prefix is
# named as a root of its own.
cmake -S examples/starter -B "$work/pkg" "${web[@]}" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build "$work/pkg" -j"$jobs" >"$work/pkg.log" 2>&1 || { tail -40 "$work/pkg.log"; exit 1; }
if grep -qE "$src/(engine|platform)" "$work/pkg/build.ninja"; then
  echo "the installed package points back into the source tree" >&2
  exit 1
fi
echo "   $((SECONDS - t)) s"

echo "-- the pages in headless Chromium"
TOLVANE_STARTER_PAGES="$work/sub/starter-web:$work/pkg/starter-web" \
  TOLVANE_STARTER_NATIVE="$src/build/examples/starter/starter" \
  node --test tests/web/starter.test.mjs
