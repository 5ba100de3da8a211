// A large workbook's dependency graph is built with the workers going
// through slices of its cells first (graph_build.cpp). The graph, the pass
// it gathers and the layout of every table must be what the one-thread
// build gives: workbooks of many kinds are built both ways and compared
// table by table, slot by slot, then recalculated both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/graph_build.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/calc/tests/on_workers.h"
#include "sheet/calc/tests/same_calculation.h"
#include "common/time/clock.h"
#include "sheet/formula/language.h"
#include "sheet/model/file_formula.h"
#include "sheet/model/formula_shapes.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// How a formula is stored: with a tree of its own (typed), as a shape
// shared with the cells of its relative form (read from a file), or as
// text only (a record whose text every reader parses).
enum class Stored { Typed, Shaped, Text };

struct Sheets {
  Workbook wb;
  FormulaShapes shapes;

  explicit Sheets(size_t count) {
    wb.sheets.clear();
    for (size_t i = 1; i <= count; ++i) wb.sheets.push_back(Shared<Sheet>::make("S" + std::to_string(i)));
  }
  void formula(uint64_t sheet, uint32_t row, uint32_t col, const std::string& text, Stored how,
               std::optional<RangeRef> array = std::nullopt) {
    Formula f = how == Stored::Typed    ? Formula::parse_input(text)
                : how == Stored::Shaped ? formula_from_file(text.substr(1), CellRef{row, col}, &shapes, array)
                                        : Formula::from_text(text.substr(1), array);
    wb.sheet_mut(size_t(sheet))->cells.put(row, col, Cell::from_formula(std::move(f)));
  }
  void number(uint64_t sheet, uint32_t row, uint32_t col, double v) {
    wb.sheet_mut(size_t(sheet))->put_value(row, col, Value::number(v));
  }
};

// Slot by slot: the same capacity, the same keys in the same slots, and
// values that `same` finds equal.
template <class K, class V, class Same>
void expect_same_table(const FlatMap<K, V>& a, const FlatMap<K, V>& b, Same&& same, const std::string& what) {
  ASSERT_EQ(a.capacity(), b.capacity()) << what;
  ASSERT_EQ(a.size(), b.size()) << what;
  auto i = a.begin();
  auto j = b.begin();
  for (size_t n = 0; i != a.end(); ++i, ++j, ++n) {
    ASSERT_TRUE(j != b.end()) << what;
    ASSERT_TRUE(i->key == j->key) << what << ": entry " << n << " in another slot";
    ASSERT_TRUE(same(i->value, j->value)) << what << ": entry " << n << " differs";
  }
}

template <class Span>
bool same_index(const SpanIndex<Span>& a, const SpanIndex<Span>& b) {
  return a.spans == b.spans && a.removed == b.removed && a.max_last_row == b.max_last_row &&
         a.removed_count == b.removed_count && a.pending == b.pending;
}

std::vector<CellKey> members(const DependentSet& set) {
  std::vector<CellKey> out;
  set.for_each([&](const CellKey& k) { out.push_back(k); });
  return out;
}

bool same_runs(const std::vector<FormulaRun>& a, const std::vector<FormulaRun>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].first_row != b[i].first_row || a[i].last_row != b[i].last_row || !(a[i].refs == b[i].refs)) return false;
  }
  return true;
}

