// The starter's content, loaded as a module by this program (a dev host), rebuilt while it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/app/dev_host.h"
#include "engine/core/game.h"
#include "engine/core/idle.h"
#include "engine/core/view.h"
#include "engine/play/use.h"
#include "platform/sys/process.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// Puts a build's module where the session watches it as a linker would leave it: complete, at
// once (written beside it, then renamed over it).
void installModule(const std::string& from, const std::string& to) {
  fs::copy_file(from, to + ".part", fs::copy_options::overwrite_existing);
  fs::rename(to + ".part", to);
}

struct Session {
  Session() {
    auto d = TempDir::Make("dev-module-test");
    EXPECT_TRUE(d.ok());
    dir.emplace(std::move(*d));
    path = dir->Path() + "/starter-content.so";
    installModule(STARTER_MODULE, path);
    auto c = LoadModuleContent(path);
    EXPECT_TRUE(c.ok()) << c.error().Text();
    first = std::move(*c);
    s = std::make_unique<DevSession>(
        first.Build,
        DevSession::Options{.Roots = {AssetRoot{"assets/", STARTER_ASSETS}},
                            .ModulePath = path,
                            .LoadModule = [p = path] { return LoadModuleContent(p); }});
    auto err = s->Start();
    EXPECT_FALSE(err.has_value()) << err->Text();
  }
  ~Session() {
    s.reset();  // the games before the module that built the first
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      (void)s->Update(FrameInput{});
      s->Draw(screen);
    }
  }
  void untilIdle() {
    for (int i = 0; i < 1200 && !IsIdle(s->Current()); ++i) frames(1);
    ASSERT_TRUE(IsIdle(s->Current())) << WhyBusy(s->Current());
  }
  // The line said in answer, read off the game while it is on screen.
  std::string lineSaidTo(const std::string& verb, const std::string& hotspot) {
    auto err = ApplyUse(s->Current(), verb, hotspot);
    EXPECT_FALSE(err.has_value()) << err->Text();
    for (int i = 0; i < 600 && !View(s->Current()).Speaking(); ++i) frames(1);
    return View(s->Current()).SpokenLine();
  }
  // The module replaced, and the updates the watch needs to see it settled.
  void replaceModule(const std::string& with) {
    installModule(with, path);
    frames(2);
  }

  std::optional<TempDir> dir;
  std::string path;
  ModuleContent first;
  std::unique_ptr<DevSession> s;
  Image screen{320, 200};
};

// The author changes a line and rebuilds: the running game shows the new line, from where the
// player was (the key taken, so the crate's other answer; the hero where he stood).
TEST(DevModule, RebuiltModuleShowsTheNewTextWithThePlaceKept) {
  Session t;
  t.untilIdle();
  ASSERT_FALSE(View(t.s->Current()).Speaking());
  (void)t.lineSaidTo("take", "crate");
  t.untilIdle();
  EXPECT_EQ(t.lineSaidTo("look", "crate"), "Only straw now.");
  t.untilIdle();
  const Game* before = &t.s->Current();
  const auto heroAt = View(*before).CharacterAt("hero");

  t.replaceModule(CHANGED_MODULE);
  EXPECT_EQ(t.s->LastMessage(), "reloaded " + t.path);
  EXPECT_NE(&t.s->Current(), before);
  const GameView v(t.s->Current());
  EXPECT_TRUE(v.Flag("key_found"));
  EXPECT_TRUE(v.HasItem("key"));
  EXPECT_TRUE(v.HasItem("rag"));
  EXPECT_EQ(v.Scene(), "cellar");
  EXPECT_EQ(v.CharacterAt("hero"), heroAt);
  EXPECT_EQ(t.lineSaidTo("look", "crate"), "Only dust now.");
}

// A module that cannot be loaded, or whose content does not validate, leaves the running one
// in place and says why, on the status line and on standard error.
TEST(DevModule, BadModuleLeavesTheOldOneRunningAndSaysWhy) {
  struct Case {
    const char* module;
    const char* why;
  };
  for (const Case& c :
       {Case{BROKEN_MODULE, "undefined symbol"}, Case{INVALID_MODULE, "unknown scene"}}) {
    SCOPED_TRACE(c.module);
    Session t;
    t.untilIdle();
    (void)t.lineSaidTo("take", "crate");
    t.untilIdle();
    const Game* running = &t.s->Current();
    t.replaceModule(c.module);
    EXPECT_EQ(&t.s->Current(), running);
    const std::string& said = t.s->LastMessage();
    EXPECT_EQ(said.rfind("reload failed: " + t.path + ": ", 0), 0u) << said;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_NE(View(*running).Flash().find(c.why), std::string::npos) << View(*running).Flash();
    EXPECT_EQ(t.lineSaidTo("look", "crate"), "Only straw now.");
    // Mended and rebuilt, it loads.
    t.untilIdle();
    t.replaceModule(CHANGED_MODULE);
    EXPECT_EQ(t.lineSaidTo("look", "crate"), "Only dust now.");
  }
}

}  // namespace
}  // namespace tolvane
