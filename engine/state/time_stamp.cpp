/*
 * Converts between LocalTime and RFC 3339 text. formatRFC3339 writes the shortest fraction and 'Z'
 * for a zero offset. parseRFC3339 moves one index from left to right through the text, then checks
 * the ranges, and gives an Error quoting the input if anything fails.
 */
#include "engine/state/time_stamp.h"

#include <cstdio>

#include "platform/sys/text.h"

namespace tolvane {

namespace {

// 2000 is a leap year, 1900 is not. month must already be 1 to 12, because it indexes the table.
int daysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::string formatRFC3339(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  std::string out = buf;
  // 120000000 gives ".120000000", trimmed to ".12". Being above zero ensures a digit other than 0
  // that stops the trimming.
  if (t.Nanosecond > 0) {
    std::snprintf(buf, sizeof buf, ".%09d", t.Nanosecond);
    std::string frac = buf;
    while (frac.back() == '0') frac.pop_back();
    out += frac;
  }
  if (t.OffsetSeconds == 0) {
    out += 'Z';
  } else {
    int off = t.OffsetSeconds / 60;
    char sign = off < 0 ? '-' : '+';
    // The sign goes first so both parts are positive: -5400 seconds is -90 minutes, written
    // "-01:30".
    if (off < 0) off = -off;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, off / 60, off % 60);
    out += buf;
  }
  return out;
}

Result<LocalTime> parseRFC3339(std::string_view s) {
  const std::string quoted = Quote(s);
  auto bad = [&](const char* why) {
    return Error("parsing time " + quoted + " as RFC 3339: " + why);
  };
  size_t i = 0;
  // Reads exactly n digits; i and out change only on success.
  auto digits = [&](size_t n, int& out) {
    if (i + n > s.size()) return false;
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
      char c = s[i + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    i += n;
    out = v;
    return true;
  };
  auto lit = [&](char a, char b = 0) {
    if (i < s.size() && (s[i] == a || (b != 0 && s[i] == b))) {
      ++i;
      return true;
    }
    return false;
  };
  LocalTime t;
  if (!digits(4, t.Year) || !lit('-') || !digits(2, t.Month) || !lit('-') || !digits(2, t.Day) ||
      !lit('T', 't') || !digits(2, t.Hour) || !lit(':') || !digits(2, t.Minute) || !lit(':') ||
      !digits(2, t.Second)) {
    return bad("bad format");
  }
  if (lit('.')) {
    size_t start = i;
    int ns = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Digits after the ninth are consumed but dropped, which keeps ns within an int. For ".5"
      // the padding below turns 5 into 500000000.
      if (i - start < 9) ns = ns * 10 + (s[i] - '0');
      ++i;
    }
    if (i == start) return bad("bad fraction");
    for (size_t n = i - start; n < 9; ++n) ns *= 10;
    t.Nanosecond = ns;
  }
  if (lit('Z', 'z')) {
    t.OffsetSeconds = 0;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int sign = s[i] == '-' ? -1 : 1;
    ++i;
    int oh = 0, om = 0;
    if (!digits(2, oh) || !lit(':') || !digits(2, om)) return bad("bad zone offset");
    if (oh > 23 || om > 59) return bad("zone offset out of range");
    t.OffsetSeconds = sign * (oh * 3600 + om * 60);
  } else {
    return bad("missing zone");
  }
  if (i != s.size()) return bad("extra text");
  // The month must be checked before daysIn uses it.
  if (t.Month < 1 || t.Month > 12) return bad("month out of range");
  if (t.Day < 1 || t.Day > daysIn(t.Year, t.Month)) return bad("day out of range");
  // A leap second, written as 60, is refused.
  if (t.Hour > 23 || t.Minute > 59 || t.Second > 59) return bad("time out of range");
  return t;
}

}  // namespace tolvane
