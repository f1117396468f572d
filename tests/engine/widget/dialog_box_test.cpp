/*
 * Drives a DialogBox by hand through the dialog "chat". DrawAlone paints the box and stores the
 * choice rows in the open dialog's ChoiceHits; Tick feeds it one input. Clicks first step through
 * the node's lines; after that a click is matched against the rows of the last draw, and the
 * picked choice's actions go to the script queue. A draw therefore has to come between the end of
 * the lines and a pick. The last test runs the same path through the game loop.
 */
#include "engine/widget/dialog_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::DebugLogScope;
using testsupport::Harness;
using testsupport::LeftClickAt;
using testsupport::MinimalGame;
using testsupport::MouseAt;
using testsupport::RightClickAt;
using testsupport::StderrCapture;
using widgettest::Blank;
using widgettest::DrawAlone;
using widgettest::LangScope;
using widgettest::Painted;
using widgettest::SameImage;
using widgettest::Ui;

// A null show leaves the choice without a condition. With no actions a pick queues nothing, so
// tests that count the queue pass at least one.
DialogChoice Choice(const std::string& text, std::vector<ActionPtr> actions = {},
                    ConditionPtr show = nullptr, bool once = false) {
  return DialogChoice{.Text = plain(text), .Show = show, .Once = once, .Actions = actions};
}

// A game with the dialog "chat": node "start" with the given lines and choices, node "next".
std::unique_ptr<Game> WithDialog(std::vector<DialogLine> lines, std::vector<DialogChoice> choices) {
  auto g = MinimalGame();
  // Gives "cat" the label "Cat" for its lines; "stranger", used below, has no character and
  // appears under its raw name.
  g->CharacterManager->Register(Character{.Name = "cat", .Label = plain("Cat")});
  g->DialogManager->Register(
      Dialog{.Name = "chat",
             .Nodes = {DialogNode{.Name = "start", .Lines = lines, .Choices = choices},
                       DialogNode{.Name = "next", .Choices = {Choice("Bye", {EndDialog()})}}}});
  return g;
}

// One input, then a tick of the box.
void Tick(Game& g, DialogBox& box, const FrameInput& in) {
  // Only the box is ticked, not the game loop, so picked actions stay in the queue where the tests
  // can count them.
  g.Input.poll(in);
  UICtx ctx = Ui(g);
  box.Tick(ctx);
}

// Bounds, line height and padding are left unset, so the box falls back to its own: the game's
// full width, 60 high from y 140, rows 14 apart and a padding of 6.
DialogBox DefaultBox() {
  return DialogBox{.Name = "dialog"};
}

TEST(DialogBox, DefaultBoxPositionsForLines) {
  // The padding leaves 320 - 2 * 6 = 308 pixels for text. Fifty letters fit, but the b's and c's
  // together, 50 + 1 + 10 = 61 characters, do not, so each word gets its own line, 14 below the
  // one before.
  auto g = WithDialog({{"cat", plain(std::string(50, 'a') + " " + std::string(50, 'b') + " " +
                                     std::string(10, 'c'))}},
                      {});
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(0, 140, 320, 60, *th.DialogBG);
    img.StrokeRect(0, 140, 320, 60, 1, *th.DialogBorder);
    g->DrawText(img, "Cat:", 6, 142, th.DialogSpeaker);
    g->DrawText(img, std::string(50, 'a'), 6, 158, th.DialogText);
    g->DrawText(img, std::string(50, 'b'), 6, 172, th.DialogText);
    g->DrawText(img, std::string(10, 'c'), 6, 186, th.DialogText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, box), expected));
  EXPECT_EQ(box.box(*g), (Rectangle{0, 140, 320, 60}));
}

TEST(DialogBox, SpeakerLabelFallsBackToTheRawName) {
  auto g = WithDialog({{"stranger", plain("Hi")}, {"", plain("Hm")}}, {});
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  const Theme th = g->Theme();
  auto frame = [&](const std::string& speaker, const std::string& text) {
    return Painted(*g, [&](Image& img) {
      img.FillRect(0, 140, 320, 60, *th.DialogBG);
      img.StrokeRect(0, 140, 320, 60, 1, *th.DialogBorder);
      g->DrawText(img, speaker, 6, 142, th.DialogSpeaker);
      g->DrawText(img, text, 6, 158, th.DialogText);
    });
  };
  EXPECT_TRUE(SameImage(DrawAlone(*g, box), frame("stranger:", "Hi")));
  // Moves to the second line without a click, since drawing depends only on the index. Its speaker
  // is empty, and the colon is drawn all the same.
  g->rt().dialogs.open->LineIdx = 1;
  EXPECT_TRUE(SameImage(DrawAlone(*g, box), frame(":", "Hm")));
}

