// Chart layout: a line chart of 4 series x 100,000 points laid out on a
// 640 x 400 canvas (each series thinned to at most 2,000 points per run),
// the same with markers and a trendline, a pie of 20,000 slices, and the
// resolution of the line chart's data from a workbook's cells, and the PDF
// of a sheet of 200 charts (4 series each) over 10,000 rows.
//
// TAVIX_BENCH_SMOKE=1 shrinks the series so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "sheet/chart/data.h"
#include "sheet/chart/layout.h"
#include "sheet/engine/cmd/print/print_commands.h"
#include "sheet/engine/cmd/print/sheet_pdf.h"

using namespace tavix;
using namespace tavix::chart;

namespace {

using tavix_bench::smoke;

// Called afresh by each benchmark that needs it, so the smoke switch decides the size at run time
// rather than at compile time.
std::size_t points() { return smoke() ? 1000 : 100'000; }

struct Measurer : TextMeasurer {
  // Estimates the width from the byte count alone, with no font behind it, so label sizes are the
  // same on every machine: 10 bytes at size 10 measure 52, or 60 in bold. A multi-byte UTF-8
  // character counts once per byte.
  float measure_text(std::string_view text, bool bold, float size) const override {
    return float(text.size()) * size * (bold ? 0.6f : 0.52f);
  }
};

// Builds four series over shared categories "1" to "n". Each series is a random walk from a fixed
// seed, so every run lays out the same data.
ChartData line_data(std::size_t n) {
  ChartData d;
  for (std::size_t k = 0; k < n; ++k) d.categories.push_back(std::to_string(k + 1));
  for (int s = 0; s < 4; ++s) {
    SeriesData sd;
    sd.name = "Series" + std::to_string(s + 1);
    sd.color = Rgba{uint8_t(40 * s), 96, 130, 255};
    sd.kind = ChartType::Line;
    // The walks start at 0, 100, 200 and 300, which sets the lines apart at the first point.
    double v = 100 * s;
    // A seed of its own gives each series a different walk; the unsigned products wrap modulo
    // 2^64, which is well defined.
    uint64_t seed = 0x9E3779B97F4A7C15ull * uint64_t(s + 1);
    for (std::size_t k = 0; k < n; ++k) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      // The shift leaves 31 bits, so the signed value cannot be negative and the remainder lies in
      // 0 to 2000. Each step is then between -10.00 and +10.00: a remainder of 1250 adds 2.5.
      v += double(int64_t(seed >> 33) % 2001 - 1000) / 100.0;
      sd.values.push_back(v);
    }
    d.series.push_back(std::move(sd));
  }
  return d;
}

// The data is built once before the loop, so only the layout is timed. The benchmark's argument is
// the chart type as an integer, cast back here.
void BM_LineChart4Series(benchmark::State& state) {
  const ChartData d = line_data(points());
  Chart c;
  c.kind = ChartType(state.range(0));
  c.legend = LegendPosition::Bottom;
  c.title = "Four series";
  c.gridlines = true;
  const Measurer m;
  std::size_t prims = 0;
  for (auto _ : state) {
    const ChartLayout l = layout_chart(c, d, m, 640, 400);
    prims = l.size();
    benchmark::DoNotOptimize(l.data());
  }
  state.counters["primitives"] = double(prims);
}
BENCHMARK(BM_LineChart4Series)->Arg(int(ChartType::Line))->Arg(int(ChartType::LineMarkers))
    ->Arg(int(ChartType::ColumnClustered))
    ->Arg(int(ChartType::ScatterLines))->Arg(int(ChartType::AreaStacked))->Unit(benchmark::kMillisecond);

void BM_LineChartWithTrendline(benchmark::State& state) {
  ChartData d = line_data(points());
  ChartTrendline t;
  t.kind = TrendlineKind::polynomial(3);
  t.display_equation = t.display_r_squared = true;
  // Trendlines hang on the data's series, not on the chart, so the data stays mutable until each
  // of the four has its copy.
  for (auto& s : d.series) s.trendlines.push_back(t);
  Chart c;
  c.kind = ChartType::Line;
  const Measurer m;
  for (auto _ : state) benchmark::DoNotOptimize(layout_chart(c, d, m, 640, 400).size());
}
BENCHMARK(BM_LineChartWithTrendline)->Unit(benchmark::kMillisecond);

void BM_Pie20000(benchmark::State& state) {
  ChartData d = line_data(smoke() ? 100 : 20'000);
  // Keeps only the first walk, whose values become the slices.
  d.series.resize(1);
  Chart c;
  c.kind = ChartType::Pie;
  c.legend = LegendPosition::Right;
  const Measurer m;
  for (auto _ : state) benchmark::DoNotOptimize(layout_chart(c, d, m, 640, 400).size());
}
BENCHMARK(BM_Pie20000)->Unit(benchmark::kMillisecond);

void BM_BuildLineChartData(benchmark::State& state) {
  const std::size_t n = points();
  Workbook wb;
  // Column 0 holds the labels and columns 1 to 4 sine waves of rising frequency. Rows count from 0
  // here but from 1 in the references below, so n rows are exactly 1 to n.
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < n; ++r) {
    s.put_value(r, 0, Value::text_from_str("c" + std::to_string(r)));
    for (uint32_t col = 1; col <= 4; ++col) s.put_value(r, col, Value::number(std::sin(r * 0.01 * col)));
  }
  Chart c;
  c.kind = ChartType::Line;
  const std::string last = std::to_string(n);
  // Looping over a std::string visits just the four letters; a bare literal would also yield its
  // terminating null as a column.
  for (char col : std::string("BCDE")) {
    Series series;
    series.values = std::string("Sheet1!") + col + "1:" + col + last;
    series.categories = "Sheet1!A1:A" + last;
    c.series.push_back(series);
  }
  for (auto _ : state) benchmark::DoNotOptimize(build_chart_data(wb, 0, c).series.size());
}
BENCHMARK(BM_BuildLineChartData)->Unit(benchmark::kMillisecond);

void BM_SheetPdf200Charts(benchmark::State& state) {
  const uint32_t rows = smoke() ? 200 : 10'000;
  const int charts = smoke() ? 4 : 200;
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < rows; ++r) {
    s.put_value(r, 0, Value::text_from_str("r" + std::to_string(r)));
    // Values repeat within 0 to 100: row 20, column 1 gives 153 % 101 = 52.
    for (uint32_t col = 1; col <= 4; ++col) s.put_value(r, col, Value::number(double((r * 7 + col * 13) % 101)));
  }
  const std::string last = std::to_string(rows);
  for (int i = 0; i < charts; ++i) {
    Chart c;
    c.id = uint32_t(i + 1);
    // Arg 0: line charts only; 1: every other chart a column chart, whose
    // 40,000 bars are all drawn.
    c.kind = state.range(0) && i % 2 ? ChartType::ColumnClustered : ChartType::Line;
    c.title = "Chart " + std::to_string(i);
    c.legend = LegendPosition::Bottom;
    // Spreads the charts evenly down the rows, 50 apart at either size (10,000 / 200 or 200 / 4),
    // in column 6, clear of the data in columns 0 to 4.
    c.anchor.cell = {uint32_t(i) * (rows / uint32_t(charts)), 6};
    c.anchor.width = 480;
    c.anchor.height = 288;
    for (char col : std::string("BCDE")) {
      Series series;
      series.values = std::string("Sheet1!") + col + "1:" + col + last;
      series.categories = "Sheet1!A1:A" + last;
      c.series.push_back(series);
    }
    s.charts.push_back(c);
  }
  const PrintOptions options{false, std::nullopt, PrintFitMode::None};
  uint64_t pages = 0;
  for (auto _ : state) {
    // Collecting the jobs is inside the loop, so the time covers it as well as the PDF.
    const auto jobs = collect_print_jobs(wb, options);
    const SheetPdf pdf = layout_sheets_pdf(wb, jobs, "bench", "");
    pages = pdf.pages;
    benchmark::DoNotOptimize(pdf.bytes.data());
  }
  state.counters["pages"] = double(pages);
}
// The pass count is fixed instead of being chosen by the library, which bounds the run time;
// smoke() is read here at registration, before main starts.
BENCHMARK(BM_SheetPdf200Charts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);

}  // namespace

BENCHMARK_MAIN();
