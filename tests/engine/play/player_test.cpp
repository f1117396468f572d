/*
 * Runs play scripts against small games and checks the results, the failure messages and the files
 * written. Most tests go through play, which parses a script, builds a new testGame and runs it
 * under the name t.play; those that need another game or a probe call Play directly. Time is
 * counted in updates, called ticks: events are fed into an update, expectations look at the game
 * after it, and idle lets updates pass until nothing is pending. The expected messages contain
 * exact ticks, so changing a duration or an event's order in testGame moves them. PlayOptions
 * supplies hooks, the clock, a tick limit and output directories.
 */
#include "engine/play/player.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/idle.h"
#include "engine/core/view.h"
#include "engine/play/use.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::AddProbe;
using testsupport::MinimalGame;
using testsupport::ProbeWidget;

// One room: "cover" lies over the left part of "lamp"; "box" opens after half a second; "bell"
// rings a trigger; "clock" writes the year Now() reads; the cat talks through a dialog.
std::unique_ptr<Game> testGame() {
  // Hotspot order counts, since the first one under a point is hit. The cover spans x 10 to 39 and
  // the lamp x 10 to 49, which leaves a strip of 10 pixels where the lamp can be reached.
  auto g = MinimalGame();
  g->ItemManager->Register(Item{.Name = "coin"});
  g->DialogManager->Register(Dialog{
      .Name = "chat",
      .Nodes = {DialogNode{
          .Name = "start",
          .Lines = {DialogLine{.Speaker = "cat", .Text = plain("Hello")}},
          .Choices = {
              DialogChoice{.Text = plain("Pet"), .Actions = {SetFlag("petted"), EndDialog()}},
              DialogChoice{.Text = plain("Leave"), .Actions = {EndDialog()}}}}}});
  // Reads the clock when the action runs, not when the game is built, so the year written is the
  // one in force during the run.
  auto clock = Custom([](Ctx& c) {
    c.Game->State.SetVar("year", Now().Year);
    return StatusDone;
  });
  g->SceneManager->Set(Scene{
      .Name = "room",
      .Background = "room",
      .Hotspots =
          {Hotspot{.Name = "cover", .Area = Rectangle{10, 10, 30, 40}},
           Hotspot{.Name = "lamp",
                   .Area = Rectangle{10, 10, 40, 40},
                   .OnLook = Say("hero", plain("It glows."))},
           Hotspot{.Name = "box",
                   .Area = Rectangle{100, 20, 20, 20},
                   .OnUse = Seq(Wait(0.5), SetFlag("opened"), Give("coin"))},
           Hotspot{.Name = "bell", .Area = Rectangle{140, 20, 20, 20}, .OnUse = SetFlag("bell")},
           Hotspot{.Name = "clock", .Area = Rectangle{170, 20, 20, 20}, .OnLook = clock},
           Hotspot{.Name = "cat", .Area = Rectangle{200, 20, 20, 20}, .OnTalk = RunDialog("chat")}},
      .Triggers = {Trigger{
          .Name = "ring", .When = Flag("bell"), .Do = SetVar("rang", 1), .Once = true}},
      .Actors = std::vector<SceneActor>{}});
  return g;
}

// The builder is passed on, so runs share no game state. A script that does not parse fails the
// test but does not end it.
PlayResult play(const std::string& text, PlayOptions opt = {}) {
  ParsedPlayScript p = ParsePlayScript(text);
  EXPECT_TRUE(p.ok()) << p.error->Text();
  opt.scriptName = "t.play";
  return Play(p.script, testGame, opt);
}

// Ends each entry with a newline. Comparing the result checks number, order and wording at once,
// and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

