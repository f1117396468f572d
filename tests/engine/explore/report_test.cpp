/*
 * Checks what an exploration's report says and that its scripts can be played. The tests mostly
 * follow one path: a builder makes a sample game, often altered in a lambda, Explore searches it,
 * BuildReport turns the result into a summary, a full text, scripts and a graph, and the test
 * looks for exact phrases in them. The same builder goes to Explore and BuildReport, so both work
 * on the same content. Other tests go around that path, driving a session directly, replaying
 * scripts with the player or running the command for its exit status.
 */
#include "engine/explore/report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/commands.h"
#include "engine/core/view.h"
#include "engine/explore/games.h"
#include "engine/explore/session.h"
#include "engine/lint/texts.h"
#include "engine/model/widget.h"
#include "engine/play/player.h"
#include "engine/play/script.h"
#include "engine/widget/charpanel.h"
#include "engine/widget/default_ui.h"
#include "engine/widget/topbar.h"
#include "engine/widget/verb_radial.h"
#include "platform/sys/files.h"

namespace tolvane {
namespace {

using exploretest::ChatGame;
using exploretest::CoinGame;
using exploretest::LampCoinGame;
using exploretest::WalkGame;

// A widget class of a game's own: what it takes from the player, and an action it holds.
struct OwnWidget : Widget {
  std::string Name;
  std::vector<WidgetInput> Takes;
  // Null unless the test gives an action; Describe passes it to Holds either way.
  ActionPtr Do;
  void Draw(Image&, UICtx&) override {}
  std::string GetName() const override { return Name; }
  void Tick(UICtx&) override {}
  // The report's knowledge of the widget comes from here: the kinds of input decide whether it is
  // listed as unexplored, and the held action lets its flags be counted.
  void Describe(WidgetVisitor& v) const override {
    for (WidgetInput in : Takes) v.Input(in);
    v.Holds("Do", Do);
  }
};

// One that says nothing of itself.
struct SilentWidget : Widget {
  void Draw(Image&, UICtx&) override {}
  // Describe is not overridden, so this name is what the report has to go by when it lists the
  // widget.
  std::string GetName() const override { return "mystery"; }
  void Tick(UICtx&) override {}
};

// A read error becomes the text itself, in angle brackets, so a search in it fails and prints the
// reason.
std::string readText(const std::string& path) {
  auto bytes = ReadFile(path);
  if (!bytes) return "<" + bytes.error().Text() + ">";
  return std::string(bytes->begin(), bytes->end());
}

// Only makes the path. The process id keeps test runs going on at the same time apart, and the
// name does so for tests within one run.
std::string tempDir(const std::string& name) {
  return JoinPath(testing::TempDir(), "explore-" + std::to_string(getpid()) + "-" + name);
}

TEST(ExploreReport, OneWrongMoveFromSeveralStatesIsOneDeadEndWithItsCount) {
  exploreResult r = Explore(LampCoinGame, {});
  // The search counts states and the report counts mistakes: two dead states entered by the same
  // last move become one dead end "from 2 states".
  ASSERT_EQ(r.deadEnds.size(), 2u);
  exploreReport rep = BuildReport(LampCoinGame, r);
  EXPECT_NE(rep.summary.find("dead ends: 1 (2 states entered by them"), std::string::npos)
      << rep.summary;
  EXPECT_NE(rep.summary.find("last move: use coin bin (from 2 states)"), std::string::npos)
      << rep.summary;
  EXPECT_NE(rep.full.find("dead end 1, use coin bin, from 2 states:"), std::string::npos)
      << rep.full;
  int deadScripts = 0;
  // The comparison adds 1 for each name that starts with the prefix. One script is expected for
  // the group, not one per state.
  for (const exploreFile& f : rep.scripts) deadScripts += f.name.rfind("deadend-", 0) == 0;
  EXPECT_EQ(deadScripts, 1);
}

TEST(ExploreReport, TheWinningMovesFlagIsSetAndATwoLineEndCardKeepsItsScriptWhole) {
  exploreResult r = Explore(LampCoinGame, {});
  exploreReport rep = BuildReport(LampCoinGame, r);
  EXPECT_NE(rep.summary.find("flags read but never set: none"), std::string::npos) << rep.summary;
  // The summary holds a backslash and an n here, not a line break, so the two-line card stays on
  // one line.
  EXPECT_NE(rep.summary.find("ending 1: \"You win\\nThe end\""), std::string::npos) << rep.summary;
  for (const exploreFile& f : rep.scripts) {
    // A raw line break from the card would leave the rest of its text on a script line of its own,
    // for the parser to stumble over.
    const ParsedPlayScript p = ParsePlayScript(f.text);
    EXPECT_TRUE(p.ok()) << f.name << ": " << p.error->Text() << "\n" << f.text;
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(rep.warnings.empty()) << rep.warnings.front();
}

// A text made as the game runs: the clock a move sets runs into the top bar's left text.
TEST(ExploreReport, ATextBuiltAtRunTimeThatOverflowsIsListed) {
  auto build = [] {
    auto g = CoinGame();
    // room is a copy, so the changes below reach the game only through the Set call that follows
    // them.
    Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
    room.Title = exploretest::en("The long hall of the old house");
    // The long text sits in a variable that looking at the hotspot sets, and the top bar shows it
    // through TimeVar. It can collide with the title only after that move was played.
    room.Hotspots[0].OnLook = SetVar("time", "Day one, a quarter past seven in the morning");
    g->SceneManager->Set(room);
    g->WidgetManager->Register(MakeWidget(TopBar{.Name = "top", .TimeVar = "time"}));
    return g;
  };
  exploreResult r = Explore(build, {});
  exploreReport rep = BuildReport(build, r);
  EXPECT_NE(rep.summary.find("texts that do not fit where they were shown: 1"), std::string::npos)
      << rep.summary;
  EXPECT_NE(rep.full.find("widget/top/time: top bar: the left text runs into it"),
            std::string::npos)
      << rep.full;
  // Without the long clock nothing is said of it.
  exploreReport plain = BuildReport(CoinGame, Explore(CoinGame, {}));
  EXPECT_EQ(plain.summary.find("do not fit"), std::string::npos);
}

// "Nothing happens", flashed by a move that changes nothing, over a panel that covers the right
// of the status line: laid out where it shows, whichever worker tried the move, and put away so
// the game is as it was.
TEST(ExploreReport, ALineFlashedByAMoveThatDoesNothingIsLaidOutAndPutAway) {
  auto build = [] {
    auto g = CoinGame();
    RegisterDefaultUI(*g);
    g->WidgetManager->Register(
        MakeWidget(CharacterPanel{.Name = "panel", .Bounds = {200, 140, 120, 12}}));
    return g;
  };
  // With several workers the move may be tried on any of them; the finding must still be there,
  // and be counted once.
  for (int jobs : {1, 3}) {
    exploreResult r = Explore(build, {.jobs = jobs});
    exploreReport rep = BuildReport(build, r);
    EXPECT_NE(rep.summary.find("texts that do not fit where they were shown: 1"), std::string::npos)
        << jobs << " jobs\n"
        << rep.summary;
    EXPECT_NE(rep.full.find("over widget \"panel\""), std::string::npos) << rep.full;
  }

  // The same move without the search around it. The session has to be started and settled to idle
  // before a move is applied.
  exploreSession s(build());
  ASSERT_FALSE(s.Start());
  exploreSeen seen;
  ASSERT_EQ(s.Settle(seen), settleEnd::Idle);
  EXPECT_FALSE(s.Apply({.what = "use", .hotspot = "machine"}, seen));
  // The flash is gone from the game while the cut text stays recorded in seen, which is where the
  // finding is kept.
  EXPECT_EQ(View(s.game()).Flash(), "");
  EXPECT_EQ(seen.textsCut.size(), 1u);
}

TEST(ExploreReport, DeadEndScriptIsTheShortestWayInAndTheSummaryNamesTheLastMove) {
  exploreResult r = Explore(CoinGame, {});
  exploreReport rep = BuildReport(CoinGame, r);
  const std::string dir = tempDir("coin");
  std::string pictures;
  ASSERT_FALSE(WriteReport(rep, dir, pictures));
  const std::string script = readText(JoinPath(dir, "deadend-1.play"));
  // Each move is followed by "idle", so the next one is not sent before the game has come to rest.
  EXPECT_NE(script.find("idle\nuse take table\nidle\nuse coin bin\nidle\n"), std::string::npos)
      << script;
  // Only an ending's script closes with this expectation; a dead end's script just stops in the
  // lost state.
  EXPECT_EQ(script.find("expect ended"), std::string::npos);
  EXPECT_NE(rep.summary.find("dead ends: 1"), std::string::npos) << rep.summary;
  EXPECT_NE(rep.summary.find("last move: use coin bin -> > Use coin on bin / player: Gone.\n"),
            std::string::npos)
      << rep.summary;
  const std::string ending = readText(JoinPath(dir, "ending-1.play"));
  EXPECT_NE(ending.find("use coin machine\nidle\nexpect ended\n"), std::string::npos) << ending;
  EXPECT_TRUE(rep.warnings.empty());
  const std::string dot = readText(JoinPath(dir, "graph.dot"));
  // BuildReport without its third argument draws the merged graph, whose nodes are named g0, g1
  // and so on.
  EXPECT_NE(dot.find("g0 -> g1 [label=\"use take table\"]"), std::string::npos) << dot;
  EXPECT_NE(dot.find("fillcolor=\"#ea9999\""), std::string::npos) << dot;
  EXPECT_NE(dot.find("shape=doubleoctagon"), std::string::npos) << dot;
}

TEST(ExploreReport, EndingScriptClicksDialogLinesAwayAndReachesTheEndCard) {
  exploreResult r = Explore(ChatGame, {});
  ASSERT_EQ(r.endings.size(), 1u);
  // An ending is not a state of its own. It is kept as the state it was reached from and the
  // winning move, so that move has to be added to the path.
  std::vector<exploreMove> path = PathTo(r, r.endings[0].from);
  path.push_back(r.moveList[r.endings[0].move]);
  bool ended = false;
  std::string last;
  std::vector<std::string> lines = ScriptLines(ChatGame, path, ended, last);
  EXPECT_TRUE(ended);
  // The path has four moves, and the script has fifteen lines: those four, three clicks that
  // dismiss spoken lines, and eight "idle" lines, one at the start and one after each input.
  const std::vector<std::string> want = {"idle", "use talk friend",    "idle", "click left 160 100",
                                         "idle", "choose 1",           "idle", "click left 160 100",
                                         "idle", "click left 160 100", "idle", "choose 1",
                                         "idle", "use use door",       "idle"};
  EXPECT_EQ(lines, want);
}

TEST(ExploreReport, EveryScriptWrittenReplaysWithThePlayer) {
  for (auto build : {GameBuilder(CoinGame), GameBuilder(ChatGame), GameBuilder(WalkGame),
                     GameBuilder(exploretest::WorkshopGame)}) {
    exploreReport rep = BuildReport(build, Explore(build, {}));
    EXPECT_TRUE(rep.warnings.empty()) << rep.warnings[0];
    ASSERT_FALSE(rep.scripts.empty());
    for (const exploreFile& f : rep.scripts) {
      ParsedPlayScript parsed = ParsePlayScript(f.text);
      ASSERT_TRUE(parsed.ok()) << f.name << ": " << parsed.error->Text() << "\n" << f.text;
      // The player runs the script on a newly built game, so a script that only made sense inside
      // the search would fail here.
      PlayResult res = Play(parsed.script, build, {.scriptName = f.name});
      EXPECT_TRUE(res.ok()) << f.name << ": " << (res.failures.empty() ? "" : res.failures[0])
                            << "\n"
                            << f.text;
      if (f.name.starts_with("ending")) {
        // A script with no expectations could also replay without failures, so the count shows
        // that "expect ended" was really checked.
        EXPECT_EQ(res.expectations, 1) << f.name;
      }
    }
  }
}

TEST(ExploreReport, UnreachableNodeAndFlagNobodyReadsAreListed) {
  exploreResult r = Explore(ChatGame, {});
  exploreReport rep = BuildReport(ChatGame, r);
  // The line break right after the name makes this the only node listed.
  EXPECT_NE(rep.summary.find("dialog nodes never shown: chat/secret\n"), std::string::npos)
      << rep.summary;
  EXPECT_NE(rep.summary.find("flags set but never read: "), std::string::npos);
  // Cut down to this one line, because "asked" may well be mentioned elsewhere in the summary.
  const size_t at = rep.summary.find("flags set but never read: ");
  const std::string line = rep.summary.substr(at, rep.summary.find('\n', at) - at);
  EXPECT_NE(line.find("gossip"), std::string::npos) << line;
  // Read by the door's condition.
  EXPECT_EQ(line.find("asked"), std::string::npos) << line;
  EXPECT_NE(rep.full.find("room/friend: look, take, use\n"), std::string::npos) << rep.full;
}

TEST(ExploreReport, TextsLackingALanguageAnotherTextHasAreListed) {
  auto build = [] {
    auto g = ChatGame();
    Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
    // This one Hungarian text makes "hu" a language of the game, and from then on texts with
    // English alone count as lacking it.
    room.Hotspots[1].OnLook = Say("player", Text{{"en", "A door."}, {"hu", "Egy ajtó."}});
    g->SceneManager->Set(room);
    // One label has both languages and one has English only, so the report must tell apart texts
    // within the same widget.
    g->WidgetManager->Register(MakeWidget(RadialVerbs{
        .Name = "ring",
        .Labels = {{"look", Text{{"en", "Look"}, {"hu", "Néz"}}}, {"use", Text{{"en", "Use"}}}}}));
    return g;
  };
  exploreReport rep = BuildReport(build, Explore(build, {}));
  EXPECT_NE(rep.full.find("texts lacking a language the game uses (en, hu):\n"), std::string::npos)
      << rep.full;
  EXPECT_NE(rep.full.find("  hotspot room/door label lacks hu\n"), std::string::npos);
  EXPECT_NE(rep.full.find("  dialog chat/more line 2 lacks hu\n"), std::string::npos);
  EXPECT_NE(rep.full.find("  hotspot room/door use Say lacks hu\n"), std::string::npos)
      << "a spoken line inside a handler";
  EXPECT_EQ(rep.full.find("hotspot room/door look"), std::string::npos);
  // Widgets show texts of their own.
  EXPECT_NE(rep.full.find("  widget ring Labels use lacks hu\n"), std::string::npos);
  EXPECT_EQ(rep.full.find("widget ring Labels look"), std::string::npos);
}

// The game shows a text its lang/XX.po translates in that language: it lacks nothing.
TEST(ExploreReport, ATextTranslatedInTheGamesPoFileLacksNoLanguage) {
  const std::string dir = tempDir("po");
  std::filesystem::create_directories(dir);
  auto build = [&dir] {
    auto g = ChatGame();
    Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
    room.Hotspots[1].OnLook = Say("player", Text{{"en", "A door."}, {"hu", "Egy ajtó."}});
    g->SceneManager->Set(room);
    g->TextsDir = dir;
    return g;
  };
  const std::string lacks = "  hotspot room/door label lacks hu\n";
  // The baseline: with TextsDir set but no file in it the label is reported, so its absence later
  // is due to the file.
  ASSERT_NE(BuildReport(build, Explore(build, {})).full.find(lacks), std::string::npos);
  auto g = build();
  std::string po;
  // The ids are taken from the game itself, since msgctxt has to carry the id of the text being
  // translated.
  for (const GameText& t : GameTexts(*g)) {
    if (t.Record.find("door") != std::string::npos && t.Record.find("Label") != std::string::npos) {
      po += "msgctxt \"" + t.Id + "\"\nmsgid \"" + t.Words->String() + "\"\nmsgstr \"Ajtó\"\n\n";
    }
  }
  // Without this, a filter that matched no text would show up only later, as a translation that
  // seems to have no effect.
  ASSERT_FALSE(po.empty());
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the game is built again.
  std::ofstream(JoinPath(dir, "hu.po")) << po;
  const exploreReport rep = BuildReport(build, Explore(build, {}));
  EXPECT_EQ(rep.full.find(lacks), std::string::npos) << po << rep.full;
  // A text the file leaves out is still reported: having a hu.po does not excuse the whole
  // language.
  EXPECT_NE(rep.full.find("  dialog chat/more line 2 lacks hu\n"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(ExploreReport, GameWidgetsAreNamedUnexploredFromWhatTheyTellOfThemselves) {
  auto build = [] {
    auto g = CoinGame();
    auto own = [](std::string name, std::vector<WidgetInput> takes, ActionPtr a = nullptr) {
      auto w = std::make_shared<OwnWidget>();
      w->Name = std::move(name);
      w->Takes = std::move(takes);
      w->Do = std::move(a);
      return w;
    };
    // Takes only verbs, items and choices, and is missing from the expected list; InputOwn and
    // InputKey are what put the next two on it.
    g->WidgetManager->Register(own("picker", {InputVerbs, InputItems, InputChoices}));
    g->WidgetManager->Register(own("bell", {InputVerbs, InputOwn}, SetFlag("rung")));
    g->WidgetManager->Register(own("hotkey", {InputKey}));
    g->WidgetManager->Register(std::make_shared<SilentWidget>());
    return g;
  };
  exploreReport rep = BuildReport(build, Explore(build, {}));
  // The phrase runs from the heading to the line break, so it also proves that "picker" is not
  // listed.
  EXPECT_NE(rep.summary.find("not explored: bell (a widget of the game's own: its clicks, keys and "
                             "typed text), hotkey (a key binding: keys are not played), mystery "
                             "(a widget of the game's own: its clicks, keys and typed text)\n"),
            std::string::npos)
      << rep.summary;
  // The flag the bell's action sets is counted as set.
  EXPECT_NE(rep.summary.find("flags set but never read: rung\n"), std::string::npos) << rep.summary;
}

TEST(ExploreReport, CommandExitsOneOnADeadEndAndTwoOnBadArguments) {
  const std::string dir = tempDir("cmd");
  struct Case {
    GameBuilder build;
    std::vector<std::string> args;
    int status;
  };
  // Status 1 means a dead end was found, 0 none, and 2 that the arguments were refused: a count of
  // 0, a missing value, trailing letters as in "12x", a value after the bare switch "--reduce", or
  // an unknown option. The first case also writes the report read at the end.
  const Case cases[] = {
      {CoinGame, {"--out", dir, "--jobs", "2"}, 1},
      {ChatGame, {"--max-states", "1000"}, 0},
      {ChatGame, {"--jobs", "0"}, 2},
      {ChatGame, {"--jobs"}, 2},
      {ChatGame, {"--max-states", "12x"}, 2},
      {ChatGame, {"--memory", "1", "--reduce"}, 0},
      {ChatGame, {"--memory", "0"}, 2},
      {ChatGame, {"--reduce", "1"}, 2},
      {ChatGame, {"--frames", "1"}, 2},
  };
  for (const Case& c : cases) {
    // gtest allows one capture per stream at a time, so both must be ended before the next round
    // begins.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int st = ExploreCommand({.program = "game", .args = c.args}, c.build);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, c.status) << c.args[0];
  }
  // Exit status 1 still leaves a full report behind in the directory given with "--out".
  EXPECT_NE(readText(JoinPath(dir, "report.txt")).find("dead ends: 1"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
