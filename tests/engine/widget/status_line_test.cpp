// The status line, the pointer and the end card.
#include "engine/widget/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/script/actions.h"
#include "engine/widget/cursor.h"
#include "engine/widget/end_card.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::LeftClickAt;
using testsupport::MinimalGame;
using testsupport::MouseAt;
using widgettest::Blank;
using widgettest::CachePicture;
using widgettest::DrawAlone;
using widgettest::LangScope;
using widgettest::Painted;
using widgettest::SameImage;
using widgettest::Solid;
using widgettest::Ui;

// Tick counts the timer down from 2.0, so the line's own ticks decide how long a flash lasts.
// After 120 ticks the timer is still above 0 and the text has to stay; tick 121 clears it. A line
// that ended the flash on tick 120 would fail here.
TEST(StatusLine, FlashIsClearedByThe121stTick) {
  auto g = MinimalGame();
  g->FlashLine(plain("Saved."));
  ASSERT_EQ(g->rt().hud.flashTimer, 2.0);
  StatusLine line{.Name = "status", .Y = 142};
  UICtx ctx = Ui(*g);
  for (int i = 0; i < 120; ++i) line.Tick(ctx);
  EXPECT_EQ(g->rt().hud.flash, "Saved.");
  EXPECT_GT(g->rt().hud.flashTimer, 0);
  line.Tick(ctx);
  EXPECT_EQ(g->rt().hud.flash, "");
}

// The flash and the hover hint share one place, and the flash wins. The pointer rests on the door
// for the whole run, so the hint is due all along and appears as soon as the flash ends, in its
// own colour.
TEST(StatusLine, FlashHidesTheHoverHintUntilItEnds) {
  LangScope en("en");
  auto g = MinimalGame();
  g->SceneManager->Set(
      Scene{.Name = "room",
            .Background = "room",
            .Hotspots = {Hotspot{.Name = "door", .Area = Rectangle{0, 0, 100, 100}}},
            .Actors = std::vector<SceneActor>{}});
  auto line = MakeWidget(StatusLine{.Name = "status", .Y = 142, .Align = AlignLeft});
  g->WidgetManager->Register(line);
  // The game moves into the harness, so g is empty from here on and the rest goes through
  // h.game(). The pointer kept in line still reaches the registered widget, so DrawAlone shows the
  // state the updates left in it.
  Harness h(std::move(g));
  h.Start();
  h.Step(2, MouseAt(50, 50));
  const Theme th = h.game().Theme();
  // The flash starts after the two warm-up steps, so the 120 steps below count from a full timer.
  h.game().FlashLine(plain("Hello"));
  auto textOnly = [&](const std::string& s, const OptColor& c) {
    return Painted(h.game(), [&](Image& img) { h.game().DrawText(img, s, 2, 142, c); });
  };
  h.Step(120, MouseAt(50, 50));  // 120 ticks: still flashing
  EXPECT_TRUE(SameImage(DrawAlone(h.game(), *line), textOnly("Hello", th.FlashText)));
  h.Step(1, MouseAt(50, 50));  // the 121st ends it
  EXPECT_TRUE(SameImage(DrawAlone(h.game(), *line), textOnly("Look at door", th.StatusText)));
}

// "abc" is 3 * 6 = 18 pixels wide. Centred it starts at (320 - 18) / 2 = 151, on the right at 320
// - 18 - 2 = 300, on the left at 2. Alignments outside the enum, here 7 and -1, count as centred.
// ScreenWidth 0 means the game's width; 100 gives 100 - 18 - 2 = 80, and 101 gives 83 / 2 = 41.
TEST(StatusLine, PlacementForEachAlignment) {
  auto g = MinimalGame();
  g->FlashLine(plain("abc"));
  const OptColor c = g->Theme().FlashText;
  struct Case {
    int align;
    int screenWidth;
    int x;
  };
  const std::vector<Case> cases = {
      {AlignCenter, 0, 151}, {AlignRight, 0, 300},  {AlignLeft, 0, 2},     {7, 0, 151},
      {-1, 0, 151},          {AlignRight, 100, 80}, {AlignCenter, 101, 41}};
  for (const Case& k : cases) {
    StatusLine line{
        .Name = "s", .Y = 20, .Align = tolvane::Align(k.align), .ScreenWidth = k.screenWidth};
    const Image expected = Painted(*g, [&](Image& img) { g->DrawText(img, "abc", k.x, 20, c); });
    EXPECT_TRUE(SameImage(DrawAlone(*g, line), expected)) << k.align << " " << k.screenWidth;
  }
  // A text wider than the width starts left of 0 when centred.
  StatusLine centred{.Name = "s", .Align = AlignCenter};
  // (320 - 400) / 2 = -40: the start is not clamped to 0, so the text hangs over equally on both
  // sides.
  EXPECT_EQ(centred.textX(400, 320), -40);
  EXPECT_EQ(centred.textX(21, 320), 149);  // truncated toward zero
}

// With a panel the right-aligned text starts at 298 instead of 300. The panel is 18 + 4 = 22 wide
// and runs from 297 up to 319, which leaves one free pixel column at the right edge of the screen.
TEST(StatusLine, APanelBacksTheLineAndKeepsItOffTheEdge) {
  auto g = MinimalGame();
  g->FlashLine(plain("abc"));
  const Theme th = g->Theme();
  StatusLine line{.Name = "s", .Y = 20, .Align = AlignRight, .Panel = true};
  const Image expected = Painted(*g, [&](Image& img) {
    fillRectIf(img, Rectangle{297, 20, 22, 15}, th.PanelBG);
    g->DrawText(img, "abc", 298, 20, th.FlashText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, line), expected));
}

