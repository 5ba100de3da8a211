// Formulas of values, value operators and single-cell references take
// short ways through a pass (cell_eval.cpp): run from a list of their
// nodes, and evaluated after the waiting formulas they read instead of
// nesting into them. Every case here is calculated twice, with the short
// ways and with the general evaluation, and must come out the same in
// every respect a user can see: values, spills, circular references and
// the random numbers drawn.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/cell_eval.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/tests/on_workers.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {
namespace {

// One input: "=..." a formula, "" clears, a number, else a text.
struct Input {
  uint64_t sheet;
  uint32_t row;
  uint32_t col;
  std::string text;
};

void store(Workbook& wb, const Input& in) { store_input(wb, in.sheet, in.row, in.col, in.text); }

// Runs f on a thread with a large stack. A nested evaluation is given up
// (and taken up again at the bottom of the stack) at a fixed depth, or
// earlier when the thread's stack would run short; frames differ in size
// between the two ways (and grow a lot in sanitizer builds), so on a small
// stack they would give up at different depths, and a RAND() in a given-up
// evaluation draws once more. On this stack the fixed depth always comes
// first, as on a main thread in a normal build.
template <class F>
void on_large_stack(F& f) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t(512) << 20), 0);
  pthread_t thread;
  const auto run = [](void* p) -> void* {
    (*static_cast<F*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// One workbook calculated one way.
struct Side {
  Workbook wb;
  CalcState calc;
};

// Both ways from the same inputs, then each edit on both; after the full
// recalculation and after every edit the two must agree.
class PlainPaths : public ::testing::Test {
protected:
  void SetUp() override {
    install_default_formula_language();
    for (Side* s : {&fast, &general}) s->wb.sheets.push_back(Shared<Sheet>::make("Two"));
  }
  void TearDown() override { use_plain_formula_paths(true); }

  void put(const Input& in) {
    store(fast.wb, in);
    store(general.wb, in);
  }

  void recalculate_all(const std::string& what) {
    auto both = [&] {
      use_plain_formula_paths(true);
      recalculate_workbook(fast.calc, fast.wb);
      use_plain_formula_paths(false);
      recalculate_workbook(general.calc, general.wb);
      use_plain_formula_paths(true);
    };
    on_large_stack(both);
    compare(what);
  }

  void edit(const Input& in, const std::string& what) {
    put(in);
    const CellKey k{in.sheet, in.row, in.col};
    auto both = [&] {
      use_plain_formula_paths(true);
      recalculate_changed_cells(fast.calc, fast.wb, std::span(&k, 1));
      use_plain_formula_paths(false);
      recalculate_changed_cells(general.calc, general.wb, std::span(&k, 1));
      use_plain_formula_paths(true);
    };
    on_large_stack(both);
    compare(what);
  }

  // Both sides afresh, for the next case of a table.
  void start_again() {
    fast = Side();
    general = Side();
    SetUp();
  }
  // A formula of column B as a file reader gives it, on both sides.
  void put_from_file(uint32_t row, const std::string& text, FormulaShapes& shapes) {
    for (Side* side : {&fast, &general})
      side->wb.sheet_mut(0)->cells.put(
          row, 1, Cell::from_formula(formula_from_file(text.substr(1), CellRef{row, 1}, &shapes)));
  }
  void compare(const std::string& what) {
    expect_same_calculation(fast.wb, fast.calc, general.wb, general.calc, what);
  }

  Side fast;
  Side general;
};

TEST_F(PlainPaths, ChainsUpDownAndThroughEverythingElse) {
  // Each case: a column of formulas built from a pattern ({r} the row's own
  // number, {n} the next row's, {p} the previous row's), the value at the
  // chain's far end, and an edit that runs the whole chain again.
  struct Case {
    const char* name;
    const char* pattern;  // every row but the end
    const char* end;      // the last row (reading down) or the first (reading up)
    bool down;
    std::vector<Input> extra;  // sheet 0, after the chain
  };
  const Case cases[] = {
      {"down", "=B{n}+A{r}", "=A{r}", true, {}},
      {"up", "=B{p}+A{r}", "=A{r}", false, {}},
      {"down with operators", "=-B{n}%*2^A{r}&\"\"=\"x\"<>(B{n}>=1)", "=A{r}/0", true, {}},
      {"down through text and errors", "=B{n}&\"|\"&A{r}", "=#N/A", true, {}},
      {"down through the other sheet", "=Two!B{n}+1", "=A{r}", true, {}},
      {"down through a gone sheet", "=B{n}+'Gone'!A1", "=A{r}", true, {}},
      {"down with RAND in the middle", "=B{n}+A{r}", "=A{r}", true,
       {{0, 1499, 1, "=RAND()+B1501"}, {0, 2499, 1, "=B2501+RAND()"}}},
      {"down with a spill in the middle", "=B{n}+A{r}", "=A{r}", true,
       {{0, 1499, 1, "=C1500+C1501"}, {0, 1499, 2, "=SEQUENCE(2,1,B1501)"}}},
      {"down reading a spill", "=B{n}+C{r}", "=A{r}", true, {{0, 0, 2, "=SEQUENCE(3000)*A1"}}},
      {"down into a circular pair", "=B{n}+1", "=C1+1", true, {}},
      {"up through a circular pair", "=B{p}+1", "=B2+1", false, {}},
      {"a long cycle", "=B{n}+1", "=B1", true, {}},
      // A formula reading only an empty cell gives 0, whichever way.
      {"up from an empty cell", "=B{p}+D{r}", "=D{r}", false, {}},
      {"down to an empty cell", "=B{n}", "=D{r}", true, {}},
  };
  constexpr uint32_t kRows = 3000;  // deeper than nested evaluation goes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fast = Side();
    general = Side();
    SetUp();
    const auto fill = [&](const std::string& pattern, uint32_t r) {
      std::string out;
      for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 3, "{r}") == 0) {
          out += std::to_string(r + 1);
        } else if (pattern.compare(i, 3, "{n}") == 0) {
          out += std::to_string(r + 2);
        } else if (pattern.compare(i, 3, "{p}") == 0) {
          out += std::to_string(r);
        } else {
          out += pattern[i];
          continue;
        }
        i += 2;
      }
      return out;
    };
    const uint32_t end = c.down ? kRows - 1 : 0;
    for (uint32_t r = 0; r < kRows; ++r) {
      put({0, r, 0, std::to_string(r % 7)});
      put({1, r, 1, std::to_string(r % 5)});
      put({0, r, 1, fill(r == end ? c.end : c.pattern, r)});
    }
    put({0, 0, 2, "=C2+1"});  // a circular pair
    put({0, 1, 2, "=C1+1"});
    for (const Input& in : c.extra) put(in);
    recalculate_all("full recalculation");
    edit({0, end, 0, "11"}, "edit at the chain's end");
    edit({0, kRows / 2, 0, "x"}, "edit in the middle");
    edit({0, 0, 2, "5"}, "half of the pair becomes a constant");
    edit({0, end, 1, "=A" + std::to_string(end + 1) + "*3"}, "the end formula changes");
    if (HasFatalFailure()) return;
  }
}

