// A sheet with 200 charts of 4 series over 10,000-row ranges: their chart
// parts written (with the caches of the referenced cells, shared between
// the charts as a save shares them) and read back from the part texts.
// Goal: write and read back within 1 s together with the drawing part.
//
// TAVIX_BENCH_SMOKE=1 shrinks the ranges and the number of charts so that
// CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/smoke.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

uint32_t row_count() { return smoke() ? 100 : 10'000; }
int chart_count() { return smoke() ? 4 : 200; }

// Labels in A, numbers in B:E below a header row.
const Workbook& chart_workbook() {
  static const Workbook wb = [] {
    Workbook w;
    Sheet* sheet = w.sheet_mut(0);
    sheet->name = "Data";
    sheet->put_value(0, 0, Value::text_from_str("Day"));
    for (uint32_t c = 1; c <= 4; ++c) sheet->put_value(0, c, Value::text_from_str("Series " + std::to_string(c)));
    for (uint32_t r = 1; r <= row_count(); ++r) {
      sheet->put_value(r, 0, Value::text_from_str("d" + std::to_string(r)));
      for (uint32_t c = 1; c <= 4; ++c) sheet->put_value(r, c, Value::number(r * 0.25 + c * 1000.5));
    }
    return w;
  }();
  return wb;
}

std::vector<Chart> charts() {
  const std::string last = std::to_string(row_count() + 1);
  constexpr ChartType kKinds[] = {ChartType::ColumnClustered, ChartType::Line, ChartType::AreaStacked,
                                  ChartType::ScatterLines};
  std::vector<Chart> out;
  for (int i = 0; i < chart_count(); ++i) {
    Chart c;
    c.id = uint32_t(i + 1);
    c.kind = kKinds[i % 4];
    c.title = "Chart " + std::to_string(i + 1);
    c.legend = LegendPosition::Right;
    for (int s = 0; s < 4; ++s) {
      const char col = char('B' + s);
      Series series;
      series.name = std::string("Data!$") + col + "$1";
      series.categories = "Data!$A$2:$A$" + last;
      series.values = std::string("Data!$") + col + "$2:$" + col + "$" + last;
      c.series.push_back(std::move(series));
    }
    out.push_back(std::move(c));
  }
  return out;
}

void BM_WriteChartParts(benchmark::State& state) {
  const Workbook& wb = chart_workbook();
  const std::vector<Chart> list = charts();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    ChartCaches caches(wb);
    for (const Chart& c : list) bytes += write_chart_part(0, c, caches).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["part_mb"] = double(bytes) / 1e6;
}
BENCHMARK(BM_WriteChartParts)->Unit(benchmark::kMillisecond);

// Each part on its own, every cache written afresh.
void BM_WriteChartPartsUnshared(benchmark::State& state) {
  const Workbook& wb = chart_workbook();
  const std::vector<Chart> list = charts();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const Chart& c : list) bytes += write_chart_part(wb, 0, c).size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_WriteChartPartsUnshared)->Unit(benchmark::kMillisecond);

// Reads every part through `parse_tree`; the number of series read.
template <typename Parse>
std::size_t read_parts(const std::vector<std::string>& parts, Parse parse_tree, benchmark::State& state) {
  std::size_t series = 0;
  for (const std::string& p : parts) {
    const auto tree = parse_tree(p);
    if (!tree) {
      state.SkipWithError("a chart part does not parse");
      return series;
    }
    if (const auto chart = read_chart_part(*tree)) series += chart->series.size();
  }
  return series;
}

// Each chart's part, written on its own.
std::vector<std::string> written_parts() {
  const Workbook& wb = chart_workbook();
  std::vector<std::string> parts;
  for (const Chart& c : charts()) parts.push_back(write_chart_part(wb, 0, c));
  return parts;
}

void BM_ReadChartParts(benchmark::State& state) {
  const std::vector<std::string> parts = written_parts();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        read_parts(parts, [](const std::string& p) { return parse_chart_part_tree(std::string(p)); }, state));
  }
}
BENCHMARK(BM_ReadChartParts)->Unit(benchmark::kMillisecond);

// The same parts through the whole element tree, caches included.
void BM_ReadChartPartsFullTree(benchmark::State& state) {
  const std::vector<std::string> parts = written_parts();
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_parts(parts, [](const std::string& p) { return parse_sheet_xml_tree(p); }, state));
  }
}
BENCHMARK(BM_ReadChartPartsFullTree)->Unit(benchmark::kMillisecond);

void BM_WriteAndReadChartParts(benchmark::State& state) {
  const Workbook& wb = chart_workbook();
  const std::vector<Chart> list = charts();
  for (auto _ : state) {
    std::size_t series = 0;
    ChartCaches caches(wb);
    for (const Chart& c : list) {
      const auto tree = parse_chart_part_tree(write_chart_part(0, c, caches));
      if (tree) {
        if (const auto chart = read_chart_part(*tree)) series += chart->series.size();
      }
    }
    benchmark::DoNotOptimize(series);
  }
}
BENCHMARK(BM_WriteAndReadChartParts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
