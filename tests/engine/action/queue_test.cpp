/*
 * Checks the queue behind Do and the single slot that runs scripts. Actions wait in order, and
 * pumpQueue moves the oldest into the slot when that is free, starting it without ticking it. The
 * last test runs a whole game to see what the context offers a running action as the scene changes
 * under it.
 */
#include <gtest/gtest.h>

#include "engine/action/queue.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "tests/support/game_fixture.h"
#include "tests/support/internals.h"

using tolvane::testsupport::QueuedActions;
using tolvane::testsupport::ScriptContext;
using tolvane::testsupport::ScriptRunner;

namespace tolvane {
namespace {

using namespace testsupport;

// Only null is turned away. The same action queued twice counts as two entries, and one whose
// function is absent still takes its place.
TEST(Queue, DoIgnoresAnAbsentAction) {
  auto g = New(Game{});
  g->Do(nullptr);
  queueAction(*g, nullptr, "x");
  EXPECT_EQ(View(*g).Queued(), 0u);
  auto a = Custom(nullptr);
  g->Do(a);
  queueAction(*g, a, "again");
  EXPECT_EQ(View(*g).Queued(), 2u);
}

TEST(Queue, PumpStartsTheOldestWhenTheSlotIsFree) {
  auto trace = NewTrace();
  auto g = MinimalGame();
  auto first = TraceAction(trace, "first");
  auto second = TraceAction(trace, "second");
  g->Do(first);
  g->Do(second);
  pumpQueue(*g);
  // These two stop the test on failure, as the context is dereferenced below.
  ASSERT_TRUE(View(*g).ScriptRunning());
  ASSERT_TRUE(ScriptContext(*g));
  EXPECT_EQ(View(*g).Queued(), 1u);
  EXPECT_EQ(QueuedActions(*g).front(), second);
  EXPECT_FALSE(ScriptContext(*g)->Scene);  // no current scene yet
  auto held = ScriptRunner(*g);
  pumpQueue(*g);  // occupied: nothing moves
  EXPECT_EQ(ScriptRunner(*g), held);
  EXPECT_EQ(View(*g).Queued(), 1u);
  EXPECT_TRUE(trace->empty());  // started, not ticked
}

TEST(Queue, RunningActionSeesTheCurrentScene) {
  auto g = MinimalGame();
  g->AssetManager->Register(Asset{.Name = "hall", .Path = "tolvane-fixture-missing/hall.png"});
  g->SceneManager->Register(Scene{.Name = "hall", .Actors = std::vector<SceneActor>{}});
  AddProbe(*g, "ui", nullptr);
  std::vector<std::string> seen;
  bool extrasSeen = false;
  int ticks = 0;
  g->Do(Custom([&](Ctx& ctx) {
    ++ticks;
    if (ticks == 1) changeScene(*ctx.Game, "hall");
    if (ticks == 2) {
      // Changed in the registry while running: seen at once, within the same tick.
      auto hall = ctx.Game->SceneManager->MustGet("hall");
      // This edits a local copy; the registry has the new title only after Set.
      hall.Title = plain("Hall");
      ctx.Game->SceneManager->Set(hall);
    }
    // Recorded after the changes above: the first tick still names the old room although it asked
    // for the hall, and the second already has the new title.
    seen.push_back(ctx.Scene ? ctx.Scene->Name + "/" + ctx.Scene->Title.String() : "none");
    // Gathered over all ticks, so a hotspot or item present in just one of them is caught.
    extrasSeen = extrasSeen || ctx.Hotspot || ctx.Item;
    EXPECT_EQ(ctx.DT, 1.0 / 60.0);
    return ticks < 3 ? StatusRunning : StatusDone;
  }));
  Harness h(std::move(g));
  h.Start();
  h.Step(20);
  EXPECT_EQ(seen, (std::vector<std::string>{"room/", "hall/Hall", "hall/Hall"}));
  EXPECT_FALSE(extrasSeen);
}

}  // namespace
}  // namespace tolvane
