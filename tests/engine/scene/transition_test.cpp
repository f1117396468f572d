/*
 * Drives a fade to black and back by hand, one sixtieth of a second at a time, and measures it
 * through the pixels it darkens. A start begins the fade-out; when 0.25 s is reached the midpoint
 * callback runs, time returns to zero and the fade-in begins, after which the fade is idle. The
 * tests pin the exact update of each change, the truncated alpha bytes, and what a restart or a
 * missing callback does.
 */
#include "engine/scene/transition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gfx/image.h"

namespace tolvane {
namespace {

constexpr double step = 1.0 / 60.0;

// The overlay's alpha byte, read back from a draw over opaque white: black at alpha a leaves
// 255 - a in the colour channels. An inactive fade draws nothing and reads as 0.
int drawnAlpha(const transition& tr) {
  Image img(4, 3);
  img.Fill(Color{255, 255, 255, 255});
  tr.draw(img, 4, 3);
  const Color c = img.At(0, 0);
  EXPECT_EQ(c.A, 255);
  EXPECT_EQ(c.R, c.G);
  EXPECT_EQ(c.R, c.B);
  EXPECT_EQ(img.At(3, 2), c);  // the whole rectangle
  return 255 - c.R;
}

TEST(TransitionTest, NewTransitionIsIdleAndDrawsNothing) {
  transition tr;
  EXPECT_FALSE(tr.active);
  EXPECT_EQ(tr.t, 0);
  EXPECT_EQ(tr.duration, 0);
  tr.update(step);
  EXPECT_FALSE(tr.active);
  EXPECT_EQ(tr.t, 0);
  EXPECT_EQ(drawnAlpha(tr), 0);
}

TEST(TransitionTest, MidpointInTheSixteenthUpdateAndEndSixteenUpdatesLater) {
  transition tr;
  int mids = 0;
  tr.start([&] { ++mids; });
  EXPECT_TRUE(tr.active);
  EXPECT_TRUE(tr.out);
  EXPECT_TRUE(tr.fadingOut());
  EXPECT_EQ(tr.duration, 0.25);
  EXPECT_EQ(drawnAlpha(tr), 0);

  // Adds up the same steps as the transition does, so that both sums carry the same rounding and
  // can be compared exactly.
  double t = 0;
  for (int k = 1; k <= 15; ++k) {
    tr.update(step);
    t += step;
    ASSERT_EQ(mids, 0) << "update " << k;
    ASSERT_TRUE(tr.out);
    EXPECT_EQ(drawnAlpha(tr), static_cast<int>(t / 0.25 * 255)) << "update " << k;
    EXPECT_EQ(tr.t, t);
  }
  EXPECT_LT(tr.t, 0.25);  // 15 steps stay just below a quarter second
  // The sixteenth step takes the time to about 0.267. The fade-in starts from 0 and not from the
  // 0.017 left over, so it needs sixteen full updates of its own.
  tr.update(step);
  EXPECT_EQ(mids, 1);
  EXPECT_FALSE(tr.out);
  EXPECT_TRUE(tr.active);
  EXPECT_EQ(tr.t, 0);
  EXPECT_FALSE(tr.onMid);
  EXPECT_EQ(drawnAlpha(tr), 255);

  tr.update(step);
  EXPECT_EQ(drawnAlpha(tr), 238);  // (1 - (1/60) / 0.25) * 255, truncated
  for (int k = 2; k <= 15; ++k) {
    tr.update(step);
    ASSERT_TRUE(tr.active) << "fade-in update " << k;
  }
  EXPECT_EQ(drawnAlpha(tr), 0);  // just above zero: byte 0
  tr.update(step);
  EXPECT_FALSE(tr.active);
  EXPECT_EQ(mids, 1);
  EXPECT_EQ(drawnAlpha(tr), 0);
}

TEST(TransitionTest, AlphaBytesAreTruncated) {
  transition tr;
  tr.start(nullptr);
  // Each step adds 1/15 of 255, which is 17. The seventh entry is 101 and not 102 because rounding
  // leaves the product just under 102 and truncation drops the fraction.
  const std::vector<int> want = {0, 17, 34, 51, 68, 85, 101, 118};
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(drawnAlpha(tr), want[k]) << "after " << k << " updates";
    tr.update(step);
  }
  // A phase time that is not a whole number of steps.
  tr.t = 0.1;
  EXPECT_EQ(drawnAlpha(tr), 102);  // 0.4 * 255 = 102
  tr.t = 0.126;
  EXPECT_EQ(drawnAlpha(tr), 128);  // 128.52
  tr.out = false;
  EXPECT_EQ(drawnAlpha(tr), 126);  // (1 - 0.504) * 255 = 126.48
}

TEST(TransitionTest, AlphaIsClampedWhenTimeRunsPastThePhase) {
  transition tr;
  tr.start(nullptr);
  // 0.3 / 0.25 is 1.2, held to 1. In the fade-in the same time gives 1 - 1.2, held to 0, and a
  // time of -1 gives 5, held to 1.
  tr.t = 0.3;
  EXPECT_EQ(drawnAlpha(tr), 255);
  tr.out = false;
  EXPECT_EQ(drawnAlpha(tr), 0);
  tr.t = -1;
  EXPECT_EQ(drawnAlpha(tr), 255);
}

TEST(TransitionTest, OverlayCoversOnlyTheGivenSize) {
  transition tr;
  tr.start(nullptr);
  tr.t = 0.25;
  Image img(10, 10);
  tr.draw(img, 6, 4);
  // (5, 3) is the last pixel of the 6 x 4 area; the next two points are one step outside it, to
  // the right and below.
  EXPECT_EQ(img.At(5, 3), (Color{0, 0, 0, 255}));
  EXPECT_EQ(img.At(6, 3), Color{});
  EXPECT_EQ(img.At(5, 4), Color{});
}

TEST(TransitionTest, StartingAgainOverwritesTheFade) {
  transition tr;
  int first = 0, second = 0;
  tr.start([&] { ++first; });
  for (int k = 0; k < 10; ++k) tr.update(step);
  tr.start([&] { ++second; });
  EXPECT_EQ(tr.t, 0);
  EXPECT_EQ(drawnAlpha(tr), 0);
  // Ten old updates and fifteen new ones would have passed the first fade's midpoint, so first
  // staying at 0 shows that its callback was dropped.
  for (int k = 0; k < 15; ++k) tr.update(step);
  EXPECT_EQ(second, 0);
  tr.update(step);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  // Restarted during the fade-in: a new fade-out from transparent.
  tr.update(step);
  tr.start([&] { ++first; });
  EXPECT_TRUE(tr.out);
  EXPECT_EQ(drawnAlpha(tr), 0);
  for (int k = 0; k < 16; ++k) tr.update(step);
  EXPECT_EQ(first, 1);
}

TEST(TransitionTest, MissingMidpointStillTurnsAround) {
  transition tr;
  tr.start(nullptr);
  // With no callback to run, the sixteenth update must still turn the fade around.
  for (int k = 0; k < 16; ++k) tr.update(step);
  EXPECT_TRUE(tr.active);
  EXPECT_FALSE(tr.out);
}

}  // namespace
}  // namespace tolvane