// Six expectations over two actions, with idle in between so that the flag and the coin are there
// when they are checked. The box needs half a second before it sets them.
TEST(Play, ExpectationsThatHoldAndRunLength) {
  PlayResult r = play(
      "expect scene room\n"
      "use use box\n"
      "idle\n"
      "expect flag opened\n"
      "expect item coin\n"
      "use look lamp\n"
      "idle\n"
      "expect said \"glows\"\n"
      "expect no-item key\n"
      "expect no-flag petted\n");
  EXPECT_TRUE(r.ok()) << joined(r.failures);
  EXPECT_EQ(r.expectations, 6);
  EXPECT_EQ(r.failedExpectations, 0);
  // The run ends with the last line's update, or at --until.
  PlayResult longer = play("+20 expect scene room\n", PlayOptions{.until = 50});
  EXPECT_EQ(longer.ticks, 50);
  EXPECT_EQ(play("+20 expect scene room\n").ticks, 20);
}

TEST(Play, EveryFailedExpectationIsReportedWithLineTickAndWhatWasFound) {
  PlayResult r = play(
      "use look lamp\n"                // 1
      "idle\n"                         // 2
      "expect scene hall\n"            // 3
      "expect flag opened\n"           // 4
      "expect no-flag opened\n"        // 5
      "expect item coin\n"             // 6
      "expect var year 1999\n"         // 7
      "expect var rang \"one\"\n"      // 8
      "expect said \"shines\"\n"       // 9
      "expect said \"glows\"\n"        // 10
      "expect said \"glows\"\n"        // 11
      "expect ended\n"                 // 12
      "expect pixel 400 5 000000\n");  // 13
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.expectations, 11);
  EXPECT_EQ(r.failedExpectations, 9);
  // Expectations take no update of their own, so the nine failures carry the same tick, the last
  // of the run.
  const long long t = r.ticks;
  const std::string at = "tick " + std::to_string(t) + ": ";
  EXPECT_EQ(joined(r.failures),
            "t.play:3: " + at + "expect scene hall: scene is \"room\"\n" + "t.play:4: " + at +
                "expect flag opened: not set\n" + "t.play:6: " + at +
                "expect item coin: not in the inventory (empty)\n" + "t.play:7: " + at +
                "expect var year 1999: is not set\n" + "t.play:8: " + at +
                "expect var rang \"one\": is not set\n" + "t.play:9: " + at +
                "expect said \"shines\": said instead: \"> Look at lamp\", " + "\"It glows.\"\n" +
                "t.play:11: " + at + "expect said \"glows\": nothing said since the previous " +
                "expect said\n" + "t.play:12: " + at + "expect ended: no end card\n" +
                "t.play:13: " + at + "expect pixel 400 5 000000: outside the 320x200 frame\n");
}

// A bare number matches whole and fractional values by amount, so 3.0 equals 3. Quotes make the
// wanted value a text, so \"3\" in quotes does not match the number 3, nor a bare 3 the text
// \"3\". A word without quotes matches texts, and true or false match flags.
TEST(Play, VariablesCompareByKind) {
  struct Case {
    Value v;
    std::string want;
    bool holds;
  };
  for (const Case& c : std::vector<Case>{
           {Value(3), "3", true},
           {Value(3.0), "3", true},
           {Value(2.5), "2.5", true},
           {Value(3), "\"3\"", false},
           {Value("3"), "3", false},
           {Value("Boldog"), "Boldog", true},
           {Value("Nap 1"), "\"Nap 1\"", true},
           {Value(true), "true", true},
           {Value(true), "false", false},
           {Value(plain("szia")), "szia", true},
       }) {
    // Replaces the room with one that sets the variable on entry. Each case gets its own game, and
    // the expectation waits until tick 2, when the room has been entered.
    auto build = [&] {
      auto g = testGame();
      g->SceneManager->Set(Scene{.Name = "room",
                                 .Background = "room",
                                 .Actors = std::vector<SceneActor>{},
                                 .OnEnter = SetVar("v", c.v)});
      return g;
    };
    auto p = ParsePlayScript("2 expect var v " + c.want + "\n");
    ASSERT_TRUE(p.ok()) << p.error->Text();
    PlayResult r = Play(p.script, build, {});
    EXPECT_EQ(r.ok(), c.holds) << c.want << ": " << joined(r.failures);
  }
}

