/*
 * Runs a room whose triggers watch conditions the tests switch by hand, and checks when their
 * actions run and how often the conditions are evaluated. An update walks the scene's triggers in
 * order; a condition that has gone from false to true fires its trigger, and the first one with an
 * action queues it and ends the walk. The action starts in the following update, and no trigger is
 * evaluated until it is done. What a trigger last saw and whether it has fired are kept by name
 * and reset on scene entry, so many of the step counts below are exact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"

using tolvane::testsupport::SetCurrentScene;
using tolvane::testsupport::SetTriggerState;

namespace tolvane {
namespace {

using testsupport::DebugLogScope;
using testsupport::Harness;
using testsupport::MinimalGame;
using testsupport::NewTrace;
using testsupport::StderrCapture;
using testsupport::Trace;
using testsupport::TraceAction;

// A condition the test switches by hand; counts its evaluations.
struct Switch {
  bool on = false;
  int evals = 0;
  // The condition captures this Switch by address, so the Switch must outlive the game and must
  // not be moved. The tests declare it before the harness, which is therefore destroyed first.
  ConditionPtr cond() {
    return testsupport::When([this](Ctx&) {
      ++evals;
      return on;
    });
  }
};

// The start room with the given triggers, plus an empty "hall" to leave to.
std::unique_ptr<Harness> roomWith(std::vector<Trigger> triggers) {
  auto g = MinimalGame();
  // Set puts this scene under the name "room", which the minimal game starts in, while "hall" is a
  // new name and is registered.
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Triggers = std::move(triggers),
                             .Actors = std::vector<SceneActor>{}});
  g->SceneManager->Register(
      Scene{.Name = "hall", .Background = "room", .Actors = std::vector<SceneActor>{}});
  auto h = std::make_unique<Harness>(std::move(g));
  h->Start();
  return h;
}

std::vector<std::string> times(int n, const std::string& s) {
  return std::vector<std::string>(n, s);
}

// A fresh state counts as last seen false, so a condition that is true from the start is a rise in
// the first update.
TEST(TriggerTest, FiresOnEntryWhenAlreadyTrue) {
  Trace tr = NewTrace();
  Switch s;
  s.on = true;
  auto h = roomWith({Trigger{.Name = "a", .When = s.cond(), .Do = TraceAction(tr, "a")}});
  {
    DebugLogScope on;
    StderrCapture err;
    h->Update();  // evaluated and queued
    EXPECT_EQ(err.Text().find("[tolvane] queueAction trigger a\n") != std::string::npos, true);
  }
  EXPECT_TRUE(tr->empty());
  h->Update();  // started and run
  EXPECT_EQ(*tr, times(1, "a"));
}

TEST(TriggerTest, OncePerRise) {
  Trace tr = NewTrace();
  Switch s;
  auto h = roomWith({Trigger{.Name = "a", .When = s.cond(), .Do = TraceAction(tr, "a")}});
  h->Step(3);
  EXPECT_TRUE(tr->empty());
  s.on = true;
  h->Step(10);
  EXPECT_EQ(*tr, times(1, "a"));  // stays true: no second firing
  s.on = false;
  // The fall has to be seen by an evaluation. Without this Step the condition would read true both
  // before and after, and there would be no second rise.
  h->Step(1);
  s.on = true;
  h->Step(3);
  EXPECT_EQ(*tr, times(2, "a"));
}

TEST(TriggerTest, OnceTriggerWaitsForTheNextSceneEntry) {
  Trace tr = NewTrace();
  Switch s;
  auto h =
      roomWith({Trigger{.Name = "a", .When = s.cond(), .Do = TraceAction(tr, "a"), .Once = true}});
  s.on = true;
  h->Step(3);
  EXPECT_EQ(*tr, times(1, "a"));
  s.on = false;
  h->Step(2);
  // Counted after the condition has fallen, so the comparison below covers the new rise as well.
  const int evals = s.evals;
  s.on = true;
  h->Step(5);
  EXPECT_EQ(*tr, times(1, "a"));
  EXPECT_EQ(s.evals, evals);  // a fired Once trigger is not even evaluated

  // The scene changes at the midpoint of the fade, in the sixteenth update, so 20 steps are enough
  // to arrive. On the way back they leave about four updates in the room, enough to evaluate,
  // queue and run the action. The switch is still on, so it is the reset state that makes it a
  // rise again.
  changeScene(*h->g, "hall");
  h->Step(20);
  changeScene(*h->g, "room");
  h->Step(20);
  EXPECT_EQ(*tr, times(2, "a"));
}

TEST(TriggerTest, TwoTriggersRisingTogether) {
  Trace tr = NewTrace();
  Switch s1, s2;
  auto h = roomWith({Trigger{.Name = "first", .When = s1.cond(), .Do = TraceAction(tr, "1", 5)},
                     Trigger{.Name = "second", .When = s2.cond(), .Do = TraceAction(tr, "2")}});
  h->Step(1);
  s1.on = s2.on = true;
  const int evals2 = s2.evals;
  h->Update();  // the first fires; the second is not looked at in this update
  EXPECT_EQ(s2.evals, evals2);
  h->Step(5);  // the first's action runs five ticks; no trigger is evaluated meanwhile
  EXPECT_EQ(*tr, times(5, "1"));
  EXPECT_EQ(s2.evals, evals2);
  // The first trigger is still true and was already seen true, so it does not fire and the walk
  // gets as far as the second.
  h->Update();  // evaluation resumes: the second has risen
  EXPECT_EQ(s2.evals, evals2 + 1);
  h->Update();
  EXPECT_EQ(tr->back(), "2");
  h->Step(5);
  EXPECT_EQ(tr->size(), 6u);  // neither fires again while both stay true
}

TEST(TriggerTest, SecondDoesNotFireIfItFellWhileTheFirstRan) {
  Trace tr = NewTrace();
  Switch s1, s2;
  auto h = roomWith({Trigger{.Name = "first", .When = s1.cond(), .Do = TraceAction(tr, "1", 3)},
                     Trigger{.Name = "second", .When = s2.cond(), .Do = TraceAction(tr, "2")}});
  s1.on = s2.on = true;
  // One update to fire the first trigger and one to start its action. The second is switched off
  // before it has been evaluated even once, so its brief rise leaves no trace.
  h->Step(2);
  s2.on = false;
  h->Step(10);
  EXPECT_EQ(*tr, times(3, "1"));
}

TEST(TriggerTest, TriggerWithoutDoRecordsItsFiringAndLetsOthersRun) {
  Trace tr = NewTrace();
  Switch quiet, loud;
  quiet.on = loud.on = true;
  auto h = roomWith({Trigger{.Name = "quiet", .When = quiet.cond(), .Once = true},
                     Trigger{.Name = "loud", .When = loud.cond(), .Do = TraceAction(tr, "loud")}});
  // Both triggers rise in the first update: quiet only records that it fired, the walk goes on,
  // and loud is queued. The second update runs loud's action.
  h->Step(2);
  EXPECT_EQ(*tr, times(1, "loud"));  // the trigger without an action did not stop the walk
  EXPECT_TRUE(View(*h->g).TriggerFired("quiet"));
  // Once holds without an action too: after the one firing the condition is not evaluated again,
  // however many updates follow.
  EXPECT_EQ(quiet.evals, 1);
  h->Step(5);
  EXPECT_EQ(quiet.evals, 1);
}

TEST(TriggerTest, NamelessOrConditionlessTriggersAreIgnored) {
  Trace tr = NewTrace();
  Switch s;
  s.on = true;
  auto h = roomWith({Trigger{.Name = "", .When = s.cond(), .Do = TraceAction(tr, "nameless")},
                     Trigger{.Name = "blind", .Do = TraceAction(tr, "blind")}});
  h->Step(5);
  EXPECT_TRUE(tr->empty());
  EXPECT_EQ(s.evals, 0);
  EXPECT_EQ(View(*h->g).Triggers().count(""), 0u);
  EXPECT_EQ(View(*h->g).Triggers().count("blind"),
            1u);  // reset gives every named trigger a state
  EXPECT_FALSE(View(*h->g).TriggerFired("blind"));
}

TEST(TriggerTest, NotEvaluatedDuringScriptsFadeOutOrOffTheWorldStage) {
  Switch s;
  // The trigger has no action, so nothing it does can hold up later evaluations; any pause in the
  // count comes from the script, the fade or the stage.
  auto h = roomWith({Trigger{.Name = "a", .When = s.cond()}});
  h->g->StageManager->Register(Stage{.Name = "title"});
  h->Step(1);
  int evals = s.evals;
  ASSERT_EQ(evals, 1);

  // A wait of one second takes about 60 updates. The first 30 fall inside it, and the next 40 run
  // past its end.
  h->g->Do(Wait(1));  // starts in the next update, before triggers would be looked at
  h->Step(30);
  EXPECT_EQ(s.evals, evals);
  h->Step(40);  // the wait is over
  EXPECT_GT(s.evals, evals);
  evals = s.evals;

  changeScene(*h->g, "hall");
  // Fifteen updates stop one short of the midpoint, so the room is still the current scene and the
  // fade-out alone holds its trigger back.
  h->Step(15);
  EXPECT_EQ(s.evals, evals);

  h->Step(20);  // now in the hall, whose triggers are empty
  changeScene(*h->g, "room");
  h->Step(16);
  // Read again because the sixteenth update has just brought the room back and may have evaluated
  // its trigger. From here on it is the stage that keeps the count still.
  evals = s.evals;
  h->g->GoToStage("title");
  h->Step(5);
  EXPECT_EQ(s.evals, evals);
}

TEST(TriggerTest, ConditionSeesTheGameTheStepAndTheCurrentScene) {
  auto g = MinimalGame();
  Game* seenGame = nullptr;
  double seenDT = 0;
  std::string seenScene;
  // Both start as true so that a false afterwards proves the condition ran and found no hotspot or
  // item in its context.
  bool seenHotspot = true, seenItem = true;
  g->SceneManager->Set(
      Scene{.Name = "room",
            .Background = "room",
            .Triggers = {Trigger{.Name = "a", .When = testsupport::When([&](Ctx& c) {
                                                seenGame = c.Game;
                                                seenDT = c.DT;
                                                seenScene = c.Scene ? c.Scene->Name : "";
                                                seenHotspot = c.Hotspot.has_value();
                                                seenItem = c.Item.has_value();
                                                // Staying false keeps the trigger from firing, so
                                                // the context is looked at without any action being
                                                // queued.
                                                return false;
                                              })}},
            .Actors = std::vector<SceneActor>{}});
  Harness h(std::move(g));
  h.Start();
  h.Update();
  EXPECT_EQ(seenGame, h.g.get());
  EXPECT_EQ(seenDT, 1.0 / 60.0);
  EXPECT_EQ(seenScene, "room");
  EXPECT_FALSE(seenHotspot);
  EXPECT_FALSE(seenItem);
}

// Calls resetTriggers directly, with no harness and no updates, on states planted by hand.
TEST(ResetTriggersTest, FreshStatesForTheCurrentSceneOnly) {
  Switch s;
  auto g = MinimalGame();
  g->SceneManager->Set(Scene{
      .Name = "room",
      .Background = "room",
      .Triggers = {Trigger{.Name = "a", .When = s.cond()}, Trigger{.Name = "", .When = s.cond()},
                   Trigger{.Name = "a", .When = s.cond()}, Trigger{.Name = "b"}}});
  SetTriggerState(*g, "old", triggerState{.lastTrue = true, .fired = true});
  resetTriggers(*g);  // no current scene
  EXPECT_TRUE(View(*g).Triggers().empty());

  SetCurrentScene(*g, "room");
  SetTriggerState(*g, "a", triggerState{.lastTrue = true, .fired = true});
  SetTriggerState(*g, "old", triggerState{.lastTrue = true, .fired = true});
  resetTriggers(*g);
  // The four triggers leave two states: the two named "a" share one, the nameless one gets none,
  // and "b" gets one though it has no condition. The planted "old" is gone because the room has no
  // trigger of that name.
  ASSERT_EQ(View(*g).Triggers().size(), 2u);
  EXPECT_FALSE(View(*g).TriggerWasTrue("a"));
  EXPECT_FALSE(View(*g).TriggerFired("a"));
  EXPECT_EQ(View(*g).Triggers().count("b"), 1u);

  // A current scene that is not registered is treated like having none: the states are cleared and
  // nothing replaces them.
  SetCurrentScene(*g, "gone");
  resetTriggers(*g);
  EXPECT_TRUE(View(*g).Triggers().empty());
}

TEST(TriggerTest, TriggersSharingANameShareOneState) {
  Trace tr = NewTrace();
  Switch s1, s2;
  auto h = roomWith({Trigger{.Name = "same", .When = s1.cond(), .Do = TraceAction(tr, "1")},
                     Trigger{.Name = "same", .When = s2.cond(), .Do = TraceAction(tr, "2")}});
  s1.on = s2.on = true;
  h->Step(10);
  // The first rise sets the shared state; the second trigger never sees a rising edge.
  EXPECT_EQ(*tr, times(1, "1"));
}

}  // namespace
}  // namespace tolvane
