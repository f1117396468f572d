/*
 * Tests the ring menu through its life: a trigger click opens it, unless another widget covers the
 * spot; the ring shifts inward to fit the screen; a left click on a sector selects that verb and
 * closes it, and a click elsewhere just closes it. With HotspotOnly set, the menu remembers the
 * hotspot under the opening press and applies the picked verb to it, if it is still there. The
 * first tests tick a menu alone with hand-set state; later ones run the whole game, where a click
 * taken by the menu must not reach the scene as well.
 */
#include "engine/widget/verb_radial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "engine/widget/charpanel.h"
#include "engine/widget/dialog_box.h"
#include "engine/widget/inventory_bar.h"
#include "engine/widget/topbar.h"
#include "engine/widget/verb_bar.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::LeftClickAt;
using testsupport::MinimalGame;
using testsupport::MouseAt;
using testsupport::RightClickAt;
using widgettest::Blank;
using widgettest::DrawAlone;
using widgettest::LangScope;
using widgettest::Painted;
using widgettest::SameImage;
using widgettest::Ui;

// One update's input, then a tick of the menu alone.
void Tick(Game& g, RadialVerbs& menu, const FrameInput& in) {
  g.Input.poll(in);
  UICtx ctx = Ui(g);
  // Neither the scene nor another widget runs here, so a click the menu does not take can still be
  // found in the input afterwards.
  menu.Tick(ctx);
}

RadialVerbs OpenAt(Point c, double radius = 40) {
  // Sets the open state by hand and so skips the opening click: the centre is not shifted to fit
  // the screen and no hotspot is pending. The radius must be given, since the default of 0 is
  // replaced in Tick and hitTest may be called before that.
  RadialVerbs m{.Name = "verbs", .Trigger = MouseButtonRight, .Radius = radius};
  m.visible = true;
  m.center = c;
  return m;
}

// Angles start at the right and grow clockwise, because y points down. Four verbs give 90 degrees
// each, and a sector owns its starting angle: exactly 90 is sector 1, exactly 270 is sector 3. The
// point (99.999, 44.5) lies just short of 270 and is still sector 2. At radius 40 the ring counts
// from distance 10 to 56, both included.
TEST(RadialVerbs, HitTestTable) {
  auto g = MinimalGame();
  struct Case {
    Point p;
    int idx;
  };
  const std::vector<Case> cases = {
      {{120, 110}, 0},   // look, lower right
      {{100, 140}, 1},   // exactly 90 degrees: the following sector, use
      {{60, 100}, 2},    // talk
      {{100, 60}, 3},    // take
      {{140, 100}, 0},   // exactly 0 degrees
      {{105, 100}, -1},  // dead centre (5 < 10)
      {{160, 100}, -1},  // beyond the ring (60 > 56)
      {{110, 100}, 0},   // 10: on the inner limit, inside
      {{156, 100}, 0},   // 56: on the outer limit, inside
      {{100, 44}, 3},   {{99.999, 44.5}, 2},
  };
  RadialVerbs m = OpenAt({100, 100});
  for (const Case& c : cases) EXPECT_EQ(m.hitTest(*g, c.p), c.idx) << c.p.X << "," << c.p.Y;
}

TEST(RadialVerbs, LeftClicksOnTheOpenMenuPickOrClose) {
  auto g = MinimalGame();
  const std::vector<std::pair<Point, std::string>> cases = {
      {{120, 110}, "look"}, {{100, 140}, "use"}, {{60, 100}, "talk"},
      {{100, 60}, "take"},  {{105, 100}, ""},    {{160, 100}, ""}};
  for (const auto& [p, verb] : cases) {
    // A fresh open menu for each case, since the click closes it whether or not it picks. An empty
    // verb in the table stands for a click that picks nothing and leaves "none" selected.
    RadialVerbs m = OpenAt({100, 100});
    g->SetSelectedVerb("none");
    Tick(*g, m, LeftClickAt(static_cast<int>(p.X), static_cast<int>(p.Y)));
    EXPECT_FALSE(m.visible);
    EXPECT_FALSE(g->Input.LeftClicked()) << "every left click on the open menu is taken";
    EXPECT_EQ(g->SelectedVerb(), verb.empty() ? "none" : verb) << p.X << "," << p.Y;
  }
}

