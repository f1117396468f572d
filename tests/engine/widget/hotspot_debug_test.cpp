// The hotspot overlay and key bindings.
#include "engine/widget/hotspot_debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/scene/exit.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "engine/state/messages.h"
#include "engine/widget/key_binding.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::KeysDown;
using testsupport::MinimalGame;
using widgettest::Blank;
using widgettest::DrawAlone;
using widgettest::LangScope;
using widgettest::Painted;
using widgettest::SameImage;
using widgettest::WidgetAs;

// The test registers no widget itself and looks the overlay up by name once the game has started.
// Two separate updates with F1 switch it on and off again, so it is known to be off when the busy
// case begins.
TEST(HotspotDebug, F1TogglesTheDefaultOverlayButNotDuringAnActionAndSaysSo) {
  Harness h(MinimalGame());
  h.Start();
  h.Step(2);
  HotspotDebug& dbg = WidgetAs<HotspotDebug>(h.game(), "hotspot_debug");
  h.Update(KeysDown({Key::F1}));
  EXPECT_TRUE(dbg.Enabled);
  h.Update(KeysDown({Key::F1}));
  EXPECT_FALSE(dbg.Enabled);
  // Do only hands the action over; the update after it makes it the running one. The assertion on
  // the runner makes sure that the next F1 really arrives during an action and not before it.
  h.game().Do(Wait(1));
  h.Update();
  ASSERT_TRUE(h.game().rt().script.runner);
  h.Update(KeysDown({Key::F1}));
  EXPECT_FALSE(dbg.Enabled);
  EXPECT_EQ(View(h.game()).Flash(), MsgKeyWhenIdle.String()) << "the player is told why";
}

TEST(HotspotDebug, OwnToggleKey) {
  auto g = MinimalGame();
  // The pointer is kept next to the registered widget and refers to the same object, so the test
  // can read Enabled after the game has moved into the harness.
  auto dbg = MakeWidget(HotspotDebug{.Name = "dbg", .ToggleKey = Key::F3});
  g->WidgetManager->Register(dbg);
  Harness h(std::move(g));
  h.Start();
  // With a toggle key of its own the overlay no longer listens to F1.
  h.Update(KeysDown({Key::F1}));
  EXPECT_FALSE(dbg->Enabled);
  h.Update(KeysDown({Key::F3}));
  EXPECT_TRUE(dbg->Enabled);
}

TEST(HotspotDebug, OutlinesBoundingBoxesWithLabels) {
  LangScope en("en");
  auto g = MinimalGame();
  g->SceneManager->Set(Scene{
      .Name = "room",
      .Background = "room",
      .Hotspots = {Hotspot{.Name = "rug",
                           .Area = Polygon{{{40, 100}, {90, 120}, {60, 150.5}, {30.7, 130}}},
                           .Label = plain("rug")},
                   Hotspot{.Name = "nolabel", .Area = Rectangle{200, 20, 30, 30}},
                   Hotspot{.Name = "nowhere", .Label = plain("ghost")}},
      .Exits = {Exit{.To = "hall", .Label = plain("hall"), .Area = Rectangle{280, 60, 40, 80}}},
      .Actors = std::vector<SceneActor>{}});
  // The current scene is set by hand because no harness starts this game; the overlay takes its
  // hotspots and exits from the scene named here.
  g->rt().scene.current = "room";
  HotspotDebug dbg{.Name = "dbg"};
  EXPECT_TRUE(Blank(DrawAlone(*g, dbg)));
  dbg.Enabled = true;
  const OptColor col = g->Theme().HotspotOutline;
  const Image expected = Painted(*g, [&](Image& img) {
    // A polygon is outlined by its bounding box: x runs from 30.7 to 90 and y from 100 to 150.5,
    // giving 59.3 by 50.5. The label goes one pixel inside the corner and loses its fraction, so
    // 31.7 becomes 31.
    img.StrokeRect(30.7, 100, 59.3, 50.5, 1, *col);
    g->DrawText(img, "rug", 31, 101, col);
    // The hotspot without a label gets a box and no text, and the one without an area gets
    // neither, not even its label. Exits are outlined in the same way as hotspots.
    img.StrokeRect(200, 20, 30, 30, 1, *col);
    img.StrokeRect(280, 60, 40, 80, 1, *col);
    g->DrawText(img, "hall", 281, 61, col);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, dbg), expected));
  // Without a current scene there is nothing to outline, even though the overlay is still enabled.
  g->rt().scene.current.clear();
  EXPECT_TRUE(Blank(DrawAlone(*g, dbg)));
}

TEST(HotspotDebug, OutlinesTheHotspotsCharactersCarryWhereTheyStand) {
  LangScope en("en");
  auto g = MinimalGame();
  g->CharacterManager->Register(
      Character{.Name = "cat", .W = 20, .H = 10, .Hotspot = MakeHotspot({.Label = plain("cat")})});
  // The dog has a size but no hotspot, so it must leave no outline in the picture.
  g->CharacterManager->Register(Character{.Name = "dog", .W = 20, .H = 10});
  g->SceneManager->Set(
      Scene{.Name = "room",
            .Background = "room",
            .Actors = std::vector<SceneActor>{{"cat", {100, 60}}, {"dog", {30, 60}}}});
  g->rt().scene.current = "room";
  // Starting a scene would put its actors in place; here that is done by hand, since the overlay
  // outlines characters where they stand at the moment.
  placeActors(*g, "room");
  HotspotDebug dbg{.Name = "dbg", .Enabled = true};
  const OptColor col = g->Theme().HotspotOutline;
  const Image expected = Painted(*g, [&](Image& img) {
    // A character's position is the middle of its bottom edge: at (100, 60) with a size of 20 by
    // 10, the box starts at 100 - 20 / 2 = 90 and 60 - 10 = 50.
    img.StrokeRect(90, 50, 20, 10, 1, *col);
    g->DrawText(img, "cat", 91, 51, col);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, dbg), expected));
}

