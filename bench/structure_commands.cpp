// Structure edits on a large sheet, before recalculation: the part of an
// insertion, deletion, rename or copy that the edit itself costs (shifting
// the cell store and the sheet's records, rewriting the formulas of the
// workbook). The commit's full recalculation is measured by the
// recalculation benchmarks.
//
// The sheet: 100,000 rows x 10 columns (1,000,000 cells), the last column
// a formula reading its row (100,000 formulas), 20 merges, 10 conditional
// formats and 5 charts; a second sheet holds 1,000 formulas naming the first.
// Each iteration edits a fresh copy of the workbook (the copy shares every
// band, so the iteration pays the copy-on-write of what it changes, as a
// command does). Reported: peak_rss_mb, the process's peak resident size.
//
// Also a sheet of 1,000,000 formulas sharing one shape (as read from a
// file): one row inserted above them, and their sheet renamed.
//
// Goals: insert one row at row 1 <= 0.3 s; delete 1,000 rows <= 0.3 s;
// move two columns <= 0.5 s; rename a sheet named by 100,000 formulas
// <= 0.3 s; copy the sheet <= 50 ms.
//
// Also reported: fresh_mb, the memory an edit touches for the first time
// (minor page faults per iteration, in MB). An edit that reaches every
// formula needs a new tree and record for each and new bands for the moved
// cells, and first-touch memory is what such an edit mostly pays for, so
// this counter tells a real saving from a run on a quieter machine.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet so CTest can run the program once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench/process_usage.h"
#include "bench/smoke.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/formula/language.h"
#include "sheet/formula/rewrite.h"
#include "sheet/model/formula.h"
#include "sheet/model/formula_shapes.h"

namespace {

using namespace tavix;

using tavix_bench::minor_faults;
using tavix_bench::peak_rss_mb;
using tavix_bench::smoke;

uint32_t row_count() { return smoke() ? 200 : 100000; }

// Peak memory and the first-touch memory per iteration since `faults`.
void report_memory(benchmark::State& state, long faults) {
  state.counters["peak_rss_mb"] = peak_rss_mb();
  const double pages = double(minor_faults() - faults) / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["fresh_mb"] = pages * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Times `edit` on a fresh copy of `base` per pass (the copy timed too),
// then reports the memory.
template <class Edit>
void time_edits_of_copies(benchmark::State& state, const Workbook& base, Edit edit) {
  const long faults = minor_faults();
  for (auto _ : state) {
    Workbook wb = base;
    edit(wb);
    benchmark::DoNotOptimize(wb);
  }
  report_memory(state, faults);
}

const Workbook& base_workbook() {
  static const Workbook wb = [] {
    install_default_formula_language();
    Workbook out;
    Sheet& data = *out.sheet_mut(0);
    const uint32_t rows = row_count();
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < 9; ++c) data.cells.put(r, c, Cell::from_value(Value::number(r + c)));
      const std::string row = std::to_string(r + 1);
      data.cells.put(r, 9, Cell::from_formula(Formula::parse_input("=A" + row + "+SUM(B" + row + ":I" + row + ")")));
    }
    for (uint32_t i = 0; i < 20; ++i) data.merges.push_back(RangeRef::from_corners(i * 10, 12, i * 10 + 1, 13));
    for (uint32_t i = 0; i < 10; ++i) {
      data.cond_formats.push_back(CondFormat{.ranges = {RangeRef::from_corners(0, i, rows - 1, i)}});
    }
    for (uint32_t i = 0; i < 5; ++i) {
      Chart chart;
      chart.series.push_back(Series{.values = "Sheet1!$B$2:$B$" + std::to_string(rows)});
      data.charts.push_back(chart);
    }
    out.sheets.push_back(Shared<Sheet>::make(Sheet("Other")));
    Sheet& other = *out.sheet_mut(1);
    for (uint32_t r = 0; r < 1000; ++r) {
      other.cells.put(r, 0, Cell::from_formula(Formula::parse_input("=Sheet1!A" + std::to_string(r * 50 + 1))));
    }
    return out;
  }();
  return wb;
}

void line_edit(Workbook& wb, LineEdit edit) {
  Sheet& sheet = *wb.sheet_mut(0);
  shift_store_lines(sheet, edit);
  shift_lines_contents(sheet, edit);
  retarget_workbook_formulas(wb, "Sheet1", edit.change());
}