TEST(RadialVerbs, RightClickClosesTheOpenMenuWithoutPicking) {
  auto g = MinimalGame();
  RadialVerbs m = OpenAt({100, 100});
  // Pending data is filled in by hand to show that closing forgets it: the index goes back to -1
  // and nothing is queued for the hotspot.
  m.pendingScene = "room";
  m.pendingIndex = 0;
  m.pendingName = "cat";
  g->SetSelectedVerb("use");
  FrameInput both = RightClickAt(120, 110);
  // Both buttons go down over the look sector. The right click closes the menu and is consumed;
  // the left one is neither used for a pick nor taken, so it stays for others.
  both.LeftPressed = true;
  Tick(*g, m, both);
  EXPECT_FALSE(m.visible);
  EXPECT_EQ(m.pendingIndex, -1);
  EXPECT_FALSE(g->Input.RightClicked());
  EXPECT_TRUE(g->Input.LeftClicked());
  EXPECT_EQ(g->SelectedVerb(), "use");
  EXPECT_TRUE(g->rt().script.queue.empty());
}

// Hovering over a sector is not a pick: without a click the menu stays open.
TEST(RadialVerbs, OpenMenuWaitsWithoutAClick) {
  auto g = MinimalGame();
  RadialVerbs m = OpenAt({100, 100});
  Tick(*g, m, MouseAt(120, 110));
  EXPECT_TRUE(m.visible);
}

// The field itself changes at the first tick, from 0 or from a negative value, so code reading
// Radius before that tick sees the raw setting.
TEST(RadialVerbs, RadiusZeroBecomesFortyAtTheFirstTick) {
  auto g = MinimalGame();
  RadialVerbs m{.Name = "verbs", .Trigger = MouseButtonRight};
  EXPECT_EQ(m.Radius, 0);
  Tick(*g, m, MouseAt(0, 0));
  EXPECT_EQ(m.Radius, 40);
  RadialVerbs negative{.Name = "verbs", .Radius = -3};
  Tick(*g, negative, MouseAt(0, 0));
  EXPECT_EQ(negative.Radius, 40);
}

TEST(RadialVerbs, LabelsAndHaloForLook) {
  auto g = MinimalGame();
  g->SetSelectedVerb("look");
  RadialVerbs m = OpenAt({100, 100});
  // Labels of four letters are given for each verb, so all are 24 pixels wide and the offsets
  // below, half a width of 12 and 7 rows up, hold for each of them in any language.
  m.Labels = {{"look", plain("Look")},
              {"use", plain("Use!")},
              {"talk", plain("Talk")},
              {"take", plain("Take")}};
  // (60, 100) is straight left of the centre, 180 degrees, which is the start of the talk sector.
  g->Input.poll(MouseAt(60, 100));  // hovering talk
  const Theme th = g->Theme();
  const double pi = std::numbers::pi;
  const Image expected = Painted(*g, [&](Image& img) {
    // The painted disc has the plain radius of 40, smaller than the 56 up to which clicks count.
    img.FillCircle(100, 100, 40, Color{0, 0, 0, 0xaa}, true);
    const std::vector<std::string> labels = {"Look", "Use!", "Talk", "Take"};
    for (int i = 0; i < 4; ++i) {
      // Each label sits on the middle angle of its sector, i + 0.5 steps round: 45, 135, 225 and
      // 315 degrees, at 0.62 of the radius.
      const double a = (i + 0.5) * 2 * pi / 4;
      const double lx = 100 + std::cos(a) * 0.62 * 40, ly = 100 + std::sin(a) * 0.62 * 40;
      // The halo is centred on the 23 x 13 painted glyphs of the four-letter label.
      const int tx = static_cast<int>(lx) - 12, ty = static_cast<int>(ly) - 7;
      // The halo goes under its label, so it is painted first. Two kinds appear: the selected verb
      // look in the selected colour, the hovered verb talk in the normal button colour.
      if (i == 0) img.FillCircle(tx + 11.5, ty + 7.5, 11.2, *th.VerbButtonSelectedBG, true);
      if (i == 2) img.FillCircle(tx + 11.5, ty + 7.5, 11.2, *th.VerbButtonBG, true);
      g->DrawText(img, labels[i], static_cast<int>(lx) - 12, static_cast<int>(ly) - 7,
                  th.VerbButtonText);
    }
    img.FillCircle(100, 100, 2.5, *th.CursorColor, true);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, m), expected));
  // The look anchor: 24.8 pixels out at 45 degrees; the label starts at (105, 110).
  const double lx = 100 + std::cos(pi / 4) * 24.8;
  EXPECT_NEAR(lx, 117.54, 0.01);
  EXPECT_EQ(static_cast<int>(lx) - 12, 105);
  EXPECT_EQ(static_cast<int>(lx) - 7, 110);
}

