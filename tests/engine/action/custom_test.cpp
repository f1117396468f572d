/*
 * Checks how Custom turns a plain function into an action: what the function returns decides when
 * the action ends, and the runners of one action share whatever the function captured.
 */
#include <gtest/gtest.h>

#include "engine/action/queue.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "tests/support/game_fixture.h"

namespace tolvane {
namespace {

using namespace testsupport;

TEST(Custom, CalledOncePerUpdateUntilItStopsRunning) {
  auto g = MinimalGame();
  AddProbe(*g, "ui", nullptr);
  std::vector<int> calledIn;
  Harness h(std::move(g));
  h.Start();
  h.game().Do(Custom([&](Ctx&) {
    calledIn.push_back(h.updates);
    // The call is recorded before the test, so calls one to three see sizes 1 to 3 and go on, and
    // the fourth sees 4 and ends it.
    return calledIn.size() < 4 ? StatusRunning : StatusDone;
  }));
  h.Step(6);
  EXPECT_EQ(calledIn, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(View(h.game()).ScriptRunning());
}

TEST(Custom, AbsentFunctionFinishesAtOnce) {
  auto a = Custom(nullptr);
  ASSERT_TRUE(a);
  Ctx ctx;
  EXPECT_EQ(a->Start()->Tick(ctx), StatusDone);
}

// The second runner's first tick is the function's second call: n goes to 1 (odd, running), then 2
// (even, done).
TEST(Custom, EveryStartSharesTheFunctionsState) {
  int n = 0;
  auto a = Custom([&n](Ctx&) { return ++n % 2 ? StatusRunning : StatusDone; });
  Ctx ctx;
  auto r1 = a->Start();
  EXPECT_EQ(r1->Tick(ctx), StatusRunning);
  auto r2 = a->Start();
  EXPECT_EQ(r2->Tick(ctx), StatusDone);
  EXPECT_EQ(n, 2);
}

}  // namespace
}  // namespace tolvane
