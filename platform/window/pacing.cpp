#include "platform/window/pacing.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

namespace tolvane {

namespace {

constexpr int64_t kSecond = 1'000'000'000;
// Presents measured before deciding whether vsync blocks, and kept to notice it stop blocking
// (a minimised window, say).
constexpr size_t kWindow = 30;

class MonotonicClock : public PaceClock {
 public:
  int64_t Now() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kSecond + ts.tv_nsec;
  }
  void SleepUntil(int64_t deadline) override {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / kSecond);
    ts.tv_nsec = static_cast<long>(deadline % kSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
};

int64_t median(std::vector<int64_t> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

PaceClock& SystemPaceClock() {
  static MonotonicClock clock;
  return clock;
}

FramePacer::FramePacer(PaceClock& clock, PacerConfig cfg)
    : clock_(clock),
      cfg_(cfg),
      step_(kSecond / std::max(1, cfg.UpdatesPerSecond)),
      refreshNs_(cfg.RefreshHz > 0 ? static_cast<int64_t>(kSecond / cfg.RefreshHz) : step_),
      vsyncPaces_(cfg.Vsync),
      decided_(!cfg.Vsync) {
  cfg_.MaxCatchUp = std::max(1, cfg_.MaxCatchUp);
}

int FramePacer::NextFrame() {
  int64_t now = clock_.Now();
  if (!started_) {
    started_ = true;
    last_ = now;
    acc_ = 0;
    return 1;
  }
  // With vsync pacing, an update half a step early is fine: the present waits for the refresh.
  const int64_t slack = vsyncPaces_ ? step_ / 2 : 0;
  acc_ += now - last_;
  last_ = now;
  if (acc_ + slack < step_) {
    // A sleep that wakes early goes back to sleep: an early wake must not become a frame.
    const int64_t deadline = now + (step_ - slack - acc_);
    while (now < deadline) {
      clock_.SleepUntil(deadline);
      now = clock_.Now();
    }
    acc_ += now - last_;
    last_ = now;
  }
  const int64_t due = (acc_ + slack) / step_;
  acc_ -= due * step_;
  return static_cast<int>(std::min<int64_t>(due, cfg_.MaxCatchUp));
}

void FramePacer::PresentTook(int64_t ns) {
  if (!vsyncPaces_) return;
  presents_.push_back(ns);
  if (presents_.size() > kWindow) presents_.erase(presents_.begin());
  if (presents_.size() < kWindow) return;
  const int64_t m = median(presents_);
  if (!decided_) {
    decided_ = true;
    vsyncPaces_ = m >= refreshNs_ / 2 && m <= refreshNs_ * 3 / 2;
  } else if (m < refreshNs_ / 4) {
    vsyncPaces_ = false;
  }
}

}  // namespace tolvane
