/*
 * Checks the inventory bar's slot layout, clicks, hover label and drawing. Many tests work on a
 * bare game from Carrying and drive a bar from DefaultBar through Tick, which feeds one frame of
 * input and reports whether the bar consumed the click. Those ticks do not run the script queue,
 * so queued actions stay there to be counted. Where a look has to be spoken, the bar is registered
 * in a game run by a Harness, and the items are added after Start because starting empties the
 * inventory.
 */
#include "engine/widget/inventory_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/script/actions.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::DebugLogScope;
using testsupport::Harness;
using testsupport::MinimalGame;
using testsupport::StderrCapture;
using widgettest::Blank;
using widgettest::CachePicture;
using widgettest::DrawAlone;
using widgettest::LangScope;
using widgettest::Painted;
using widgettest::SameImage;
using widgettest::Solid;
using widgettest::Ui;

// Slots are 22 wide with a gap of 2, so slot i starts at x 132 + 24 * i when they lie in one row.
// The click positions in the tests below follow from this: 140 is in slot 0, 160 and 164 in slot
// 1, 188 and 190 in slot 2.
InventoryBar DefaultBar() {
  return InventoryBar{
      .Name = "inventory", .Origin = {132, 152}, .Slots = 8, .Cols = 8, .SlotSize = 22, .Gap = 2};
}

// A game carrying the named items, each registered with a description "the <name>" unless
// listed in bare (registered without description) or unknown (not registered).
std::unique_ptr<Game> Carrying(const std::vector<std::string>& items,
                               const std::vector<std::string>& bare = {},
                               const std::vector<std::string>& unknown = {}) {
  auto g = MinimalGame(Game{.Player = "hero"});
  auto in = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (const std::string& n : items) {
    if (!in(unknown, n)) {
      g->ItemManager->Register(Item{.Name = n,
                                    .Sprite = "spr/" + n,
                                    .Description = in(bare, n) ? Text{} : plain("the " + n)});
    }
    // Unknown items are added too: the inventory holds names, whether or not an item is registered
    // under them. The order of adding decides which slot an item gets.
    g->Inventory.Add(n);
  }
  return g;
}

// One update's input at p, then one tick of the bar; returns whether the click was taken.
bool Tick(Game& g, InventoryBar& bar, Point p, bool left = true) {
  FrameInput in;
  in.MouseX = static_cast<int>(p.X);
  in.MouseY = static_cast<int>(p.Y);
  in.LeftPressed = left;
  g.Input.poll(in);
  // Clearing the label first means that whatever HoverLabel returns afterwards was set by this
  // tick.
  g.SetHoverLabel("");
  UICtx ctx = Ui(g);
  bar.Tick(ctx);
  // The bar takes a click by consuming it from the input, so a press that can no longer be seen
  // was taken. Without a press the result is false.
  return left && !g.Input.LeftClicked();
}

TEST(InventoryBar, SlotGeometry) {
  InventoryBar bar = DefaultBar();
  // Slot 2 starts at 132 + 2 * 24 = 180. With four columns, slot 4 opens the second row at y 152 +
  // 24 = 176, and slot 7 is its fourth column at x 132 + 3 * 24 = 204.
  EXPECT_EQ(bar.slotRect(2), (Rectangle{180, 152, 22, 22}));
  bar.Cols = 4;
  EXPECT_EQ(bar.slotRect(4), (Rectangle{132, 176, 22, 22}));
  EXPECT_EQ(bar.slotRect(7), (Rectangle{204, 176, 22, 22}));
  bar.Cols = 0;  // all slots in one row
  EXPECT_EQ(bar.slotRect(7), (Rectangle{300, 152, 22, 22}));
}

TEST(InventoryBar, ClickInTheGapReachesTheScene) {
  auto g = Carrying({"key", "mug", "beans"});
  InventoryBar bar = DefaultBar();
  // Slot 1 ends before x 178 and slot 2 starts at 180, so this point lies between two filled
  // slots.
  EXPECT_FALSE(Tick(*g, bar, {178, 160}));
  EXPECT_EQ(g->Inventory.Selected(), "");
}

TEST(InventoryBar, ClickingTogglesAndSwitchesTheSelection) {
  auto g = Carrying({"key", "mug"});
  // The verb matters: with "look" a click on a described item queues its description instead of
  // selecting it.
  g->SetSelectedVerb("use");
  InventoryBar bar = DefaultBar();
  EXPECT_TRUE(Tick(*g, bar, {140, 160}));
  EXPECT_EQ(g->Inventory.Selected(), "key");
  EXPECT_TRUE(Tick(*g, bar, {160, 160}));
  EXPECT_EQ(g->Inventory.Selected(), "mug");
  EXPECT_TRUE(Tick(*g, bar, {160, 160}));
  EXPECT_EQ(g->Inventory.Selected(), "");
  // An empty slot leaves the click alone.
  EXPECT_FALSE(Tick(*g, bar, {190, 160}));
  // So does the right button.
  EXPECT_FALSE(Tick(*g, bar, {140, 160}, false));
  EXPECT_TRUE(g->Input.LeftClicked() == false);
  EXPECT_EQ(g->Inventory.Selected(), "");
}

