/*
 * Pins what RegisterDefaultUI puts into a game's WidgetManager: ten named widgets in a fixed
 * order, their settings, the button and slot rectangles that follow from these, and the points at
 * which the bars and the dialog box block clicks. WidgetAs fetches a widget by name as its
 * concrete type, so a renamed widget breaks these tests too. One test starts a harness instead of
 * calling RegisterDefaultUI, to show when a starting game does this by itself.
 */
#include "engine/widget/default_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/widget/cursor.h"
#include "engine/widget/dialog_box.h"
#include "engine/widget/end_card.h"
#include "engine/widget/hotspot_debug.h"
#include "engine/widget/inventory_bar.h"
#include "engine/widget/options.h"
#include "engine/widget/pointing.h"
#include "engine/widget/speech_bubble.h"
#include "engine/widget/status_line.h"
#include "engine/widget/verb_bar.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::AddProbe;
using testsupport::Harness;
using testsupport::MinimalGame;
using testsupport::NewTrace;
using widgettest::LangScope;
using widgettest::Ui;
using widgettest::WidgetAs;

TEST(DefaultUI, RegistersItsWidgetsInOrderWithTheirSettings) {
  // Wider than the usual 320, to tell what follows the game's width: the dialog's bounds become
  // 400 wide, while the verb and inventory bars keep the origins that the layout test finds in a
  // plain MinimalGame.
  auto g = MinimalGame(Game{.Width = 400});
  RegisterDefaultUI(*g);
  EXPECT_EQ(g->WidgetManager->Names(),
            (std::vector<std::string>{"hotspot_debug", "verbs", "inventory", "status", "speech",
                                      "dialog", "endcard", "cursor", "pointing", "options"}));
  for (const std::string& n : g->WidgetManager->Names()) {
    // The cast gives null for a widget that is not Gated, so the assert has to come before
    // VisibleWhen is called.
    auto* gated = dynamic_cast<const Gated*>(g->WidgetManager->MustRef(n).get());
    ASSERT_NE(gated, nullptr);
    EXPECT_EQ(gated->VisibleWhen(), nullptr) << n;
  }
  const HotspotDebug& dbg = WidgetAs<HotspotDebug>(*g, "hotspot_debug");
  EXPECT_FALSE(dbg.Enabled);
  EXPECT_EQ(dbg.ToggleKey, Key::A);
  const VerbBar& verbs = WidgetAs<VerbBar>(*g, "verbs");
  EXPECT_EQ(verbs.Origin, (Point{4, 152}));
  EXPECT_EQ(verbs.Cols, 2);
  EXPECT_EQ(verbs.Button, (Size{60, 14}));
  EXPECT_EQ(verbs.Gap, (Point{0, 0}));
  EXPECT_FALSE(verbs.PanelBG);
  const InventoryBar& inv = WidgetAs<InventoryBar>(*g, "inventory");
  EXPECT_EQ(inv.Origin, (Point{132, 152}));
  EXPECT_EQ(inv.Slots, 8);
  EXPECT_EQ(inv.Cols, 8);
  EXPECT_EQ(inv.SlotSize, 22);
  EXPECT_EQ(inv.Gap, 2);
  const StatusLine& status = WidgetAs<StatusLine>(*g, "status");
  EXPECT_EQ(status.Y, 142);
  EXPECT_EQ(status.Align, AlignCenter);
  EXPECT_EQ(status.ScreenWidth, 0);
  const SpeechBubble& speech = WidgetAs<SpeechBubble>(*g, "speech");
  EXPECT_EQ(speech.MaxWidth, 200);
  EXPECT_EQ(speech.Padding, 3);
  EXPECT_EQ(speech.OffsetY, 4);
  EXPECT_EQ(speech.FallbackY, 14);
  const DialogBox& dialog = WidgetAs<DialogBox>(*g, "dialog");
  EXPECT_EQ(dialog.Bounds, (Rectangle{0, 140, 400, 60}));
  EXPECT_EQ(dialog.LineHeight, 14);
  EXPECT_EQ(dialog.Padding, 6);
  // The last four are only fetched as their types; none of their settings is pinned here.
  WidgetAs<EndCard>(*g, "endcard");
  WidgetAs<Cursor>(*g, "cursor");
  WidgetAs<KeyPointer>(*g, "pointing");
  WidgetAs<Options>(*g, "options");
}

