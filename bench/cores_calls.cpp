// What one `for_each_on_cores` call costs beyond its tasks: a file open makes
// a score of such calls, each on every core, so the cost of reaching the
// helper threads counts as much as the work they share.
//
//   Burst    calls back to back (the parts of one open, read one after another)
//   Pause    a pause of 2 ms before each call, not timed (helpers gone to sleep)
//
// Each call runs as many tiny tasks as there are usable cores; reported per
// call. TAVIX_BENCH_SMOKE=1 changes nothing: the calls are short.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "bench/bench_clock.h"
#include "common/memory/cores.h"

namespace {

using namespace tavix;

void one_call(std::atomic<std::size_t>& sink) {
  for_each_on_cores(usable_cores() * 4, [&](std::size_t i) { sink.fetch_add(i, std::memory_order_relaxed); });
}

void BM_CoresCall_Burst(benchmark::State& state) {
  std::atomic<std::size_t> sink{0};
  for (auto _ : state) one_call(sink);
  benchmark::DoNotOptimize(sink.load());
}
BENCHMARK(BM_CoresCall_Burst)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CoresCall_Pause(benchmark::State& state) {
  std::atomic<std::size_t> sink{0};
  double total_ms = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    tavix_bench::add_ms(total_ms, [&] { one_call(sink); });
  }
  benchmark::DoNotOptimize(sink.load());
  state.counters["call_us"] = benchmark::Counter(total_ms * 1000 / double(state.iterations()));
}
BENCHMARK(BM_CoresCall_Pause)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