TEST(HotspotDebug, AHotspotWhosePropIsHiddenIsNotOutlined) {
  auto g = MinimalGame();
  // The hotspot is tied to the prop by its Prop field, and the prop is shown only while the flag
  // is set. The overlay must follow that condition, or it would mark a spot that cannot be
  // clicked.
  g->SceneManager->Set(
      Scene{.Name = "room",
            .Background = "room",
            .Hotspots = {Hotspot{.Name = "box", .Area = Rectangle{40, 40, 30, 30}, .Prop = "box"}},
            .Actors = std::vector<SceneActor>{},
            .Props = {Prop{.Name = "box",
                           .Picture = "room",
                           .At = {40, 40},
                           .W = 30,
                           .H = 30,
                           .When = Flag("box_shown")}}});
  g->rt().scene.current = "room";
  HotspotDebug dbg{.Name = "dbg", .Enabled = true};
  EXPECT_TRUE(Blank(DrawAlone(*g, dbg))) << "the box is hidden: a click finds nothing there";
  // Only the flag changes between the two drawings, so the outline that appears can come from
  // nothing else.
  g->State.SetFlag("box_shown");
  const OptColor col = g->Theme().HotspotOutline;
  EXPECT_TRUE(SameImage(DrawAlone(*g, dbg),
                        Painted(*g, [&](Image& img) { img.StrokeRect(40, 40, 30, 30, 1, *col); })));
}

TEST(KeyBinding, TakesF1BeforeTheOverlay) {
  auto g = MinimalGame();
  auto dbg = MakeWidget(HotspotDebug{.Name = "hotspot_debug"});
  g->WidgetManager->Register(dbg);
  // The binding is registered after the overlay and uses the same key. It must consume F1,
  // otherwise one press would both run the action and open the overlay.
  g->WidgetManager->Register(
      MakeWidget(KeyBinding{.Name = "help", .Key = Key::F1, .Do = SetFlag("help")}));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.Update(KeysDown({Key::F1}));
  // The key press queues the action; this further update gives it the chance to run and set the
  // flag.
  h.Update();
  EXPECT_TRUE(h.game().State.Flag("help"));
  EXPECT_FALSE(dbg->Enabled);
}

TEST(KeyBinding, UnusableBindingLeavesTheKeyBelow) {
  auto g = MinimalGame();
  auto dbg = MakeWidget(HotspotDebug{.Name = "hotspot_debug"});
  g->WidgetManager->Register(dbg);
  // One binding has a key but no action, the other an action but no key. Neither may consume input
  // or queue anything, so F1 still reaches the overlay underneath.
  g->WidgetManager->Register(MakeWidget(KeyBinding{.Name = "nothing", .Key = Key::F1}));
  g->WidgetManager->Register(MakeWidget(KeyBinding{.Name = "a", .Do = SetFlag("a")}));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.Update(KeysDown({Key::F1, Key::A}));
  h.Update();
  EXPECT_TRUE(dbg->Enabled);
  EXPECT_FALSE(h.game().State.Flag("a"));
  EXPECT_TRUE(h.game().rt().script.queue.empty());
}

TEST(KeyBinding, OfTwoBindingsForOneKeyTheLaterFires) {
  auto g = MinimalGame();
  // Both bindings want F5. The one registered later gets the key first and consumes it, so the
  // earlier one does not fire as well.
  g->WidgetManager->Register(
      MakeWidget(KeyBinding{.Name = "first", .Key = Key::F5, .Do = SetFlag("first")}));
  g->WidgetManager->Register(
      MakeWidget(KeyBinding{.Name = "second", .Key = Key::F5, .Do = SetFlag("second")}));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.Update(KeysDown({Key::F5}));
  h.Step(2);
  EXPECT_TRUE(h.game().State.Flag("second"));
  EXPECT_FALSE(h.game().State.Flag("first"));
}

TEST(KeyBinding, DuringScriptWaitsBehindTheRunningAction) {
  auto g = MinimalGame();
  g->WidgetManager->Register(MakeWidget(
      KeyBinding{.Name = "k", .Key = Key::F5, .Do = SetFlag("fired"), .DuringScript = true}));
  g->WidgetManager->Register(
      MakeWidget(KeyBinding{.Name = "idle", .Key = Key::F9, .Do = SetFlag("idle fired")}));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.game().Do(Wait(0.5));
  h.Update();
  ASSERT_TRUE(h.game().rt().script.runner);
  // Both keys arrive while the wait is running. The binding with DuringScript queues its action
  // behind the wait, while the other one drops the press.
  h.Update(KeysDown({Key::F5, Key::F9}));
  h.Step(5);
  EXPECT_FALSE(h.game().State.Flag("fired"));
  // These steps outlast the half-second wait, so the queued action has run by now. The F9 flag is
  // still unset, which shows that its press was discarded and not merely delayed.
  h.Step(40);
  EXPECT_TRUE(h.game().State.Flag("fired"));
  EXPECT_FALSE(h.game().State.Flag("idle fired"));
  // Idle, the binding without DuringScript fires too; holding a key does not repeat.
  h.Update(KeysDown({Key::F9}));
  h.Step(2);
  EXPECT_TRUE(h.game().State.Flag("idle fired"));
}

TEST(KeyBinding, DrawsNothing) {
  auto g = MinimalGame();
  KeyBinding k{.Name = "k", .Key = Key::F5, .Do = SetFlag("x")};
  EXPECT_TRUE(Blank(DrawAlone(*g, k)));
}

}  // namespace
}  // namespace tolvane
