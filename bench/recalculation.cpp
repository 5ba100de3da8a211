// Recalculating generated workbooks: a full recalculation (time and heap:
// the peak during the call and what stays after it, per formula) and one
// edit with a dependent closure of 1 cell, of 100 cells and of a million.
//   independent: 1,000,000 `=A{i}*2+1` in column B (closure of one edit: 1)
//   running:     1,000,000 running totals `=B{i-1}+A{i}` (closure of A1: all)
//   windows:     100,000 `=SUM(A{i}:A{i+99})` (closure of one edit: 100)
//   chain:       100,000 `=B{i+1}+A{i}`, the last `=A{N}`: a chain read
//                downwards (closure of the last A: all, evaluated top first)
//   ...FromFile: independent and running (1,000,000) and chain (100,000)
//                as a file reader gives them, one formula shape shared down
//                the column (...JustOpened: every band the workbook's own)
//   lookups:     10,000 exact VLOOKUPs over a table of 100,000 rows x 5
//                (...OfWrittenKeys: the workbook tools/compare-recalc-peers
//                times beside the peers)
// The full recalculation starts from a copy of the workbook as loaded (no
// values yet, every band shared with the original, as with an undo
// snapshot) and a fresh calculation state, as a newly opened window does.
//
// TAVIX_BENCH_SMOKE=1 shrinks every sheet to 1,000 formulas.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "sheet/calc/recalc.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"
#include "sheet/model/workbook.h"

#include "bench/alloc_counter.h"
#include "bench/generated_workbooks.h"


namespace {

using namespace tavix;

using tavix_bench::formula_count;
using tavix_bench::put_formula;
using tavix_bench::Shape;
using tavix_bench::smoke;

const Workbook& loaded(Shape shape) { return tavix_bench::generated_workbook(shape); }

void full(benchmark::State& state, Shape shape) {
  const double n = formula_count(shape);
  double peak = 0, retained = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto wb = std::make_unique<Workbook>(loaded(shape));
    auto calc = std::make_unique<CalcState>();
    const long long before = tavix_bench::live_bytes.load();
    tavix_bench::peak_bytes.store(before);
    state.ResumeTiming();

    recalculate_workbook(*calc, *wb);

    state.PauseTiming();
    peak = double(tavix_bench::peak_bytes.load() - before) / n;
    retained = double(tavix_bench::live_bytes.load() - before) / n;
    calc.reset();
    wb.reset();
    state.ResumeTiming();
  }
  state.counters["formulas"] = n;
  state.counters["peak_bytes_per_formula"] = peak;
  state.counters["retained_bytes_per_formula"] = retained;
}

// One window, recalculated once; then a constant edited again and again
// (alternating between two values, so every edit changes results).
struct Window {
  Workbook wb;
  CalcState calc;
};

Window& window(Shape shape) {
  static std::unique_ptr<Window> windows[3];
  std::unique_ptr<Window>& w = windows[int(shape)];
  if (!w) {
    w = std::make_unique<Window>();
    w->wb = loaded(shape);
    recalculate_workbook(w->calc, w->wb);
  }
  return *w;
}

// The number of the first sheet's cell `changed` set to 1 and 2 by turns,
// each time followed by its recalculation.
void edit_again_and_again(benchmark::State& state, Window& w, const CellKey& changed) {
  bool flip = false;
  for (auto _ : state) {
    w.wb.sheet_mut(0)->put_value(changed.row, changed.col, Value::number(flip ? 1.0 : 2.0));
    recalculate_changed_cells(w.calc, w.wb, std::span(&changed, 1));
    flip = !flip;
  }
  state.counters["closure_cells"] = double(w.calc.last_eval_count);
}

void edit(benchmark::State& state, Shape shape, uint32_t row) {
  edit_again_and_again(state, window(shape), CellKey{0, row, 0});
}

// The workbook in `book`, its first sheet filled by `fill` the first time.
template <class Fill>
Workbook& built_once(std::unique_ptr<Workbook>& book, Fill fill) {
  if (!book) {
    install_default_formula_language();
    book = std::make_unique<Workbook>();
    fill(*book->sheet_mut(0));
  }
  return *book;
}

// The window in `w`, its first sheet filled by `fill` and recalculated the
// first time.
template <class Fill>
Window& recalculated_once(std::unique_ptr<Window>& w, Fill fill) {
  if (!w) {
    install_default_formula_language();
    w = std::make_unique<Window>();
    fill(*w->wb.sheet_mut(0));
    recalculate_workbook(w->calc, w->wb);
  }
  return *w;
}

