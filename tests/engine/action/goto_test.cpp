/*
 * Runs scene changes started from actions and checks when the room really changes. GoTo and Back
 * finish within the tick that runs them, while the switch itself comes updates later, behind a
 * fade. So the tests either update the whole game until the scene name changes, or tick the action
 * alone when nothing should start.
 */
#include <gtest/gtest.h>

#include "engine/action/ticking.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;

Harness twoRooms() {
  auto g = testsupport::MinimalGame();
  g->SceneManager->Register(Scene{.Name = "kitchen",
                                  .Background = testsupport::kRoomAsset,
                                  .Actors = std::vector<SceneActor>{}});
  testsupport::AddProbe<testsupport::BareProbeWidget>(*g, "probe", nullptr);
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  return h;
}

// Updates until the current scene is `name`; the number of updates, or -1 after 300.
int updatesUntilIn(Harness& h, const std::string& name) {
  // Counting starts at 1, so a result of 1 means the very first update switched the room.
  for (int i = 1; i <= 300; ++i) {
    h.Update();
    if (h.game().CurrentScene() == name) return i;
  }
  return -1;
}

TEST(GoTo, FinishesBeforeTheSwitchAndBackReturns) {
  Harness h = twoRooms();
  Game& g = h.game();
  g.Do(Seq(GoTo("kitchen"), SetFlag("went")));
  h.Update();
  // The sequence went on at once; the room changes only at the fade's midpoint.
  EXPECT_TRUE(g.State.Flag("went"));
  EXPECT_EQ(g.CurrentScene(), testsupport::kStartRoom);
  EXPECT_GT(updatesUntilIn(h, "kitchen"), 0);
  EXPECT_EQ(g.PreviousScene(), testsupport::kStartRoom);
  // The kitchen becomes current with half the fade still to come; these updates let it run out
  // before Back starts another.
  h.Step(120);

  g.Do(Back());
  // Above 1 rules out both the -1 of a room never reached and a switch without a fade on the first
  // update.
  EXPECT_GT(updatesUntilIn(h, testsupport::kStartRoom), 1);
}

TEST(GoTo, UnknownSceneChangesNothing) {
  Harness h = twoRooms();
  Game& g = h.game();
  // An unknown name still ends as done, not failed, so the log line is the trace to check; logging
  // and capture must both be in place before the tick.
  testsupport::DebugLogScope on;
  testsupport::StderrCapture err;
  testsupport::Ticker t(g, GoTo("nowhere"));
  EXPECT_EQ(t.Tick(), StatusDone);
  EXPECT_EQ(err.Text(), "[tolvane] changeScene: unknown \"nowhere\"\n");
  EXPECT_FALSE(View(g).Fading());
}

TEST(Back, WithoutPreviousSceneDoesNothing) {
  Harness h = twoRooms();
  Game& g = h.game();
  ASSERT_EQ(g.PreviousScene(), "");
  testsupport::Ticker t(g, Back());
  EXPECT_EQ(t.Tick(), StatusDone);
  EXPECT_FALSE(View(g).Fading());
}

}  // namespace
}  // namespace tolvane
