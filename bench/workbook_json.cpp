// The workbook JSON form: writing and reading a 1,000,000-cell workbook
// (50,000 rows x 20 columns, numbers and short texts, about 200 MB of text),
// with the text's size and, for a read, the memory it takes at its peak
// beside the text itself and the model it leaves.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet to 500 rows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "sheet/model/json_workbook.h"
#include "sheet/model/workbook.h"

#include "bench/alloc_counter.h"
#include "bench/big_value_workbook.h"

namespace {

const tavix::Workbook& big_workbook() { return tavix_bench::big_value_workbook(); }

const std::string& big_text() {
  static const std::string text = *tavix::write_workbook_json(big_workbook());
  return text;
}

void BM_WriteWorkbookJson(benchmark::State& state) {
  const tavix::Workbook& wb = big_workbook();
  std::size_t size = 0;
  for (auto _ : state) {
    auto text = tavix::write_workbook_json(wb);
    if (!text) state.SkipWithError("the write failed");
    size = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  state.counters["text_MB"] = double(size) / 1e6;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_WriteWorkbookJson)->Unit(benchmark::kMillisecond);

void BM_ReadWorkbookJson(benchmark::State& state) {
  const std::string& text = big_text();
  double peak_extra = 0, model = 0;
  for (auto _ : state) {
    const long long before = tavix_bench::live_bytes.load();
    tavix_bench::peak_bytes.store(before);
    auto wb = tavix::read_workbook_json(text);
    if (!wb) state.SkipWithError(wb.error().text().c_str());
    model = double(tavix_bench::live_bytes.load() - before);
    peak_extra = double(tavix_bench::peak_bytes.load() - before);
    benchmark::DoNotOptimize(wb->sheets.data());
    state.PauseTiming();
    wb = tavix::Workbook();
    state.ResumeTiming();
  }
  state.counters["text_MB"] = double(text.size()) / 1e6;
  state.counters["model_MB"] = model / 1e6;
  state.counters["peak_MB"] = peak_extra / 1e6;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadWorkbookJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
