// What a fuzz target does when its oracle fails: the message, then abort, so libFuzzer keeps
// the input and reports it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(cond, ...)                                                             \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::fprintf(stderr, "  %s\n", std::string(__VA_ARGS__).c_str());                   \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)
