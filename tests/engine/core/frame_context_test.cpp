// The frame context and the triggers read the registered scene in place: a scene replaced with
// Set during an update is what every later read in that update sees, and the old record being
// freed under a reader is caught by the sanitizer build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/queue.h"
#include "engine/core/game.h"
#include "engine/scene/scene.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"

using tolvane::testsupport::SetCurrentScene;

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::kRoomAsset;
using testsupport::kStartRoom;
using testsupport::MinimalGame;
using testsupport::When;

Scene room(const std::string& title, std::vector<Trigger> triggers = {}) {
  return Scene{.Name = kStartRoom,
               .Title = plain(title),
               .Background = kRoomAsset,
               .Triggers = std::move(triggers),
               .Actors = std::vector<SceneActor>{}};
}

std::string titleOf(const Ctx& c) {
  return c.Scene ? c.Scene->Title.String() : "none";
}

TEST(FrameContextTest, ActionTriggersAndWidgetsSeeTheSceneReplacedInTheSameUpdate) {
  auto g = MinimalGame();
  g->SceneManager->Set(room("old"));
  std::vector<std::string> seen;
  // A widget whose visibility test reads the context: it runs in the update's widget pass (when
  // no action runs) and in every draw.
  auto probe = testsupport::AddProbe(*g, "probe", nullptr, LayerHUD, false, When([&](Ctx& c) {
    seen.push_back("widget " + titleOf(c));
    return true;
  }));
  Harness h(std::move(g));
  h.Start();
  Game& game = h.game();
  h.Update();
  seen.clear();

  game.Do(Custom([&](Ctx& c) {
    seen.push_back("action " + titleOf(c));
    const Scene& before = *c.Scene;
    c.Game->SceneManager->Set(room("new"));
    seen.push_back("action " + titleOf(c));
    seen.push_back("held " + before.Title.String());  // the reference names the registry entry
    return StatusDone;
  }));
  h.Update();
  h.Draw();
  EXPECT_EQ(seen, (std::vector<std::string>{"action old", "action new", "held new", "widget new"}));

  // Within one evaluation of the triggers: the first condition replaces the scene, and the list
  // it is part of goes on with the new scene's second trigger, not the old one's.
  seen.clear();
  bool oldSecondRan = false;
  game.SceneManager->Set(
      room("before triggers",
           {Trigger{.Name = "replace", .When = When([&](Ctx& c) {
                                         seen.push_back("trigger " + titleOf(c));
                                         c.Game->SceneManager->Set(room(
                                             "after triggers",
                                             {Trigger{.Name = "replace",
                                                      .When = When([](Ctx&) { return false; })},
                                              Trigger{.Name = "second",
                                                      .When = When([&](Ctx& c2) {
                                                        seen.push_back("trigger " + titleOf(c2));
                                                        return true;
                                                      }),
                                                      .Do = Custom([](Ctx& c3) {
                                                        c3.Game->State.SetFlag("second fired");
                                                        return StatusDone;
                                                      })}}));
                                         return false;
                                       })},
            Trigger{.Name = "second", .When = When([&](Ctx&) { return oldSecondRan = true; })}}));
  h.Update();
  EXPECT_EQ(seen, (std::vector<std::string>{"trigger before triggers", "trigger after triggers",
                                            "widget after triggers"}));
  EXPECT_FALSE(oldSecondRan);
  h.Update();  // the new scene's trigger queued its action, which runs now
  EXPECT_TRUE(game.State.Flag("second fired"));
  EXPECT_GT(probe->ticks, 0);
}

TEST(FrameContextTest, TheRunningActionFollowsASceneSwitchWithinItsTick) {
  auto g = MinimalGame();
  g->SceneManager->Register(
      Scene{.Name = "hall", .Title = plain("Hall"), .Background = kRoomAsset});
  Harness h(std::move(g));
  h.Start();
  h.Update();
  std::vector<std::string> seen;
  h.game().Do(Custom([&](Ctx& c) {
    seen.push_back(c.Scene->Name);
    SetCurrentScene(*c.Game, "hall");
    seen.push_back(c.Scene->Name);
    SetCurrentScene(*c.Game, "");
    seen.push_back(c.Scene ? "scene" : "no scene");
    SetCurrentScene(*c.Game, kStartRoom);
    return StatusDone;
  }));
  h.Update();
  EXPECT_EQ(seen, (std::vector<std::string>{kStartRoom, "hall", "no scene"}));
}

TEST(FrameContextTest, AContextBuiltByHandKeepsTheSceneGivenToIt) {
  Ctx c;
  EXPECT_FALSE(c.Scene);
  c.Scene = room("given");
  ASSERT_TRUE(c.Scene);
  const Ctx copy = c;
  c.Scene.reset();
  EXPECT_FALSE(c.Scene);
  EXPECT_EQ(titleOf(copy), "given");
}

}  // namespace
}  // namespace tolvane
