/*
 * Runs the program's entry point in-process with made-up command lines and checks exit status,
 * error text and help. mainWith builds the argument array and captures both output streams, and
 * the game comes from lampGame, where using the lamp sets a flag that play scripts can test.
 * Scripts live in a temporary directory made for each test. Status 0 means the script passed, 1
 * that expectations failed, and 2 that the command line or script could not be used.
 */
#include "engine/app/main.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/script/actions.h"
#include "platform/sys/files.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;
using testsupport::StderrCapture;

// Passed to Main as the builder, so each call gets a fresh game and a flag set by one script
// cannot leak into the next.
std::unique_ptr<Game> lampGame() {
  auto g = MinimalGame();
  g->SceneManager->Set(
      Scene{.Name = "room",
            .Background = "room",
            .Hotspots = {Hotspot{
                .Name = "lamp", .Area = Rectangle{10, 10, 40, 40}, .OnUse = SetFlag("lit")}},
            .Actors = std::vector<SceneActor>{}});
  return g;
}

struct Outcome {
  int status;
  std::string err;
};

// The arguments are taken by value because Main needs writable strings; prog and args stay alive
// until it returns, so the pointers in argv remain valid.
Outcome mainWith(std::vector<std::string> args) {
  std::vector<char*> argv;
  // A full path, while the expected messages begin with "lampgame": the directory part must be cut
  // off.
  std::string prog = "/usr/games/lampgame";
  argv.push_back(prog.data());
  for (auto& a : args) argv.push_back(a.data());
  StderrCapture cap;
  // Started before Main and ended after it, so the program's normal output stays out of the test
  // log. It is thrown away; the tests using this helper judge status and error text.
  testing::internal::CaptureStdout();
  int status = Main(static_cast<int>(argv.size()), argv.data(), lampGame);
  (void)testing::internal::GetCapturedStdout();
  return {status, cap.Text()};
}

class MainTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolvane-main-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the real directory name is available once
    // it has returned.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir = tmpl;
  }
  void TearDown() override {
    // With an error code given, a failed removal is not thrown out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Every call in a test writes the same s.play and returns the same path, so a script must be run
  // before the next one is written.
  std::string script(const std::string& text) {
    const std::string p = dir + "/s.play";
    EXPECT_FALSE(WriteFileAtomic(
        p, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        0644));
    return p;
  }
  std::string dir;
};

TEST_F(MainTest, PlayExitsZeroOneOrTwoAndSaysWhy) {
  const std::string ok = script("use use lamp\nidle\nexpect flag lit\n");
  EXPECT_EQ(mainWith({"--play", ok}).status, 0);

  const std::string wrong = script("use use lamp\nidle\nexpect no-flag lit\nexpect scene hall\n");
  Outcome r = mainWith({"--play", wrong});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, wrong + ":3: tick 1: expect no-flag lit: set\n" + wrong +
                       ":4: tick 1: expect scene hall: scene is \"room\"\n" + wrong +
                       ": FAILED after 1 tick: 2 of 2 expectations failed\n");

  const std::string bad = script("# fine\nuse use lamp\njump\n");
  r = mainWith({"--play", bad});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, bad + ":3: unknown event \"jump\"\n");
}

TEST_F(MainTest, UsageErrorsExitTwo) {
  const std::string s = script("expect scene room\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // An empty err means the wording is not pinned down: the test then asks just for status 2 and
  // some message.
  for (const Case& c : std::vector<Case>{
           {{"--fly"}, "lampgame: unknown option --fly\n"},
           {{"--play"}, "lampgame: --play needs a script\n"},
           {{"--play", s, "--until", "zero"}, "lampgame: --until needs a tick number from 1\n"},
           {{"--play", s, "--frames", "1,,3"}, "lampgame: bad frame tick \"\"\n"},
           {{"--play", s, "--clock", "yesterday"}, ""},
           {{"--play", s, "--out"}, "lampgame: --out needs a directory\n"},
           {{"--play", s, s}, "lampgame: --play takes one script (got " + s + " and " + s + ")\n"},
           {{"--play", dir + "/none.play"}, ""},
           {{"--record"}, "lampgame: --record needs a file to write\n"},
       }) {
    Outcome r = mainWith(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err + "Try 'lampgame --help'.\n") << c.args.back();
    } else {
      EXPECT_NE(r.err, "") << c.args.back();
    }
  }
}

std::string helpOf(std::string prog) {
  std::string flag = "--help";
  std::vector<char*> argv = {prog.data(), flag.data()};
  testing::internal::CaptureStdout();
  EXPECT_EQ(Main(2, argv.data(), lampGame), 0);
  return testing::internal::GetCapturedStdout();
}

TEST_F(MainTest, HelpListsEveryMode) {
  const std::string out = helpOf("lampgame");
  for (const char* mode : {"--play SCRIPT", "--record FILE", "--check", "--explore", "--help",
                           "--until", "--frames", "--out", "--clock"}) {
    EXPECT_NE(out.find(mode), std::string::npos) << mode;
  }
}

// Every description starts in one column, for a short name and for a long one.
TEST_F(MainTest, HelpColumnsLineUpWhateverTheProgramIsCalled) {
  // The lengths run from one character to more than thirty, so a fixed indent would fail for one
  // of them.
  for (const std::string prog : {"g", "lampgame", "the-lighthouse-keepers-daughter"}) {
    const std::string out = helpOf(prog);
    std::set<size_t> columns;
    for (const char* text :
         {"play the game in its window", "play SCRIPT headless", "(exit 0", "play in the window",
          "script for --play", "check the content", "explore every", "this list"}) {
      const size_t at = out.find(text);
      ASSERT_NE(at, std::string::npos) << prog << ": " << text;
      // On the first line rfind finds no newline and returns npos; adding 1 wraps that to 0, which
      // is the right line start.
      const size_t lineStart = out.rfind('\n', at) + 1;
      // Offsets are gathered in a set, so equal columns collapse into one entry and a single stray
      // description makes the size 2.
      columns.insert(at - lineStart);
    }
    EXPECT_EQ(columns.size(), 1u) << out;
    EXPECT_GT(*columns.begin(), prog.size() + 2) << out;
  }
}

}  // namespace
}  // namespace tolvane