// With neither a flash nor a hover hint the line must leave the image untouched.
TEST(StatusLine, NothingToShowDrawsNothing) {
  auto g = MinimalGame();
  StatusLine line{.Name = "s", .Y = 142};
  EXPECT_TRUE(Blank(DrawAlone(*g, line)));
}

// The cursor needs a selected name, a registered item and a picture that exists; if one of them is
// missing it draws the crosshair. "mug" lacks the picture and "ghost" the item, and the first draw
// after selecting either must already show the crosshair.
TEST(Cursor, ItemPictureCentredOrCrosshair) {
  auto g = MinimalGame();
  g->ItemManager->Register(Item{.Name = "key", .Sprite = "spr/key"});
  g->ItemManager->Register(Item{.Name = "mug", .Sprite = "spr/mug"});  // picture missing
  g->Inventory.Add("key");
  g->Inventory.Add("mug");
  g->Inventory.Add("ghost");  // not registered
  const Image pic = Solid(8, 32, Color{0, 200, 0, 255});
  CachePicture(*g, "spr/key", pic);
  g->Input.poll(MouseAt(100, 60));
  Cursor cursor{.Name = "cursor"};
  const Color cc = *g->Theme().CursorColor;
  const Image crosshair = Painted(*g, [&](Image& img) {
    img.StrokeLine(97, 60, 104, 60, 1, cc);
    img.StrokeLine(100, 57, 100, 64, 1, cc);
  });

  EXPECT_TRUE(SameImage(DrawAlone(*g, cursor), crosshair));
  g->Inventory.Select("key");
  // The 8 x 32 picture is stretched to 16 x 16, by 16 / 8 = 2 and 16 / 32 = 0.5, from the corner
  // (100 - 8, 60 - 8). It fills columns 92 to 107, so 108 is the first empty one.
  const Image picture = Painted(*g, [&](Image& img) { img.DrawImage(pic, Geo{2, 0.5, 92, 52}); });
  EXPECT_TRUE(SameImage(DrawAlone(*g, cursor), picture));
  // A 16 x 16 square centred on the pointer.
  EXPECT_EQ(picture.At(92, 52), (Color{0, 200, 0, 255}));
  EXPECT_EQ(picture.At(107, 67), (Color{0, 200, 0, 255}));
  EXPECT_EQ(picture.At(108, 60), (Color{}));
  g->Inventory.Select("mug");
  EXPECT_TRUE(SameImage(DrawAlone(*g, cursor), crosshair));
  g->Inventory.Select("ghost");
  EXPECT_TRUE(SameImage(DrawAlone(*g, cursor), crosshair));
  g->Inventory.Select("");
  EXPECT_TRUE(SameImage(DrawAlone(*g, cursor), crosshair));
}

// Ten characters are 60 wide, so x is (320 - 60) / 2 = 130, and one 16-pixel row starts at (200 -
// 16) / 2 = 92. Two rows are 32 high and start at 84 and 100; their widths of 30 and 18 give x 145
// and 151.
TEST(EndCard, TextCentredOverTheFill) {
  auto g = MinimalGame();
  EndCard card{.Name = "endcard"};
  EXPECT_TRUE(Blank(DrawAlone(*g, card)));
  g->rt().hud.endCard = "0123456789";
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(0, 0, 320, 200, *th.EndCardBG);
    g->DrawText(img, "0123456789", 130, 92, th.EndCardText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, card), expected));
  // Each line of a text with a line break is centred on its own, the two around the middle.
  g->rt().hud.endCard = "01234\n567";
  const Image twoLines = Painted(*g, [&](Image& img) {
    img.FillRect(0, 0, 320, 200, *th.EndCardBG);
    g->DrawText(img, "01234", 145, 84, th.EndCardText);
    g->DrawText(img, "567", 151, 100, th.EndCardText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, card), twoLines));
}

TEST(EndCard, SwallowsClicksOnlyWhileShowing) {
  // The default answer compared at the end is language dependent, so the language is fixed first.
  LangScope en("en");
  auto g = MinimalGame();
  g->SceneManager->Set(
      Scene{.Name = "room",
            .Background = "room",
            .Hotspots = {Hotspot{
                .Name = "door", .Area = Rectangle{0, 0, 100, 100}, .OnLook = SetFlag("looked")}},
            .Actors = std::vector<SceneActor>{}});
  g->WidgetManager->Register(MakeWidget(EndCard{.Name = "endcard"}));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.game().rt().hud.endCard = "The end";
  FrameInput both = LeftClickAt(50, 50);
  both.RightPressed = true;
  // The scene's right click sets the verb back to "look". Starting from "use" makes a right click
  // that slips past the card visible.
  h.game().SetSelectedVerb("use");
  h.Update(both);
  h.Step(2);
  EXPECT_FALSE(h.game().State.Flag("looked"));
  EXPECT_EQ(h.game().SelectedVerb(), "use");  // the scene's right click did not reset it
  h.game().rt().hud.endCard.clear();
  h.Update(LeftClickAt(50, 50));
  h.Step(2);
  EXPECT_FALSE(h.game().State.Flag("looked"));  // verb "use": no handler, but the click got there
  EXPECT_EQ(h.game().rt().hud.flash, "Nothing worth mentioning.");
}

}  // namespace
}  // namespace tolvane
