#!/usr/bin/env bash
# Real-window smoke test: runs the program under Xvfb, checks that its window appears with the
# configured size and title, takes a screenshot showing a drawn frame, closes the window and
# expects a clean exit.
#   tests/smoke/window_smoke.sh [binary] [output dir]
set -euo pipefail

bin=${1:-build/demo/bogrevar}
out=${2:-build/smoke}
want_title=${SMOKE_TITLE:-Bögrevár}
want_size=${SMOKE_SIZE:-1280x800}

if [ -z "${SMOKE_INSIDE_XVFB:-}" ]; then
  mkdir -p "$out"
  # The close button of a window manager, which Xvfb does not have.
  cc -O1 -o "$out/close_window" "$(dirname "$0")/close_window.c" -lX11
  export SMOKE_INSIDE_XVFB=1
  exec timeout 120 xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$0" "$bin" "$out"
fi

fail() {
  echo "smoke: FAIL: $*" >&2
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  [ -s "$out/program.log" ] && sed 's/^/smoke: program: /' "$out/program.log" >&2
  exit 1
}

"$bin" >"$out/program.log" 2>&1 &
pid=$!

wid=""
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || fail "the program exited before opening its window"
  wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "no window within 10 s"

title=$(xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$title" = "$want_title" ] || fail "title is '$title', want '$want_title'"

geometry=$(xdotool getwindowgeometry "$wid")
size=$(echo "$geometry" | sed -n 's/^ *Geometry: //p')
pos=$(echo "$geometry" | sed -n 's/^ *Position: \([0-9]*,[0-9]*\).*/\1/p')
[ "$size" = "$want_size" ] || fail "window size is $size, want $want_size"

# Let a few frames be drawn, then look at what the window shows.
sleep 1
import -window root "$out/screen.png"
crop="${size}+${pos%,*}+${pos#*,}"
colours=$(convert "$out/screen.png" -crop "$crop" +repage -format '%k' info:)
[ "$colours" -gt 1 ] || fail "the window shows a single colour: nothing was drawn"
echo "smoke: window $wid '$title' $size at $pos shows $colours colours ($out/screen.png)"

# Close it as a user would; SIGTERM (which SDL turns into a quit request) only as a fallback.
"$out/close_window" "$wid"
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "smoke: window close did not end the program; sending SIGTERM" >&2
  kill -TERM "$pid"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
fi
kill -0 "$pid" 2>/dev/null && fail "the program did not exit"
status=0
wait "$pid" || status=$?
unset pid
[ "$status" -eq 0 ] || fail "exit status $status"
echo "smoke: passed (exit status 0)"