void expect_same_graph(const CalcState& one, const CalcState& many, const std::string& what) {
  const auto equal = [](const auto& x, const auto& y) { return x == y; };
  expect_same_table(one.formula_refs, many.formula_refs, equal, what + ", formula_refs");
  expect_same_table(
      one.formula_runs, many.formula_runs, [](const auto& x, const auto& y) { return same_runs(x, y); },
      what + ", formula_runs");
  EXPECT_EQ(one.run_cells, many.run_cells) << what;
  expect_same_table(
      one.cell_dependents, many.cell_dependents,
      [](const DependentSet& x, const DependentSet& y) { return members(x) == members(y); },
      what + ", cell_dependents");
  const auto index = [](const auto& x, const auto& y) { return same_index(x, y); };
  expect_same_table(one.shift_spans, many.shift_spans, index, what + ", shift_spans");
  expect_same_table(one.column_spans, many.column_spans, index, what + ", column_spans");
  expect_same_table(one.area_spans, many.area_spans, index, what + ", area_spans");
  const auto unit = [](FlatSetUnit, FlatSetUnit) { return true; };
  expect_same_table(one.volatile_cells, many.volatile_cells, unit, what + ", volatile_cells");
  expect_same_table(one.clipped_readers, many.clipped_readers, unit, what + ", clipped_readers");
  expect_same_table(one.cell_extents, many.cell_extents, equal, what + ", cell_extents");
  EXPECT_TRUE(many.dirty_columns.empty() && many.dirty_sheets.empty()) << what;
  auto sound = check_graph_invariants(many);
  EXPECT_TRUE(sound.has_value()) << what << ": " << sound.error();
}

void expect_same_pass(const GatheredPass& one, const GatheredPass& many, const std::string& what) {
  const PassCellList& a = one.cells.all();
  const PassCellList& b = many.cells.all();
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_TRUE(one.cells.key(a[i]) == many.cells.key(b[i])) << what << ": pass cell " << i;
    ASSERT_EQ(one.cells.root(a[i]) != nullptr, many.cells.root(b[i]) != nullptr) << what << ": pass cell " << i;
    // A tree parsed for the pass is the walk's own; shared trees are the same.
    if (one.cells.root(a[i]) != many.cells.root(b[i])) {
      const CellKey k = one.cells.key(a[i]);
      ASSERT_FALSE(one.held.empty()) << what << ": pass cell " << i << " " << a1_name(k.row, k.col);
    }
    ASSERT_TRUE(one.cells.anchor(a[i]) == many.cells.anchor(b[i])) << what << ": pass cell " << i;
    ASSERT_EQ(one.cells.array_formula(a[i]), many.cells.array_formula(b[i])) << what << ": pass cell " << i;
  }
  EXPECT_EQ(one.held.size(), many.held.size()) << what;
}

// The A1 row number of a 0-based row.
std::string row_of(uint32_t row) { return std::to_string(uint64_t(row) + 1); }

// Every build takes the workers' way, in slices of a few cells.
class GraphOnWorkers : public OnWorkers {
protected:

  // Builds the workbook's graph in one thread and on eight workers (with
  // and without a pass, and leaving `unchanged` out of the pass), compares
  // them, then recalculates it both ways.
  static void expect_same_builds(const Workbook& wb, const std::string& what,
                                 const std::vector<CellKey>& unchanged = {}) {
    for (const bool gather : {true, false}) {
      CalcState one, many;
      GatheredPass pass_one, pass_many;
      set_recalc_workers(1);
      if (gather) {
        build_dependencies(one, wb, pass_one, unchanged);
      } else {
        build_dependencies(one, wb);
      }
      set_recalc_workers(8);
      if (gather) {
        build_dependencies(many, wb, pass_many, unchanged);
      } else {
        build_dependencies(many, wb);
      }
      set_recalc_workers(1);
      const std::string how = what + (gather ? " (with its pass)" : " (graph only)");
      expect_same_graph(one, many, how);
      if (gather) expect_same_pass(pass_one, pass_many, how);
    }
    // NOW reads one instant both ways.
    const ScopedClock pinned([]() -> int64_t { return 1'700'000'000'000; });
    Workbook a = wb, b = wb;
    CalcState calc_a, calc_b;
    set_recalc_workers(1);
    recalculate_workbook(calc_a, a);
    set_recalc_workers(8);
    recalculate_workbook(calc_b, b);
    set_recalc_workers(1);
    expect_same_calculation(a, calc_a, b, calc_b, what + " (recalculated)");
  }
};

