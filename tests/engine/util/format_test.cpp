#include "engine/util/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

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

// The digits and decimal exponent of a number as text: "-1.25e+3" and "1250" both give
// ("125", 3). Leading and trailing zeros of the digits are dropped.
std::pair<std::string, int> digitsAndExponent(const std::string& s) {
  std::string digits;
  int exp = 0;
  int pointAt = -1;
  size_t i = 0;
  for (; i < s.size() && s[i] != 'e'; ++i) {
    if (s[i] == '.') {
      pointAt = static_cast<int>(digits.size());
    } else if (s[i] >= '0' && s[i] <= '9') {
      digits += s[i];
    }
  }
  if (pointAt < 0) pointAt = static_cast<int>(digits.size());
  if (i < s.size()) exp = std::atoi(s.c_str() + i + 1);
  size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) return {"0", 0};
  exp += pointAt - static_cast<int>(lead) - 1;
  digits.erase(0, lead);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exp};
}

// The formatting has its own shortest-digits search (the browser build's library has no
// floating-point to_chars); here it must pick exactly the digits to_chars picks, including
// powers of two, whose rounding interval is narrower below than above, and subnormals.
TEST(ShortestFloat, SameDigitsAsToChars) {
  std::vector<double> values = {0.3,    1e23,   5e-324,  2.2250738585072014e-308,
                                9e-310, 1e-320, 8.41e21, 123456.7890625};
  for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
  std::mt19937_64 rng(20261221);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v) && v != 0) values.push_back(v);
    // Short decimals, where a wrong pick shows as a longer or a different digit string.
    values.push_back(static_cast<double>(rng() % 100000) / 1000.0);
  }
  for (double v : values) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const auto want = digitsAndExponent(std::string(buf, res.ptr));
    EXPECT_EQ(digitsAndExponent(ShortestFloat(v)), want) << ShortestFloat(v);
    EXPECT_EQ(digitsAndExponent(shortestGeneral(v)), want) << shortestGeneral(v);
    res = std::to_chars(buf, buf + sizeof buf, v);
    EXPECT_EQ(shortestPlain(v), std::string(buf, res.ptr));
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