TEST_F(PlainPaths, RandomFormulasAndEdits) {
  // Plain formulas over random cells mixed with formulas that are not
  // (functions, ranges, spills, RAND), on two sheets; then random edits.
  std::mt19937 rng(16);
  const auto pick = [&](size_t n) { return uint32_t(rng() % n); };
  constexpr uint32_t kRows = 40;
  constexpr uint32_t kCols = 6;
  const auto ref = [&] {
    std::string sheet = pick(6) == 0 ? "Two!" : "";
    return sheet + a1_name(pick(kRows), pick(kCols));
  };
  const auto formula = [&]() -> std::string {
    switch (pick(12)) {
      case 0: return "=SUM(" + ref() + ":" + ref() + ")";
      case 1: return "=RAND()+" + ref();
      case 2: return "=SEQUENCE(" + std::to_string(1 + pick(3)) + "," + std::to_string(1 + pick(2)) + ")+" + ref();
      case 3: return "=IF(" + ref() + ">2," + ref() + ",\"t\")";
      case 4: return "=" + ref() + "&\"-\"&" + ref();
      case 5: return "=-" + ref() + "%+" + ref() + "^2";
      case 6: return "=(" + ref() + "=" + ref() + ")*1";
      case 7: return "=" + ref() + "/" + ref();
      default: return "=" + ref() + "+" + ref() + "*" + std::to_string(pick(4));
    }
  };
  const auto input = [&]() -> std::string {
    switch (pick(5)) {
      case 0: return "";
      case 1: return std::to_string(pick(9));
      case 2: return "t" + std::to_string(pick(3));
      default: return formula();
    }
  };
  for (uint32_t round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    fast = Side();
    general = Side();
    SetUp();
    for (uint64_t s = 0; s < 2; ++s)
      for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kCols; ++c) put({s, r, c, input()});
    recalculate_all("full recalculation");
    for (int step = 0; step < 60; ++step) {
      const Input in{pick(2), pick(kRows), pick(kCols), input()};
      edit(in, "step " + std::to_string(step) + ": " + a1_name(in.row, in.col) + " := " + in.text);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(PlainPaths, IterativeCalculationAgrees) {
  // Iteration keeps the nested evaluation; plain cycle members still run
  // from their node lists.
  for (Side* s : {&fast, &general}) {
    s->wb.calc.iterative = true;
    s->wb.calc.max_iterations = 50;
    s->wb.calc.max_change = 0.001;
  }
  put({0, 0, 0, "=B1/2+1"});
  put({0, 0, 1, "=A1/2+C1"});
  put({0, 0, 2, "3"});
  for (uint32_t r = 1; r < 2000; ++r) put({0, r, 0, "=A" + std::to_string(r) + "+1"});
  recalculate_all("full recalculation");
  edit({0, 0, 2, "4"}, "edit");
}

TEST_F(PlainPaths, RowOrderOnlyForChainsReadAlongTheirColumn) {
  // A pass of plain formulas that read their own column in one direction
  // only is evaluated in rows from the far end; anything else in the pass
  // (a cycle, a sideways read, a function or volatile cell, iteration)
  // leaves it to the general order. Either way the results match the
  // general evaluation.
  struct Case {
    const char* name;
    bool row_order;
    bool iterative;
    std::vector<Input> extra;  // after the chains
    uint32_t independent = 0;  // formulas in column E reading only the chain's last A
  };
  constexpr uint32_t kRows = 300;
  const std::string last = std::to_string(kRows);
  const Case cases[] = {
      {"a chain read downwards", true, false, {}},
      {"a chain read upwards", true, false, {}},
      {"two chains side by side", true, false, {{0, 0, 3, "=D2*A1"}, {0, 1, 3, "=D3-A2"}, {0, 2, 3, "=A3"}}},
      // Values that are no plain numbers on the way up the chain: an empty
      // cell, prefix and postfix operators and a power, a negative zero, a
      // number too large, a division by zero and a text.
      {"values of every kind met on the way",
       true,
       false,
       {{0, 250, 0, ""},
        {0, 200, 1, "=-B202%+A201^2"},
        {0, 180, 1, "=B182*0*-1"},
        {0, 170, 1, "=B172-A171^-1+0^A171"},
        {0, 40, 1, "=B42+1E+308*10"},
        {0, 30, 1, "=B32/0"},
        {0, 20, 0, "x"}}},
      // The same column of another sheet, read by a few cells of the chain
      // and holding no formula: a read outside the pass.
      {"a read of the chain's column on another sheet",
       true,
       false,
       {{1, 100, 1, "5"}, {0, 100, 1, "=Two!B101+B102"}, {1, 60, 1, "x"}, {0, 60, 1, "=Two!B61*B62"}}},
      {"a cycle through the chain's end", false, false, {{0, kRows - 1, 1, "=B1+A" + last}}},
      {"a cell reading sideways", false, false, {{0, 150, 1, "=C152+A151"}, {0, 151, 2, "=B153"}}},
      {"a volatile cell in the chain", false, false, {{0, 150, 1, "=B152+RAND()*0"}}},
      {"a function in the chain", false, false, {{0, 150, 1, "=SUM(B152,A151)"}}},
      {"iterative calculation", false, true, {}},
      // Half the pass reading nothing of it is left to the workers' levels.
      {"as many formulas reading nothing of the pass", false, false, {}, kRows},
      {"a few formulas reading nothing of the pass", true, false, {}, kRows / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fast = Side();
    general = Side();
    SetUp();
    for (Side* s : {&fast, &general}) s->wb.calc.iterative = c.iterative;
    // Downwards B{r} = B{r+1} + A{r}, the last row =A{r}; upwards
    // B{r} = B{r-1} + A{r}, the first row =A1.
    const bool up = std::string(c.name) == "a chain read upwards";
    for (uint32_t r = 0; r < kRows; ++r) {
      const std::string own = std::to_string(r + 1);
      put({0, r, 0, std::to_string(r % 7)});
      if (up) {
        put({0, r, 1, r == 0 ? "=A1" : "=B" + std::to_string(r) + "+A" + own});
      } else {
        put({0, r, 1, r + 1 < kRows ? "=B" + std::to_string(r + 2) + "+A" + own : "=A" + own});
      }
    }
    for (const Input& in : c.extra) put(in);
    for (uint32_t r = 0; r < c.independent; ++r) put({0, r, 4, "=$A$" + last + "*2"});
    recalculate_all("full recalculation");
    // The edit reaches every formula of the chain (and the second chain,
    // which reads A1 to A3).
    std::vector<Input> edits = {{0, up ? 0u : kRows - 1, 0, "11"}};
    if (std::string(c.name) == "two chains side by side") edits.push_back({0, 2, 0, "12"});
    for (const Input& in : edits) {
      const uint64_t before = row_order_cells_finished();
      edit(in, "edit of " + a1_name(in.row, in.col));
      const uint64_t taken = row_order_cells_finished() - before;
      EXPECT_EQ(taken, c.row_order ? fast.calc.last_eval_count : 0u) << a1_name(in.row, in.col);
      EXPECT_GT(fast.calc.last_eval_count, 2u);
    }
    if (HasFatalFailure()) return;
  }
}

TEST_F(PlainPaths, ChainsOfOneShapeInRowOrder) {
  // Chains read from a file hold one shape down their column: the row
  // order takes them stretch by stretch, and whatever a stretch meets that
  // is no plain number, or reads that wrap past the sheet's last row,
  // leaves those cells to the ways one cell takes. Each chain runs over
  // rows first..first + 299 of column B, over numbers in column A.
  struct Case {
    const char* name;
    uint32_t first;
    const char* shape;      // {k}: the row k rows from the cell's own (rows_of)
    const char* top;        // the chain's first (upwards) or last (downwards) cell
    bool down;
    std::vector<Input> extra;
    uint32_t wide = 0;  // columns of numbers right of B on every row
  };
  const uint32_t near_end = kMaxRow - 299;
  const Case cases[] = {
      {"running totals", 0, "=B{-1}+A{0}", "=A{0}", false, {}},
      {"a chain read downwards", 0, "=B{1}*2-A{0}", "=A{0}", true, {}},
      {"values of every kind met on the way",
       0,
       "=B{-1}+A{0}",
       "=A{0}",
       false,
       {{0, 40, 0, ""}, {0, 80, 0, "x"}, {0, 120, 0, "1E+308"}, {0, 121, 0, "1E+308"}, {0, 160, 1, "7"},
        {0, 200, 1, "=B200/0"}}},
      {"a fixed cell and another sheet's column", 0, "=B{-1}+$A$1-Two!A{0}", "=A{0}", false,
       {{1, 10, 0, "3"}, {1, 11, 0, "y"}}},
      {"reads wrapping past the last row", near_end, "=B{-1}+A{1}", "=A{0}", false, {}},
      {"downwards to the last row", near_end, "=B{1}+A{0}", "=A{0}", true, {}},
      // Many cells between one row's read and the next.
      {"running totals on a wide sheet", 0, "=B{-1}+A{0}", "=A{0}", false, {{0, 90, 0, "z"}}, 30},
      {"a chain read downwards on a wide sheet", 0, "=B{1}-A{0}", "=A{0}", true, {{0, 90, 0, ""}}, 30},
      // One operator between the cell before and a stored number, either
      // side, each operator: errors, overflow and negative zero on the way.
      {"the stored number first", 0, "=A{0}-B{-1}", "=A{0}", false, {{0, 255, 0, "x"}, {0, 256, 0, "2"}}},
      {"products through zero", 0, "=A{0}*B{-1}", "=-A{0}-1", false, {{0, 130, 0, "1E+300"}, {0, 131, 0, "1E+300"}}},
      {"quotients read downwards", 0, "=B{1}/A{0}", "=A{0}+1", true, {{0, 257, 0, "TRUE"}}},
      {"powers read downwards", 0, "=A{0}^B{1}", "=A{0}", true, {{0, 60, 1, "=1/0"}}},
      {"sums that overflow", 0, "=B{-1}+A{0}", "=A{0}", false, {{0, 20, 0, "1E+308"}, {0, 21, 0, "1E+308"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_again();
    FormulaShapes shapes;
    const uint32_t last = c.first + 299;
    for (uint32_t r = c.first;; ++r) {
      put({0, r, 0, std::to_string(r % 9)});
      const bool end = c.down ? r == last : r == c.first;
      put_from_file(r, rows_of(end ? c.top : c.shape, r + 1), shapes);
      if (r == last) break;
    }
    for (uint32_t r = c.first;; ++r) {
      put({1, r, 0, std::to_string(r % 5)});
      for (uint32_t k = 0; k < c.wide; ++k) put({0, r, 2 + k, std::to_string(k)});
      if (r == last) break;
    }
    for (const Input& in : c.extra) put({in.sheet, c.first + in.row, in.col, in.text});
    const uint64_t before = row_order_cells_finished();
    recalculate_all("full recalculation");
    EXPECT_GT(row_order_cells_finished() - before, 0u) << "the chain was not taken in row order";
    edit({0, c.down ? last : c.first, 0, "11"}, "edit of the chain's far end");
    if (HasFatalFailure()) return;
  }
}

TEST_F(PlainPaths, StretchesPastTheFirstCellsDecideTheRowOrderToo) {
  // Column B filled from a file, stretch by stretch of one shape each: the
  // row order takes the pass only when every read of the pass goes one way
  // along B and at least half the cells read it, whatever comes after the
  // first few hundred cells.
  struct Segment {
    uint32_t first;
    uint32_t last;
    const char* shape;  // {k}: the row k rows from the cell's own (rows_of)
  };
  struct Case {
    const char* name;
    bool row_order;
    std::vector<Segment> segments;
    std::vector<Input> extra;
  };
  const Case cases[] = {
      {"one long running total", true, {{0, 0, "=A{0}"}, {1, 999, "=B{-1}+A{0}"}}, {}},
      {"a long chain read downwards", true, {{0, 998, "=B{1}-A{0}"}, {999, 999, "=A{0}"}}, {}},
      {"reads up, then reads down", false,
       {{0, 0, "=A{0}"}, {1, 399, "=B{-1}+A{0}"}, {400, 798, "=B{1}+A{0}"}, {799, 799, "=A{0}"}}, {}},
      {"reads of another sheet's formulas far down", false,
       {{0, 0, "=A{0}"}, {1, 199, "=B{-1}+A{0}"}, {200, 699, "=B{-1}+Two!B{-200}"}},
       {{1, 450, 1, "=A1*2"}, {1, 451, 1, "=A2*2"}}},
      {"reads of its own cell far down", false,
       {{0, 0, "=A{0}"}, {1, 399, "=B{-1}+A{0}"}, {400, 499, "=B{0}+A{0}"}}, {}},
      {"reads that land on the column only part of the way", true,
       {{0, 0, "=A{0}"}, {1, 299, "=B{-1}+A{0}"}, {300, 599, "=B{-300}*A{0}"}}, {}},
      {"more cells reading nothing of the pass", false,
       {{0, 0, "=A{0}"}, {1, 399, "=B{-1}+A{0}"}, {400, 999, "=A{0}*2"}}, {}},
      {"fewer cells reading nothing of the pass", true,
       {{0, 0, "=A{0}"}, {1, 399, "=B{-1}+A{0}"}, {400, 599, "=A{0}*2"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_again();
    FormulaShapes shapes;
    uint32_t rows = 0;
    for (const Segment& seg : c.segments) {
      for (uint32_t r = seg.first; r <= seg.last; ++r) put_from_file(r, rows_of(seg.shape, r + 1), shapes);
      rows = std::max(rows, seg.last + 1);
    }
    for (uint32_t r = 0; r < rows; ++r) put({0, r, 0, std::to_string(r % 7 + 1)});
    for (const Input& in : c.extra) put(in);
    const uint64_t before = row_order_cells_finished();
    recalculate_all("full recalculation");
    EXPECT_EQ(row_order_cells_finished() - before > 0, c.row_order);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tavix
