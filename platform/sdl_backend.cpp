// The real window: SDL2 video, events and a streaming texture scaled by the GPU (or SDL's
// software renderer where there is none, as under Xvfb).
#include <SDL.h>

#include <algorithm>

#include "platform/backend.h"
#include "platform/text.h"

namespace tolvane {

namespace {

// Run turns this into step, the counter ticks per update: with a counter of 1,000,000,000 ticks
// per second, step is 16,666,666.
constexpr int kUpdatesPerSecond = 60;
// Caps the updates run before one drawn frame, so a slow Update cannot keep the loop from drawing.
// Eight updates make up about 133 ms of delay.
constexpr int kMaxCatchUp = 8;

// Scancodes name key positions, so the result does not follow the keyboard layout; typed
// characters arrive separately through SDL_TEXTINPUT. The three range checks need Key to list A to
// Z, Digit1 to Digit9 and F1 to F12 consecutively: SDL_SCANCODE_C is two past SDL_SCANCODE_A and
// so gives Key::A plus 2.
Key keyFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  }
  switch (sc) {
    // SDL numbers 0 after 9, so it falls outside the digit range above.
    case SDL_SCANCODE_0:
      return Key::Digit0;
    case SDL_SCANCODE_RETURN:
      return Key::Enter;
    case SDL_SCANCODE_KP_ENTER:
      return Key::KPEnter;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_DELETE:
      return Key::Delete;
    case SDL_SCANCODE_INSERT:
      return Key::Insert;
    case SDL_SCANCODE_HOME:
      return Key::Home;
    case SDL_SCANCODE_END:
      return Key::End;
    case SDL_SCANCODE_PAGEUP:
      return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return Key::PageDown;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LSHIFT:
      return Key::ShiftLeft;
    case SDL_SCANCODE_RSHIFT:
      return Key::ShiftRight;
    case SDL_SCANCODE_LCTRL:
      return Key::ControlLeft;
    case SDL_SCANCODE_RCTRL:
      return Key::ControlRight;
    case SDL_SCANCODE_LALT:
      return Key::AltLeft;
    case SDL_SCANCODE_RALT:
      return Key::AltRight;
    default:
      return Key::Unknown;
  }
}

// Reads SDL's last error, so call it straight after the failing call, before another SDL call can
// replace the message.
Error sdlError(const char* what) {
  return Error(std::string("sdl: ") + what + ": " + SDL_GetError());
}

class SdlBackend : public Backend {
 public:
  std::optional<Error> Run(LoopHandler& h, const WindowConfig& cfg) override;
};

// Owns everything Run creates, released in reverse order on every way out.
struct Session {
  // Set only once SDL_InitSubSystem has succeeded, so a failed start is not matched by a quit.
  bool video = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ~Session() {
    // The texture belongs to the renderer and the renderer draws to the window, so each goes
    // before what it depends on.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) {
      SDL_StopTextInput();
      SDL_DestroyWindow(window);
    }
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

std::optional<Error> SdlBackend::Run(LoopHandler& h, const WindowConfig& cfg) {
  Session s;
  // SDL reads this when a texture is created, so it has to be set before relayout runs. Nearest
  // keeps pixel edges hard when the picture is scaled.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return sdlError("no display");
  s.video = true;

  const int winW = std::max(1, cfg.Width), winH = std::max(1, cfg.Height);
  Uint32 flags = SDL_WINDOW_SHOWN | (cfg.Resizable ? SDL_WINDOW_RESIZABLE : 0);
  s.window = SDL_CreateWindow(cfg.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              winW, winH, flags);
  if (s.window == nullptr) return sdlError("window");
  s.renderer =
      SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (s.renderer == nullptr) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (s.renderer == nullptr) return sdlError("renderer");
  // Vsync was only a request, and the software fallback does not ask for it; the flags tell what
  // the renderer really has.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(s.renderer, &info);
  const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

  int logicalW = 0, logicalH = 0;
  Image screen;
  // Asks the handler for the logical size that fits the window and rebuilds texture and screen
  // only when that size changes. The stored size starts at 0 and the new one is at least 1, so the
  // first call always builds them.
  auto relayout = [&]() -> std::optional<Error> {
    int w = 0, h2 = 0;
    SDL_GetWindowSize(s.window, &w, &h2);
    auto [lw, lh] = h.Layout(w, h2);
    lw = std::max(1, lw);
    lh = std::max(1, lh);
    if (lw == logicalW && lh == logicalH) return std::nullopt;
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, lw, lh);
    if (s.texture == nullptr) return sdlError("texture");
    // The screen holds premultiplied colour meant to be shown over black: copy it as it is.
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
    // From here SDL scales and letterboxes the drawing, and reports mouse events in logical
    // pixels, which setMouse relies on.
    SDL_RenderSetLogicalSize(s.renderer, lw, lh);
    logicalW = lw;
    logicalH = lh;
    screen = Image(lw, lh);
    return std::nullopt;
  };
  if (auto err = relayout()) return err;

