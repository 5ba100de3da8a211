#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/calc/dependents.h"
#include "sheet/calc/graph_build.h"
#include "sheet/calc/tests/on_workers.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/model/formula_shapes.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// "2!B1:C3": sheet position and the range in A1 form.
std::string show(const SheetRange& r) { return std::to_string(r.sheet) + "!" + r.range.to_a1(); }

std::vector<std::string> show_all(const RefRanges& ranges) {
  std::vector<std::string> out;
  for (const SheetRange& r : ranges) out.push_back(show(r));
  return out;
}

// Sheets named S1, S2, ... (positions 0, 1, ...).
Workbook book(size_t sheets) {
  Workbook wb;
  wb.sheets.clear();
  for (size_t i = 1; i <= sheets; ++i) wb.sheets.push_back(Shared<Sheet>::make("S" + std::to_string(i)));
  return wb;
}

void put(Workbook& wb, uint64_t sheet, std::string_view a1, std::string_view input) {
  const CellRef c = *parse_cell_ref(a1);
  if (!input.empty() && input[0] == '=') {
    wb.sheet_mut(sheet)->cells.put(c.row, c.col, Cell::from_formula(Formula::parse_input(input)));
  } else {
    wb.sheet_mut(sheet)->put_value(c.row, c.col, Value::number(std::stod(std::string(input))));
  }
}

// The graph of cells recorded one at a time, as edits leave it: one record
// per formula cell and no runs. What a build answers must be what this
// answers.
void record_per_cell(CalcState& calc, const Workbook& wb) {
  for (uint64_t s = 0; s < wb.sheets.size(); ++s) {
    for (const CellEntry e : wb.sheets[size_t(s)]->cells.iter_range(RangeRef{{0, 0}, {kMaxRow, kMaxCol}}))
      if (e.cell.formula) update_formula_dependencies(calc, wb, CellKey{s, e.row, e.col});
  }
  compact_span_indexes(calc);
}

class GraphBuildTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { install_default_formula_language(); }

  // What a formula in S1 (position 0) of a four-sheet book reads.
  static FormulaRefs refs_of(std::string_view text) {
    static const Workbook wb = book(4);
    auto tree = parse_formula(text);
    EXPECT_TRUE(tree.has_value()) << text;
    if (!tree) return {};
    return collect_references(*tree, wb, 0);
  }

  static void expect_sound(const CalcState& calc, GraphCheck mode = GraphCheck::Compacted) {
    auto ok = check_graph_invariants(calc, mode);
    EXPECT_TRUE(ok.has_value()) << ok.error();
  }

  // The graphs of the same formulas built three ways: `runs` from the
  // shared-shape book, `typed` from the other, and `plain` (a record per
  // cell) of the other; the first two checked.
  static void build_three(const Workbook& shared, const Workbook& own, CalcState& runs, CalcState& typed,
                          CalcState& plain) {
    build_dependencies(runs, shared);
    build_dependencies(typed, own);
    record_per_cell(plain, own);
    expect_sound(runs);
    expect_sound(typed);
  }

  // Writes `input` at a cell of the first sheet of both books ("" empties
  // it) and updates the graphs: `runs` of the shared-shape book, `typed`
  // and `plain` (a record per cell) of the other; all three compacted, the
  // first two checked.
  static void change_in_both(Workbook& shared, Workbook& own, CalcState& runs, CalcState& typed, CalcState& plain,
                             uint32_t row, uint32_t col, std::string_view input) {
    const CellKey k{0, row, col};
    for (Workbook* wb : {&shared, &own}) {
      if (input.empty()) {
        wb->sheet_mut(0)->cells.remove(row, col);
      } else {
        put(*wb, 0, CellRef{row, col}.to_a1(), input);
      }
    }
    update_formula_dependencies(runs, shared, k);
    update_formula_dependencies(typed, own, k);
    update_formula_dependencies(plain, own, k);
    compact_span_indexes(runs);
    compact_span_indexes(typed);
    compact_span_indexes(plain);
    expect_sound(runs);
    expect_sound(typed);
  }
};