TEST(DefaultUI, RunRegistersItOnlyForAnEmptyRegistry) {
  Harness empty(MinimalGame());
  empty.Start();
  EXPECT_EQ(empty.game().WidgetManager->Len(), 10);

  Harness own(MinimalGame());
  // The widget has to be there before Start, which looks at the registry: a single one of the
  // game's own keeps out all ten defaults, with no mixing of the two sets.
  AddProbe(own.game(), "mine", NewTrace());
  own.Start();
  EXPECT_EQ(own.game().WidgetManager->Names(), (std::vector<std::string>{"mine"}));
}

TEST(DefaultUI, ButtonAndSlotLayout) {
  // The buttons carry labels already resolved to a language, so it is fixed before they are built.
  LangScope en("en");
  auto g = MinimalGame();
  RegisterDefaultUI(*g);
  const VerbBar& verbs = WidgetAs<VerbBar>(*g, "verbs");
  const std::vector<verbButton> bs = verbs.buttons(Ui(*g));
  ASSERT_EQ(bs.size(), 4u);
  const std::vector<std::string> names = {"look", "use", "talk", "take"};
  const std::vector<std::string> labels = {"Look at", "Use", "Talk to", "Take"};
  // Filled row by row, two columns of 60 by 14 without a gap. Button 3 is in column 1 of row 1: 4
  // + 60 = 64 and 152 + 14 = 166.
  const std::vector<Point> at = {{4, 152}, {64, 152}, {4, 166}, {64, 166}};
  for (size_t i = 0; i < bs.size(); ++i) {
    EXPECT_EQ(bs[i].Name, names[i]);
    EXPECT_EQ(bs[i].Label, labels[i]);
    EXPECT_EQ(bs[i].Bounds, (Rectangle{at[i].X, at[i].Y, 60, 14}));
  }
  const InventoryBar& inv = WidgetAs<InventoryBar>(*g, "inventory");
  for (int i = 0; i < 8; ++i) {
    // The step of 24 is the slot size 22 plus the gap 2, so slot 7 starts at 132 + 7 * 24 = 300
    // and ends at 322.
    EXPECT_EQ(inv.slotRect(i), (Rectangle{132.0 + 24 * i, 152, 22, 22})) << i;
  }
  EXPECT_EQ(inv.slotRect(7).X + inv.slotRect(7).W, 322);
}

TEST(DefaultUI, CoveredAreas) {
  auto g = MinimalGame();
  RegisterDefaultUI(*g);
  const VerbBar& verbs = WidgetAs<VerbBar>(*g, "verbs");
  const InventoryBar& inv = WidgetAs<InventoryBar>(*g, "inventory");
  const DialogBox& dialog = WidgetAs<DialogBox>(*g, "dialog");
  struct Probe {
    Point p;
    bool verbs, inv, dialog;
  };
  // Left and top edges count as inside, right and bottom ones do not. The verbs span 4 to 124 and
  // 152 to 180, so (123.5, 179.5) is in while (124, 160) and (60, 180) are out. The dialog box
  // overlaps both bars, and its area counts here although no dialog is open; (321.9, 173.9) misses
  // it because it ends at 320.
  const std::vector<Probe> probes = {
      {{4, 152}, true, false, true},        {{123.5, 179.5}, true, false, true},
      {{124, 160}, false, false, true},     {{60, 180}, false, false, true},
      {{3, 160}, false, false, true},       {{132, 152}, false, true, true},
      {{321.9, 173.9}, false, true, false}, {{200, 174}, false, false, true},
      {{100, 139}, false, false, false},    {{100, 151}, false, false, true},
  };
  for (const Probe& pr : probes) {
    EXPECT_EQ(verbs.BlocksClickAt(pr.p), pr.verbs) << pr.p.X << "," << pr.p.Y;
    EXPECT_EQ(inv.BlocksClickAt(pr.p), pr.inv) << pr.p.X << "," << pr.p.Y;
    EXPECT_EQ(dialog.BlocksClickAt(pr.p), pr.dialog) << pr.p.X << "," << pr.p.Y;
  }
}

// The game is built inside the statement because a death test runs that in a child process, whose
// error output must match the message. The name in it follows from the registration order:
// hotspot_debug goes in first and so collides first.
TEST(DefaultUIDeathTest, RegisteringTwiceAbortsOnTheFirstName) {
  EXPECT_DEATH(
      {
        auto g = MinimalGame();
        RegisterDefaultUI(*g);
        RegisterDefaultUI(*g);
      },
      "tolvane: Register: duplicate entity name: hotspot_debug");
}

}  // namespace
}  // namespace tolvane
