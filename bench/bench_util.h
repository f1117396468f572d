// What the benchmark programs share.
#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

namespace benchutil {

// CPU time of the calling thread: what the engine itself costs, without the time other
// processes on a shared machine take from it.
inline double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The middle sample, or the mean of the two middle ones; 0 when there is none.
inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace benchutil
