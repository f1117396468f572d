/*
 * Runs small games against a headless or scripted backend and checks the returned error, the
 * window settings and the state the game is left in. BackendScope makes that backend the default,
 * Run picks it up, and an empty return value means a normal end. Games from quittingGame close
 * themselves in their opening, so the headless loop ends without input.
 */
#include <gtest/gtest.h>

#include "engine/core/game.h"
#include "engine/core/validate.h"
#include "engine/run/loop.h"
#include "tests/support/game_fixture.h"

namespace tolvane {
namespace {

using namespace testsupport;

// Installs a backend as Run's default for the scope.
class BackendScope {
 public:
  // The backend is only borrowed, so declare it before the scope: locals die in reverse order, and
  // the default is then cleared before the backend goes. The end sets null, not the previous
  // default.
  explicit BackendScope(Backend* b) { SetDefaultBackend(b); }
  ~BackendScope() { SetDefaultBackend(nullptr); }
};

ActionPtr QuitAction() {
  return Custom([](Ctx& ctx) {
    ctx.Game->Quit();
    return StatusDone;
  });
}

// A game whose opening sequence asks to quit.
std::unique_ptr<Game> quittingGame(Game spec = {}) {
  auto g = MinimalGame(std::move(spec));
  // auto makes this a copy, so the new handler takes effect only through the Set below.
  auto room = g->SceneManager->MustGet(kStartRoom);
  room.OnEnter = QuitAction();
  g->SceneManager->Set(room);
  return g;
}

TEST(Run, OpensAScaledResizableWindowAndEndsOnQuit) {
  struct Case {
    int scale, w, h;
  };
  // Scales 0 and -3 both give 1280 x 800, which is four times the 320 x 200 of scale 1.
  for (const Case& c :
       {Case{0, 1280, 800}, Case{-3, 1280, 800}, Case{1, 320, 200}, Case{2, 640, 400}}) {
    HeadlessBackend hb;
    BackendScope scope(&hb);
    auto g = quittingGame(Game{.Title = "Bögrevár", .WindowScale = c.scale});
    AddProbe(*g, "ui", nullptr);
    EXPECT_FALSE(tolvane::Run(*g)) << c.scale;
    EXPECT_EQ(hb.Config().Width, c.w);
    EXPECT_EQ(hb.Config().Height, c.h);
    EXPECT_EQ(hb.Config().Title, "Bögrevár");
    EXPECT_TRUE(hb.Config().Resizable);
    // Update 1 runs the opening, which quits; update 2 ends the loop before drawing.
    EXPECT_EQ(hb.Updates(), 2);
    EXPECT_EQ(hb.Draws(), 1);
  }
}

TEST(Run, ValidationErrorOpensNoWindow) {
  HeadlessBackend hb;
  BackendScope scope(&hb);
  Game spec;
  spec.StartScene = "nowhere";
  auto g = MinimalGame(std::move(spec));
  auto err = g->Run();
  ASSERT_TRUE(err);
  EXPECT_TRUE(err->Is(ErrNoStartScene));
  EXPECT_EQ(err->Text(), "tolvane: StartScene not set or unknown scene: \"nowhere\"");
  EXPECT_EQ(hb.Updates(), 0);
  EXPECT_FALSE(g->Started());
  EXPECT_TRUE(g->CurrentStage().empty());
  EXPECT_EQ(g->WidgetManager->Len(), 0);
}

TEST(Run, DefaultInterfaceOnlyWhenNoWidgetIsRegistered) {
  HeadlessBackend hb;
  BackendScope scope(&hb);
  auto bare = quittingGame();
  ASSERT_FALSE(bare->Run());
  EXPECT_GT(bare->WidgetManager->Len(), 0);

  auto own = quittingGame();
  AddProbe(*own, "mine", nullptr);
  ASSERT_FALSE(own->Run());
  EXPECT_EQ(own->WidgetManager->Names(), std::vector<std::string>{"mine"});
}

class ScriptedBackend : public Backend {
 public:
  explicit ScriptedBackend(std::optional<Error> result) : result_(std::move(result)) {}
  // Leaves the handler alone, so no update runs and the outcome of Run depends on this value.
  std::optional<Error> Run(LoopHandler&, const WindowConfig&) override { return result_; }

 private:
  std::optional<Error> result_;
};

TEST(Run, ReturnsTheBackendsError) {
  Error noDisplay("sdl: no display");
  ScriptedBackend failing(noDisplay);
  BackendScope scope(&failing);
  auto g = MinimalGame();
  AddProbe(*g, "ui", nullptr);
  auto err = tolvane::Run(*g);
  ASSERT_TRUE(err);
  // The backend holds a copy of noDisplay, so the match does not rest on the object's address.
  EXPECT_TRUE(err->Is(noDisplay));

  // The termination value is a normal end, also when a backend passes it on.
  ScriptedBackend ended(Error("loop: done", ErrTermination));
  BackendScope again(&ended);
  EXPECT_FALSE(tolvane::Run(*g));
}

}  // namespace
}  // namespace tolvane
