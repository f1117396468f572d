// printf-style formatting: %d, %s, %q (quoted with escapes), %v (default form), %w (wrapped
// error), %% (a percent sign). No flags or widths. An argument of another kind than the verb
// expects prints in its default form (%q quotes it); a missing argument prints "%!d(MISSING)",
// an unknown verb "%!x(value)".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/sys/error.h"

namespace tolvane {

struct FmtArg {
  std::variant<long long, double, bool, std::string, Error> v;
  FmtArg(int x) : v(static_cast<long long>(x)) {}    // NOLINT(google-explicit-constructor)
  FmtArg(long long x) : v(x) {}                      // NOLINT(google-explicit-constructor)
  FmtArg(double x) : v(x) {}                         // NOLINT(google-explicit-constructor)
  FmtArg(bool x) : v(x) {}                           // NOLINT(google-explicit-constructor)
  FmtArg(std::string s) : v(std::move(s)) {}         // NOLINT(google-explicit-constructor)
  FmtArg(std::string_view s) : v(std::string(s)) {}  // NOLINT(google-explicit-constructor)
  FmtArg(const char* s) : v(std::string(s)) {}       // NOLINT(google-explicit-constructor)
  FmtArg(const Error& e) : v(e) {}                   // NOLINT(google-explicit-constructor)
};

std::string Sprintf(std::string_view format, const std::vector<FmtArg>& args);
// The shortest decimal form of a double that reads back exactly (integral values without a
// fraction, exponent form below 1e-6 and from 1e21).
// JSON's number form: "1e+21", "1e-7"; NaN, +Inf and -Inf for non-finite values.
std::string ShortestFloat(double v);
// The default (%v) form of a double: shortest round-trip digits in general style, exponent form
// when the decimal exponent is below -4 or at least 6 ("2.5", "100", "1e+06", "1e-05").
std::string shortestGeneral(double v);
// std::to_chars's plain form (fixed or exponent, whichever is shorter; "1e+22", "123456"),
// the same on every target.
std::string shortestPlain(double v);
// An error with the formatted text; when the format has %w the error wraps that argument.
Error Errorf(std::string_view format, const std::vector<FmtArg>& args);

}  // namespace tolvane
