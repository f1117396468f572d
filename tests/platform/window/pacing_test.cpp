#include "platform/window/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSecond = 1000 * kMs;

// Simulated time: sleeping moves it to the deadline, give or take what the case asks for.
class FakeClock : public PaceClock {
 public:
  int64_t Now() override { return t; }
  void SleepUntil(int64_t deadline) override {
    sleeps++;
    if (deadline < t) return;
    // Waking early every other time is what a millisecond-rounded sleep does.
    const bool early = earlyWake > 0 && sleeps % 2 == 0;
    t = early ? std::max(t, deadline - earlyWake) : deadline + overSleep;
  }
  int64_t t = 5 * kSecond;  // not zero: nothing may assume the clock starts there
  int64_t earlyWake = 0, overSleep = 0;
  int sleeps = 0;
};

// How a present spends time: at once, or blocking until the next refresh of a 60 Hz display.
using PresentFn = std::function<void(FakeClock&)>;
void presentAtOnce(FakeClock& c) {
  c.t += kMs / 5;
}
void presentOnVsync(FakeClock& c) {
  const int64_t refresh = kSecond / 60;
  c.t = (c.t / refresh + 1) * refresh;
}

struct Loop {
  explicit Loop(PacerConfig cfg = {}) : pacer(clock, cfg) {}
  // One frame as the window runs it: wait, the updates, a draw taking `work`, the present.
  void Frame(const PresentFn& present, int64_t work = 2 * kMs) {
    const int n = pacer.NextFrame();
    batches.push_back(n);
    updates += n;
    clock.t += work;
    pacer.PresentNow();
    const int64_t start = clock.t;
    shown.push_back(start);
    present(clock);
    pacer.PresentTook(clock.t - start);
  }
  // Frames until `duration` of simulated time has passed; returns the updates they ran.
  int RunFor(int64_t duration, const PresentFn& present, int64_t work = 2 * kMs) {
    const int before = updates;
    const int64_t end = clock.t + duration;
    while (clock.t < end) Frame(present, work);
    return updates - before;
  }
  FakeClock clock;
  FramePacer pacer;
  std::vector<int> batches;    // updates before each present
  std::vector<int64_t> shown;  // when each present started
  int updates = 0;
};

// The gaps between presents from the `from`th on.
std::vector<int64_t> gaps(const std::vector<int64_t>& shown, size_t from) {
  std::vector<int64_t> out;
  for (size_t i = std::max<size_t>(from, 1); i < shown.size(); i++) {
    out.push_back(shown[i] - shown[i - 1]);
  }
  return out;
}

