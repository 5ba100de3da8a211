// Finding one component's section in the notices text: a plain search for
// its heading, then for the next rule. Goal: at most 1 ms on a 1 MB text
// (the About tab looks it up once per unfolding, not every frame).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "src/licenze/licenze.h"

namespace {

using namespace tavix::licenze;

// A notices text of about `bytes`, of 2 KB sections; the wanted component
// is the last, the worst case for the search.
std::string synthetic_notices(std::size_t bytes, std::string& last_name) {
  const std::string rule(72, '=');
  std::string text = "Notices\n" + rule + "\n\nComponenti / Components: many\n";
  const std::string body(2000, 'x');
  for (int i = 0; text.size() < bytes; ++i) {
    last_name = "component" + std::to_string(i);
    text += rule + "\n" + last_name + " 1.0\nLicenza / License: MIT\nSorgente / Source: s\nAutori / Authors: a\n\n" +
            body + "\n";
  }
  return text;
}

void BM_FindLastNotice(benchmark::State& state) {
  std::string last;
  const std::string text = synthetic_notices(static_cast<std::size_t>(state.range(0)), last);
  for (auto _ : state) benchmark::DoNotOptimize(find_notice_in(text, last, "1.0").size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindLastNotice)->Arg(std::getenv("TAVIX_BENCH_SMOKE") != nullptr ? 10000 : 1 << 20)->Unit(benchmark::kMicrosecond);

// The build's own text, for the last listed component.
void BM_FindBuildNotice(benchmark::State& state) {
  const Component& c = components().back();
  for (auto _ : state) benchmark::DoNotOptimize(find_notice(c.name, c.version).size());
}
BENCHMARK(BM_FindBuildNotice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
