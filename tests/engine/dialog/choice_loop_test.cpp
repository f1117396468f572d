// The choice hand-over end to end: the loop, RunDialog, and a stand-in for the dialog box that
// hands over picked choices exactly as the box does (an awake widget ticking before the slot).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/internals.h"

using tolvane::testsupport::OpenDialogRecord;
using tolvane::testsupport::PendingChoices;
using tolvane::testsupport::QueuedActions;

namespace tolvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::Harness;
using testsupport::MinimalGame;

// Picks choice `pick` of the current node in its next tick, as a click would.
void AddPicker(Game& g, int& pick) {
  auto box = testsupport::AddProbe(g, "picker", nullptr, LayerDialog, /*awake=*/true);
  box->onTick = [&g, &pick](UICtx&) {
    if (pick < 0 || !dialogActive(g)) return;
    const DialogNode& node = OpenDialogRecord(g)->Node;
    const DialogChoice& c = node.Choices.at(pick);
    if (c.Once) g.State.NoteTalked(choiceKey(node, pick));
    if (!c.Actions.empty()) queueChoice(g, Seq(c.Actions));
    pick = -1;
  };
}

Dialog TwoNodes() {
  return Dialog{
      .Name = "talk",
      .Nodes = {
          DialogNode{.Name = "a",
                     .Lines = {DialogLine{.Speaker = "cat", .Text = plain("Meow?")}},
                     .Choices = {DialogChoice{
                                     .Text = plain("To b"),
                                     .Actions = {SetFlag("went_b"), Wait(2.0 / 60), GotoNode("b")}},
                                 DialogChoice{.Text = plain("Bye"),
                                              .Actions = {EndDialog(), SetFlag("after_end")}}}},
          DialogNode{.Name = "b",
                     .Choices = {DialogChoice{.Text = plain("To a"), .Actions = {GotoNode("a")}},
                                 DialogChoice{.Text = plain("Bye"), .Actions = {EndDialog()}}}},
      }};
}

TEST(ChoiceLoop, ChoicesMoveBetweenNodesAndEndTheDialog) {
  auto game = MinimalGame();
  game->DialogManager->Register(TwoNodes());
  int pick = -1;
  AddPicker(*game, pick);
  Harness h(std::move(game));
  h.Start();
  Game& g = h.game();
  auto trace = testsupport::NewTrace();

  queueAction(g, RunDialog("talk"), "test");
  h.Step(1);
  ASSERT_TRUE(dialogActive(g));
  EXPECT_EQ(View(g).DialogNode(), "a");
  ASSERT_TRUE(View(g).ScriptRunning());

  // Something else queued while the dialog runs waits for the slot, even when a choice is
  // picked after it.
  g.Do(testsupport::TraceAction(trace, "after"));

  pick = 0;  // "To b": runs over two ticks, the first in the update it is picked
  h.Step(1);
  EXPECT_TRUE(g.State.Flag("went_b"));
  EXPECT_EQ(View(g).DialogNode(), "a");
  h.Step(1);
  ASSERT_TRUE(dialogActive(g));
  EXPECT_EQ(View(g).DialogNode(), "b");
  EXPECT_EQ(View(g).DialogLine(), 0);

  pick = 0;  // "To a": moves in the update it is picked
  h.Step(1);
  EXPECT_EQ(View(g).DialogNode(), "a");
  EXPECT_TRUE(View(g).ScriptRunning());

  pick = 1;  // "Bye": the rest of the choice still runs, and RunDialog ends in the same tick
  h.Step(1);
  EXPECT_FALSE(dialogActive(g));
  EXPECT_TRUE(g.State.Flag("after_end"));
  EXPECT_FALSE(View(g).ScriptRunning());
  EXPECT_THAT(*trace, IsEmpty());
  EXPECT_EQ(View(g).Queued(), 1u);

  h.Step(1);  // the waiting action starts only now
  EXPECT_THAT(*trace, ElementsAre("after"));
  EXPECT_THAT(PendingChoices(g), IsEmpty());
}

TEST(ChoiceLoop, EndingFromTheSecondNode) {
  auto game = MinimalGame();
  Dialog d = TwoNodes();
  d.Start = "b";
  game->DialogManager->Register(d);
  int pick = -1;
  AddPicker(*game, pick);
  Harness h(std::move(game));
  h.Start();
  Game& g = h.game();
  queueAction(g, Seq(RunDialog("talk"), SetFlag("dialog_over")), "test");
  h.Step(1);
  ASSERT_EQ(View(g).DialogNode(), "b");
  h.Step(5);  // nobody picks: the dialog waits
  EXPECT_TRUE(dialogActive(g));
  EXPECT_FALSE(g.State.Flag("dialog_over"));

  pick = 1;
  h.Step(1);
  EXPECT_FALSE(dialogActive(g));
  EXPECT_TRUE(g.State.Flag("dialog_over"));
  EXPECT_FALSE(View(g).ScriptRunning());
}

TEST(ChoiceLoop, RestartDropsAPickedChoice) {
  auto game = MinimalGame();
  game->DialogManager->Register(TwoNodes());
  int pick = -1;
  AddPicker(*game, pick);
  Harness h(std::move(game));
  h.Start();
  Game& g = h.game();
  // A picked choice still queued when the game restarts must not run later.
  queueChoice(g, Seq(SetFlag("stale")));
  g.Restart();
  h.Step(1);
  EXPECT_THAT(QueuedActions(g), IsEmpty());
  queueAction(g, RunDialog("talk"), "test");
  h.Step(3);
  EXPECT_TRUE(dialogActive(g));
  EXPECT_FALSE(g.State.Flag("stale"));
  EXPECT_THAT(PendingChoices(g), IsEmpty());
}

TEST(ChoiceLoop, OnceChoicesStayHiddenAfterReopeningAndLoading) {
  auto game = MinimalGame();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tolvane-dialog-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  game->SaveDir = dir.string();
  game->DialogManager->Register(
      Dialog{.Name = "quiz",
             .Nodes = {DialogNode{
                 .Name = "start",
                 .Choices = {DialogChoice{.Text = plain("Who?")},
                             DialogChoice{.Text = plain("Why?"), .Once = true},
                             DialogChoice{.Text = plain("Bye"), .Actions = {EndDialog()}}}}}});
  int pick = -1;
  AddPicker(*game, pick);
  Harness h(std::move(game));
  h.Start();
  Game& g = h.game();
  queueAction(g, RunDialog("quiz"), "test");
  h.Step(1);
  EXPECT_THAT(offeredChoices(g, OpenDialogRecord(g)->Node), ElementsAre(0, 1, 2));
  pick = 1;
  h.Step(1);
  EXPECT_THAT(offeredChoices(g, OpenDialogRecord(g)->Node), ElementsAre(0, 2));
  pick = 2;
  h.Step(1);
  ASSERT_FALSE(dialogActive(g));

  startDialog(g, "quiz");
  EXPECT_THAT(offeredChoices(g, OpenDialogRecord(g)->Node), ElementsAre(0, 2));
  endDialog(g);

  ASSERT_FALSE(g.Save(1).has_value());
  g.Restart();
  h.Step(1);
  EXPECT_EQ(g.State.Talked("start:1"), 0);
  ASSERT_FALSE(g.Load(1).has_value());
  startDialog(g, "quiz");
  EXPECT_THAT(offeredChoices(g, OpenDialogRecord(g)->Node), ElementsAre(0, 2));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tolvane
