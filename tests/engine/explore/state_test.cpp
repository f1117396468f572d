/*
 * Checks that two games get the same key exactly when their remembered state matches, that a
 * resting copy can undo later changes, and that string hashes are distinct and stable. The key
 * tests build two games with started(), change one or both, and compare stateKey results. The copy
 * test takes a snapshot, disturbs the game and restores it, then looks at the key and also at
 * details the key omits. The hashing tests need no game, just strings.
 */
#include "engine/explore/state.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/core/runtime.h"
#include "engine/explore/games.h"
#include "engine/run/loop.h"

namespace tolvane {
namespace {

// Clears the script queue after prepareRun, so tests begin with nothing waiting to run. The EXPECT
// is not fatal: if preparation fails, the game is still returned and the test goes on.
std::unique_ptr<Game> started() {
  auto g = exploretest::CoinGame();
  EXPECT_FALSE(prepareRun(*g));
  g->rt().script.queue.clear();
  return g;
}

TEST(ExploreState, KeyKeepsWhatTheGameCanTellApartAndNothingElse) {
  struct Case {
    const char* name;
    // Applied to one game of the pair; same says whether its key must still equal that of the
    // unchanged game.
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
    // Both games hold the integer 1, so the case that stores 1.0 differs in kind alone and must
    // still change the key.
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
  // Joined without separators, both flag sets read "abc", so the key has to mark where each name
  // ends.
  a->State.SetFlag("ab");
  a->State.SetFlag("c");
  b->State.SetFlag("a");
  b->State.SetFlag("bc");
  EXPECT_NE(stateKey(*a), stateKey(*b));
}

TEST(ExploreState, RestingCopyPutsTheStateBackExactlyAndDropsWhatRan) {
  auto g = started();
  g->Inventory.Add("coin");
  g->State.SetFlag("coin_taken");
  g->State.SetVar("n", 3);
  g->rt().scene.triggerStates["t"].fired = true;
  g->rt().cast.chars["player"].pos = Point{40, 50};
  g->rt().cast.chars["player"].path = {Point{60, 50}};
  const std::string key = stateKey(*g);
  restingState copy;
  takeResting(*g, copy);

  g->Inventory.Remove("coin");
  g->State.ClearFlag("coin_taken");
  g->State.SetVar("n", 4);
  g->rt().scene.triggerStates.clear();
  // Removing the characters altogether makes the restore rebuild the player, not just move an
  // existing one.
  g->rt().cast.chars.clear();
  g->rt().scene.current = "elsewhere";
  g->rt().hud.endCard = "over";
  g->rt().hud.hoverLabel = "table";
  // A queued action, a pending restart and a log line have no place in a resting state, so the
  // restore must empty them.
  g->rt().script.queue.push_back(Say("player", plain("later")));
  g->rt().stage.pending.restart = true;
  g->LogSystem("moved");
  restoreResting(*g, copy);

  EXPECT_EQ(stateKey(*g), key);
  EXPECT_TRUE(g->rt().script.queue.empty());
  EXPECT_EQ(g->rt().stage.pending, noChange);
  EXPECT_TRUE(g->rt().hud.endCard.empty());
  EXPECT_TRUE(g->rt().hud.hoverLabel.empty());
  EXPECT_TRUE(g->Messages().empty());
  // What a key leaves out comes back too: where the player stands and where it walks.
  ASSERT_TRUE(g->rt().cast.chars.count("player"));
  // Indexing would create a missing player, which is why its presence is asserted first.
  EXPECT_EQ(g->rt().cast.chars["player"].pos.X, 40);
  ASSERT_EQ(g->rt().cast.chars["player"].path.size(), 1u);
  // The variable keeps its kind: no trip through JSON.
  EXPECT_EQ(std::get<long long>(g->State.Var("n")), 3);
}

TEST(ExploreState, FingerprintsTellKeysApartAndAreStable) {
  EXPECT_EQ(fingerprintOf("abc"), fingerprintOf(std::string("abc")));
  // Lengths around the 16-byte step and keys that differ in one bit of the last byte.
  std::set<std::pair<uint64_t, uint64_t>> seen;
  for (size_t n = 0; n < 40; ++n) {
    // 'a' and 'c' differ in one bit, as do 'b' and 'c'; the keys run from 1 to 40 bytes.
    for (char last : {'a', 'b', 'c'}) {
      std::string k(n, 'x');
      k += last;
      const fingerprint f = fingerprintOf(k);
      // The insert fails only if both halves match an earlier pair.
      EXPECT_TRUE(seen.insert({f.lo, f.hi}).second) << k;
    }
  }
  EXPECT_NE(fingerprintOf(""), fingerprintOf(std::string(1, '\0')));
}

TEST(ExploreState, Fnv1aMatchesTheReferenceValues) {
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
}

}  // namespace
}  // namespace tolvane
