#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"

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
  Image img(g.Width, g.Height);
  img.Fill(Color{255, 255, 255, 255});
  g.rt().scene.transition.draw(img, g.Width, g.Height);
  return 255 - img.At(g.Width / 2, g.Height / 2).R;
}

// "room" (the start room) and "hall" and "cellar", each recording its entry and exit actions.
struct World {
  explicit World(Trace trace) : tr(std::move(trace)) {
    auto g = MinimalGame();
    for (const std::string name : {"room", "hall", "cellar"}) {
      g->SceneManager->Set(Scene{.Name = name,
                                 .Background = "room",
                                 .Actors = std::vector<SceneActor>{},
                                 .OnEnter = TraceAction(tr, "enter " + name),
                                 .OnLeave = TraceAction(tr, "leave " + name)});
    }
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
  ASSERT_TRUE(w.g().rt().scene.transition.fadingOut());
  EXPECT_EQ(fadeAlpha(w.g()), 0);
  for (int k = 1; k <= 15; ++k) {
    w.h->Update();
    ASSERT_EQ(w.g().rt().scene.current, "room") << "update " << k;
    if (k == 1) {
      EXPECT_EQ(fadeAlpha(w.g()), 17);
    }
  }
  w.h->Update();  // the 16th
  EXPECT_EQ(w.g().rt().scene.current, "hall");
  EXPECT_EQ(w.g().rt().scene.previous, "room");
  EXPECT_EQ(fadeAlpha(w.g()), 255);
  // The overlay is the last thing drawn: the whole frame is black.
  const Image& frame = w.h->Draw();
  for (Point p : {Point{0, 0}, Point{160, 100}, Point{319, 199}, Point{5, 190}}) {
    EXPECT_EQ(frame.At(static_cast<int>(p.X), static_cast<int>(p.Y)), (Color{0, 0, 0, 255}));
  }
  for (int k = 1; k <= 15; ++k) {
    w.h->Update();
    ASSERT_TRUE(w.g().rt().scene.transition.active) << "fade-in update " << k;
  }
  w.h->Update();
  EXPECT_FALSE(w.g().rt().scene.transition.active);
  // Both handlers ran after the switch, leave first, once the fade-out was over.
  EXPECT_EQ(*w.tr, (std::vector<std::string>{"leave room", "enter hall"}));
  EXPECT_EQ(w.g().State.Visited("hall"), 1);
}

TEST(ChangeSceneTest, NothingTicksWhileFadingOut) {
  World w(NewTrace());
  w.h->Start();
  w.h->Step(2);
  w.tr->clear();
  changeScene(w.g(), "hall");
  w.g().Do(TraceAction(w.tr, "queued"));
  w.h->Step(15);
  EXPECT_TRUE(w.tr->empty());  // started by the pump but not ticked in the dark half
  w.h->Update();
  EXPECT_EQ(*w.tr, (std::vector<std::string>{"queued"}));
}

TEST(ChangeSceneTest, QueuesLeaveBeforeEnterWithTheirLabels) {
  World w(NewTrace());
  w.h->Start();
  w.h->Step(2);
  changeScene(w.g(), "hall");
  w.h->Step(15);
  DebugLogScope on;
  StderrCapture err;
  w.h->Update();
  const std::string text = err.Text();
  const auto leave = text.find("[tolvane] queueAction OnLeave\n");
  const auto enter = text.find("[tolvane] queueAction OnEnter\n");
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

  h.g->rt().cast.chars["hero"].pos = {200, 120};
  h.g->rt().scene.triggerStates["t"] = triggerState{.lastTrue = true, .fired = true};
  h.g->rt().scene.triggerStates["stale"] = triggerState{};
  h.g->rt().scene.previous = "hall";
  h.g->Do(GoTo("room"));
  h.Step(17);  // the action changes scene in the first update, the switch comes 16 later
  EXPECT_EQ(h.g->rt().scene.current, "room");
  EXPECT_EQ(h.g->rt().scene.previous, "hall");  // unchanged by a re-entry
  EXPECT_EQ(h.g->State.Visited("room"), 2);
  EXPECT_EQ(h.g->rt().cast.chars["hero"].pos, (Point{40, 150}));
  ASSERT_EQ(h.g->rt().scene.triggerStates.size(), 1u);
  EXPECT_FALSE(h.g->rt().scene.triggerStates["t"].fired);
  EXPECT_FALSE(h.g->rt().scene.triggerStates["t"].lastTrue);
  EXPECT_EQ(h.g->Audio.musicName, "theme");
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
  EXPECT_EQ(h.g->rt().scene.current, "cellar");
  EXPECT_EQ(h.g->Audio.musicName, "theme");
}

TEST(ChangeSceneTest, SecondChangeDuringFadeOutReplacesTheFirst) {
  World w(NewTrace());
  w.h->Start();
  w.h->Step(2);
  w.tr->clear();
  changeScene(w.g(), "hall");
  w.h->Step(10);
  ASSERT_GT(fadeAlpha(w.g()), 100);
  changeScene(w.g(), "cellar");
  EXPECT_EQ(fadeAlpha(w.g()), 0);  // the fade-out restarts from transparent
  w.h->Step(15);
  EXPECT_EQ(w.g().rt().scene.current, "room");
  w.h->Update();
  EXPECT_EQ(w.g().rt().scene.current, "cellar");
  EXPECT_EQ(w.g().rt().scene.previous, "room");
  EXPECT_EQ(w.g().State.Visited("hall"), 0);
  EXPECT_EQ(w.g().State.Visited("cellar"), 1);
  w.h->Step(20);
  EXPECT_EQ(*w.tr, (std::vector<std::string>{"leave room", "enter cellar"}));
}

TEST(ChangeSceneTest, ChangeDuringFadeInStartsANewFadeOutAtOnce) {
  World w(NewTrace());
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
  EXPECT_EQ(w.g().rt().scene.current, "hall");
  EXPECT_FALSE(w.g().rt().scene.transition.fadingOut());
  w.h->Update();  // hall's entry action changes scene again
  EXPECT_TRUE(w.g().rt().scene.transition.fadingOut());
  EXPECT_EQ(fadeAlpha(w.g()), 0);
  w.h->Step(15);
  EXPECT_EQ(w.g().rt().scene.current, "hall");
  w.h->Update();
  EXPECT_EQ(w.g().rt().scene.current, "cellar");
  EXPECT_EQ(w.g().rt().scene.previous, "hall");
}

TEST(ChangeSceneTest, UnknownTargetChangesNothing) {
  World w(NewTrace());
  w.h->Start();
  w.h->Step(2);
  const size_t queued = w.g().rt().script.queue.size();
  {
    DebugLogScope on;
    StderrCapture err;
    changeScene(w.g(), "Pince");
    EXPECT_EQ(err.Text(), "[tolvane] changeScene: unknown \"Pince\"\n");
  }
  EXPECT_FALSE(w.g().rt().scene.transition.active);
  EXPECT_EQ(w.g().rt().scene.current, "room");
  EXPECT_EQ(w.g().rt().script.queue.size(), queued);

  // The same through the go-to action, which still finishes.
  w.g().Do(GoTo("nowhere"));
  w.h->Step(2);
  EXPECT_FALSE(w.g().rt().scene.transition.active);
  EXPECT_EQ(w.g().rt().script.runner, nullptr);
  EXPECT_EQ(w.g().rt().scene.current, "room");

  // A fade already running is left alone.
  changeScene(w.g(), "hall");
  w.h->Step(5);
  const double t = w.g().rt().scene.transition.t;
  changeScene(w.g(), "nowhere");
  EXPECT_EQ(w.g().rt().scene.transition.t, t);
  w.h->Step(11);
  EXPECT_EQ(w.g().rt().scene.current, "hall");
}

TEST(ChangeSceneTest, BackRightAfterTheWorldStartDoesNothing) {
  World w(NewTrace());
  w.h->Start();
  w.g().Do(Back());
  w.h->Step(3);
  EXPECT_FALSE(w.g().rt().scene.transition.active);
  EXPECT_EQ(w.g().rt().scene.current, "room");
  // After a change it leads back.
  changeScene(w.g(), "hall");
  w.h->Step(20);
  w.g().Do(Back());
  w.h->Step(20);
  EXPECT_EQ(w.g().rt().scene.current, "room");
  EXPECT_EQ(w.g().rt().scene.previous, "hall");
}

}  // namespace
}  // namespace tolvane
