/*
 * Tests the verb bar as a grid of buttons: the rectangles computed for the registered verbs, the
 * clicks it takes in its tick, the area it covers for other widgets, and its drawing. Most tests
 * hand one polled input to a bar standing alone and then ask the input whether the click is left
 * and the game which verb is selected. One runs the whole game, to show that a click the bar
 * leaves goes on to the scene. The covered area is fixed at two rows, while the buttons can take
 * more.
 */
#include "engine/widget/verb_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/script/actions.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::LeftClickAt;
using testsupport::MinimalGame;
using widgettest::Blank;
using widgettest::DrawAlone;
using widgettest::Painted;
using widgettest::SameImage;
using widgettest::Ui;

// With no gap the buttons are 60 x 14 at x 4 and 64 and at y 152 and 166, in the order look, use,
// talk, take.
VerbBar Bar(Point gap = {0, 0}, int cols = 2) {
  return VerbBar{.Name = "verbs", .Origin = {4, 152}, .Cols = cols, .Button = {60, 14}, .Gap = gap};
}

// Clicks at p with the bar alone and returns whether it took the click.
bool ClickBar(Game& g, VerbBar& bar, Point p) {
  FrameInput in;
  in.MouseX = static_cast<int>(p.X);
  in.MouseY = static_cast<int>(p.Y);
  in.LeftPressed = true;
  g.Input.poll(in);
  UICtx ctx = Ui(g);
  bar.Tick(ctx);
  // The bar takes a click by consuming it from the input, so a left click no longer reported means
  // the bar used it.
  return !g.Input.LeftClicked();
}

// Columns 0 would leave no row to fill. With the fallback the second button stays in the first row
// and the third wraps to 152 + 14 = 166.
TEST(VerbBar, ColsBelowOneMeansTwoColumns) {
  auto g = MinimalGame();
  const std::vector<verbButton> bs = Bar({0, 0}, 0).buttons(Ui(*g));
  ASSERT_EQ(bs.size(), 4u);
  EXPECT_EQ(bs[1].Bounds, (Rectangle{64, 152, 60, 14}));
  EXPECT_EQ(bs[2].Bounds, (Rectangle{4, 166, 60, 14}));
}

// Each value is truncated before adding: x is 4 + 60 + 2 = 66 and y 152 + 14 + 1 = 167. Truncating
// the sums instead would give 67 and 168.
TEST(VerbBar, OriginAndGapAreTruncatedForTheLayout) {
  auto g = MinimalGame();
  VerbBar bar{.Name = "v", .Origin = {4.9, 152.7}, .Button = {60, 14}, .Gap = {2.8, 1.9}};
  const std::vector<verbButton> bs = bar.buttons(Ui(*g));
  EXPECT_EQ(bs[1].Bounds, (Rectangle{66, 152, 60, 14}));
  EXPECT_EQ(bs[2].Bounds, (Rectangle{4, 167, 60, 14}));
}

TEST(VerbBar, ClicksSelectTheButtonUnderThePointer) {
  auto g = MinimalGame();
  VerbBar bar = Bar();
  struct Case {
    Point p;
    bool taken;
    std::string verb;
  };
  // A click exactly at Origin.X + 60 belongs to the second button of the row.
  const std::vector<Case> cases = {{{64, 152}, true, "use"}, {{63, 165}, true, "look"},
                                   {{4, 166}, true, "talk"}, {{123, 179}, true, "take"},
                                   {{124, 170}, false, ""},  {{50, 180}, false, ""},
                                   {{3, 152}, false, ""}};
  for (const Case& c : cases) {
    // "none" is no registered verb, so a click that is not taken can be seen to leave the
    // selection alone.
    g->SetSelectedVerb("none");
    EXPECT_EQ(ClickBar(*g, bar, c.p), c.taken) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(g->SelectedVerb(), c.taken ? c.verb : "none") << c.p.X << "," << c.p.Y;
  }
}

// The pointer is over the use button, yet the right click stays in the input and the verb remains
// the initial "look".
TEST(VerbBar, RightClicksAndKeysPassThrough) {
  auto g = MinimalGame();
  VerbBar bar = Bar();
  FrameInput in;
  in.MouseX = 70;
  in.MouseY = 158;
  in.RightPressed = true;
  g->Input.poll(in);
  UICtx ctx = Ui(*g);
  bar.Tick(ctx);
  EXPECT_TRUE(g->Input.RightClicked());
  EXPECT_EQ(g->SelectedVerb(), "look");
}

// With a gap of 4 the first button ends before x 64 and the second starts at 68, so x 66 hits
// neither and the floor's look handler runs. On the button the verb changes and the floor must not
// react.
TEST(VerbBar, ClickBetweenButtonsReachesTheScene) {
  auto g = MinimalGame();
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Hotspots = {Hotspot{.Name = "floor",
                                                  .Area = Rectangle{0, 100, 320, 100},
                                                  .OnLook = SetFlag("looked"),
                                                  .OnUse = SetFlag("used")}},
                             .Actors = std::vector<SceneActor>{}});
  g->WidgetManager->Register(MakeWidget(Bar({4, 4})));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.Update(LeftClickAt(66, 160));  // in the 4-pixel gap between look and use
  h.Step(2);
  EXPECT_TRUE(h.game().State.Flag("looked"));
  EXPECT_EQ(h.game().SelectedVerb(), "look");
  h.Update(LeftClickAt(70, 160));  // on use: taken by the bar
  h.Step(2);
  EXPECT_EQ(h.game().SelectedVerb(), "use");
  EXPECT_FALSE(h.game().State.Flag("used"));
}