// Opened anywhere, the ring is drawn whole: what the screen shows equals the same ring drawn
// on a canvas three times the size around it, where nothing can be cut off.
TEST(RadialVerbs, StaysOnTheScreenAtEveryEdgeAndCorner) {
  auto g = MinimalGame();
  g->SetSelectedVerb("look");
  struct Case {
    // press is where the trigger goes down; moves tells whether the centre has to leave it. (45,
    // 45) has room for radius 40 on all sides and stays, while (37, 170) is too close to the left
    // and to the bottom, as 37 - 40 < 0 and 170 + 40 > 200.
    Point press;
    bool moves;
  };
  const std::vector<Case> presses = {
      {{0, 0}, true},      {{160, 0}, true},  {{319, 0}, true},   {{0, 100}, true},
      {{319, 100}, true},  {{0, 199}, true},  {{160, 199}, true}, {{319, 199}, true},
      {{160, 100}, false}, {{45, 45}, false}, {{37, 170}, true},
  };
  for (const bool longLabel : {false, true}) {
    for (const Case& c : presses) {
      SCOPED_TRACE(testing::Message() << c.press.X << "," << c.press.Y << " long " << longLabel);
      RadialVerbs m{.Name = "verbs", .Trigger = MouseButtonRight, .Radius = 40};
      // A label reaching out of the backdrop pushes the ring further in.
      if (longLabel) m.Labels = {{"look", plain("Look closely at")}};
      // The menu is opened by a real trigger click, because the shift inward is part of opening.
      Tick(*g, m, RightClickAt(static_cast<int>(c.press.X), static_cast<int>(c.press.Y)));
      ASSERT_TRUE(m.visible);
      const Point at = m.center;
      EXPECT_EQ(at == c.press, !c.moves);
      // These four hold for the disc alone; labels reaching beyond it are checked by the pixel
      // comparison below.
      EXPECT_GE(at.X - 40, 0);
      EXPECT_LE(at.X + 40, 320);
      EXPECT_GE(at.Y - 40, 0);
      EXPECT_LE(at.Y + 40, 200);

      // On the centre no sector is hovered. In the second drawing the ring is a whole screen away
      // from the pointer, so nothing is hovered there either and the two images can be compared
      // pixel by pixel.
      g->Input.poll(MouseAt(static_cast<int>(at.X), static_cast<int>(at.Y)));  // no hover
      const Image screen = DrawAlone(*g, m);
      Image wide(960, 600);
      // The shift is by exactly one screen, whole pixels, so fractions of the centre stay the same
      // and the edges are smoothed alike in both drawings. The middle of the 960 x 600 canvas,
      // from (320, 200), then corresponds to the real screen.
      m.center = Point{at.X + 320, at.Y + 200};
      UICtx ctx = Ui(*g);
      m.Draw(wide, ctx);
      // The centre is restored, since the hit test and the click below work on the real position.
      m.center = at;
      int cut = 0, differ = 0;
      for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 960; ++x) {
          const bool onScreen = x >= 320 && x < 640 && y >= 200 && y < 400;
          if (!onScreen) {
            // The first offending pixel alone is reported with its place; the rest are counted,
            // which keeps a failure readable.
            if (wide.At(x, y).A != 0 && cut == 0) {
              ADD_FAILURE() << "off the screen at " << x - 320 << "," << y - 200 << " centre "
                            << at.X << "," << at.Y;
            }
            cut += wide.At(x, y).A != 0;
          } else {
            differ += wide.At(x, y) != screen.At(x - 320, y - 200);
          }
        }
      }
      EXPECT_EQ(cut, 0) << "pixels off the screen";
      EXPECT_EQ(differ, 0);

      // The sectors moved with the ring: each label's spot picks its verb.
      const int idx = longLabel ? 2 : 0;
      const double a = (idx + 0.5) * 2 * std::numbers::pi / 4;
      const Point spot{at.X + std::cos(a) * 0.62 * 40, at.Y + std::sin(a) * 0.62 * 40};
      EXPECT_EQ(m.hitTest(*g, spot), idx);
      Tick(*g, m, LeftClickAt(static_cast<int>(spot.X), static_cast<int>(spot.Y)));
      EXPECT_FALSE(m.visible);
      EXPECT_EQ(g->SelectedVerb(), g->VerbManager->order[idx]);
      // The selected verb has a halo, so it is set back to look to keep the drawings of the next
      // case the same.
      g->SetSelectedVerb("look");
    }
  }
}

