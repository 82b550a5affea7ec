// The median wall-clock time of a step, for the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

// Runs `step` `rounds` times and returns the median time in milliseconds.
// With `warmUp`, one untimed run comes first (caches, lazy set-up).
inline double MedianMs(int rounds, bool warmUp, const std::function<void()>& step) {
  if (warmUp) step();
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace bench
