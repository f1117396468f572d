/*
 * Steps a game update by update through scene changes and checks when the switch comes and what it
 * does. A change fades out for 15 updates, switches in the 16th, where it queues the old scene's
 * exit action and then the new scene's entry action, and then fades in. Tests call changeScene
 * directly, which starts the fade at once, or queue GoTo or Back, which start it in the update
 * that runs them. Actions write to a shared trace; tests clear it after the first two updates,
 * because the start room's entry action has been recorded by then.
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
#include "tests/support/internals.h"

using tolvane::testsupport::PlaceCharacter;
using tolvane::testsupport::SceneFade;
using tolvane::testsupport::SetPreviousScene;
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

// The fade's alpha byte as the last draw step paints it (over opaque white: 255 - a remains).
int fadeAlpha(Game& g) {
  // A separate white image is used so that the scene's own picture cannot affect the reading.
  Image img(g.Width, g.Height);
  img.Fill(Color{255, 255, 255, 255});
  SceneFade(g).draw(img, g.Width, g.Height);
  // Black at alpha 17 leaves 255 - 17 = 238 of the white, which gives back 17; an untouched pixel
  // gives 0.
  return 255 - img.At(g.Width / 2, g.Height / 2).R;
}

// "room" (the start room) and "hall" and "cellar", each recording its entry and exit actions.
struct World {
  // The scenes differ only in their names and in the texts they record, so a trace entry shows
  // both which scene and which of its two actions ran.
  explicit World(Trace trace) : tr(std::move(trace)) {
    auto g = MinimalGame();
    for (const std::string name : {"room", "hall", "cellar"}) {
      g->SceneManager->Set(Scene{.Name = name,
                                 .Background = "room",
                                 .Actors = std::vector<SceneActor>{},
                                 .OnEnter = TraceAction(tr, "enter " + name),
                                 .OnLeave = TraceAction(tr, "leave " + name)});
    }
    // The harness takes the game over and the local pointer is empty afterwards, so the scenes
    // have to be set before this; later access goes through g().
    h = std::make_unique<Harness>(std::move(g));
  }
  Game& g() { return *h->g; }
  Trace tr;
  std::unique_ptr<Harness> h;
};

TEST(ChangeSceneTest, FadeTimingSwitchInTheSixteenthUpdate) {
  World w(NewTrace());
  w.h->Start();
  w.h->Step(2);  // the world start's entry action
  w.tr->clear();

  w.g().Do(GoTo("hall"));
  w.h->Update();  // starts and ticks the go-to action: the fade begins
  ASSERT_TRUE(View(w.g()).FadingOut());
  // The update that starts the fade does not advance it yet, hence still fully transparent.
  EXPECT_EQ(fadeAlpha(w.g()), 0);
  for (int k = 1; k <= 15; ++k) {
    w.h->Update();
    ASSERT_EQ(View(w.g()).Scene(), "room") << "update " << k;
    if (k == 1) {
      // 17 is 255 / 15, one fifteenth of the way to black.
      EXPECT_EQ(fadeAlpha(w.g()), 17);
    }
  }
  w.h->Update();  // the 16th
  EXPECT_EQ(View(w.g()).Scene(), "hall");
  EXPECT_EQ(View(w.g()).PreviousScene(), "room");
  // The switch falls on a fully black frame, so the change of picture is not seen.
  EXPECT_EQ(fadeAlpha(w.g()), 255);
  // The overlay is the last thing drawn: the whole frame is black.
  const Image& frame = w.h->Draw();
  for (Point p : {Point{0, 0}, Point{160, 100}, Point{319, 199}, Point{5, 190}}) {
    EXPECT_EQ(frame.At(static_cast<int>(p.X), static_cast<int>(p.Y)), (Color{0, 0, 0, 255}));
  }
  // The fade-in takes as long as the fade-out: still running after 15 updates, over in the 16th.
  for (int k = 1; k <= 15; ++k) {
    w.h->Update();
    ASSERT_TRUE(View(w.g()).Fading()) << "fade-in update " << k;
  }
  w.h->Update();
  EXPECT_FALSE(View(w.g()).Fading());
  // Both handlers ran after the switch, leave first, once the fade-out was over.
  EXPECT_EQ(*w.tr, (std::vector<std::string>{"leave room", "enter hall"}));
  EXPECT_EQ(w.g().State.Visited("hall"), 1);
}

TEST(ChangeSceneTest, NothingTicksWhileFadingOut) {
  World w(NewTrace());
  w.h->Start();
  w.h->Step(2);
  w.tr->clear();
  // Called directly, so the fade starts here and not inside an update; the 16 updates are counted
  // from this line.
  changeScene(w.g(), "hall");
  w.g().Do(TraceAction(w.tr, "queued"));
  w.h->Step(15);
  EXPECT_TRUE(w.tr->empty());  // started by the pump but not ticked in the dark half
  w.h->Update();
  // Ticking resumes in the very update that switches. The exit and entry actions were queued
  // behind this one and have not had their turn, so it stands alone in the trace.
  EXPECT_EQ(*w.tr, (std::vector<std::string>{"queued"}));
}

TEST(ChangeSceneTest, QueuesLeaveBeforeEnterWithTheirLabels) {
  World w(NewTrace());
  w.h->Start();
  w.h->Step(2);
  changeScene(w.g(), "hall");
  w.h->Step(15);
  // Logging and capture start only now, so the text holds just the update that switches.
  DebugLogScope on;
  StderrCapture err;
  w.h->Update();
  const std::string text = err.Text();
  const auto leave = text.find("[tolvane] queueAction OnLeave\n");
  const auto enter = text.find("[tolvane] queueAction OnEnter\n");
  // Both finds must be asserted first: npos is the largest value of its type, so a missing OnEnter
  // would pass the order check below.
  ASSERT_NE(leave, std::string::npos) << text;
  ASSERT_NE(enter, std::string::npos) << text;
  EXPECT_LT(leave, enter);
}

TEST(ChangeSceneTest, ReenteringTheCurrentScene) {
  Trace tr = NewTrace();
  auto g = MinimalGame();
  g->AssetManager->Register(
      Asset{.Name = "theme", .Path = "missing/theme.ogg", .Kind = AssetAudio});
  g->CharacterManager->Register(Character{.Name = "hero"});
  // The trigger's condition is false throughout, so it cannot set its own state; what the test
  // sees later comes from the values put in by hand or from the reset.
  g->SceneManager->Set(Scene{
      .Name = "room",
      .Background = "room",
      .Music = "theme",
      .Triggers = {Trigger{.Name = "t", .When = testsupport::When([](Ctx&) { return false; })}},
      .Actors = std::vector<SceneActor>{{.CharacterName = "hero", .At = {40, 150}}},
      .OnEnter = TraceAction(tr, "enter"),
      .OnLeave = TraceAction(tr, "leave")});
  g->SceneManager->Register(Scene{.Name = "hall", .Background = "room"});
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  ASSERT_EQ(*tr, (std::vector<std::string>{"enter"}));
  ASSERT_EQ(h.g->State.Visited("room"), 1);
  ASSERT_EQ(h.g->Audio.musicName, "theme");

  // Gives the room a state that a fresh entry must undo: the hero moved away, the trigger marked
  // as fired, and a state left for a trigger the room does not have. The previous scene is set so
  // that a wrong overwrite with "room" would show.
  PlaceCharacter(*h.g, "hero", Point{200, 120});
  SetTriggerState(*h.g, "t", triggerState{.lastTrue = true, .fired = true});
  SetTriggerState(*h.g, "stale", triggerState{});
  SetPreviousScene(*h.g, "hall");
  h.g->Do(GoTo("room"));
  h.Step(17);  // the action changes scene in the first update, the switch comes 16 later
  EXPECT_EQ(View(*h.g).Scene(), "room");
  EXPECT_EQ(View(*h.g).PreviousScene(), "hall");  // unchanged by a re-entry
  EXPECT_EQ(h.g->State.Visited("room"), 2);
  EXPECT_EQ(View(*h.g).CharacterAt("hero"), (Point{40, 150}));
  // Only "t" is left: re-entry drops the stale entry as well as clearing the flags of the room's
  // own trigger.
  ASSERT_EQ(View(*h.g).Triggers().size(), 1u);
  EXPECT_FALSE(View(*h.g).TriggerFired("t"));
  EXPECT_FALSE(View(*h.g).TriggerWasTrue("t"));
  EXPECT_EQ(h.g->Audio.musicName, "theme");
  // Gives the exit and entry actions time to run; the first "enter" in the trace dates from the
  // start of the world.
  h.Step(3);
  EXPECT_EQ(*tr, (std::vector<std::string>{"enter", "leave", "enter"}));
}

TEST(ChangeSceneTest, SceneWithoutMusicLeavesTheMusicAlone) {
  auto g = MinimalGame();
  g->AssetManager->Register(
      Asset{.Name = "theme", .Path = "missing/theme.ogg", .Kind = AssetAudio});
  g->SceneManager->Register(Scene{.Name = "hall", .Background = "room", .Music = "theme"});
  g->SceneManager->Register(Scene{.Name = "cellar", .Background = "room"});
  Harness h(std::move(g));
  h.Start();
  EXPECT_EQ(h.g->Audio.musicName, "");
  changeScene(*h.g, "hall");
  h.Step(16);
  EXPECT_EQ(h.g->Audio.musicName, "theme");
  changeScene(*h.g, "cellar");
  h.Step(16);
  EXPECT_EQ(View(*h.g).Scene(), "cellar");
  // A scene without music means "leave it as it is", not "stop it", so the hall's theme carries
  // on.
  EXPECT_EQ(h.g->Audio.musicName, "theme");
}

TEST(ChangeSceneTest, SecondChangeDuringFadeOutReplacesTheFirst) {
  World w(NewTrace());
  w.h->Start();
  w.h->Step(2);
  w.tr->clear();
  changeScene(w.g(), "hall");
  w.h->Step(10);
  // Ten updates at 17 each come to about 170, so the reset to 0 below is a visible drop.
  ASSERT_GT(fadeAlpha(w.g()), 100);
  changeScene(w.g(), "cellar");
  EXPECT_EQ(fadeAlpha(w.g()), 0);  // the fade-out restarts from transparent
  // The full 15 updates are due again, counted from the second call; the 10 already spent do not
  // shorten them.
  w.h->Step(15);
  EXPECT_EQ(View(w.g()).Scene(), "room");
  w.h->Update();
  EXPECT_EQ(View(w.g()).Scene(), "cellar");
  EXPECT_EQ(View(w.g()).PreviousScene(), "room");
  // The hall was never entered, so it gets no visit and no actions, and the previous scene is
  // still the room.
  EXPECT_EQ(w.g().State.Visited("hall"), 0);
  EXPECT_EQ(w.g().State.Visited("cellar"), 1);
  w.h->Step(20);
  EXPECT_EQ(*w.tr, (std::vector<std::string>{"leave room", "enter cellar"}));
}

TEST(ChangeSceneTest, ChangeDuringFadeInStartsANewFadeOutAtOnce) {
  World w(NewTrace());
  // Replaces the hall that World made: this one records nothing, and entering it asks for the next
  // change.
  w.g().SceneManager->Set(Scene{.Name = "hall",
                                .Background = "room",
                                .Actors = std::vector<SceneActor>{},
                                .OnEnter = GoTo("cellar")});
  w.h->Start();
  w.h->Step(2);
  w.tr->clear();
  changeScene(w.g(), "hall");
  w.h->Step(15);
  w.h->Update();  // the switch; room's exit action runs in the fade-in half
  EXPECT_EQ(View(w.g()).Scene(), "hall");
  EXPECT_FALSE(View(w.g()).FadingOut());
  w.h->Update();  // hall's entry action changes scene again
  EXPECT_TRUE(View(w.g()).FadingOut());
  // The fade-in had barely begun and the screen was still dark, yet the new fade-out starts from
  // transparent.
  EXPECT_EQ(fadeAlpha(w.g()), 0);
  w.h->Step(15);
  EXPECT_EQ(View(w.g()).Scene(), "hall");
  w.h->Update();
  EXPECT_EQ(View(w.g()).Scene(), "cellar");
  EXPECT_EQ(View(w.g()).PreviousScene(), "hall");
}

TEST(ChangeSceneTest, UnknownTargetChangesNothing) {
  World w(NewTrace());
  w.h->Start();
  w.h->Step(2);
  // Taken beforehand to show that a refused change queues no exit or entry action.
  const size_t queued = View(w.g()).Queued();
  {
    // The block ends the logging and the capture before the steps that follow.
    DebugLogScope on;
    StderrCapture err;
    changeScene(w.g(), "Pince");
    EXPECT_EQ(err.Text(), "[tolvane] changeScene: unknown \"Pince\"\n");
  }
  EXPECT_FALSE(View(w.g()).Fading());
  EXPECT_EQ(View(w.g()).Scene(), "room");
  EXPECT_EQ(View(w.g()).Queued(), queued);

  // The same through the go-to action, which still finishes.
  w.g().Do(GoTo("nowhere"));
  w.h->Step(2);
  EXPECT_FALSE(View(w.g()).Fading());
  EXPECT_FALSE(View(w.g()).ScriptRunning());
  EXPECT_EQ(View(w.g()).Scene(), "room");

  // A fade already running is left alone.
  changeScene(w.g(), "hall");
  w.h->Step(5);
  // Compared exactly below: an unknown target must not touch the running fade at all, not even
  // restart it with the same scene.
  const double t = SceneFade(w.g()).t;
  changeScene(w.g(), "nowhere");
  EXPECT_EQ(SceneFade(w.g()).t, t);
  // 5 + 11 = 16 updates since the change to the hall, so the refused call has not delayed the
  // switch.
  w.h->Step(11);
  EXPECT_EQ(View(w.g()).Scene(), "hall");
}

TEST(ChangeSceneTest, BackRightAfterTheWorldStartDoesNothing) {
  World w(NewTrace());
  w.h->Start();
  // No scene has been left yet, so there is nowhere to go back to.
  w.g().Do(Back());
  w.h->Step(3);
  EXPECT_FALSE(View(w.g()).Fading());
  EXPECT_EQ(View(w.g()).Scene(), "room");
  // After a change it leads back.
  changeScene(w.g(), "hall");
  // The switch comes in the 16th of these, so Back is queued while the hall is still fading in. It
  // starts its own fade in the next update and switches 16 later, which 20 updates cover.
  w.h->Step(20);
  w.g().Do(Back());
  w.h->Step(20);
  EXPECT_EQ(View(w.g()).Scene(), "room");
  // Going back is a change like the others, so the scene just left becomes the previous one.
  EXPECT_EQ(View(w.g()).PreviousScene(), "hall");
}

}  // namespace
}  // namespace tolvane