// Every input the game got, per update, as a probe widget saw it.
struct Seen {
  int x = 0, y = 0;
  bool left = false, right = false, f1 = false, f2 = false;
  std::u32string typed;
};

TEST(Play, TicksMergeOneUpdatesEventsAndMoveOnAfterAnExpectation) {
  // Filled by the probe during updates. Asking for a tick it did not record would create an entry
  // with the defaults of Seen.
  std::map<long long, Seen> seen;
  long long tick = 0;
  auto build = [&] {
    auto g = testGame();
    auto w = AddProbe(*g, "probe", nullptr);
    w->onTick = [&](UICtx& ctx) {
      const Input& in = ctx.Game->Input;
      Seen s;
      auto [x, y] = in.Pos();
      s.x = x, s.y = y;
      s.left = in.LeftClicked(), s.right = in.RightClicked();
      s.f1 = in.KeyPressed(Key::F1), s.f2 = in.KeyPressed(Key::F2);
      s.typed.assign(in.Typed().begin(), in.Typed().end());
      // The probe runs inside an update while tick still holds the number of the one before, hence
      // the 1 added. The hook afterUpdate moves tick on.
      seen[tick + 1] = s;
    };
    return g;
  };
  // Move, F1 and the typed text share tick 3. The expectation looks at the game after that update,
  // so F2 goes into tick 4, and +2 puts the click into tick 6. Tick 5 has no events at all and
  // must show no click.
  auto p = ParsePlayScript(
      "3 move 250 150\n"
      "key F1\n"
      "type hé\n"
      "expect scene room\n"
      "key F2\n"
      "+2 click right 260 160\n");
  ASSERT_TRUE(p.ok());
  PlayOptions opt;
  opt.afterUpdate = [&](long long t, Game&) { tick = t; };
  PlayResult r = Play(p.script, build, opt);
  ASSERT_TRUE(r.ok()) << joined(r.failures);
  EXPECT_EQ(r.ticks, 6);
  EXPECT_EQ(seen[2].x, 0);
  EXPECT_EQ(seen[3].x, 250);
  EXPECT_TRUE(seen[3].f1);
  EXPECT_EQ(seen[3].typed, U"hé");
  EXPECT_FALSE(seen[3].f2);
  EXPECT_TRUE(seen[4].f2) << "after an expectation the next event is in the next update";
  EXPECT_EQ(seen[4].x, 250) << "the pointer stays";
  EXPECT_FALSE(seen[5].right);
  EXPECT_TRUE(seen[6].right);
  EXPECT_EQ(seen[6].x, 260);
}

TEST(Play, AnUpdateHookRunsEveryUpdateWithTheScriptsInputAndItsEndStopsTheRun) {
  // As a window runs them: the hook makes each update, and what it returns is the update's.
  std::vector<int> xs;
  PlayOptions opt;
  // The hook has to call loop.Update itself; without that call the game would stand still.
  // Recording the input first gives one entry per update.
  opt.update = [&](LoopHandler& loop, const FrameInput& in) {
    xs.push_back(in.MouseX);
    return loop.Update(in);
  };
  PlayResult r = play(
      "2 move 50 60\n"
      "use use box\n"
      "idle\n"
      "expect flag opened\n",
      opt);
  ASSERT_TRUE(r.ok()) << joined(r.failures);
  ASSERT_EQ(static_cast<long long>(xs.size()), r.ticks);
  EXPECT_EQ(xs[0], 0);
  // Tick 2 is at index 1. Later updates keep the pointer at 50, although the script does not move
  // it again.
  EXPECT_EQ(xs[1], 50);
  EXPECT_EQ(xs.back(), 50);

  // The window closing under the run: the player stops there, saying so.
  int updates = 0;
  PlayOptions closing;
  // The return type is written out because the two returns must agree on one type. The fifth call
  // ends the run without updating the game, and it still counts as a tick.
  closing.update = [&](LoopHandler& loop, const FrameInput& in) -> std::optional<Error> {
    if (++updates == 5) return ErrTermination;
    return loop.Update(in);
  };
  PlayResult closed = play("+20 expect scene room\n", closing);
  EXPECT_FALSE(closed.ok());
  EXPECT_EQ(closed.ticks, 5);
  EXPECT_NE(joined(closed.failures).find("quit"), std::string::npos) << joined(closed.failures);
}