TEST(DialogBox, ChoiceRowsAndHover) {
  auto g = WithDialog({}, {Choice("One"), Choice("Two"), Choice("Three")});
  startDialog(*g, "chat");
  g->Input.poll(MouseAt(100, 160));  // over the second row (158..171)
  DialogBox box = DefaultBox();
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(0, 140, 320, 60, *th.DialogBG);
    img.StrokeRect(0, 140, 320, 60, 1, *th.DialogBorder);
    const std::vector<std::string> texts = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
      // Rows are 13 high in steps of 14, which leaves one pixel between them. The text starts 2 to
      // the right of its row and 1 above the row's top.
      img.FillRect(6, 144 + 14 * i, 308, 13, i == 1 ? *th.DialogChoiceHover : *th.DialogChoiceBG);
      g->DrawText(img, texts[i], 8, 143 + 14 * i, th.DialogText);
    }
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, box), expected));
  // The stored hit areas are exactly the rectangles painted above.
  EXPECT_EQ(g->rt().dialogs.open->ChoiceHits,
            (std::vector<Rectangle>{{6, 144, 308, 13}, {6, 158, 308, 13}, {6, 172, 308, 13}}));
}

TEST(DialogBox, CustomBoundsLineHeightAndPadding) {
  auto g = WithDialog({}, {Choice("One"), Choice("Two")});
  startDialog(*g, "chat");
  DialogBox box{.Name = "d", .Bounds = {10.5, 90, 300, 56}, .LineHeight = 12, .Padding = 4};
  DrawAlone(*g, box);
  // Padding narrows the rows on both sides: 10.5 + 4 = 14.5 and 300 - 2 * 4 = 292. Their height is
  // the line height less one, 11, and they step by the full 12. The first row starts 4 below the
  // top here and also in the default box, whose padding is 6, so that distance does not come from
  // the padding.
  EXPECT_EQ(g->rt().dialogs.open->ChoiceHits,
            (std::vector<Rectangle>{{14.5, 94, 292, 11}, {14.5, 106, 292, 11}}));
  // The top left corner is inside; the right edge, 10.5 + 300, and the bottom edge, 90 + 56, are
  // outside.
  EXPECT_TRUE(box.BlocksClickAt({10.5, 90}));
  EXPECT_FALSE(box.BlocksClickAt({310.5, 100}));
  EXPECT_FALSE(box.BlocksClickAt({100, 146}));
}

TEST(DialogBox, ZeroWidthFollowsTheGameAndCoversNothing) {
  auto g = WithDialog({}, {Choice("One")});
  g->Width = 400;
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  EXPECT_EQ(box.box(*g), (Rectangle{0, 140, 400, 60}));
  // BlocksClickAt is not given the game, so it cannot work out the width as box() does, and the
  // unset bounds contain no point. A box that should cover clicks needs explicit Bounds, as
  // RegisterDefaultUI sets them.
  EXPECT_FALSE(box.BlocksClickAt({100, 150}));
  EXPECT_FALSE(box.BlocksClickAt({0, 140}));
}

TEST(DialogBox, TheClickEndingTheLastLineDoesNotPick) {
  auto g = WithDialog({{"cat", plain("one")}, {"cat", plain("two")}},
                      {Choice("Pick", {SetFlag("picked")})});
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  // Rows left over from some earlier frame never count while lines are shown.
  g->rt().dialogs.open->ChoiceHits = {{6, 144, 308, 13}};
  Tick(*g, box, LeftClickAt(100, 150));
  EXPECT_EQ(g->rt().dialogs.open->LineIdx, 1);
  EXPECT_TRUE(g->rt().script.queue.empty());
  // Where the choice will appear: the click only ends the lines.
  Tick(*g, box, LeftClickAt(100, 150));
  // An index of -1 means that the lines are over and the choices are on offer.
  EXPECT_EQ(g->rt().dialogs.open->LineIdx, -1);
  EXPECT_TRUE(g->rt().script.queue.empty());
  // No draw yet: no rows to hit.
  Tick(*g, box, LeftClickAt(100, 150));
  EXPECT_TRUE(g->rt().script.queue.empty());
  DrawAlone(*g, box);
  {
    // Both last for this one tick, and the output is compared whole, so nothing but the queued
    // pick may be logged.
    DebugLogScope on;
    StderrCapture err;
    Tick(*g, box, LeftClickAt(100, 150));
    EXPECT_EQ(err.Text(), "[tolvane] queueAction choice\n");
  }
  EXPECT_EQ(g->rt().script.queue.size(), 1u);
}

