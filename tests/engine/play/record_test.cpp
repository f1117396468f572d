#include "engine/play/record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/play/outputs.h"
#include "engine/play/player.h"
#include "engine/run/loop.h"
#include "engine/script/actions.h"
#include "platform/sys/files.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;

// A lamp to look at.
std::unique_ptr<Game> recordedGame() {
  auto g = MinimalGame();
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Hotspots = {Hotspot{.Name = "lamp",
                                                  .Area = Rectangle{10, 10, 40, 40},
                                                  .OnLook = Say("hero", plain("It glows.")),
                                                  .OnUse = SetFlag("lit")}},
                             .Actors = std::vector<SceneActor>{}});
  return g;
}

std::string readAll(const std::string& path) {
  auto b = ReadFile(path);
  EXPECT_TRUE(b) << path;
  return b ? std::string(b->begin(), b->end()) : "";
}

// The header names the recording's file only: a session recorded under a home folder and
// committed with a game shows nothing of where it was made.
TEST(Recorder, TheHeaderNamesTheFileWithoutItsFolders) {
  const std::string stamp = "2024-05-01T08:30:00+02:00";
  struct Case {
    std::string path, want;
  };
  for (const Case& c : std::vector<Case>{
           {"/home/anna/games/lamp/session.play", "session.play"},
           {"recordings/2024/run.play", "run.play"},
           {"plain.play", "plain.play"},
           {"/tmp/two\nlines.play", "two?lines.play"},
       }) {
    EXPECT_EQ(Recorder::Header("lampgame", c.path, stamp),
              "# lampgame --record, " + stamp + ". Replay: lampgame --play " + c.want + "\n")
        << c.path;
  }
}

TEST(Recorder, ASessionReplaysToTheSameState) {
  std::string path =
      (std::filesystem::temp_directory_path() / ("tolvane-rec-" + std::to_string(getpid())))
          .string();
  HeadlessBackend hb;
  hb.SetInput(3, testsupport::MouseAt(20, 20));
  hb.SetInput(5, testsupport::LeftClickAt(20, 20));  // look at the lamp
  FrameInput keys = testsupport::KeysDown({Key::F2, Key::Enter}, 20, 20);
  keys.Typed = {U'a', U'#', U' ', U'é'};
  hb.SetInput(200, keys);
  hb.SetInput(210, testsupport::RightClickAt(30, 40));
  hb.SetMaxUpdates(260);
  SetDefaultBackend(&hb);
  auto live = recordedGame();
  std::FILE* out = nullptr;
  ASSERT_FALSE(Recorder::Open(path, "# test session\n", out));
  std::unique_ptr<Recorder> rec;
  auto err = RunWrapped(*live, [&](LoopHandler& inner) -> LoopHandler& {
    rec = std::make_unique<Recorder>(inner, out);
    return *rec;
  });
  SetDefaultBackend(nullptr);
  ASSERT_FALSE(err) << err->Text();
  ASSERT_TRUE(rec);
  rec->Finish();
  EXPECT_EQ(rec->Updates(), 260);
  rec.reset();

  const std::string text = readAll(path);
  EXPECT_EQ(text,
            "# test session\n"
            "3 move 20 20\n"
            "5 click left 20 20\n"
            "200 key F2\n"
            "200 key Enter\n"
            "200 type a# é\n"
            "210 click right 30 40\n"
            "# the session ended after update 260\n"
            "260 move 30 40\n");
  std::remove(path.c_str());

  ParsedPlayScript p = ParsePlayScript(text);
  ASSERT_TRUE(p.ok()) << p.error->Text();
  PlayResult r = Play(p.script, recordedGame, {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.ticks, 260);
  EXPECT_EQ(StateJson(*r.game), StateJson(*live));
  EXPECT_EQ(LogText(*r.game), LogText(*live));
  EXPECT_NE(LogText(*live).find("It glows."), std::string::npos);
}

// Stands in for the game: the recorder only passes the updates on.
class idleHandler : public LoopHandler {
 public:
  std::pair<int, int> Layout(int w, int h) override { return {w, h}; }
  std::optional<Error> Update(const FrameInput&) override { return std::nullopt; }
  void Draw(Image&) override {}
};

TEST(Recorder, AFullDiskLeavesOnlyWholeLines) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tolvane-rec-full-" + std::to_string(getpid())))
          .string();
  // The disk fills up after 300 bytes: a file size limit, in a child so the test keeps its own.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {
      300, 300
    };
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::FILE* out = nullptr;
    if (Recorder::Open(path, "# cut short\n", out)) ::_exit(3);
    idleHandler inner;
    Recorder rec(inner, out);
    for (int i = 1; i <= 100; ++i) (void)rec.Update(testsupport::MouseAt(i, 100 + i));
    rec.Finish();
    ::_exit(rec.WriteError() ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write error is reported";
  const std::string text = readAll(path);
  std::remove(path.c_str());
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), 300u);
  EXPECT_EQ(text.back(), '\n') << text;
  ParsedPlayScript p = ParsePlayScript(text);
  ASSERT_TRUE(p.ok()) << p.error->Text();
  EXPECT_TRUE(p.warnings.empty());
  ASSERT_FALSE(p.script.lines.empty());
  EXPECT_EQ(p.script.lines.back().text, "move " + std::to_string(p.script.lines.size()) + " " +
                                            std::to_string(100 + p.script.lines.size()));
}

}  // namespace
}  // namespace tolvane
