/*
 * Checks that running a script by name resolves the name at the first tick, takes as many ticks as
 * the script's own actions, and reports failure when the script is missing, has no actions or
 * fails itself.
 */
#include <gtest/gtest.h>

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

TEST(RunScript, LooksUpTheScriptWhenFirstTicked) {
  auto g = MinimalGame();
  ActionPtr call = RunScript("later");  // built before the script exists
  auto trace = NewTrace();
  // The body takes three ticks and the call finishes on the third, so the lookup costs no tick of
  // its own.
  g->ScriptManager->Register(Script{.Name = "later", .Actions = TraceAction(trace, "body", 3)});
  Ticker t(*g, call);
  EXPECT_EQ(t.TicksToFinish(10), 3);
  EXPECT_EQ(trace->size(), 3u);
}

TEST(RunScript, FailsForMissingScriptOrActions) {
  auto g = MinimalGame();
  g->ScriptManager->Register(Script{.Name = "empty"});
  for (const char* name : {"missing", "empty"}) {
    SCOPED_TRACE(name);
    Ticker t(*g, RunScript(name));
    EXPECT_EQ(t.Tick(), StatusFailed);
  }
}

TEST(RunScript, PassesOnTheScriptsFailure) {
  auto g = MinimalGame();
  // Wait(0) finishes on its first tick, so the inner failure comes up through both levels within
  // that same tick.
  g->ScriptManager->Register(Script{.Name = "s", .Actions = Seq(Wait(0), RunScript("missing"))});
  Ticker t(*g, RunScript("s"));
  EXPECT_EQ(t.Tick(), StatusFailed);
}

}  // namespace
}  // namespace tolvane