TEST_F(GraphOnWorkers, BuildsWhatOneThreadBuilds) {
  // Each case fills rows 1..n of a three-sheet book with the formulas
  // `make` gives (column B by default), over numbers in column A of every
  // sheet.
  struct Case {
    const char* name;
    uint32_t rows;
    std::vector<std::string> (*make)(uint32_t row);  // the formulas of a row, B, C, ...
    Stored how;
  };
  const std::vector<Case> cases = {
      {"a column of one shape (one run)", 3000,
       [](uint32_t row) { return std::vector<std::string>{"=A" + row_of(row) + "*2+1"}; }, Stored::Shaped},
      {"running totals", 3000,
       [](uint32_t row) {
         return std::vector<std::string>{row == 0 ? "=A1" : "=B" + row_of(row - 1) + "+A" + row_of(row)};
       },
       Stored::Shaped},
      {"a column typed cell by cell (runs of trees of their own)", 2000,
       [](uint32_t row) { return std::vector<std::string>{"=A" + row_of(row) + "+1"}; }, Stored::Typed},
      {"overlapping windows", 3000,
       [](uint32_t row) { return std::vector<std::string>{"=SUM(A" + row_of(row) + ":A" + row_of(row + 30) + ")"}; },
       Stored::Shaped},
      {"windows of several columns, of their own column and too wide for a run", 3000,
       [](uint32_t row) {
         return std::vector<std::string>{
             "=SUM(A" + row_of(row) + ":C" + row_of(row + 5) + ")",
             row < 3 ? "=A1" : "=SUM(C" + row_of(row - 3) + ":C" + row_of(row - 1) + ")+A" + row_of(row),
             "=SUM(A" + row_of(row) + ":BM" + row_of(row) + ")", "=MAX(S2!A" + row_of(row) + ":B" + row_of(row + 1) + ")"};
       },
       Stored::Shaped},
      {"whole columns, wide areas and three sheets", 1500,
       [](uint32_t row) {
         return std::vector<std::string>{"=SUM(A:A)-A" + row_of(row), "=COUNT(A" + row_of(row) + ":BZ" + row_of(row + 2) + ")",
                                         "=SUM(S1:S3!A" + row_of(row) + ")+S2!C" + row_of(row)};
       },
       Stored::Shaped},
      {"names, volatile functions, SUMIF and bounding ranges", 1500,
       [](uint32_t row) {
         return std::vector<std::string>{
             row % 7 == 0 ? "=rate*A" + row_of(row) : "=A" + row_of(row) + "+1",
             row % 5 == 0 ? "=NOW()+RAND()*0" : "=SUMIF(A1:A9,\">2\",A" + row_of(row) + ":A" + row_of(row + 8) + ")",
             "=SUM(A1:INDEX(A:A," + row_of(row) + "))"};
       },
       Stored::Shaped},
      {"texts every reader parses", 1500,
       [](uint32_t row) {
         return std::vector<std::string>{"=A" + row_of(row) + "*3", "=SUM(A" + row_of(row) + ":A" + row_of(row + 4) + ")"};
       },
       Stored::Text},
      {"spills and legacy arrays", 1000,
       [](uint32_t row) {
         return std::vector<std::string>{row % 50 == 0 ? "=SEQUENCE(3)" : "=A" + row_of(row) + "-1",
                                         "=MAX(B" + row_of(row) + ":B" + row_of(row + 3) + ")"};
       },
       Stored::Shaped},
      {"a cycle through every row", 2000,
       [](uint32_t row) {
         return std::vector<std::string>{"=C" + row_of(row) + "+1", "=B" + row_of(row + 1) + "+A" + row_of(row)};
       },
       Stored::Shaped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheets s(3);
    for (uint64_t sheet = 0; sheet < 3; ++sheet)
      for (uint32_t row = 0; row < c.rows; ++row) s.number(sheet, row, 0, double(row % 17));
    for (uint32_t row = 0; row < c.rows; ++row) {
      const std::vector<std::string> texts = c.make(row);
      for (size_t k = 0; k < texts.size(); ++k) s.formula(0, row, uint32_t(1 + k), texts[k], c.how);
    }
    expect_same_builds(s.wb, c.name);
  }
}

TEST_F(GraphOnWorkers, RunsBrokenAndJoinedAcrossSlices) {
  // Random columns of a few shapes stored in all three ways, with gaps,
  // interruptions by other formulas, unparsable texts, legacy arrays, the
  // last rows of the sheet (where a run's reads would wrap) and cells left
  // out of the pass: runs open, break and go on wherever slices end.
  const std::vector<std::string> shapes = {"=A{r}*2+1", "=A{r}+B{p}",      "=SUM(A{r}:A{n})", "=A{r}+$A$1",
                                           "=NOW()+A{r}", "=C{r}+(",         "=A{n}",           "=SUM(A{p}:C{n})+A{r}",
                                           "=SUM(B{p}:B{r})", "=SUM(A{r}:BM{r})"};
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed);
    Sheets s(2);
    std::vector<CellKey> unchanged;
    const auto place = [&](uint64_t sheet, uint32_t row, uint32_t col) {
      std::string text = shapes[rng() % shapes.size()];
      const auto fill = [&](const std::string& mark, uint64_t value) {
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
          text.replace(at, mark.size(), std::to_string(value % (uint64_t(kMaxRow) + 1) + 1));
      };
      fill("{r}", row);
      fill("{p}", row == 0 ? 0 : row - 1);
      fill("{n}", uint64_t(row) + 1);
      const Stored how = Stored(rng() % 3);
      std::optional<RangeRef> array;
      if (rng() % 40 == 0) array = RangeRef{{row, col}, {row, col}};
      s.formula(sheet, row, col, text, how, array);
      if (rng() % 9 == 0) unchanged.push_back(CellKey{sheet, row, col});
    };
    for (uint64_t sheet = 0; sheet < 2; ++sheet) {
      for (uint32_t row = 0; row < 3000; ++row) {
        s.number(sheet, row, 0, double(row % 11));
        if (rng() % 13 != 0) place(sheet, row, 1);
        if (rng() % 3 == 0) place(sheet, row, 2);
      }
      for (uint32_t row = kMaxRow - 40; row <= kMaxRow; ++row) place(sheet, row, 1);
    }
    std::sort(unchanged.begin(), unchanged.end());
    expect_same_builds(s.wb, "seed " + std::to_string(seed), unchanged);
  }
}

