/*
 * Checks how If picks a branch and runs it. The condition is read once, at the start, and from
 * then on the chosen branch alone decides how long the action takes and whether it fails. An
 * absent condition takes the else side, and absent branches or entries are passed over without an
 * error. Flags set by the branches show which of them ran.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/action/ticking.h"
#include "engine/core/game.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;
using testsupport::Ticker;
using testsupport::When;

TEST(If, Branches) {
  struct Case {
    std::string name;
    bool flagA;
    ActionPtr action;
    std::vector<std::string> wantSet;
  };
  const std::vector<Case> cases = {
      {"false runs every else action",
       false,
       If(Flag("a"), SetFlag("t"), SetFlag("e1"), SetFlag("e2")),
       {"e1", "e2"}},
      {"true runs then only",
       true,
       If(Flag("a"), SetFlag("t"), SetFlag("e1"), SetFlag("e2")),
       {"t"}},
      {"absent condition counts as false", true, If(nullptr, SetFlag("t"), SetFlag("e1")), {"e1"}},
      {"absent then with a true condition", true, If(Flag("a"), nullptr, SetFlag("e1")), {}},
      {"no else with a false condition", false, If(Flag("a"), SetFlag("t")), {}},
      {"absent else entries", false, If(Flag("a"), SetFlag("t"), nullptr, SetFlag("e2")), {"e2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, so no flag set by an earlier branch is left over.
    auto g = MinimalGame();
    if (c.flagA) g->State.SetFlag("a");
    Ticker t(*g, c.action);
    EXPECT_EQ(t.Tick(), StatusDone);
    // All three flags are compared, not just the wanted ones, so an action run from the wrong
    // branch fails the case too. With an absent then and a true condition the wanted set is empty:
    // e1 must stay clear.
    for (const std::string f : {"t", "e1", "e2"}) {
      bool want = std::find(c.wantSet.begin(), c.wantSet.end(), f) != c.wantSet.end();
      EXPECT_EQ(g->State.Flag(f), want) << f;
    }
  }
}

// The branch first clears the flag its own condition reads, so evaluating again on the second tick
// would give false and raise evals to 2. The three ticks are those of the traced action: ClearFlag
// shares its first and SetFlag its last.
TEST(If, ConditionIsEvaluatedOnceAndTheBranchRunsToItsEnd) {
  auto g = MinimalGame();
  int evals = 0;
  ActionPtr a = If(When([&](Ctx& ctx) {
                     ++evals;
                     return ctx.Game->State.Flag("go");
                   }),
                   Seq(ClearFlag("go"), testsupport::TraceAction(testsupport::NewTrace(), "w", 3),
                       SetFlag("then")),
                   SetFlag("else"));
  g->State.SetFlag("go");
  Ticker t(*g, a);
  EXPECT_EQ(t.TicksToFinish(10), 3);
  EXPECT_EQ(evals, 1);
  EXPECT_TRUE(g->State.Flag("then"));
  EXPECT_FALSE(g->State.Flag("else"));
}

// The absent condition leads to the else branch, whose script is not registered; If must hand on
// that failure and not report done.
TEST(If, BranchFailureIsPassedOn) {
  auto g = MinimalGame();
  Ticker t(*g, If(nullptr, nullptr, RunScript("missing")));
  EXPECT_EQ(t.Tick(), StatusFailed);
}

}  // namespace
}  // namespace tolvane