// The chain read downwards, recalculated once; then its far end edited.
void BM_EditChainDown(benchmark::State& state) {
  static std::unique_ptr<Window> w;
  const uint32_t n = smoke() ? 1000 : 100000;
  recalculated_once(w, [&](Sheet& sheet) {
    for (uint32_t r = 0; r < n; ++r) {
      const std::string next = std::to_string(r + 2);
      const std::string own = std::to_string(r + 1);
      sheet.put_value(r, 0, Value::number(1));
      put_formula(sheet, r, 1, r + 1 < n ? "=B" + next + "+A" + own : "=A" + own);
    }
  });
  edit_again_and_again(state, *w, CellKey{0, n - 1, 0});
}

// 1,000 or 10,000 anchors `=SEQUENCE(10)*$D$1` down column B, one every ten
// rows, and beside every row of their spills `=B{i}*2` in column A, left of
// what it reads (so that no read of a spill is ruled out as one of the
// reader's own by position alone); then D1 edited again and again. Each
// edit evaluates the anchors, then every reader of their changed spills.
// The cost of an edit grows with the anchors, not with their square.
void BM_EditSpillReaders(benchmark::State& state) {
  static std::map<int64_t, std::unique_ptr<Window>> windows;
  std::unique_ptr<Window>& w = windows[state.range(0)];
  const uint32_t anchors = uint32_t(smoke() ? state.range(0) / 10 : state.range(0));
  recalculated_once(w, [&](Sheet& sheet) {
    sheet.put_value(0, 3, Value::number(1));
    for (uint32_t k = 0; k < anchors; ++k) put_formula(sheet, k * 10, 1, "=SEQUENCE(10)*$D$1");
    for (uint32_t r = 0; r < anchors * 10; ++r) put_formula(sheet, r, 0, "=B" + std::to_string(r + 1) + "*2");
  });
  edit_again_and_again(state, *w, CellKey{0, 0, 3});
}

// 10,000 anchors `=SEQUENCE(1,3)*$F$1+SUM(A:A)` down column B beside
// 10,000 numbers in column A; then F1 edited again and again. Every anchor
// reads the one column while the anchors before it spill elsewhere: the
// pass reads the column once, not once per anchor.
void BM_EditSpillsReadingOneColumn(benchmark::State& state) {
  static std::unique_ptr<Window> w;
  const uint32_t anchors = smoke() ? 200 : 10000;
  recalculated_once(w, [&](Sheet& sheet) {
    sheet.put_value(0, 5, Value::number(1));
    for (uint32_t r = 0; r < anchors; ++r) {
      sheet.put_value(r, 0, Value::number(double(r)));
      put_formula(sheet, r, 1, "=SEQUENCE(1,3)*$F$1+SUM(A:A)");
    }
  });
  edit_again_and_again(state, *w, CellKey{0, 0, 5});
}

// 10,000 exact VLOOKUPs of keys spread over a table of 100,000 rows × 5
// columns (`tavix-bench generate lookups`), recalculated fully on fresh
// copies.
void BM_FullExactLookups(benchmark::State& state) {
  static std::unique_ptr<Workbook> book;
  const uint32_t n = smoke() ? 1000 : 100000;
  const auto key_of = [&](uint64_t row) { return double((row * 7919) % n + 1); };
  const std::string table = ",$A$1:$E$" + std::to_string(n) + ",3,FALSE)";
  tavix_bench::time_full_recalculation(state, built_once(book, [&](Sheet& sheet) {
    for (uint32_t r = 0; r < n; ++r) {
      sheet.put_value(r, 0, Value::number(key_of(r + 1)));
      for (uint32_t c = 1; c < 5; ++c) sheet.put_value(r, c, Value::number(double(r) * c));
      if (r < n / 10) {
        sheet.put_value(r, 5, Value::number(key_of((uint64_t(r + 1) * 10) % n + 1)));
        put_formula(sheet, r, 6, "=VLOOKUP(F" + std::to_string(r + 1) + table);
      }
    }
  }));
}
BENCHMARK(BM_FullExactLookups)->Unit(benchmark::kMillisecond)->Iterations(5);

// The workbook of exact lookups tools/compare-recalc-peers times beside the
// peers: rows of a number key, numbers and a text in A:E, and on the first
// 10,000 rows =VLOOKUP(key,$A$1:$E$100000,4,FALSE) with the key written in
// the formula, so that no two formulas share a tree.
void BM_FullExactLookupsOfWrittenKeys(benchmark::State& state) {
  static std::unique_ptr<Workbook> book;
  const uint32_t n = smoke() ? 1000 : 100000;
  const std::string table = ",$A$1:$E$" + std::to_string(n) + ",4,FALSE)";
  tavix_bench::time_full_recalculation(state, built_once(book, [&](Sheet& sheet) {
    for (uint32_t i = 1; i <= n; ++i) {
      const uint32_t r = i - 1;
      sheet.put_value(r, 0, Value::number(double(i)));
      sheet.put_value(r, 1, Value::number(double(i * 3 % 1009)));
      sheet.put_value(r, 2, Value::text("k" + std::to_string(i % 97)));
      sheet.put_value(r, 3, Value::number(i * 0.5));
      sheet.put_value(r, 4, Value::number(double(i % 13)));
      if (i <= n / 10) put_formula(sheet, r, 6, "=VLOOKUP(" + std::to_string(uint64_t(i) * 7919 % n + 1) + table);
    }
  }));
}
BENCHMARK(BM_FullExactLookupsOfWrittenKeys)->Unit(benchmark::kMillisecond)->Iterations(5);