// The ring is 240 across. It fits the width, so a press at x 10 moves the centre just to 120; it
// does not fit the height of 200, where no position would do, and the middle, 100, is used instead
// of a clamp.
TEST(RadialVerbs, ARingTallerThanTheScreenIsCentredOnIt) {
  auto g = MinimalGame();
  RadialVerbs m{.Name = "verbs", .Trigger = MouseButtonRight, .Radius = 120};
  Tick(*g, m, RightClickAt(10, 190));
  ASSERT_TRUE(m.visible);
  EXPECT_DOUBLE_EQ(m.center.Y, 100);  // taller than 200: centred
  EXPECT_DOUBLE_EQ(m.center.X, 120);  // 240 wide fits: moved in just far enough
}

TEST(RadialVerbs, PickAfterMovingInwardAppliesToTheHotspotUnderThePress) {
  auto g = MinimalGame();
  // Works on a copy of the start room and stores it again, so the rest of the room stays as the
  // fixture made it.
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  room.Hotspots = {
      Hotspot{.Name = "lamp", .Area = Rectangle{0, 0, 10, 10}, .OnUse = SetFlag("lit")}};
  g->SceneManager->Set(room);
  g->WidgetManager->Register(MakeWidget(RadialVerbs{
      .Name = "verbs", .Trigger = MouseButtonRight, .Radius = 40, .HotspotOnly = true}));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  // The press at (3, 3) is on the 10 x 10 lamp, but the centre ends at 40 or more both ways, off
  // the lamp. The pick therefore has to use the hotspot remembered from the press, not one looked
  // up at the centre or at the picking click.
  h.Update(RightClickAt(3, 3));
  auto& menu = widgettest::WidgetAs<RadialVerbs>(h.game(), "verbs");
  ASSERT_TRUE(menu.visible);
  const Point at = menu.center;
  EXPECT_GE(at.X, 40);
  EXPECT_GE(at.Y, 40);
  // "use" is the sector below the centre.
  h.Update(LeftClickAt(static_cast<int>(at.X), static_cast<int>(at.Y) + 25));
  h.Step(3);
  EXPECT_TRUE(h.game().State.Flag("lit"));
}

TEST(RadialVerbs, ClosedMenuDrawsNothing) {
  auto g = MinimalGame();
  RadialVerbs m{.Name = "verbs", .Radius = 40};
  EXPECT_TRUE(Blank(DrawAlone(*g, m)));
}

// Opening does not depend on verbs, so the menu becomes visible. With no sectors the hit test must
// answer -1, even for (120, 110), which picks look when the verbs are there.
TEST(RadialVerbs, EmptyVerbRegistryOpensButDrawsAndPicksNothing) {
  auto g = MinimalGame();
  g->VerbManager->items.clear();
  g->VerbManager->order.clear();
  RadialVerbs m{.Name = "verbs", .Trigger = MouseButtonRight, .Radius = 40};
  Tick(*g, m, RightClickAt(100, 100));
  EXPECT_TRUE(m.visible);
  EXPECT_EQ(m.hitTest(*g, {120, 110}), -1);
  // Without verbs there is nothing to draw, not even the backdrop.
  EXPECT_TRUE(Blank(DrawAlone(*g, m)));
}

