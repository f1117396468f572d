/*
 * Drives a LoopHandler from scripted input with no clock or sleeping, drawing into one frame that
 * is replaced only when the layout changes size.
 */
#include "platform/window/headless/headless_backend.h"

namespace tolvane {

void HeadlessBackend::SetInput(int update, FrameInput in) {
  inputs_[update] = std::move(in);
}

std::optional<Error> HeadlessBackend::Run(LoopHandler& h, const WindowConfig& cfg) {
  cfg_ = cfg;
  updates_ = 0;
  draws_ = 0;
  int mouseX = 0, mouseY = 0;
  fullscreen_ = cfg.Fullscreen;
  for (;;) {
    if (maxUpdates_ > 0 && updates_ >= maxUpdates_) return std::nullopt;
    const int n = updates_ + 1;
    FrameInput in;
    if (auto it = inputs_.find(n); it != inputs_.end()) {
      in = it->second;
    } else {
      in.MouseX = mouseX;
      in.MouseY = mouseY;
    }
    // A scripted entry moves the remembered cursor too, even to 0, 0 if its position was left
    // unset.
    mouseX = in.MouseX;
    mouseY = in.MouseY;
    in.Fullscreen = fullscreen_;
    auto [lw, lh] = h.Layout(cfg.Width, cfg.Height);
    if (frame_.Width() != lw || frame_.Height() != lh) frame_ = Image(lw, lh);
    std::optional<Error> err = h.Update(in);
    // Counted before the error check: a loop ended by update 3 reports 3 updates but 2 draws.
    updates_ = n;
    if (err) {
      if (err->Is(ErrTermination)) return std::nullopt;
      return err;
    }
    if (auto full = h.TakeFullscreenRequest()) fullscreen_ = *full;
    frame_.Fill(Color{});
    h.Draw(frame_);
    draws_++;
    if (onFrame_) onFrame_(updates_, frame_);
  }
}

}  // namespace tolvane