// 2,000 `=TRIMRANGE(C:C)` down column C with a formula in its last row:
// each result names the whole column, which holds the formula itself (one
// circular reference of the whole fill). A spill in column A, evaluated
// first, makes every read of the column one of its own (no patched copy is
// kept). Recalculated fully on fresh copies.
void BM_FullSelfHoldingColumn(benchmark::State& state) {
  static std::unique_ptr<Workbook> book;
  const uint32_t n = smoke() ? 200 : 2000;
  tavix_bench::time_full_recalculation(state, built_once(book, [&](Sheet& sheet) {
    put_formula(sheet, 0, 0, "=SEQUENCE(3)");
    for (uint32_t r = 0; r < n; ++r) put_formula(sheet, r, 2, "=TRIMRANGE(C:C)");
    put_formula(sheet, kMaxRow, 2, "=SUM(A1:A3)");
  }));
}
BENCHMARK(BM_FullSelfHoldingColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

// 2,000 `=ROW(A:A)` down column A over a value in its last row: each asks
// for the numbers of the whole column (and has its spill refused).
void BM_FullWholeColumnRows(benchmark::State& state) {
  static std::unique_ptr<Workbook> book;
  const uint32_t n = smoke() ? 200 : 2000;
  tavix_bench::time_full_recalculation(state, built_once(book, [&](Sheet& sheet) {
    for (uint32_t r = 0; r < n; ++r) put_formula(sheet, r, 0, "=ROW(A:A)");
    sheet.put_value(kMaxRow, 0, Value::number(7));
  }));
}
BENCHMARK(BM_FullWholeColumnRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The numbers 1..n in column A and beside each a formula as a file reader
// stores it (one shape shared down column B), its text `text_of(row)`.
template <class TextOf>
std::unique_ptr<Workbook> column_book(uint32_t n, TextOf text_of) {
  install_default_formula_language();
  auto book = std::make_unique<Workbook>();
  Sheet& sheet = *book->sheet_mut(0);
  FormulaShapes shapes;
  for (uint32_t r = 0; r < n; ++r) {
    const std::string text = text_of(r);
    sheet.put_value(r, 0, Value::number(r + 1));
    sheet.cells.put(r, 1, Cell::from_formula(formula_from_file(text, CellRef{r, 1}, &shapes)));
  }
  return book;
}

// A column of formulas as a file gives it (one shape shared down the
// column): 1,000,000 running totals `=B{i-1}+A{i}`, or 100,000 `=B{i+1}+A{i}`
// read downwards (the last `=A{N}`), over the numbers 1..N in column A.
void full_from_file(benchmark::State& state, bool down) {
  static std::unique_ptr<Workbook> books[2];
  std::unique_ptr<Workbook>& book = books[down ? 1 : 0];
  const uint32_t n = smoke() ? 1000 : down ? 100000 : 1000000;
  if (!book) {
    book = column_book(n, [&](uint32_t r) {
      const std::string own = std::to_string(r + 1);
      const bool end = down ? r + 1 == n : r == 0;
      return end ? "A" + own : down ? "B" + std::to_string(r + 2) + "+A" + own : "B" + std::to_string(r) + "+A" + own;
    });
  }
  tavix_bench::time_full_recalculation(state, *book);
  state.counters["formulas"] = n;
}
// A copy of rows 0 .. rows - 1 of columns A and B of `from` holding every
// band and cell block of its own, as a file reader leaves them (the cells
// share only their formula records): appended, so each band knows its
// column of one shape (Band::formula_column); or, with `by_put`, put cell
// by cell, as a store written since the reading holds them.
CellStore store_of_its_own(const CellStore& from, uint32_t rows, bool by_put = false) {
  CellStore alone;
  CellAppender appender = CellAppender::sole(2);
  for (const auto& [row, col, cell] : from.iter_range(RangeRef::from_corners(0, 0, rows - 1, 1))) {
    if (by_put) {
      alone.put(row, col, Cell(cell));
    } else {
      appender.append(alone, row, col, Cell(cell));
    }
  }
  return alone;
}

// The write-back's column call on its own: 1,000,000 results written into
// the formula cells of column B (numbers beside them in column A), once
// into a store of its own (nothing shared, every cell changes), once into
// a copy sharing every band with the original (each band copied), once
// with the results already in place (nothing written, nothing copied).
void BM_WriteNumbersDown(benchmark::State& state) {
  static std::unique_ptr<Workbook> book;
  const uint32_t n = smoke() ? 1000 : 1000000;
  if (!book) book = column_book(n, [](uint32_t r) { return "A" + std::to_string(r + 1); });
  const int mode = int(state.range(0));  // 0 alone, 1 shared copy, 2 unchanged
  std::vector<double> numbers(n);
  for (uint32_t r = 0; r < n; ++r) numbers[r] = r * 0.5 + 1;
  size_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto original = std::make_unique<CellStore>(book->sheet(0)->cells);
    if (mode != 1) {
      // A store of its own: every band copied once, outside the timing.
      *original = store_of_its_own(*original, n);
      if (mode == 2) original->write_numbers_down(1, 0, numbers);
    }
    CellStore store;
    if (mode == 1) {
      store = *original;
    } else {
      store = std::move(*original);
    }
    state.ResumeTiming();
    written = store.write_numbers_down(1, 0, numbers);
    benchmark::DoNotOptimize(written);
    state.PauseTiming();
    store = CellStore();
    original.reset();
    state.ResumeTiming();
  }
  state.counters["written"] = double(written);
}
BENCHMARK(BM_WriteNumbersDown)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1)->Arg(2);

