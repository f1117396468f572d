/*
 * Explores sample games and checks the charts and graphs drawn from the result. The first test
 * passes one exploration through DescribeStates and EndingFacts into BuildPuzzleChart, then asks
 * about order with two helpers: one turns a label fragment into a milestone index, the other
 * follows the chart's arrows between two indices. The remaining tests look at what is written,
 * namely the report's files and the dot text of the merged state graph.
 */
#include "engine/explore/puzzles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/explore/games.h"
#include "engine/explore/report.h"
#include "engine/explore/search.h"
#include "platform/sys/files.h"

namespace tolvane {
namespace {

using exploretest::AltarGame;

// Matches part of a label because one milestone can join several facts: "got gem" finds "box_open
// set\ngot gem\nkey used up". The first match wins; no match is recorded as a test failure and
// gives -1.
int milestone(const puzzleChart& c, const std::string& label) {
  for (size_t i = 0; i < c.milestones.size(); ++i) {
    if (c.milestones[i].label.find(label) != std::string::npos) return static_cast<int>(i);
  }
  ADD_FAILURE() << "no milestone " << label;
  return -1;
}

// Whether a comes before b, directly or through others.
bool precedes(const puzzleChart& c, int a, int b) {
  // Milestones still to be followed. Each is marked in seen as it is pushed, so a cycle cannot
  // keep the loop running.
  std::vector<int> todo{a};
  std::vector<bool> seen(c.milestones.size(), false);
  while (!todo.empty()) {
    const int x = todo.back();
    todo.pop_back();
    for (const auto& [from, to] : c.before) {
      if (from != x || seen[to]) continue;
      if (to == b) return true;
      seen[to] = true;
      todo.push_back(to);
    }
  }
  return false;
}

TEST(PuzzleChart, TwoChainsJoinBeforeTheEndingAndTheChatIsOptional) {
  const exploreResult r = Explore(AltarGame, {});
  ASSERT_FALSE(r.error);
  auto details = DescribeStates(AltarGame, r);
  auto ends = EndingFacts(AltarGame, r);
  ASSERT_TRUE(details && ends);
  const puzzleChart c = BuildPuzzleChart(r, *details, *ends);
  const int key = milestone(c, "got key"), gem = milestone(c, "got gem");
  const int placedGem = milestone(c, "gem_placed set");
  const int ladder = milestone(c, "got ladder"), feather = milestone(c, "got feather");
  const int placedFeather = milestone(c, "feather_placed set"), asked = milestone(c, "asked set");
  // Each chain in its order.
  EXPECT_TRUE(precedes(c, key, gem));
  EXPECT_TRUE(precedes(c, gem, placedGem));
  EXPECT_TRUE(precedes(c, ladder, feather));
  EXPECT_TRUE(precedes(c, feather, placedFeather));
  // The chains do not wait for each other.
  for (int a : {key, gem, placedGem}) {
    for (int b : {ladder, feather, placedFeather}) {
      EXPECT_FALSE(precedes(c, a, b)) << c.milestones[a].label << " / " << c.milestones[b].label;
      EXPECT_FALSE(precedes(c, b, a)) << c.milestones[b].label << " / " << c.milestones[a].label;
    }
  }
  // The ending needs both chains' last steps, the one made by the winning move included.
  ASSERT_EQ(c.endings.size(), 1u);
  // Compared sorted, as the order of the arrows does not matter. Equality also rules out extra
  // arrows: gem comes before the ending too, but only through placedGem.
  std::vector<int> intoEnding;
  for (const auto& [a, e] : c.beforeEnding) intoEnding.push_back(a);
  std::sort(intoEnding.begin(), intoEnding.end());
  std::vector<int> want{placedGem, placedFeather};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(intoEnding, want);
  EXPECT_TRUE(c.milestones[asked].optional);
  for (int m : {key, gem, placedGem, ladder, feather, placedFeather}) {
    EXPECT_FALSE(c.milestones[m].optional) << c.milestones[m].label;
  }
  // One milestone for what always happens together.
  EXPECT_EQ(c.milestones[gem].label, "box_open set\ngot gem\nkey used up");
}

TEST(PuzzleChart, TheGraphsAreWrittenAndThePicturesStayWithinBounds) {
  const exploreResult r = Explore(AltarGame, {});
  const std::string dir = JoinPath(testing::TempDir(), "puzzles-" + std::to_string(getpid()));
  for (bool full : {false, true}) {
    const exploreReport rep = BuildReport(AltarGame, r, full);
    // Every state with --full-graph, merged nodes without.
    EXPECT_EQ(rep.dot.find("  s0 -> ") != std::string::npos, full);
    std::string pictures;
    ASSERT_FALSE(WriteReport(rep, dir, pictures));
    // Text in pictures skips the test with that text as the reason, so sizes are checked only when
    // it stays empty.
    if (!pictures.empty()) GTEST_SKIP() << pictures;
    for (const char* name : {"graph.png", "puzzles.png"}) {
      auto png = ReadFile(JoinPath(dir, name));
      ASSERT_TRUE(png) << name;
      // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes
      // each. Width follows at 16 and height at 20, both big-endian, so bytes 0, 0, 15, 160 read
      // as 4000.
      ASSERT_GT(png->size(), 24u);
      auto be32 = [&](size_t at) {
        return (uint32_t((*png)[at]) << 24) | (uint32_t((*png)[at + 1]) << 16) |
               (uint32_t((*png)[at + 2]) << 8) | uint32_t((*png)[at + 3]);
      };
      EXPECT_LE(be32(16), 4000u) << name;
      EXPECT_LE(be32(20), 4000u) << name;
    }
  }
}

// A dialog's states are one place of the story: merged, the talk collapses into the room.
TEST(PuzzleChart, TheMergedGraphDrawsADialogsStatesAsOne) {
  const exploreResult r = Explore(exploretest::ChatGame, {});
  auto details = DescribeStates(exploretest::ChatGame, r);
  ASSERT_TRUE(details);
  const std::string dot =
      StateGraphDot(r, *details, "chat", false, [](int) { return std::string(); });
  size_t nodes = 0, pos = 0;
  // Matches lines that begin with "  g": merged nodes, arrows between them and the "graph"
  // attribute line, of which only the nodes are counted. pos stops on the closing newline, since
  // that newline also opens the next match.
  while ((pos = dot.find("\n  g", pos)) != std::string::npos) {
    const size_t end = dot.find('\n', pos + 1);
    const std::string line = dot.substr(pos + 1, end - pos - 1);
    if (line.find("->") == std::string::npos && line.rfind("  graph", 0) != 0) ++nodes;
    pos = end;
  }
  // Keeps the next check from passing merely because the search matched no line.
  EXPECT_GT(nodes, 0u);
  EXPECT_LT(nodes, r.states.size());
  EXPECT_NE(dot.find("states)"), std::string::npos) << dot;
}

}  // namespace
}  // namespace tolvane