TEST(InventoryBar, LookSaysTheDescriptionAndKeepsTheSelection) {
  LangScope en("en");
  auto g = Carrying({"key", "stone", "ghost"}, {"stone"}, {"ghost"});
  // The key is selected beforehand so that a click treated as a selection would show: it would
  // toggle the key off and leave the selection empty.
  g->Inventory.Select("key");
  g->SetSelectedVerb("look");
  InventoryBar bar = DefaultBar();
  {
    // Debug logging and the capture have to be in force while the bar ticks, since the name of the
    // queued action is read from the log.
    DebugLogScope on;
    StderrCapture err;
    EXPECT_TRUE(Tick(*g, bar, {140, 160}));
    EXPECT_NE(err.Text().find("[tolvane] queueAction inv-look\n"), std::string::npos);
  }
  EXPECT_EQ(g->rt().script.queue.size(), 1u);
  EXPECT_EQ(g->Inventory.Selected(), "key");

  // Without a description, or unregistered, the click selects instead.
  EXPECT_TRUE(Tick(*g, bar, {164, 160}));
  EXPECT_EQ(g->Inventory.Selected(), "stone");
  EXPECT_TRUE(Tick(*g, bar, {188, 160}));
  EXPECT_EQ(g->Inventory.Selected(), "ghost");
  // Still one action: the clicks on the stone and the ghost fell back to selecting and queued
  // nothing.
  EXPECT_EQ(g->rt().script.queue.size(), 1u);
}

TEST(InventoryBar, LookLineIsSpokenByThePlayer) {
  LangScope en("en");
  auto g = Carrying({"key"});
  // The line is spoken by the game's player, so the hero named in Carrying needs to be registered
  // and present in the room.
  g->CharacterManager->Register(Character{.Name = "hero"});
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Actors = std::vector<SceneActor>{{"hero", {100, 150}}}});
  g->WidgetManager->Register(MakeWidget(DefaultBar()));
  Harness h(std::move(g));
  h.Start();
  h.game().Inventory.Add("key");
  h.Step(2);
  // No verb is set here, so the click is handled with the one a new game starts with, and that
  // leads to the look line.
  h.Update(testsupport::LeftClickAt(140, 160));
  h.Step(2);
  EXPECT_TRUE(h.game().rt().hud.speech.Active);
  EXPECT_EQ(h.game().rt().hud.speech.Speaker, "hero");
  EXPECT_EQ(h.game().rt().hud.speech.Text, "the key");
}

// An item's own look action is what looking at it does, in place of its name; an item without
// a description looks that way too.
TEST(InventoryBar, LookRunsTheItemsOwnLookInsteadOfTheName) {
  LangScope en("en");
  auto g = Carrying({"key", "stone"}, {"stone"});
  g->CharacterManager->Register(Character{.Name = "hero"});
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Actors = std::vector<SceneActor>{{"hero", {100, 150}}}});
  for (const char* n : {"key", "stone"}) {
    Item it = g->ItemManager->MustGet(n);
    // The text differs from the description "the key", so the test can tell which of the two was
    // spoken.
    it.OnLook = Say("hero", plain(std::string("A closer look at the ") + n + "."));
    g->ItemManager->Set(it);
  }
  g->WidgetManager->Register(MakeWidget(DefaultBar()));
  Harness h(std::move(g));
  h.Start();
  // The world start emptied the inventory.
  for (const char* n : {"key", "stone"}) h.game().Inventory.Add(n);
  h.Step(2);
  for (const auto& [x, want] : {std::pair{140, "A closer look at the key."},
                                std::pair{164, "A closer look at the stone."}}) {
    h.Update(testsupport::LeftClickAt(x, 160));
    h.Step(2);
    EXPECT_EQ(h.game().rt().hud.speech.Text, want);
    EXPECT_EQ(h.game().Inventory.Selected(), "") << "looking selects nothing";
    // The spoken line gets time to finish, so the next click meets an idle game.
    h.Step(600);
  }
}