// Three sources in order: the menu's own label, then the registered verb's label in the current
// language, and for a name that is not registered the name itself.
TEST(RadialVerbs, LabelFor) {
  LangScope hu("hu");
  auto g = MinimalGame();
  RadialVerbs m{.Name = "verbs", .Labels = {{"look", Text{{"hu", "Néz"}}}}};
  EXPECT_EQ(m.labelFor(*g, "look"), "Néz");
  EXPECT_EQ(m.labelFor(*g, "take"), "Vedd fel");
  EXPECT_EQ(m.labelFor(*g, "dance"), "dance");
}

// The covered circle has 1.4 times the radius, like the hit area: 56 for 40 and 14 for 10. A
// closed menu covers nothing. With AlwaysVisible the fixed Center counts at once, before any tick
// has set visible.
TEST(RadialVerbs, CoveredArea) {
  RadialVerbs m{.Name = "verbs", .Radius = 40};
  EXPECT_FALSE(m.BlocksClickAt({0, 0}));
  m.visible = true;
  m.center = {100, 100};
  EXPECT_TRUE(m.BlocksClickAt({156, 100}));  // the circle edge is included
  EXPECT_FALSE(m.BlocksClickAt({156.01, 100}));
  RadialVerbs fixed{.Name = "v", .Radius = 10, .AlwaysVisible = true, .Center = {50, 50}};
  EXPECT_TRUE(fixed.BlocksClickAt({64, 50}));
  EXPECT_FALSE(fixed.BlocksClickAt({64.5, 50}));
}

// A scene with a cat hotspot at (100..160, 80..120) and an empty floor elsewhere.
std::unique_ptr<Game> CatRoom() {
  // The cat handles look and talk but not use, so tests can tell from the flags which verb
  // arrived.
  auto g = MinimalGame();
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Hotspots = {Hotspot{.Name = "cat",
                                                  .Area = Rectangle{100, 80, 60, 40},
                                                  .Label = plain("cat"),
                                                  .OnLook = SetFlag("looked"),
                                                  .OnTalk = SetFlag("talked")}},
                             .Actors = std::vector<SceneActor>{}});
  return g;
}

std::shared_ptr<WidgetOf<RadialVerbs>> HotspotMenu() {
  // Radius 36 fits around the press at (120, 100) used below, so the centre stays on the press.
  // The frequent click at (100, 90) is then 20 left and 10 up of it: about 22 pixels out at
  // roughly 207 degrees, in the talk sector.
  return MakeWidget(
      RadialVerbs{.Name = "verbs", .Trigger = MouseButtonRight, .Radius = 36, .HotspotOnly = true});
}

TEST(RadialVerbs, HotspotOnlyOpensOverAHotspotAndLeavesTheFloorToTheScene) {
  auto g = CatRoom();
  auto menu = HotspotMenu();
  g->WidgetManager->Register(menu);
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  // Selecting "use" first shows who got the right click: the scene sets the verb back to "look",
  // while the menu leaves it as it is.
  h.game().SetSelectedVerb("use");
  h.Update(RightClickAt(20, 40));  // floor
  EXPECT_FALSE(menu->visible);
  EXPECT_EQ(h.game().SelectedVerb(), "look");  // the scene's right click
  h.game().SetSelectedVerb("use");
  h.Update(RightClickAt(120, 100));  // the cat
  EXPECT_TRUE(menu->visible);
  EXPECT_EQ(menu->center, (Point{120, 100}));
  ASSERT_NE(menu->pendingHotspot(h.game()), nullptr);
  EXPECT_EQ(menu->pendingHotspot(h.game())->Name, "cat");
  // The pending hotspot is the very object the game finds at the press, not a copy, as the
  // pointers are compared.
  EXPECT_EQ(menu->pendingHotspot(h.game()), h.game().HotspotAt({120, 100}));
  EXPECT_EQ(h.game().SelectedVerb(), "use");  // the scene did not see the click
}

