// Pivot reports over 1,000,000 source rows × 8 fields: rows Product (1,000
// items) and Variant (10), columns Month (12), values Sum of Sales and Sum
// of Units. Goals in a Release build: compute 1 s, refresh after one source
// cell changed 1 s, re-layout after moving a field 0.5 s, memory at most
// twice the source cells' own (the counters give the bytes of the source
// read for one computation beside the cells' estimate). The move is also
// timed as the whole command.
//
// TAVIX_BENCH_SMOKE=1 shrinks the source so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "bench/xorshift.h"
#include "sheet/engine/cmd/pivot_commands.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/pivot_report.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

uint32_t source_rows() { return smoke() ? 2000 : 1'000'000; }

Workbook make_workbook() {
  Workbook wb;
  Sheet* data = wb.sheet_mut(0);
  data->name = "Data";
  wb.sheets.push_back(Shared<Sheet>::make("Report"));
  const char* header[] = {"Product", "Variant", "Month", "Sales", "Units", "Region", "Price", "Paid"};
  for (uint32_t c = 0; c < 8; ++c) data->cells.put(0, c, Cell::from_value(Value::text_from_str(header[c])));
  std::vector<Value> products, variants, months, regions;
  for (int i = 0; i < 1000; ++i) products.push_back(Value::text("Product " + std::to_string(i)));
  for (int i = 0; i < 10; ++i) variants.push_back(Value::text("Variant " + std::to_string(i)));
  for (int i = 0; i < 12; ++i) months.push_back(Value::text("M" + std::to_string(i + 1)));
  for (int i = 0; i < 8; ++i) regions.push_back(Value::text("Region " + std::to_string(i)));
  tavix_bench::XorShift64 bits;
  const uint32_t rows = source_rows();
  for (uint32_t r = 1; r <= rows; ++r) {
    const uint64_t v = bits.next();
    data->cells.put(r, 0, Cell::from_value(products[v % 1000]));
    data->cells.put(r, 1, Cell::from_value(variants[(v >> 10) % 10]));
    data->cells.put(r, 2, Cell::from_value(months[(v >> 14) % 12]));
    data->cells.put(r, 3, Cell::from_value(Value::number(double((v >> 20) % 10000) / 10)));
    data->cells.put(r, 4, Cell::from_value(Value::number(double((v >> 34) % 50))));
    data->cells.put(r, 5, Cell::from_value(regions[(v >> 40) % 8]));
    data->cells.put(r, 6, Cell::from_value(Value::number(double((v >> 44) % 300) / 3)));
    data->cells.put(r, 7, Cell::from_value(Value::boolean((v >> 60) & 1)));
  }
  PivotTable p;
  p.name = "Bench";
  p.source = "Data!A1:H" + std::to_string(rows + 1);
  p.anchor = CellRef{2, 0};
  p.rows = {{"Product", PivotSort::Asc, PivotDateGroup::None, {}}, {"Variant", PivotSort::Asc, PivotDateGroup::None, {}}};
  p.columns = {{"Month", PivotSort::Asc, PivotDateGroup::None, {}}};
  p.values = {{"Sales", PivotFunction::Sum, "Sum of Sales", PivotShowAs::Normal, {}},
              {"Units", PivotFunction::Sum, "Sum of Units", PivotShowAs::Normal, {}}};
  wb.sheet_mut(1)->pivots.push_back(p);
  return wb;
}

const Workbook& workbook() {
  static const Workbook wb = make_workbook();
  return wb;
}