  SDL_StartTextInput();
  // Gathers input until an update takes it. A frame with no update due leaves it untouched, so a
  // click or key is not lost.
  FrameInput pending;
  {
    // Until the first motion event, the cursor is wherever it already is.
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(s.renderer, mx, my, &lx, &ly);
    pending.MouseX = static_cast<int>(lx);
    pending.MouseY = static_cast<int>(ly);
  }
  auto setMouse = [&](int x, int y) {
    // Already mapped to logical pixels by SDL; the letterbox bars clamp to the screen's edge.
    pending.MouseX = std::clamp(x, 0, logicalW - 1);
    pending.MouseY = std::clamp(y, 0, logicalH - 1);
  };

  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 step = freq / kUpdatesPerSecond;
  Uint64 previous = SDL_GetPerformanceCounter();
  Uint64 acc = step;  // the first frame updates once right away
  for (;;) {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    acc += frameStart - previous;
    previous = frameStart;

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          return std::nullopt;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) return std::nullopt;
          break;
        case SDL_MOUSEMOTION:
          setMouse(e.motion.x, e.motion.y);
          break;
        case SDL_MOUSEBUTTONDOWN:
          setMouse(e.button.x, e.button.y);
          if (e.button.button == SDL_BUTTON_LEFT) pending.LeftPressed = true;
          if (e.button.button == SDL_BUTTON_RIGHT) pending.RightPressed = true;
          break;
        case SDL_MOUSEWHEEL: {
          // A flipped wheel reports reversed amounts; the sign turns them back. Amounts add up
          // until the next update.
          const double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
          pending.WheelX += sign * e.wheel.preciseX;
          pending.WheelY += sign * e.wheel.preciseY;
          break;
        }
        case SDL_KEYDOWN:
          // Held keys send repeats, which are dropped here; text input still repeats.
          if (e.key.repeat == 0) pending.Keys.push_back(keyFromScancode(e.key.keysym.scancode));
          break;
        case SDL_TEXTINPUT:
          for (char32_t c : DecodeUtf8(e.text.text)) pending.Typed.push_back(c);
          break;
        default:
          break;
      }
    }

    // Done after the events, so a resize takes effect before this frame's updates and drawing.
    if (auto err = relayout()) return err;
    int updates = 0;
    // With 2.5 steps in acc, two updates run and half a step carries over to the next frame.
    while (acc >= step && updates < kMaxCatchUp) {
      std::optional<Error> err = h.Update(pending);
      if (err) {
        // The handler's way to ask for a normal end, so the caller gets no error.
        if (err->Is(ErrTermination)) return std::nullopt;
        return err;
      }
      acc -= step;
      updates++;
      // Later updates of this frame saw no new events: only the cursor stays.
      FrameInput next;
      next.MouseX = pending.MouseX;
      next.MouseY = pending.MouseY;
      pending = std::move(next);
    }
    // For example, 20.5 steps run 8 updates, leave 12.5 and keep only 0.5.
    if (acc >= step) acc = acc % step;  // too far behind: drop the backlog

    screen.Fill(Color{});
    h.Draw(screen);
    // The pitch of four bytes per pixel needs the rows to follow each other without gaps from
    // Row(0).
    SDL_UpdateTexture(s.texture, nullptr, screen.Row(0), screen.Width() * 4);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);

    // Without a blocking vsync, wait for the next update instead of spinning.
    const Uint64 spent = SDL_GetPerformanceCounter() - frameStart;
    // Presenting may return at once even with vsync on; a frame shorter than a quarter step, about
    // 4 ms, shows that it did not block.
    if (!vsync || spent < step / 4) {
      // acc was measured at the frame's start, so the time spent since is added. With a quarter
      // step in each, half a step remains, about 8 ms. The comparison keeps the unsigned
      // subtraction from wrapping when an update is already due.
      const Uint64 due = acc + spent >= step ? 0 : step - (acc + spent);
      const Uint32 ms = static_cast<Uint32>(due * 1000 / freq);
      if (ms > 0) SDL_Delay(ms);
    }
  }
}

}  // namespace

// SDL itself starts only in Run, so creating the backend needs no display.
std::unique_ptr<Backend> NewSdlBackend() {
  return std::make_unique<SdlBackend>();
}

}  // namespace tolvane