TEST_F(GraphOnWorkers, ColumnsOfOneShapeTakenTogether) {
  // A column of one shape reaches the walk as stretches of cells; what
  // breaks a stretch must break it as a cell-by-cell walk would: the last
  // rows of the sheet (a read passing the last row wraps), a legacy array
  // amid the column, another formula amid it, cells left out of the pass.
  struct Case {
    const char* name;
    uint32_t first_row;
    uint32_t last_row;
    const char* shape;        // a rows_of pattern: {0} the row itself, {1} the one below
    uint32_t array_every;     // a legacy array on every such row (0: none)
    uint32_t other_every;     // another formula on every such row (0: none)
    uint32_t unchanged_every; // left out of the pass (0: none)
    const char* beside = nullptr;  // a formula in column C of every row
  };
  const std::vector<Case> cases = {
      {"down to the last row, reading the row below", kMaxRow - 2500, kMaxRow, "=A{0}+A{1}", 0, 0, 0},
      {"down to the last row, reading its own row", kMaxRow - 2500, kMaxRow, "=A{0}*2+1", 0, 0, 0},
      {"legacy arrays amid the column", 0, 3000, "=A{0}*2+1", 397, 0, 0},
      {"other formulas amid the column", 0, 3000, "=A{0}*2+1", 0, 211, 0},
      {"cells left out of the pass", 0, 3000, "=A{0}*2+1", 0, 0, 97},
      {"all of it", kMaxRow - 3000, kMaxRow, "=A{0}+A{1}", 301, 173, 59},
      {"another column of formulas beside it", 0, 3000, "=A{0}*2+1", 0, 0, 0, "=B{0}+A{1}"},
      {"every break beside another column", kMaxRow - 3000, kMaxRow, "=A{0}+A{1}", 301, 173, 59, "=A{0}-B{0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheets s(1);
    std::vector<CellKey> unchanged;
    for (uint32_t row = c.first_row;; ++row) {
      const uint32_t k = row - c.first_row + 1;
      s.number(0, row, 0, double(row % 13));
      const std::string text = rows_of(c.other_every && k % c.other_every == 0 ? "=A{0}-1" : c.shape, row + 1);
      if (c.beside) s.formula(0, row, 2, rows_of(c.beside, row + 1), Stored::Shaped);
      std::optional<RangeRef> array;
      if (c.array_every && k % c.array_every == 0) array = RangeRef{{row, 1}, {row, 1}};
      s.formula(0, row, 1, text, Stored::Shaped, array);
      if (c.unchanged_every && k % c.unchanged_every == 0) unchanged.push_back(CellKey{0, row, 1});
      if (row == c.last_row) break;
    }
    expect_same_builds(s.wb, c.name, unchanged);
  }
}

TEST_F(GraphOnWorkers, BandsKnownToHoldAColumnOfOneShapeTakenWhole) {
  // A file reader's appender finds the bands holding one column of one
  // shape (Band::formula_column), which the workers take whole. Whatever
  // breaks the column in a band, or a write after the reading, must leave
  // the build what the one-thread build, which never asks, gives.
  struct Case {
    const char* name;
    uint32_t first_row;
    uint32_t last_row;
    const char* shape;         // a rows_of pattern: {0} the row itself, {1} the one below
    uint32_t other_every;      // another formula on every such row (0: none)
    uint32_t gap_from = 0;     // rows gap_from .. gap_to hold numbers alone
    uint32_t gap_to = 0;
    bool edited = false;       // cells written after the reading
  };
  const std::vector<Case> cases = {
      {"a column of one shape", 0, 3000, "=A{0}*2+1", 0},
      {"other formulas amid it", 0, 3000, "=A{0}*2+1", 211},
      {"bands of numbers alone amid it", 0, 3000, "=A{0}*2+1", 0, 640, 1300},
      {"down to the last row, reading the row below", kMaxRow - 2500, kMaxRow, "=A{0}+A{1}", 0},
      {"cells written after the reading", 0, 3000, "=A{0}*2+1", 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheets s(2);
    for (uint64_t sheet = 0; sheet < 2; ++sheet) {
      Sheet& into = *s.wb.sheet_mut(size_t(sheet));
      CellAppender appender = CellAppender::sole(2);
      for (uint32_t row = c.first_row;; ++row) {
        const uint32_t k = row - c.first_row + 1;
        appender.append_number(into.cells, row, 0, double(row % 13));
        const bool gap = c.gap_to > 0 && row >= c.gap_from && row <= c.gap_to;
        const std::string text = rows_of(c.other_every && k % c.other_every == 0 ? "=A{0}-1" : c.shape, row + 1);
        if (!gap) appender.append_formula(into.cells, row, 1, shared_formula_from_file(text.substr(1), CellRef{row, 1}, &s.shapes));
        if (row == c.last_row) break;
      }
      const uint32_t middle = (c.first_row >> detail::kBandShift) + 5;
      ASSERT_EQ(into.cells.band(middle)->formula_column(middle).state, detail::FormulaColumn::kColumn)
          << "the reading found the column";
    }
    if (c.edited) {
      s.formula(0, 700, 1, "=A701*3", Stored::Shaped);
      s.formula(0, 701, 1, "=A702*2+1", Stored::Typed);
      s.formula(0, 770, 2, "=A771*2+1", Stored::Shaped);
      s.number(0, 900, 1, 4);
      s.wb.sheet_mut(0)->cells.insert_rows(1024, 64);
      s.wb.sheet_mut(1)->cells.insert_rows(1000, 5);
    }
    expect_same_builds(s.wb, c.name);
  }
}

}  // namespace
}  // namespace tavix