// The first idle lasts until the bell's trigger has run as well, so rang is already 1 after it.
// The second begins at tick 4 and may take 10 updates, but the box needs about 30, so it gives up
// at tick 14. The last expectation is not reached and not counted.
TEST(Play, IdleWaitsForActionsAndDueTriggersAndGivesUpClearly) {
  PlayResult r = play(
      "use use bell\n"
      "idle\n"
      "expect var rang 1\n"
      "use use box\n"
      "idle 10\n"
      "expect flag opened\n");
  EXPECT_EQ(joined(r.failures),
            "t.play:5: tick 4: idle 10: still busy after 10 updates, at tick 14 (an action is "
            "running)\n");
  EXPECT_EQ(r.expectations, 1) << "the run stops at the idle that gave up";
  EXPECT_EQ(r.ticks, 14);
}

// An event that cannot be carried out ends the run with one failure, unlike an expectation that
// does not hold, after which the script goes on.
TEST(Play, EventsThatCannotBePlayedStopTheRunNamingTheLine) {
  struct Case {
    std::string script, failure;
  };
  // An empty failure means the script must pass: an idle with nothing to wait for ends before tick
  // 2, so a key at tick 2 is still possible. After the box it ends at tick 31, and tick 5 lies in
  // the past. Two lines without a tick fall into the same update, which has one pointer position
  // and one press per button, so a second left click is refused at another point and at the same
  // one.
  for (const Case& c : std::vector<Case>{
           {"use look sofa\n",
            "t.play:1: tick 1: use look sofa: hotspot \"sofa\" is not in scene "
            "\"room\""},
           {"click left @sofa\n",
            "t.play:1: tick 1: click left @sofa: no hotspot \"sofa\" in scene \"room\""},
           {"use coin box\n",
            "t.play:1: tick 1: use coin box: item \"coin\" is not in the "
            "inventory"},
           {"use use box\nuse look lamp\n",
            "t.play:2: tick 1: use look lamp: the game is not waiting for the player (an action "
            "is queued); put idle before"},
           {"choose 1\n", "t.play:1: tick 1: choose 1: no dialog is open"},
           {"use talk cat\nidle\nchoose 1\n",
            "t.play:3: tick 2: choose 1: the dialog shows a line, not its choices (a left click "
            "moves on)"},
           {"use talk cat\nidle\nclick left 5 100\nidle\nchoose 9\n",
            "t.play:5: tick 3: choose 9: 2 choices offered: 1 \"Pet\", 2 \"Leave\""},
           {"use use box\nidle\n5 key F1\n",
            "t.play:3: tick 5: key F1: tick 5 has already been played (the game is at tick 31)"},
           {"idle\n2 key F1\n", ""},
           {"3 click left 1 1\nclick left 2 2\n",
            "t.play:2: tick 3: click left 2 2: the click of line 1 puts the pointer at (1, 1) in "
            "this update; give this line a later tick (+1)"},
           {"3 click left 1 1\nclick left 1 1\n",
            "t.play:2: tick 3: click left 1 1: line 1 already clicks the left button in this "
            "update; give this line a later tick (+1)"},
       }) {
    PlayResult r = play(c.script);
    EXPECT_EQ(joined(r.failures), c.failure.empty() ? "" : c.failure + "\n") << c.script;
  }
}

// The click on the lamp has to land on the uncovered strip. The click at (5, 100) lies on no
// hotspot and just moves the dialog from its line to the choices; choosing before that is refused.
TEST(Play, ChooseAndClickAtHotspotActAsThePlayer) {
  PlayResult r = play(
      "click left @lamp\n"  // the default verb, look
      "idle\n"
      "expect said \"It glows.\"\n"
      "use talk cat\n"
      "idle\n"
      "click left 5 100\n"
      "idle\n"
      "choose 1\n"
      "idle\n"
      "expect flag petted\n");
  EXPECT_TRUE(r.ok()) << joined(r.failures);
  // The result keeps the game alive after the run, so its final state can be inspected.
  ASSERT_TRUE(r.game);
  EXPECT_FALSE(View(*r.game).DialogOpen());
}