TEST(RadialVerbs, PickOnTalkInvokesTalkOnThePendingHotspotInTheSameUpdate) {
  LangScope en("en");
  auto g = CatRoom();
  auto menu = HotspotMenu();
  g->WidgetManager->Register(menu);
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.Update(RightClickAt(120, 100));
  ASSERT_TRUE(menu->visible);
  // Talk is the upper-left sector.
  h.Update(LeftClickAt(100, 90));
  EXPECT_FALSE(menu->visible);
  EXPECT_EQ(h.game().SelectedVerb(), "talk");
  // The handler is queued within the update of the pick, while its flag is checked after further
  // steps have run the script. The message line shows that the verb was carried out like an
  // ordinary command.
  ASSERT_EQ(h.game().rt().script.queue.size(), 1u);
  ASSERT_FALSE(h.game().Messages().empty());
  EXPECT_EQ(h.game().Messages().back().Text, "> Talk to cat");
  h.Step(2);
  EXPECT_TRUE(h.game().State.Flag("talked"));
}

// The ring opens over the cat here too, but without HotspotOnly no hotspot is remembered. The pick
// changes the verb and queues nothing.
TEST(RadialVerbs, WithoutHotspotOnlyAPickOnlySelects) {
  auto g = CatRoom();
  auto menu = MakeWidget(RadialVerbs{.Name = "verbs", .Trigger = MouseButtonRight, .Radius = 36});
  g->WidgetManager->Register(menu);
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.Update(RightClickAt(120, 100));
  ASSERT_TRUE(menu->visible);
  EXPECT_EQ(menu->pendingHotspot(h.game()), nullptr);
  h.Update(LeftClickAt(100, 90));
  EXPECT_EQ(h.game().SelectedVerb(), "talk");
  EXPECT_TRUE(h.game().rt().script.queue.empty());
}

// One right click: p is where it lands, opens whether the menu should appear, and name labels the
// case in a failure.
struct BlockCase {
  std::string name;
  Point p;
  bool opens;
};

TEST(RadialVerbs, DoesNotOpenOverCoveringWidgets) {
  auto g = MinimalGame();
  g->CharacterManager->Register(Character{.Name = "cat"});
  g->CharacterManager->Register(Character{.Name = "dog"});
  g->SceneManager->Set(Scene{
      .Name = "room", .Background = "room", .Actors = std::vector<SceneActor>{{"cat", {50, 50}}}});
  g->DialogManager->Register(Dialog{.Name = "chat", .Nodes = {DialogNode{.Name = "start"}}});
  auto& m = *g->WidgetManager;
  m.Register(MakeWidget(TopBar{.Name = "topbar"}));
  m.Register(
      MakeWidget(VerbBar{.Name = "verbbar", .Origin = {4, 152}, .Cols = 2, .Button = {60, 14}}));
  m.Register(MakeWidget(InventoryBar{
      .Name = "inventory", .Origin = {132, 152}, .Slots = 8, .SlotSize = 22, .Gap = 2}));
  m.Register(MakeWidget(
      CharacterPanel{.Name = "cat_panel", .Bounds = {180, 14, 92, 36}, .Character = "cat"}));
  // The dog has a panel but is not in the scene, so this panel shows nothing. Its BlocksClickAt
  // would still say yes, going by the bounds, yet the menu must open over it; the same goes for a
  // panel hidden by its condition and for the dialog box without a dialog.
  m.Register(MakeWidget(
      CharacterPanel{.Name = "dog_panel", .Bounds = {10, 20, 50, 30}, .Character = "dog"}));
  m.Register(MakeWidget(CharacterPanel{.Name = "hidden_panel",
                                       .When = Flag("never"),
                                       .Bounds = {100, 60, 40, 20},
                                       .Character = "cat"}));
  m.Register(MakeWidget(DialogBox{.Name = "dialog", .Bounds = {0, 90, 320, 56}}));
  auto menu = MakeWidget(RadialVerbs{.Name = "verbs", .Trigger = MouseButtonRight, .Radius = 36});
  m.Register(menu);
  Harness h(std::move(g));
  h.Start();
  h.Step(2);

  const std::vector<BlockCase> closedDialog = {
      {"top bar", {200, 11}, false},
      {"below the top bar", {200, 12}, true},
      {"verb bar", {70, 170}, false},
      {"inventory bar", {200, 160}, false},
      {"panel of a character in the scene", {190, 30}, false},
      {"panel of a character elsewhere", {20, 30}, true},
      {"hidden panel", {110, 70}, true},
      {"dialog box without a dialog", {200, 120}, true},
  };
  for (const BlockCase& c : closedDialog) {
    // Closed again before each case, because a right click on an open menu would close it and the
    // result would say nothing about covering.
    menu->visible = false;
    h.Update(RightClickAt(static_cast<int>(c.p.X), static_cast<int>(c.p.Y)));
    EXPECT_EQ(menu->visible, c.opens) << c.name;
  }
  // With a dialog open its box covers its area; the menu ticks first and stays closed.
  menu->visible = false;
  startDialog(h.game(), "chat");
  h.Update(RightClickAt(200, 120));
  EXPECT_FALSE(menu->visible);
  UICtx ctx = Ui(h.game());
  EXPECT_TRUE(menu->blockedAt(ctx, {200, 120}));
  // y 60 is above the box, which starts at 90, and below the cat's panel, which ends at 50. The
  // open dialog blocks its own area, not the whole screen.
  EXPECT_FALSE(menu->blockedAt(ctx, {200, 60}));
}