// Without lines there is no click to spend on ending them, so one draw and one click are enough.
TEST(DialogBox, NodeWithoutLinesOffersChoicesAtOnce) {
  auto g = WithDialog({}, {Choice("Pick", {SetFlag("picked")})});
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  DrawAlone(*g, box);
  Tick(*g, box, LeftClickAt(100, 150));
  EXPECT_EQ(g->rt().script.queue.size(), 1u);
}

TEST(DialogBox, OnceChoicesAreNotOfferedAgain) {
  auto g = WithDialog({}, {Choice("A"), Choice("B", {SetFlag("b")}, nullptr, true), Choice("C")});
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  // These are indexes into the node's Choices, not row numbers. The two differ as soon as a choice
  // drops out.
  EXPECT_EQ(box.resolveChoices(Ui(*g)), (std::vector<int>{0, 1, 2}));
  DrawAlone(*g, box);
  Tick(*g, box, LeftClickAt(100, 160));  // row 1: "B"
  // The record's key is the node's name and the choice's index, so it still fits when hidden
  // choices shift the rows.
  EXPECT_EQ(g->State.Talked("start:1"), 1);
  EXPECT_EQ(box.resolveChoices(Ui(*g)), (std::vector<int>{0, 2}));
  DrawAlone(*g, box);
  EXPECT_EQ(g->rt().dialogs.open->ChoiceHits.size(), 2u);
  // Closed and reopened: still gone.
  endDialog(*g);
  // The pick is recorded in the game's State and not in the open dialog, so reopening does not
  // bring "B" back.
  startDialog(*g, "chat");
  EXPECT_EQ(box.resolveChoices(Ui(*g)), (std::vector<int>{0, 2}));
  // "C" now sits on row 1.
  DrawAlone(*g, box);
  // The action of "B" is still waiting, as nothing has run it. Without clearing, the queue could
  // not show that "C" adds nothing.
  g->rt().script.queue.clear();
  Tick(*g, box, LeftClickAt(100, 160));
  EXPECT_EQ(g->State.Talked("start:2"), 0);   // not a Once choice: nothing recorded
  EXPECT_TRUE(g->rt().script.queue.empty());  // and it has no actions
}

TEST(DialogBox, OnceChoiceStaysPickedAcrossSaveAndLoad) {
  // "B" has no actions, so this also shows that a Once pick is recorded when there is nothing to
  // queue.
  auto g = WithDialog({}, {Choice("A"), Choice("B", {}, nullptr, true)});
  g->SaveDir = ::testing::TempDir() + "/tolvane-dialog-box-once";
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  DrawAlone(*g, box);
  Tick(*g, box, LeftClickAt(100, 160));
  ASSERT_FALSE(g->Save(1).has_value());
  // Wipes the record, so that it can come back only from the saved file.
  g->State = State{};
  endDialog(*g);
  ASSERT_FALSE(g->Load(1).has_value());
  startDialog(*g, "chat");
  EXPECT_EQ(box.resolveChoices(Ui(*g)), (std::vector<int>{0}));
}

TEST(DialogBox, HiddenChoicesTakeNoRow) {
  auto g = WithDialog({}, {Choice("A", {}, Flag("never")), Choice("B", {SetFlag("b")})});
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  DrawAlone(*g, box);
  // "A" needs a flag that is not set, so "B" moves up to the first row, at 144, and the click at
  // 146 hits it.
  EXPECT_EQ(g->rt().dialogs.open->ChoiceHits, (std::vector<Rectangle>{{6, 144, 308, 13}}));
  Tick(*g, box, LeftClickAt(100, 146));
  EXPECT_EQ(g->rt().script.queue.size(), 1u);
}

