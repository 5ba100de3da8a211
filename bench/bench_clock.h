// The wall clock the benchmark files time their steps with, in
// milliseconds, the counter of a step's mean time, the record of an
// iteration's named steps, and a timed pass that counts what it gave.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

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

// Times `measure` once a pass; the number the last pass gave is reported in
// the counter `name`.
template <class Measure>
void time_counted(benchmark::State& state, const char* name, const Measure& measure) {
  double last = 0;
  for (auto _ : state) {
    const auto n = measure();
    benchmark::DoNotOptimize(n);
    last = static_cast<double>(n);
  }
  state.counters[name] = last;
}

// The named steps of each iteration: every name's milliseconds summed over
// the iterations, and reported as its mean per iteration, each in the
// counter of its name.
class StepTimes {
 public:
  // Runs `step`, adding the milliseconds it took to `name`'s total.
  template <class Step>
  void add(const char* name, Step&& step) {
    add_ms(total(name), std::forward<Step>(step));
  }
  void report(benchmark::State& state) const {
    for (const auto& [name, total_ms] : totals_) state.counters[name] = mean_ms(total_ms);
  }

 private:
  double& total(const char* name) {
    for (auto& [known, total_ms] : totals_) {
      if (known == name) return total_ms;
    }
    return totals_.emplace_back(name, 0.0).second;
  }
  std::vector<std::pair<std::string, double>> totals_;
};

}  // namespace tavix_bench
