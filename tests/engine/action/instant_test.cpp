/*
 * Checks the actions that do all their work in a single tick. A table runs each one on a new game
 * and looks at the state, inventory, flash or pending load it leaves behind. Further tests show
 * that such an action serves as its own runner, so it can be run again, and that a sound request
 * gets as far as the audio player.
 */
#include "engine/action/instant.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/action/ticking.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/internals.h"

using tolvane::testsupport::PendingChange;

namespace tolvane {
namespace {

using testsupport::MinimalGame;
using testsupport::Ticker;

TEST(InstantActions, DoTheirWorkAndFinishAtOnce) {
  // One row of the table: before prepares the game and may be null, the action is ticked once and
  // must be done, then check looks at the result.
  struct Case {
    std::string name;
    std::function<void(Game&)> before;
    ActionPtr action;
    std::function<void(Game&)> check;
  };
  // Giving a held item again must not list it twice, and LoadSlot(4) needs no save in slot 4,
  // since the tick only notes the number.
  const std::vector<Case> cases = {
      {"SetFlag", nullptr, SetFlag("a"), [](Game& g) { EXPECT_TRUE(g.State.Flag("a")); }},
      {"ClearFlag", [](Game& g) { g.State.SetFlag("a"); }, ClearFlag("a"),
       [](Game& g) { EXPECT_FALSE(g.State.Flag("a")); }},
      {"SetVar", nullptr, SetVar("n", 3), [](Game& g) { EXPECT_EQ(g.State.Var("n"), Value(3)); }},
      {"Give", nullptr, Give("key"),
       [](Game& g) { EXPECT_EQ(g.Inventory.Items(), std::vector<std::string>{"key"}); }},
      {"Give of a held item", [](Game& g) { g.Inventory.Add("key"); }, Give("key"),
       [](Game& g) { EXPECT_EQ(g.Inventory.Items(), std::vector<std::string>{"key"}); }},
      {"TakeAway of the selected item",
       [](Game& g) {
         g.Inventory.Add("key");
         g.Inventory.Add("mug");
         // The item taken away is the selected one, so the selection must empty as well and not
         // pass to the mug.
         g.Inventory.Select("key");
       },
       TakeAway("key"),
       [](Game& g) {
         EXPECT_EQ(g.Inventory.Items(), std::vector<std::string>{"mug"});
         EXPECT_EQ(g.Inventory.Selected(), "");
       }},
      {"TakeAway of an item not held",
       [](Game& g) {
         g.Inventory.Add("key");
         // The counterpart: taking an item that is not held leaves both the list and the selection
         // alone.
         g.Inventory.Select("key");
       },
       TakeAway("mug"),
       [](Game& g) {
         EXPECT_EQ(g.Inventory.Items(), std::vector<std::string>{"key"});
         EXPECT_EQ(g.Inventory.Selected(), "key");
       }},
      {"Flash in the current language", nullptr, Flash(Text{{"en", "shown"}, {"hu", "mutatva"}}),
       [](Game& g) {
         // The Hungarian text is expected because the loop below runs with Lang set to "hu".
         EXPECT_EQ(View(g).Flash(), "mutatva");
         EXPECT_EQ(View(g).FlashTimeLeft(), 2.0);
       }},
      {"LoadSlot only requests", nullptr, LoadSlot(4),
       [](Game& g) { EXPECT_EQ(PendingChange(g).load, 4); }},
  };
  // Lang is shared by the whole program, so the old value is put back after the loop; returning
  // from the test earlier would leave later tests in Hungarian.
  const std::string oldLang = Lang;
  Lang = "hu";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = MinimalGame();
    if (c.before) c.before(*g);
    Ticker t(*g, c.action);
    EXPECT_EQ(t.Tick(), StatusDone);
    c.check(*g);
  }
  Lang = oldLang;
}

TEST(InstantActions, AreTheirOwnRunnerAndRepeatable) {
  auto g = MinimalGame();
  ActionPtr give = Give("key");
  RunnerPtr r = give->Start();
  // Runner and Action are different types, so their pointers cannot be compared as they are. The
  // cast finds the Action part of the runner's object, and equal addresses prove Start made no new
  // object. Such an action must therefore keep no progress between runs.
  EXPECT_EQ(static_cast<const void*>(dynamic_cast<const Action*>(r.get())),
            static_cast<const void*>(give.get()));
  Ticker first(*g, give);
  first.Tick();
  // Without this the key from the first run would still be held and the last check would prove
  // nothing.
  g->Inventory.Remove("key");
  Ticker second(*g, give);
  EXPECT_EQ(second.Tick(), StatusDone);
  EXPECT_TRUE(g->Inventory.Has("key"));
}

TEST(InstantActions, PlaySoundGoesToTheAudioPlayer) {
  auto g = MinimalGame();
  testsupport::DebugLogScope on;
  // No asset has this name, so the player's complaint is the proof that the request reached it;
  // the action is done all the same.
  testsupport::StderrCapture err;
  Ticker t(*g, PlaySound("nosuch"));
  EXPECT_EQ(t.Tick(), StatusDone);
  EXPECT_EQ(err.Text(), "[tolvane] audio.PlaySound \"nosuch\": no asset\n");
}

}  // namespace
}  // namespace tolvane
