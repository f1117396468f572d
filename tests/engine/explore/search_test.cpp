#include "engine/explore/search.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/explore/games.h"
#include "engine/explore/report.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"

namespace tolvane {
namespace {

using exploretest::ChatGame;
using exploretest::CoinGame;
using exploretest::LampsGame;

std::vector<std::string> scripts(const std::vector<exploreMove>& moves) {
  std::vector<std::string> out;
  for (const exploreMove& m : moves) out.push_back(m.Script());
  return out;
}

std::vector<exploreDetail> details(const GameBuilder& build, const exploreResult& r) {
  auto d = DescribeStates(build, r);
  EXPECT_TRUE(d) << d.error().Text();
  return d ? *d : std::vector<exploreDetail>(r.states.size());
}

// Every edge as "from to move", in discovery order.
std::vector<std::string> edgeLines(const exploreResult& r) {
  std::vector<std::string> out;
  for (size_t i = 0; i < r.edges.size(); ++i) {
    const exploreEdge& e = r.edges[i];
    out.push_back(std::to_string(r.edgeFrom(i)) + " " + std::to_string(e.to) + " " +
                  std::to_string(static_cast<int>(e.kind())) + " " + r.moveList[e.move].Script());
  }
  return out;
}

TEST(ExploreSearch, CoinUsedUpOnTheWrongHotspotIsADeadEndWithItsShortestWayIn) {
  exploreResult r = Explore(CoinGame, {});
  ASSERT_FALSE(r.error) << r.error->Text();
  EXPECT_FALSE(r.truncated);
  ASSERT_EQ(r.endings.size(), 1u);
  EXPECT_EQ(r.endings[0].text, "You win");
  std::vector<exploreMove> win = PathTo(r, r.endings[0].from);
  win.push_back(r.moveList[r.endings[0].move]);
  EXPECT_EQ(scripts(win), (std::vector<std::string>{"use take table", "use coin machine"}));

  ASSERT_EQ(r.deadEnds.size(), 1u);
  const int d = r.deadEnds[0];
  EXPECT_EQ(scripts(PathTo(r, d)), (std::vector<std::string>{"use take table", "use coin bin"}));
  EXPECT_FALSE(r.states[d].stuck);
  // Start, coin held, coin gone; the start and the coin held can still win.
  ASSERT_EQ(r.states.size(), 3u);
  EXPECT_FALSE(r.dead[0]);
  EXPECT_TRUE(r.dead[d]);
}

TEST(ExploreSearch, ChoicesAndLinesArePlayedAndOnceChoicesMakeNewStatesOnlyOnce) {
  exploreResult r = Explore(ChatGame, {});
  ASSERT_FALSE(r.error) << r.error->Text();
  ASSERT_EQ(r.endings.size(), 1u);
  std::vector<exploreMove> out = PathTo(r, r.endings[0].from);
  out.push_back(r.moveList[r.endings[0].move]);
  EXPECT_EQ(scripts(out),
            (std::vector<std::string>{"use talk friend", "choose 1", "choose 1", "use use door"}));
  EXPECT_TRUE(r.deadEnds.empty());
  EXPECT_TRUE(r.seen.nodes.count({"chat", "more"}));
  EXPECT_FALSE(r.seen.nodes.count({"chat", "secret"}));
  // The Once choice is offered until it was taken; then "Bye" alone is left.
  const std::vector<exploreDetail> d = details(ChatGame, r);
  int starts = 0;
  for (size_t s = 0; s < r.states.size(); ++s) {
    if (d[s].dialogNode != "chat/start") continue;
    ++starts;
    const bool asked = d[s].held.find("asked") != std::string::npos;
    bool second = false;
    for (size_t i = r.edgeStart[s]; i < r.edgeStart[s + 1]; ++i) {
      second = second || r.moveList[r.edges[i].move].Script() == "choose 2";
    }
    EXPECT_EQ(second, !asked) << d[s].held;
  }
  EXPECT_EQ(starts, 4);  // asked or not, gossip or not
}

TEST(ExploreSearch, EveryCombinationOfSwitchesIsAStateFoundByItsShortestWay) {
  exploreResult r = Explore(LampsGame, {.jobs = 3});
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.states.size(), 32u);
  const std::vector<exploreDetail> d = details(LampsGame, r);
  std::set<std::string> keys;
  for (size_t s = 0; s < r.states.size(); ++s) {
    // Breadth first: as many moves as lamps that are on.
    int on = 0;
    for (size_t at = d[s].held.find("lamp"); at != std::string::npos;
         at = d[s].held.find("lamp", at + 1)) {
      ++on;
    }
    EXPECT_EQ(r.depth(static_cast<int>(s)), on) << d[s].held;
    EXPECT_EQ(static_cast<int>(PathTo(r, static_cast<int>(s)).size()), on);
    // Entered again, each state is the one its fingerprint names.
    EXPECT_EQ(fingerprintOf(d[s].key), r.states[s].fp) << d[s].held;
    keys.insert(d[s].key);
  }
  EXPECT_EQ(keys.size(), 32u);
  // Each lamp switched from each state, and each edge found back from its number.
  ASSERT_EQ(r.edges.size(), 32u * 5 + 1);
  for (size_t st = 0; st < r.states.size(); ++st) {
    for (size_t i = r.edgeStart[st]; i < r.edgeStart[st + 1]; ++i) {
      EXPECT_EQ(r.edgeFrom(i), static_cast<int>(st));
    }
  }
  ASSERT_EQ(r.endings.size(), 1u);
  EXPECT_EQ(PathTo(r, r.endings[0].from).size(), 5u);
  EXPECT_TRUE(r.deadEnds.empty());
}

TEST(ExploreSearch, SameResultsWhateverTheNumberOfJobs) {
  // Eight lamps: levels wide enough that all eight workers take part.
  const GameBuilder lamps8 = [] { return exploretest::LampsGameOf(8); };
  for (auto build :
       {GameBuilder(CoinGame), GameBuilder(ChatGame), GameBuilder(LampsGame), lamps8}) {
    exploreResult one = Explore(build, {.jobs = 1});
    exploreResult many = Explore(build, {.jobs = 8});
    ASSERT_EQ(one.states.size(), many.states.size());
    for (size_t i = 0; i < one.states.size(); ++i) {
      EXPECT_EQ(one.states[i].fp, many.states[i].fp);
      EXPECT_EQ(one.states[i].parent, many.states[i].parent);
    }
    EXPECT_EQ(edgeLines(one), edgeLines(many));
    EXPECT_EQ(one.moves, many.moves);
    EXPECT_EQ(one.deadEnds, many.deadEnds);
    EXPECT_EQ(one.seen.tried, many.seen.tried);
    EXPECT_EQ(one.seen.nodes, many.seen.nodes);
  }
}

TEST(ExploreSearch, StateSetSpilledToDiskGivesTheSameResults) {
  auto build = [] { return exploretest::LampsGameOf(7); };
  exploreResult plain = Explore(build, {.jobs = 2});
  ASSERT_FALSE(plain.error);
  EXPECT_EQ(plain.spills, 0);
  // A budget of one byte sends the set to disk every dozen states; the runs are merged on the way.
  exploreResult spilled = Explore(build, {.jobs = 3, .memoryBytes = 1});
  ASSERT_FALSE(spilled.error) << spilled.error->Text();
  EXPECT_GT(spilled.spills, 0);
  ASSERT_EQ(spilled.states.size(), 128u);
  ASSERT_EQ(plain.states.size(), spilled.states.size());
  for (size_t i = 0; i < plain.states.size(); ++i) {
    EXPECT_EQ(plain.states[i].fp, spilled.states[i].fp);
    EXPECT_EQ(plain.states[i].parent, spilled.states[i].parent);
  }
  EXPECT_EQ(edgeLines(plain), edgeLines(spilled));
  EXPECT_EQ(plain.deadEnds, spilled.deadEnds);
  ASSERT_EQ(spilled.endings.size(), 1u);
}

// A switch powers an alarm by a trigger; the lamp opens the hatch only once the alarm rings, and
// the hatch is the way out. The lamp reads nothing the switch writes, yet the switch changes what
// it does: through the trigger, which reads the switch's flag.
std::unique_ptr<Game> alarmGame() {
  auto g = testsupport::MinimalGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  Hotspot sw = exploretest::spot("switch", 10);
  sw.OnUse = If(Not(Flag("power")), Seq(SetFlag("power"), Say("player", exploretest::en("Hm."))));
  Hotspot lamp = exploretest::spot("lamp", 60);
  lamp.OnUse = If(Flag("alarm"), SetFlag("hatch"));
  Hotspot hatch = exploretest::spot("hatch", 110);
  hatch.OnUse = If(Flag("hatch"), ShowEnd(exploretest::en("Caught")));
  room.Hotspots = {sw, lamp, hatch};
  room.Triggers = {Trigger{.Name = "alarm", .When = Flag("power"), .Do = SetFlag("alarm")}};
  g->SceneManager->Set(room);
  return g;
}

// The lock opens to the key from under the mat while the vase is whole, and the door is the way
// out once it is open: the lock's answer depends on both other moves, and breaking the vase is a
// dead end.
std::unique_ptr<Game> vaseGame() {
  auto g = testsupport::MinimalGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  Hotspot mat = exploretest::spot("mat", 10);
  mat.OnTake = SetFlag("key");
  Hotspot vase = exploretest::spot("vase", 60);
  vase.OnTake = Seq(SetFlag("broken"), Say("player", exploretest::en("Oops.")));
  Hotspot lock = exploretest::spot("lock", 110);
  lock.OnUse = If(And(Flag("key"), Not(Flag("broken"))), SetFlag("open"));
  Hotspot door = exploretest::spot("door", 160);
  door.OnUse = If(Flag("open"), ShowEnd(exploretest::en("Out")));
  room.Hotspots = {mat, vase, lock, door};
  g->SceneManager->Set(room);
  return g;
}

// The coin opens the door only once the lamp is lit, through the game's UseWithFail, which
// looks at the flag itself: nothing the coin's move queues while it is dark tells of it.
std::unique_ptr<Game> darkDoorGame() {
  auto g = testsupport::MinimalGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  Hotspot table = exploretest::spot("table", 10);
  table.OnTake = If(Not(Flag("coin_taken")), Seq(Give("coin"), SetFlag("coin_taken")));
  Hotspot lamp = exploretest::spot("lamp", 60);
  lamp.OnUse = Seq(SetFlag("lit"), Say("player", exploretest::en("Light.")));
  Hotspot door = exploretest::spot("door", 110);
  room.Hotspots = {table, lamp, door};
  g->SceneManager->Set(room);
  g->ItemManager->Register(Item{.Name = "coin", .Description = exploretest::en("coin")});
  Game* game = g.get();
  g->UseWithFail = [game](const std::string&, const Hotspot& h) -> ActionPtr {
    if (h.Name == "door" && game->State.Flag("lit")) return ShowEnd(exploretest::en("Open"));
    return Say("player", exploretest::en("No."));
  };
  return g;
}

TEST(ExploreSearch, ReductionKeepsEveryStateEdgeEndingAndDeadEnd) {
  struct Case {
    const char* name;
    GameBuilder build;
    bool fewer;  // moves that change nothing get skipped
  };
  const Case cases[] = {
      {"lamps", [] { return exploretest::LampsGameOf(6); }, true},
      {"alarm through a trigger", alarmGame, true},
      {"the game's own answer to an item", darkDoorGame, true},
      {"vase and key", vaseGame, true},
      {"coin", CoinGame, false},
      {"dialog", ChatGame, false},
  };
  for (const Case& c : cases) {
    for (int jobs : {1, 3}) {
      exploreResult full = Explore(c.build, {.jobs = jobs});
      exploreResult reduced = Explore(c.build, {.jobs = jobs, .reduce = true});
      ASSERT_FALSE(full.error || reduced.error) << c.name;
      EXPECT_TRUE(reduced.reduced);
      ASSERT_EQ(full.states.size(), reduced.states.size()) << c.name;
      for (size_t i = 0; i < full.states.size(); ++i) {
        EXPECT_EQ(full.states[i].fp, reduced.states[i].fp) << c.name;
        EXPECT_EQ(full.states[i].parent, reduced.states[i].parent) << c.name;
      }
      EXPECT_EQ(edgeLines(full), edgeLines(reduced)) << c.name;
      EXPECT_EQ(full.deadEnds, reduced.deadEnds) << c.name;
      ASSERT_EQ(full.endings.size(), reduced.endings.size()) << c.name;
      for (size_t k = 0; k < full.endings.size(); ++k) {
        EXPECT_EQ(full.endings[k].text, reduced.endings[k].text) << c.name;
        EXPECT_EQ(full.endings[k].ways, reduced.endings[k].ways) << c.name;
      }
      EXPECT_EQ(full.seen.tried, reduced.seen.tried) << c.name;
      EXPECT_EQ(full.seen.answered, reduced.seen.answered) << c.name;
      if (c.fewer) {
        EXPECT_LT(reduced.moves, full.moves) << c.name;
      } else {
        EXPECT_LE(reduced.moves, full.moves) << c.name;
      }
    }
  }
  // The way out past the alarm is found at all.
  exploreResult alarm = Explore(alarmGame, {.reduce = true});
  ASSERT_EQ(alarm.endings.size(), 1u);
  EXPECT_EQ(alarm.endings[0].text, "Caught");
}

TEST(ExploreSearch, WalksAndFadesAreSkippedToTheirEnd) {
  exploreResult r = Explore(exploretest::WalkGame, {});
  ASSERT_FALSE(r.error) << r.error->Text();
  ASSERT_EQ(r.endings.size(), 1u);
  std::vector<exploreMove> out = PathTo(r, r.endings[0].from);
  out.push_back(r.moveList[r.endings[0].move]);
  EXPECT_EQ(scripts(out),
            (std::vector<std::string>{"use use rope", "use use door", "use use window"}));
  // Played, the walk to the rope alone takes 270 updates.
  EXPECT_LT(r.updates, 200) << r.updates;
}

TEST(ExploreSearch, StateBoundIsReportedAndUnexploredStatesAreNotCalledDeadEnds) {
  exploreResult r = Explore(CoinGame, {.maxStates = 2});
  ASSERT_FALSE(r.error);
  EXPECT_TRUE(r.truncated);
  EXPECT_EQ(r.states.size(), 2u);
  EXPECT_TRUE(r.deadEnds.empty());
}

TEST(ExploreSearch, MoveThatNeverGivesControlBackIsADeadEnd) {
  auto build = [] {
    auto g = CoinGame();
    Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
    room.Hotspots[0].OnUse = Wait(1e9);
    g->SceneManager->Set(room);
    return g;
  };
  exploreResult r = Explore(build, {.settleLimit = 600});
  ASSERT_FALSE(r.error);
  // One way in from each state; the first is from the start.
  std::vector<std::vector<std::string>> stuck;
  for (int d : r.deadEnds) {
    if (r.states[d].stuck) stuck.push_back(scripts(PathTo(r, d)));
  }
  ASSERT_EQ(stuck.size(), 2u);
  EXPECT_EQ(stuck[0], std::vector<std::string>{"use use table"});
  EXPECT_EQ(stuck[1], (std::vector<std::string>{"use take table", "use use table"}));
}

TEST(ExploreSearch, GameThatDoesNotValidateIsAnError) {
  auto build = [] {
    auto g = CoinGame();
    g->StartScene = "nowhere";
    return g;
  };
  exploreResult r = Explore(build, {});
  ASSERT_TRUE(r.error);
  EXPECT_NE(r.error->Text().find("nowhere"), std::string::npos) << r.error->Text();
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

using namespace exploretest;

TEST(ExploreSearch, WalksToThingsCombinesItemsAndClicksCharacters) {
  exploreResult r = Explore(WorkshopGame, {});
  ASSERT_FALSE(r.error) << r.error->Text();
  ASSERT_EQ(r.endings.size(), 1u);
  std::vector<exploreMove> win = PathTo(r, r.endings[0].from);
  win.push_back(r.moveList[r.endings[0].move]);
  EXPECT_EQ(scripts(win),
            (std::vector<std::string>{"use take bench", "use hook rope", "use grapple crow"}));
  EXPECT_TRUE(r.deadEnds.empty());
  EXPECT_EQ(r.seen.walkedTo, (std::set<std::string>{"room/bench", "room/crow"}));
  EXPECT_EQ(r.seen.carried, (std::set<std::string>{"room/crow"}));
  // Items in name order: the hook held on the rope finds the rope's entry for it.
  EXPECT_EQ(r.seen.combined, (std::set<std::string>{"hook + rope", "rope + hook"}));

  // The ending's script replays the walks and the combination through the play runner's path.
  bool ended = false;
  std::string last;
  ScriptLines(WorkshopGame, win, ended, last);
  EXPECT_TRUE(ended);

  exploreReport rep = BuildReport(WorkshopGame, r);
  EXPECT_NE(rep.summary.find("walked to, then acted on: room/bench, room/crow"), std::string::npos)
      << rep.summary;
  EXPECT_NE(rep.summary.find("items combined with success: hook + rope, rope + hook"),
            std::string::npos);
}

TEST(ExploreSearch, AGameWithoutTheNewMechanicsListsNoneOfThem) {
  exploreResult r = Explore(CoinGame, {});
  exploreReport rep = BuildReport(CoinGame, r);
  EXPECT_EQ(rep.summary.find("moves beyond"), std::string::npos);
  EXPECT_TRUE(r.seen.walkedTo.empty() && r.seen.carried.empty() && r.seen.combined.empty());
}

}  // namespace
}  // namespace tolvane
