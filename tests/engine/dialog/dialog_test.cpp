#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/action/builtin.h"
#include "engine/dialog/runtime.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::DebugLogScope;
using testsupport::MinimalGame;
using testsupport::StderrCapture;

DialogNode NodeNamed(const std::string& name, int lines = 1) {
  DialogNode n{.Name = name};
  for (int i = 0; i < lines; ++i) {
    n.Lines.push_back(DialogLine{.Speaker = "cat", .Text = plain(name + " line")});
  }
  return n;
}

class DialogRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    g = MinimalGame();
    g->DialogManager->Register(
        Dialog{.Name = "chat", .Nodes = {NodeNamed("hello", 2), NodeNamed("more")}});
    g->DialogManager->Register(Dialog{
        .Name = "other", .Start = "second", .Nodes = {NodeNamed("first"), NodeNamed("second")}});
  }
  std::unique_ptr<Game> g;
};

TEST_F(DialogRuntime, EmptyStartOpensTheFirstNode) {
  g->startDialog("chat");
  ASSERT_TRUE(g->dialogActive());
  EXPECT_EQ(g->activeDialog, "chat");
  EXPECT_EQ(g->dialog->Dialog.Name, "chat");
  EXPECT_EQ(g->dialog->Node.Name, "hello");
  EXPECT_EQ(g->dialog->LineIdx, 0);
  EXPECT_THAT(g->dialog->ChoiceHits, IsEmpty());
}

TEST_F(DialogRuntime, StartNamesTheFirstNode) {
  g->startDialog("other");
  ASSERT_TRUE(g->dialogActive());
  EXPECT_EQ(g->dialog->Node.Name, "second");
}

TEST_F(DialogRuntime, OpeningAnotherDialogReplacesTheOpenOne) {
  g->startDialog("chat");
  g->dialog->LineIdx = 1;
  g->startDialog("other");
  EXPECT_EQ(g->activeDialog, "other");
  EXPECT_EQ(g->dialog->Node.Name, "second");
  EXPECT_EQ(g->dialog->LineIdx, 0);
}

TEST_F(DialogRuntime, DialogsThatCannotOpenLeaveTheOpenOneAlone) {
  g->DialogManager->Register(Dialog{.Name = "empty"});
  g->DialogManager->Register(
      Dialog{.Name = "broken", .Start = "nowhere", .Nodes = {NodeNamed("a")}});
  struct Case {
    std::string name;
    std::string debug;
  };
  for (const Case& c : {Case{"empty", ""}, Case{"broken", ""},
                        Case{"ghost", "[tolvane] startDialog: unknown \"ghost\"\n"}}) {
    SCOPED_TRACE(c.name);
    // Closed stays closed.
    g->endDialog();
    {
      DebugLogScope on;
      StderrCapture err;
      g->startDialog(c.name);
      EXPECT_EQ(err.Text(), c.debug);
    }
    EXPECT_FALSE(g->dialogActive());
    EXPECT_EQ(g->activeDialog, "");
    // Open stays open, unchanged.
    g->startDialog("chat");
    g->dialog->LineIdx = 1;
    g->startDialog(c.name);
    ASSERT_TRUE(g->dialogActive());
    EXPECT_EQ(g->activeDialog, "chat");
    EXPECT_EQ(g->dialog->LineIdx, 1);
  }
}

TEST_F(DialogRuntime, GotoNodeEntersTheNodeFromItsFirstLine) {
  g->startDialog("chat");
  g->dialog->LineIdx = -1;
  g->dialog->ChoiceHits = {Rectangle{1, 2, 3, 4}};
  g->gotoDialogNode("more");
  EXPECT_EQ(g->dialog->Node.Name, "more");
  EXPECT_EQ(g->dialog->LineIdx, 0);
  EXPECT_THAT(g->dialog->ChoiceHits, IsEmpty());

  // Going to the current node replays it.
  g->dialog->LineIdx = -1;
  g->gotoDialogNode("more");
  EXPECT_EQ(g->dialog->LineIdx, 0);
}

TEST_F(DialogRuntime, GotoUnknownNodeStaysPut) {
  g->startDialog("chat");
  g->dialog->LineIdx = 1;
  g->dialog->ChoiceHits = {Rectangle{1, 2, 3, 4}};
  DebugLogScope on;
  StderrCapture err;
  g->gotoDialogNode("nowhere");
  EXPECT_EQ(err.Text(), "[tolvane] gotoNode: unknown \"nowhere\" in \"chat\"\n");
  EXPECT_EQ(g->dialog->Node.Name, "hello");
  EXPECT_EQ(g->dialog->LineIdx, 1);
  EXPECT_EQ(g->dialog->ChoiceHits.size(), 1u);
}

TEST_F(DialogRuntime, GotoNodeWithoutAnOpenDialogDoesNothing) {
  DebugLogScope on;
  StderrCapture err;
  g->gotoDialogNode("more");
  EXPECT_EQ(err.Text(), "");
  EXPECT_FALSE(g->dialogActive());
}

TEST_F(DialogRuntime, EndDialogCloses) {
  g->startDialog("chat");
  g->endDialog();
  EXPECT_FALSE(g->dialogActive());
  EXPECT_EQ(g->activeDialog, "");
  g->endDialog();  // already closed
  EXPECT_FALSE(g->dialogActive());
}

