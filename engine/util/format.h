// printf-style formatting: %d, %s, %q (quoted with escapes), %v (default form), %w (wrapped
// error), %% (a percent sign).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/error.h"

namespace tolvane {

struct FmtArg {
  std::variant<long long, double, bool, std::string, Error> v;
  FmtArg(int x) : v(static_cast<long long>(x)) {}        // NOLINT(google-explicit-constructor)
  FmtArg(long long x) : v(x) {}                          // NOLINT(google-explicit-constructor)
  FmtArg(double x) : v(x) {}                             // NOLINT(google-explicit-constructor)
  FmtArg(bool x) : v(x) {}                               // NOLINT(google-explicit-constructor)
  FmtArg(std::string s) : v(std::move(s)) {}             // NOLINT(google-explicit-constructor)
  FmtArg(std::string_view s) : v(std::string(s)) {}      // NOLINT(google-explicit-constructor)
  FmtArg(const char* s) : v(std::string(s)) {}           // NOLINT(google-explicit-constructor)
  FmtArg(const Error& e) : v(e) {}                       // NOLINT(google-explicit-constructor)
};

std::string Sprintf(std::string_view format, const std::vector<FmtArg>& args);
// The shortest decimal form of a double that reads back exactly (integral values without a
// fraction, exponent form below 1e-6 and from 1e21).
std::string ShortestFloat(double v);
// An error with the formatted text; when the format has %w the error wraps that argument.
Error Errorf(std::string_view format, const std::vector<FmtArg>& args);

}  // namespace tolvane
