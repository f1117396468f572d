/*
 * Checks when an action that opens a dialog finishes: at once for an unregistered name, otherwise
 * once the dialog is closed and no picked choice is still running. Choices come in through
 * queueChoice and run inside the action's own Tick, while actions queued with Do stay waiting.
 * Most cases step the runner alone with a Ticker, so they can check the state between two ticks;
 * the last goes through Harness updates, where a widget queues the choice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/ticking.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/internals.h"

using tolvane::testsupport::QueuedActions;

namespace tolvane {
namespace {

using testsupport::MinimalGame;
using testsupport::NewTrace;
using testsupport::Ticker;
using testsupport::TraceAction;

// The "more" node has no lines: it is there as a target for GotoNode, so a test can see the dialog
// move without ending.
void registerTalk(Game& g) {
  g.DialogManager->Register(
      Dialog{.Name = "talk",
             .Nodes = {DialogNode{.Name = "start", .Lines = {{"cat", plain("Miaú")}}},
                       DialogNode{.Name = "more"}}});
}

TEST(RunDialog, UnknownDialogFinishesAtOnce) {
  auto g = MinimalGame();
  Ticker t(*g, RunDialog("nosuch"));
  EXPECT_EQ(t.Tick(), StatusDone);
  EXPECT_FALSE(dialogActive(*g));
}

TEST(RunDialog, OpensAndWaitsWhileTheDialogIsOpen) {
  auto g = MinimalGame();
  registerTalk(*g);
  Ticker t(*g, RunDialog("talk"));
  EXPECT_EQ(t.Tick(), StatusRunning);
  EXPECT_EQ(View(*g).Dialog(), "talk");
  EXPECT_EQ(t.Tick(), StatusRunning);
  endDialog(*g);  // closed from outside: noticed on the next tick
  EXPECT_EQ(t.Tick(), StatusDone);
}

TEST(RunDialog, RunsAPickedChoiceInTheTickItIsQueued) {
  auto g = MinimalGame();
  registerTalk(*g);
  Ticker t(*g, RunDialog("talk"));
  ASSERT_EQ(t.Tick(), StatusRunning);
  // Both children are instant, so the flag and the node change within the one tick that follows.
  // The dialog is still open afterwards, which keeps the action running.
  queueChoice(*g, Seq(SetFlag("picked"), GotoNode("more")));
  EXPECT_EQ(t.Tick(), StatusRunning);
  EXPECT_TRUE(g->State.Flag("picked"));
  EXPECT_EQ(View(*g).DialogNode(), "more");
  EXPECT_EQ(View(*g).Queued(), 0u);

  queueChoice(*g, Seq(EndDialog()));
  EXPECT_EQ(t.Tick(), StatusDone);
  EXPECT_FALSE(dialogActive(*g));
}

TEST(RunDialog, WaitsForAChoiceThatOutlivesTheDialog) {
  auto g = MinimalGame();
  registerTalk(*g);
  auto trace = NewTrace();
  Ticker t(*g, RunDialog("talk"));
  ASSERT_EQ(t.Tick(), StatusRunning);
  // EndDialog is instant, so the trace's first tick falls in the same tick as the close. The trace
  // then needs two more: ticks 2, 3 and 4 each add an entry, and tick 4 finishes the action
  // although the dialog closed in tick 2.
  queueChoice(*g, Seq(EndDialog(), TraceAction(trace, "after", 3)));
  EXPECT_EQ(t.Tick(), StatusRunning);
  EXPECT_FALSE(dialogActive(*g));
  EXPECT_EQ(t.Tick(), StatusRunning);
  EXPECT_EQ(t.Tick(), StatusDone);
  EXPECT_EQ(trace->size(), 3u);
}

TEST(RunDialog, AFailedChoiceIsDroppedAndTheDialogGoesOn) {
  auto g = MinimalGame();
  registerTalk(*g);
  Ticker t(*g, RunDialog("talk"));
  ASSERT_EQ(t.Tick(), StatusRunning);
  // The missing script fails first, so the sequence stops before its EndDialog and the dialog
  // stays open. The failure is not passed on: the action reports running and takes the next
  // choice.
  queueChoice(*g, Seq(RunScript("missing"), EndDialog()));
  EXPECT_EQ(t.Tick(), StatusRunning);
  EXPECT_TRUE(dialogActive(*g));
  queueChoice(*g, Seq(EndDialog()));
  EXPECT_EQ(t.Tick(), StatusDone);
}

TEST(RunDialog, OtherQueuedActionsKeepWaiting) {
  auto g = MinimalGame();
  registerTalk(*g);
  Ticker t(*g, RunDialog("talk"));
  ASSERT_EQ(t.Tick(), StatusRunning);
  // The pointer is kept so that the queue can be compared by identity: the very same action must
  // still be there, not run and not replaced.
  ActionPtr other = SetFlag("other");
  g->Do(other);
  EXPECT_EQ(t.Tick(), StatusRunning);
  EXPECT_FALSE(g->State.Flag("other"));
  EXPECT_EQ(QueuedActions(*g), std::vector<ActionPtr>{other});
}

// Through the loop: a widget that ticks during scripts picks a choice, as the dialog box does.
TEST(RunDialog, ChoicePickedDuringTheScriptEndsItInTheSameUpdate) {
  auto game = MinimalGame();
  registerTalk(*game);
  auto picker = testsupport::AddProbe(*game, "picker", nullptr, LayerDialog, /*awake=*/true);
  testsupport::Harness h(std::move(game));
  h.Start();
  h.Step(2);
  Game& g = h.game();
  g.Do(RunDialog("talk"));
  h.Update();
  ASSERT_TRUE(dialogActive(g));
  ASSERT_TRUE(View(g).ScriptRunning());

  picker->onTick = [](UICtx& ctx) { queueChoice(*ctx.Game, Seq(SetFlag("picked"), EndDialog())); };
  h.Update();
  picker->onTick = nullptr;
  EXPECT_TRUE(g.State.Flag("picked"));
  EXPECT_FALSE(dialogActive(g));
  EXPECT_FALSE(View(g).ScriptRunning());
  EXPECT_EQ(View(g).Queued(), 0u);
}

}  // namespace
}  // namespace tolvane