// 1,000,000 independent `=A{i}*2+1` as a file gives them (one shape down
// column B), the workbook W1 of the comparison with the peers.
const Workbook& independent_book(uint32_t n) {
  static std::unique_ptr<Workbook> book;
  if (!book) book = column_book(n, [](uint32_t r) { return "A" + std::to_string(r + 1) + "*2+1"; });
  return *book;
}
void BM_FullIndependentFromFile(benchmark::State& state) {
  const uint32_t n = smoke() ? 1000 : 1000000;
  tavix_bench::time_full_recalculation(state, independent_book(n));
  state.counters["formulas"] = n;
}
// The same workbook just opened: its bands and cell blocks its own, so the
// bands of the column are evaluated straight into the cell store, with no
// pass entry and nothing copied first (what `tavix-bench recalc` of the W1
// workload times as recalc_ms).
void full_independent_of_its_own(benchmark::State& state, bool by_put) {
  const uint32_t n = smoke() ? 1000 : 1000000;
  const Workbook& book = independent_book(n);
  for (auto _ : state) {
    state.PauseTiming();
    auto wb = std::make_unique<Workbook>(book);
    wb->sheet_mut(0)->cells = store_of_its_own(book.sheet(0)->cells, n, by_put);
    auto calc = std::make_unique<CalcState>();
    state.ResumeTiming();
    recalculate_workbook(*calc, *wb);
    state.PauseTiming();
    calc.reset();
    wb.reset();
    state.ResumeTiming();
  }
  state.counters["formulas"] = n;
}
void BM_FullIndependentFromFileJustOpened(benchmark::State& s) { full_independent_of_its_own(s, false); }
// The same with every cell written since the reading: no band knows its
// formulas, and the build looks at each.
void BM_FullIndependentWrittenSinceOpened(benchmark::State& s) { full_independent_of_its_own(s, true); }
void BM_FullRunningTotalsFromFile(benchmark::State& s) { full_from_file(s, false); }
void BM_FullChainFromFile(benchmark::State& s) { full_from_file(s, true); }

void BM_FullIndependent(benchmark::State& s) { full(s, Shape::Independent); }
void BM_FullRunningTotals(benchmark::State& s) { full(s, Shape::Running); }
void BM_FullWindows(benchmark::State& s) { full(s, Shape::Windows); }
void BM_EditClosure1(benchmark::State& s) { edit(s, Shape::Independent, formula_count(Shape::Independent) / 2); }
void BM_EditClosure100(benchmark::State& s) { edit(s, Shape::Windows, formula_count(Shape::Windows) / 2); }
void BM_EditClosureAll(benchmark::State& s) { edit(s, Shape::Running, 0); }

}  // namespace

BENCHMARK(BM_FullIndependent)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullRunningTotals)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullWindows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullIndependentFromFile)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_FullIndependentFromFileJustOpened)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_FullIndependentWrittenSinceOpened)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_FullRunningTotalsFromFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullChainFromFile)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_EditClosure1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditClosure100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditClosureAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EditChainDown)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_EditSpillsReadingOneColumn)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_EditSpillReaders)->Unit(benchmark::kMillisecond)->Iterations(9)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
