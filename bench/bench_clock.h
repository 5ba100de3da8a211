// The wall clock the benchmark files time their steps with, in
// milliseconds, and the counter of a step's mean time.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace tavix_bench {

using BenchClock = std::chrono::steady_clock;

inline double ms_since(BenchClock::time_point start) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// Runs `step` and adds the milliseconds it took to `total_ms`.
template <class Step>
void add_ms(double& total_ms, Step&& step) {
  const BenchClock::time_point start = BenchClock::now();
  step();
  total_ms += ms_since(start);
}

// The milliseconds of a step summed over the iterations, counted as their
// mean per iteration.
inline benchmark::Counter mean_ms(double total_ms) {
  return benchmark::Counter(total_ms, benchmark::Counter::kAvgIterations);
}

}  // namespace tavix_bench
