#include "engine/util/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sys/text.h"

namespace tolvane {

namespace {

// The shortest round-trip digits of a finite, non-zero |v| and its decimal exponent: v equals
// 0.d1d2d3... x 10^point.
struct decimalDigits {
  std::string digits;
  int point = 0;  // position of the decimal point relative to the first digit
};

// Whether digits x 10^(exp - digits + 1) reads back as v.
bool readsBack(const std::string& digits, int exp, double v) {
  std::string s = digits + "e" + std::to_string(exp - static_cast<int>(digits.size()) + 1);
  return std::strtod(s.c_str(), nullptr) == v;
}

// Adds delta (+1 or -1) to the last digit with carry; false when the number would lose its
// leading digit (1 - 1). A carry out of the top adds a digit and raises the exponent.
bool stepLastDigit(std::string& digits, int& exp, int delta) {
  int i = static_cast<int>(digits.size()) - 1;
  if (delta > 0) {
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      exp++;
      return true;
    }
    digits[i]++;
    return true;
  }
  while (i >= 0 && digits[i] == '0') digits[i--] = '9';
  if (i < 0) return false;
  digits[i]--;
  if (digits[0] == '0') {
    if (digits.size() == 1) return false;
    digits.erase(0, 1);
    digits.push_back('9');
    exp--;
  }
  return true;
}

// Not std::to_chars: some standard libraries (the browser build's) have no floating-point
// form of it, and saves must read the same on every target. For each precision the correctly
// rounded digits are the closest candidate; when they miss, one step up or down can still
// hit, because the rounding interval of a power of two is narrower below than above.
decimalDigits shortestDigits(double v) {
  const double a = std::fabs(v);
  char buf[64];
  std::string digits;
  int exp = 0;
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*e", prec - 1, a);
    digits.clear();
    const char* p = buf;
    for (; *p != 'e'; ++p) {
      if (*p >= '0' && *p <= '9') digits += *p;
    }
    exp = std::atoi(p + 1);
    if (readsBack(digits, exp, a)) break;
    bool found = false;
    for (int delta : {1, -1}) {
      std::string d = digits;
      int e = exp;
      if (stepLastDigit(d, e, delta) && readsBack(d, e, a)) {
        digits = d;
        exp = e;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  decimalDigits d;
  d.digits = digits;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  d.point = exp + 1;
  return d;
}

std::string nonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  return v > 0 ? "+Inf" : "-Inf";
}

// Plain decimal notation of the digits.
std::string fixedForm(const decimalDigits& d) {
  std::string out;
  int n = static_cast<int>(d.digits.size());
  if (d.point <= 0) {
    out = "0." + std::string(-d.point, '0') + d.digits;
  } else if (d.point >= n) {
    out = d.digits + std::string(d.point - n, '0');
  } else {
    out = d.digits.substr(0, d.point) + "." + d.digits.substr(d.point);
  }
  return out;
}

// d1[.d2...]e<sign><exp>, the exponent with at least minExpDigits digits.
std::string expForm(const decimalDigits& d, int minExpDigits) {
  std::string out(1, d.digits[0]);
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1, std::string::npos);
  }
  int exp = d.point - 1;
  out += exp < 0 ? "e-" : "e+";
  std::string e = std::to_string(std::abs(exp));
  if (static_cast<int>(e.size()) < minExpDigits) e.insert(0, minExpDigits - e.size(), '0');
  return out + e;
}

std::string withSign(double v, const std::string& s) {
  return std::signbit(v) ? "-" + s : s;
}

// The default form of a value (%v).
std::string defaultForm(const FmtArg& a) {
  switch (a.v.index()) {
    case 0:
      return std::to_string(std::get<long long>(a.v));
    case 1:
      return shortestGeneral(std::get<double>(a.v));
    case 2:
      return std::get<bool>(a.v) ? "true" : "false";
    case 3:
      return std::get<std::string>(a.v);
    default:
      return std::get<Error>(a.v).Text();
  }
}

std::string stringForm(const FmtArg& a) {
  if (auto* s = std::get_if<std::string>(&a.v)) return *s;
  return defaultForm(a);
}

std::string decimalForm(const FmtArg& a) {
  if (auto* i = std::get_if<long long>(&a.v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&a.v)) {
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) {
      return std::to_string(static_cast<long long>(*d));
    }
  }
  return defaultForm(a);
}

// Fills the format; when wrapped is given, it receives the first %w argument that is an error.
std::string format(std::string_view f, const std::vector<FmtArg>& args,
                   std::optional<Error>* wrapped) {
  std::string out;
  out.reserve(f.size() + 16);
  size_t next = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 >= f.size()) {
      out += "%!(NOVERB)";
      break;
    }
    char verb = f[++i];
    if (verb == '%') {
      out += '%';
      continue;
    }
    if (next >= args.size()) {
      out += "%!";
      out += verb;
      out += "(MISSING)";
      continue;
    }
    const FmtArg& a = args[next++];
    switch (verb) {
      case 'd':
        out += decimalForm(a);
        break;
      case 's':
        out += stringForm(a);
        break;
      case 'q':
        out += Quote(stringForm(a));
        break;
      case 'v':
        out += defaultForm(a);
        break;
      case 'w':
        out += defaultForm(a);
        if (wrapped && !*wrapped) {
          if (auto* e = std::get_if<Error>(&a.v)) *wrapped = *e;
        }
        break;
      default:
        out += "%!";
        out += verb;
        out += '(';
        out += defaultForm(a);
        out += ')';
        break;
    }
  }
  return out;
}

}  // namespace

// The JSON number form: exponent only below 1e-6 and from 1e21, written without padding
// ("1e+21", "1e-7"). Non-finite values, which JSON cannot hold, print as NaN, +Inf and -Inf.
std::string ShortestFloat(double v) {
  if (!std::isfinite(v)) return nonFinite(v);
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  decimalDigits d = shortestDigits(v);
  double a = std::fabs(v);
  if (a < 1e-6 || a >= 1e21) return withSign(v, expForm(d, 1));
  return withSign(v, fixedForm(d));
}

// General style: exponent form when the decimal exponent is below -4 or at least 6, with at
// least two exponent digits ("2.5", "100", "1e+06", "1e-05").
std::string shortestGeneral(double v) {
  if (!std::isfinite(v)) return nonFinite(v);
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  decimalDigits d = shortestDigits(v);
  int exp = d.point - 1;
  if (exp < -4 || exp >= 6) return withSign(v, expForm(d, 2));
  return withSign(v, fixedForm(d));
}

// std::to_chars's plain form: fixed or exponent form, whichever is shorter, fixed on a tie.
std::string shortestPlain(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  decimalDigits d = shortestDigits(v);
  std::string fixed = fixedForm(d), exp = expForm(d, 2);
  if (exp.size() < fixed.size()) return withSign(v, exp);
  if (d.point > static_cast<int>(d.digits.size())) {
    // A large integer in fixed form is written with all its exact digits, not zero-padded.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(v));
    fixed = buf;
  }
  return withSign(v, fixed);
}

std::string Sprintf(std::string_view f, const std::vector<FmtArg>& args) {
  return format(f, args, nullptr);
}

Error Errorf(std::string_view f, const std::vector<FmtArg>& args) {
  std::optional<Error> wrapped;
  std::string text = format(f, args, &wrapped);
  if (wrapped) return Error(std::move(text), *wrapped);
  return Error(std::move(text));
}

}  // namespace tolvane
