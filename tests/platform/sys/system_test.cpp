/*
 * Checks the seeded random generator, the local clock with its log stamp, and the fatal exit. The
 * generator's tests use fixed seeds, so they give the same outcome on every run; the clock tests
 * can only check ranges, except where the zone is forced.
 */
#include "platform/sys/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

namespace tolvane {
namespace {

TEST(SystemTest, RandomIsSplitMix64AndDeterministic) {
  Random r(0);
  // The published first outputs of SplitMix64 seeded with 0.
  EXPECT_EQ(r.Next(), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(r.Next(), 0x6e789e6aa1b965f4ULL);
  Random a(42), b(42), c(43);
  std::vector<uint64_t> sa, sb, sc;
  for (int i = 0; i < 20; i++) {
    sa.push_back(a.Next());
    // The three generators are drawn from in turn, so any state shared between them would make the
    // first two sequences differ.
    sb.push_back(b.Next());
    sc.push_back(c.Next());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
}

TEST(SystemTest, IntnStaysInRangeAndReachesEveryValue) {
  // A fixed seed makes this repeatable, and 2000 draws leave a missed value out of 7 practically
  // impossible for an even spread.
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; i++) {
    int v = r.Intn(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(r.Intn(1), 0);
  Random x(5), y(5);
  for (int i = 0; i < 50; i++) EXPECT_EQ(x.Intn(1000), y.Intn(1000));
}

TEST(SystemTest, LocalTimeAndStamp) {
  const LocalTime t = Now();
  EXPECT_GE(t.Year, 2020);
  EXPECT_TRUE(t.Month >= 1 && t.Month <= 12);
  EXPECT_TRUE(t.Day >= 1 && t.Day <= 31);
  EXPECT_TRUE(t.Nanosecond >= 0 && t.Nanosecond < 1000000000);
  EXPECT_LE(std::abs(t.OffsetSeconds), 14 * 3600);
  EXPECT_EQ(FormatLogStamp(LocalTime{2024, 3, 7, 9, 5, 2, 0, 3600}), "2024/03/07 09:05:02");
}

TEST(SystemTest, LocalTimeFollowsTheZone) {
  const char* old = std::getenv("TZ");
  // Copied at once, because the setenv below may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC-3", 1);  // POSIX spelling of three hours east
  tzset();
  const LocalTime t = Now();
  // The zone is put back before the check, and a TZ that was unset is removed rather than left
  // empty, since the two can mean different zones.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(t.OffsetSeconds, 3 * 3600);
}

TEST(SystemDeathTest, FatalWritesADatedLineAndExitsWithOne) {
  EXPECT_EXIT(Fatal("tolvane: boom"), testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} tolvane: boom\n$");
}

}  // namespace
}  // namespace tolvane
