#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/action/ticking.h"
#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

std::filesystem::path freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("tolvane-action-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

TEST(SaveSlot, WritesTheSlot) {
  auto dir = freshDir("save");
  auto g = testsupport::MinimalGame(Game{.SaveDir = dir.string()});
  g->State.SetFlag("before");
  testsupport::Ticker t(*g, SaveSlot(3));
  // Taken when it starts, written on a worker, done in the next update.
  EXPECT_EQ(t.Tick(), StatusRunning);
  g->State.SetFlag("after");
  EXPECT_EQ(t.Tick(), StatusDone);
  ASSERT_TRUE(std::filesystem::exists(slotPath(*g, 3)));
  ASSERT_EQ(g->Load(3), std::nullopt);
  EXPECT_TRUE(g->State.Flag("before"));
  EXPECT_FALSE(g->State.Flag("after"));
  std::filesystem::remove_all(dir);
}

TEST(SaveSlot, ASaveDroppedMidWriteIsStillWritten) {
  // As when the game quits, or a load drops the script, right after the save started.
  auto dir = freshDir("save-dropped");
  auto g = testsupport::MinimalGame(Game{.SaveDir = dir.string()});
  {
    testsupport::Ticker t(*g, SaveSlot(2));
    EXPECT_EQ(t.Tick(), StatusRunning);
  }
  EXPECT_EQ(g->Load(2), std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST(SaveSlot, FailureIsReportedAndLogged) {
  // A plain file where the save directory should be.
  auto blocker = freshDir("save-blocked");
  std::ofstream(blocker.string()) << "not a directory";
  auto g = testsupport::MinimalGame(Game{.SaveDir = blocker.string()});
  auto direct = g->Save(3);
  ASSERT_TRUE(direct.has_value());

  testsupport::DebugLogScope on;
  testsupport::StderrCapture err;
  testsupport::Ticker t(*g, SaveSlot(3));
  EXPECT_EQ(t.Tick(), StatusRunning);
  EXPECT_EQ(t.Tick(), StatusFailed);
  EXPECT_EQ(err.Text(), "[tolvane] saveSlot 3: " + direct->Text() + "\n");
  std::filesystem::remove(blocker);
}

}  // namespace
}  // namespace tolvane
