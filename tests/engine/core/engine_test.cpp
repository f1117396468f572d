// The frame loop driven update by update: its order, the script slot, pending requests, stages
// and what a frame paints.
#include "engine/run/loop.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/script/script.h"
#include "tests/support/arrange.h"
#include "tests/support/game_fixture.h"
#include "tests/support/internals.h"

using tolvane::testsupport::Figures;
using tolvane::testsupport::LoadedPictures;
using tolvane::testsupport::OpenDialogAt;
using tolvane::testsupport::PendingChange;
using tolvane::testsupport::PutPicture;
using tolvane::testsupport::ScriptContext;
using tolvane::testsupport::SetCurrentScene;
using tolvane::testsupport::SetCurrentStage;
using tolvane::testsupport::SetEndCard;
using tolvane::testsupport::SetFlash;
using tolvane::testsupport::SetPreviousScene;
using tolvane::testsupport::SetStarted;

namespace tolvane {
namespace {

using namespace testsupport;

// A second scene to fade to.
void addHall(Game& g) {
  g.AssetManager->Register(Asset{.Name = "hall", .Path = "tolvane-fixture-missing/hall.png"});
  g.SceneManager->Register(Scene{.Name = "hall", .Actors = std::vector<SceneActor>{}});
}

// An action that never finishes and records each of its ticks.
ActionPtr Forever(Trace trace, std::string label) {
  return Custom([trace, label](Ctx&) {
    trace->push_back(label);
    return StatusRunning;
  });
}

TEST(Update, QuitEndsTheNextUpdateBeforeInput) {
  auto trace = NewTrace();
  auto g = MinimalGame();
  g->StageManager->Register(Stage{.Name = "credits"});
  auto w = AddProbe(*g, "w", trace);
  Harness h(std::move(g));
  h.Start();
  ASSERT_FALSE(h.Update(MouseAt(1, 2)));
  EXPECT_EQ(w->ticks, 1);

  h.game().Quit();
  h.game().GoToStage("credits");
  auto r = h.Update(LeftClickAt(50, 60));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Is(ErrTermination));
  // Pending requests are applied first; then nothing else happens.
  EXPECT_EQ(h.game().CurrentStage(), "credits");
  EXPECT_EQ(h.game().Input.Pos(), (std::pair<int, int>{1, 2}));
  EXPECT_FALSE(h.game().Input.leftPressed);
  EXPECT_EQ(w->ticks, 1);
}

TEST(Update, OutgoingFadeStopsEverythingAfterTheQueuePump) {
  auto trace = NewTrace();
  auto g = MinimalGame();
  addHall(*g);
  auto awake = AddProbe(*g, "awake", trace, LayerDialog, true);
  auto idle = AddProbe(*g, "idle", trace);
  Harness h(std::move(g));
  h.Start();
  Game& game = h.game();
  changeScene(game, "hall");
  game.Do(TraceAction(trace, "act"));
  game.SetHoverLabel("door");

  ASSERT_FALSE(h.Update(LeftClickAt(10, 10)));
  // Sampled, and the queue pumped, but nothing reacted.
  EXPECT_TRUE(game.Input.LeftClicked());
  EXPECT_TRUE(View(game).ScriptRunning());
  EXPECT_TRUE(trace->empty());
  EXPECT_EQ(game.HoverLabel(), "door");

  h.Step(14);
  EXPECT_TRUE(trace->empty());
  EXPECT_EQ(game.CurrentScene(), "room");

  // The 16th update passes the midpoint: the switch, then the action's first tick.
  h.Update();
  EXPECT_EQ(game.CurrentScene(), "hall");
  EXPECT_EQ(*trace, (std::vector<std::string>{"tick:awake", "act"}));
  EXPECT_EQ(idle->ticks, 0);
  h.Update();
  EXPECT_EQ(trace->back(), "tick:idle");
}

TEST(Update, WhileAnActionRunsOnlyAwakeWidgetsTickBeforeIt) {
  auto trace = NewTrace();
  int sleepyEvals = 0;
  auto g = MinimalGame();
  auto sleepy = AddProbe(*g, "sleepy", trace, LayerHUD, false, When([&](Ctx&) {
    ++sleepyEvals;
    return true;
  }));
  AddProbe<BareProbeWidget>(*g, "bare", trace);
  AddProbe(*g, "dialog", trace, LayerDialog, true);
  AddProbe(*g, "hidden", trace, LayerMenu, true, When([](Ctx&) { return false; }));
  Harness h(std::move(g));
  h.Start();
  h.game().Do(TraceAction(trace, "act", 2));
  h.game().SetHoverLabel("kept");

  h.Update();
  EXPECT_EQ(*trace, (std::vector<std::string>{"tick:dialog", "act"}));
  EXPECT_EQ(sleepyEvals, 0);  // a sleeping widget's condition is not even asked
  EXPECT_EQ(h.game().HoverLabel(), "kept");

  // Still drawn while the action runs, in layer order, the hidden one not.
  trace->clear();
  h.Draw();
  EXPECT_EQ(*trace, (std::vector<std::string>{"draw:sleepy", "draw:bare", "draw:dialog"}));

  trace->clear();
  h.Update();  // the action's second tick finishes it
  EXPECT_EQ(*trace, (std::vector<std::string>{"tick:dialog", "act"}));
  EXPECT_FALSE(View(h.game()).ScriptRunning());
  EXPECT_FALSE(ScriptContext(h.game()));

  // Idle: every visible widget, topmost layer first, the last registered first within a layer.
  trace->clear();
  h.Update();
  EXPECT_EQ(*trace, (std::vector<std::string>{"tick:dialog", "tick:bare", "tick:sleepy"}));
  EXPECT_EQ(h.game().HoverLabel(), "");
  EXPECT_EQ(sleepy->ticks, 1);
}

TEST(Update, OneUpdateAtLeastBetweenTwoQueuedActions) {
  auto trace = NewTrace();
  auto g = MinimalGame();
  AddProbe(*g, "ui", nullptr);
  Harness h(std::move(g));
  h.Start();
  h.game().Do(TraceAction(trace, "a"));
  h.game().Do(Custom([trace](Ctx&) {
    trace->push_back("failing");
    return StatusFailed;
  }));
  h.game().Do(TraceAction(trace, "c"));

  std::vector<size_t> sizes;
  for (int i = 0; i < 4; ++i) {
    h.Update();
    sizes.push_back(trace->size());
  }
  // Each finishes in its first tick and holds the slot for exactly that update; a failure frees
  // the slot just like a success.
  EXPECT_EQ(*trace, (std::vector<std::string>{"a", "failing", "c"}));
  EXPECT_EQ(sizes, (std::vector<size_t>{1, 2, 3, 3}));
  EXPECT_EQ(View(h.game()).Queued(), 0u);
  EXPECT_FALSE(View(h.game()).ScriptRunning());
}

TEST(Update, AnActionThatLoadsASaveKeepsItsContextForTheRestOfItsTick) {
  auto dir = std::filesystem::path(::testing::TempDir()) / "tolvane-spine-tickload";
  std::filesystem::remove_all(dir);
  auto g = MinimalGame(Game{.SaveDir = dir.string()});
  AddProbe(*g, "ui", nullptr);
  Harness h(std::move(g));
  h.Start();
  Game& game = h.game();
  ASSERT_FALSE(game.Save(1));
  int calls = 0;
  std::string seen;
  double dt = 0;
  game.Do(Custom([&](Ctx& ctx) {
    ++calls;
    // Loading stops the running script, context included, in the middle of this tick.
    EXPECT_FALSE(ctx.Game->Load(1));
    seen = ctx.Scene ? ctx.Scene->Name : "none";
    dt = ctx.DT;
    return StatusRunning;
  }));
  h.Step(3);
  EXPECT_EQ(seen, kStartRoom);
  EXPECT_EQ(dt, 1.0 / 60.0);
  // Stopped: not ticked again, and the slot stays free.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(View(game).ScriptRunning());
  EXPECT_FALSE(ScriptContext(game));
  std::filesystem::remove_all(dir);
}

// A world with an opening sequence, a config flag and a never-ending running action with one
// more queued behind it.
struct BusyWorld {
  Trace trace = NewTrace();
  std::unique_ptr<Harness> h;