TEST(DialogBox, PickUsesTheLastDrawnRowsAndTheCurrentOffer) {
  auto g = WithDialog(
      {}, {Choice("A", {SetFlag("a")}, Not(Flag("hide a"))), Choice("B", {SetFlag("b")})});
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  DrawAlone(*g, box);
  g->State.SetFlag("hide a");
  // Row 1 of the last frame: the offer has only one entry now, so nothing is picked.
  Tick(*g, box, LeftClickAt(100, 160));
  EXPECT_TRUE(g->rt().script.queue.empty());
  // Row 0 of the last frame picks entry 0 of today's offer: "B".
  Tick(*g, box, LeftClickAt(100, 146));
  ASSERT_EQ(g->rt().script.queue.size(), 1u);
  // The queue does not tell whose action it holds, so it is run by hand and the flags show which
  // choice was picked.
  Ctx ctx = makeCtx(*g);
  RunnerPtr r = g->rt().script.queue.front()->Start();
  while (r->Tick(ctx) == StatusRunning) {
  }
  EXPECT_TRUE(g->State.Flag("b"));
  EXPECT_FALSE(g->State.Flag("a"));
}

TEST(DialogBox, AfterANodeChangeAClickBeforeTheNextDrawPicksNothing) {
  auto g = WithDialog({}, {Choice("A", {SetFlag("a")})});
  startDialog(*g, "chat");
  DialogBox box = DefaultBox();
  DrawAlone(*g, box);
  // The choice "Bye" of the new node would take the same first row. If the rows of the old node
  // still counted, this click would queue its EndDialog unseen.
  gotoDialogNode(*g, "next");
  Tick(*g, box, LeftClickAt(100, 146));
  EXPECT_TRUE(g->rt().script.queue.empty());
}

TEST(DialogBox, SwallowsEveryClickWhileOpen) {
  auto g = WithDialog({}, {Choice("A")});
  DialogBox box = DefaultBox();
  FrameInput both = LeftClickAt(10, 10);  // far outside the box
  both.RightPressed = true;
  // The first tick, without a dialog, is the counterpart: the box must leave clicks to others
  // until one is open.
  Tick(*g, box, both);
  EXPECT_TRUE(g->Input.LeftClicked());  // no dialog: left alone
  EXPECT_TRUE(g->Input.RightClicked());
  startDialog(*g, "chat");
  Tick(*g, box, both);
  EXPECT_FALSE(g->Input.LeftClicked());
  EXPECT_FALSE(g->Input.RightClicked());
  // A right click can pick nothing, yet it is used up as well, so it does not reach what lies
  // behind the dialog.
  Tick(*g, box, RightClickAt(10, 10));
  EXPECT_FALSE(g->Input.RightClicked());
}

TEST(DialogBox, NothingDrawnWithoutADialog) {
  auto g = WithDialog({}, {});
  DialogBox box = DefaultBox();
  EXPECT_TRUE(Blank(DrawAlone(*g, box)));
}

// The whole path through the loop: RunDialog holds the slot, the box ticks during it and hands
// over the pick, which runs in the same update.
TEST(DialogBox, PickedChoiceRunsInsideRunDialog) {
  LangScope en("en");
  auto g = WithDialog({{"cat", plain("Meow")}},
                      {Choice("Pet", {SetFlag("petted"), GotoNode("next")}), Choice("Leave")});
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Actors = std::vector<SceneActor>{},
                             .OnEnter = RunDialog("chat")});
  // Registered before Start, which also keeps the default UI out, so no second dialog box takes
  // the clicks.
  g->WidgetManager->Register(MakeWidget(DialogBox{.Name = "dialog"}));
  Harness h(std::move(g));
  h.Start();
  // The mouse is moved but not clicked, so the dialog opens with its line still showing.
  h.Step(2, MouseAt(100, 146));
  ASSERT_TRUE(dialogActive(h.game()));
  h.Update(LeftClickAt(100, 146));  // ends the line
  EXPECT_EQ(h.game().rt().dialogs.open->LineIdx, -1);
  // Ending the line leaves no rows to hit; this draw creates them for the next click.
  h.Draw();
  h.Update(LeftClickAt(100, 146));  // picks "Pet"
  EXPECT_TRUE(h.game().State.Flag("petted"));
  // Both actions of "Pet" have run within that single update: the flag is set and the node has
  // changed.
  EXPECT_EQ(h.game().rt().dialogs.open->Node.Name, "next");
  h.Draw();
  h.Update(LeftClickAt(100, 146));  // "Bye"
  EXPECT_FALSE(dialogActive(h.game()));
  // EndDialog closes the dialog, which lets the waiting RunDialog finish and give up the runner
  // slot in the same update.
  EXPECT_FALSE(h.game().rt().script.runner);
}

}  // namespace
}  // namespace tolvane
