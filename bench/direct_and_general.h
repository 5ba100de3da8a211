// Registration for the recalculation benchmarks that run each kind twice:
// "BM_{name}" with the functions' ranges read by position from the cell
// store, "BM_{name}General" through the functions' own reading of them.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace tavix_bench {

// `recalc(state, kind, direct)` runs one benchmark; the pairs are
// registered in the order given, three timed iterations each. True, for
// registering from a namespace-scope initializer.
template <class Kind, class Recalc>
bool register_direct_and_general(std::initializer_list<std::pair<const char*, Kind>> kinds, Recalc recalc) {
  for (const auto& [name, kind] : kinds) {
    for (const bool direct : {true, false}) {
      const std::string full = std::string("BM_") + name + (direct ? "" : "General");
      benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& s) { recalc(s, kind, direct); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
    }
  }
  return true;
}

}  // namespace tavix_bench
