#include <gtest/gtest.h>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"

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
  h.Step(600);
  Lang = oldLang;
  EXPECT_EQ(g.rt().hud.endCard, "Vége");
  EXPECT_NE(g.rt().script.runner, nullptr);
  EXPECT_FALSE(g.State.Flag("after"));
  EXPECT_EQ(g.rt().script.queue.size(), 1u);

  RunnerPtr held = g.rt().script.runner;
  g.Restart();
  h.Step(3);
  EXPECT_NE(g.rt().script.runner, held);
  EXPECT_EQ(g.rt().hud.endCard, "");
  EXPECT_FALSE(g.State.Flag("after"));  // dropped with the queue
}

}  // namespace
}  // namespace tolvane
