/*
 * Supplies local time, seeds, pseudo-random numbers, direct output and the fatal exit. FixedClock
 * swaps the per-thread pointer that Now() reads first, so RandomSeed and the stamp Fatal prints
 * follow it too. Output goes through writeAll straight to the descriptor, past stdio's buffers.
 */
#include "platform/sys/system.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/sys/process.h"

namespace tolvane {

namespace {
thread_local const LocalTime* fixedNow = nullptr;
}  // namespace

// fixedNow points into this object, so nested clocks must end in reverse order, on the thread that
// made them.
FixedClock::FixedClock(const LocalTime& t) : previous_(fixedNow), time_(t) {
  fixedNow = &time_;
}

FixedClock::~FixedClock() {
  fixedNow = previous_;
}

uint64_t RandomSeed() {
  const LocalTime t = Now();
  uint64_t h = 1469598103934665603ULL;
  for (long long v : {(long long)t.Year, (long long)t.Month, (long long)t.Day, (long long)t.Hour,
                      (long long)t.Minute, (long long)t.Second, (long long)t.Nanosecond,
                      (long long)t.OffsetSeconds}) {
    h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ULL;
  }
  return h;
}

LocalTime Now() {
  if (fixedNow) return *fixedNow;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  LocalTime lt;
  // tm counts years from 1900 and months from 0: 125 and 0 mean January 2025.
  lt.Year = t.tm_year + 1900;
  lt.Month = t.tm_mon + 1;
  lt.Day = t.tm_mday;
  lt.Hour = t.tm_hour;
  lt.Minute = t.tm_min;
  lt.Second = t.tm_sec;
  lt.Nanosecond = static_cast<int>(ts.tv_nsec);
  lt.OffsetSeconds = static_cast<int>(t.tm_gmtoff);
  return lt;
}

std::string FormatLogStamp(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  return buf;
}

uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int Random::Intn(int n) {
  if (n <= 0) return 0;
  // Multiply-shift with rejection of the few values that would favour small results.
  const uint64_t un = static_cast<uint64_t>(n);
  // The high 64 bits of the product are Next() * n / 2^64 rounded down, so the result is below n.
  unsigned __int128 m = static_cast<unsigned __int128>(Next()) * un;
  uint64_t low = static_cast<uint64_t>(m);
  if (low < un) {
    // This is 2^64 mod n: for n = 10 it is 6, so draws with low 0 to 5 are repeated. It is always
    // below n, which lets the test above skip the division for most draws.
    const uint64_t threshold = (0 - un) % un;
    while (low < threshold) {
      m = static_cast<unsigned __int128>(Next()) * un;
      low = static_cast<uint64_t>(m);
    }
  }
  return static_cast<int>(m >> 64);
}

namespace {

void writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // An interrupted write is tried again; after another error the rest of the text is dropped
      // silently.
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void WriteStderr(std::string_view text) {
  writeAll(STDERR_FILENO, text);
}

void WriteStdout(std::string_view text) {
  std::fflush(stdout);
  writeAll(STDOUT_FILENO, text);
}

void Fatal(std::string_view msg) {
  std::string line = FormatLogStamp(Now());
  line += ' ';
  line += msg;
  line += '\n';
  // _exit does not flush stdio, so pending output would be lost without this.
  std::fflush(nullptr);
  WriteStderr(line);
  // _exit runs no destructors: a run's temporary folders would stay behind.
  RemoveTempDirsNow();
  _exit(1);
}

}  // namespace tolvane
