// The view's log marks: a reader finds exactly the lines new to it, also when the log trims.
#include <gtest/gtest.h>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;

std::vector<std::string> texts(const std::vector<LogMessage>& lines) {
  std::vector<std::string> out;
  for (const LogMessage& m : lines) out.push_back(m.Text);
  return out;
}

TEST(ViewLog, LinesSinceAMarkAreTheNewOnesEvenWhenOlderLinesAreTrimmed) {
  struct Case {
    int maxLines;
    int before, after;  // lines appended before and after the mark
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0, 2, 2, {"a2", "a3"}},
      {3, 2, 2, {"a2", "a3"}},
      {2, 2, 3, {"a3", "a4"}},  // the first new line is trimmed away already
      {2, 3, 0, {}},
  };
  for (const Case& c : cases) {
    auto g = MinimalGame();
    g->MaxLogLines = c.maxLines;
    int n = 0;
    for (int i = 0; i < c.before; ++i) g->LogSystem("a" + std::to_string(n++));
    const uint64_t mark = View(*g).LogMark();
    for (int i = 0; i < c.after; ++i) g->LogSystem("a" + std::to_string(n++));
    EXPECT_EQ(texts(View(*g).LinesSince(mark)), c.want) << "max " << c.maxLines;
    EXPECT_TRUE(View(*g).LinesSince(View(*g).LogMark()).empty());
  }
}

}  // namespace
}  // namespace tolvane
