# Shared by the real-window smoke scripts: the tally of checks and a virtual X server.
# A script sets SMOKE_NAME and OUT, then sources this file.

PASSED=0
FAILED=0
XVFB_PID=""
WM_PID=""
GAME_PID=""

pass() { PASSED=$((PASSED + 1)); echo "ok: $*"; }
fail() { FAILED=$((FAILED + 1)); echo "FAIL: $*"; }
finish() {
  echo "outputs, screenshots and logs: $OUT"
  echo "$SMOKE_NAME: $PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
  exit $?
}

smoke_cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}

# start_xvfb FIRST LAST SCREEN: Xvfb on the first free display number from FIRST to LAST with the
# screen SCREEN (WxHxDEPTH); DISPLAY and DISP name it, and it is stopped when the script ends. A
# loaded machine may take seconds to bring it up; one that ends or never answers (a display
# another server still holds) is stopped and the next number tried, three at the most.
start_xvfb() {
  local n tries=0
  DISP=""
  trap smoke_cleanup EXIT
  : >"$OUT/xvfb.log"
  for n in $(seq "$1" "$2"); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
    tries=$((tries + 1))
    echo "== Xvfb :$n" >>"$OUT/xvfb.log"
    Xvfb ":$n" -screen 0 "$3" -nolisten tcp >>"$OUT/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 300); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      # The answer must be this server's: another one may hold the number without its files.
      if xdpyinfo >/dev/null 2>&1 && sleep 0.2 && kill -0 "$XVFB_PID" 2>/dev/null; then
        DISP=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
    [ "$tries" -ge 3 ] && break
  done
  fail "Xvfb did not start on $tries display numbers from :$1 (see $OUT/xvfb.log)"
  finish
}

# wait_game_exit TENTHS: waits up to TENTHS tenths of a second for GAME_PID to end; status is its
# exit status (empty when it did not end) and GAME_PID_DONE the process waited for.
wait_game_exit() {
  status=""
  for _ in $(seq 1 "$1"); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      wait "$GAME_PID"
      status=$?
      break
    fi
    sleep 0.1
  done
  GAME_PID_DONE=$GAME_PID
  GAME_PID=""
}

# wait_window LOG: waits up to 15 s for a visible window of GAME_PID and sets WID, or fails the
# run pointing at LOG.
wait_window() {
  WID=""
  for _ in $(seq 1 150); do
    WID=$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -1)
    [ -n "$WID" ] && break
    sleep 0.1
  done
  [ -n "$WID" ] || { fail "no window appeared (see $1)"; finish; }
}

# install_needed: installs the packages named in the array need_install (as root, with apt-get),
# or fails the run naming them.
install_needed() {
  [ ${#need_install[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "installing ${need_install[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends "${need_install[@]}" >"$OUT/apt.log" 2>&1 ||
      { apt-get update -qq >>"$OUT/apt.log" 2>&1 &&
        apt-get install -y -qq --no-install-recommends "${need_install[@]}" >>"$OUT/apt.log" 2>&1; } ||
      { fail "could not install ${need_install[*]} (see $OUT/apt.log)"; finish; }
  else
    fail "missing tools: ${need_install[*]}"
    finish
  fi
}

# The helpers below are for the game's window showing its 320 x 200 picture at 4 x, named WID.
# pixel PNG X Y: the colour of logical pixel (X, Y) of a screenshot, "#RRGGBB".
pixel() {
  "${CONVERT:-convert}" "$1" -crop "1x1+$(($2 * 4 + 2))+$(($3 * 4 + 2))" -depth 8 txt:- |
    tail -1 | grep -Eo '#[0-9A-Fa-f]{6}' | head -1
}
# shot NAME: the window into $OUT/NAME.png.
shot() { import -window "$WID" "$OUT/$1.png"; }
# click_at BUTTON X Y: a click of BUTTON at logical (X, Y).
click_at() {
  xdotool mousemove --window "$WID" $(($2 * 4 + 2)) $(($3 * 4 + 2))
  sleep 0.2
  xdotool click "$1"
}
# open_ring X Y BEFORE PX PY: right clicks at logical (X, Y) until the ring's disc darkens the
# logical pixel (PX, PY) of the screenshot BEFORE (while a script runs the ring does not open).
open_ring() {
  local before px
  before=$(pixel "$OUT/$3.png" "$4" "$5")
  for _ in $(seq 1 20); do
    xdotool mousemove --window "$WID" $(($1 * 4 + 2)) $(($2 * 4 + 2))
    sleep 0.2
    xdotool click 3
    sleep 0.6
    shot ring
    px=$(pixel "$OUT/ring.png" "$4" "$5")
    [ -n "$px" ] && [ "$px" != "$before" ] && return 0
    sleep 0.5
  done
  return 1
}
# take_key: the ring over the nightstand of the screenshot "before", "Vedd" (take), then waits
# up to 10 s for the key in the first inventory slot; slot is what that slot last showed.
take_key() {
  open_ring 132 105 before 107 105 || fail "the ring did not open over the nightstand"
  click_at 1 150 87
  slot=""
  for _ in $(seq 1 20); do
    sleep 0.5
    shot key
    slot=$(pixel "$OUT/key.png" 9 193)
    [ "$slot" = "#D29660" ] && return 0
  done
  return 1
}
# make_coffee: in the kitchen with "use" selected, plain left clicks: the cupboard (the key opens
# it: the beans; it says two lines, and a click before they end would be taken by them), the
# shelf (the mug), then each item from the first inventory slot onto the coffee machine.
make_coffee() {
  click_at 1 70 80
  sleep 9
  click_at 1 132 70
  sleep 5
  click_at 1 9 193
  sleep 0.5
  click_at 1 185 100
  sleep 6
  click_at 1 9 193
  sleep 0.5
  click_at 1 185 100
}
