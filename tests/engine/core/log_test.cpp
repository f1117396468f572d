/*
 * Covers two separate logs. The message log belongs to a game: the Log methods append to it and
 * Messages reads it. The debug log writes prefixed lines to stderr, and only while DebugLog is on;
 * the tests switch it with a DebugLogScope and read the output through a StderrCapture, each
 * living for one block.
 */
#include "engine/util/log.h"

#include <gtest/gtest.h>

#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/script/script.h"
#include "engine/state/message_log.h"
#include "tests/support/game_fixture.h"

namespace tolvane {
namespace {

using namespace testsupport;

std::vector<std::string> texts(const Game& g) {
  std::vector<std::string> out;
  for (const auto& m : g.Messages()) out.push_back(m.Text);
  return out;
}

TEST(MessageLog, TrimsToMaxLogLines) {
  struct Case {
    int max;
    std::vector<std::string> want;
  };
  // Trimming drops the oldest lines: with a limit of 3, the fourth message pushes out "a". Zero
  // and negative limits keep everything.
  const Case cases[] = {
      {3, {"b", "c", "d"}},       {1, {"d"}}, {4, {"a", "b", "c", "d"}}, {0, {"a", "b", "c", "d"}},
      {-1, {"a", "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    auto g = New(Game{});
    g->MaxLogLines = c.max;
    for (const char* s : {"a", "b", "c", "d"}) g->LogSystem(s);
    EXPECT_EQ(texts(*g), c.want) << "MaxLogLines " << c.max;
  }
}

TEST(MessageLog, KindsAndSpeakers) {
  auto g = New(Game{});
  g->LogAction("> Vedd fel kulcs");
  g->LogResponse("cat", "Miau");
  g->LogSystem("saved");
  // An ASSERT, because the checks below index the list and must not run on a shorter one.
  ASSERT_EQ(g->Messages().size(), 3u);
  EXPECT_EQ(g->Messages()[0], (LogMessage{"", "> Vedd fel kulcs", LogAction}));
  EXPECT_EQ(g->Messages()[1], (LogMessage{"cat", "Miau", LogResponse}));
  EXPECT_EQ(g->Messages()[2], (LogMessage{"", "saved", LogSystem}));
}

TEST(DebugLog, WritesOnlyWhileOn) {
  {
    DebugLogScope off(false);
    StderrCapture cap;
    logf("changeScene: unknown %q", {"attic"});
    EXPECT_EQ(cap.Text(), "");
  }
  {
    DebugLogScope on;
    StderrCapture cap;
    // With %q the text is put in quotes and its inner quotes are escaped, while the accented
    // letter passes through unchanged.
    logf("changeScene: unknown %q", {"padlás \"x\""});
    logf("load slot %d: %v", {3, Error("tolvane: no file")});
    EXPECT_EQ(cap.Text(),
              "[tolvane] changeScene: unknown \"padlás \\\"x\\\"\"\n"
              "[tolvane] load slot 3: tolvane: no file\n");
  }
  // Both scopes have ended, and the switch is off again.
  EXPECT_FALSE(DebugLog);
}

TEST(DebugLog, OneLinePerQueuedAction) {
  auto g = New(Game{});
  auto a = Custom([](Ctx&) { return StatusDone; });
  {
    DebugLogScope on;
    StderrCapture cap;
    queueAction(*g, a, "world start");
    queueAction(*g, nullptr, "OnEnter");  // nothing to queue, nothing to report
    g->Do(a);                             // game code's queueing is silent
    EXPECT_EQ(cap.Text(), "[tolvane] queueAction world start\n");
  }
  // One from queueAction and one from Do; the null action added nothing.
  EXPECT_EQ(View(*g).Queued(), 2u);
  {
    DebugLogScope off(false);
    StderrCapture cap;
    queueAction(*g, a, "trigger door");
    EXPECT_EQ(cap.Text(), "");
  }
}

TEST(DebugLog, WorldStartIsReportedOnce) {
  auto g = MinimalGame();
  g->OnStart("intro");
  g->ScriptManager->Register(Script{.Name = "intro", .Actions = SetFlag("intro")});
  AddProbe(*g, "ui", nullptr);
  Harness h(std::move(g));
  DebugLogScope on;
  StderrCapture cap;
  h.Start();
  h.Step(3);
  std::string out = cap.Text();
  const std::string line = "[tolvane] queueAction world start\n";
  auto first = out.find(line);
  // Has to stop the test on a miss: npos + 1 wraps to 0, which would make the next search start
  // from the beginning.
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(line, first + 1), std::string::npos) << out;
  // Shows that the start script really ran within these steps, so the single report belongs to a
  // start that took place.
  EXPECT_TRUE(h.game().State.Flag("intro"));
}

}  // namespace
}  // namespace tolvane
