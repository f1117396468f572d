// The play tool: its script language, its errors, and the files its command writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo_test_util.h"
#include "platform/text.h"

namespace bogrevar {
namespace {

using namespace tolvane;

// Events on the same tick merge into one input: tick 5 holds both a click and F5, tick 9 both
// typed text and Enter.
TEST(PlayScriptParse, EventsCommentsAndBlankLines) {
  auto s = ParsePlayScript(
      "# a comment\n"
      "\n"
      "   \n"
      "3 move 10 20   # trailing comment\n"
      "5 click left 30 40\n"
      "5 key F5\n"
      "7 click right -1 2\r\n"
      "9 type Szia # nem komment\n"
      "9 key Enter\n");
  ASSERT_TRUE(s) << s.error().Text();
  // Nine lines give four inputs, for ticks 3, 5, 7 and 9; comments, the empty line and the line of
  // blanks add none.
  ASSERT_EQ(s->inputs.size(), 4u);
  EXPECT_EQ(s->inputs[3].MouseX, 10);
  EXPECT_EQ(s->inputs[3].MouseY, 20);
  EXPECT_FALSE(s->inputs[3].LeftPressed);
  const FrameInput& five = s->inputs[5];
  EXPECT_TRUE(five.LeftPressed);
  EXPECT_FALSE(five.RightPressed);
  EXPECT_EQ(five.MouseX, 30);
  EXPECT_EQ(five.Keys, std::vector<Key>{Key::F5});
  // This line of the script ends in \r\n and has a negative X: the \r must not become part of the
  // last number, and a pointer outside the picture is allowed.
  EXPECT_TRUE(s->inputs[7].RightPressed);
  EXPECT_EQ(s->inputs[7].MouseX, -1);
  // "type" keeps the rest of the line, "#" included.
  EXPECT_EQ(s->inputs[9].Typed, DecodeUtf8("Szia # nem komment"));
  EXPECT_EQ(s->inputs[9].Keys, std::vector<Key>{Key::Enter});
  EXPECT_EQ(s->lastTick, 9);
}

// The pointer's place carries over from tick to tick, but presses, keys and text belong to their
// own tick.
TEST(PlayScriptParse, KeysAndTypingKeepThePointerWhereItWas) {
  auto s = ParsePlayScript(
      "4 move 50 60\n"
      "6 key F1\n"
      "8 type abc\n"
      "8 click left 7 8\n"
      "9 key Escape\n");
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_EQ(s->inputs[6].MouseX, 50);
  EXPECT_EQ(s->inputs[6].MouseY, 60);
  // Tick 8 starts with the pointer at 50, 60 from tick 4; the click later in the same tick moves
  // it to 7, 8 and leaves the typed text in place.
  EXPECT_EQ(s->inputs[8].MouseX, 7);
  EXPECT_TRUE(s->inputs[8].LeftPressed);
  EXPECT_EQ(s->inputs[8].Typed, DecodeUtf8("abc"));
  EXPECT_EQ(s->inputs[9].MouseX, 7);
  EXPECT_EQ(s->inputs[9].MouseY, 8);
  EXPECT_FALSE(s->inputs[9].LeftPressed) << "a press lasts one tick";
}

TEST(PlayScriptParse, WrongInputNamesTheLine) {
  struct Case {
    std::string script, error;
  };
  for (const Case& c : std::vector<Case>{
           {"1 jump 3 4\n", "line 1: unknown event \"jump\""},
           {"# x\n2 move 3 four\n", "line 2: bad number \"four\""},
           {"1 move 3\n", "line 1: expected X Y"},
           {"5 move 1 1\n4 move 1 1\n", "line 2: tick 4 goes backwards (after 5)"},
           {"x move 1 1\n", "line 1: bad tick \"x\""},
           {"0 move 1 1\n", "line 1: bad tick \"0\""},
           {"3\n", "line 1: missing event after tick 3"},
           {"1 click middle 3 4\n", "line 1: click needs left or right, got \"middle\""},
           {"1 key Hyper\n", "line 1: unknown key \"Hyper\""},
           {"1 key\n", "line 1: unknown key \"\""},
           {"1 move 1 2 3\n", "line 1: unexpected \"3\""},
       }) {
    auto s = ParsePlayScript(c.script);
    // Stops the test if the script was accepted, because there would be no error to read on the
    // next line.
    ASSERT_FALSE(s) << Quote(c.script);
    EXPECT_EQ(s.error().Text(), c.error) << Quote(c.script);
  }
}

// Runs the tool's program; returns its exit status and fills its standard error.
int runTool(const std::string& args, std::string& err, const std::string& dir) {
  const std::string errPath = dir + "/stderr.txt";
  const std::string cmd =
      std::string(BOGREVAR_PLAY) + " " + args + " >" + dir + "/stdout.txt 2>" + errPath;
  // The shell splits args into words, so one string can carry several options. Both output files
  // are overwritten by each call, and err is replaced, not added to.
  int status = std::system(cmd.c_str());
  err = demotest::ReadText(errPath);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A failed write marks the test as failed but returns only from this helper.
void writeFile(const std::string& path, const std::string& text) {
  ASSERT_FALSE(WriteFileAtomic(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      0644));
}

// Status 2 covers both a script that doesn't parse and a command line that names no script.
TEST(PlayTool, WrongScriptExitsWithStatus2NamingTheLine) {
  demotest::TempDir dir;
  const std::string script = dir.path() + "/bad.txt";
  writeFile(script, "10 move 1 1\n5 move 2 2\n");
  std::string err;
  EXPECT_EQ(runTool(script + " --until 20", err, dir.path()), 2);
  EXPECT_NE(err.find("line 2: tick 5 goes backwards"), std::string::npos) << err;
  EXPECT_EQ(runTool(script + " --until zero", err, dir.path()), 2);
  EXPECT_EQ(runTool("", err, dir.path()), 2);
}

TEST(PlayTool, WritesTheAskedFramesTheLogAndTheState) {
  demotest::TempDir dir;
  const std::string script = dir.path() + "/s.txt";
  // With no events in the script the player does nothing, so what the log shows by tick 400 is
  // what the game says on its own.
  writeFile(script, "# the intro only\n");
  const std::string out = dir.path() + "/out";
  std::string err;
  // Stopping at --until is a success even though the story hasn't ended. The files are read next,
  // so a failed run ends the test here.
  ASSERT_EQ(runTool(script + " --until 400 --frames 1,400 --out " + out, err, dir.path()), 0)
      << err;
  EXPECT_TRUE(std::filesystem::exists(out + "/frame-1.png"));
  EXPECT_TRUE(std::filesystem::exists(out + "/frame-400.png"));
  EXPECT_FALSE(std::filesystem::exists(out + "/frame-2.png"));
  EXPECT_EQ(demotest::ReadText(out + "/log.txt"),
            "response\tplayer\tBrr, hideg van.\n"
            "response\tplayer\tEgy kávé kéne, mielőtt szétszakad a fejem.\n");
  const std::string state = demotest::ReadText(out + "/state.json");
  EXPECT_NE(state.find("\"scene\": \"bedroom\""), std::string::npos) << state;
  EXPECT_NE(state.find("\"player.mood\": \"Eltökélt\""), std::string::npos) << state;
  // The key is written even when no end card was reached, with an empty text.
  EXPECT_NE(state.find("\"end_card\": \"\""), std::string::npos) << state;
}

// Calls Play in this process instead of running the program, so the error text can be compared
// directly.
TEST(PlayTool, NoEndCardIsAnErrorAndStillWritesWhatHappened) {
  demotest::TempDir dir;
  const std::string script = dir.path() + "/s.txt";
  writeFile(script, "100 move 5 5\n");
  PlayOptions opt;
  // The only event is at tick 100, so the run goes on for 20 ticks without input and then meets
  // this limit. Unlike the --until run above, reaching it without an end card is an error.
  opt.maxTicks = 120;
  opt.outDir = dir.path() + "/out";
  opt.frames = {50};
  // Comes before Play, which runs the game inside the test's own process.
  demotest::EnsureDemoProcess();
  auto res = Play(*ParsePlayScript(demotest::ReadText(script)), opt);
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error().Text(), "no end card after 120 ticks");
  // Frame 50 lies well before the limit; it, the log and the state must be on disk although Play
  // returned an error, so that a failed run can still be looked into.
  EXPECT_TRUE(std::filesystem::exists(opt.outDir + "/frame-50.png"));
  EXPECT_TRUE(std::filesystem::exists(opt.outDir + "/log.txt"));
  EXPECT_TRUE(std::filesystem::exists(opt.outDir + "/state.json"));
}

}  // namespace
}  // namespace bogrevar