TEST(Play, PointOnHotspotAvoidsWhatCoversIt) {
  auto g = testGame();
  // prepareRun returns something when it fails, so false is the good outcome. It must come before
  // the searches, which work on the current scene.
  ASSERT_FALSE(prepareRun(*g));
  const Hotspot* lamp = FindPointableHotspot(*g, "lamp");
  ASSERT_TRUE(lamp);
  auto p = PointOnHotspot(*g, *lamp);
  ASSERT_TRUE(p);
  // The lamp's middle (30, 30) lies under the cover, which is hit first.
  EXPECT_EQ(p->X, 40);
  EXPECT_EQ(p->Y, 30);
  EXPECT_EQ(g->HotspotAt(*p)->Name, "lamp");
  const Hotspot* cover = FindPointableHotspot(*g, "cover");
  ASSERT_TRUE(cover);
  // Nothing lies in front of the cover, as it is first in the list.
  EXPECT_TRUE(PointOnHotspot(*g, *cover));
}

TEST(Play, TheClockIsFixedAndSettable) {
  PlayOptions opt;
  LocalTime t;
  t.Year = 2024;
  t.Month = 5;
  t.Day = 1;
  opt.clock = t;
  // The date given in the options is what the game reads. Without one the clock stands in the year
  // 2000, not at the machine's date, so runs repeat on any day.
  EXPECT_TRUE(play("use look clock\nidle\nexpect var year 2024\n", opt).ok());
  EXPECT_TRUE(play("use look clock\nidle\nexpect var year 2000\n").ok());
}

TEST(FixedClock, HoldsOnItsOwnThreadOnly) {
  LocalTime t;
  t.Year = 1999;
  // Holds for as long as the object lives. A second one in an inner scope takes over and gives the
  // first back when it ends.
  FixedClock clock(t);
  EXPECT_EQ(Now().Year, 1999);
  int other = 0;
  // A thread started while the clock is fixed still reads the machine's time. The join comes
  // before other is read, as the thread writes it.
  std::thread th([&] { other = Now().Year; });
  th.join();
  EXPECT_GT(other, 2000);
  {
    LocalTime u;
    u.Year = 1980;
    FixedClock inner(u);
    EXPECT_EQ(Now().Year, 1980);
    // Under a fixed clock two seeds in a row are equal, which makes random choices repeatable.
    EXPECT_EQ(RandomSeed(), RandomSeed());
  }
  EXPECT_EQ(Now().Year, 1999);
}

