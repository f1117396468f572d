/*
 * Checks that a sequence runs its children in order, going on to the next within the same tick
 * when one finishes and stopping at the first failure. Nested sequences are merged into one list
 * and absent children dropped when it is built, so nesting changes neither timing nor order. The
 * action holds no progress: each Start gives a fresh run, which lets one sequence be played
 * repeatedly.
 */
#include "engine/action/seq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/ticking.h"
#include "engine/core/game.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;
using testsupport::NewTrace;
using testsupport::Ticker;
using testsupport::TraceAction;

TEST(Seq, InstantChildrenShareATickAndAWaitHoldsTheRest) {
  auto g = MinimalGame();
  // Tick 1 sets both flags and is also the wait's first tick. Ticks 2 to 59 keep waiting; tick 60
  // ends the wait and sets "c" at once.
  Ticker t(*g, Seq(SetFlag("a"), SetFlag("b"), Wait(1), SetFlag("c")));
  ASSERT_EQ(t.Tick(), StatusRunning);
  EXPECT_TRUE(g->State.Flag("a"));
  EXPECT_TRUE(g->State.Flag("b"));
  for (int i = 2; i < 60; ++i) ASSERT_EQ(t.Tick(), StatusRunning) << "tick " << i;
  EXPECT_FALSE(g->State.Flag("c"));
  EXPECT_EQ(t.Tick(), StatusDone);
  EXPECT_TRUE(g->State.Flag("c"));
}

TEST(Seq, EmptyFinishesOnFirstTick) {
  auto g = MinimalGame();
  const std::vector<std::pair<std::string, ActionPtr>> cases = {
      {"no children", Seq()},
      {"only absent", Seq(nullptr, nullptr)},
      {"only empty sequences", Seq(Seq(), nullptr, Seq(Seq()))},
  };
  for (const auto& [name, a] : cases) {
    SCOPED_TRACE(name);
    Ticker t(*g, a);
    EXPECT_EQ(t.Tick(), StatusDone);
  }
}

TEST(Seq, FailingChildStopsTheRest) {
  auto g = MinimalGame();
  Ticker t(*g, Seq(RunScript("missing"), SetFlag("x")));
  EXPECT_EQ(t.Tick(), StatusFailed);
  EXPECT_FALSE(g->State.Flag("x"));

  // A failure after waiting: reported in the tick it happens, and nothing after it runs.
  auto trace = NewTrace();
  // The trace finishes in tick 2 and the failing child starts in that same tick, so the failure
  // shows on the second tick, not a third.
  Ticker later(*g, Seq(TraceAction(trace, "first", 2), Custom([](Ctx&) { return StatusFailed; }),
                       SetFlag("y")));
  EXPECT_EQ(later.Tick(), StatusRunning);
  EXPECT_EQ(later.Tick(), StatusFailed);
  EXPECT_FALSE(g->State.Flag("y"));
}

TEST(Seq, NestedSequencesAreFlattened) {
  ActionPtr a = SetFlag("a"), b = SetFlag("b"), c = SetFlag("c"), d = SetFlag("d");
  ActionPtr s = Seq(a, Seq(Seq(b, nullptr), c), nullptr, d);
  // The cast gives access to the child list. Comparing pointers shows that the original actions
  // were moved up unchanged and the null entries left out.
  const auto* seq = dynamic_cast<const seqAction*>(s.get());
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->Children(), (std::vector<ActionPtr>{a, b, c, d}));
}

TEST(Seq, NestedRunsLikeFlat) {
  auto g = MinimalGame();
  auto nested = NewTrace(), flat = NewTrace();
  auto build = [](testsupport::Trace tr, bool nest) {
    ActionPtr x = TraceAction(tr, "x", 2), y = TraceAction(tr, "y"), z = TraceAction(tr, "z", 3);
    return nest ? Seq(Seq(x, Seq(y)), Seq(z)) : Seq(x, y, z);
  };
  Ticker tn(*g, build(nested, true)), tf(*g, build(flat, false));
  // The work is over in tick 4: x, then x y z, then z, then z. The fifth round ticks both finished
  // runners once more; they must still agree, and the trace must not grow past six entries.
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tn.Tick(), tf.Tick());
    EXPECT_EQ(*nested, *flat);
  }
  EXPECT_EQ(*flat, (std::vector<std::string>{"x", "x", "y", "z", "z", "z"}));
}

TEST(Seq, EveryStartReplaysInFull) {
  auto g = MinimalGame();
  auto trace = NewTrace();
  ActionPtr s = Seq(TraceAction(trace, "x", 2), TraceAction(trace, "y"));
  for (int run = 0; run < 2; ++run) {
    // The second Ticker starts the same action again, so x must take its two ticks anew instead of
    // resuming at the end.
    Ticker t(*g, s);
    EXPECT_EQ(t.TicksToFinish(10), 2);
  }
  EXPECT_EQ(*trace, (std::vector<std::string>{"x", "x", "y", "x", "x", "y"}));
}

}  // namespace
}  // namespace tolvane