  explicit BusyWorld(std::string saveDir = "") {
    Game spec;
    spec.Flags = {"base"};
    spec.SaveDir = std::move(saveDir);
    auto g = MinimalGame(std::move(spec));
    auto room = g->SceneManager->MustGet(kStartRoom);
    room.OnEnter = TraceAction(trace, "opening");
    g->SceneManager->Set(room);
    AddProbe(*g, "ui", nullptr);
    h = std::make_unique<Harness>(std::move(g));
    h->Start();
    h->Update();  // the opening runs
    Game& game = h->game();
    game.Do(Forever(trace, "forever"));
    game.Do(TraceAction(trace, "queued"));
    h->Update();  // "forever" holds the slot
    game.State.SetFlag("temp");
    game.Inventory.Add("key");
    trace->clear();
  }
};

TEST(ApplyPending, RestartDropsTheQueueAndTheRunningAction) {
  BusyWorld w;
  Game& g = w.h->game();
  g.Restart();
  w.h->Step(3);
  // Only the fresh opening sequence ran; neither the dropped runner nor the dropped queue did.
  EXPECT_EQ(*w.trace, std::vector<std::string>{"opening"});
  EXPECT_FALSE(g.State.Flag("temp"));
  EXPECT_TRUE(g.State.Flag("base"));
  EXPECT_FALSE(g.Inventory.Has("key"));
  EXPECT_EQ(g.State.Visited(kStartRoom), 1);
  EXPECT_EQ(PendingChange(g), noChange);
}

TEST(ApplyPending, FailedLoadEmptiesTheQueueAndDoesNotRestart) {
  auto dir = std::filesystem::path(::testing::TempDir()) / "tolvane-spine-noload";
  std::filesystem::remove_all(dir);
  BusyWorld w(dir.string());
  Game& g = w.h->game();
  g.LoadLater(4);
  g.Restart();
  {
    DebugLogScope on;
    StderrCapture cap;
    w.h->Update();
    EXPECT_NE(cap.Text().find("[tolvane] load slot 4: "), std::string::npos);
  }
  w.h->Step(2);
  EXPECT_TRUE(w.trace->empty()) << (*w.trace)[0];
  EXPECT_EQ(View(g).Queued(), 0u);
  EXPECT_FALSE(View(g).ScriptRunning());
  // The world was not restarted: the state is the one before the request.
  EXPECT_TRUE(g.State.Flag("temp"));
  EXPECT_TRUE(g.Inventory.Has("key"));
}

TEST(ApplyPending, LoadWinsOverARestartRequestedWithIt) {
  auto dir = std::filesystem::path(::testing::TempDir()) / "tolvane-spine-load";
  std::filesystem::remove_all(dir);
  BusyWorld w(dir.string());
  Game& g = w.h->game();
  ASSERT_FALSE(g.Save(1));
  g.State.ClearFlag("temp");
  g.State.SetFlag("after-save");
  SetStarted(g, false);
  g.Restart();
  g.LoadLater(1);
  w.h->Step(3);
  EXPECT_TRUE(g.State.Flag("temp"));
  EXPECT_FALSE(g.State.Flag("after-save"));
  EXPECT_TRUE(g.Started());
  EXPECT_TRUE(w.trace->empty());  // no fresh opening: the world did not restart
  EXPECT_EQ(View(g).Queued(), 0u);
  std::filesystem::remove_all(dir);
}

TEST(Stages, LeaveIsQueuedBeforeEnter) {
  auto trace = NewTrace();
  Game spec;
  spec.StartStage = "title";
  auto g = MinimalGame(std::move(spec));
  g->StageManager->Register(Stage{.Name = "title",
                                  .OnEnter = TraceAction(trace, "title enter"),
                                  .OnLeave = TraceAction(trace, "title leave")});
  auto world = g->StageManager->MustGet(kWorldStage);
  world.OnEnter = TraceAction(trace, "world enter");
  g->StageManager->Set(world);
  auto ui = AddProbe(*g, "ui", trace);
  Harness h(std::move(g));
  Game& game = h.game();
  h.Start();
  // A stage without World: no world start, but its entry action runs and widgets tick.
  EXPECT_TRUE(game.CurrentScene().empty());
  EXPECT_FALSE(game.Started());
  h.Update();
  h.Update();
  EXPECT_EQ(*trace, (std::vector<std::string>{"title enter", "tick:ui"}));

  // To the current stage: nothing.
  trace->clear();
  game.GoToStage("title");
  h.Update();
  EXPECT_EQ(*trace, std::vector<std::string>{"tick:ui"});

  trace->clear();
  {
    DebugLogScope on;
    StderrCapture cap;
    game.GoToStage(kWorldStage);
    h.Update();
    EXPECT_EQ(cap.Text(),
              "[tolvane] queueAction stage leave title\n"
              "[tolvane] queueAction stage enter world\n");
  }
  h.Update();
  EXPECT_EQ(*trace, (std::vector<std::string>{"title leave", "world enter"}));
  EXPECT_EQ(game.CurrentStage(), kWorldStage);
  EXPECT_EQ(game.PreviousStage(), "title");
  // Entering a world stage does not start the world.
  EXPECT_FALSE(game.Started());
  EXPECT_TRUE(game.CurrentScene().empty());
}

TEST(Stages, WorldStartComesBeforeTheStartStagesEntry) {
  auto trace = NewTrace();
  auto g = MinimalGame();
  g->OnStart("intro").OnFinale("outro");
  g->ScriptManager->Register(Script{.Name = "intro", .Actions = TraceAction(trace, "intro")});
  g->ScriptManager->Register(Script{.Name = "outro", .Actions = TraceAction(trace, "outro")});
  auto room = g->SceneManager->MustGet(kStartRoom);
  room.OnEnter = TraceAction(trace, "room enter");
  g->SceneManager->Set(room);
  auto world = g->StageManager->MustGet(kWorldStage);
  world.OnEnter = TraceAction(trace, "stage enter");
  g->StageManager->Set(world);
  AddProbe(*g, "ui", nullptr);
  Harness h(std::move(g));
  {
    DebugLogScope on;
    StderrCapture cap;
    h.Start();
    EXPECT_EQ(cap.Text(),
              "[tolvane] queueAction world start\n"
              "[tolvane] queueAction stage enter world\n");
  }
  EXPECT_EQ(View(h.game()).Queued(), 2u);
  h.Step(2);
  // The opening is one sequence: all three parts in one update.
  EXPECT_EQ(*trace, (std::vector<std::string>{"room enter", "intro", "outro", "stage enter"}));
}

TEST(Stages, TriggersAndSceneClicksBelongToWorldStages) {
  auto trace = NewTrace();
  int evals = 0;
  auto g = MinimalGame();
  g->StageManager->Register(Stage{.Name = "menu"});
  auto room = g->SceneManager->MustGet(kStartRoom);
  room.Triggers.push_back(Trigger{.Name = "t", .When = When([&](Ctx&) {
                                                 ++evals;
                                                 return false;
                                               })});
  room.Hotspots.push_back(Hotspot{
      .Name = "box", .Area = Rectangle{0, 0, 320, 200}, .OnLook = TraceAction(trace, "look box")});
  g->SceneManager->Set(room);
  auto ui = AddProbe(*g, "ui", nullptr);
  Harness h(std::move(g));
  h.Start();
  h.Update(LeftClickAt(50, 50));
  h.Update();
  EXPECT_EQ(evals, 1);  // the second update runs the queued handler instead
  EXPECT_EQ(*trace, std::vector<std::string>{"look box"});

  h.game().GoToStage("menu");
  trace->clear();
  h.Update(LeftClickAt(50, 50));
  h.Step(3);
  // Widgets still tick; the scene neither evaluates triggers nor takes clicks.
  EXPECT_EQ(evals, 1);
  EXPECT_TRUE(trace->empty());
  EXPECT_EQ(ui->ticks, 1 + 4);
}

TEST(StartWorld, ReplacesTheWorldButKeepsTheLogAndTheQueue) {
  auto g = MinimalGame(Game{.Flags = {"f"}});
  AddProbe(*g, "ui", nullptr);
  Harness h(std::move(g));
  h.Start();
  Game& game = h.game();
  game.LogSystem("note");
  game.State.SetVar("v", 1);
  game.SetSelectedVerb("take");
  game.SetSpeech("cat", "Miau");
  SetEndCard(game, "Vége");
  SetFlash(game, "x", 1);
  SetPreviousScene(game, "elsewhere");
  OpenDialogAt(game, "talk");
  game.SetHoverLabel("door");
  game.Do(SetFlag("later"));

  startWorld(game);
  EXPECT_TRUE(game.State.Var("v").IsNil());
  EXPECT_TRUE(game.State.Flag("f"));
  EXPECT_EQ(game.State.Visited(kStartRoom), 1);
  EXPECT_EQ(game.SelectedVerb(), "look");
  EXPECT_FALSE(View(game).Speaking());
  EXPECT_TRUE(View(game).EndCard().empty());
  EXPECT_TRUE(View(game).Flash().empty());
  EXPECT_EQ(View(game).FlashTimeLeft(), 0);
  EXPECT_TRUE(game.PreviousScene().empty());
  EXPECT_EQ(game.CurrentScene(), kStartRoom);
  EXPECT_FALSE(View(game).DialogOpen());
  EXPECT_TRUE(View(game).Dialog().empty());
  EXPECT_TRUE(game.Started());
  // Left alone.
  EXPECT_EQ(game.Messages().size(), 1u);
  EXPECT_EQ(View(game).Queued(), 1u);
  EXPECT_EQ(game.HoverLabel(), "door");
}

TEST(MakeCtx, CarriesTheCurrentSceneOnly) {
  auto g = MinimalGame();
  Ctx before = makeCtx(*g);
  EXPECT_EQ(before.Game, g.get());
  EXPECT_EQ(before.DT, 1.0 / 60.0);
  EXPECT_FALSE(before.Scene);
  SetCurrentScene(*g, kStartRoom);
  Ctx after = makeCtx(*g);
  ASSERT_TRUE(after.Scene);
  EXPECT_EQ(after.Scene->Name, kStartRoom);
  EXPECT_FALSE(after.Hotspot);
  EXPECT_FALSE(after.Item);
}

// --- Draw -------------------------------------------------------------------------------------

const Color kBlack{0, 0, 0, 255};

TEST(Draw, BackgroundsByStageKind) {
  auto g = MinimalGame();
  g->AssetManager->Register(Asset{.Name = "poster", .Path = "tolvane-fixture-missing/p.png"});
  g->StageManager->Register(Stage{.Name = "title", .Background = "poster"});
  g->StageManager->Register(Stage{.Name = "blank"});
  g->ThemeManager->Register(Theme{.Name = "bare"});
  g->ThemeManager->Register(Theme{.Name = "backdrop", .SceneBackdrop = Color{10, 20, 30, 255}});
  AddProbe(*g, "ui", nullptr);
  Harness h(std::move(g));
  Game& game = h.game();
  game.UseTheme("bare");

  // A world stage before the world started: black.
  SetCurrentStage(game, kWorldStage);
  EXPECT_EQ(h.Draw().At(5, 5), kBlack);
  // Over any backdrop too.
  game.UseTheme("backdrop");
  EXPECT_EQ(h.Draw().At(319, 199), kBlack);

  // Other stages: the stage's picture, else the backdrop, else black.
  SetCurrentStage(game, "blank");
  EXPECT_EQ(h.Draw().At(5, 5), (Color{10, 20, 30, 255}));
  game.UseTheme("bare");
  EXPECT_EQ(h.Draw().At(5, 5), kBlack);
  SetCurrentStage(game, "nowhere");
  EXPECT_EQ(h.Draw().At(5, 5), kBlack);
  SetCurrentStage(game, "title");
  const Image& frame = h.Draw();
  const Image& poster = LoadedPictures(game).image(*game.AssetManager, "poster");
  for (auto [x, y] : {std::pair{0, 0}, {160, 100}, {319, 199}, {37, 151}}) {
    EXPECT_EQ(frame.At(x, y), poster.At(x * poster.Width() / 320, y * poster.Height() / 200));
  }

  // The world: the current scene's background, stretched over the screen.
  SetCurrentStage(game, kWorldStage);
  SetCurrentScene(game, kStartRoom);
  const Image& world = h.Draw();
  const Image& room = LoadedPictures(game).image(*game.AssetManager, kRoomAsset);
  EXPECT_EQ(world.At(123, 45), room.At(123 * room.Width() / 320, 45 * room.Height() / 200));

  // A scene without a Background draws the asset named like the scene.
  game.SceneManager->Register(Scene{.Name = "hall"});
  SetCurrentScene(game, "hall");
  h.Draw();
  EXPECT_EQ(LoadedPictures(game).images.count("hall"), 1u);
}

TEST(Draw, StretchesAPictureToTheWholeScreen) {
  auto g = MinimalGame();
  Image pic(4, 2);
  pic.Set(0, 0, Color{255, 0, 0, 255});
  pic.Set(3, 1, Color{0, 0, 255, 255});
  Image dst(320, 200);
  // A picture already in the cache is used as it is.
  PutPicture(*g, "tiny", pic);
  drawFullScreen(dst, *g, "tiny");
  EXPECT_EQ(dst.At(0, 0), (Color{255, 0, 0, 255}));
  EXPECT_EQ(dst.At(79, 99), (Color{255, 0, 0, 255}));
  EXPECT_EQ(dst.At(80, 99), (Color{}));
  EXPECT_EQ(dst.At(240, 100), (Color{0, 0, 255, 255}));
  EXPECT_EQ(dst.At(319, 199), (Color{0, 0, 255, 255}));
  EXPECT_EQ(dst.At(239, 199), (Color{}));
}

TEST(Draw, FadeIsPaintedOverTheWidgets) {
  auto g = MinimalGame();
  addHall(*g);
  auto w = AddProbe(*g, "white", nullptr, LayerCursor);
  w->onDraw = [](Image& dst, UICtx&) { dst.FillRect(0, 0, 10, 10, Color{255, 255, 255, 255}); };
  Harness h(std::move(g));
  h.Start();
  EXPECT_EQ(h.Draw().At(5, 5), (Color{255, 255, 255, 255}));
  changeScene(h.game(), "hall");
  EXPECT_EQ(h.Draw().At(5, 5), (Color{255, 255, 255, 255}));  // alpha 0 in the same update
  h.Update();
  // Black at alpha 17 over white: 255 * 238 / 255.
  EXPECT_EQ(h.Draw().At(5, 5), (Color{238, 238, 238, 255}));
}

TEST(Draw, EveryFrameLetsGoOfFiguresNoLongerDrawn) {
  // A menu's backdrop opened at a new place every few frames, in a bare room and in one with a
  // prop (which draws its characters by another path).
  for (const bool withProp : {false, true}) {
    auto g = MinimalGame();
    if (withProp) {
      Scene room = g->SceneManager->MustGet(kStartRoom);
      room.Props.push_back(Prop{.Name = "lamp", .Picture = "lamp"});
      g->SceneManager->Set(room);
      g->AssetManager->Register(Asset{.Name = "lamp", .Path = "tolvane-fixture-missing/lamp.png"});
    }
    auto w = AddProbe(*g, "menu", nullptr);
    int frame = 0;
    w->onDraw = [&frame](Image& dst, UICtx& ctx) {
      Figures(*ctx.Game).Circle(dst, 20 + frame++ / 3 * 0.5, 100, 30, Color{0, 0, 0, 140});
    };
    Harness h(std::move(g));
    h.Start();
    for (int i = 0; i < 900; ++i) h.Draw();
    EXPECT_EQ(Figures(h.game()).Baked(), 300) << "prop " << withProp;
    EXPECT_LE(Figures(h.game()).Kept(), 50u) << "prop " << withProp;
  }
}

TEST(Layout, IsTheLogicalScreenWhateverTheWindow) {
  auto g = MinimalGame();
  engine e(*g);
  EXPECT_EQ(e.Layout(1280, 800), (std::pair<int, int>{320, 200}));
  EXPECT_EQ(e.Layout(77, 3000), (std::pair<int, int>{320, 200}));
}

}  // namespace
}  // namespace tolvane
