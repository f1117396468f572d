// The loop without a window, for tests and tools.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/gfx/image.h"
#include "platform/sys/error.h"
#include "platform/window/backend.h"

namespace tolvane {

// No window: input is scripted per update and every drawn frame can be read back. Run calls
// Layout with the config's window size, then alternates one Update and one Draw; the frame is
// cleared to transparent black before each Draw so runs are deterministic. The loop ends after
// the maximum number of updates, or when Update returns an error (ErrTermination, or an error
// wrapping it, is a normal end: Run returns nothing and no Draw follows that update). The
// counters restart at every Run.
class HeadlessBackend : public Backend {
 public:
  // Input for update number n (counted from 1), replacing an earlier one for that update;
  // updates without an entry get an input that only repeats the previous cursor position.
  void SetInput(int update, FrameInput in);
  // Stop after this many updates (0: only when Update ends the loop).
  void SetMaxUpdates(int n) { maxUpdates_ = n; }
  // Called after each draw with the update count and the frame.
  void OnFrame(std::function<void(int update, const Image& frame)> f) { onFrame_ = std::move(f); }

  std::optional<Error> Run(LoopHandler& h, const WindowConfig& cfg) override;

  int Updates() const { return updates_; }
  int Draws() const { return draws_; }
  const Image& LastFrame() const { return frame_; }
  const WindowConfig& Config() const { return cfg_; }
  // The window would fill the screen: it starts as the config says and follows the requests.
  bool Fullscreen() const { return fullscreen_; }

 private:
  std::map<int, FrameInput> inputs_;
  std::function<void(int, const Image&)> onFrame_;
  int maxUpdates_ = 0;
  int updates_ = 0, draws_ = 0;
  bool fullscreen_ = false;
  Image frame_;
  WindowConfig cfg_;
};

}  // namespace tolvane
