/*
 * Checks on which tick a wait finishes and that each start counts from zero. Time is summed in
 * steps of 1/60 s, so rounding can move the finish by a tick.
 */
#include <gtest/gtest.h>

#include "engine/action/ticking.h"
#include "engine/core/game.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

TEST(Wait, FinishingTick) {
  struct Case {
    double seconds;
    int tick;
  };
  // 30 additions of 1/60 stay just below 0.5; 60 of them reach 1.
  const Case cases[] = {{1, 60}, {0.5, 31}, {1.0 / 60, 1}, {0, 1}, {-2, 1}};
  auto g = testsupport::MinimalGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    testsupport::Ticker t(*g, Wait(c.seconds));
    // Starts as running because TicksToFinish leaves it untouched on a timeout; done therefore
    // proves a real finish.
    Status last = StatusRunning;
    EXPECT_EQ(t.TicksToFinish(200, &last), c.tick);
    EXPECT_EQ(last, StatusDone);
  }
}

TEST(Wait, EveryStartWaitsAfresh) {
  auto g = testsupport::MinimalGame();
  ActionPtr w = Wait(0.5);
  for (int i = 0; i < 2; ++i) {
    testsupport::Ticker t(*g, w);
    EXPECT_EQ(t.TicksToFinish(100), 31);
  }
}

}  // namespace
}  // namespace tolvane
