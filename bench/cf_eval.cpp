// Conditional-format evaluation as the grid asks for it: every cell of a
// 1,000 x 26 block (26,000 cells of numbers and texts) under five formats
// over A:Z: a colour scale, a data bar, top 10, duplicates and an
// expression whose references move with the cell.
//  - BM_CfFirstPass: a fresh cache per pass, so the statistics of every
//    format are gathered once in the pass (what one grid frame costs).
//  - BM_CfSteadyPass: the cache kept between passes (statistics reused);
//    /1 without the expression format.
// Goal: <= 5 ms per pass.
//
// The same five formats over A:T of a 100,000 x 20 sheet:
//  - BM_CfLargeStatistics: a fresh cache and one screen of 50 x 20 cells,
//    so every format gathers its statistics over the 2,000,000 cells once.
//    Goal: <= 200 ms.
//  - BM_CfLargeScreen: one screen of 50 x 20 cells with the statistics
//    already gathered (scrolling). Goal: <= 1 ms.
//
// TAVIX_BENCH_SMOKE=1 shrinks the block so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/smoke.h"
#include "sheet/engine/cf_eval.h"
#include "sheet/formula/language.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

constexpr uint32_t kCols = 26;
uint32_t rows() { return smoke() ? 20 : 1000; }

constexpr uint32_t kLargeCols = 20;
uint32_t large_rows() { return smoke() ? 200 : 100000; }
constexpr uint32_t kScreenRows = 50;

Workbook build(uint32_t row_count = rows(), uint32_t col_count = kCols) {
  install_default_formula_language();
  Workbook wb;
  Sheet& sheet = wb.sheets[0].make_mut();
  for (uint32_t r = 0; r < row_count; ++r) {
    for (uint32_t c = 0; c < col_count; ++c) {
      // Every fifth cell a text, the rest numbers with repeats.
      Value v = (r + c) % 5 == 0 ? Value::text_from_str("item " + std::to_string((r * 7 + c) % 300))
                                 : Value::number(double((r * 31 + c * 17) % 997));
      sheet.cells.put(r, c, Cell::from_value(std::move(v)));
    }
  }
  Style red;
  red.fill = Fill{FillPattern::Solid, Color::from_rgb(0xFFC7CE), Color::automatic()};
  const std::vector<RangeRef> all{RangeRef::whole_columns(0, col_count - 1)};
  sheet.cond_formats = {
      CondFormat{all, cf::ColorScale{{{CfValueKind::min(), Color::from_rgb(0xF8696B)},
                                      {CfValueKind::percentile(50), Color::from_rgb(0xFFEB84)},
                                      {CfValueKind::max(), Color::from_rgb(0x63BE7B)}}},
                 1, false},
      CondFormat{all, cf::DataBar{CfValueKind::min(), CfValueKind::max(), Color::from_rgb(0x638EC6), true, true}, 2,
                 false},
      CondFormat{all, cf::Top10{false, false, 10, red}, 3, false},
      CondFormat{all, cf::Duplicate{red}, 4, false},
      CondFormat{all, cf::Expression{"AND(ISNUMBER(A1),A1>$B$1)", red}, 5, false},
  };
  return wb;
}

std::size_t pass(CondFormatStatsCache& cache, const Workbook& wb) {
  std::size_t taken = 0;
  for (uint32_t r = 0; r < rows(); ++r) {
    for (uint32_t c = 0; c < kCols; ++c) taken += evaluate_cell_conditional_formats(cache, wb, 0, r, c) ? 1 : 0;
  }
  return taken;
}

void BM_CfFirstPass(benchmark::State& state) {
  const Workbook wb = build();
  for (auto _ : state) {
    CondFormatStatsCache cache;
    benchmark::DoNotOptimize(pass(cache, wb));
  }
  state.counters["cells"] = double(rows() * kCols);
}

// range(0) = 1 leaves the expression format out: what the four formats
// without a formula cost beside the evaluator's share.
void BM_CfSteadyPass(benchmark::State& state) {
  Workbook wb = build();
  if (state.range(0) == 1) wb.sheets[0].make_mut().cond_formats.pop_back();
  CondFormatStatsCache cache;
  pass(cache, wb);
  for (auto _ : state) benchmark::DoNotOptimize(pass(cache, wb));
  state.counters["cells"] = double(rows() * kCols);
}

const Workbook& large() {
  static const Workbook wb = build(large_rows(), kLargeCols);
  return wb;
}

// One screen of 50 x 20 cells from `top`.
std::size_t screen(CondFormatStatsCache& cache, const Workbook& wb, uint32_t top) {
  std::size_t taken = 0;
  for (uint32_t r = top; r < top + kScreenRows; ++r) {
    for (uint32_t c = 0; c < kLargeCols; ++c) taken += evaluate_cell_conditional_formats(cache, wb, 0, r, c) ? 1 : 0;
  }
  return taken;
}

void BM_CfLargeStatistics(benchmark::State& state) {
  const Workbook& wb = large();
  for (auto _ : state) {
    CondFormatStatsCache cache;
    benchmark::DoNotOptimize(screen(cache, wb, large_rows() / 2));
  }
  state.counters["cells"] = double(large_rows() * kLargeCols);
}

void BM_CfLargeScreen(benchmark::State& state) {
  const Workbook& wb = large();
  CondFormatStatsCache cache;
  screen(cache, wb, 0);
  uint32_t top = 0;
  for (auto _ : state) {
    // Scrolling: a new screen each time, the statistics kept.
    top = (top + kScreenRows) % (large_rows() - kScreenRows);
    benchmark::DoNotOptimize(screen(cache, wb, top));
  }
  state.counters["cells"] = double(kScreenRows * kLargeCols);
}

BENCHMARK(BM_CfFirstPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CfLargeStatistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CfLargeScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CfSteadyPass)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
