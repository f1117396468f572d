#include "engine/util/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvane {
namespace {

TEST(Sprintf, Verbs) {
  struct Case {
    const char* format;
    std::vector<FmtArg> args;
    std::string want;
  };
  Error err("disk full");
  const Case cases[] = {
      {"queueAction %s", {"world start"}, "queueAction world start"},
      {"saveSlot %d: %v", {3, err}, "saveSlot 3: disk full"},
      {"%d|%d", {-42, 1234567890123LL}, "-42|1234567890123"},
      {"changeScene: unknown %q", {"Hálószoba"}, "changeScene: unknown \"Hálószoba\""},
      {"%q", {"a\"b\\c\nd"}, "\"a\\\"b\\\\c\\nd\""},
      {"%q", {""}, "\"\""},
      {"%v %v %v %v", {7, 2.5, true, "text"}, "7 2.5 true text"},
      {"%v", {1e6}, "1e+06"},
      {"100%% of %s", {"it"}, "100% of it"},
      {"%s", {err}, "disk full"},
      // Arguments of another kind print in their default form.
      {"%s/%d/%d", {5, 40.0, 2.5}, "5/40/2.5"},
      {"%q", {12}, "\"12\""},
      // Mistakes in the format stay visible instead of crashing or vanishing.
      {"%d and %s", {1}, "1 and %!s(MISSING)"},
      {"%x", {15}, "%!x(15)"},
      {"tail %", {}, "tail %!(NOVERB)"},
      {"no verbs", {1, 2}, "no verbs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sprintf(c.format, c.args), c.want) << c.format;
  }
}

TEST(ShortestFloat, JsonNumberForm) {
  struct Case {
    double v;
    const char* want;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {100, "100"},
      {2.5, "2.5"},
      {-3.25, "-3.25"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {123456789.125, "123456789.125"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {-2.5e-9, "-2.5e-9"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortestFloat(c.v), c.want) << c.want;
  }
}

TEST(ShortestFloat, ReadsBackExactly) {
  const double values[] = {
      0.1,          1.0 / 3.0, 2.0 / 3.0 * 1e-8,      6.02214076e23, 9007199254740993.0,
      1e21 - 65536, 4.35,      1.7976931348623157e308};
  for (double v : values) {
    EXPECT_EQ(std::strtod(ShortestFloat(v).c_str(), nullptr), v) << ShortestFloat(v);
    EXPECT_EQ(std::strtod(shortestGeneral(v).c_str(), nullptr), v) << shortestGeneral(v);
  }
}

TEST(ShortestFloat, NonFinite) {
  EXPECT_EQ(ShortestFloat(std::nan("")), "NaN");
  EXPECT_EQ(ShortestFloat(INFINITY), "+Inf");
  EXPECT_EQ(ShortestFloat(-INFINITY), "-Inf");
}

TEST(ShortestGeneral, ExponentBelowMinusFourOrFromSix) {
  struct Case {
    double v;
    const char* want;
  };
  const Case cases[] = {
      {2.5, "2.5"},       {100, "100"},       {40, "40"},
      {123456, "123456"}, {1e6, "1e+06"},     {1234567, "1.234567e+06"},
      {0.0001, "0.0001"}, {0.00001, "1e-05"}, {-1.5e-7, "-1.5e-07"},
      {1e100, "1e+100"},  {0, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortestGeneral(c.v), c.want) << c.want;
  }
}

TEST(Errorf, WrapsThePercentWArgument) {
  Error base("tolvane: unknown scene");
  Error other("tolvane: unknown asset");
  Error e = Errorf("%w: scene %q exit to %q", {base, "bedroom", "kitchen"});
  EXPECT_EQ(e.Text(), "tolvane: unknown scene: scene \"bedroom\" exit to \"kitchen\"");
  EXPECT_TRUE(e.Is(base));
  EXPECT_FALSE(e.Is(other));

  // Wrapping an error that itself wraps keeps the whole chain.
  Error outer = Errorf("load: %w", {e});
  EXPECT_EQ(outer.Text(), "load: " + e.Text());
  EXPECT_TRUE(outer.Is(e));
  EXPECT_TRUE(outer.Is(base));
}

TEST(Errorf, WithoutPercentWWrapsNothing) {
  Error base("tolvane: unknown theme");
  Error e = Errorf("tolvane: no active theme (got %q)", {"x"});
  EXPECT_EQ(e.Text(), "tolvane: no active theme (got \"x\")");
  EXPECT_FALSE(e.Is(base));
  EXPECT_TRUE(e.Is(e));
  // %v prints an error's text but does not wrap it.
  EXPECT_FALSE(Errorf("%v", {base}).Is(base));
}

}  // namespace
}  // namespace tolvane
