#include "engine/explore/search.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/explore/games.h"
#include "engine/explore/report.h"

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

TEST(ExploreSearch, CoinUsedUpOnTheWrongHotspotIsADeadEndWithItsShortestWayIn) {
  exploreResult r = Explore(CoinGame, {});
  ASSERT_FALSE(r.error) << r.error->Text();
  EXPECT_FALSE(r.truncated);
  ASSERT_EQ(r.endings.size(), 1u);
  EXPECT_EQ(r.endings[0].text, "You win");
  std::vector<exploreMove> win = PathTo(r, r.endings[0].from);
  win.push_back(r.endings[0].move);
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
  out.push_back(r.endings[0].move);
  EXPECT_EQ(scripts(out),
            (std::vector<std::string>{"use talk friend", "choose 1", "choose 1", "use use door"}));
  EXPECT_TRUE(r.deadEnds.empty());
  EXPECT_TRUE(r.seen.nodes.count({"chat", "more"}));
  EXPECT_FALSE(r.seen.nodes.count({"chat", "secret"}));
  // The Once choice is offered until it was taken; then "Bye" alone is left.
  int starts = 0;
  for (size_t s = 0; s < r.states.size(); ++s) {
    if (r.states[s].dialogNode != "chat/start") continue;
    ++starts;
    const bool asked = r.states[s].held.find("asked") != std::string::npos;
    bool second = false;
    for (const exploreEdge& e : r.edges) {
      second = second || (e.from == static_cast<int>(s) && e.move.Script() == "choose 2");
    }
    EXPECT_EQ(second, !asked) << r.states[s].held;
  }
  EXPECT_EQ(starts, 4);  // asked or not, gossip or not
}

TEST(ExploreSearch, EveryCombinationOfSwitchesIsAStateFoundByItsShortestWay) {
  exploreResult r = Explore(LampsGame, {.jobs = 3});
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.states.size(), 32u);
  for (const exploreNode& n : r.states) {
    // Breadth first: as many moves as lamps that are on.
    int on = 0;
    for (size_t at = n.held.find("lamp"); at != std::string::npos;
         at = n.held.find("lamp", at + 1)) {
      ++on;
    }
    EXPECT_EQ(n.depth, on) << n.held;
  }
  ASSERT_EQ(r.endings.size(), 1u);
  EXPECT_EQ(PathTo(r, r.endings[0].from).size(), 5u);
  EXPECT_TRUE(r.deadEnds.empty());
}

TEST(ExploreSearch, SameResultsWhateverTheNumberOfJobs) {
  for (auto build : {GameBuilder(CoinGame), GameBuilder(ChatGame), GameBuilder(LampsGame)}) {
    exploreResult one = Explore(build, {.jobs = 1});
    exploreResult many = Explore(build, {.jobs = 8});
    ASSERT_EQ(one.states.size(), many.states.size());
    for (size_t i = 0; i < one.states.size(); ++i) {
      EXPECT_EQ(one.states[i].key, many.states[i].key);
      EXPECT_EQ(one.states[i].parent, many.states[i].parent);
    }
    ASSERT_EQ(one.edges.size(), many.edges.size());
    for (size_t i = 0; i < one.edges.size(); ++i) {
      EXPECT_EQ(one.edges[i].from, many.edges[i].from);
      EXPECT_EQ(one.edges[i].to, many.edges[i].to);
      EXPECT_EQ(one.edges[i].move, many.edges[i].move);
    }
    EXPECT_EQ(one.moves, many.moves);
    EXPECT_EQ(one.deadEnds, many.deadEnds);
    EXPECT_EQ(one.seen.tried, many.seen.tried);
    EXPECT_EQ(one.seen.nodes, many.seen.nodes);
  }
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
  win.push_back(r.endings[0].move);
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
