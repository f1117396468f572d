// The loop contract between a game and a windowing backend.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/sys/error.h"
#include "platform/window/key.h"

namespace tolvane {

// A finger on a touch screen, in logical pixels.
enum class TouchPhase : int { Down, Move, Up };
struct TouchEvent {
  TouchPhase Phase = TouchPhase::Down;
  int X = 0, Y = 0;
};

enum class PadButton : int { A, B, X, Y, Back, Start, LeftShoulder, RightShoulder };

// The first game controller plugged in.
struct PadInput {
  bool Connected = false;
  double StickX = 0, StickY = 0;   // the left stick, -1 to 1 (down and right positive)
  std::vector<PadButton> Pressed;  // newly pressed, in order
  std::vector<PadButton> Held;     // down now
};

// What happened between two updates.
struct FrameInput {
  int MouseX = 0, MouseY = 0;  // logical pixels
  bool LeftPressed = false;    // newly pressed since the previous update
  bool RightPressed = false;
  double WheelX = 0, WheelY = 0;
  std::vector<Key> Keys;            // newly pressed, in order
  std::vector<char32_t> Typed;      // typed characters, in order
  bool Shift = false;               // a shift key is held
  std::vector<TouchEvent> Touches;  // in order; only the first finger is followed
  PadInput Pad;
  std::vector<Key> Held;    // down now (the window's own keys excepted)
  bool Fullscreen = false;  // the window fills the screen
};

// Returned by Update to end the loop normally.
extern const Error ErrTermination;

class LoopHandler {
 public:
  virtual ~LoopHandler() = default;
  // Logical screen size for the given window size.
  virtual std::pair<int, int> Layout(int outsideWidth, int outsideHeight) = 0;
  // One fixed 1/60 s step. Return ErrTermination (or an error wrapping it) to end the loop
  // normally; any other error ends it and is returned by Run.
  virtual std::optional<Error> Update(const FrameInput& in) = 0;
  virtual void Draw(Image& screen) = 0;
  // Asked after each update: the window should fill the screen (true) or not (false).
  virtual std::optional<bool> TakeFullscreenRequest() { return std::nullopt; }
  // Nothing runs that would change the game without the player. The page shows it to the checks
  // that drive it, so they know when to go on; a handler that cannot tell says false.
  virtual bool WaitsForPlayer() const { return false; }
};

struct WindowConfig {
  int Width = 320, Height = 200;  // window pixels
  std::string Title;
  bool Resizable = true;
  std::string Lang;         // the game's language code; the page is marked as written in it
  bool Fullscreen = false;  // start filling the screen
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Runs the loop until Update ends it or the window closes. Returns nothing on a normal end.
  virtual std::optional<Error> Run(LoopHandler& h, const WindowConfig& cfg) = 0;
};

// A real window (SDL): Width x Height window pixels, the logical screen scaled into it with
// nearest sampling and letterboxing, Update at a fixed 60 per second (pacing.h's bounded catch-up,
// the rest of a longer stall is dropped) and one Draw after each batch of updates, never
// without one. F11 and Alt+Enter toggle desktop fullscreen (the game never sees those keys), the
// handler's request sets it; a resized window keeps the screen's aspect. Events between two updates
// go to the first of them. A missing display is an error returned by Run, and so is a video driver
// that shows nothing (offscreen, dummy) unless SDL_VIDEODRIVER asks for it; closing the window is a
// normal end.
std::unique_ptr<Backend> NewSdlBackend();

// The browser page (the web build only): the logical screen on a canvas, shown at most at the
// window size (on a touch screen as large as it fits) and letterboxed in the page with nearest
// sampling; Update at a fixed 60 per second from the browser's animation frames (the same
// catch-up rule); mouse, fingers, keys (with Shift), typed text and the first game controller
// with the standard layout from the page. While the page asks to turn a phone held upright, the
// game's time stands. Run blocks as on the desktop (the wasm stack is suspended between frames)
// and returns when Update ends the loop; the page then keeps its last frame.
std::unique_ptr<Backend> NewWebBackend();

// The backend Run uses when a game does not choose one: the SDL window (the page in the web
// build) unless a test or tool installed another. The pointer is not owned.
Backend& DefaultBackend();
void SetDefaultBackend(Backend* b);  // nullptr restores the SDL window

}  // namespace tolvane