void insert_row_at_top(benchmark::State& state, const Workbook& base) {
  time_edits_of_copies(state, base, [](Workbook& wb) { line_edit(wb, LineEdit{Axis::Rows, 0, 1, true}); });
}

void BM_InsertOneRowAtTop(benchmark::State& state) { insert_row_at_top(state, base_workbook()); }
BENCHMARK(BM_InsertOneRowAtTop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeleteThousandRows(benchmark::State& state) {
  const uint32_t count = smoke() ? 10 : 1000;
  time_edits_of_copies(state, base_workbook(),
                       [count](Workbook& wb) { line_edit(wb, LineEdit{Axis::Rows, 10, count, false}); });
}
BENCHMARK(BM_DeleteThousandRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveTwoColumns(benchmark::State& state) {
  // Columns B:C land before column H: a gap, the move and the close, each
  // rewriting the formulas that reach them.
  const Workbook& base = base_workbook();
  const long faults = minor_faults();
  for (auto _ : state) {
    EditSession session{.workbook = base};
    move_columns_edit(session, 0, 1, 2, 7);
    benchmark::DoNotOptimize(session.workbook);
  }
  report_memory(state, faults);
}
BENCHMARK(BM_MoveTwoColumns)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenameReferencedSheet(benchmark::State& state) {
  // Every formula of the data sheet names its own sheet, so each one is
  // rewritten.
  static const Workbook named = [] {
    Workbook wb = base_workbook();
    Sheet& data = *wb.sheet_mut(0);
    for (uint32_t r = 0; r < row_count(); ++r) {
      data.cells.put(r, 9, Cell::from_formula(Formula::parse_input("=Sheet1!A" + std::to_string(r + 1) + "*2")));
    }
    return wb;
  }();
  time_edits_of_copies(state, named, [](Workbook& wb) {
    wb.sheet_mut(0)->name = "Renamed";
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
      rewrite_sheet_formulas(wb, s, [](std::size_t, FormulaExpr e) {
        return rename_sheet_references(std::move(e), "Sheet1", "Renamed");
      }, StoreRewritten::WhenChanged);
    }
  });
}
BENCHMARK(BM_RenameReferencedSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

// A million formula cells sharing one shape, as a file reader builds them:
// column B holds `=A{i}*2+1` beside a column of numbers. An edit that moves
// every cell with what it reads keeps the one shape and rewrites it once.
const Workbook& shared_workbook() {
  static const Workbook wb = [] {
    install_default_formula_language();
    Workbook out;
    Sheet& data = *out.sheet_mut(0);
    FormulaShapes shapes;
    const uint32_t rows = smoke() ? 2000 : 1000000;
    for (uint32_t r = 0; r < rows; ++r) {
      data.cells.put(r, 0, Cell::from_value(Value::number(r)));
      Formula f = formula_from_file("Sheet1!A" + std::to_string(r + 1) + "*2+1", CellRef{r, 1}, &shapes);
      data.cells.put(r, 1, Cell::from_formula(std::move(f)));
    }
    return out;
  }();
  return wb;
}

void BM_InsertOneRowAboveSharedFormulas(benchmark::State& state) { insert_row_at_top(state, shared_workbook()); }
BENCHMARK(BM_InsertOneRowAboveSharedFormulas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenameSheetOfSharedFormulas(benchmark::State& state) {
  // Every formula names its own sheet: the one shape is renamed once.
  time_edits_of_copies(state, shared_workbook(), [](Workbook& wb) {
    wb.sheet_mut(0)->name = "Renamed";
    auto rename = [](FormulaExpr e) { return rename_sheet_references(std::move(e), "Sheet1", "Renamed"); };
    ShapeRewriter by_shape = ShapeRewriter::whole_shape(rename);
    rewrite_sheet_formulas(wb, 0, [&](std::size_t, FormulaExpr e) { return rename(std::move(e)); },
                           StoreRewritten::WhenChanged, {}, nullptr, &by_shape);
  });
}
BENCHMARK(BM_RenameSheetOfSharedFormulas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopySheet(benchmark::State& state) {
  time_edits_of_copies(state, base_workbook(), [](Workbook& wb) {
    Sheet copy = *wb.sheets[0];
    copy.tables.clear();
    copy.name = "Sheet1 (2)";
    wb.sheets.push_back(Shared<Sheet>::make(std::move(copy)));
  });
}
BENCHMARK(BM_CopySheet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
