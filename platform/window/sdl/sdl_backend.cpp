// The real window: SDL2 video and events; the logical screen scaled by the GPU from a streaming
// texture, or by our own code into the window's surface where the GPU is a software GL (as under
// Xvfb); the loop paced by FramePacer.
#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/sys/sdl_calls.h"  // last: it renames the calls
#include "platform/sys/text.h"
#include "platform/window/backend.h"
#include "platform/window/pacing.h"
#include "platform/window/viewport.h"

namespace tolvane {

namespace {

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

Error sdlError(const char* what) {
  return Error(std::string("sdl: ") + what + ": " + SDL_GetError());
}

bool named(const char* a, const char* b) {
  return a != nullptr && strcasecmp(a, b) == 0;
}

// A driver that shows nothing to anyone: the game would run invisibly.
bool invisibleDriver(const char* name) {
  return named(name, "offscreen") || named(name, "dummy") || named(name, "evdev");
}

// Starts SDL's video on a driver that shows a window. SDL would otherwise fall back to its
// offscreen driver when there is no display, and probe Wayland even where it cannot connect
// (which prints a line about XDG_RUNTIME_DIR). A driver named in SDL_VIDEODRIVER is taken as
// asked, invisible or not.
std::optional<Error> startVideo() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return sdlError("no display");
    return std::nullopt;
  }
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  const bool waylandReachable = (runtimeDir != nullptr && *runtimeDir != 0) ||
                                (waylandDisplay != nullptr && waylandDisplay[0] == '/') ||
                                std::getenv("WAYLAND_SOCKET") != nullptr;
  std::string tried;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
    const char* name = SDL_GetVideoDriver(i);
    if (name == nullptr || invisibleDriver(name)) continue;
    if (named(name, "wayland") && !waylandReachable) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return std::nullopt;
    tried += (tried.empty() ? "" : ", ") + std::string(name);
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
  return Error("sdl: no display: no video driver could start (tried " +
               (tried.empty() ? std::string("none") : tried) + ")");
}

