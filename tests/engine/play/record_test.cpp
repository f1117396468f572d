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

// Plays hb's input through the recorder; the recording's text, and the game it played.
struct recorded {
  std::string text;
  std::unique_ptr<Game> live;
};

recorded record(HeadlessBackend& hb, int updates) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tolvane-rec-" + std::to_string(getpid())))
          .string();
  hb.SetMaxUpdates(updates);
  SetDefaultBackend(&hb);
  recorded out{.live = recordedGame()};
  std::FILE* file = nullptr;
  EXPECT_FALSE(Recorder::Open(path, "# test session\n", file));
  std::unique_ptr<Recorder> rec;
  auto err = RunWrapped(*out.live, [&](LoopHandler& inner) -> LoopHandler& {
    rec = std::make_unique<Recorder>(inner, file);
    return *rec;
  });
  SetDefaultBackend(nullptr);
  EXPECT_FALSE(err) << err->Text();
  EXPECT_TRUE(rec);
  if (rec) {
    rec->Finish();
    EXPECT_EQ(rec->Updates(), updates);
  }
  rec.reset();
  out.text = readAll(path);
  std::remove(path.c_str());
  return out;
}

// The recording played headless ends where the session did.
void expectSameReplay(const recorded& r, int updates) {
  ParsedPlayScript p = ParsePlayScript(r.text);
  ASSERT_TRUE(p.ok()) << p.error->Text();
  PlayResult res = Play(p.script, recordedGame, {});
  ASSERT_TRUE(res.ok()) << res.failures.front();
  EXPECT_EQ(res.ticks, updates);
  EXPECT_EQ(StateJson(*res.game), StateJson(*r.live));
  EXPECT_EQ(LogText(*res.game), LogText(*r.live));
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Recorder, ASessionReplaysToTheSameState) {
  HeadlessBackend hb;
  hb.SetInput(3, testsupport::MouseAt(20, 20));
  hb.SetInput(5, testsupport::LeftClickAt(20, 20));  // look at the lamp
  FrameInput keys = testsupport::KeysDown({Key::F2, Key::Enter}, 20, 20);
  keys.Typed = {U'a', U'#', U' ', U'é'};
  hb.SetInput(200, keys);
  hb.SetInput(210, testsupport::RightClickAt(30, 40));
  const recorded r = record(hb, 260);
  EXPECT_EQ(r.text,
            "# test session\n"
            "3 move 20 20\n"
            "5 click left 20 20\n"
            "200 key F2\n"
            "200 key Enter\n"
            "200 type a# é\n"
            "210 click right 30 40\n"
            "# the session ended after update 260\n"
            "260 move 30 40\n");
  expectSameReplay(r, 260);
  EXPECT_NE(LogText(*r.live).find("It glows."), std::string::npos);
}

// Fingers, a controller and Shift: each looks at the lamp once, and the replay does too.
TEST(Recorder, TouchControllerAndShiftedKeysReplayToTheSameState) {
  HeadlessBackend hb;
  FrameInput tap = testsupport::MouseAt(100, 100);
  tap.Touches = {{TouchPhase::Down, 20, 20}, {TouchPhase::Up, 20, 20}};
  hb.SetInput(3, tap);
  // A finger lifted three updates after it touched: a tap no tap line plays.
  FrameInput down = testsupport::MouseAt(100, 100), up = down;
  down.Touches = {{TouchPhase::Down, 25, 25}};
  up.Touches = {{TouchPhase::Move, 26, 25}, {TouchPhase::Up, 26, 25}};
  hb.SetInput(150, down);
  hb.SetInput(153, up);
  // Plugged in, the stick nudged and let go, A pressed; pulled out.
  for (int u = 300; u <= 330; ++u) {
    FrameInput in = testsupport::MouseAt(100, 100);
    in.Pad.Connected = true;
    if (u < 305) in.Pad.StickX = 0.1234567;
    if (u == 310) in.Pad.Pressed = {PadButton::A};
    hb.SetInput(u, in);
  }
  // Shift+Tab goes back to the lamp, Enter clicks it.
  FrameInput shiftTab = testsupport::KeysDown({Key::Tab}, 100, 100);
  shiftTab.Shift = true;
  hb.SetInput(450, shiftTab);
  hb.SetInput(452, testsupport::KeysDown({Key::Enter}, 100, 100));
  const recorded r = record(hb, 600);
  for (const char* line :
       {"3 tap 20 20\n", "150 touch down 25 25\n", "153 touch move 26 25\n", "153 touch up 26 25\n",
        "300 pad connect\n", "300 pad stick 0.1234567 0\n", "305 pad stick 0 0\n", "310 pad a\n",
        "331 pad disconnect\n", "450 key Shift+Tab\n"}) {
    EXPECT_NE(r.text.find(line), std::string::npos) << line << " in\n" << r.text;
  }
  EXPECT_EQ(count(LogText(*r.live), "It glows."), 4u) << LogText(*r.live);
  expectSameReplay(r, 600);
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
