/*
 * Checks that the graph recording which formula reads which cells answers its queries correctly:
 * who reads a cell or a range, what a formula reads, and everything reached from a set of changed
 * cells. Each test records references in a CalcState, either by parsing formula text or by
 * building FormulaRefs directly, then compacts the span indexes, and only then queries. Small
 * graphs are compared with lists written by hand. Larger and random ones are compared with a plain
 * scan of every recorded formula, repeated breadth first for closures. Results are sorted or
 * turned into sets first, so the order a query reports in is not tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sheet/calc/dependents.h"
#include "sheet/calc/graph_build.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// Keeps duplicates, so a comparison with an expected list also checks how many times a cell was
// reported.
std::vector<CellKey> sorted(std::vector<CellKey> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// GoogleTest builds a new fixture object for each test, so every test starts from an empty graph.
class DependentsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { install_default_formula_language(); }

  // Records `text` as the formula of a cell of sheet 0 and compacts.
  void set(std::string_view a1, std::string_view text) {
    // An empty workbook is enough because the formulas passed here name no sheets, tables or
    // defined names; their references all resolve to sheet 0.
    static const Workbook wb;
    auto tree = parse_formula(text);
    ASSERT_TRUE(tree.has_value()) << text;
    set_formula_dependencies(calc, cell_key(a1), collect_references(*tree, wb, 0));
    // Compacting after each formula lets a test query straight after any call. Tests that load
    // many formulas skip this helper and compact once at the end.
    compact_span_indexes(calc);
    auto ok = check_graph_invariants(calc);
    ASSERT_TRUE(ok.has_value()) << ok.error();
  }

  // May hold a formula more than once, when it reads the cell by several recorded ways.
  std::vector<CellKey> direct(std::string_view a1) {
    std::vector<CellKey> out;
    const CellKey k = cell_key(a1);
    direct_dependents(calc, k.sheet, k.row, k.col, out);
    return sorted(out);
  }

  std::vector<CellKey> in_range(const RangeRef& r, uint64_t sheet = 0) {
    std::vector<CellKey> out;
    range_dependents(calc, sheet, r, out);
    return sorted(out);
  }

  // Volatile cells are included by default, so a test about the seeds alone must pass Exclude.
  std::vector<CellKey> closure(std::vector<CellKey> seeds, VolatileCells v = VolatileCells::Include) {
    return sorted(dependent_closure(calc, seeds, v));
  }

  CalcState calc;
};

TEST_F(DependentsTest, DirectDependentsReportEveryWayACellIsRead) {
  set("B1", "A1+A1");
  set("C1", "SUM(A1:A2)+A1");
  set("D1", "SUM(A:A)");
  set("E1", "SUM(1:1)");
  // B1 once (one set membership); C1 twice (its set and column A's index).
  EXPECT_EQ(direct("A1"), (std::vector<CellKey>{
      cell_key("B1"), cell_key("C1"), cell_key("C1"), cell_key("D1"), cell_key("E1")}));
  // The last row of column A and, below, the last column of row 1: only the whole-column and the
  // whole-row reader reach that far.
  EXPECT_EQ(direct("A1048576"), std::vector<CellKey>{cell_key("D1")});
  EXPECT_EQ(direct("XFD1"), std::vector<CellKey>{cell_key("E1")});
  EXPECT_TRUE(direct("B2").empty());
  // Sheets that do not exist find nothing.
  std::vector<CellKey> none;
  direct_dependents(calc, 12345, 0, 0, none);
  EXPECT_TRUE(none.empty());

  // Unlike direct_dependents, the trace lists C1 once although two of its references cover A1.
  EXPECT_EQ(trace_dependents(calc, 0, 0, 0), (std::vector<CellKey>{
      cell_key("B1"), cell_key("C1"), cell_key("D1"), cell_key("E1")}));
}

TEST_F(DependentsTest, RangeDependents) {
  set("D1", "SUM(A:A)");
  set("F1", "B5*2");
  set("G1", "SUM(C3:BZ3)");  // 76 columns: an area span
  // A5:B5 meets D1 through column A and F1 through B5.
  EXPECT_EQ(in_range(RangeRef::from_corners(4, 0, 4, 1)), (std::vector<CellKey>{cell_key("D1"), cell_key("F1")}));
  // The same area with its corners swapped, B5:A5, must find the same readers.
  EXPECT_EQ(in_range(RangeRef{CellRef{4, 1}, CellRef{4, 0}}), (std::vector<CellKey>{cell_key("D1"), cell_key("F1")}));
  // BZ has column index 77, so a query starting there still touches G1's range, while one starting
  // at 78 just misses it.
  EXPECT_EQ(in_range(RangeRef::from_corners(2, 77, 2, 100)), std::vector<CellKey>{cell_key("G1")});
  EXPECT_TRUE(in_range(RangeRef::from_corners(2, 78, 9, 100)).empty());
  // A whole sheet: the graph's entries are walked, not 17 billion cells.
  EXPECT_EQ(in_range(RangeRef::whole_sheet()), (std::vector<CellKey>{cell_key("D1"), cell_key("F1"), cell_key("G1")}));
  EXPECT_TRUE(in_range(RangeRef::whole_sheet(), 1).empty());
}

TEST_F(DependentsTest, Precedents) {
  set("B1", "A1+A1");
  // Precedents keep a repeated reference: A1+A1 gives two equal ranges, not one.
  const std::vector<SheetRange> p = formula_precedents(calc, cell_key("B1"));
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0], (SheetRange{RangeRef::from_corners(0, 0, 0, 0), 0}));
  EXPECT_EQ(p[1], p[0]);
  EXPECT_TRUE(formula_precedents(calc, cell_key("A1")).empty());
}

TEST_F(DependentsTest, Closures) {
  set("A1", "B1+1");
  set("B1", "A1+1");  // a cycle
  set("C1", "7");      // read by nobody
  set("D1", "RAND()");
  set("E1", "D1*2");
  set("F1", "SUM(E:E)");
  set("G1", "Z9");

  // Each cell once, the volatile ones with what reads them.
  EXPECT_EQ(closure({cell_key("A1")}), (std::vector<CellKey>{
      cell_key("A1"), cell_key("B1"), cell_key("D1"), cell_key("E1"), cell_key("F1")}));
  // Repeated seeds, and a seed already reached from another, add nothing to the result.
  EXPECT_EQ(closure({cell_key("A1"), cell_key("A1"), cell_key("B1")}),
            (std::vector<CellKey>{cell_key("A1"), cell_key("B1"), cell_key("D1"), cell_key("E1"), cell_key("F1")}));
  // With no seeds at all, RAND's cell D1 still brings in E1, and F1 through column E.
  EXPECT_EQ(closure({}), (std::vector<CellKey>{cell_key("D1"), cell_key("E1"), cell_key("F1")}));
  // C1 reads nothing but has a recorded entry, so as a seed it belongs to the closure; the rest
  // comes from the volatile D1.
  EXPECT_EQ(closure({cell_key("C1")}), (std::vector<CellKey>{
      cell_key("C1"), cell_key("D1"), cell_key("E1"), cell_key("F1")}));
  // A constant seed is not itself in the closure, only what reads it.
  EXPECT_EQ(closure({cell_key("Z9")}, VolatileCells::Exclude), std::vector<CellKey>{cell_key("G1")});
  EXPECT_TRUE(closure({cell_key("Q5")}, VolatileCells::Exclude).empty());
  EXPECT_EQ(closure({cell_key("A1")}, VolatileCells::Exclude), (std::vector<CellKey>{cell_key("A1"), cell_key("B1")}));
}

TEST_F(DependentsTest, ClosureOfAMillionLongChain) {
  // B(i) reads B(i-1): no recursion may follow the chain.
  constexpr uint32_t kRows = 1000000;
  for (uint32_t r = 0; r < kRows; ++r) {
    FormulaRefs refs;
    // Row 0 gets an entry without ranges, which makes the top cell a formula and so part of its
    // own closure.
    if (r > 0) refs.ranges.push_back(SheetRange{RangeRef::from_corners(r - 1, 1, r - 1, 1), 0});
    set_formula_dependencies(calc, CellKey{0, r, 1}, std::move(refs));
  }
  compact_span_indexes(calc);
  const CellKey top{0, 0, 1};
  // The seed and its 999,999 direct and indirect readers make exactly kRows cells.
  EXPECT_EQ(dependent_closure(calc, std::span(&top, 1)).size(), kRows);
}

TEST_F(DependentsTest, ClosureAcrossManyColumnsAndTheSheetsEdges) {
  // A chain that zig-zags over 40 columns of two sheets, meeting each
  // column at its first and its last row, then again in between: every
  // cell once in the closure, however many columns the walk meets.
  std::vector<CellKey> chain;
  for (uint64_t sheet = 0; sheet < 2; ++sheet)
    for (uint32_t col = 0; col < 40; ++col)
      for (const uint32_t row : {kMaxRow, 0u, 70000u, 63u, 64u})
        chain.push_back(CellKey{sheet, row, col * 3 + uint32_t(sheet)});
  // Each cell reads the one before it, also across sheets: cell 200, the first on sheet 1, reads
  // cell 199 on sheet 0.
  for (size_t i = 0; i < chain.size(); ++i) {
    FormulaRefs refs;
    if (i > 0) {
      const CellKey& prev = chain[i - 1];
      refs.ranges.push_back(SheetRange{RangeRef::single(CellRef{prev.row, prev.col}), prev.sheet});
    }
    set_formula_dependencies(calc, chain[i], std::move(refs));
  }
  compact_span_indexes(calc);
  EXPECT_EQ(closure({chain.front()}, VolatileCells::Exclude), sorted(chain));
  // Of the 400 cells, mid is 200. Cell 201 is both a seed and a reader of 200, and 200 is given
  // twice, yet the closure is just cells 200 to 399, each once.
  const size_t mid = chain.size() / 2;
  EXPECT_EQ(closure({chain[mid], chain[mid + 1], chain[mid]}, VolatileCells::Exclude),
            sorted(std::vector<CellKey>(chain.begin() + std::ptrdiff_t(mid), chain.end())));
}

// Brute force over the recorded formulas: the formulas whose ranges touch
// a rectangle.
std::set<CellKey> touching(const CalcState& calc, uint64_t sheet, const RangeRef& r) {
  // A set, so a formula with several ranges touching the area counts once. Queries that may repeat
  // a formula have to be compared as sets.
  std::set<CellKey> out;
  for (const auto& slot : calc.formula_refs) {
    for (const SheetRange& s : slot.value.ranges) {
      if (s.sheet == sheet && RangeRef::intersect(s.range, r)) out.insert(slot.key);
    }
  }
  return out;
}

// Many seeds at once (looked up by runs of rows rather than cell by cell):
// whole-column readers, chains, areas and other sheets, seeds in runs with
// gaps, repeats and cells read by nothing. The closure is the brute-force
// one, walked from cell to cell.
TEST_F(DependentsTest, AClosureOfManySeedsIsTheOneWalkedCellByCell) {
  // Records ranges directly, which allows any sheet, and leaves compaction to the caller.
  const auto add = [&](const CellKey& cell, std::vector<SheetRange> ranges) {
    FormulaRefs refs;
    for (const SheetRange& r : ranges) refs.ranges.push_back(r);
    set_formula_dependencies(calc, cell, std::move(refs));
  };
  // Corners are zero-based and inclusive; the sheet is the one being read, not the one holding the
  // formula.
  const auto area = [](uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2, uint64_t sheet = 0) {
    return SheetRange{RangeRef::from_corners(r1, c1, r2, c2), sheet};
  };
  // These cells lie in the column they read, so each depends on all 300, itself included.
  for (uint32_t r = 0; r < 300; ++r) add({0, r, 0}, {area(0, 0, kMaxRow, 0)});  // =COUNTIF(A:A,...)
  // This chain runs upwards: a change to B151 reaches C151, then C150, and so on up to C1.
  for (uint32_t r = 0; r < 200; ++r) add({0, r, 2}, {area(r + 1, 2, r + 1, 2), area(r, 1, r, 1)});
  for (uint32_t r = 0; r < 100; ++r) add({0, r, 3}, {area(r, 1, r + 5, 2)});
  for (uint32_t r = 0; r < 100; ++r) add({1, r, 0}, {area(r * 3, 1, r * 3, 1)});
  add({1, 0, 5}, {area(0, 0, 9, 0, 1)});
  compact_span_indexes(calc);

  // A seed enters the result only if it has a recorded formula, but its readers always do. Queuing
  // a cell only on its first insertion ends the walk on cycles, and the set's order matches that
  // of sorted().
  const auto brute = [&](const std::vector<CellKey>& seeds) {
    std::set<CellKey> seen;
    std::deque<CellKey> todo;
    for (const CellKey& s : seeds) {
      if (calc.formula_refs.find(s) && seen.insert(s).second) todo.push_back(s);
      for (const CellKey& d : touching(calc, s.sheet, RangeRef::single(CellRef{s.row, s.col})))
        if (seen.insert(d).second) todo.push_back(d);
    }
    while (!todo.empty()) {
      const CellKey x = todo.front();
      todo.pop_front();
      for (const CellKey& d : touching(calc, x.sheet, RangeRef::single(CellRef{x.row, x.col})))
        if (seen.insert(d).second) todo.push_back(d);
    }
    return std::vector<CellKey>(seen.begin(), seen.end());
  };
  struct Case {
    const char* name;
    std::vector<CellKey> seeds;
  };
  std::vector<Case> cases(4);
  cases[0].name = "a run of constants read by chains and areas";
  for (uint32_t r = 150; r < 260; ++r) cases[0].seeds.push_back({0, r, 1});
  cases[1].name = "runs with gaps and repeats, two columns";
  // Stepping by 2 after each multiple of 7 leaves out rows 1, 8, 15 and so on, which breaks the
  // seeds into short runs. Column B goes up while column D goes down.
  for (uint32_t r = 0; r < 90; r += (r % 7 == 0 ? 2 : 1)) {
    cases[1].seeds.push_back({0, 100 + r, 1});
    cases[1].seeds.push_back({0, 250 - r, 3});
  }
  cases[1].seeds.push_back({0, 100, 1});
  cases[2].name = "the whole-column readers themselves";
  // Seeds in descending order, each one also a reader of all the others.
  for (uint32_t r = 0; r < 300; ++r) cases[2].seeds.push_back({0, 299 - r, 0});
  cases[3].name = "another sheet's readers and cells nobody reads";
  for (uint32_t r = 0; r < 80; ++r) {
    cases[3].seeds.push_back({1, r, 0});
    cases[3].seeds.push_back({0, 400 + r, 9});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(closure(c.seeds, VolatileCells::Exclude), brute(c.seeds));
    const std::vector<CellKey> whole = dependent_closure(calc, c.seeds, VolatileCells::Exclude);
    EXPECT_EQ(std::set<CellKey>(whole.begin(), whole.end()).size(), whole.size()) << "a cell twice";
  }
}

// Random formulas reading cells, narrow and wide ranges on two sheets,
// edited and removed in batches; after every batch the graph must be sound
// and every query must agree with brute force.
TEST_F(DependentsTest, QueriesMatchBruteForceUnderChurn) {
  // A fixed seed, so a failing batch comes up again when the same build is rerun.
  std::mt19937 rng(99);
  auto random_range = [&]() -> SheetRange {
    const uint64_t sheet = rng() % 2;
    const uint32_t r = rng() % 40;
    const uint32_t c = rng() % 40;
    switch (rng() % 5) {
      case 0: return {RangeRef::from_corners(r, c, r, c), sheet};
      case 1: return {RangeRef::from_corners(r, c, r + rng() % 30, c + rng() % 5), sheet};
      // From 65 to 164 columns wide, against at most 5 in the case above.
      case 2: return {RangeRef::from_corners(r, c, r + rng() % 10, c + 64 + rng() % 100), sheet};
      case 3: return {RangeRef::whole_columns(c, c + rng() % 3), sheet};
      default: return {RangeRef::whole_rows(r, r + rng() % 3), sheet};
    }
  };
  for (int batch = 0; batch < 60; ++batch) {
    for (int edit = 0; edit < 25; ++edit) {
      const CellKey cell{rng() % 2, uint32_t(rng() % 40), uint32_t(rng() % 40)};
      // About a quarter of the edits remove, often from a cell that has no formula, which must
      // leave the graph sound.
      if (rng() % 4 == 0) {
        remove_formula_dependencies(calc, cell);
        continue;
      }
      FormulaRefs refs;
      // Zero to three ranges; with none the cell is still recorded as a formula.
      for (uint32_t n = rng() % 4; n > 0; --n) refs.ranges.push_back(random_range());
      refs.is_volatile = rng() % 15 == 0;
      set_formula_dependencies(calc, cell, std::move(refs));
    }
    compact_span_indexes(calc);
    auto ok = check_graph_invariants(calc);
    ASSERT_TRUE(ok.has_value()) << ok.error();

    for (int q = 0; q < 20; ++q) {
      const uint64_t sheet = rng() % 2;
      // Goes beyond the 40 by 40 block that holds the formulas, because the ranges they read
      // extend further down and right.
      const CellRef c{uint32_t(rng() % 60), uint32_t(rng() % 200)};
      std::vector<CellKey> got;
      direct_dependents(calc, sheet, c.row, c.col, got);
      const std::set<CellKey> want = touching(calc, sheet, RangeRef::single(c));
      ASSERT_EQ(std::set<CellKey>(got.begin(), got.end()), want);

      RangeRef area = RangeRef::from_corners(rng() % 60, rng() % 200, rng() % 60, rng() % 200);
      if (q % 5 == 0) area = RangeRef::whole_columns(c.col, c.col + 70);
      // Overrides the whole-column area when q is 0, which is a multiple of both 5 and 7.
      if (q % 7 == 0) area = RangeRef::whole_sheet();
      got.clear();
      range_dependents(calc, sheet, area, got);
      ASSERT_EQ(std::set<CellKey>(got.begin(), got.end()), touching(calc, sheet, area));
    }

    // The closure of a few seeds, by brute force breadth-first search.
    std::vector<CellKey> seeds;
    for (int s = 0; s < 3; ++s) seeds.push_back(CellKey{rng() % 2, uint32_t(rng() % 40), uint32_t(rng() % 40)});
    std::set<CellKey> want;
    std::deque<CellKey> queue;
    // The result set doubles as the visited mark, so each cell is expanded once even in a cycle.
    auto reach = [&](const CellKey& k) {
      if (want.insert(k).second) queue.push_back(k);
    };
    for (const CellKey& s : seeds) {
      if (calc.formula_refs.contains(s)) reach(s);
      for (const CellKey& d : touching(calc, s.sheet, RangeRef::single(CellRef{s.row, s.col}))) reach(d);
    }
    // Volatile cells start the search too, since dependent_closure is called below without
    // excluding them.
    for (const auto& slot : calc.volatile_cells) reach(slot.key);
    while (!queue.empty()) {
      const CellKey x = queue.front();
      queue.pop_front();
      for (const CellKey& d : touching(calc, x.sheet, RangeRef::single(CellRef{x.row, x.col}))) reach(d);
    }
    const std::vector<CellKey> got = dependent_closure(calc, seeds);
    // Sizes are compared first because turning the result into a set would hide a cell reported
    // twice.
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(std::set<CellKey>(got.begin(), got.end()), want);
  }
}

}  // namespace
}  // namespace tavix