TEST(FramePacerTest, SixtyUpdatesAndPresentsASecondWhateverTheSleepDoes) {
  struct Case {
    const char* name;
    PresentFn present;
    int64_t earlyWake, overSleep;
    bool vsyncPaces;
  } cases[] = {
      {"presents block on vsync", presentOnVsync, 0, 0, true},
      {"presents return at once", presentAtOnce, 0, 0, false},
      {"sleeps wake up to 0.9 ms early", presentAtOnce, 900'000, 0, false},
      {"sleeps wake 3 ms late", presentAtOnce, 0, 3 * kMs, false},
      {"early wakes and vsync", presentOnVsync, 900'000, 0, true},
  };
  for (const Case& c : cases) {
    Loop loop;
    loop.clock.earlyWake = c.earlyWake;
    loop.clock.overSleep = c.overSleep;
    loop.RunFor(kSecond, c.present);  // settles the vsync decision
    loop.batches.clear();
    const int updates = loop.RunFor(kSecond, c.present);
    EXPECT_GE(updates, 59) << c.name;
    EXPECT_LE(updates, 61) << c.name;
    // One present per batch of updates, and never one without an update.
    EXPECT_GE(loop.batches.size(), 59u) << c.name;
    EXPECT_LE(loop.batches.size(), 61u) << c.name;
    for (int n : loop.batches) EXPECT_GE(n, 1) << c.name;
    EXPECT_TRUE(loop.pacer.VsyncDecided()) << c.name;
    EXPECT_EQ(loop.pacer.VsyncPaces(), c.vsyncPaces) << c.name;
  }
}

TEST(FramePacerTest, FirstFrameUpdatesOnceAtOnce) {
  Loop loop;
  EXPECT_EQ(loop.pacer.NextFrame(), 1);
  EXPECT_EQ(loop.clock.sleeps, 0);
  EXPECT_EQ(loop.clock.t, 5 * kSecond);
}

TEST(FramePacerTest, WithoutVsyncTheLoopSleepsBetweenFrames) {
  PacerConfig cfg;
  cfg.Vsync = false;
  Loop loop(cfg);
  const int updates = loop.RunFor(kSecond, presentAtOnce);
  EXPECT_GE(updates, 59);
  EXPECT_LE(updates, 61);
  EXPECT_GE(loop.clock.sleeps, 59);  // one sleep a frame, not a spin
  EXPECT_FALSE(loop.pacer.VsyncPaces());
}

TEST(FramePacerTest, WithoutVsyncFramesAreShownOnTheirStepWhateverTheirWork) {
  // Quiet frames, then a fade's (every row sent) and back: the work changes, the spacing must not.
  PacerConfig cfg;
  cfg.Vsync = false;
  const int64_t step = kSecond / 60;
  struct Case {
    const char* name;
    int64_t overSleep;
  } cases[] = {{"sleeps wake on time", 0}, {"sleeps wake 0.8 ms late", 800'000}};
  for (const Case& c : cases) {
    Loop loop(cfg);
    loop.clock.overSleep = c.overSleep;
    loop.RunFor(kSecond / 2, presentAtOnce, kMs / 5);
    const size_t from = loop.shown.size();
    loop.RunFor(kSecond / 4, presentAtOnce, 2 * kMs);
    loop.RunFor(kSecond / 4, presentAtOnce, kMs / 2);
    for (int64_t gap : gaps(loop.shown, from)) EXPECT_EQ(gap, step) << c.name;
    for (int n :
         std::vector<int>(loop.batches.begin() + static_cast<long>(from), loop.batches.end())) {
      EXPECT_EQ(n, 1) << c.name;
    }
  }
}

TEST(FramePacerTest, WithoutVsyncAFrameLongerThanItsLeadIsShownWhenReadyAndTheNextOnTime) {
  PacerConfig cfg;
  cfg.Vsync = false;
  const int64_t step = kSecond / 60;
  Loop loop(cfg);
  loop.RunFor(kSecond / 2, presentAtOnce, kMs / 5);
  EXPECT_LE(loop.pacer.LeadNs(), 4 * kMs);
  const size_t from = loop.shown.size();
  loop.Frame(presentAtOnce, 12 * kMs);  // far past the lead
  loop.Frame(presentAtOnce, kMs / 5);
  loop.Frame(presentAtOnce, kMs / 5);
  const std::vector<int64_t> g = gaps(loop.shown, from);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_GT(g[0], step);             // late by what the lead did not cover
  EXPECT_EQ(g[0] + g[1], 2 * step);  // and the next back on its step
  EXPECT_EQ(g[2], step);
  // The slow frame raised the lead, never past half a step.
  EXPECT_EQ(loop.pacer.LeadNs(), step / 2);
}

TEST(FramePacerTest, AStallCatchesUpABoundedNumberOfUpdatesThenDropsTheRest) {
  for (const PresentFn& present : {PresentFn(presentAtOnce), PresentFn(presentOnVsync)}) {
    PacerConfig cfg;
    cfg.MaxCatchUp = 4;
    Loop loop(cfg);
    loop.RunFor(kSecond / 2, present);
    loop.clock.t += 5 * kSecond;  // the window dragged, the machine suspended
    EXPECT_EQ(loop.pacer.NextFrame(), 4);
    // Afterwards the game runs at its normal rate: the five seconds are not replayed.
    const int after = loop.RunFor(kSecond, present);
    EXPECT_GE(after, 59);
    EXPECT_LE(after, 61);
  }
}

TEST(FramePacerTest, SlowFramesKeepGameTimeUpToTheCatchUpBound) {
  // 25 frames a second: two or three updates each keep the game at its real pace.
  Loop slow;
  slow.RunFor(kSecond, presentAtOnce, 40 * kMs);
  const int updates = slow.RunFor(kSecond, presentAtOnce, 40 * kMs);
  EXPECT_GE(updates, 59);
  EXPECT_LE(updates, 61);
  // 10 frames a second: four updates each, the bound; the rest of each frame's time is dropped.
  Loop slower;
  slower.RunFor(kSecond, presentAtOnce, 100 * kMs);
  slower.batches.clear();
  slower.RunFor(kSecond, presentAtOnce, 100 * kMs);
  EXPECT_EQ(slower.batches, std::vector<int>(slower.batches.size(), 4));
  EXPECT_GE(slower.batches.size(), 9u);
}

TEST(FramePacerTest, VsyncThatStopsBlockingHandsPacingToTheSleep) {
  Loop loop;
  loop.RunFor(kSecond, presentOnVsync);
  ASSERT_TRUE(loop.pacer.VsyncPaces());
  const int sleepsBefore = loop.clock.sleeps;
  // A minimised window: presents return at once from now on.
  loop.RunFor(kSecond, presentAtOnce);
  EXPECT_FALSE(loop.pacer.VsyncPaces());
  const int updates = loop.RunFor(kSecond, presentAtOnce);
  EXPECT_GE(updates, 59);
  EXPECT_LE(updates, 61);
  EXPECT_GT(loop.clock.sleeps - sleepsBefore, 100);
}

// Time as animation frames bring it: the page is handed each frame's time, and the desktop's
// sleep lasts until the first frame at or after its deadline.
class TimelineClock : public PaceClock {
 public:
  explicit TimelineClock(std::vector<int64_t> times) : times(std::move(times)) {}
  int64_t Now() override { return i < times.size() ? times[i] : times.back() + kSecond; }
  void SleepUntil(int64_t deadline) override {
    while (i < times.size() && times[i] < deadline) i++;
  }
  std::vector<int64_t> times;
  size_t i = 0;
};

// Frames at a few refresh rates with some jitter, a long stall and a slow stretch.
std::vector<int64_t> frameTimes() {
  const int64_t jitter[] = {0, 1'500'000, -1'500'000, 300'000};
  std::vector<int64_t> times;
  int64_t base = 5 * kSecond;
  auto stretch = [&](double hz, int frames) {
    for (int f = 0; f < frames; f++) {
      base += static_cast<int64_t>(kSecond / hz);
      times.push_back(base + jitter[f % 4]);
    }
  };
  stretch(60, 90);
  stretch(144, 200);
  stretch(30, 40);
  base += 5 * kSecond;  // the tab in the background
  stretch(60, 30);
  stretch(10, 15);
  stretch(75, 100);
  return times;
}

TEST(FramePacerTest, ThePageAndTheDesktopRunTheSameUpdatesOnOneTimeline) {
  PacerConfig fewerCatchUps, slowerGame;
  fewerCatchUps.MaxCatchUp = 2;
  slowerGame.UpdatesPerSecond = 50;
  for (const PacerConfig& cfg : {PacerConfig{}, fewerCatchUps, slowerGame}) {
    const std::vector<int64_t> times = frameTimes();
    AnimationFramePacer page(cfg);
    std::vector<int> onPage;
    for (int64_t t : times) onPage.push_back(page.Frame(t));

    // The desktop, its presents waiting for vsync, updates where its sleep ends.
    TimelineClock clock(times);
    FramePacer desktop(clock, cfg);
    std::vector<int> onDesktop(times.size(), 0);
    while (clock.i < times.size()) {
      const int n = desktop.NextFrame();
      if (clock.i < times.size()) onDesktop[clock.i++] = n;
    }
    EXPECT_EQ(onPage, onDesktop) << cfg.UpdatesPerSecond << " updates, " << cfg.MaxCatchUp;
    // The timeline reaches the catch-up bound and has frames without an update.
    EXPECT_EQ(*std::max_element(onPage.begin(), onPage.end()), cfg.MaxCatchUp);
    EXPECT_GT(std::count(onPage.begin(), onPage.end(), 0), 0);
  }
}

}  // namespace
}  // namespace tolvane
