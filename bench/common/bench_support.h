// What the benchmark programs share: their options and the median time of a step.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Reads `--data DIR` and `--rounds N` into `dataDir` and `rounds`; anything
// else prints the usage of `program` and gives false.
inline bool ParseOptions(int argc, char** argv, const char* program, std::string& dataDir,
                         int& rounds) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--data DIR] [--rounds N]\n", program);
      return false;
    }
  }
  return true;
}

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