// A menu of this kind sits at Center and is visible after the first steps without a trigger. It
// acts as a verb picker: a pick selects and leaves the ring up.
TEST(RadialVerbs, AlwaysVisibleSelectsAndLeavesOtherClicksToTheScene) {
  auto g = CatRoom();
  auto menu = MakeWidget(RadialVerbs{.Name = "verbs",
                                     .Trigger = MouseButtonRight,
                                     .Radius = 20,
                                     .AlwaysVisible = true,
                                     .Center = {280, 160}});
  g->WidgetManager->Register(menu);
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  EXPECT_TRUE(menu->visible);
  EXPECT_EQ(menu->center, (Point{280, 160}));
  // Talk sector (upper left of the centre).
  h.Update(LeftClickAt(270, 150));
  EXPECT_EQ(h.game().SelectedVerb(), "talk");
  EXPECT_TRUE(h.game().rt().script.queue.empty());
  // Outside the ring: the scene applies the selected verb.
  h.Update(LeftClickAt(120, 100));
  EXPECT_EQ(h.game().rt().script.queue.size(), 1u);
  h.Step(2);
  EXPECT_TRUE(h.game().State.Flag("talked"));
  // The trigger does nothing to it.
  h.Update(RightClickAt(280, 160));
  EXPECT_TRUE(menu->visible);
  EXPECT_FALSE(Blank(h.Draw()));
}

// With the left button as trigger one button has two jobs, depending on the state: it opens a
// closed ring and picks from, or closes, an open one. Each such click has to be used up by the
// menu.
TEST(RadialVerbs, LeftTriggerOpensAndPicksWithTheLeftButton) {
  auto g = CatRoom();
  auto menu = MakeWidget(
      RadialVerbs{.Name = "verbs", .Trigger = MouseButtonLeft, .Radius = 36, .HotspotOnly = true});
  g->WidgetManager->Register(menu);
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.Update(LeftClickAt(120, 100));
  ASSERT_TRUE(menu->visible);
  EXPECT_TRUE(h.game().rt().script.queue.empty());  // the opening click is not also a scene click
  // Unlike with the right trigger, a right click on the open ring does not close it.
  h.Update(RightClickAt(120, 100));                 // the right button is the scene's
  EXPECT_TRUE(menu->visible);
  h.Update(LeftClickAt(100, 90));  // talk
  EXPECT_FALSE(menu->visible);
  EXPECT_EQ(h.game().SelectedVerb(), "talk");
  EXPECT_EQ(h.game().rt().script.queue.size(), 1u);
  // Open again and click the dead centre: closes without picking.
  h.Step(2);
  h.Update(LeftClickAt(120, 100));
  ASSERT_TRUE(menu->visible);
  // About 1.4 pixels from the centre, inside the dead zone. The click is also over the cat with
  // talk selected, so if it reached the scene the queue would not stay empty.
  h.Update(LeftClickAt(121, 101));
  EXPECT_FALSE(menu->visible);
  EXPECT_EQ(h.game().SelectedVerb(), "talk");
  EXPECT_TRUE(h.game().rt().script.queue.empty());
}

