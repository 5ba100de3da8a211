// The loop the workbook reader benchmarks share: one read of the whole file
// per pass, its bytes counted as processed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tavix_bench {

// Times `read(file)` (a reader's result holding a workbook). The file is
// first written where the environment variable `out_variable` names, when
// it is set, to look at it by hand; a read that fails or gives no sheet
// skips the benchmark.
template <class Read>
void time_workbook_reads(benchmark::State& state, const std::string& file, const char* out_variable, Read read) {
  if (const char* out = std::getenv(out_variable)) std::ofstream(out, std::ios::binary) << file;
  for (auto _ : state) {
    auto r = read(file);
    if (!r || r->workbook.sheets.empty()) state.SkipWithError("the workbook did not read");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

}  // namespace tavix_bench
