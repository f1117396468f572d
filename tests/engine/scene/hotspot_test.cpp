/*
 * Checks how a scene's hotspots are collected, cached, hit-tested and matched to verbs.
 * SceneHotspots joins a scene's own hotspots with those made from its exits and keeps the list by
 * scene name; HotspotAt searches that list for the current scene, so most tests register testRoom
 * and some also call SetCurrentScene. Several checks compare addresses, because callers may hold
 * pointers into the stored lists while scenes are added or replaced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/scene/scene.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"
#include "tests/support/internals.h"

using tolvane::testsupport::ExitHotspotCache;
using tolvane::testsupport::SetCurrentScene;

namespace tolvane {
namespace {

using testsupport::MinimalGame;

TEST(SceneTest, BackgroundAssetFallsBackToTheName) {
  EXPECT_EQ((Scene{.Name = "bedroom"}).BackgroundAsset(), "bedroom");
  EXPECT_EQ((Scene{.Name = "bedroom", .Background = "bg/bed"}).BackgroundAsset(), "bg/bed");
}

// A rectangle counts only if both width and height are positive. Otherwise it is dropped whole,
// position included: {5, 5, 100, 0} gives {0, 0, 320, 200}, not an area starting at 5, 5.
TEST(SceneAreaTest, UsesSceneRectOnlyWhenItHasArea) {
  struct Case {
    Rectangle rect, want;
  };
  const std::vector<Case> cases = {
      {{0, 24, 320, 176}, {0, 24, 320, 176}},
      {{0, 0, 0, 100}, {0, 0, 320, 200}},
      {{5, 5, 100, 0}, {0, 0, 320, 200}},
      {{5, 5, -10, 50}, {0, 0, 320, 200}},
      {{}, {0, 0, 320, 200}},
  };
  for (const auto& c : cases) {
    auto g = MinimalGame();
    g->SceneRect = c.rect;
    EXPECT_EQ(g->SceneArea(), c.want);
  }
}

// A scene with two overlapping hotspots, an area-less one listed first and an exit on the left.
Scene testRoom() {
  // Table covers 0 to 100 and lamp 50 to 150 on both axes, so they overlap from 50 to 100. On a
  // full 320 by 200 scene area the exit strip spans x 0 to 28 and y 16 to 191.2, partly under the
  // table. The hit-test points below depend on these numbers.
  return Scene{
      .Name = "hall",
      .Background = "room",
      .Hotspots = {Hotspot{.Name = "ghost"},
                   Hotspot{.Name = "table", .Area = Rectangle{0, 0, 100, 100}},
                   Hotspot{.Name = "lamp", .Area = Rectangle{50, 50, 100, 100}}},
      .Exits = {Exit{.To = "room", .Side = ExitLeft}},
      .Actors = std::vector<SceneActor>{},
  };
}

// The order matters beyond listing: HotspotAt takes the first match, so exits coming last lets a
// scene's own hotspots cover them.
TEST(SceneHotspotsTest, OwnHotspotsThenExitHotspots) {
  auto g = MinimalGame();
  g->SceneManager->Register(testRoom());
  const auto& hs = g->SceneHotspots("hall");
  ASSERT_EQ(hs.size(), 4u);
  EXPECT_EQ(hs[0].Name, "ghost");
  EXPECT_EQ(hs[1].Name, "table");
  EXPECT_EQ(hs[2].Name, "lamp");
  EXPECT_EQ(hs[3].Name, "exit:room");
  EXPECT_EQ(hs[3].Cursor, CursorExit);
}

TEST(SceneHotspotsTest, UnknownSceneYieldsNothingAndIsNotCached) {
  auto g = MinimalGame();
  EXPECT_TRUE(g->SceneHotspots("nowhere").empty());
  // The empty result must leave no entry under that name, or the cache would hold a list for a
  // scene that does not exist.
  EXPECT_EQ(ExitHotspotCache(*g).count("nowhere"), 0u);
  // Registered later, it is built then.
  g->SceneManager->Register(testRoom());
  EXPECT_EQ(g->SceneHotspots("hall").size(), 4u);
}

TEST(SceneHotspotsTest, BuiltOnceAndRebuiltWhenTheSceneIsReplaced) {
  auto g = MinimalGame();
  g->SceneManager->Register(testRoom());
  const auto& first = g->SceneHotspots("hall");
  // Kept as a raw pointer to detect the stored list moving, and read again after the scene has
  // been replaced.
  const Hotspot* table = &first[1];
  const ActionPtr travel = first[3].OnUse;
  // Other scenes built in between do not move the stored entries.
  for (int i = 0; i < 50; ++i) {
    // Fifty more entries make the cache grow; a container that relocates its elements would change
    // the address checked below.
    g->SceneManager->Register(Scene{.Name = "extra" + std::to_string(i)});
    g->SceneHotspots("extra" + std::to_string(i));
  }
  EXPECT_EQ(&g->SceneHotspots("hall")[1], table);
  EXPECT_EQ(g->SceneHotspots("hall")[3].OnUse, travel) << "the exit hotspot is not made again";

  Scene changed = testRoom();
  changed.Hotspots = {Hotspot{.Name = "other", .Area = Rectangle{0, 0, 10, 10}}};
  g->SceneManager->Set(changed);
  const auto& again = g->SceneHotspots("hall");
  // One own hotspot plus the exit. A stale cache entry would still give 4.
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].Name, "other");
  EXPECT_EQ(again[1].Name, "exit:room");
  // The table is no longer in the scene, so this reads the replaced list, which must not be freed
  // as soon as Set or the rebuild happens.
  EXPECT_EQ(table->Name, "table") << "a pointer of this update into the old list stays valid";
}

// The chest covers 110 to 130, so the same point 120, 120 moves from lamp to chest once the scene
// is replaced. No second SetCurrentScene is needed.
TEST(HotspotAtTest, ClicksFindTheHotspotsOfTheSceneRecordShown) {
  auto g = MinimalGame();
  g->SceneManager->Register(testRoom());
  SetCurrentScene(*g, "hall");
  ASSERT_NE(g->HotspotAt({120, 120}), nullptr);
  EXPECT_EQ(g->HotspotAt({120, 120})->Name, "lamp");
  Scene changed = testRoom();
  changed.Hotspots = {Hotspot{.Name = "chest", .Area = Rectangle{110, 110, 20, 20}}};
  g->SceneManager->Set(changed);
  ASSERT_NE(g->HotspotAt({120, 120}), nullptr);
  EXPECT_EQ(g->HotspotAt({120, 120})->Name, "chest");
  EXPECT_EQ(g->HotspotAt({75, 75}), nullptr) << "the old table is gone";
}

TEST(HotspotAtTest, HitTestOrder) {
  auto g = MinimalGame();
  g->SceneManager->Register(testRoom());
  SetCurrentScene(*g, "hall");
  struct Case {
    Point p;
    const char* want;  // null: nothing
  };
  // Edges are half open: at 100, 100 the table has already ended, leaving the lamp. At 5, 100 the
  // table has ended too, so the exit strip underneath is reached, while at 5, 50 the table still
  // covers it.
  const std::vector<Case> cases = {
      {{10, 10}, "table"},      // the area-less first hotspot is skipped
      {{75, 75}, "table"},      // overlap: the earlier hotspot wins
      {{120, 120}, "lamp"},     //
      {{5, 100}, "exit:room"},  // inside the left exit strip only
      {{5, 50}, "table"},       // a hotspot wins over an exit
      {{300, 5}, nullptr},      //
      {{100, 100}, "lamp"},     // right and bottom edges belong outside
  };
  for (const auto& c : cases) {
    const Hotspot* h = g->HotspotAt(c.p);
    // A miss is settled here, since the checks below dereference the hotspot and build a string
    // from want.
    if (!c.want) {
      EXPECT_EQ(h, nullptr) << c.p.X << "," << c.p.Y;
      continue;
    }
    ASSERT_NE(h, nullptr) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(h->Name, c.want) << c.p.X << "," << c.p.Y;
  }
  // The pointer is into the stored list and stays the same across calls.
  EXPECT_EQ(g->HotspotAt({120, 120}), &g->SceneHotspots("hall")[2]);
  // Both points lie in the lamp, so they must give the same object and not two equal copies.
  EXPECT_EQ(g->HotspotAt({120, 120}), g->HotspotAt({121, 121}));
}

// The point 10, 10 would hit the table if "hall" were current. Registering a scene does not make
// it current, so the lookup has no list to search.
TEST(HotspotAtTest, NothingBeforeTheWorldStarts) {
  auto g = MinimalGame();
  g->SceneManager->Register(testRoom());
  ASSERT_TRUE(View(*g).Scene().empty());
  EXPECT_EQ(g->HotspotAt({10, 10}), nullptr);
}

TEST(HotspotHandlerTest, NamedVerbsUseTheirFieldsOthersTheMap) {
  // Every action is a separate object, so comparing pointers shows exactly which field or map
  // entry handler() picked.
  const ActionPtr look = Wait(1), use = Wait(2), talk = Wait(3), take = Wait(4), give = Wait(5);
  const ActionPtr push = Wait(6), lookByMap = Wait(7);
  const Hotspot full{.Name = "h",
                     .OnLook = look,
                     .OnUse = use,
                     .OnTalk = talk,
                     .OnTake = take,
                     .OnGive = give,
                     .OnVerb = {{"push", push}}};
  const Hotspot mapOnly{.Name = "m", .OnVerb = {{"look", lookByMap}, {"push", push}}};
  const Hotspot bare{.Name = "b"};
  struct Case {
    const Hotspot* h;
    std::string verb;
    ActionPtr want;
  };
  // The five named verbs read only their own field: mapOnly has a "look" entry in OnVerb, yet it
  // is ignored. Other verbs are looked up in the map by exact spelling, so "Look" finds nothing,
  // and an unknown verb gives null.
  const std::vector<Case> cases = {
      {&full, "look", look},    {&full, "use", use},      {&full, "talk", talk},
      {&full, "take", take},    {&full, "give", give},    {&full, "push", push},
      {&full, "pull", nullptr}, {&full, "Look", nullptr}, {&mapOnly, "look", nullptr},
      {&mapOnly, "push", push}, {&bare, "push", nullptr}, {&bare, "use", nullptr},
      {&full, "", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(c.h->handler(c.verb), c.want) << c.h->Name << " " << c.verb;
}

}  // namespace
}  // namespace tolvane