// Whether the renderer draws through a software GL implementation (llvmpipe and the like),
// where scaling in our own code beats the driver's threads.
bool softwareGL(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || info.name == nullptr) return false;
  if (strncasecmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const auto* s = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
  if (s == nullptr) return false;
  for (const char* soft :
       {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SwiftShader"}) {
    if (std::strstr(s, soft) != nullptr) return true;
  }
  return false;
}

// The first game controller plugged in is the game's; another takes over when it is pulled out.
// Without the controller subsystem (no joystick support on the machine) there is none.
class Controllers {
 public:
  Controllers() { ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
  ~Controllers() {
    if (pad_) SDL_GameControllerClose(pad_);
    if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  void Event(const SDL_Event& e, PadInput& in) {
    if (!ok_) return;
    switch (e.type) {
      case SDL_CONTROLLERDEVICEADDED:
        if (!pad_) open(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && e.cdevice.which == id_) {
          SDL_GameControllerClose(pad_);
          pad_ = nullptr;
          in.Held.clear();
          for (int i = 0; i < SDL_NumJoysticks() && !pad_; i++) {
            if (SDL_IsGameController(i)) open(i);
          }
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (pad_ && e.cbutton.which == id_) {
          if (auto b = button(e.cbutton.button)) {
            in.Pressed.push_back(*b);
            if (std::find(in.Held.begin(), in.Held.end(), *b) == in.Held.end()) {
              in.Held.push_back(*b);
            }
          }
        }
        break;
      case SDL_CONTROLLERBUTTONUP:
        if (pad_ && e.cbutton.which == id_) {
          if (auto b = button(e.cbutton.button)) {
            in.Held.erase(std::remove(in.Held.begin(), in.Held.end(), *b), in.Held.end());
          }
        }
        break;
      default:
        break;
    }
    in.Connected = pad_ != nullptr;
    in.StickX = pad_ ? axis(SDL_CONTROLLER_AXIS_LEFTX) : 0;
    in.StickY = pad_ ? axis(SDL_CONTROLLER_AXIS_LEFTY) : 0;
  }

 private:
  void open(int index) {
    pad_ = SDL_GameControllerOpen(index);
    if (pad_) id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
  }
  double axis(SDL_GameControllerAxis a) const {
    return std::clamp(SDL_GameControllerGetAxis(pad_, a) / 32767.0, -1.0, 1.0);
  }
  static std::optional<PadButton> button(Uint8 b) {
    switch (b) {
      case SDL_CONTROLLER_BUTTON_A:
        return PadButton::A;
      case SDL_CONTROLLER_BUTTON_B:
        return PadButton::B;
      case SDL_CONTROLLER_BUTTON_X:
        return PadButton::X;
      case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::Y;
      case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
      case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
      case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadButton::LeftShoulder;
      case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadButton::RightShoulder;
      default:
        return std::nullopt;
    }
  }

  bool ok_ = false;
  SDL_GameController* pad_ = nullptr;
  SDL_JoystickID id_ = -1;
};

class SdlBackend : public Backend {
 public:
  std::optional<Error> Run(LoopHandler& h, const WindowConfig& cfg) override;
};

// Owns everything Run creates, released in reverse order on every way out.
struct Session {
  bool video = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ~Session() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) {
      SDL_StopTextInput();
      SDL_DestroyWindow(window);
    }
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

// Shows the logical screen in the window, letterboxed and nearest-scaled, either through an
// SDL renderer (the GPU scales a streaming texture) or, where the GPU is a software GL, by our
// own scaling straight into the window's surface.
class Presenter {
 public:
  explicit Presenter(Session& s) : s_(s) {}

  std::optional<Error> Open() {
    s_.renderer =
        SDL_CreateRenderer(s_.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (s_.renderer == nullptr || softwareGL(s_.renderer)) {
      // No GPU worth the name: our own scaling beats a software GL and SDL's software renderer.
      if (s_.renderer != nullptr) SDL_DestroyRenderer(s_.renderer);
      s_.renderer = nullptr;
      // Our own surface, not SDL's texture-backed stand-in for one.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      if (acquireSurface()) {
        vsync_ = false;
        return std::nullopt;
      }
      s_.renderer = SDL_CreateRenderer(s_.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (s_.renderer == nullptr) return sdlError("renderer");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s_.renderer, &info);
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return std::nullopt;
  }

  bool Vsync() const { return vsync_; }
  const char* Kind() const { return s_.renderer ? "renderer" : "surface"; }

  void StopVsync() {
    if (s_.renderer && vsync_) SDL_RenderSetVSync(s_.renderer, 0);
    vsync_ = false;
  }

  // The window's size changed (or fullscreen toggled): the surface and the bars are redone.
  void Invalidate() { surface_ = nullptr; }
  // The window lost what it showed (uncovered, say): the next frame is sent whole.
  void Redraw() { whole_ = true; }

  // Window pixels of the viewport, and the logical pixel under window position (x, y).
  Viewport View(int lw, int lh) {
    int w = 0, h = 0;
    outputSize(&w, &h);
    return FitViewport(w, h, lw, lh);
  }
  std::pair<int, int> ToLogical(int x, int y, int lw, int lh) {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    outputSize(&pw, &ph);
    SDL_GetWindowSize(s_.window, &ww, &wh);
    // Events come in window coordinates; the output may have more pixels (high DPI).
    if (ww > 0 && wh > 0 && (pw != ww || ph != wh)) {
      x = static_cast<int>(static_cast<long long>(x) * pw / ww);
      y = static_cast<int>(static_cast<long long>(y) * ph / wh);
    }
    return WindowToLogical(FitViewport(pw, ph, lw, lh), lw, lh, x, y);
  }

  // Puts the frame where the next Flip shows it: the costly part, done before the frame's due
  // time so that Flip can go at that time.
  std::optional<Error> Prepare(const Image& screen) {
    const int lw = screen.Width(), lh = screen.Height();
    if (s_.renderer == nullptr) {
      if (surface_ == nullptr && !acquireSurface()) return sdlError("window surface");
      const Viewport v = FitViewport(surface_->w, surface_->h, lw, lh);
      if (last_.Width() != lw || last_.Height() != lh) {
        last_ = Image(lw, lh);
        whole_ = true;
      }
      // Only the rows that changed since the last frame are scaled and sent: a game at rest
      // changes few of them, and the window keeps the rest.
      std::vector<SDL_Rect>& rects = rects_;
      rects.clear();
      if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
      const size_t rowBytes = static_cast<size_t>(lw) * 4;
      for (int y = 0; y < lh;) {
        if (!whole_ && std::memcmp(screen.Row(y), last_.Row(y), rowBytes) == 0) {
          y++;
          continue;
        }
        int end = y + 1;
        while (end < lh &&
               (whole_ || std::memcmp(screen.Row(end), last_.Row(end), rowBytes) != 0)) {
          end++;
        }
        for (int r = y; r < end; r++) std::memcpy(last_.Row(r), screen.Row(r), rowBytes);
        auto [first, stop] = ScaleRowsInto(screen, static_cast<uint8_t*>(surface_->pixels),
                                           surface_->pitch, v, swapRB_, y, end - 1);
        if (stop > first) rects.push_back(SDL_Rect{v.X, first, v.W, stop - first});
        y = end;
      }
      if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
      if (whole_) rects.assign(1, SDL_Rect{0, 0, surface_->w, surface_->h});  // the bars too
      whole_ = false;
      return std::nullopt;
    }
    if (texW_ != lw || texH_ != lh) {
      if (s_.texture) SDL_DestroyTexture(s_.texture);
      s_.texture = SDL_CreateTexture(s_.renderer, SDL_PIXELFORMAT_RGBA32,
                                     SDL_TEXTUREACCESS_STREAMING, lw, lh);
      if (s_.texture == nullptr) return sdlError("texture");
      // The screen holds premultiplied colour meant to be shown over black: copy it as it is.
      SDL_SetTextureBlendMode(s_.texture, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(s_.texture, SDL_ScaleModeNearest);
      texW_ = lw;
      texH_ = lh;
    }
    SDL_UpdateTexture(s_.texture, nullptr, screen.Row(0), lw * 4);
    SDL_SetRenderDrawColor(s_.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s_.renderer);
    const Viewport v = View(lw, lh);
    const SDL_Rect dst{v.X, v.Y, v.W, v.H};
    SDL_RenderCopy(s_.renderer, s_.texture, nullptr, &dst);
    return std::nullopt;
  }

  // Shows what Prepare put there.
  void Flip() {
    if (s_.renderer != nullptr) {
      SDL_RenderPresent(s_.renderer);
      return;
    }
    if (surface_ == nullptr) return;
    if (SDL_UpdateWindowSurfaceRects(s_.window, rects_.data(), static_cast<int>(rects_.size())) !=
        0) {
      // The surface went stale under us (a resize in flight): take the new one next frame.
      surface_ = nullptr;
    }
  }

 private:
  void outputSize(int* w, int* h) {
    if (s_.renderer) {
      SDL_GetRendererOutputSize(s_.renderer, w, h);
    } else if (surface_ != nullptr) {
      *w = surface_->w;
      *h = surface_->h;
    } else {
      SDL_GetWindowSizeInPixels(s_.window, w, h);
    }
  }

  bool acquireSurface() {
    surface_ = SDL_GetWindowSurface(s_.window);
    if (surface_ == nullptr) return false;
    const Uint32 f = surface_->format->format;
    if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) {
      swapRB_ = true;
    } else if (f == SDL_PIXELFORMAT_BGR888 || f == SDL_PIXELFORMAT_ABGR8888) {
      swapRB_ = false;
    } else {
      surface_ = nullptr;
      return false;
    }
    // Black bars; the picture is drawn whole at the next frame.
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    whole_ = true;
    return true;
  }

  Session& s_;
  SDL_Surface* surface_ = nullptr;  // owned by the window
  Image last_;                      // the frame the surface shows
  std::vector<SDL_Rect> rects_;     // what Flip sends of it
  bool whole_ = true;               // the surface shows nothing of it yet
  bool swapRB_ = false;
  bool vsync_ = false;
  int texW_ = 0, texH_ = 0;
};

std::optional<Error> SdlBackend::Run(LoopHandler& h, const WindowConfig& cfg) {
  if (sdllib::sdl() == nullptr) return Error("window: " + sdllib::loadError());
  Session s;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (auto err = startVideo()) return err;
  s.video = true;

  const int winW = std::max(1, cfg.Width), winH = std::max(1, cfg.Height);
  Uint32 flags = SDL_WINDOW_SHOWN | (cfg.Resizable ? SDL_WINDOW_RESIZABLE : 0) |
                 (cfg.Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  s.window = SDL_CreateWindow(cfg.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              winW, winH, flags);
  if (s.window == nullptr) return sdlError("window");
  Presenter out(s);
  if (auto err = out.Open()) return err;

  PacerConfig pc;
  pc.Vsync = out.Vsync();
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(s.window, &mode) == 0) pc.RefreshHz = mode.refresh_rate;
  PaceClock& clock = SystemPaceClock();
  FramePacer pacer(clock, pc);

  int logicalW = 0, logicalH = 0;
  Image screen;
  int lastW = winW, lastH = winH;  // the windowed size the user last chose
  auto relayout = [&] {
    int w = 0, h2 = 0;
    SDL_GetWindowSize(s.window, &w, &h2);
    auto [lw, lh] = h.Layout(w, h2);
    lw = std::max(1, lw);
    lh = std::max(1, lh);
    if (lw == logicalW && lh == logicalH) return;
    logicalW = lw;
    logicalH = lh;
    screen = Image(lw, lh);
  };
  relayout();

  SDL_StartTextInput();
  // A finger is the game's own input (input.h), not a mouse SDL makes up from it.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  Controllers pads;
  FrameInput pending;
  auto setMouse = [&](int x, int y) {
    auto [lx, ly] = out.ToLogical(x, y, logicalW, logicalH);
    pending.MouseX = lx;
    pending.MouseY = ly;
  };
  {
    // Until the first motion event, the cursor is wherever it already is.
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    setMouse(mx, my);
  }
  bool fingerDown = false;
  SDL_FingerID finger = 0;
  auto isFullscreen = [&] { return (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN) != 0; };
  auto setFullscreen = [&](bool full) {
    if (full == isFullscreen()) return;
    SDL_SetWindowFullscreen(s.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    out.Invalidate();
  };
  std::vector<Key> held;

  FrameTrace* trace = CurrentFrameTrace();
  auto stamp = [&](FrameStep step) {
    if (trace) trace->Stamp(step, clock.Now(), pacer.DueAt());
  };
  for (;;) {
    const int updatesDue = pacer.NextFrame();
    stamp(FrameStep::Woke);

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          return std::nullopt;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) return std::nullopt;
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) out.Invalidate();
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) out.Redraw();
          if (e.window.event == SDL_WINDOWEVENT_RESIZED) {
            const Uint32 wf = SDL_GetWindowFlags(s.window);
            if ((wf & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0) {
              const int w = e.window.data1, h2 = e.window.data2;
              auto [kw, kh] = KeepAspect(w, h2, lastW, lastH, logicalW, logicalH);
              if (kw != w || kh != h2) SDL_SetWindowSize(s.window, kw, kh);
              lastW = kw;
              lastH = kh;
            }
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          setMouse(e.motion.x, e.motion.y);
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which == SDL_TOUCH_MOUSEID) break;
          setMouse(e.button.x, e.button.y);
          if (e.button.button == SDL_BUTTON_LEFT) pending.LeftPressed = true;
          if (e.button.button == SDL_BUTTON_RIGHT) pending.RightPressed = true;
          break;
        case SDL_MOUSEWHEEL: {
          const double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
          pending.WheelX += sign * e.wheel.preciseX;
          pending.WheelY += sign * e.wheel.preciseY;
          break;
        }
        case SDL_KEYDOWN: {
          const SDL_Scancode sc = e.key.keysym.scancode;
          const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
          // The window's own keys: the game never sees them.
          if (sc == SDL_SCANCODE_F11 || (enter && (e.key.keysym.mod & KMOD_ALT) != 0)) {
            if (e.key.repeat == 0) setFullscreen(!isFullscreen());
            break;
          }
          if (e.key.repeat == 0) {
            const Key k = keyFromScancode(sc);
            pending.Keys.push_back(k);
            if (std::find(held.begin(), held.end(), k) == held.end()) held.push_back(k);
          }
          if ((e.key.keysym.mod & KMOD_SHIFT) != 0) pending.Shift = true;
          break;
        }
        case SDL_KEYUP:
          held.erase(std::remove(held.begin(), held.end(), keyFromScancode(e.key.keysym.scancode)),
                     held.end());
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          // One finger at a time: the first down until it lifts.
          if (e.type == SDL_FINGERDOWN && !fingerDown) {
            fingerDown = true;
            finger = e.tfinger.fingerId;
          }
          if (!fingerDown || finger != e.tfinger.fingerId) break;
          int ww = 0, wh = 0;
          SDL_GetWindowSize(s.window, &ww, &wh);
          auto [lx, ly] = out.ToLogical(static_cast<int>(e.tfinger.x * ww),
                                        static_cast<int>(e.tfinger.y * wh), logicalW, logicalH);
          const TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Down
                                : e.type == SDL_FINGERUP ? TouchPhase::Up
                                                         : TouchPhase::Move;
          pending.Touches.push_back({ph, lx, ly});
          if (e.type == SDL_FINGERUP) fingerDown = false;
          break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
          pads.Event(e, pending.Pad);
          break;
        case SDL_TEXTINPUT:
          for (char32_t c : DecodeUtf8(e.text.text)) pending.Typed.push_back(c);
          break;
        default:
          break;
      }
    }

    relayout();
    for (int i = 0; i < updatesDue; i++) {
      pending.Held = held;
      pending.Fullscreen = isFullscreen();
      std::optional<Error> err = h.Update(pending);
      if (err) {
        if (err->Is(ErrTermination)) return std::nullopt;
        return err;
      }
      if (auto full = h.TakeFullscreenRequest()) setFullscreen(*full);
      // Later updates of this frame saw no new events: only the cursor and what is held stay.
      FrameInput next;
      next.MouseX = pending.MouseX;
      next.MouseY = pending.MouseY;
      next.Pad = pending.Pad;
      next.Pad.Pressed.clear();
      pending = std::move(next);
    }

    stamp(FrameStep::Updated);
    screen.Fill(Color{});
    h.Draw(screen);
    if (auto err = out.Prepare(screen)) return err;
    stamp(FrameStep::Drawn);
    pacer.PresentNow();
    const int64_t presentStart = clock.Now();
    if (trace) trace->Stamp(FrameStep::Presenting, presentStart, pacer.DueAt());
    out.Flip();
    const int64_t presentEnd = clock.Now();
    if (trace) trace->Stamp(FrameStep::Presented, presentEnd, pacer.DueAt());
    pacer.PresentTook(presentEnd - presentStart);
    if (out.Vsync() && pacer.VsyncDecided() && !pacer.VsyncPaces()) out.StopVsync();
  }
}

}  // namespace

std::unique_ptr<Backend> NewSdlBackend() {
  return std::make_unique<SdlBackend>();
}

}  // namespace tolvane
