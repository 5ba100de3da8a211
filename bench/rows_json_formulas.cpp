// A file's filled-down formula column read from JSON rows into a workbook
// and the workbook let go, as `tavix-bench load` reads the generated files:
// 1,000,000 rows of `[i, "=A{i}*2+1"]`, of `[i, "=SUM(A{i}:A{i+99})"]` and
// of the constants alone `[i]`, whose time is what the rows cost without
// their formulas (a formula costs the difference).
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/smoke.h"
#include "sheet/engine/detail/rows_json.h"
#include "sheet/formula/language.h"

namespace {

enum class Column { Constants, Independent, Windows };

std::string rows_bytes(Column column, uint32_t n) {
  std::string out = "{\"rows\": [\n";
  for (uint32_t i = 1; i <= n; ++i) {
    const std::string r = std::to_string(i);
    out.append("[").append(r);
    if (column == Column::Independent) out.append(", \"=A").append(r).append("*2+1\"");
    if (column == Column::Windows) out.append(", \"=SUM(A").append(r).append(":A").append(std::to_string(i + 99)).append(")\"");
    out.append(i < n ? "],\n" : "]\n");
  }
  out.append("]}\n");
  return out;
}

void read_rows(benchmark::State& state, Column column) {
  tavix::install_default_formula_language();
  const uint32_t n = tavix_bench::smoke() ? 1000 : 1000000;
  const std::string bytes = rows_bytes(column, n);
  for (auto _ : state) {
    auto workbook = tavix::read_rows_json(bytes);
    if (!workbook) {
      state.SkipWithError("the rows did not read");
      break;
    }
    benchmark::DoNotOptimize(workbook->sheet(0));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_RowsJsonConstants(benchmark::State& state) { read_rows(state, Column::Constants); }
BENCHMARK(BM_RowsJsonConstants)->Unit(benchmark::kMillisecond);
void BM_RowsJsonFormulaColumn(benchmark::State& state) { read_rows(state, Column::Independent); }
BENCHMARK(BM_RowsJsonFormulaColumn)->Unit(benchmark::kMillisecond);
void BM_RowsJsonWindowColumn(benchmark::State& state) { read_rows(state, Column::Windows); }
BENCHMARK(BM_RowsJsonWindowColumn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