// A directory for one test, removed with its contents when the object goes out of scope, also
// after a failed ASSERT has left the test early.
class TempDir {
 public:
  TempDir() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "tolvane-play-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in this buffer, so it needs a writable string. A
    // fatal assertion cannot be used in a constructor, hence ADD_FAILURE.
    if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path = tmpl;
  }
  ~TempDir() {
    // The error code form reports trouble without throwing, as an exception must not leave a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// Three runs build on each other. The first has no picture to compare with and leaves the frame as
// shot.actual.png; renamed, it becomes the reference that the second run must match exactly. The
// third moves the pointer and gets shot.diff.png.
TEST(Play, ExpectFrameComparesTheWholeFrameAndLeavesTheDifferenceBeside) {
  TempDir dir;
  PlayOptions opt;
  opt.baseDir = dir.path;
  const std::string script = "5 move 60 60\nexpect frame shot.png\n";
  PlayResult first = play(script, opt);
  ASSERT_EQ(first.failures.size(), 1u);
  EXPECT_NE(first.failures[0].find("expect frame shot.png: cannot read " + dir.path + "/shot.png"),
            std::string::npos)
      << first.failures[0];
  const std::string actual = dir.path + "/shot.actual.png";
  ASSERT_TRUE(std::filesystem::exists(actual));
  std::filesystem::rename(actual, dir.path + "/shot.png");
  EXPECT_TRUE(play(script, opt).ok()) << "the frame is the same on every run";

  // The pointer elsewhere changes the frame: a picture of the difference is written.
  PlayResult moved = play("5 move 90 90\nexpect frame shot.png\n", opt);
  ASSERT_EQ(moved.failures.size(), 1u);
  EXPECT_NE(moved.failures[0].find("pixels differ, the first at ("), std::string::npos)
      << moved.failures[0];
  auto diff = ReadFile(dir.path + "/shot.diff.png");
  ASSERT_TRUE(diff);
  auto img = DecodePicture(*diff);
  ASSERT_TRUE(img);
  // The difference picture is as wide as the frame, not cut down to the area that changed.
  EXPECT_EQ(img->Width(), 320);
}

// The expectation comes at tick 3, long before the box sets its flag near tick 31, so the run
// fails. Frame, log and state must be written all the same, as they are needed most then.
TEST(Play, OutputsAreWrittenAlsoWhenTheRunFails) {
  TempDir dir;
  PlayOptions opt;
  opt.outDir = dir.path + "/out";
  opt.frames = {2};
  PlayResult r = play("use use box\n3 expect flag opened\n", opt);
  EXPECT_FALSE(r.ok());
  for (const char* f : {"/out/frame-2.png", "/out/log.txt", "/out/state.json"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.path + f)) << f;
  }
  ASSERT_TRUE(r.game);
  EXPECT_EQ(r.game->SaveDir, opt.outDir + "/saves") << "a run never writes the game's own saves";
}

TEST(Play, UntilBoundsAnIdleThatBeganBeforeIt) {
  PlayOptions opt;
  opt.until = 5;
  // The box takes half a second: without the bound the idle would play on to tick 31.
  PlayResult r = play("use use box\nidle\nexpect flag opened\n", opt);
  EXPECT_TRUE(r.ok()) << joined(r.failures);
  EXPECT_EQ(r.ticks, 5);
  // The expectation behind the limit was not evaluated, so it counts neither as held nor as
  // failed; a note names the first line affected.
  EXPECT_EQ(r.expectations, 0);
  EXPECT_EQ(joined(r.notes),
            "t.play: stopped at tick 5 (--until); lines from 2 on were not played\n");
}

TEST(Play, AFrameIsWrittenWhenItIsTaken) {
  TempDir dir;
  PlayOptions opt;
  opt.outDir = dir.path + "/out";
  opt.frames = {2};
  opt.keepFrames = false;
  // Looks for the file while the run is still going. The script lasts until tick 5, so tick 3 lies
  // after the frame was taken and before the end.
  bool onDiskAtTick3 = false;
  opt.afterUpdate = [&](long long tick, Game&) {
    // Refers to the opt of this test, which outlives the run, although play works on a copy.
    if (tick == 3) onDiskAtTick3 = std::filesystem::exists(opt.outDir + "/frame-2.png");
  };
  PlayResult r = play("5 move 1 1\n", opt);
  ASSERT_TRUE(r.ok()) << joined(r.failures);
  EXPECT_TRUE(onDiskAtTick3) << "held until the end of the run";
  // With keepFrames off, the picture is on disk and not in the result as well.
  EXPECT_TRUE(r.frames.empty());
  auto png = ReadFile(opt.outDir + "/frame-2.png");
  ASSERT_TRUE(png);
  EXPECT_TRUE(DecodePicture(*png));
}