TEST(InventoryBar, ItemsBeyondTheSlotsAreHiddenAndUnreachable) {
  std::vector<std::string> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back("item" + std::to_string(i));
  auto g = Carrying(ten);
  g->SetSelectedVerb("use");
  InventoryBar bar = DefaultBar();
  bar.Slots = 7;  // the eighth slot position (x 300) lies beyond the slots
  EXPECT_FALSE(Tick(*g, bar, {305, 160}));
  // All ten pictures are cached in one known colour, so an item drawn past the last slot would
  // show up at x 305 instead of passing unnoticed.
  for (int i = 1; i <= 10; ++i) {
    CachePicture(*g, "spr/item" + std::to_string(i), Solid(4, 4, Color{10, 20, 30, 255}));
  }
  const Image img = DrawAlone(*g, bar);
  EXPECT_EQ(img.At(305, 160), (Color{}));
  // The seventh slot runs from 132 + 6 * 24 = 276 to 298, so x 290 hits its picture.
  EXPECT_EQ(img.At(290, 160), (Color{10, 20, 30, 255}));
  // Removing the first item moves the others up one slot, which brings item8 from beyond the bar
  // into the last slot.
  g->Inventory.Remove("item1");
  EXPECT_TRUE(Tick(*g, bar, {284, 160}));  // slot 7 now holds item8
  EXPECT_EQ(g->Inventory.Selected(), "item8");
}

TEST(InventoryBar, HoverNamesTheItemUnderThePointer) {
  LangScope en("en");
  auto g = Carrying({"key", "mug"}, {}, {"mug"});
  InventoryBar bar = DefaultBar();
  Tick(*g, bar, {160, 160}, false);
  EXPECT_EQ(g->HoverLabel(), "mug");  // unregistered: its name
  Tick(*g, bar, {140, 160}, false);
  EXPECT_EQ(g->HoverLabel(), "the key");
  // Slot 2 is empty, so the bar sets no label and the one cleared by Tick stays empty.
  Tick(*g, bar, {190, 160}, false);
  EXPECT_EQ(g->HoverLabel(), "");
}

TEST(InventoryBar, DrawsSlotsPicturesAndPlaceholderMarkers) {
  auto g = Carrying({"key", "mug", "ghost"}, {}, {"ghost"});
  g->Inventory.Select("mug");
  const Image pic = Solid(5, 10, Color{200, 10, 10, 255});
  CachePicture(*g, "spr/key", pic);
  // spr/mug is not registered as an asset: it loads as a placeholder.
  InventoryBar bar = DefaultBar();
  bar.Cols = 4;
  bar.PanelBG = true;
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    // The panel reaches 2 pixels past the slots on each side. Four columns take 4 * 24 - 2 = 94
    // pixels, because the last has no gap after it, and the margins make that 98; two rows give 46
    // + 4 = 50.
    img.FillRect(130, 150, 4 * 24 - 2 + 4, 2 * 24 - 2 + 4, *th.PanelBG);
    for (int i = 0; i < 8; ++i) {
      const Rectangle r = bar.slotRect(i);
      img.FillRect(r.X, r.Y, r.W, r.H, i == 1 ? *th.InventorySlotSelectedBG : *th.InventorySlotBG);
    }
    // The picture is stretched to 20 by 20 inside the 22-pixel slot, one pixel in from the edge.
    // The axes scale separately, 4 times across and 2 times down for a 5 by 10 picture.
    img.DrawImage(pic, Geo{20.0 / 5, 20.0 / 10, 133, 153});
    // An item whose picture is only a placeholder gets a plain square instead, 2 pixels in from
    // slot 1 at (156, 152). The unregistered ghost has no picture to look up, so its slot shows
    // the background alone.
    img.FillRect(158, 154, 18, 18, *th.VerbButtonSelectedBG);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, bar), expected));
  EXPECT_TRUE(g->rt().draw.loaded->isPlaceholder("spr/mug"));
}

TEST(InventoryBar, NoSlotsDrawsAndCoversNothing) {
  auto g = Carrying({"key"});
  InventoryBar bar = DefaultBar();
  bar.Slots = 0;
  // Zero columns means one row of all slots, and with no slots that is zero columns as well. The
  // bar has to cope with this, and not even the panel may be painted although an item is carried.
  bar.Cols = 0;
  bar.PanelBG = true;
  EXPECT_TRUE(Blank(DrawAlone(*g, bar)));
  EXPECT_FALSE(bar.BlocksClickAt({132, 152}));
  EXPECT_FALSE(Tick(*g, bar, {135, 155}));
}

TEST(InventoryBar, CoveredAreaSpansFirstToLastSlot) {
  InventoryBar bar = DefaultBar();
  bar.Cols = 3;
  bar.Slots = 5;  // two rows, the second one short
  EXPECT_TRUE(bar.BlocksClickAt({132, 152}));
  // The last slot (156, 176) ends at (178, 198).
  EXPECT_TRUE(bar.BlocksClickAt({177.9, 197.9}));
  // The right and bottom edges do not belong to the area: x 177.9 is still covered and 178 is not,
  // and the same goes for y 198.
  EXPECT_FALSE(bar.BlocksClickAt({178, 197}));
  EXPECT_FALSE(bar.BlocksClickAt({178, 160}));
  EXPECT_FALSE(bar.BlocksClickAt({140, 198}));
}

}  // namespace
}  // namespace tolvane
