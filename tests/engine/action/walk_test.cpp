#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;

// The start room with the player "hero" standing at (50, 150) on a floor covering the screen.
Harness heroInRoom() {
  auto g = testsupport::MinimalGame(Game{.Player = "hero"});
  g->CharacterManager->Register(Character{.Name = "hero", .Speed = 60});
  g->SceneManager->Set(Scene{.Name = testsupport::kStartRoom,
                             .Background = testsupport::kRoomAsset,
                             .Walkboxes = std::vector<Polygon>{PolyRect(0, 0, 320, 200)},
                             .Actors = std::vector<SceneActor>{{"hero", {50, 150}}}});
  testsupport::AddProbe<testsupport::BareProbeWidget>(*g, "probe", nullptr);
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  return h;
}

TEST(Walk, PlacedCharacterFinishesOnTheSecondTickAtTheEarliest) {
  Harness h = heroInRoom();
  Game& g = h.game();
  ASSERT_TRUE(View(g).HasCharacter("hero"));
  // Walking to where it already stands still takes the characters' step to stop.
  g.Do(Seq(Walk("hero", {50, 150}), SetFlag("walked")));
  h.Update();
  EXPECT_FALSE(g.State.Flag("walked"));
  h.Update();
  EXPECT_TRUE(g.State.Flag("walked"));
}

TEST(Walk, FinishesWhenTheCharacterArrives) {
  Harness h = heroInRoom();
  Game& g = h.game();
  // 30 pixels at 60 px/s: half a second of walking.
  g.Do(Seq(Walk("hero", {80, 150}), SetFlag("walked")));
  int updates = 0;
  while (!g.State.Flag("walked") && updates < 200) {
    h.Update();
    ++updates;
  }
  EXPECT_GE(updates, 30);
  EXPECT_LE(updates, 33);
  EXPECT_EQ(View(g).CharacterAt("hero"), (Point{80, 150}));
}

TEST(Walk, CharacterNotInTheWorldFinishesAtOnce) {
  Harness h = heroInRoom();
  Game& g = h.game();
  g.Do(Seq(Walk("ghost", {80, 150}), SetFlag("walked")));
  h.Update();
  EXPECT_TRUE(g.State.Flag("walked"));
}

}  // namespace
}  // namespace tolvane