TEST(Play, AFailedFramePictureGoesOnlyBesideAFileOrIntoOut) {
  TempDir dir;
  std::filesystem::create_directories(dir.path + "/shots");
  // A named pipe exists but is no regular file, and opening one for reading normally blocks until
  // a writer comes. The run has to tell it apart by its kind, or the test would hang.
  ASSERT_EQ(::mkfifo((dir.path + "/pipe.png").c_str(), 0644), 0);
  struct Case {
    std::string path;  // as the script names it
    bool withOut;
    std::string written;  // relative to dir, empty: nothing
  };
  // Without an output directory, the picture goes beside the named path if that is free and its
  // directory exists, as with shots/new.png. A directory, a pipe or a missing parent gets nothing
  // written. With one, the picture goes there under the file's own name.
  for (const Case& c : std::vector<Case>{
           {"shots", false, ""},
           {"shots", true, "out/shots.actual.png"},
           {"pipe.png", false, ""},
           {"pipe.png", true, "out/pipe.actual.png"},
           {"missing/new.png", false, ""},
           {"shots/new.png", false, "shots/new.actual.png"},
       }) {
    SCOPED_TRACE(c.path + (c.withOut ? " with --out" : ""));
    PlayOptions opt;
    opt.baseDir = dir.path;
    if (c.withOut) opt.outDir = dir.path + "/out";
    PlayResult r = play("2 move 1 1\nexpect frame " + c.path + "\n", opt);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("cannot read " + dir.path + "/" + c.path), std::string::npos)
        << r.failures[0];
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/shots.actual.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/pipe.actual.png"));
    // The missing parent directory must not be created as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/missing"));
    if (c.written.empty()) {
      EXPECT_NE(r.failures[0].find("the frame is not written"), std::string::npos) << r.failures[0];
    } else {
      EXPECT_TRUE(std::filesystem::is_regular_file(dir.path + "/" + c.written));
      EXPECT_NE(r.failures[0].find("this frame is in " + dir.path + "/" + c.written),
                std::string::npos)
          << r.failures[0];
    }
    // Clears what this case wrote, so a file found in the next case really comes from that case.
    // Removing something that is not there is no error.
    std::filesystem::remove_all(dir.path + "/out");
    std::filesystem::remove(dir.path + "/shots/new.actual.png");
  }
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// The hero walks where the script clicks; the expectation reads his feet.
std::unique_ptr<Game> walkingGame() {
  auto g = testsupport::MinimalGame(Game{.Player = "hero", .WalkOnClick = true});
  g->CharacterManager->Register(Character{.Name = "hero", .Speed = 120});
  // Works on a copy and sets it back. The walkable strip covers y 100 to 139, so both the start at
  // (20, 130) and the clicked point (100, 120) lie inside it.
  Scene room = g->SceneManager->MustGet("room");
  room.Walkboxes = std::vector<Polygon>{PolyRect(0, 100, 320, 40)};
  room.Actors = std::vector<SceneActor>{{"hero", {20, 130}}};
  g->SceneManager->Set(room);
  return g;
}

// Reads the position before, during and after a walk of about 81 pixels. At 120 pixels a second,
// 11 updates cover 22 of them, which puts the hero near (41.8, 127.3), within 1 of (42, 127).
TEST(Play, ExpectAtReadsWhereACharactersFeetAreWithinTheTolerance) {
  ParsedPlayScript p = ParsePlayScript(
      "expect at hero 20 130\n"        // 1
      "click left 100 120\n"           // 2
      "+10 expect at hero 42 127 1\n"  // 3: on the way
      "idle\n"                         // 4
      "expect at hero 100 120\n"       // 5
      "expect at hero 97 120 3\n"      // 6
      "expect at hero 97 120\n"        // 7
      "expect at ghost 1 1\n");        // 8
  ASSERT_TRUE(p.ok()) << p.error->Text();
  PlayResult r = Play(p.script, walkingGame, PlayOptions{.scriptName = "t.play"});
  EXPECT_EQ(r.expectations, 6);
  EXPECT_EQ(r.failedExpectations, 2);
  const std::string at = "tick " + std::to_string(r.ticks) + ": ";
  EXPECT_EQ(joined(r.failures), "t.play:7: " + at +
                                    "expect at hero 97 120: stands at (100, 120)\n" +
                                    "t.play:8: " + at + "expect at ghost 1 1: not placed\n");
}

}  // namespace
}  // namespace tolvane
