/*
 * Checks that the end card, once shown, keeps its script running and holds back the actions queued
 * behind it until the game restarts. It runs through Harness updates, as queue and restart belong
 * to the game.
 */
#include <gtest/gtest.h>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/internals.h"

using tolvane::testsupport::ScriptRunner;

namespace tolvane {
namespace {

TEST(ShowEnd, ShowsTheCardAndHoldsTheSlotUntilRestart) {
  auto game = testsupport::MinimalGame();
  testsupport::AddProbe<testsupport::BareProbeWidget>(*game, "probe", nullptr);
  testsupport::Harness h(std::move(game));
  h.Start();
  h.Step(2);
  Game& g = h.game();
  const std::string oldLang = Lang;
  Lang = "hu";
  g.Do(ShowEnd(Text{{"en", "The end"}, {"hu", "Vége"}}));
  g.Do(SetFlag("after"));
  // Many updates pass so that a card ending on a timer would be noticed; the flag action must
  // still be the one entry waiting.
  h.Step(600);
  Lang = oldLang;
  EXPECT_EQ(View(g).EndCard(), "Vége");
  EXPECT_TRUE(View(g).ScriptRunning());
  EXPECT_FALSE(g.State.Flag("after"));
  EXPECT_EQ(View(g).Queued(), 1u);

  RunnerPtr held = ScriptRunner(g);
  g.Restart();
  h.Step(3);
  EXPECT_NE(ScriptRunner(g), held);
  EXPECT_EQ(View(g).EndCard(), "");
  EXPECT_FALSE(g.State.Flag("after"));  // dropped with the queue
}

}  // namespace
}  // namespace tolvane