TEST_F(GraphBuildTest, CollectsTheRangesAFormulaReads) {
  struct Case {
    std::string_view formula;
    std::vector<std::string> ranges;  // in walk order
    bool is_volatile;
  };
  const Case cases[] = {
      {"A1+A1", {"0!A1", "0!A1"}, false},
      {"SUM(A1:C10)", {"0!A1:C10"}, false},
      {"SUM(C10:A1)", {"0!A1:C10"}, false},
      {"SUM(A:A)+SUM(2:3)", {"0!A:A", "0!2:3"}, false},
      // 3-D references, either order of the two sheets; a missing sheet
      // anywhere in the reference gives nothing.
      {"SUM(S2:S4!A1)", {"1!A1", "2!A1", "3!A1"}, false},
      {"SUM(S4:S2!A1)", {"1!A1", "2!A1", "3!A1"}, false},
      {"SUM(Sheet9:S2!A1)", {}, false},
      {"Missing!A1", {}, false},
      {"s3!B2*2", {"2!B2"}, false},
      // Reads that cannot be known before evaluation.
      {"NOW()+A1", {"0!A1"}, true},
      {"RAND()", {}, true},
      {"OFFSET(A1,1,1)", {"0!A1"}, true},
      {"Total*2", {}, true},
      {"SUM(Sales[Amount])", {}, true},
      {"FOO(1)", {}, true},
      {"_xludf.MYFN(A1)", {"0!A1"}, true},
      // Forms the evaluator handles itself are not unknown functions.
      {"IF(A1,B1:C2,1)", {"0!A1", "0!B1:C2"}, false},
      {"IFERROR(INDEX(A:A,2),0)", {"0!A:A"}, false},
      // SUMIF and AVERAGEIF read their sum range at the criteria's shape.
      {"SUMIF(A1:A10,1,C1)", {"0!C1:C10", "0!A1:A10", "0!C1"}, false},
      {"SUMIF(A1:A10,1,C5:C6)", {"0!C5:C14", "0!A1:A10", "0!C5:C6"}, false},
      {"AVERAGEIF(A1:B3,1,S2!D1048575)", {"1!D1048575:E1048576", "0!A1:B3", "1!D1048575"}, false},
      {"SUMIF(A1:A10,1,INDEX(C:C,1))", {"0!A1:A10", "0!C:C"}, true},
      {"SUMIF(A1:A10,1)", {"0!A1:A10"}, false},
      {"SUMIF(A1:A10,1,)", {"0!A1:A10"}, false},
      {"SUMIF(A1:A10,1,\"x\")", {"0!A1:A10"}, false},
      // A `:` over a computed reference adds the rectangle covering both
      // sides, per sheet, where the walk meets it.
      {"SUM(A1:INDEX(B:B,5))", {"0!A:B", "0!A1", "0!B:B"}, false},
      {"SUM((A1):B2)", {"0!A1:B2", "0!A1", "0!B2"}, false},
      {"SUM(S2!C3:INDEX(S3!B:B,5))", {"1!C3", "2!B:B", "1!C3", "2!B:B"}, false},
      {"SUM(A1:INDEX(B:B,5):D4)", {"0!A:D", "0!A:B", "0!A1", "0!B:B", "0!D4"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const FormulaRefs refs = refs_of(c.formula);
    EXPECT_EQ(show_all(refs.ranges), c.ranges);
    EXPECT_EQ(refs.is_volatile, c.is_volatile);
  }
}

TEST_F(GraphBuildTest, CollectsFromTreesOfAnyDepth) {
  // Left spines far deeper than any thread stack could follow.
  std::string sum = "A1";
  for (int i = 0; i < 200000; ++i) sum += "+A1";
  EXPECT_EQ(refs_of(sum).ranges.size(), 200001u);

  std::string chain = "SUM(A1";
  for (int i = 0; i < 50000; ++i) chain += ":INDEX(B:B,1)";
  chain += ")";
  const FormulaRefs refs = refs_of(chain);
  // One bounding rectangle per `:`, then A1, then B:B once per INDEX.
  ASSERT_EQ(refs.ranges.size(), 50000u + 1 + 50000u);
  EXPECT_EQ(show(refs.ranges[0]), "0!A:B");
  EXPECT_EQ(show(refs.ranges[50000]), "0!A1");
}

TEST_F(GraphBuildTest, SplitsRangesByWidth) {
  const std::vector<SheetRange> ranges = {
      {RangeRef::from_corners(0, 0, 0, 0), 0},           // A1
      {RangeRef::from_corners(0, 0, 0, 0), 0},           // A1 again
      {RangeRef::from_corners(1, 1, 1, 64), 0},          // B2:BM2, 64 columns
      {RangeRef::from_corners(1, 1, 1, 65), 0},          // B2:BN2, 65 columns
      {RangeRef::whole_columns(0, 0), 0},                // A:A
      {RangeRef::whole_rows(0, 0), 1},                   // 1:1 on sheet 1
      {RangeRef{CellRef{9, 2}, CellRef{0, 0}}, 0},       // corners swapped: A1:C10
  };
  const ClassifiedRefs split = classify_references(ranges);
  ASSERT_EQ(split.cells.size(), 1u);
  EXPECT_EQ(split.cells[0], (CellKey{0, 0, 0}));
  // A:A, A1:C10 (3), B2:BM2 (64); sorted, so column A first.
  ASSERT_EQ(split.column_spans.size(), 1u + 3u + 64u);
  EXPECT_EQ(split.column_spans[0], (SheetColumnSpan{0, 0, 0, 9}));
  EXPECT_EQ(split.column_spans[1], (SheetColumnSpan{0, 0, 0, kMaxRow}));
  EXPECT_EQ(split.column_spans.back(), (SheetColumnSpan{0, 64, 1, 1}));
  ASSERT_EQ(split.areas.size(), 2u);
  EXPECT_EQ(show(split.areas[0]), "0!B2:BN2");
  EXPECT_EQ(show(split.areas[1]), "1!1:1");
}

TEST_F(GraphBuildTest, RecordsEachReadOnceAndForgetsItWhole) {
  CalcState calc;
  const CellKey b1 = cell_key("B1", 0);
  set_formula_dependencies(calc, b1, refs_of("A1+A1+A1+SUM(A:A)+SUM(1:1)+SUM(B2:BM2)"));
  EXPECT_TRUE(check_graph_invariants(calc, GraphCheck::Any).has_value());
  EXPECT_EQ(calc.dirty_columns.size(), 65u);  // A, then B..BM
  EXPECT_EQ(calc.dirty_sheets.size(), 1u);
  compact_span_indexes(calc);
  expect_sound(calc);

  ASSERT_NE(calc.cell_dependents.find(cell_key("A1", 0)), nullptr);
  EXPECT_EQ(calc.cell_dependents.find(cell_key("A1", 0))->size(), 1u);
  EXPECT_EQ(calc.formula_refs.find(b1)->ranges.size(), 6u);  // A1 three times, as collected
  const auto* column_a = calc.column_spans.find(ColumnKey{0, 0});
  ASSERT_NE(column_a, nullptr);
  EXPECT_EQ(column_a->live_count(), 1u);
  EXPECT_EQ(*column_a->pending.begin(), (ColumnSpan{0, kMaxRow, b1}));
  const auto* area = calc.area_spans.find(0);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(*area->pending.begin(), (AreaSpan{0, 0, 0, kMaxCol, b1}));

  // Setting the same formula again changes nothing.
  set_formula_dependencies(calc, b1, refs_of("A1+A1+A1+SUM(A:A)+SUM(1:1)+SUM(B2:BM2)"));
  compact_span_indexes(calc);
  expect_sound(calc);
  EXPECT_EQ(calc.cell_dependents.size(), 1u);
  EXPECT_EQ(calc.column_spans.size(), 65u);

  // Removed: the cell entries go at once, the indexes at the compaction.
  remove_formula_dependencies(calc, b1);
  EXPECT_TRUE(calc.cell_dependents.empty());
  EXPECT_EQ(calc.column_spans.size(), 65u);
  EXPECT_TRUE(check_graph_invariants(calc, GraphCheck::Any).has_value());
  compact_span_indexes(calc);
  expect_sound(calc);
  EXPECT_TRUE(calc.formula_refs.empty());
  EXPECT_TRUE(calc.column_spans.empty());
  EXPECT_TRUE(calc.area_spans.empty());
  EXPECT_TRUE(calc.volatile_cells.empty());

  // Removing a cell that is no formula cell is harmless.
  remove_formula_dependencies(calc, b1);
  EXPECT_TRUE(calc.dirty_columns.empty());
}

TEST_F(GraphBuildTest, ReplacingAFormulaMovesItsSpan) {
  CalcState calc;
  const CellKey b1 = cell_key("B1", 0);
  set_formula_dependencies(calc, b1, refs_of("SUM(A1:A10)"));
  compact_span_indexes(calc);
  set_formula_dependencies(calc, b1, refs_of("SUM(A1:A20)"));
  compact_span_indexes(calc);
  expect_sound(calc);
  std::vector<CellKey> out;
  direct_dependents(calc, 0, 14, 0, out);
  EXPECT_EQ(out, std::vector<CellKey>{b1});
  out.clear();
  direct_dependents(calc, 0, 24, 0, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(GraphBuildTest, VolatileCellsFollowTheirFormulas) {
  CalcState calc;
  const CellKey c1 = cell_key("C1", 0);
  set_formula_dependencies(calc, c1, refs_of("NOW()+A1"));
  EXPECT_TRUE(calc.volatile_cells.contains(c1));
  set_formula_dependencies(calc, c1, refs_of("A1*2"));
  EXPECT_FALSE(calc.volatile_cells.contains(c1));
  set_formula_dependencies(calc, c1, refs_of("Total*2"));
  remove_formula_dependencies(calc, c1);
  EXPECT_TRUE(calc.volatile_cells.empty());
  compact_span_indexes(calc);
  expect_sound(calc);
}

TEST_F(GraphBuildTest, BuildRecordsEveryParsedFormula) {
  Workbook wb = book(3);
  put(wb, 0, "A1", "1");
  put(wb, 0, "B1", "=A1*2");
  put(wb, 0, "B2", "=SUM(A1:A100)+S2!C3");
  put(wb, 1, "D4", "=S1!B1+RAND()");
  // A formula whose text does not parse is no formula cell.
  wb.sheet_mut(2)->cells.put(0, 0, Cell::from_formula(Formula::from_text("SUM(")));
  // A formula read from a file without a tree is parsed once here.
  wb.sheet_mut(2)->cells.put(1, 0, Cell::from_formula(Formula::from_text("S1!A1+1")));

  CalcState calc;
  calc.random_state = 42;
  calc.last_eval_count = 7;
  calc.circular_cells.push_back(cell_key("Z9", 0));
  set_formula_dependencies(calc, cell_key("Q1", 0), refs_of("A1"));  // stale: must go
  build_dependencies(calc, wb);
  expect_sound(calc);

  EXPECT_EQ(calc.formula_refs.size(), 4u);
  EXPECT_FALSE(calc.formula_refs.contains(cell_key("Q1", 0)));
  EXPECT_FALSE(calc.formula_refs.contains(cell_key("A1", 2)));
  EXPECT_TRUE(calc.formula_refs.contains(cell_key("A2", 2)));
  EXPECT_EQ(trace_dependents(calc, 0, 0, 0), (std::vector<CellKey>{
      cell_key("B1", 0), cell_key("B2", 0), cell_key("A2", 2)}));
  EXPECT_EQ(trace_dependents(calc, 1, 2, 2), std::vector<CellKey>{cell_key("B2", 0)});
  EXPECT_EQ(trace_dependents(calc, 0, 0, 1), std::vector<CellKey>{cell_key("D4", 1)});
  EXPECT_TRUE(calc.volatile_cells.contains(cell_key("D4", 1)));
  // Kept across the rebuild.
  EXPECT_EQ(calc.random_state, 42u);
  EXPECT_EQ(calc.last_eval_count, 7u);
  EXPECT_EQ(calc.circular_cells.size(), 1u);

  // A sheet inserted in front: after the rebuild every formula sits one
  // position further on, and so do the cells it reads.
  wb.sheets.insert(wb.sheets.begin(), Shared<Sheet>::make("S0"));
  build_dependencies(calc, wb);
  expect_sound(calc);
  EXPECT_TRUE(calc.formula_refs.contains(cell_key("B1", 1)));
  EXPECT_FALSE(calc.formula_refs.contains(cell_key("B1", 0)));
  EXPECT_EQ(trace_dependents(calc, 2, 2, 2), std::vector<CellKey>{cell_key("B2", 1)});
}

// The build walks the formulas with cursors running up to 24 formula cells
// ahead of it (to prefetch) and can gather the first pass of a full
// recalculation on the way: whatever the number and spread of the formulas,
// the gathered cells are exactly the graph's formula cells in ascending
// order, each with its own tree, and a tree parsed for a record that caches
// none is held for the pass.
TEST_F(GraphBuildTest, BuildGathersTheFirstPassInKeyOrder) {
  for (const uint32_t formulas : {0u, 1u, 7u, 23u, 24u, 25u, 31u, 200u}) {
    SCOPED_TRACE(formulas);
    Workbook wb = book(4);  // S2 stays empty
    size_t uncached = 0;
    for (uint32_t i = 0; i < formulas; ++i) {
      // Across bands (rows 0, 63, 64, ... far apart), two columns, two sheets.
      const uint64_t sheet = i % 3 == 0 ? 2 : 0;
      const uint32_t row = (i * 37) % 5 == 0 ? i * 4099 : i * 61;
      const uint32_t col = i % 2;
      Sheet& s = *wb.sheet_mut(size_t(sheet));
      if (i % 11 == 5) {
        s.cells.put(row, col, Cell::from_formula(Formula::from_text("1+")));  // does not parse: no formula cell
      } else if (i % 7 == 3) {
        s.cells.put(row, col, Cell::from_formula(Formula::from_text("D1+1")));  // no cached tree
        ++uncached;
      } else {
        s.cells.put(row, col, Cell::from_formula(Formula::parse_input("=C" + std::to_string(row + 1) + "*2")));
      }
      s.put_value(row + 1, 5, Value::number(i));  // a plain cell between formulas
    }

    CalcState calc;
    GatheredPass pass;
    build_dependencies(calc, wb, pass);
    expect_sound(calc);
    std::vector<CellKey> graph_keys;
    for (const auto& slot : calc.formula_refs) graph_keys.push_back(slot.key);
    std::sort(graph_keys.begin(), graph_keys.end());
    std::vector<CellKey> gathered;
    for (const PassCell& pc : pass.cells.all()) {
      const CellKey key = pass.cells.key(pc);
      gathered.push_back(key);
      const CellPtr cell = wb.sheets[size_t(key.sheet)]->cell_at(key.row, key.col);
      ASSERT_TRUE(cell && cell->formula);
      ASSERT_NE(pass.cells.root(pc), nullptr);
      if (const FormulaTree* cached = cell->formula->cached_tree()) {
        EXPECT_EQ(pass.cells.root(pc), formula_expr(cached));
      }
      CellRef anchor;
      if (const FormulaTree* shape = formula_shape(*cell->formula, anchor); shape && !cell->formula->cached_tree()) {
        EXPECT_EQ(pass.cells.root(pc), formula_expr(shape));
        EXPECT_EQ(pass.cells.anchor(pc), anchor);
      }
      EXPECT_EQ(pc.state, PassState::Waiting);
    }
    EXPECT_EQ(gathered, graph_keys);
    EXPECT_EQ(pass.held.size(), uncached);

    // The same graph as a build that gathers nothing.
    CalcState plain;
    build_dependencies(plain, wb);
    EXPECT_EQ(plain.formula_refs.size(), calc.formula_refs.size());
    for (const auto& slot : plain.formula_refs) {
      const FormulaRefs* mine = calc.formula_refs.find(slot.key);
      ASSERT_NE(mine, nullptr);
      EXPECT_EQ(*mine, slot.value);
    }
  }
}

TEST_F(GraphBuildTest, UpdateFollowsTheCell) {
  Workbook wb = book(1);
  CalcState calc;
  put(wb, 0, "B1", "=A1");
  EXPECT_TRUE(update_formula_dependencies(calc, wb, cell_key("B1", 0)));
  put(wb, 0, "B1", "5");
  EXPECT_FALSE(update_formula_dependencies(calc, wb, cell_key("B1", 0)));
  EXPECT_FALSE(update_formula_dependencies(calc, wb, cell_key("B1", 9)));  // no such sheet
  wb.sheet_mut(0)->cells.put(0, 1, Cell::from_formula(Formula::from_text("1+")));
  EXPECT_FALSE(update_formula_dependencies(calc, wb, cell_key("B1", 0)));
  compact_span_indexes(calc);
  expect_sound(calc);
  EXPECT_TRUE(calc.formula_refs.empty());
  EXPECT_TRUE(calc.cell_dependents.empty());
}

TEST_F(GraphBuildTest, BuildsALongRunningTotal) {
  // Each formula reads the one above: the build and the closure must not
  // follow the chain on the thread's stack.
  constexpr uint32_t kRows = 200000;
  Workbook wb = book(1);
  Sheet& sheet = *wb.sheet_mut(0);
  const Formula first = Formula::parse_input("=A1");
  sheet.cells.put(0, 1, Cell::from_formula(first));
  for (uint32_t r = 1; r < kRows; ++r) {
    const std::string row = std::to_string(r + 1);
    sheet.cells.put(r, 1, Cell::from_formula(Formula::parse_input("=B" + std::to_string(r) + "+A" + row)));
  }
  CalcState calc;
  build_dependencies(calc, wb);
  EXPECT_EQ(formula_cell_count(calc), kRows);
  const CellKey a1 = cell_key("A1", 0);
  EXPECT_EQ(dependent_closure(calc, std::span(&a1, 1)).size(), kRows);
  const CellKey last_a{0, kRows - 1, 0};
  const std::vector<CellKey> one = {CellKey{0, kRows - 1, 1}};
  EXPECT_EQ(dependent_closure(calc, std::span(&last_a, 1)), one);
}

// Every answer the graph gives about the cells of the block (sheets x rows
// x columns), `built` against `plain`: formula cells, direct dependents,
// precedents, the dependents of a few ranges, the closure from every
// cell and the list of formula cells.
void expect_same_answers(const CalcState& built, const CalcState& plain, uint64_t sheets, uint32_t rows,
                         uint32_t cols, const std::string& when) {
  SCOPED_TRACE(when);
  auto sorted = [](std::vector<CellKey> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  auto shown = [](const std::vector<SheetRange>& v) {
    std::vector<std::string> out;
    for (const SheetRange& r : v) out.push_back(show(r));
    return out;
  };
  EXPECT_EQ(formula_cell_count(built), formula_cell_count(plain));
  for (uint64_t sheet = 0; sheet < sheets; ++sheet) {
    for (uint32_t row = 0; row < rows; ++row) {
      for (uint32_t col = 0; col < cols; ++col) {
        const CellKey k{sheet, row, col};
        SCOPED_TRACE((std::to_string(sheet) + "!" + CellRef{row, col}.to_a1()));
        EXPECT_EQ(is_formula_cell(built, k), is_formula_cell(plain, k));
        EXPECT_EQ(trace_dependents(built, sheet, row, col), trace_dependents(plain, sheet, row, col));
        EXPECT_EQ(shown(formula_precedents(built, k)), shown(formula_precedents(plain, k)));
        EXPECT_EQ(sorted(dependent_closure(built, std::span(&k, 1))), sorted(dependent_closure(plain, std::span(&k, 1))));
      }
    }
    for (const RangeRef r : {RangeRef{{0, 0}, {rows, 1}}, RangeRef{{6, 0}, {6, 0}}, RangeRef{{4, 0}, {12, 9}},
                             RangeRef{{5, 0}, {9, 9}}, RangeRef{{9, 2}, {30, 5}}, RangeRef{{0, 0}, {kMaxRow, kMaxCol}}}) {
      std::vector<CellKey> a, b;
      range_dependents(built, sheet, r, a);
      range_dependents(plain, sheet, r, b);
      EXPECT_EQ(sorted(a), sorted(b)) << r.to_a1();
    }
  }
  std::vector<CellKey> all_built, all_plain;
  for_each_formula_cell(built, [&](const CellKey& k) { all_built.push_back(k); });
  for_each_formula_cell(plain, [&](const CellKey& k) { all_plain.push_back(k); });
  EXPECT_EQ(sorted(all_built), sorted(all_plain));
}

// Columns of formulas read from a file share shapes and are kept as runs,
// and so are columns of formulas typed one by one (a tree each) that read
// the same way; every answer of the graph is the one a record per cell
// gives, before and after cells of the runs change.
TEST_F(GraphBuildTest, RunsOfASharedShapeAnswerAsOneRecordPerCell) {
  constexpr uint32_t kRows = 40;
  // Column by column (B onwards) for row i: runs that form (moved single
  // cells, a repeat, another sheet, a chain read downwards, a window) and
  // formulas that must not form one (absolute and mixed rows, volatile).
  auto text = [](uint32_t col, uint32_t i) -> std::string {
    const std::string r = std::to_string(i), up = std::to_string(i > 1 ? i - 1 : 1), down = std::to_string(i + 1);
    switch (col) {
      case 1: return "A" + r + "*2+1";
      case 2: return i == 1 ? "A1" : "C" + up + "+A" + r;
      case 3: return i == kRows ? "A" + r : "D" + down + "+B" + r;
      case 4: return "A" + r + "+A" + r + "+S2!B" + r;
      case 5: return "$A$1+A$2*A" + r;
      case 6: return "SUM(A" + r + ":A" + down + ")";
      case 7: return i % 7 == 0 ? "RAND()+A" + r : "A" + r + "-1";
      default: return i % 10 == 0 ? "1+" : "B" + r + "/2";  // a break that does not parse
    }
  };
  constexpr uint32_t kCols = 9;
  Workbook shared = book(2), own = book(2);
  FormulaShapes shapes;
  for (uint32_t i = 1; i <= kRows; ++i) {
    for (Workbook* wb : {&shared, &own}) {
      wb->sheet_mut(0)->put_value(i - 1, 0, Value::number(i));
      wb->sheet_mut(1)->put_value(i - 1, 1, Value::number(2 * i));
    }
    for (uint32_t col = 1; col < kCols; ++col) {
      const CellRef at{i - 1, col};
      shared.sheet_mut(0)->cells.put(at.row, at.col, Cell::from_formula(formula_from_file(text(col, i), at, &shapes)));
      own.sheet_mut(0)->cells.put(at.row, at.col, Cell::from_formula(formula_from_file(text(col, i))));
    }
  }

  CalcState runs, typed, plain;
  build_three(shared, own, runs, typed, plain);
  ASSERT_GT(runs.run_cells, 4 * (kRows - 2));  // B, C, D and E at least
  ASSERT_GT(typed.run_cells, 4 * (kRows - 2));
  EXPECT_EQ(plain.run_cells, 0u);

  auto same_answers = [&](const std::string& when) {
    expect_same_answers(runs, plain, 2, kRows + 2, kCols + 1, "shared shapes, " + when);
    expect_same_answers(typed, plain, 2, kRows + 2, kCols + 1, "a tree per cell, " + when);
  };
  same_answers("after the build");

  // Cells inside, at the ends of and just past runs change: each gets its
  // own record (or none) and the rest of its run stays.
  struct Change {
    uint32_t row, col;
    std::string_view input;
  };
  const Change changes[] = {{10, 1, "=A11*3"}, {0, 1, "7"}, {kRows - 1, 1, "=A1"}, {11, 1, "=A12*2+1"},
                            {20, 3, "5"},     {21, 3, "=D23+B22"}, {5, 2, "=A1"}, {kRows, 1, "=A1"}};
  for (const Change& c : changes) {
    change_in_both(shared, own, runs, typed, plain, c.row, c.col, c.input);
    same_answers("after changing " + CellRef{c.row, c.col}.to_a1());
  }
}


// Columns of one shape down to the sheet's last row, read where they were
// anchored: reads above, beside, in single-cell areas, on another sheet,
// and with a fixed row; each reads exactly what a record per cell reads,
// and depends the same way, whether its column is kept as one run or not.
TEST_F(GraphBuildTest, RunsDownToTheLastRowReadWhatEachCellReads) {
  constexpr uint32_t kRows = 24;
  const uint32_t top = kMaxRow - kRows + 1;
  const std::vector<std::function<std::string(uint32_t)>> texts = {
      [](uint32_t i) { return "A" + std::to_string(i) + "*2"; },
      [](uint32_t i) { return "C" + std::to_string(i - 1) + "+A" + std::to_string(i); },
      [](uint32_t i) { return "A" + std::to_string(i - 3) + ":A" + std::to_string(i - 3) + "+1"; },
      [](uint32_t i) { return "S2!B" + std::to_string(i) + "+A" + std::to_string(i - 1); },
      [](uint32_t i) { return "A$5+A" + std::to_string(i); },
      [](uint32_t i) { return "ABS(A" + std::to_string(i - 2) + ")"; },
  };
  Workbook shared = book(2), own = book(2);
  FormulaShapes shapes;
  for (uint32_t r = top; r <= kMaxRow; ++r) {
    const uint32_t i = r + 1;
    for (uint32_t c = 0; c < texts.size(); ++c) {
      const CellRef at{r, c + 1};
      shared.sheet_mut(0)->cells.put(r, at.col, Cell::from_formula(formula_from_file(texts[c](i), at, &shapes)));
      own.sheet_mut(0)->cells.put(r, at.col, Cell::from_formula(formula_from_file(texts[c](i))));
    }
  }
  CalcState runs, typed, plain;
  build_three(shared, own, runs, typed, plain);
  EXPECT_GT(runs.run_cells, 0u);
  EXPECT_GT(typed.run_cells, 0u);
  auto sorted = [](std::vector<CellKey> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  for (uint32_t r = top - 4; r <= kMaxRow; ++r) {
    for (uint32_t c = 0; c <= texts.size() + 1; ++c) {
      for (uint64_t sheet = 0; sheet < 2; ++sheet) {
        const CellKey k{sheet, r, c};
        SCOPED_TRACE((std::to_string(sheet) + "!" + CellRef{r, c}.to_a1()));
        for (const CalcState* built : {&runs, &typed}) {
          std::vector<std::string> a, b;
          for (const SheetRange& x : formula_precedents(*built, k)) a.push_back(show(x));
          for (const SheetRange& x : formula_precedents(plain, k)) b.push_back(show(x));
          EXPECT_EQ(a, b);
          EXPECT_EQ(trace_dependents(*built, sheet, r, c), trace_dependents(plain, sheet, r, c));
          EXPECT_EQ(sorted(dependent_closure(*built, std::span(&k, 1))), sorted(dependent_closure(plain, std::span(&k, 1))));
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Columns of windows (ranges whose rows move with the row) are kept as
// runs wherever a run can say what each of their cells reads, and stay
// records where it cannot; either way every answer of the graph is the one
// a record per cell gives, after the build and after cells in, at the ends
// of and next to the runs change.
TEST_F(GraphBuildTest, WindowRunsAnswerAsOneRecordPerCell) {
  struct Column {
    const char* pattern;
    bool run;  // whether the column is kept as one run
  };
  // Column B onwards, rows 6 to 35, over numbers in A and in S2!A:C.
  const Column columns[] = {
      {"SUM(A{0}:A{4})", true},               // B: a window below the row
      {"SUM(A{-2}:A{2})+A{0}", true},         // C: around it, with a cell inside
      {"SUM(A{0}:B{1})*2", true},             // D: two columns, one of formulas
      {"SUM(E{-3}:E{-1})", true},             // E: its own column above: a chain
      {"SUM(F{-1}:F{1})", true},              // F: a window over its own cell
      {"SUM(S2!A{0}:C{3})+S2!B{-5}", true},   // G: another sheet, three columns
      {"SUM(A{0}:BL{0})", true},              // H: 64 columns
      {"SUM(A{0}:BM{0})", false},             // I: 65 columns
      {"SUM(A$1:A{0})", false},               // J: a fixed first row
      {"SUM(A{0}:A{20000})", false},          // K: an area the evaluation clips
      {"SUM(A:A)-A{0}", false},               // L: a whole column
      {"SUM(A{2}:A{0})+SUM(A{1}:A{1})", true},  // M: corners swapped, a one-cell area
  };
  constexpr uint32_t kFirst = 5;  // 0-based rows of the formulas
  constexpr uint32_t kRows = 30;
  const uint32_t cols = uint32_t(std::size(columns)) + 1;
  Workbook shared = book(2), own = book(2);
  FormulaShapes shapes;
  for (Workbook* wb : {&shared, &own}) {
    for (uint32_t r = 0; r < kFirst + kRows + 6; ++r) {
      wb->sheet_mut(0)->put_value(r, 0, Value::number(r + 1));
      for (uint32_t c = 0; c < 3; ++c) wb->sheet_mut(1)->put_value(r, c, Value::number(2 * r + c));
    }
  }
  for (uint32_t r = kFirst; r < kFirst + kRows; ++r) {
    for (uint32_t c = 1; c < cols; ++c) {
      const std::string text = rows_of(columns[c - 1].pattern, r + 1);
      shared.sheet_mut(0)->cells.put(r, c, Cell::from_formula(formula_from_file(text, CellRef{r, c}, &shapes)));
      own.sheet_mut(0)->cells.put(r, c, Cell::from_formula(formula_from_file(text)));
    }
  }
  CalcState runs, typed, plain;
  build_three(shared, own, runs, typed, plain);
  for (uint32_t c = 1; c < cols; ++c) {
    SCOPED_TRACE(columns[c - 1].pattern);
    for (const CalcState* built : {&runs, &typed}) {
      const FormulaRun* run = find_run(*built, CellKey{0, kFirst + 10, c});
      EXPECT_EQ(run != nullptr, columns[c - 1].run);
      if (run) {
        EXPECT_EQ(run->first_row, kFirst);
        EXPECT_EQ(run->last_row, kFirst + kRows - 1);
      }
    }
  }
  const uint32_t rows = kFirst + kRows + 4;
  expect_same_answers(runs, plain, 2, rows, cols + 1, "shared shapes, after the build");
  expect_same_answers(typed, plain, 2, rows, cols + 1, "a tree per cell, after the build");

  // Formulas in, at both ends of and just past the runs change, or go.
  struct Change {
    uint32_t row, col;
    std::string_view input;
  };
  const Change changes[] = {{kFirst, 1, "=SUM(A1:A3)"},
                            {kFirst + kRows - 1, 1, "4"},
                            {kFirst + 12, 1, ""},
                            {kFirst + 13, 1, "=SUM(A19:A23)"},  // the shape again, as a record
                            {kFirst + kRows, 1, "=SUM(A36:A40)"},
                            {kFirst + 9, 4, "=SUM(A1:A2)"},
                            {kFirst + 3, 5, "=F9"},
                            {kFirst + 20, 7, "=SUM(A26:BL26)"},
                            {kFirst + 1, 6, "=S2!A1"}};
  for (const Change& c : changes) {
    change_in_both(shared, own, runs, typed, plain, c.row, c.col, c.input);
    const std::string when = "after changing " + CellRef{c.row, c.col}.to_a1();
    expect_same_answers(runs, plain, 2, rows, cols + 1, "shared shapes, " + when);
    expect_same_answers(typed, plain, 2, rows, cols + 1, "a tree per cell, " + when);
  }
}

// The checker the graph tests lean on sees each kind of damage to a run of
// windows.
TEST_F(GraphBuildTest, CheckerSeesDamagedWindowRuns) {
  Workbook wb = book(1);
  FormulaShapes shapes;
  for (uint32_t r = 0; r < 10; ++r) {
    wb.sheet_mut(0)->put_value(r, 0, Value::number(r));
    const CellRef at{r, 3};
    wb.sheet_mut(0)->cells.put(r, 3, Cell::from_formula(formula_from_file(rows_of("SUM(A{0}:B{2})", r + 1), at, &shapes)));
  }
  const CellKey d1{0, 0, 3};
  struct Case {
    const char* damage;
    void (*apply)(CalcState&);
    const char* said;  // part of the fault named
  };
  const Case cases[] = {
      {"a span of another height",
       [](CalcState& c) {
         SpanIndex<ShiftSpan>& index = *c.shift_spans.find(ColumnKey{0, 0});
         index.remove(ShiftSpan{0, 11, 2, {0, 0, 3}});
         index.add(ShiftSpan{0, 11, 1, {0, 0, 3}});
       },
       "no run reads"},
      {"the span of the window's second column lost",
       [](CalcState& c) {
         c.shift_spans.find(ColumnKey{0, 1})->remove(ShiftSpan{0, 11, 2, {0, 0, 3}});
         c.dirty_columns.insert(ColumnKey{0, 1});  // as a removal leaves it
       },
       "not live"},
      {"a run reading 65 columns",
       [](CalcState& c) {
         c.formula_runs.find(ColumnKey{0, 3})->front().refs.ranges = {SheetRange{RangeRef::from_corners(0, 0, 2, 64), 0}};
       },
       "no run may read"},
      {"a run reading past the last row",
       [](CalcState& c) {
         c.formula_runs.find(ColumnKey{0, 3})->front().refs.ranges = {
             SheetRange{RangeRef::from_corners(kMaxRow - 4, 0, kMaxRow - 2, 1), 0}};
       },
       "past the last row"},
  };
  {
    CalcState calc;
    build_dependencies(calc, wb);
    const FormulaRun* run = find_run(calc, d1);
    ASSERT_TRUE(run != nullptr);
    ASSERT_EQ(run->last_row, 9u);
    expect_sound(calc);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    CalcState calc;
    build_dependencies(calc, wb);
    c.apply(calc);
    auto ok = check_graph_invariants(calc, GraphCheck::Any);
    ASSERT_FALSE(ok.has_value());
    EXPECT_NE(ok.error().find(c.said), std::string::npos) << ok.error();
  }
}

}  // namespace
}  // namespace tavix
