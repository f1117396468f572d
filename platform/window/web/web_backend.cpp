// The browser window: a canvas holding the logical screen, scaled by the page with nearest
// sampling, and the fixed-rate loop driven by the browser's animation frames.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/pacing.h"

namespace tolvane {

namespace {

// Event codes shared with the page script below.
enum : int {
  evMove = 1,
  evButton = 2,
  evWheel = 3,
  evKey = 4,
  evText = 5,
  evTouch = 6,
  evPad = 7,
  evPadButton = 8,
  evKeyUp = 9,
  evPadButtonUp = 10,
  evReleaseAll = 11
};

// clang-format off

// Installs the page's listeners once; they queue events until the next frame drains them.
// keyNames lists our key names in enumeration order, comma-separated.
EM_JS(void, webInstall, (const char* keyNames, const char* title, const char* lang), {
  const page = Module.tolvanePage = Module.tolvanePage || {};
  document.title = UTF8ToString(title);
  // The game's language, for the browser's translation offer and for screen readers.
  const code = UTF8ToString(lang);
  if (/^[A-Za-z]{2,3}(-[A-Za-z0-9]+)*$/.test(code)) document.documentElement.lang = code;
  if (page.installed) return;
  page.installed = true;
  page.queue = [];
  page.logicalW = 320;
  page.logicalH = 200;
  const keyIndex = new Map();
  UTF8ToString(keyNames).split(",").forEach((n, i) => keyIndex.set(n, i));
  const unknownKey = keyIndex.get("Unknown");
  const canvas = Module.canvas;
  const q = page.queue;
  // As in the enum above.
  const evMove = 1, evButton = 2, evWheel = 3, evKey = 4, evText = 5, evTouch = 6, evPad = 7,
        evPadButton = 8, evKeyUp = 9, evPadButtonUp = 10, evReleaseAll = 11;

  // DOM key codes to our names; letters and digits follow a pattern.
  const special = {
    Enter: "Enter", NumpadEnter: "KPEnter", Escape: "Escape", Backspace: "Backspace",
    Tab: "Tab", Space: "Space", Delete: "Delete", Insert: "Insert", Home: "Home",
    End: "End", PageUp: "PageUp", PageDown: "PageDown", ArrowLeft: "Left",
    ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down", ShiftLeft: "ShiftLeft",
    ShiftRight: "ShiftRight", ControlLeft: "ControlLeft", ControlRight: "ControlRight",
    AltLeft: "AltLeft", AltRight: "AltRight"
  };
  function keyOf(code) {
    let name = special[code];
    if (!name && /^Key[A-Z]$/.test(code)) name = code.slice(3);
    if (!name && /^(Digit[0-9]|F[0-9]|F1[0-2])$/.test(code)) name = code;
    const i = name === undefined ? undefined : keyIndex.get(name);
    return i === undefined ? unknownKey : i;
  }
  // Keys the browser would act on itself (reload, help, focus moves, scrolling).
  const claimed = /^(F[1-9]|F10|Tab|Arrow.*|Page(Up|Down))$/;

  // A mouse event or a touch point to logical pixels, clamped to the screen.
  function logical(e) {
    const r = canvas.getBoundingClientRect();
    const w = page.logicalW, h = page.logicalH;
    const x = Math.floor((e.clientX - r.left) * w / Math.max(1, r.width));
    const y = Math.floor((e.clientY - r.top) * h / Math.max(1, r.height));
    return [Math.min(Math.max(x, 0), w - 1), Math.min(Math.max(y, 0), h - 1)];
  }

  // Typed text arrives through an invisible text field, so dead keys and input methods compose
  // accented letters (á, ő, ű) before the game sees them.
  const field = document.createElement("textarea");
  field.setAttribute("aria-hidden", "true");
  field.setAttribute("autocomplete", "off");
  field.style.cssText = "position:fixed;left:-1000px;top:0;width:10px;height:10px;opacity:0";
  document.body.appendChild(field);
  const focusField = () => field.focus({preventScroll: true});
  focusField();
  let composing = false;
  function takeText() {
    if (composing) return;
    for (const ch of field.value) {
      const c = ch.codePointAt(0);
      if (c >= 0x20 && c !== 0x7f) q.push(evText, c, 0, 0);
    }
    field.value = "";
  }
  field.addEventListener("compositionstart", () => { composing = true; });
  field.addEventListener("compositionend", () => { composing = false; takeText(); });
  field.addEventListener("input", takeText);

  window.addEventListener("mousemove", e => {
    const [x, y] = logical(e);
    q.push(evMove, x, y, 0);
  });
  window.addEventListener("mousedown", e => {
    e.preventDefault();  // keeps the focus in the text field
    focusField();
    const [x, y] = logical(e);
    q.push(evButton, x, y, e.button);
  });
  window.addEventListener("contextmenu", e => e.preventDefault());
  window.addEventListener("wheel", e => {
    e.preventDefault();
    // In wheel notches, positive away from the player, as the desktop window reports them.
    const unit = e.deltaMode === 0 ? 100 : e.deltaMode === 1 ? 3 : 1;
    q.push(evWheel, Math.round(-e.deltaX / unit * 1000), Math.round(-e.deltaY / unit * 1000), 0);
  }, {passive: false});
  window.addEventListener("keydown", e => {
    if (claimed.test(e.code)) e.preventDefault();
    if (e.repeat) return;
    q.push(evKey, keyOf(e.code), e.shiftKey ? 1 : 0, 0);
  });
  window.addEventListener("keyup", e => q.push(evKeyUp, keyOf(e.code), 0, 0));
  // Keys let go while the page had no focus never report it.
  window.addEventListener("blur", () => q.push(evReleaseAll, 0, 0, 0));

  // The page's notice to turn a phone held upright; the game waits behind it.
  const rotate = document.getElementById("rotate");
  page.covered = () => !!rotate && rotate.getClientRects().length > 0;

  // Fingers: the first one down on the game is followed until it lifts, as on the desktop.
  // Cancelling the touches keeps the browser from scrolling, zooming, selecting or making mouse
  // clicks of them; the page's own buttons keep theirs.
  let finger = null;
  function touched(e, phase) {
    if (e.target instanceof Element && e.target.closest("button")) return;
    if (e.cancelable) e.preventDefault();
    for (const t of e.changedTouches) {
      if (phase === 0 && finger === null && e.target === canvas && !page.covered()) {
        finger = t.identifier;
      }
      if (t.identifier !== finger) continue;
      const [x, y] = logical(t);
      q.push(evTouch, phase, x, y);
      if (phase === 2) finger = null;
    }
  }
  // A touch the browser took back ends as a lift: a finger the game saw go down never stays.
  [["touchstart", 0], ["touchmove", 1], ["touchend", 2], ["touchcancel", 2]].forEach(([type, phase]) => {
    window.addEventListener(type, e => touched(e, phase), {passive: false});
  });

  // The first controller with the standard layout is the game's; another takes over when it is
  // pulled out. Buttons held when it is taken count only once released and pressed again.
  // Standard layout indices in the order of the engine's buttons: A B X Y, back, start, LB RB.
  const padButtons = [0, 1, 2, 3, 8, 9, 4, 5];
  let pad = -1, padHeld = [], padWas = null;
  function pollPad() {
    let pads = [];
    try {
      pads = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
    } catch (e) {
      // A page without the right to controllers (a frame of a site that denies it) has none.
    }
    const usable = p => p && p.connected && p.mapping === "standard";
    let now = pads.find(p => usable(p) && p.index === pad);
    const held = p => padButtons.map(i => !!p.buttons[i] && p.buttons[i].pressed);
    if (!now) {
      padHeld.forEach((down, b) => { if (down) q.push(evPadButtonUp, b, 0, 0); });
      now = pads.find(usable);
      pad = now ? now.index : -1;
      padHeld = now ? held(now) : [];
    }
    const axis = i => {
      const v = now && Number.isFinite(now.axes[i]) ? now.axes[i] : 0;
      return Math.round(Math.min(Math.max(v, -1), 1) * 10000);
    };
    const state = [now ? 1 : 0, axis(0), axis(1)];
    if (!padWas || state.some((v, i) => v !== padWas[i])) q.push(evPad, ...state);
    padWas = state;
    if (!now) return;
    held(now).forEach((down, b) => {
      if (down && !padHeld[b]) q.push(evPadButton, b, 0, 0);
      if (!down && padHeld[b]) q.push(evPadButtonUp, b, 0, 0);
      padHeld[b] = down;
    });
  }
  page.pollPad = pollPad;
  window.addEventListener("focus", focusField);

  // A whole number of device pixels per logical pixel when the window has room for one (every
  // pixel the same size), the largest that fits otherwise; fullscreen lifts the window's bound.
  // A touch screen (a phone's, held sideways) is filled as far as the screen's shape allows:
  // its pixels are too small for the difference to show, and every one of them is needed.
  const touchScreen = window.matchMedia("(pointer: coarse)");
  function fit() {
    const w = page.logicalW, h = page.logicalH, dpr = window.devicePixelRatio || 1;
    let s = Math.min(window.innerWidth / w, window.innerHeight / h) * dpr;
    const fill = touchScreen.matches;
    if (!document.fullscreenElement && !fill) s = Math.min(s, (page.maxScale || 4) * dpr);
    if (s >= 1 && !fill) s = Math.floor(s);
    canvas.style.width = Math.max(1, w * s / dpr) + "px";
    canvas.style.height = Math.max(1, h * s / dpr) + "px";
  }
  page.fit = fit;
  window.addEventListener("resize", fit);
  touchScreen.addEventListener("change", fit);
});

// Sets the canvas's logical size and the largest scale the page may show it at.
EM_JS(void, webSetLogicalSize, (int w, int h, double maxScale), {
  const page = Module.tolvanePage;
  page.logicalW = w;
  page.logicalH = h;
  page.maxScale = maxScale;
  Module.canvas.width = w;
  Module.canvas.height = h;
  page.image = null;
  page.fit();
});

EM_JS(int, webWindowWidth, (), { return window.innerWidth; });
EM_JS(int, webWindowHeight, (), { return window.innerHeight; });

// True while the page covers the game (the notice to turn the phone).
EM_JS(int, webCovered, (), { return Module.tolvanePage.covered() ? 1 : 0; });

// Reads the controller into the queue; once a frame, before the events are drained.
EM_JS(void, webPollPad, (), { Module.tolvanePage.pollPad(); });

// Moves queued events into buf (four ints each) and returns how many ints it wrote.
EM_JS(int, webDrainEvents, (int* buf, int cap), {
  const q = Module.tolvanePage.queue;
  const n = Math.min(q.length, cap - cap % 4);
  HEAP32.set(q.slice(0, n), buf >> 2);
  q.splice(0, n);
  return n;
});

// Shows an opaque RGBA frame. The first one is kept for checks of the page.
EM_JS(void, webPresent, (const uint8_t* rgba, int w, int h), {
  const page = Module.tolvanePage;
  // Read back by the page checks; a canvas in memory suits a frame this small anyway.
  const ctx = page.ctx || (page.ctx = Module.canvas.getContext("2d", {willReadFrequently: true}));
  if (!page.image) page.image = ctx.createImageData(w, h);
  page.image.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
  ctx.putImageData(page.image, 0, 0);
  if (page.firstFrame === undefined) {
    page.firstFrame = ctx.getImageData(0, 0, w, h).data;
    page.firstFrameAt = performance.now();
  }
  page.frames = (page.frames || 0) + 1;
});

EM_JS(void, webEnded, (const char* error), {
  const page = Module.tolvanePage;
  page.ended = true;
  if (error) {
    page.error = UTF8ToString(error);
    console.error(page.error);
  }
});

// After each update: how many there were and whether the game then waits for the player, read by
// the checks that play the page as a player would.
EM_JS(void, webNoteUpdate, (int waits), {
  const page = Module.tolvanePage;
  page.updates = (page.updates || 0) + 1;
  page.idle = waits !== 0;
});

// Keeps the last frames' update and draw time (ms) for checks of the page's speed.
EM_JS(void, webNoteWork, (double ms), {
  const page = Module.tolvanePage;
  const w = page.workMs || (page.workMs = []);
  w.push(ms);
  if (w.length > 600) w.splice(0, w.length - 600);
});

// Waits for the browser's next animation frame; the wasm stack is kept meanwhile.
EM_ASYNC_JS(void, webNextFrame, (), {
  await new Promise(resolve => requestAnimationFrame(resolve));
});

// clang-format on

struct WebLoop {
  LoopHandler* h = nullptr;
  WindowConfig cfg;
  int logicalW = 0, logicalH = 0;
  Image screen;
  std::vector<uint8_t> rgba;
  AnimationFramePacer pacer;
  FrameInput pending;
  std::vector<int> events;
  std::vector<Key> heldKeys;
  std::vector<PadButton> heldButtons;
};

template <class T>
void hold(std::vector<T>& held, T v, bool down) {
  auto it = std::find(held.begin(), held.end(), v);
  if (down && it == held.end()) held.push_back(v);
  if (!down && it != held.end()) held.erase(it);
}

// True when the logical size changed (the screen is then new, and the canvas cleared).
bool relayout(WebLoop& l) {
  auto [lw, lh] = l.h->Layout(webWindowWidth(), webWindowHeight());
  lw = std::max(1, lw);
  lh = std::max(1, lh);
  if (lw == l.logicalW && lh == l.logicalH) return false;
  l.logicalW = lw;
  l.logicalH = lh;
  l.screen = Image(lw, lh);
  l.rgba.assign(static_cast<size_t>(lw) * lh * 4, 0);
  // The configured window size is the largest the page shows; smaller pages letterbox.
  const double maxScale = std::max(
      1.0, std::min(static_cast<double>(l.cfg.Width) / lw, static_cast<double>(l.cfg.Height) / lh));
  webSetLogicalSize(lw, lh, maxScale);
  l.pending.MouseX = std::clamp(l.pending.MouseX, 0, lw - 1);
  l.pending.MouseY = std::clamp(l.pending.MouseY, 0, lh - 1);
  return true;
}

void collectEvents(WebLoop& l) {
  for (;;) {
    const int n = webDrainEvents(l.events.data(), static_cast<int>(l.events.size()));
    for (int i = 0; i + 3 < n; i += 4) {
      const int* e = &l.events[i];
      switch (e[0]) {
        case evMove:
          l.pending.MouseX = e[1];
          l.pending.MouseY = e[2];
          break;
        case evButton:
          l.pending.MouseX = e[1];
          l.pending.MouseY = e[2];
          if (e[3] == 0) l.pending.LeftPressed = true;
          if (e[3] == 2) l.pending.RightPressed = true;
          break;
        case evWheel:
          l.pending.WheelX += e[1] / 1000.0;
          l.pending.WheelY += e[2] / 1000.0;
          break;
        case evKey:
          l.pending.Keys.push_back(static_cast<Key>(e[1]));
          if (e[2] != 0) l.pending.Shift = true;
          hold(l.heldKeys, static_cast<Key>(e[1]), true);
          break;
        case evKeyUp:
          hold(l.heldKeys, static_cast<Key>(e[1]), false);
          break;
        case evReleaseAll:
          l.heldKeys.clear();
          l.heldButtons.clear();
          break;
        case evText:
          l.pending.Typed.push_back(static_cast<char32_t>(e[1]));
          break;
        case evTouch:
          if (e[1] >= 0 && e[1] <= static_cast<int>(TouchPhase::Up)) {
            l.pending.Touches.push_back({static_cast<TouchPhase>(e[1]), e[2], e[3]});
          }
          break;
        case evPad:
          l.pending.Pad.Connected = e[1] != 0;
          // Another controller taken over, or none: what the old one held counts no more.
          if (!l.pending.Pad.Connected) l.heldButtons.clear();
          l.pending.Pad.StickX = e[2] / 10000.0;
          l.pending.Pad.StickY = e[3] / 10000.0;
          break;
        case evPadButton:
          if (e[1] >= 0 && e[1] <= static_cast<int>(PadButton::RightShoulder)) {
            l.pending.Pad.Pressed.push_back(static_cast<PadButton>(e[1]));
            hold(l.heldButtons, static_cast<PadButton>(e[1]), true);
          }
          break;
        case evPadButtonUp:
          if (e[1] >= 0 && e[1] <= static_cast<int>(PadButton::RightShoulder)) {
            hold(l.heldButtons, static_cast<PadButton>(e[1]), false);
          }
          break;
        default:
          break;
      }
    }
    if (n < static_cast<int>(l.events.size())) break;
  }
  l.pending.Held = l.heldKeys;
  l.pending.Pad.Held = l.heldButtons;
}

// Kept out of line: Run, which Asyncify instruments, would otherwise take this loop in.
[[gnu::noinline]] void present(WebLoop& l) {
  const int w = l.screen.Width();
  for (int y = 0; y < l.screen.Height(); ++y) {
    const uint8_t* src = l.screen.Row(y);
    uint8_t* dst = &l.rgba[static_cast<size_t>(y) * w * 4];
    // Premultiplied colour over black is the colour itself; the page shows it opaque. Whole
    // pixels at a time (R G B A in memory, so alpha is the top byte of a little-endian word).
    for (int x = 0; x < w; ++x) {
      uint32_t p;
      std::memcpy(&p, src + x * 4, 4);
      p |= 0xff000000u;
      std::memcpy(dst + x * 4, &p, 4);
    }
  }
  webPresent(l.rgba.data(), w, l.screen.Height());
}

// One animation frame: the updates that are due, then one draw. False when the game ended.
// Out of line, like present: nothing here waits for the page.
[[gnu::noinline]] bool frame(WebLoop& l, std::optional<Error>& result) {
  // The page's clock counts milliseconds; the pacer counts nanoseconds.
  const int due = l.pacer.Frame(std::llround(emscripten_get_now() * 1e6));

  webPollPad();
  collectEvents(l);
  // A new logical size clears the canvas, so that frame is drawn even without an update.
  const bool resized = relayout(l);
  // Behind the notice to turn the phone the game waits; what arrives meanwhile is kept for it.
  if (webCovered() != 0) return true;
  if (due == 0 && !resized) return true;
  const double workStart = emscripten_get_now();
  for (int updates = 0; updates < due; updates++) {
    std::optional<Error> err = l.h->Update(l.pending);
    if (err) {
      if (!err->Is(ErrTermination)) result = err;
      return false;
    }
    webNoteUpdate(l.h->WaitsForPlayer() ? 1 : 0);
    // Later updates of this frame saw no new events: only the cursor and the controller's state
    // stay.
    FrameInput next;
    next.MouseX = l.pending.MouseX;
    next.MouseY = l.pending.MouseY;
    next.Pad = l.pending.Pad;
    next.Pad.Pressed.clear();
    next.Held = l.pending.Held;
    l.pending = std::move(next);
  }

  l.screen.Fill(Color{});
  l.h->Draw(l.screen);
  webNoteWork(emscripten_get_now() - workStart);
  present(l);
  return true;
}

class WebBackend : public Backend {
 public:
  std::optional<Error> Run(LoopHandler& h, const WindowConfig& cfg) override {
    std::string names;
    for (int i = 0; i <= static_cast<int>(Key::Unknown); ++i) {
      if (i > 0) names += ',';
      names += KeyName(static_cast<Key>(i));
    }
    webInstall(names.c_str(), cfg.Title.c_str(), cfg.Lang.c_str());
    WebLoop loop;
    loop.h = &h;
    loop.cfg = cfg;
    loop.events.assign(256, 0);
    relayout(loop);
    std::optional<Error> result;
    do {
      webNextFrame();
    } while (frame(loop, result));
    // The page keeps showing the last frame.
    webEnded(result ? result->Text().c_str() : nullptr);
    return result;
  }
};

}  // namespace

std::unique_ptr<Backend> NewWebBackend() {
  return std::make_unique<WebBackend>();
}

}  // namespace tolvane
