// What a fuzz target does when its oracle fails: the message, then abort, so libFuzzer keeps
// the input and reports it; and the oracles more than one target asks.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sys/text.h"

#define FUZZ_CHECK(cond, ...)                                                             \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::fprintf(stderr, "  %s\n", std::string(__VA_ARGS__).c_str());                   \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

// Whether s is well-formed UTF-8: decoding and encoding again gives the same bytes.
inline bool validUtf8(std::string_view s) {
  std::string again;
  for (char32_t c : tolvane::DecodeUtf8(s)) tolvane::AppendUtf8(again, c);
  return again == s;
}
