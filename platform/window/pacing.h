// When the loops update and draw: a fixed 60 updates a second, one frame drawn after every batch
// of updates, and no frame without one. The desktop sleeps until an update is due; the page is
// handed the time at each animation frame. Both count their updates by the same rule.
#pragma once

#include <cstdint>
#include <vector>

namespace tolvane {

// A monotonic clock in nanoseconds that can sleep. Tests substitute a simulated one.
class PaceClock {
 public:
  virtual ~PaceClock() = default;
  virtual int64_t Now() = 0;
  // Sleeps until about `deadline`; may return early or late.
  virtual void SleepUntil(int64_t deadline) = 0;
};

// CLOCK_MONOTONIC, sleeping with an absolute deadline so that a late wake-up does not add up.
PaceClock& SystemPaceClock();

struct PacerConfig {
  int UpdatesPerSecond = 60;
  // Updates run in one frame to catch up; the rest of a longer stall is dropped, not replayed.
  int MaxCatchUp = 4;
  // The display's refresh rate when known (0: assume one refresh per update).
  double RefreshHz = 0;
  // Whether presents were asked to wait for vsync at all (false: the pacer's sleep alone paces).
  bool Vsync = true;
};

// The rule both loops share, fed the time at which each frame starts. The first frame runs one
// update at once; after it, one update per step of time passed, at most MaxCatchUp in a frame (the
// rest of a longer stall is dropped). Where the display's refresh paces the loop (a present that
// waits for vsync, an animation frame), an update may start half a step early: the wait for the
// refresh absorbs the difference.
class FixedStep {
 public:
  explicit FixedStep(const PacerConfig& cfg);

  // How long after `now` the next update is due; 0 when one is due now or nothing has run yet.
  int64_t Wait(int64_t now, bool refreshPaces) const;
  // The updates to run at `now`: 1 at the first call, then 0 to MaxCatchUp.
  int Take(int64_t now, bool refreshPaces);

  int64_t StepNs() const { return step_; }

 private:
  int64_t slack(bool refreshPaces) const { return refreshPaces ? step_ / 2 : 0; }

  int64_t step_;
  int maxCatchUp_;
  int64_t last_ = 0;
  int64_t acc_ = 0;  // real time not yet turned into updates
  bool started_ = false;
};

// The page's loop: the browser hands it the time of each animation frame, which comes at the
// display's refresh. Only the config's update rate and catch-up bound apply.
class AnimationFramePacer {
 public:
  explicit AnimationFramePacer(const PacerConfig& cfg = {}) : steps_(cfg) {}

  // The updates to run in the animation frame starting at `now` (ns); 0 when none is due yet.
  int Frame(int64_t now) { return steps_.Take(now, true); }

 private:
  FixedStep steps_;
};

// The desktop's loop: sleeps on the clock until an update is due.
//
// Where the present returns at once, nothing but the pacer's own clock spaces the frames, so a
// frame shown as soon as it is ready would be as late as its work was long: a scene's fade (every
// row changed, the whole window sent) would come a few milliseconds after a quiet frame. So the
// loop wakes a little before each frame's due time, prepares it, and presents at the due time
// itself (PresentNow).
class FramePacer {
 public:
  explicit FramePacer(PaceClock& clock, PacerConfig cfg = {});

  // Sleeps until at least one update is due (less the lead, where the pacer's own sleep paces)
  // and returns how many to run now (1 to MaxCatchUp). The first call returns 1 at once.
  int NextFrame();

  // Called with the frame ready to be shown: where the pacer's sleep paces, sleeps until the
  // frame's due time (not at all when its work ran past it). Presents that wait for vsync go at
  // once.
  void PresentNow();

  // The time one present took. A present that blocks about one refresh means vsync paces the
  // loop; one that returns at once means it does not, and the pacer's own sleep takes over.
  void PresentTook(int64_t ns);

  // Until decided, presents are assumed to block: NextFrame then starts an update half a step
  // early and lets the present's wait absorb the difference.
  bool VsyncPaces() const { return vsyncPaces_; }
  bool VsyncDecided() const { return decided_; }

  int64_t StepNs() const { return steps_.StepNs(); }
  // How long before its due time a frame is started where the pacer's sleep paces: the longest
  // recent preparation and a margin for a late wake-up, at most half a step.
  int64_t LeadNs() const;
  // The time the frame of the last NextFrame is due to be shown.
  int64_t DueAt() const { return due_; }

 private:
  PaceClock& clock_;
  FixedStep steps_;
  int64_t refreshNs_;
  bool vsyncPaces_ = true;
  bool decided_ = false;
  std::vector<int64_t> presents_;  // the latest present durations, oldest first
  int64_t due_ = 0;                // when the frame being prepared is to be shown
  int64_t woke_ = 0;               // when its preparation started
  std::vector<int64_t> prepared_;  // the latest preparation times, oldest first
};

// Where each frame's time goes in the desktop loop, for benchmarks looking for late frames.
enum class FrameStep { Woke, Updated, Drawn, Presenting, Presented };
class FrameTrace {
 public:
  virtual ~FrameTrace() = default;
  // `due` is when the pacer meant the frame to be shown.
  virtual void Stamp(FrameStep step, int64_t now, int64_t due) = 0;
};
// Null (the default): nothing is stamped.
void SetFrameTrace(FrameTrace* t);
FrameTrace* CurrentFrameTrace();

}  // namespace tolvane
