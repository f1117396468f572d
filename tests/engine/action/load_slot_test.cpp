#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/game.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

std::string freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("tolvane-action-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

// A running game in dir whose slot 2 holds the flag "saved", which the game itself no longer has.
std::unique_ptr<testsupport::Harness> savedInSlot2(const std::string& dir) {
  auto game = testsupport::MinimalGame(Game{.SaveDir = dir});
  testsupport::AddProbe<testsupport::BareProbeWidget>(*game, "probe", nullptr);
  auto h = std::make_unique<testsupport::Harness>(std::move(game));
  h->Start();
  h->Step(2);
  Game& g = h->game();
  g.State.SetFlag("saved");
  EXPECT_FALSE(g.Save(2).has_value());
  g.State.ClearFlag("saved");
  return h;
}

TEST(LoadSlot, LaterChildrenRunThenTheLoadReplacesTheState) {
  const std::string dir = freshDir("load");
  auto hp = savedInSlot2(dir);
  testsupport::Harness& h = *hp;
  Game& g = h.game();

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

// What the load runs once it succeeded sees the loaded state; a failed load runs nothing, and a
// load requested later without one drops the earlier request's.
TEST(LoadSlot, ThenRunsAfterASuccessfulLoadOnly) {
  const std::string dir = freshDir("then");
  auto hp = savedInSlot2(dir);
  testsupport::Harness& h = *hp;
  Game& g = h.game();
  struct Case {
    const char* what;
    int slot;
    bool overridden;
    bool wantThen;
  };
  for (const Case& c : {Case{"loaded", 2, false, true}, Case{"no such slot", 7, false, false},
                        Case{"another load asked for", 2, true, false}}) {
    SCOPED_TRACE(c.what);
    g.State.ClearFlag("then");
    g.State.ClearFlag("sawSaved");
    g.Do(LoadSlot(c.slot,
                  If(Flag("saved"), Seq(SetFlag("then"), SetFlag("sawSaved")), SetFlag("then"))));
    h.Update();
    if (c.overridden) g.LoadLater(c.slot);
    h.Step(3);
    EXPECT_EQ(g.State.Flag("then"), c.wantThen);
    EXPECT_EQ(g.State.Flag("sawSaved"), c.wantThen) << "it runs on the loaded state";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tolvane