void BM_PivotCompute(benchmark::State& state) {
  const Workbook& wb = workbook();
  const PivotTable& p = wb.sheet(1)->pivots[0];
  std::size_t rows = 0;
  for (auto _ : state) {
    auto r = compute_pivot_report(wb, p, 1);
    if (!r) state.SkipWithError(r.error().c_str());
    rows = r ? r->cells.size() : 0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["report_rows"] = double(rows);
}
BENCHMARK(BM_PivotCompute)->Unit(benchmark::kMillisecond);

// One source cell changed, then the report rewritten in place.
void BM_PivotRefreshAfterChange(benchmark::State& state) {
  Workbook wb = workbook();
  if (auto r = refresh_pivot_report(wb, 1, 0, true); !r) state.SkipWithError(r.error().c_str());
  double value = 1;
  for (auto _ : state) {
    wb.sheet_mut(0)->set_cell(500, 3, Cell::from_value(Value::number(value++)));
    auto r = refresh_pivot_report(wb, 1, 0, false);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PivotRefreshAfterChange)->Unit(benchmark::kMillisecond);

// Variant moved from the rows to the columns: the whole report computed
// again, from the cells and from a source already read.
void BM_PivotRelayoutAfterMove(benchmark::State& state) {
  const Workbook& wb = workbook();
  PivotTable p = wb.sheet(1)->pivots[0];
  p.columns.push_back(p.rows.back());
  p.rows.pop_back();
  const bool from_source = state.range(0) == 1;
  auto src = load_pivot_source(wb, p.source, 1);
  for (auto _ : state) {
    auto r = from_source ? compute_pivot_report_from(wb, p, *src) : compute_pivot_report(wb, p, 1);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  // The source read for one computation against the cells' own estimate
  // (32 bytes a stored cell).
  std::size_t bytes = 0;
  for (const auto& c : src->columns) bytes += c.capacity() * sizeof(Value);
  state.counters["source_bytes"] = double(bytes);
  state.counters["cell_bytes"] = double(wb.sheet(0)->cells.len() * 32);
}
BENCHMARK(BM_PivotRelayoutAfterMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A row field whose every record is its own item (1,000,000 distinct
// numbers): the report or its message, in bounded time.
void BM_PivotDistinctItems(benchmark::State& state) {
  Workbook wb;
  Sheet* data = wb.sheet_mut(0);
  data->name = "Data";
  data->cells.put(0, 0, Cell::from_value(Value::text_from_str("Id")));
  data->cells.put(0, 1, Cell::from_value(Value::text_from_str("Sales")));
  const uint32_t rows = source_rows();
  for (uint32_t r = 1; r <= rows; ++r) {
    data->cells.put(r, 0, Cell::from_value(Value::number(double(r) * 7 + 0.5)));
    data->cells.put(r, 1, Cell::from_value(Value::number(double(r % 100))));
  }
  PivotTable p;
  p.name = "Distinct";
  p.source = "Data!A1:B" + std::to_string(rows + 1);
  p.anchor = CellRef{0, 3};
  p.rows = {{"Id", PivotSort::Asc, PivotDateGroup::None, {}}};
  p.values = {{"Sales", PivotFunction::Sum, "Sum of Sales", PivotShowAs::Normal, {}}};
  std::string outcome;
  for (auto _ : state) {
    auto r = compute_pivot_report(wb, p, 0);
    outcome = r ? std::to_string(r->cells.size()) + " rows" : r.error();
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(outcome);
}
BENCHMARK(BM_PivotDistinctItems)->Unit(benchmark::kMillisecond);

// The whole `pivot.moveField` command as the window sends it: the edit
// session, reading the source, the new report written and the commit.
void BM_PivotMoveFieldCommand(benchmark::State& state) {
  install_default_formula_language();
  Workbook wb = workbook();
  if (auto r = refresh_pivot_report(wb, 1, 0, true); !r) state.SkipWithError(r.error().c_str());
  EngineState engine;
  const JsonValue params{{"pivot", "Bench"}, {"field", "Variant"}, {"from", "rows"}, {"to", "columns"}};
  for (auto _ : state) {
    state.PauseTiming();
    engine.windows.clear();
    engine.install_window(new_workbook_window(wb, std::nullopt, "Bench"));
    state.ResumeTiming();
    auto r = execute_command(engine, "pivot.moveField", params);
    if (!r) {
      state.SkipWithError(r.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PivotMoveFieldCommand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
