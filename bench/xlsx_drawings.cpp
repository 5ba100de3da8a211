// Saving and reading back a sheet of 200 charts, each of 4 series over
// 10,000-row ranges, beside the 10,000 × 5 cells they show: the drawing
// part, the chart parts and their relationships on the way out, the
// drawing reader and the chart readers on the way in. Goal: write and read
// back within 1 s. Counters: the package size and the charts read back.
// BM_WriteCharts and BM_ReadCharts time the two halves apart.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/xlsx_writer.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

const Workbook& chart_workbook() {
  static const Workbook wb = [] {
    const uint32_t rows = smoke() ? 100 : 10000;
    const uint32_t charts = smoke() ? 4 : 200;
    Workbook w;
    Sheet* sheet = w.sheet_mut(0);
    sheet->name = "Data";
    for (uint32_t r = 0; r < rows; ++r) {
      sheet->cells.put(r, 0, Cell::from_value(Value::text("item" + std::to_string(r % 500))));
      for (uint32_t c = 1; c <= 4; ++c)
        sheet->cells.put(r, c, Cell::from_value(Value::number(double((r * 31 + c * 7) % 1000) / 10.0)));
    }
    const std::string last = std::to_string(rows);
    const char* columns[] = {"B", "C", "D", "E"};
    for (uint32_t i = 0; i < charts; ++i) {
      Chart chart;
      chart.id = i + 1;
      chart.kind = i % 10 == 9 ? ChartType::Histogram : i % 2 ? ChartType::Line : ChartType::ColumnClustered;
      chart.anchor.cell = CellRef{(i / 4) * 20, 6 + (i % 4) * 8};
      chart.anchor.width = 480;
      chart.anchor.height = 300;
      chart.title = "Chart " + std::to_string(i + 1);
      for (const char* col : columns) {
        Series series;
        series.name = std::string("Data!$") + col + "$1";
        series.categories = "Data!$A$2:$A$" + last;
        series.values = std::string("Data!$") + col + "$2:$" + col + "$" + last;
        chart.series.push_back(std::move(series));
      }
      sheet->charts.push_back(std::move(chart));
    }
    return w;
  }();
  return wb;
}

// The package of `wb`; none, with the benchmark skipped, when it does not
// save.
std::optional<std::string> saved_or_skip(benchmark::State& state, const Workbook& wb) {
  auto bytes = write_xlsx(wb, XlsxFlavour::PlainWorkbook);
  if (!bytes) {
    state.SkipWithError("the save failed");
    return std::nullopt;
  }
  return std::move(*bytes);
}

// The number of charts read back from `bytes`; none, with the benchmark
// skipped, when they do not read.
std::optional<std::size_t> charts_read_or_skip(benchmark::State& state, std::string bytes) {
  auto read = read_xlsx_workbook(std::move(bytes));
  if (!read) {
    state.SkipWithError("the read failed");
    return std::nullopt;
  }
  benchmark::DoNotOptimize(read);
  return read->workbook.sheets.at(0)->charts.size();
}

void BM_WriteAndReadCharts(benchmark::State& state) {
  install_default_formula_language();
  const Workbook& wb = chart_workbook();
  std::size_t size = 0, charts = 0;
  for (auto _ : state) {
    auto bytes = saved_or_skip(state, wb);
    if (!bytes) return;
    size = bytes->size();
    const auto read = charts_read_or_skip(state, std::move(*bytes));
    if (!read) return;
    charts = *read;
  }
  state.counters["package_mb"] = double(size) / (1024.0 * 1024.0);
  state.counters["charts_read"] = double(charts);
}
BENCHMARK(BM_WriteAndReadCharts)->Unit(benchmark::kMillisecond)->Iterations(1);

// The two halves apart, to see where the time goes.
void BM_WriteCharts(benchmark::State& state) {
  install_default_formula_language();
  const Workbook& wb = chart_workbook();
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = saved_or_skip(state, wb);
    if (!bytes) return;
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["package_mb"] = double(size) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WriteCharts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadCharts(benchmark::State& state) {
  install_default_formula_language();
  const auto written = saved_or_skip(state, chart_workbook());
  if (!written) return;
  std::size_t charts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string bytes = *written;
    state.ResumeTiming();
    const auto read = charts_read_or_skip(state, std::move(bytes));
    if (!read) return;
    charts = *read;
  }
  state.counters["charts_read"] = double(charts);
}
BENCHMARK(BM_ReadCharts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
