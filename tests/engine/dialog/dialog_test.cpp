/*
 * Checks the dialog runtime by calling its functions directly, without stepping the game: opening,
 * moving within and closing a dialog, then which choices a node offers, then the queue that hands
 * a picked choice over. State is arranged through the testsupport setters and read back through
 * View or OpenDialogRecord. A choice enters with queueChoice and shares one queue with ordinary
 * actions. It leaves either through takeQueuedChoice or, when no dialog claims it, through
 * pumpQueue.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"
#include "tests/support/internals.h"

using tolvane::testsupport::ClearQueue;
using tolvane::testsupport::OpenDialogRecord;
using tolvane::testsupport::PendingChoices;
using tolvane::testsupport::QueuedActions;
using tolvane::testsupport::SetChoiceHits;
using tolvane::testsupport::SetDialogLine;

namespace tolvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::DebugLogScope;
using testsupport::MinimalGame;
using testsupport::StderrCapture;

// Each line of a node carries the same text, so tests tell nodes apart by name or by the number of
// lines, not by what is said.
DialogNode NodeNamed(const std::string& name, int lines = 1) {
  DialogNode n{.Name = name};
  for (int i = 0; i < lines; ++i) {
    n.Lines.push_back(DialogLine{.Speaker = "cat", .Text = plain(name + " line")});
  }
  return n;
}

// Gives each test a fresh game with two dialogs: "chat" leaves Start empty, while "other" starts
// at its second node, so a start that ignored the name would land on "first".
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
  startDialog(*g, "chat");
  ASSERT_TRUE(dialogActive(*g));
  EXPECT_EQ(View(*g).Dialog(), "chat");
  EXPECT_EQ(OpenDialogRecord(*g)->Dialog.Name, "chat");
  EXPECT_EQ(View(*g).DialogNode(), "hello");
  EXPECT_EQ(View(*g).DialogLine(), 0);
  EXPECT_THAT(OpenDialogRecord(*g)->ChoiceHits, IsEmpty());
}

TEST_F(DialogRuntime, StartNamesTheFirstNode) {
  startDialog(*g, "other");
  ASSERT_TRUE(dialogActive(*g));
  EXPECT_EQ(View(*g).DialogNode(), "second");
}

TEST_F(DialogRuntime, OpeningAnotherDialogReplacesTheOpenOne) {
  startDialog(*g, "chat");
  SetDialogLine(*g, 1);
  startDialog(*g, "other");
  EXPECT_EQ(View(*g).Dialog(), "other");
  EXPECT_EQ(View(*g).DialogNode(), "second");
  EXPECT_EQ(View(*g).DialogLine(), 0);
}

// A dialog without nodes, one whose Start names no node and an unregistered one are all refused,
// whether or not another dialog is open.
TEST_F(DialogRuntime, DialogsThatCannotOpenLeaveTheOpenOneAlone) {
  g->DialogManager->Register(Dialog{.Name = "empty"});
  g->DialogManager->Register(
      Dialog{.Name = "broken", .Start = "nowhere", .Nodes = {NodeNamed("a")}});
  struct Case {
    std::string name;
    std::string debug;
  };
  // Only the unregistered name is reported; the two registered but unusable dialogs are refused
  // without a message.
  for (const Case& c : {Case{"empty", ""}, Case{"broken", ""},
                        Case{"ghost", "[tolvane] startDialog: unknown \"ghost\"\n"}}) {
    SCOPED_TRACE(c.name);
    // Closed stays closed.
    endDialog(*g);
    {
      // The inner block limits the log and the capture to this one call, so the second attempt
      // below is judged by state alone.
      DebugLogScope on;
      StderrCapture err;
      startDialog(*g, c.name);
      EXPECT_EQ(err.Text(), c.debug);
    }
    EXPECT_FALSE(dialogActive(*g));
    EXPECT_EQ(View(*g).Dialog(), "");
    // Open stays open, unchanged.
    startDialog(*g, "chat");
    SetDialogLine(*g, 1);
    startDialog(*g, c.name);
    ASSERT_TRUE(dialogActive(*g));
    EXPECT_EQ(View(*g).Dialog(), "chat");
    EXPECT_EQ(View(*g).DialogLine(), 1);
  }
}

TEST_F(DialogRuntime, GotoNodeEntersTheNodeFromItsFirstLine) {
  startDialog(*g, "chat");
  // Neither -1 nor the hit rectangle is what a freshly entered node has, so both checks below fail
  // unless the move resets them. Old rectangles would belong to the choices of the node just left.
  SetDialogLine(*g, -1);
  SetChoiceHits(*g, {Rectangle{1, 2, 3, 4}});
  gotoDialogNode(*g, "more");
  EXPECT_EQ(View(*g).DialogNode(), "more");
  EXPECT_EQ(View(*g).DialogLine(), 0);
  EXPECT_THAT(OpenDialogRecord(*g)->ChoiceHits, IsEmpty());

  // Going to the current node replays it.
  SetDialogLine(*g, -1);
  gotoDialogNode(*g, "more");
  EXPECT_EQ(View(*g).DialogLine(), 0);
}

// A failed move must change nothing: node, line and hit rectangles all stay, and the message names
// both the missing node and the dialog searched.
TEST_F(DialogRuntime, GotoUnknownNodeStaysPut) {
  startDialog(*g, "chat");
  SetDialogLine(*g, 1);
  SetChoiceHits(*g, {Rectangle{1, 2, 3, 4}});
  DebugLogScope on;
  StderrCapture err;
  gotoDialogNode(*g, "nowhere");
  EXPECT_EQ(err.Text(), "[tolvane] gotoNode: unknown \"nowhere\" in \"chat\"\n");
  EXPECT_EQ(View(*g).DialogNode(), "hello");
  EXPECT_EQ(View(*g).DialogLine(), 1);
  EXPECT_EQ(OpenDialogRecord(*g)->ChoiceHits.size(), 1u);
}

TEST_F(DialogRuntime, GotoNodeWithoutAnOpenDialogDoesNothing) {
  DebugLogScope on;
  StderrCapture err;
  gotoDialogNode(*g, "more");
  // Logging is on, so the empty text shows that a closed dialog is not treated as an unknown node.
  EXPECT_EQ(err.Text(), "");
  EXPECT_FALSE(dialogActive(*g));
}

TEST_F(DialogRuntime, EndDialogCloses) {
  startDialog(*g, "chat");
  endDialog(*g);
  EXPECT_FALSE(dialogActive(*g));
  EXPECT_EQ(View(*g).Dialog(), "");
  endDialog(*g);  // already closed
  EXPECT_FALSE(dialogActive(*g));
}

TEST(DialogNodeLookup, FirstMatchWins) {
  // The two nodes called "b" differ in line count, so a size of 2 identifies the earlier one.
  Dialog d{.Name = "d", .Nodes = {NodeNamed("a", 1), NodeNamed("b", 2), NodeNamed("b", 3)}};
  ASSERT_NE(d.Node("b"), nullptr);
  EXPECT_EQ(d.Node("b")->Lines.size(), 2u);
  EXPECT_EQ(d.Node("c"), nullptr);
}

// The index is the zero-based position in Choices. Since talked counters are stored under this
// key, reordering a node's choices makes existing counters apply to different ones.
TEST(DialogChoices, KeyIsNodeNameColonIndex) {
  EXPECT_EQ(choiceKey(DialogNode{.Name = "start"}, 2), "start:2");
  EXPECT_EQ(choiceKey(DialogNode{.Name = ""}, 0), ":0");
}

TEST(DialogChoices, ShowAndOnceDecideWhatIsOffered) {
  auto g = MinimalGame();
  // Captured by reference in the Show condition below, so flipping it changes the next answer
  // without rebuilding the node.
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
  // The results are positions in Choices, not in the shortened list: with choice 2 hidden, the
  // last one is still 3.
  EXPECT_THAT(offeredChoices(*g, node), ElementsAre(0, 1, 3));
  showSecond = true;
  EXPECT_THAT(offeredChoices(*g, node), ElementsAre(0, 1, 2, 3));

  // Counts choice 1 as picked, under the key choiceKey builds for it.
  g->State.NoteTalked("start:1");
  EXPECT_THAT(offeredChoices(*g, node), ElementsAre(0, 2, 3));
  // The key does not carry the dialog: the same node name elsewhere shares it.
  DialogNode twin = node;
  EXPECT_THAT(offeredChoices(*g, twin), ElementsAre(0, 2, 3));
  // The key for choice 1 is now "elsewhere:1", whose counter is still zero, so the choice is
  // offered again.
  node.Name = "elsewhere";
  EXPECT_THAT(offeredChoices(*g, node), ElementsAre(0, 1, 2, 3));
}

TEST(DialogChoices, OnceIsOfferedOnlyWhileItsCounterIsZero) {
  auto g = MinimalGame();
  const DialogNode node{.Name = "start", .Choices = {DialogChoice{.Once = true}}};
  // A loaded save may hold any integer, a hand-edited negative one included.
  for (int count : {0, 1, 3, -1}) {
    // Written straight into the map so that any count can be set. The rule is equality with zero,
    // so -1 hides the choice just as 1 and 3 do.
    g->State.talked["start:0"] = count;
    EXPECT_EQ(offeredChoices(*g, node).size(), count == 0 ? 1u : 0u) << count;
  }
}

// --- The choice hand-over ---------------------------------------------------------------------

TEST(ChoiceHandOver, NullChoiceQueuesNothing) {
  auto g = MinimalGame();
  queueChoice(*g, nullptr);
  EXPECT_THAT(QueuedActions(*g), IsEmpty());
  EXPECT_EQ(takeQueuedChoice(*g), nullptr);
}

TEST(ChoiceHandOver, TakesOnlyChoices) {
  auto g = MinimalGame();
  // Both pointers are kept so that the checks can compare identity: the very action queued must
  // come back.
  ActionPtr plainAction = SetFlag("p");
  ActionPtr choice = SetFlag("c");
  queueAction(*g, plainAction, "hotspot look x");
  EXPECT_EQ(takeQueuedChoice(*g), nullptr);
  queueChoice(*g, choice);
  ASSERT_EQ(View(*g).Queued(), 2u);
  EXPECT_EQ(QueuedActions(*g)[1], choice);

  // Taken from behind the other action, which keeps its place and waits for the slot.
  EXPECT_EQ(takeQueuedChoice(*g), choice);
  EXPECT_THAT(QueuedActions(*g), ElementsAre(plainAction));
  EXPECT_EQ(takeQueuedChoice(*g), nullptr);
  EXPECT_THAT(QueuedActions(*g), ElementsAre(plainAction));
}

TEST(ChoiceHandOver, ChoicesAreTakenInTheOrderPicked) {
  auto g = MinimalGame();
  ActionPtr first = SetFlag("1"), second = SetFlag("2");
  queueChoice(*g, first);
  queueChoice(*g, second);
  EXPECT_EQ(takeQueuedChoice(*g), first);
  EXPECT_EQ(takeQueuedChoice(*g), second);
  EXPECT_EQ(takeQueuedChoice(*g), nullptr);
}

TEST(ChoiceHandOver, AClearedQueueLeavesNoStaleChoice) {
  auto g = MinimalGame();
  queueChoice(*g, Seq(SetFlag("a"), SetFlag("b")));
  ClearQueue(*g);  // what a restart or load does
  // A new action may be allocated where the cleared choice used to be. If choices were remembered
  // by address alone, one of these could be mistaken for it and taken.
  for (int i = 0; i < 8; ++i) queueAction(*g, Seq(SetFlag("x"), SetFlag("y")), "other");
  EXPECT_EQ(takeQueuedChoice(*g), nullptr);
  EXPECT_EQ(View(*g).Queued(), 8u);
  // Looking for a choice also drops records of choices that are no longer queued.
  EXPECT_THAT(PendingChoices(*g), IsEmpty());
}

TEST(ChoiceHandOver, AChoiceStartedAsAnOrdinaryActionIsForgotten) {
  auto g = MinimalGame();
  queueChoice(*g, SetFlag("c"));
  pumpQueue(*g);  // no dialog waited: it took the slot like any action
  EXPECT_THAT(QueuedActions(*g), IsEmpty());
  ActionPtr later = SetFlag("later");
  queueAction(*g, later, "later");
  // Once pumpQueue has started the choice, its record must not make a later ordinary action look
  // like a choice.
  EXPECT_EQ(takeQueuedChoice(*g), nullptr);
  EXPECT_THAT(QueuedActions(*g), ElementsAre(later));
}

}  // namespace
}  // namespace tolvane
