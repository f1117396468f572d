#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/game.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

std::string freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("tolvane-action-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

TEST(LoadSlot, LaterChildrenRunThenTheLoadReplacesTheState) {
  const std::string dir = freshDir("load");
  auto game = testsupport::MinimalGame(Game{.SaveDir = dir});
  testsupport::AddProbe<testsupport::BareProbeWidget>(*game, "probe", nullptr);
  testsupport::Harness h(std::move(game));
  h.Start();
  h.Step(2);
  Game& g = h.game();
  g.State.SetFlag("saved");
  ASSERT_FALSE(g.Save(2).has_value());
  g.State.ClearFlag("saved");

  g.Do(Seq(LoadSlot(2), SetFlag("x"), Wait(1), SetFlag("y")));
  h.Update();
  EXPECT_TRUE(g.State.Flag("x"));
  EXPECT_FALSE(g.State.Flag("saved"));
  h.Update();
  // The load dropped the sequence with the rest of its children.
  EXPECT_FALSE(g.State.Flag("x"));
  EXPECT_TRUE(g.State.Flag("saved"));
  h.Step(90);
  EXPECT_FALSE(g.State.Flag("y"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tolvane
