/*
 * Checks the search that finds a way to a wanted situation in a game. ParseGoto turns text such as
 * "item:coin,flag:coin_taken" into facts, and FindRoute explores the game until they hold
 * together, returning the moves and the script lines that replay them. The tests play those lines
 * on a fresh game, compare the search with a full Explore, and run the commands for their exit
 * codes. Games are passed as builders, so a replay starts from a new game rather than the searched
 * one.
 */
#include "engine/explore/goto.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/app/commands.h"
#include "engine/core/view.h"
#include "engine/explore/games.h"
#include "engine/explore/search.h"
#include "engine/play/player.h"
#include "platform/sys/files.h"

namespace tolvane {
namespace {

using exploretest::ChatGame;
using exploretest::CoinGame;
using exploretest::en;

// The coin game with a counter: taking the coin counts it, a hall behind the machine's door.
std::unique_ptr<Game> CountedCoinGame() {
  auto g = CoinGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  // Hotspots[0] is the table, by the order in CoinGame. The flag still guards the coin, so it can
  // be taken only once.
  room.Hotspots[0].OnTake =
      If(Not(Flag("coin_taken")), Seq(Give("coin"), SetFlag("coin_taken"), SetVar("coins", 1)));
  Hotspot door = exploretest::spot("door", 160);
  door.OnUse = If(Flag("coin_taken"), GoTo("hall"), Say("player", en("Shut.")));
  room.Hotspots.push_back(door);
  // The scene was edited as a local copy; the game sees the new door only after this call.
  g->SceneManager->Set(room);
  g->SceneManager->Register(Scene{.Name = "hall", .Background = testsupport::kRoomAsset});
  return g;
}

// Plays the route on a fresh game as GAME --goto does and returns the game where it ends.
std::unique_ptr<Game> played(const GameBuilder& build, const gotoRoute& route) {
  // The script parser takes one text, so the lines are joined with a newline after each. The
  // expectations here do not stop the test, which is why the caller checks the returned game for
  // null.
  std::string text;
  for (const std::string& l : route.lines) text += l + "\n";
  ParsedPlayScript p = ParsePlayScript(text);
  EXPECT_TRUE(p.ok()) << text;
  PlayResult r = Play(p.script, build, PlayOptions{});
  EXPECT_TRUE(r.ok()) << (r.failures.empty() ? "" : r.failures[0]);
  return std::move(r.game);
}

TEST(Goto, EachKindOfFactIsReachedByTheShortestRouteAndHoldsWhenPlayed) {
  struct Case {
    GameBuilder build;
    std::string where;
    size_t moves;
  };
  // The last number counts player moves, not ticks. For "scene:hall" they are taking the coin,
  // which sets coin_taken, and using the door. Facts that already hold at the start need 0 moves,
  // and that empty route must still play.
  const Case cases[] = {
      {CountedCoinGame, "item:coin", 1},
      {CountedCoinGame, "flag:coin_taken", 1},
      {CountedCoinGame, "var:coins=1", 1},
      {CountedCoinGame, "scene:hall", 2},
      // Binned: taken, then thrown away.
      {CountedCoinGame, "no-item:coin,flag:coin_taken", 2},
      {CountedCoinGame, "no-flag:coin_taken,scene:room", 0},
      {CountedCoinGame, "ending", 2},
      // Through the dialog: talk, ask (the Once choice), and the node that follows.
      {ChatGame, "dialog:chat/more", 2},
      {ChatGame, "dialog:chat", 1},
      {ChatGame, "flag:asked,no-flag:gossip", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    auto facts = ParseGoto(c.where);
    ASSERT_TRUE(facts) << facts.error().Text();
    auto route = FindRoute(c.build, *facts, 2);
    ASSERT_TRUE(route) << route.error().Text();
    EXPECT_EQ(route->moves.size(), c.moves);
    auto g = played(c.build, *route);
    ASSERT_TRUE(g);
    // The search's word is not enough: each fact is checked again in the game that the printed
    // script produced.
    for (const gotoFact& f : *facts) {
      EXPECT_TRUE(GotoFactHolds(*g, f)) << f.text;
    }
    EXPECT_EQ(route->ended, c.where == "ending");
  }
}

// State numbers in the text count from 1 and the explorer's list from 0, so "state:4" must give
// the path to index 3, whether one thread searches or three.
TEST(Goto, StateNumberIsTheExplorersAndTheSameForEveryJobCount) {
  exploreResult all = Explore(ChatGame, exploreOptions{});
  ASSERT_FALSE(all.error);
  // Guards index 3, used below.
  ASSERT_GE(all.states.size(), 4u);
  auto details = DescribeStates(ChatGame, all);
  ASSERT_TRUE(details);
  for (int jobs : {1, 3}) {
    auto route = FindRoute(ChatGame, *ParseGoto("state:4"), jobs);
    ASSERT_TRUE(route) << route.error().Text();
    EXPECT_EQ(route->moves, PathTo(all, 3));
  }
  auto beyond = FindRoute(ChatGame, *ParseGoto("state:999"), 1);
  ASSERT_FALSE(beyond);
  // The message gives the total number of states, which must match the full exploration.
  EXPECT_NE(beyond.error().Text().find("has " + std::to_string(all.states.size()) + " states"),
            std::string::npos)
      << beyond.error().Text();
}

// A search that stops early must produce a prefix of the full one, state by state in the same
// order, even with four threads. Otherwise state numbers would depend on where a search stopped.
TEST(Goto, StoppingSearchFindsTheSameStatesAsTheFullOneUpToTheStop) {
  exploreResult all = Explore(exploretest::LampsGame, exploreOptions{});
  for (int jobs : {1, 4}) {
    exploreOptions opt;
    opt.jobs = jobs;
    opt.wanted = 1;
    // Returns 1, the wanted value, once both lamps are on. All lamps start off and each takes one
    // use, hence the path of two moves below.
    opt.facts = [](const Game& g) -> uint64_t {
      return View(g).Flag("lamp2") && View(g).Flag("lamp4") ? 1 : 0;
    };
    exploreResult r = Explore(exploretest::LampsGame, opt);
    ASSERT_TRUE(r.stopped());
    // Shows that the search really stopped early, and keeps the index into the full list below in
    // range.
    ASSERT_LT(r.states.size(), all.states.size());
    for (size_t i = 0; i < r.states.size(); ++i) EXPECT_EQ(r.states[i].fp, all.states[i].fp);
    // The state that met the facts is the last one recorded; nothing found after it is kept.
    EXPECT_EQ(r.stopState, static_cast<int>(r.states.size()) - 1);
    EXPECT_EQ(PathTo(r, r.stopState).size(), 2u);
  }
}

TEST(Goto, UnreachableCombinationNamesTheFactNeverMetWithTheOthers) {
  struct Case {
    std::string where;
    std::string says;
  };
  // In the first case the table gives the coin and sets coin_taken in one sequence, so the coin is
  // never held while the flag is unset. The other two facts hold together at the start, so the
  // message singles out item:coin. Unknown scenes and dialogs parse well and fail only in
  // FindRoute, which has the game to look them up in.
  const Case cases[] = {
      // The coin is taken once: never held again once it has gone into the bin.
      {"item:coin,scene:room,no-flag:coin_taken",
       "item:coin never holds together with scene:room, no-flag:coin_taken"},
      {"flag:never", "flag:never never holds in any state the game can reach"},
      // The end card shows only after the coin went into the machine.
      {"ending,item:coin", "ending never holds together with item:coin"},
      {"scene:cellar", "the game has no scene \"cellar\""},
      {"dialog:chat/nowhere", "has no dialog \"chat\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    auto route = FindRoute(CountedCoinGame, *ParseGoto(c.where), 2);
    ASSERT_FALSE(route);
    EXPECT_NE(route.error().Text().find(c.says), std::string::npos) << route.error().Text();
  }
  // These fail on their form alone, before any game is built: nothing given, no colon, an unknown
  // kind, a variable without a value, a state number below 1, and an empty fact between commas.
  for (const char* bad : {"", "flag", "weather:rain", "var:x", "state:0", "item:a,,item:b"}) {
    EXPECT_FALSE(ParseGoto(bad)) << bad;
  }
}

std::string tempFile(const std::string& name, const std::string& text) {
  // The process id keeps test runs that share a temporary directory from overwriting each other's
  // scripts.
  const std::string path =
      JoinPath(testing::TempDir(), "goto-" + std::to_string(getpid()) + "-" + name);
  EXPECT_FALSE(
      WriteFileAtomic(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, 0644));
  return path;
}

TEST(Goto, CommandAndScriptGotoPlayTheScriptFromThereWithItsExitCodes) {
  // Ticks written absolute count from where the route ends.
  const std::string good = tempFile("good.play",
                                    "# the last puzzle\n"
                                    "goto item:coin\n"
                                    "5 use coin machine\n"
                                    "idle\n"
                                    "expect ended\n");
  const std::string bare = tempFile("bare.play", "use coin machine\nidle\nexpect ended\n");
  const std::string wrong = tempFile("wrong.play", "use coin bin\nidle\nexpect ended\n");
  const std::string late = tempFile("late.play", "idle\ngoto item:coin\n");
  struct Case {
    std::vector<std::string> args;
    bool gotoMode;
    int status;
  };
  // Status 1 means that the request was understood but not met: the bin swallows the coin so the
  // game never ends, or the facts contradict each other. Status 2 means that the request itself is
  // refused, such as an empty item name, a script with its own goto given to the goto command, or
  // a goto that is not the script's first step.
  const Case cases[] = {
      {{good}, false, 0},
      {{"item:coin", "--play", bare}, true, 0},
      {{"item:coin", "--play", wrong}, true, 1},
      {{"item:coin,no-item:coin", "--play", bare}, true, 1},
      {{"item:", "--play", bare}, true, 2},
      {{"item:coin", "--play", good}, true, 2},
      {{late}, false, 2},
      {{"item:coin", "--frames", "1"}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const CommandArgs a{.program = "game", .args = c.args};
    const int st = c.gotoMode ? GotoCommand(a, CountedCoinGame) : PlayCommand(a, CountedCoinGame);
    // Both captures end before the expectations, so that a failure message is not swallowed with
    // the command's output.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, c.status) << out << err;
    // The route is printed as a script that checks where it arrives.
    if (c.gotoMode && c.status == 0) {
      // Taking the coin is the whole route to item:coin, so the printed script is that one move, a
      // wait and the check.
      EXPECT_NE(out.find("use take table\nidle\nexpect item coin\n"), std::string::npos) << out;
    }
  }
}

}  // namespace
}  // namespace tolvane