TEST(RadialVerbs, APickAppliesToTheHotspotOnlyIfItIsStillThere) {
  // While the ring is open the cat's prop is hidden, or the room's record replaced by one
  // without the cat: the pick selects the verb and applies it to nothing.
  struct Case {
    std::string name;
    // Runs between the opening click and the pick, straight on the game, with no update in
    // between. applied tells whether the cat's talk handler should still run.
    std::function<void(Game&)> meanwhile;
    bool applied;
  };
  for (const Case& c : std::vector<Case>{
           {"nothing changes", [](Game&) {}, true},
           {"its prop is hidden", [](Game& g) { g.State.SetFlag("cat_gone"); }, false},
           {"the scene is replaced",
            [](Game& g) {
              // The new dog takes the cat's index, 0, and exactly its area. Neither place in the
              // list nor position is enough to recognise the hotspot; the name has to match as
              // well.
              g.SceneManager->Set(Scene{
                  .Name = "room",
                  .Background = "room",
                  .Hotspots = {Hotspot{
                      .Name = "dog", .Area = Rectangle{100, 80, 60, 40}, .OnTalk = SetFlag("dog")}},
                  .Actors = std::vector<SceneActor>{}});
            },
            false},
       }) {
    SCOPED_TRACE(c.name);
    auto g = MinimalGame();
    g->SceneManager->Set(Scene{
        .Name = "room",
        .Background = "room",
        .Hotspots = {Hotspot{.Name = "cat",
                             .Area = Rectangle{100, 80, 60, 40},
                             .OnTalk = SetFlag("talked"),
                             .Prop = "cat"}},
        .Actors = std::vector<SceneActor>{},
        .Props = {Prop{
            .Name = "cat", .Picture = "room", .At = {100, 80}, .When = Not(Flag("cat_gone"))}}});
    auto menu = HotspotMenu();
    g->WidgetManager->Register(menu);
    Harness h(std::move(g));
    h.Start();
    h.Step(2);
    h.Update(RightClickAt(120, 100));
    ASSERT_TRUE(menu->visible);
    c.meanwhile(h.game());
    h.Update(LeftClickAt(100, 90));  // talk
    h.Step(2);
    // The verb is selected in all three cases; only its use on the cat depends on the cat still
    // being there.
    EXPECT_EQ(h.game().SelectedVerb(), "talk");
    EXPECT_EQ(h.game().State.Flag("talked"), c.applied);
    // The dog must not inherit the pick meant for the cat, in any of the cases.
    EXPECT_FALSE(h.game().State.Flag("dog"));
  }
}

// Here the scene lists no hotspot of its own; the one that is hit comes from the character's
// record, and the pending data has to find it again at the pick.
TEST(RadialVerbs, APickAppliesToTheHotspotACharacterCarries) {
  auto g = MinimalGame();
  g->CharacterManager->Register(Character{
      .Name = "cat", .W = 60, .H = 40, .Hotspot = MakeHotspot({.OnTalk = SetFlag("talked")})});
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Actors = std::vector<SceneActor>{{"cat", {130, 120}}}});
  auto menu = HotspotMenu();
  g->WidgetManager->Register(menu);
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.Update(RightClickAt(120, 100));
  ASSERT_TRUE(menu->visible);
  // The cat steps aside while the ring is open: still the cat the ring opened over.
  h.game().PlaceCharacter("cat", Point{200, 120});
  h.Update(LeftClickAt(100, 90));  // talk
  h.Step(2);
  EXPECT_TRUE(h.game().State.Flag("talked"));
}

}  // namespace
}  // namespace tolvane
