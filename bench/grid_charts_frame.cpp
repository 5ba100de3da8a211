// One frame of a workbook block's grid with charts over it, painted on the
// toolkit's draw list (headless: CPU only). The sheet holds 10,000 rows of
// four numeric columns (B:E) under a header, and 200 charts of four series
// each, one every 50 rows beside the data (column G).
//
//   Spread        each chart draws its own 50 rows (4 x 50 points); the
//                 900-pixel view at the top shows the charts that reach it
//   SpreadMiddle  the same, the view scrolled half-way down
//   WholeColumns  each chart draws all 10,000 rows of its four columns
//                 (4 x 10,000 points, thinned by the layout)
//   Crowded       all 200 charts placed inside the first screen, each over
//                 its own 50 rows: the worst case of charts on screen
//
// Charts are laid out afresh every frame, as the grid paints them.
// TAVIX_BENCH_SMOKE=1 shrinks the sheet to 400 rows and 8 charts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "bench/grid_bench.h"
#include "bench/headless_page.h"
#include "bench/smoke.h"
#include "sheet/formula/language.h"
#include "src/grid/draw.h"
#include "src/paint/imgui_painter.h"
#include "src/shell/tests/headless_ui.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;
uint32_t sheet_rows() { return smoke() ? 400 : 10000; }
uint32_t chart_count() { return smoke() ? 8 : 200; }

enum class Placement : uint8_t { Spread, WholeColumns, Crowded };

std::string column_range(char col, uint32_t first, uint32_t last) {
  return std::string("Foglio1!$") + col + "$" + std::to_string(first + 1) + ":$" + col + "$" + std::to_string(last + 1);
}

std::unique_ptr<doc::CompositeDocument> build_document(Placement placement) {
  install_default_formula_language();
  const uint32_t rows = sheet_rows();
  Workbook wb;
  wb.sheets.clear();
  Sheet sheet("Foglio1");
  const char* headers[] = {"Giorno", "Nord", "Sud", "Est", "Ovest"};
  for (uint32_t c = 0; c < 5; ++c) sheet.put_value(0, c, Value::text_from_str(headers[c]));
  for (uint32_t r = 1; r < rows; ++r) {
    sheet.put_value(r, 0, Value::number(r));
    for (uint32_t c = 1; c < 5; ++c) sheet.put_value(r, c, Value::number(100 + (r * (c + 3)) % 97 - 0.5 * c));
  }
  for (uint32_t k = 0; k < chart_count(); ++k) {
    Chart chart;
    chart.id = k + 1;
    chart.kind = k % 2 == 0 ? ChartType::Line : ChartType::ColumnClustered;
    chart.title = "Vendite " + std::to_string(k + 1);
    const uint32_t first = 1 + k * (rows / chart_count());
    const uint32_t last = placement == Placement::WholeColumns ? rows - 1 : first + rows / chart_count() - 2;
    const uint32_t from = placement == Placement::WholeColumns ? 1 : first;
    for (char col = 'B'; col <= 'E'; ++col) {
      Series s;
      s.name = std::string("Foglio1!$") + col + "$1";
      s.categories = column_range('A', from, last);
      s.values = column_range(col, from, last);
      chart.series.push_back(std::move(s));
    }
    if (placement == Placement::Crowded) {
      // Five across and down the first screen, overlapping.
      chart.anchor.cell = CellRef{(k / 5) % 40, 6 + (k % 5) * 2};
    } else {
      chart.anchor.cell = CellRef{first - 1, 6};
    }
    chart.anchor.width = 480;
    chart.anchor.height = 288;
    sheet.charts.push_back(std::move(chart));
  }
  wb.sheets.push_back(Shared<Sheet>::make(std::move(sheet)));
  return tavix_bench::one_sheet_document(std::move(wb), rows, 16);
}

void paint_frames(benchmark::State& state, Placement placement, float scrolled) {
  const std::unique_ptr<doc::CompositeDocument> doc = build_document(placement);
  test::HeadlessUi ui(1280, 900);
  doc::SheetView view = doc->blocks[1].sheet()->sheets[0];
  const grid::GridSelection sel{"Foglio1", 3, 2, 12, 4};
  const grid::GridInput in = tavix_bench::grid_input(*doc, view, sel);
  std::size_t vertices = 0;
  for (auto _ : state) {
    ImDrawData* data = tavix_bench::page_frame(ui, ImVec2(1280, 900), ImGuiWindowFlags_NoDecoration,
                                               [&] { tavix_bench::paint_grid_scrolled(in, scrolled); });
    vertices = static_cast<std::size_t>(data->TotalVtxCount);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_Spread(benchmark::State& state) { paint_frames(state, Placement::Spread, 0); }
void BM_SpreadMiddle(benchmark::State& state) { paint_frames(state, Placement::Spread, 0.5f); }
void BM_WholeColumns(benchmark::State& state) { paint_frames(state, Placement::WholeColumns, 0); }
void BM_Crowded(benchmark::State& state) { paint_frames(state, Placement::Crowded, 0); }

BENCHMARK(BM_Spread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpreadMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crowded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
