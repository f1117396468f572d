#include "engine/explore/saves.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/commands.h"
#include "engine/explore/games.h"
#include "engine/play/player.h"
#include "engine/state/save.h"
#include "platform/sys/files.h"

namespace tolvane {
namespace {

using exploretest::en;

// A coin on the table opens the door to the hall, and at the machine there it wins. Variants:
// the hall renamed, the coin gone from the content, the table no longer giving it.
enum class change { None, HallRenamed, CoinRemoved, CoinNotGiven, FlagRenamed };

std::unique_ptr<Game> HallGame(change c) {
  auto g = testsupport::MinimalGame();
  const std::string hall = c == change::HallRenamed ? "gallery" : "hall";
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  const std::string taken = c == change::FlagRenamed ? "coin_found" : "coin_taken";
  Hotspot table = exploretest::spot("table", 10);
  if (c != change::CoinNotGiven) {
    table.OnTake = If(Not(Flag(taken)), Seq(Give("coin"), SetFlag(taken)));
  }
  Hotspot door = exploretest::spot("door", 160);
  door.OnUse = If(Flag(taken), GoTo(hall), Say("player", en("Shut.")));
  room.Hotspots = {table, door};
  g->SceneManager->Set(room);
  Scene h{.Name = hall, .Background = testsupport::kRoomAsset};
  Hotspot machine = exploretest::spot("machine", 60);
  machine.OnUseWith = {{"coin", Seq(TakeAway("coin"), ShowEnd(en("You win")))}};
  h.Hotspots = {machine};
  g->SceneManager->Register(h);
  if (c != change::CoinRemoved) {
    g->ItemManager->Register(Item{.Name = "coin", .Description = en("coin")});
  }
  return g;
}

std::string tempDir(const std::string& name) {
  const std::string d =
      JoinPath(testing::TempDir(), "saves-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(d);
  return d;
}

std::string readText(const std::string& path) {
  auto bytes = ReadFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<" + bytes.error().Text() + ">";
}

TEST(StateSaves, OneSavePerStateWithTheBytesASlotWouldHold) {
  const GameBuilder build = [] { return HallGame(change::None); };
  exploreResult r = Explore(build, exploreOptions{});
  ASSERT_FALSE(r.error);
  const std::string dir = tempDir("written");
  int written = 0;
  ASSERT_EQ(WriteStateSaves(build, r, dir, written), std::nullopt);
  EXPECT_EQ(written, static_cast<int>(r.states.size()));
  // The same state reached by playing, saved in a slot at the play mode's time.
  FixedClock clock(DefaultPlayClock());
  PlayResult played = Play(ParsePlayScript("idle\nuse take table\nidle\n").script, build, {});
  ASSERT_TRUE(played.ok());
  auto slot = prepareSave(*played.game, 1);
  ASSERT_TRUE(slot);
  bool found = false;
  for (int s = 0; s < written; ++s)
    found = found || readText(JoinPath(dir, StateSaveName(s))) == slot->text;
  EXPECT_TRUE(found) << slot->text;
}

TEST(StateSaves, CheckNamesWhatTheContentLostAndFindsAStrandedSave) {
  const GameBuilder before = [] { return HallGame(change::None); };
  exploreResult r = Explore(before, exploreOptions{});
  const std::string dir = tempDir("corpus");
  int written = 0;
  ASSERT_EQ(WriteStateSaves(before, r, dir, written), std::nullopt);
  // The first state, the coin taken, in the hall.
  ASSERT_EQ(written, 3);

  auto check = [&](change c) {
    auto out = CheckSaves([c] { return HallGame(c); }, dir, exploreOptions{});
    EXPECT_TRUE(out) << (out ? "" : out.error().Text());
    return out ? *out : std::vector<saveCheck>{};
  };
  for (const saveCheck& c : check(change::None)) EXPECT_TRUE(c.ok()) << c.file;

  auto renamed = check(change::HallRenamed);
  ASSERT_EQ(renamed.size(), 3u);
  EXPECT_EQ(renamed[2].missing, (std::vector<std::string>{"scene hall", "visited scene hall"}));
  EXPECT_TRUE(renamed[0].missing.empty());

  auto flag = check(change::FlagRenamed);
  EXPECT_EQ(flag[1].missing, (std::vector<std::string>{"flag coin_taken (read nowhere)"}));

  auto removed = check(change::CoinRemoved);
  EXPECT_EQ(removed[1].missing, (std::vector<std::string>{"item coin"}));

  // Nobody gives the coin any more: the fresh save can no longer be won; one holding it can.
  auto notGiven = check(change::CoinNotGiven);
  ASSERT_EQ(notGiven.size(), 3u);
  EXPECT_TRUE(notGiven[0].stranded);
  EXPECT_FALSE(notGiven[1].stranded);
  EXPECT_FALSE(notGiven[2].stranded);

  // The command says so per file and exits 1; a clean corpus exits 0.
  for (auto [c, status, says] : std::vector<std::tuple<change, int, std::string>>{
           {change::None, 0, "3 saves checked, 0 with problems"},
           {change::CoinNotGiven, 1, "state-1.json: no ending can be reached from it"},
           {change::HallRenamed, 1, "state-3.json: the content has no scene hall"}}) {
    testing::internal::CaptureStdout();
    const int st =
        CheckSavesCommand({.program = "game", .args = {dir}}, [c] { return HallGame(c); });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, status) << out;
    EXPECT_NE(out.find(says), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace tolvane
