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

FixedStep::FixedStep(const PacerConfig& cfg)
    : step_(kSecond / std::max(1, cfg.UpdatesPerSecond)),
      maxCatchUp_(std::max(1, cfg.MaxCatchUp)) {}

int64_t FixedStep::Wait(int64_t now, bool refreshPaces) const {
  if (!started_) return 0;
  return std::max<int64_t>(0, step_ - slack(refreshPaces) - (acc_ + now - last_));
}

int FixedStep::Take(int64_t now, bool refreshPaces) {
  if (!started_) {
    started_ = true;
    last_ = now;
    acc_ = 0;
    return 1;
  }
  acc_ += now - last_;
  last_ = now;
  const int64_t due = (acc_ + slack(refreshPaces)) / step_;
  acc_ -= due * step_;
  return static_cast<int>(std::min<int64_t>(due, maxCatchUp_));
}

FramePacer::FramePacer(PaceClock& clock, PacerConfig cfg)
    : clock_(clock),
      steps_(cfg),
      refreshNs_(cfg.RefreshHz > 0 ? static_cast<int64_t>(kSecond / cfg.RefreshHz)
                                   : steps_.StepNs()),
      vsyncPaces_(cfg.Vsync),
      decided_(!cfg.Vsync) {}

int FramePacer::NextFrame() {
  int64_t now = clock_.Now();
  // A sleep that wakes early goes back to sleep: an early wake must not become a frame.
  const int64_t deadline = now + steps_.Wait(now, vsyncPaces_);
  while (now < deadline) {
    clock_.SleepUntil(deadline);
    now = clock_.Now();
  }
  return steps_.Take(now, vsyncPaces_);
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
