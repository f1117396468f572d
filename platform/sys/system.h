// The rest of the operating system the engine needs: local time, randomness, standard error and
// the fatal exit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane {

struct LocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  int Nanosecond = 0;
  int OffsetSeconds = 0;  // east of UTC
};

// The local time, or the fixed time of a FixedClock in place on the calling thread.
LocalTime Now();

// While it lives, Now() on this thread returns t: a headless run reads the same time on every
// machine, and games run on other threads keep their own clocks. Nests; restores on destruction.
class FixedClock {
 public:
  explicit FixedClock(const LocalTime& t);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

 private:
  const LocalTime* previous_;
  LocalTime time_;
};

// A seed for a Random drawn from Now(), so it is fixed under a FixedClock.
uint64_t RandomSeed();
// "YYYY/MM/DD hh:mm:ss"
std::string FormatLogStamp(const LocalTime& t);

// A seeded pseudo-random source (SplitMix64): the same seed gives the same sequence.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  int Intn(int n);  // in [0, n); n > 0

 private:
  uint64_t state_;
};

// Writes text to standard error in one write.
void WriteStderr(std::string_view text);
// Writes text to standard output in one write (after flushing stdio's buffer).
void WriteStdout(std::string_view text);
// Writes "YYYY/MM/DD hh:mm:ss <msg>" and a newline to standard error and exits with status 1.
[[noreturn]] void Fatal(std::string_view msg);

}  // namespace tolvane
