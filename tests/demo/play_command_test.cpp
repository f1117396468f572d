// `bogrevar --play` as a process: the story script with one wrong expectation, bad scripts on the
// real game, what it writes, and the same output on every run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "demo_test_util.h"

namespace bogrevar {
namespace {

using namespace tolvane;

// A status of -1 means the program has not run, or that the shell running it did not exit
// normally, so it can't be mistaken for an exit status the program chose.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// The game with these arguments in folder cwd, its output in dir, under `timeout 20 env VARS`: a
// run that blocks fails instead of hanging the test.
Outcome runWith(const std::string& cwd, const std::string& vars, const std::string& args,
                const std::string& dir) {
  // The shell opens the redirections after the cd, so a relative dir would be looked up in cwd.
  // When timeout runs out it exits with 124, which none of the tests expects, so a hanging run
  // shows up as a wrong status. vars may be empty, as env then sets only the audio driver.
  const std::string cmd = "cd " + cwd + " && timeout 20 env " + vars + " SDL_AUDIODRIVER=dummy " +
                          std::string(BOGREVAR) + " " + args + " >" + dir + "/stdout.txt 2>" + dir +
                          "/stderr.txt";
  const int status = std::system(cmd.c_str());
  Outcome o;
  // std::system gives a wait status, not an exit code, so it has to be unpacked before a test can
  // compare it with 0, 1 or 2.
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = demotest::ReadText(dir + "/stdout.txt");
  o.err = demotest::ReadText(dir + "/stderr.txt");
  return o;
}

// Runs in the test's own current folder with no extra variables; tests that care about TMPDIR or
// the working folder call runWith themselves.
Outcome runGame(const std::string& args, const std::string& dir) {
  return runWith(".", "", args, dir);
}

// The ASSERT only leaves this helper: after a failed write the test is marked as failed but
// carries on.
void writeFile(const std::string& path, const std::string& text) {
  ASSERT_FALSE(WriteFileAtomic(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      0644));
}

// Changes the first match only. A missing text fails the test and returns s unchanged, so an
// edited story script can't quietly turn the wrong script into the good one.
std::string replaceOnce(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

int lineOf(const std::string& text, const std::string& line) {
  int n = 1;
  for (size_t i = 0, at = text.find(line); i < at; ++i) n += text[i] == '\n';
  return n;
}

// Runs the story three times: as it is, with one flag misspelt, and cut off at that line with the
// right flag. The third run ties the tick in the error message to the tick count of a passing run.
TEST(PlayCommand, TheStoryPassesAndOneWrongExpectationFailsWithItsMessage) {
  demotest::TempDir dir;
  // Beside the copy, the golden frames the script refers to.
  std::filesystem::create_directory_symlink(demotest::kData + "/golden", dir.path() + "/golden");
  const std::string story = demotest::ReadText(demotest::kData + "/beans_first.play");
  const std::string good = dir.path() + "/story.play";
  writeFile(good, story);
  Outcome ok = runGame("--play " + good, dir.path());
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_TRUE(
      std::regex_match(ok.out, std::regex(".*: ok, [0-9]+ ticks, [0-9]+ expectations hold\n")))
      << ok.out;

  // Only the flag's name changes, so the rest of the story still holds and exactly one expectation
  // can fail.
  const std::string wrongText =
      replaceOnce(story, "expect flag key_taken\n", "expect flag key_tkn\n");
  const std::string wrong = dir.path() + "/wrong.play";
  writeFile(wrong, wrongText);
  Outcome bad = runGame("--play " + wrong, dir.path());
  EXPECT_EQ(bad.status, 1);
  const std::string line = std::to_string(lineOf(wrongText, "expect flag key_tkn\n"));
  std::smatch m;
  // Must match before going on, since m[1], the tick of the failure, is used below. The match
  // points into bad.err, so bad has to outlive m.
  ASSERT_TRUE(std::regex_match(
      bad.err, m,
      std::regex(wrong + ":" + line + ": tick ([0-9]+): expect flag key_tkn: not set\n" + wrong +
                 ": FAILED after [0-9]+ ticks: 1 of [0-9]+ expectations failed\n")))
      << bad.err;

  // Its tick is where the take ended: the same in the passing run's state after that line.
  const std::string until = dir.path() + "/until.play";
  // Everything before the wrong line is kept and the correct expectation becomes the last line, so
  // this run ends at the very point where the other one failed.
  writeFile(until, wrongText.substr(0, wrongText.find("expect flag key_tkn\n")) +
                       "expect flag key_taken\n");
  Outcome upto = runGame("--play " + until, dir.path());
  EXPECT_EQ(upto.status, 0) << upto.err;
  EXPECT_NE(upto.out.find(": ok, " + m[1].str() + " ticks,"), std::string::npos)
      << upto.out << " vs tick " << m[1];
}

// Status 2 is for scripts that don't parse, status 1 for those that parse but ask for something
// the game can't do at that moment. Both kinds must name the script's line.
TEST(PlayCommand, BadScriptsAreClearErrorsWithTheLine) {
  demotest::TempDir dir;
  const std::string s = dir.path() + "/s.play";
  // Past the title (Enter on "Új reggel"), the intro played.
  const std::string morning = "key Enter\n+1 idle\n";
  // With the key taken and the cupboard open the cat offers two choices.
  const std::string toTheCat = morning +
                               "use take nightstand\nidle\nuse use exit:kitchen\nidle\nuse use "
                               "cupboard\nidle\nuse talk cat\nidle\nclick left 160 120\nidle\n";
  struct Case {
    std::string script;
    int status;
    std::string err;  // the first line of standard error, the script's path in front
  };
  for (const Case& c : std::vector<Case>{
           {"idle\nwave at the cat\n", 2, ":2: unknown event \"wave\""},
           {"idle\nuse take\n", 2, ":2: use: expected a hotspot after \"take\""},
           {"100 key F5\n+5 key F9\n50 key F1\n", 2, ":3: tick 50 goes backwards (after 105)"},
           {morning + "use look cupboard\n", 1,
            ":3: tick 371: use look cupboard: hotspot \"cupboard\" is not in scene \"bedroom\""},
           {morning + "click right @coffee_machine\n", 1,
            ":3: tick 371: click right @coffee_machine: no hotspot \"coffee_machine\" in scene "
            "\"bedroom\""},
           {"idle\nuse take nightstand\n", 1,
            ":2: tick 1: use take nightstand: the game is not waiting for the player (the stage "
            "has "
            "no scene to act in); put idle before"},
           {toTheCat + "choose 9\n", 1,
            ":13: tick 0: choose 9: 2 choices offered: 1 \"Mindjárt megy a kávé.\", 2 \"Hagyj "
            "békén.\""},
       }) {
    // Each case overwrites the same file, which lets the expected message always begin with the
    // same path.
    writeFile(s, c.script);
    Outcome o = runGame("--play " + s, dir.path());
    EXPECT_EQ(o.status, c.status) << c.script << o.err;
    const std::string first = o.err.substr(0, o.err.find('\n'));
    // The tick of a run-time error depends on the story's timing; the rest must match exactly.
    const std::string want = s + c.err;
    // The pattern needs a colon right after the number, so it blanks "tick 371: " but leaves "tick
    // 50 goes backwards" alone; the numbers in parse errors are still compared exactly.
    const std::regex tick(": tick [0-9]+: ");
    EXPECT_EQ(std::regex_replace(first, tick, ": tick T: "),
              std::regex_replace(want, tick, ": tick T: "))
        << c.script;
  }
}

// The explorer starts past the title; the script it writes to the ending says so in a goto line,
// and plays to the end card.
TEST(PlayCommand, TheExplorersEndingScriptPlaysFromTheTitle) {
  demotest::TempDir dir;
  Outcome ex = runGame("--explore --jobs 2 --out " + dir.path() + "/ex", dir.path());
  // Without a successful exploration there may be no ending script to read, so the test stops
  // here.
  ASSERT_EQ(ex.status, 0) << ex.err;
  const std::string script = demotest::ReadText(dir.path() + "/ex/ending-1.play");
  // Skips the first line, whatever it says, and compares the second: "goto scene:bedroom" and its
  // newline are 19 characters.
  EXPECT_EQ(script.substr(script.find('\n') + 1, 19), "goto scene:bedroom\n") << script;
  Outcome o = runGame("--play " + dir.path() + "/ex/ending-1.play", dir.path());
  EXPECT_EQ(o.status, 0) << o.err;
}

// Compares two runs of one script byte for byte, then checks the contents of the first, and last
// uses a third run for --clock.
TEST(PlayCommand, WritesFramesLogAndStateTheSameOnEveryRun) {
  demotest::TempDir dir;
  const std::string s = dir.path() + "/s.play";
  writeFile(s, "key Enter\n+1 idle\nkey F5\nidle\n");
  // Joins the log, the state and the last frame into one string, so a single comparison covers all
  // three. The output folder differs from run to run, so a path that leaked into any of them would
  // show as a difference.
  auto outputs = [&](const std::string& out, const std::string& extra) {
    Outcome o = runGame("--play " + s + " --frames 1,400 --out " + out + extra, dir.path());
    EXPECT_EQ(o.status, 0) << o.err;
    return demotest::ReadText(out + "/log.txt") + demotest::ReadText(out + "/state.json") +
           demotest::ReadText(out + "/frame-400.png");
  };
  const std::string a = outputs(dir.path() + "/a", " --until 400");
  EXPECT_EQ(a, outputs(dir.path() + "/b", " --until 400"));
  // Frame 2 was played but not asked for, so it must not be written.
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/a/frame-1.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/a/frame-2.png"));
  EXPECT_EQ(demotest::ReadText(dir.path() + "/a/log.txt"),
            "response\tplayer\tBrr, hideg van.\n"
            "response\tplayer\tEgy kávé kéne, mielőtt szétszakad a fejem.\n");
  const std::string state = demotest::ReadText(dir.path() + "/a/state.json");
  EXPECT_NE(state.find("\"player.mood\": \"Eltökélt\""), std::string::npos) << state;
  // F5 saved into the run's own directory, with the fixed time, or the one --clock gives.
  EXPECT_NE(demotest::ReadText(dir.path() + "/a/saves/slot1.json")
                .find("\"saved_at\": \"2000-01-01T00:00:00Z\""),
            std::string::npos);
  // Only the save matters here, so the joined outputs are ignored. The time must come back as it
  // was given, with its +02:00 offset and not converted to UTC.
  outputs(dir.path() + "/c", " --until 400 --clock 2024-05-01T08:30:00+02:00");
  EXPECT_NE(demotest::ReadText(dir.path() + "/c/saves/slot1.json")
                .find("\"saved_at\": \"2024-05-01T08:30:00+02:00\""),
            std::string::npos);
}

// Counts newlines, so a last line without one is not counted.
size_t lineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(PlayCommand, TheRunsSavesGoToAPrivateFolderOrTheRunDoesNotStart) {
  demotest::TempDir dir;
  const std::string s = dir.path() + "/s.play";
  writeFile(s, "key Enter\n+1 idle\nkey F5\nidle\n");
  // The run gets an empty working folder of its own, so a "saves" folder found there afterwards
  // can only have come from the run.
  const std::string cwd = dir.path() + "/cwd";
  std::filesystem::create_directories(cwd);
  // mkdir is refused in /proc, even to root.
  Outcome refused = runWith(cwd, "TMPDIR=/proc", "--play " + s, dir.path());
  EXPECT_EQ(refused.status, 1) << refused.err;
  // One line exactly: the refusal must not be followed by messages from a run that started anyway.
  EXPECT_EQ(lineCount(refused.err), 1u) << refused.err;
  EXPECT_NE(refused.err.find("no folder for the run's saves"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(cwd + "/saves"));
  // A TMPDIR that names no folder falls back to the system's.
  for (const std::string& tmpdir : {dir.path() + "/missing", s}) {
    // The two values are a path that doesn't exist and the script itself, which exists but is a
    // file.
    Outcome o = runWith(cwd, "TMPDIR=" + tmpdir, "--play " + s, dir.path());
    EXPECT_EQ(o.status, 0) << tmpdir << ": " << o.err;
    EXPECT_FALSE(std::filesystem::exists(cwd + "/saves"));
  }
}

TEST(PlayCommand, ScriptsAndPicturesThatAreNoFilesAreRefusedWithoutBlocking) {
  demotest::TempDir dir;
  // Nobody ever writes to this FIFO, so a plain open for reading would wait forever; /dev/zero and
  // /dev/urandom would never reach an end.
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& script : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo}) {
    Outcome o = runWith(dir.path(), "", "--play " + script, dir.path());
    EXPECT_EQ(o.status, 2) << script << ": " << o.err;
    EXPECT_NE(o.err.find("not a regular file"), std::string::npos) << o.err;
  }
  const std::string s = dir.path() + "/s.play";
  // The bare name is looked up beside the script, which is why the message below gives the FIFO's
  // full path, while /dev/zero is taken as it stands.
  writeFile(s, "idle\nexpect frame fifo\nexpect frame /dev/zero\n");
  Outcome o = runWith(dir.path(), "", "--play " + s, dir.path());
  // The script itself parses, so an unreadable picture counts as a failed expectation, status 1
  // and not 2. Both messages are looked for, so the first failure must not end the run.
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("expect frame fifo: cannot read " + fifo + ": open " + fifo +
                       ": not a regular file (a FIFO)"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("expect frame /dev/zero: cannot read /dev/zero"), std::string::npos)
      << o.err;
}

TEST(PlayCommand, AHugeUnknownTokenIsCutInTheMessage) {
  demotest::TempDir dir;
  const std::string s = dir.path() + "/s.play";
  // 10 << 20 is 10485760 characters in one token; the message may keep the first 80 and adds
  // "...".
  writeFile(s, "idle\n" + std::string(10 << 20, 'x') + "\n");
  Outcome o = runGame("--play " + s, dir.path());
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, s + ":2: unknown event \"" + std::string(80, 'x') + "...\"\n");
}

TEST(PlayCommand, AStoppedRunLeavesNoTemporaryFolder) {
  demotest::TempDir dir;
  // A TMPDIR used by nothing else: whatever appears in it was made by the run.
  const std::string tmp = dir.path() + "/tmp";
  std::filesystem::create_directories(tmp);
  const std::string s = dir.path() + "/s.play";
  writeFile(s, "idle\n1000000 move 1 1\n");  // hours of play
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    // Forks and execs directly instead of using runWith, so that pid is the game itself and the
    // signal doesn't go to a shell or to timeout.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("TMPDIR", tmp.c_str(), 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::execl(BOGREVAR, BOGREVAR, "--play", s.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Until the run has made its folder.
    for (int i = 0; i < 2000 && std::filesystem::is_empty(tmp); ++i) ::usleep(5000);
    // The wait above lasts at most 2000 times 5 ms, about 10 seconds. A signal sent before the
    // folder exists would prove nothing about removing it.
    EXPECT_FALSE(std::filesystem::is_empty(tmp)) << "the run made no folder";
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The run must die of the signal itself; cleaning up and then exiting with a status of its own
    // would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tmp)) left.push_back(e.path());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list. A folder left by SIGTERM would also spoil the SIGINT round, which waits for tmp to
    // stop being empty.
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

}  // namespace
}  // namespace bogrevar
