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
// Preparation times remembered for the lead: a second's worth, so one slow frame raises it for
// a while.
constexpr size_t kPrepared = 60;
// What a wake-up on a busy machine may come late by, on top of the preparation.
constexpr int64_t kLeadMargin = 3'000'000;

FrameTrace* trace = nullptr;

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

void SetFrameTrace(FrameTrace* t) {
  trace = t;
}

FrameTrace* CurrentFrameTrace() {
  return trace;
}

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

int64_t FramePacer::LeadNs() const {
  const int64_t longest =
      prepared_.empty() ? 0 : *std::max_element(prepared_.begin(), prepared_.end());
  return std::min(steps_.StepNs() / 2, longest + kLeadMargin);
}

int FramePacer::NextFrame() {
  int64_t now = clock_.Now();
  due_ = now + steps_.Wait(now, vsyncPaces_);
  // A sleep that wakes early goes back to sleep: an early wake must not become a frame.
  const int64_t wake = vsyncPaces_ || due_ == now ? due_ : due_ - LeadNs();
  while (now < wake) {
    clock_.SleepUntil(wake);
    now = clock_.Now();
  }
  woke_ = now;
  // The updates are the due time's: the frame is shown then, not when it is started.
  return steps_.Take(std::max(now, due_), vsyncPaces_);
}

void FramePacer::PresentNow() {
  int64_t now = clock_.Now();
  if (vsyncPaces_) return;
  prepared_.push_back(now - woke_);
  if (prepared_.size() > kPrepared) prepared_.erase(prepared_.begin());
  while (now < due_) {
    clock_.SleepUntil(due_);
    now = clock_.Now();
  }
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
