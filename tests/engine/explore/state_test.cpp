#include "engine/explore/state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/runtime.h"
#include "engine/explore/games.h"
#include "engine/run/loop.h"

namespace tolvane {
namespace {

std::unique_ptr<Game> started() {
  auto g = exploretest::CoinGame();
  EXPECT_FALSE(prepareRun(*g));
  g->rt().script.queue.clear();
  return g;
}

TEST(ExploreState, KeyKeepsWhatTheGameCanTellApartAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void(Game&)> change;
    bool same;
  };
  const Case cases[] = {
      {"a flag", [](Game& g) { g.State.SetFlag("x"); }, false},
      {"a flag stored false", [](Game& g) { g.State.flags["x"] = false; }, true},
      {"a variable", [](Game& g) { g.State.SetVar("v", 1); }, false},
      {"an int against a float", [](Game& g) { g.State.SetVar("score", 1.0); }, false},
      {"an item", [](Game& g) { g.Inventory.Add("coin"); }, false},
      {"the selection", [](Game& g) { g.Inventory.Add("coin"), g.Inventory.Select("coin"); },
       false},
      {"a first visit", [](Game& g) { g.State.NoteVisit("hall"); }, false},
      {"a second visit", [](Game& g) { g.State.NoteVisit("room"); }, true},
      {"a first talk", [](Game& g) { g.State.NoteTalked("start:0"); }, false},
      {"a position",
       [](Game& g) {
         g.rt().cast.chars["player"].pos = Point{1, 2};
       },
       true},
      {"the clock and log", [](Game& g) { g.LogSystem("hello"), g.FlashLine(plain("hi")); }, true},
      {"a scene", [](Game& g) { g.rt().scene.current = "hall"; }, false},
      {"a trigger fired", [](Game& g) { g.rt().scene.triggerStates["t"].fired = true; }, false},
  };
  for (const Case& c : cases) {
    auto a = started();
    auto b = started();
    a->State.SetVar("score", 1);
    b->State.SetVar("score", 1);
    a->State.NoteTalked("start:1");
    b->State.NoteTalked("start:1");
    c.change(*b);
    EXPECT_EQ(stateKey(*a) == stateKey(*b), c.same) << c.name;
  }
}

TEST(ExploreState, KeyIgnoresTheInventorysOrder) {
  auto a = started();
  auto b = started();
  a->Inventory.Add("coin");
  a->Inventory.Add("key");
  b->Inventory.Add("key");
  b->Inventory.Add("coin");
  EXPECT_EQ(stateKey(*a), stateKey(*b));
}

TEST(ExploreState, KeyTellsStringsApartThatOnlyConcatenateAlike) {
  auto a = started();
  auto b = started();
  a->State.SetFlag("ab");
  a->State.SetFlag("c");
  b->State.SetFlag("a");
  b->State.SetFlag("bc");
  EXPECT_NE(stateKey(*a), stateKey(*b));
}

TEST(ExploreState, SnapshotPutsTheStateBackAndDropsWhatRan) {
  auto g = started();
  g->Inventory.Add("coin");
  g->State.SetFlag("coin_taken");
  g->State.SetVar("n", 3);
  g->rt().scene.triggerStates["t"].fired = true;
  const std::string key = stateKey(*g);
  const worldSnapshot snap = takeSnapshot(*g);

  g->Inventory.Remove("coin");
  g->State.ClearFlag("coin_taken");
  g->State.SetVar("n", 4);
  g->rt().scene.triggerStates.clear();
  g->rt().hud.endCard = "over";
  g->rt().script.queue.push_back(Say("player", plain("later")));
  g->rt().stage.pending.restart = true;
  restoreSnapshot(*g, snap);

  EXPECT_EQ(stateKey(*g), key);
  EXPECT_TRUE(g->rt().script.queue.empty());
  EXPECT_EQ(g->rt().stage.pending, noChange);
  EXPECT_TRUE(g->rt().hud.endCard.empty());
  // The variable keeps its kind: no trip through JSON.
  EXPECT_EQ(std::get<long long>(g->State.Var("n")), 3);
}

TEST(ExploreState, Fnv1aMatchesTheReferenceValues) {
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
}

}  // namespace
}  // namespace tolvane
