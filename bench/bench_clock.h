// The wall clock the benchmark files time their steps with, in
// milliseconds.
#pragma once

#include <chrono>

namespace tavix_bench {

using BenchClock = std::chrono::steady_clock;

inline double ms_since(BenchClock::time_point start) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

}  // namespace tavix_bench