TEST(DialogNodeLookup, FirstMatchWins) {
  Dialog d{.Name = "d", .Nodes = {NodeNamed("a", 1), NodeNamed("b", 2), NodeNamed("b", 3)}};
  ASSERT_NE(d.Node("b"), nullptr);
  EXPECT_EQ(d.Node("b")->Lines.size(), 2u);
  EXPECT_EQ(d.Node("c"), nullptr);
}

TEST(DialogChoices, KeyIsNodeNameColonIndex) {
  EXPECT_EQ(choiceKey(DialogNode{.Name = "start"}, 2), "start:2");
  EXPECT_EQ(choiceKey(DialogNode{.Name = ""}, 0), ":0");
}

TEST(DialogChoices, ShowAndOnceDecideWhatIsOffered) {
  auto g = MinimalGame();
  bool showSecond = false;
  DialogNode node{.Name = "start",
                  .Choices = {
                      DialogChoice{.Text = plain("always")},
                      DialogChoice{.Text = plain("once"), .Once = true},
                      DialogChoice{.Text = plain("gated"), .Show = testsupport::When([&](Ctx& ctx) {
                                                             EXPECT_EQ(ctx.Game, g.get());
                                                             return showSecond;
                                                           })},
                      DialogChoice{.Text = plain("last")},
                  }};
  EXPECT_THAT(offeredChoices(*g, node), ElementsAre(0, 1, 3));
  showSecond = true;
  EXPECT_THAT(offeredChoices(*g, node), ElementsAre(0, 1, 2, 3));

  g->State.NoteTalked("start:1");
  EXPECT_THAT(offeredChoices(*g, node), ElementsAre(0, 2, 3));
  // The key does not carry the dialog: the same node name elsewhere shares it.
  DialogNode twin = node;
  EXPECT_THAT(offeredChoices(*g, twin), ElementsAre(0, 2, 3));
  node.Name = "elsewhere";
  EXPECT_THAT(offeredChoices(*g, node), ElementsAre(0, 1, 2, 3));
}

TEST(DialogChoices, OnceIsOfferedOnlyWhileItsCounterIsZero) {
  auto g = MinimalGame();
  const DialogNode node{.Name = "start", .Choices = {DialogChoice{.Once = true}}};
  // A loaded save may hold any integer, a hand-edited negative one included.
  for (int count : {0, 1, 3, -1}) {
    g->State.talked["start:0"] = count;
    EXPECT_EQ(offeredChoices(*g, node).size(), count == 0 ? 1u : 0u) << count;
  }
}

// --- The choice hand-over ---------------------------------------------------------------------

TEST(ChoiceHandOver, NullChoiceQueuesNothing) {
  auto g = MinimalGame();
  g->queueChoice(nullptr);
  EXPECT_THAT(g->queue, IsEmpty());
  EXPECT_EQ(g->takeQueuedChoice(), nullptr);
}

TEST(ChoiceHandOver, TakesOnlyChoices) {
  auto g = MinimalGame();
  ActionPtr plainAction = SetFlag("p");
  ActionPtr choice = SetFlag("c");
  g->queueAction(plainAction, "hotspot look x");
  EXPECT_EQ(g->takeQueuedChoice(), nullptr);
  g->queueChoice(choice);
  ASSERT_EQ(g->queue.size(), 2u);
  EXPECT_EQ(g->queue[1], choice);

  // Taken from behind the other action, which keeps its place and waits for the slot.
  EXPECT_EQ(g->takeQueuedChoice(), choice);
  EXPECT_THAT(g->queue, ElementsAre(plainAction));
  EXPECT_EQ(g->takeQueuedChoice(), nullptr);
  EXPECT_THAT(g->queue, ElementsAre(plainAction));
}

TEST(ChoiceHandOver, ChoicesAreTakenInTheOrderPicked) {
  auto g = MinimalGame();
  ActionPtr first = SetFlag("1"), second = SetFlag("2");
  g->queueChoice(first);
  g->queueChoice(second);
  EXPECT_EQ(g->takeQueuedChoice(), first);
  EXPECT_EQ(g->takeQueuedChoice(), second);
  EXPECT_EQ(g->takeQueuedChoice(), nullptr);
}

TEST(ChoiceHandOver, AClearedQueueLeavesNoStaleChoice) {
  auto g = MinimalGame();
  g->queueChoice(Seq(SetFlag("a"), SetFlag("b")));
  g->queue.clear();  // what a restart or load does
  for (int i = 0; i < 8; ++i) g->queueAction(Seq(SetFlag("x"), SetFlag("y")), "other");
  EXPECT_EQ(g->takeQueuedChoice(), nullptr);
  EXPECT_EQ(g->queue.size(), 8u);
  EXPECT_THAT(g->pendingChoices, IsEmpty());
}

TEST(ChoiceHandOver, AChoiceStartedAsAnOrdinaryActionIsForgotten) {
  auto g = MinimalGame();
  g->queueChoice(SetFlag("c"));
  g->pumpQueue();  // no dialog waited: it took the slot like any action
  EXPECT_THAT(g->queue, IsEmpty());
  ActionPtr later = SetFlag("later");
  g->queueAction(later, "later");
  EXPECT_EQ(g->takeQueuedChoice(), nullptr);
  EXPECT_THAT(g->queue, ElementsAre(later));
}

}  // namespace
}  // namespace tolvane
