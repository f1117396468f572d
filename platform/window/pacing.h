// When the real window's loop updates, draws and sleeps: a fixed 60 updates a second against a
// monotonic clock, one frame drawn after every batch of updates, and no frame without one.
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

class FramePacer {
 public:
  explicit FramePacer(PaceClock& clock, PacerConfig cfg = {});

  // Sleeps until at least one update is due and returns how many to run now (1 to MaxCatchUp).
  // The first call returns 1 at once.
  int NextFrame();

  // The time one present took. A present that blocks about one refresh means vsync paces the
  // loop; one that returns at once means it does not, and the pacer's own sleep takes over.
  void PresentTook(int64_t ns);

  // Until decided, presents are assumed to block: NextFrame then starts an update half a step
  // early and lets the present's wait absorb the difference.
  bool VsyncPaces() const { return vsyncPaces_; }
  bool VsyncDecided() const { return decided_; }

  int64_t StepNs() const { return step_; }

 private:
  PaceClock& clock_;
  PacerConfig cfg_;
  int64_t step_;
  int64_t refreshNs_;
  int64_t last_ = 0;
  int64_t acc_ = 0;  // real time not yet turned into updates
  bool started_ = false;
  bool vsyncPaces_ = true;
  bool decided_ = false;
  std::vector<int64_t> presents_;  // the latest present durations, oldest first
};

}  // namespace tolvane