// The fifth verb starts a third row at y 180. Its button works, since Tick goes by the button
// rectangles, but BlocksClickAt ends at 152 + 2 * 14 = 180 and does not report it.
TEST(VerbBar, FifthVerbGetsAThirdRowOutsideTheCoveredArea) {
  auto g = MinimalGame();
  g->VerbManager->Register(Verb{.Name = "push", .Label = plain("Push")});
  VerbBar bar = Bar();
  const std::vector<verbButton> bs = bar.buttons(Ui(*g));
  ASSERT_EQ(bs.size(), 5u);
  EXPECT_EQ(bs[4].Bounds, (Rectangle{4, 180, 60, 14}));
  EXPECT_TRUE(ClickBar(*g, bar, {10, 185}));
  EXPECT_EQ(g->SelectedVerb(), "push");
  EXPECT_FALSE(bar.BlocksClickAt({10, 185}));
  EXPECT_TRUE(bar.BlocksClickAt({10, 179}));
}

// Unlike the button layout, this area keeps the fractions: it runs from 4.5 up to 68.5 and from
// 152.5 up to 175.5, upper limits excluded.
TEST(VerbBar, CoveredAreaUsesUntruncatedOriginAndTwoRows) {
  VerbBar bar{.Name = "v", .Origin = {4.5, 152.5}, .Cols = 3, .Button = {20, 10}, .Gap = {2, 3}};
  // 3 columns: 3 * 22 - 2 = 64 wide; 2 rows: 2 * 13 - 3 = 23 high.
  EXPECT_TRUE(bar.BlocksClickAt({4.5, 152.5}));
  EXPECT_FALSE(bar.BlocksClickAt({4.4, 160}));
  EXPECT_TRUE(bar.BlocksClickAt({68.4, 175.4}));
  EXPECT_FALSE(bar.BlocksClickAt({68.5, 160}));
  EXPECT_FALSE(bar.BlocksClickAt({10, 175.5}));
}

TEST(VerbBar, DrawsButtonsLabelsAndTheSelectedHighlight) {
  auto g = MinimalGame();
  g->SetSelectedVerb("talk");
  VerbBar bar = Bar();
  bar.PanelBG = true;
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    // The panel reaches 2 pixels beyond the four buttons on each side: 120 + 4 wide and 28 + 4
    // high. It is painted first, so the buttons stay on top.
    img.FillRect(2, 150, 124, 32, *th.PanelBG);
    const std::vector<std::pair<Rectangle, bool>> rects = {{{4, 152, 60, 14}, false},
                                                           {{64, 152, 60, 14}, false},
                                                           {{4, 166, 60, 14}, true},
                                                           {{64, 166, 60, 14}, false}};
    // Labels are taken from the bar itself, so this test depends on no language; the rectangles
    // are written out and stay an independent check.
    const std::vector<verbButton> bs = bar.buttons(Ui(*g));
    for (size_t i = 0; i < rects.size(); ++i) {
      const Rectangle& r = rects[i].first;
      img.FillRect(r.X, r.Y, r.W, r.H,
                   rects[i].second ? *th.VerbButtonSelectedBG : *th.VerbButtonBG);
      g->DrawText(img, bs[i].Label, static_cast<int>(r.X) + 2, static_cast<int>(r.Y) - 1,
                  th.VerbButtonText);
    }
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, bar), expected));
}

TEST(VerbBar, UnregisteredSelectedVerbHighlightsNothing) {
  auto g = MinimalGame();
  VerbBar bar = Bar();
  g->SetSelectedVerb("dance");
  const Image img = DrawAlone(*g, bar);
  const Color bg = *g->Theme().VerbButtonBG;
  // One point near the right end of each button, where its background shows. All four must have
  // the normal colour when the selected name matches no verb.
  for (Point p : {Point{60, 160}, Point{120, 160}, Point{60, 174}, Point{120, 174}}) {
    EXPECT_EQ(img.At(static_cast<int>(p.X), static_cast<int>(p.Y)), bg);
  }
}

// Both containers are emptied, the verbs and their order. PanelBG is on, so this shows that the
// panel is tied to having buttons.
TEST(VerbBar, PanelWithoutVerbsDrawsNothing) {
  auto g = MinimalGame();
  g->VerbManager->items.clear();
  g->VerbManager->order.clear();
  VerbBar bar = Bar();
  bar.PanelBG = true;
  EXPECT_TRUE(Blank(DrawAlone(*g, bar)));
}

}  // namespace
}  // namespace tolvane
