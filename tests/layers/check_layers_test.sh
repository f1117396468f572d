#!/usr/bin/env bash
# scripts/check_layers on small trees of its own: a clean one passes; an include going up, a
# circle between peers and a header reached by too many files each fail, naming the include.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree() {  # a fresh tree: platform/sys, engine/low, engine/mid and engine/top
  rm -rf "$work/t" && mkdir -p "$work/t/docs" "$work/t/platform/sys" "$work/t/engine/"{low,mid,top}
  cat >"$work/t/docs/layers.md" <<'DOC'
```layers
platform/sys
engine/low
engine/mid engine/top
allow engine/top -> engine/mid
reach engine/low/a.h 80%
```
DOC
  echo '#pragma once' >"$work/t/platform/sys/s.h"
  printf '#pragma once\n#include "platform/sys/s.h"\n' >"$work/t/engine/low/a.h"
  printf '#include "engine/low/a.h"\n' >"$work/t/engine/mid/m.cpp"
  printf '#include "engine/mid/m.h"\n' >"$work/t/engine/top/t.cpp"
  echo '#pragma once' >"$work/t/engine/mid/m.h"
  echo 'int x;' >"$work/t/engine/top/u.cpp"
}

expect() {  # expect STATUS TEXT: the check's exit status, and a line of its output
  local want=$1 text=$2 rc=0 out
  out=$("$script" --root "$work/t" 2>&1) || rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "want exit $want and \"$text\", got exit $rc:"
    echo "$out"
    exit 1
  fi
}

tree
expect 0 "0 problems"

tree
printf '#include "engine/mid/m.h"\n' >>"$work/t/engine/low/a.h"
expect 1 "engine/low/a.h:3"

tree
printf '#include "engine/top/x.h"\n' >"$work/t/engine/mid/m.h"
echo '#pragma once' >"$work/t/engine/top/x.h"
expect 1 "circle"

tree
printf '#include "engine/low/a.h"\n' >"$work/t/engine/top/u.cpp"
printf '#pragma once\n#include "engine/low/a.h"\n' >"$work/t/engine/mid/m.h"
expect 1 "engine/low/a.h is reached by 3 of 3"
echo "check_layers: all cases as expected"
