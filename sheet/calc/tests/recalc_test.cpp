// Recalculation of a workbook window: full and incremental recalculation,
// circular references and iteration, spills, manual mode, deep chains, the
// profile lines, and evaluating formulas on the side.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/calc/calc_state.h"
#include "sheet/calc/cell_eval.h"
#include "sheet/calc/passes.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/side_eval.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/calc/tests/test_host.h"
#include "common/time/clock.h"
#include "common/time/tests/scoped_time_zone.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/functions/lookup_index.h"

namespace tavix {
namespace {

class Recalc : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  // Stores typed input without recalculating: "=..." a formula, "" clears
  // the cell, a number, else a text.
  void put(std::string_view a1, std::string_view input, uint64_t sheet = 0) {
    const CellKey k = cell_key(a1, sheet);
    store_input(wb, sheet, k.row, k.col, std::string(input));
  }

  // Stores the input and recalculates after that one change.
  void edit(std::string_view a1, std::string_view input, uint64_t sheet = 0) {
    put(a1, input, sheet);
    const CellKey k = cell_key(a1, sheet);
    recalculate_changed_cells(calc, wb, std::span(&k, 1));
  }

  std::string at(std::string_view a1, uint64_t sheet = 0) const {
    const CellKey k = cell_key(a1, sheet);
    return show(wb.sheet(size_t(sheet))->value_at(k.row, k.col));
  }

  // `put` of each (cell, input) in turn, on the first sheet.
  void put_cells(std::initializer_list<std::pair<std::string_view, std::string_view>> cells) {
    for (const auto& [a1, input] : cells) put(a1, input);
  }

  // Checks `at` of each (cell, value shown) on the first sheet.
  void expect_cells(std::initializer_list<std::pair<std::string_view, std::string_view>> cells) const {
    for (const auto& [a1, want] : cells) EXPECT_EQ(at(a1), want) << a1;
  }

  bool spilled(std::string_view a1) const {
    const CellKey k = cell_key(a1);
    return wb.sheet(0)->spills.contains({k.row, k.col});
  }

  Workbook wb;
  CalcState calc;
};

// The profile switched on with a pinned clock, so every time reads 0.0.
class Profiled {
public:
  Profiled() : clock_([] { return int64_t(1'700'000'000'000); }) {
    setenv("TABELLIUM_PROFILE", "", 1);
    testing::internal::CaptureStderr();
  }
  ~Profiled() { unsetenv("TABELLIUM_PROFILE"); }
  std::string take() {
    std::string out = testing::internal::GetCapturedStderr();
    unsetenv("TABELLIUM_PROFILE");
    return out;
  }

private:
  ScopedClock clock_;
};

// A book whose A1 alone holds `formula`, recalculated with iteration on:
// A1's value, the first profile line and whether no cell was left circular.
struct IterativeRun {
  std::string value;
  std::string first_line;
  bool no_circular = false;
};

IterativeRun run_iterative(const char* formula, uint32_t max_iterations, double max_change) {
  Workbook book;
  CalcState state;
  book.calc.iterative = true;
  book.calc.max_iterations = max_iterations;
  book.calc.max_change = max_change;
  book.sheet_mut(0)->cells.put(0, 0, Cell::from_formula(Formula::parse_input(formula)));
  Profiled profile;
  recalculate_workbook(state, book);
  const std::string lines = profile.take();
  return {show(book.sheet(0)->value_at(0, 0)), lines.substr(0, lines.find('\n') + 1), state.circular_cells.empty()};
}

TEST_F(Recalc, SumOverThreeCellsAndOneEdit) {
  put_cells({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "=SUM(A1:A3)*2"}});
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("B1"), "12");

  Profiled profile;
  edit("A2", "5");
  const std::string lines = profile.take();
  EXPECT_EQ(at("B1"), "18");
  EXPECT_EQ(calc.last_eval_count, 1u);
  EXPECT_EQ(lines,
            "  eval 1 formulas 0.0 ms\n"
            "  write-back 0.0 ms\n"
            "recalc: 1 seeds, closure 1 cells 0.0 ms, run 0.0 ms\n");
}

TEST_F(Recalc, ProfileIsSilentWhenUnsetAndForEmptyWorkbooks) {
  unsetenv("TABELLIUM_PROFILE");
  testing::internal::CaptureStderr();
  put("A1", "1");
  put("B1", "=A1");
  recalculate_workbook(calc, wb);
  edit("A1", "2");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  Workbook empty;
  CalcState fresh;
  Profiled profile;
  recalculate_workbook(fresh, empty);
  EXPECT_EQ(profile.take(), "");
  EXPECT_EQ(fresh.last_eval_count, 0u);
}

TEST_F(Recalc, ChainsAndRangesFollowAnEdit) {
  put_cells({{"A1", "1"}, {"B1", "=A1+1"}, {"C1", "=B1*10"}, {"D1", "=SUM(A1:C1)"}, {"E1", "=SUM(A:A)"}});
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("D1"), "23");
  edit("A1", "2");
  expect_cells({{"B1", "3"}, {"C1", "30"}, {"D1", "35"}, {"E1", "2"}});
  EXPECT_EQ(calc.last_eval_count, 4u);
  // A formula that reads a formula evaluated after it in the pass order
  // still sees the new value.
  edit("A5", "=B5+1");
  edit("B5", "7");
  EXPECT_EQ(at("A5"), "8");
  EXPECT_EQ(at("E1"), "10");
}

TEST_F(Recalc, CircularReferences) {
  put_cells({{"A1", "=A1"}, {"B1", "=C1+1"}, {"C1", "=B1+1"}, {"D1", "=B1*2"}});
  recalculate_workbook(calc, wb);
  expect_cells({{"A1", "#CIRC!"}, {"B1", "#CIRC!"}, {"C1", "#CIRC!"}, {"D1", "#CIRC!"}});
  // Each re-entered cell once: A1 by itself, B1 when C1 read it back.
  EXPECT_EQ(calc.circular_cells, (std::vector<CellKey>{cell_key("A1"), cell_key("B1")}));
  // Breaking the cycle computes the numbers again.
  edit("C1", "5");
  EXPECT_EQ(at("B1"), "6");
  EXPECT_EQ(at("D1"), "12");
  EXPECT_TRUE(calc.circular_cells.empty());
}

TEST_F(Recalc, IterativeCalculationConverges) {
  struct Case {
    uint32_t max_iterations;
    const char* value;
    const char* line;
  };
  const Case cases[] = {
      {100, "1.9990234375", "  iterative calculation: 11 passes over 1 formulas\n"},
      {1, "1", "  iterative calculation: 1 passes over 1 formulas\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_iterations);
    const IterativeRun run = run_iterative("=A1/2+1", c.max_iterations, 0.001);
    EXPECT_EQ(run.value, c.value);
    EXPECT_EQ(run.first_line, c.line);
    EXPECT_TRUE(run.no_circular);
  }
}

// The iteration stops when the largest change is strictly below the maximum
// change: a change of exactly the maximum goes on. A1 climbs 1, 2, 3 and
// then repeats 3, so each step changes it by exactly 1.
TEST_F(Recalc, IterationStopsOnlyBelowTheMaximumChange) {
  struct Case {
    double max_change;
    const char* value;
    const char* line;
  };
  const Case cases[] = {
      {1.0, "3", "  iterative calculation: 4 passes over 1 formulas\n"},  // equal: goes on to the repeat
      {1.5, "1", "  iterative calculation: 1 passes over 1 formulas\n"},  // below: stops at once
      {0.0, "3", "  iterative calculation: 4 passes over 1 formulas\n"},  // only an exact repeat stops
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_change);
    const IterativeRun run = run_iterative("=IF(A1<3,A1+1,3)", 100, c.max_change);
    EXPECT_EQ(run.value, c.value);
    EXPECT_EQ(run.first_line, c.line);
  }
}

TEST_F(Recalc, IterationOverTwoCellsReadsThePreviousValues) {
  wb.calc.iterative = true;
  wb.calc.max_iterations = 1000;
  wb.calc.max_change = 1e-12;
  put_cells({{"A1", "=B1/2+1"}, {"B1", "=A1"}, {"C1", "=A1+B1"}});
  recalculate_workbook(calc, wb);
  EXPECT_NEAR(wb.sheet(0)->value_at(0, 0).as_number(), 2.0, 1e-9);
  EXPECT_NEAR(wb.sheet(0)->value_at(0, 2).as_number(), 4.0, 1e-9);
}

TEST_F(Recalc, ArrayResultsSpillAndAreBlocked) {
  put("A1", "={1;2;3}");
  put("B1", "=A3*10");
  recalculate_workbook(calc, wb);
  expect_cells({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "30"}});
  ASSERT_TRUE(wb.sheet(0)->spill_ranges.contains({0, 0}));
  EXPECT_EQ(wb.sheet(0)->spill_ranges.at({0, 0}), (RangeRef{{0, 0}, {2, 0}}));

  edit("A3", "99");  // a constant in the way
  EXPECT_EQ(at("A1"), "#SPILL!");
  EXPECT_EQ(at("A2"), "");
  EXPECT_FALSE(spilled("A2"));
  EXPECT_EQ(at("B1"), "990");
  EXPECT_TRUE(wb.sheet(0)->spill_ranges.empty());

  edit("A3", "");  // removing it lets the array spill again
  expect_cells({{"A1", "1"}, {"A3", "3"}, {"B1", "30"}});
}

TEST_F(Recalc, ReadersOfSpillsSeeTheirChanges) {
  // The reader comes before its anchor in the pass: the second pass fixes it.
  put("A1", "=SUM(B2:B3)");
  put("B1", "={1;2;3}");
  // A spill that shrinks and grows with D1.
  put_cells({{"D1", "1"}, {"C1", "=IF(D1=1,{1;2;3},{1;2})"}, {"E1", "=C3+100"}});
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("A1"), "5");
  EXPECT_EQ(at("E1"), "103");

  edit("D1", "2");
  EXPECT_FALSE(spilled("C3"));
  EXPECT_EQ(at("E1"), "100");
  edit("D1", "1");
  EXPECT_EQ(at("C3"), "3");
  EXPECT_EQ(at("E1"), "103");

  // Replacing the anchor by a constant clears its spill and its readers.
  edit("B1", "0");
  EXPECT_FALSE(spilled("B2"));
  EXPECT_EQ(at("A1"), "0");
}

TEST_F(Recalc, AFormulaReplacingASpillDoesNotReadItsOldValues) {
  // The new formula of an anchor reads cells its old spill covered: they
  // are empty once it no longer spills there, as a full recalculation
  // finds them.
  struct Case {
    const char* formula;
    const char* value;
  };
  for (const Case& c : {Case{"=B2", "0"}, Case{"=SUM(B2:B3)", "0"}, Case{"=B3+1", "1"}, Case{"=COUNT(B1:B5)", "1"},
                        Case{"=SEQUENCE(2)+B3", ""}, Case{"7", "7"}, Case{"", ""}}) {
    SCOPED_TRACE(c.formula);
    wb = Workbook();
    calc = CalcState();
    // A4's spill across B4 is refused while B1 spills down to B4.
    edit("B1", "=SEQUENCE(4)");
    edit("A4", "=SEQUENCE(1,2)");
    ASSERT_EQ(at("B3"), "3");
    ASSERT_EQ(at("A4"), "#SPILL!");
    edit("B1", c.formula);
    const auto grid = [&] {
      std::string all;
      for (const char* cell : {"A4", "B1", "B2", "B3", "B4", "B5"}) all += at(cell) + "|";
      return all;
    };
    const std::string incremental = grid();
    recalculate_workbook(calc, wb);
    EXPECT_EQ(incremental, grid());
    if (*c.value) EXPECT_EQ(at("B1"), c.value);
  }
}

TEST_F(Recalc, UnchangedSpillDoesNotRerunItsReaders) {
  put_cells({{"D1", "1"}, {"C1", "=IF(D1>0,{1;2;3},0)"}, {"E1", "=C3*10"}});
  recalculate_workbook(calc, wb);
  ASSERT_EQ(at("E1"), "30");
  const auto passes = [](const std::string& lines) {
    size_t n = 0;
    for (size_t at = lines.find("  eval "); at != std::string::npos; at = lines.find("  eval ", at + 1)) ++n;
    return n;
  };
  {
    Profiled profile;
    edit("D1", "2");  // the same array again: one pass, E1 untouched
    EXPECT_EQ(passes(profile.take()), 1u);
  }
  {
    Profiled profile;
    edit("D1", "-1");  // the spill vanishes: its reader runs in a second pass
    EXPECT_EQ(passes(profile.take()), 2u);
  }
  EXPECT_EQ(at("E1"), "0");
}

TEST_F(Recalc, SpillBlockers) {
  struct Case {
    const char* name;
    void (*prepare)(Workbook&);
    const char* anchor;
    const char* formula;
    const char* expect;
  };
  const Case cases[] = {
      {"merged range", [](Workbook& w) { w.sheet_mut(0)->merges.push_back({{2, 0}, {2, 1}}); }, "A1", "={1;2;3}",
       "#SPILL!"},
      {"anchor in a table",
       [](Workbook& w) {
         Table t;
         t.name = "T";
         t.range = {{0, 0}, {4, 1}};
         w.sheet_mut(0)->tables.push_back(t);
       },
       "A1", "={1;2;3}", "#SPILL!"},
      {"past the last row", [](Workbook&) {}, "A1048575", "={1;2;3}", "#SPILL!"},
      {"past the last column", [](Workbook&) {}, "XFC1", "={1,2,3}", "#SPILL!"},
      {"a formula in the way", [](Workbook& w) { w.sheet_mut(0)->cells.put(1, 0, Cell::from_formula(Formula::parse_input("=\"\""))); },
       "A1", "={1;2;3}", "#SPILL!"},
      {"a style only", [](Workbook& w) { w.sheet_mut(0)->set_style_at(1, 0, 1); }, "A1", "={1;2;3}", "1"},
      {"a 1 x 1 array is no spill", [](Workbook&) {}, "A1", "={7}", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wb = Workbook();
    calc = CalcState();
    c.prepare(wb);
    put(c.anchor, c.formula);
    recalculate_workbook(calc, wb);
    EXPECT_EQ(at(c.anchor), c.expect);
  }
}

TEST_F(Recalc, OverlappingNewSpillsFirstAnchorWins) {
  put_cells({
      {"A2", "={1,2,3}"},  // A2:C2
      {"B1", "={4;5}"},    // B1:B2, first in CellKey order
      {"C5", "=A2"},       // read A2's first element in the pass
  });
  recalculate_workbook(calc, wb);
  expect_cells({{"B1", "4"}, {"B2", "5"}, {"A2", "#SPILL!"}});
  // Refused only at write time: its reader follows it.
  EXPECT_EQ(at("C5"), "#SPILL!");
}

TEST_F(Recalc, ClearingABlockerFarBelowRerunsTheAnchor) {
  put("A1", "=ROW(A1:A200)");
  put("A150", "x");
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("A1"), "#SPILL!");
  edit("A150", "");
  EXPECT_EQ(at("A1"), "1");
  EXPECT_EQ(at("A200"), "200");
}

TEST_F(Recalc, RepeatedRangeReadsSeeNewSpills) {
  // Three readers of one large range, the first before the anchor that
  // spills into it and the others after: each read sees the pass's spill.
  for (uint32_t r = 4; r < 2000; ++r) wb.sheet_mut(0)->put_value(r, 2, Value::number(1));
  put("C1", "={10;20;30}");
  for (const char* reader : {"B1", "B2", "B3"}) put(reader, "=SUMPRODUCT(C2:C2000)");
  put("D1", "=SUMPRODUCT(C2:C2000)*2");
  recalculate_workbook(calc, wb);
  for (const char* reader : {"B1", "B2", "B3"}) EXPECT_EQ(at(reader), "2046") << reader;
  EXPECT_EQ(at("D1"), "4092");
  edit("C1", "={1;2;3}");
  for (const char* reader : {"B1", "B2", "B3"}) EXPECT_EQ(at(reader), "2001") << reader;
}

TEST_F(Recalc, NowFollowsTheLocalClock) {
  // 2024-01-01 00:00 UTC is serial 45292; in Rome it is 01:00.
  ScopedClock clock([] { return int64_t(1'704'067'200'000); });
  test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");  // Rome, without tzdata
  EXPECT_DOUBLE_EQ(current_serial_now(), 45292.0 + 1.0 / 24);
  zone.set("UTC0");
  EXPECT_DOUBLE_EQ(current_serial_now(), 45292.0);
}

TEST_F(Recalc, ChangesNearARefusedSpillRetryIt) {
  put("A1", "={1;2;3}");
  put("A3", "5");
  recalculate_workbook(calc, wb);
  ASSERT_EQ(at("A1"), "#SPILL!");
  struct Case {
    std::vector<const char*> cells;
    const char* line;  // the start of the profile line
    uint64_t evaluated;
  };
  // One change takes the per-change window, several the merged walk; both
  // count each change that sees the refused anchor.
  const Case cases[] = {
      {{"C5"}, "recalc: 2 seeds, closure 1 cells", 1},
      {{"C5", "D6", "D6"}, "recalc: 6 seeds, closure 1 cells", 1},
      {{"BN66", "A70"}, "recalc: 2 seeds, closure 0 cells", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<CellKey> changed;
    for (const char* a1 : c.cells) {
      put(a1, "7");
      changed.push_back(cell_key(a1));
    }
    calc.last_eval_count = 0;
    Profiled profile;
    recalculate_changed_cells(calc, wb, changed);
    const std::string lines = profile.take();
    EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
    EXPECT_EQ(calc.last_eval_count, c.evaluated);
    EXPECT_EQ(at("A1"), "#SPILL!");
  }
}

TEST_F(Recalc, TypingIntoASpillAreaBlocksItsAnchor) {
  put("A1", "={1;2;3}");
  put("B1", "=SUM(A1:A3)");
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("B1"), "6");
  edit("A2", "10");
  expect_cells({{"A1", "#SPILL!"}, {"A3", ""}, {"B1", "#SPILL!"}});
}

// An edited anchor whose new area meets the old spill of an anchor the
// edit does not recompute is refused; that spill stays. Its own old spill
// never blocks it.
TEST_F(Recalc, OldSpillsOfAnchorsOutsideThePassBlock) {
  struct Case {
    const char* name;
    const char* other;  // the anchor left out of the pass, or null
    const char* other_formula;
    const char* anchor;
    const char* before;
    const char* after;
    const char* expect;
    const char* probe;  // a cell of the other spill, or of the new one
    const char* probe_value;
  };
  const Case cases[] = {
      {"a tall spill starting above", "B1", "=SEQUENCE(5)", "A3", "1", "={1,2,3}", "#SPILL!", "B3", "3"},
      {"a tall spill starting far above", "B1", "=SEQUENCE(300)", "A250", "1", "={1,2,3}", "#SPILL!", "B250", "250"},
      {"a wide spill starting left, below", "A3", "=SEQUENCE(1,5)", "C1", "1", "={1;2;3}", "#SPILL!", "C3", "3"},
      {"a block met at a corner", "B2", "=SEQUENCE(3,3)", "A3", "1", "=SEQUENCE(2,3)", "#SPILL!", "C4", "8"},
      {"just below a spill", "B1", "=SEQUENCE(5)", "A6", "1", "={1,2,3}", "1", "C6", "3"},
      {"over its own old spill", nullptr, nullptr, "A1", "=SEQUENCE(3)", "=SEQUENCE(4,2)", "1", "B4", "8"},
      {"over its own old spill and another's", "B1", "=SEQUENCE(2)", "A2", "=SEQUENCE(3)", "=SEQUENCE(3,2)",
       "#SPILL!", "B2", "2"},
      {"over its own old spill beside another's", "B1", "=SEQUENCE(2)", "A2", "=SEQUENCE(3,1,10)",
       "=SEQUENCE(4)", "1", "B2", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wb = Workbook();
    calc = CalcState();
    if (c.other) put(c.other, c.other_formula);
    put(c.anchor, c.before);
    recalculate_workbook(calc, wb);
    edit(c.anchor, c.after);
    EXPECT_EQ(at(c.anchor), c.expect);
    EXPECT_EQ(at(c.probe), c.probe_value);
    if (c.other) EXPECT_NE(at(c.other), "#SPILL!");
  }
}

// Of several spills that shrink in one edit, the one whose old area lay
// below and right of a refused anchor lets it spill; the others end above
// it or left of it.
TEST_F(Recalc, OneOfSeveralShrinkingSpillsFreesARefusedAnchor) {
  put_cells({
      {"F1", "10"},
      {"A40", "=SEQUENCE(13-$F$1)"},    // A40:A42, left of B2
      {"C1", "=SEQUENCE(13-$F$1)"},     // C1:C3, in B2's way
      {"E1", "=SEQUENCE(1,13-$F$1)"},   // E1:G1, above B2
      {"B2", "=SEQUENCE(1,2)"},         // B2:C2
  });
  recalculate_workbook(calc, wb);
  ASSERT_EQ(at("B2"), "#SPILL!");
  edit("F1", "11");
  EXPECT_EQ(at("B2"), "#SPILL!");
  edit("F1", "12");
  expect_cells({{"C1", "1"}, {"C3", ""}, {"B2", "1"}, {"C2", "2"}});
}

// A batch of many changes typed into spill areas (a paste) blocks every
// anchor whose spill covers one of them, and only those.
TEST_F(Recalc, APasteOverManySpillsBlocksTheirAnchors) {
  for (uint32_t r = 1; r <= 40; ++r) put("A" + std::to_string(r), "={1,2,3}");  // A{r}:C{r}
  recalculate_workbook(calc, wb);
  std::vector<CellKey> changed;
  for (uint32_t r = 1; r <= 40; r += 2) {
    const std::string cell = (r % 4 == 1 ? "B" : "C") + std::to_string(r);
    put(cell, "7");
    changed.push_back(cell_key(cell));
  }
  put("D3", "7");
  changed.push_back(cell_key("D3"));
  recalculate_changed_cells(calc, wb, changed);
  for (uint32_t r = 1; r <= 40; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(at("A" + std::to_string(r)), r % 2 == 1 ? "#SPILL!" : "1");
    EXPECT_EQ(at("C" + std::to_string(r)), r % 2 == 1 ? (r % 4 == 1 ? "" : "7") : "3");
  }
  EXPECT_EQ(at("D3"), "7");
}

TEST_F(Recalc, ManualModeWaitsForCalculateNow) {
  put_cells({{"A1", "1"}, {"B1", "=A1*2"}, {"C1", "=B1+1"}});
  recalculate_workbook(calc, wb);
  wb.calc.mode = CalcMode::Manual;
  edit("A1", "5");
  EXPECT_EQ(at("B1"), "2");
  EXPECT_EQ(at("C1"), "3");
  // A changed formula is evaluated, alone.
  edit("C1", "=B1+100");
  EXPECT_EQ(at("C1"), "102");
  EXPECT_EQ(at("B1"), "2");
  recalculate_workbook(calc, wb);  // Calculate Now
  EXPECT_EQ(at("B1"), "10");
  EXPECT_EQ(at("C1"), "110");
}

TEST_F(Recalc, FormulaThatDoesNotParseShowsNameError) {
  put("A1", "1");
  put("B1", "=A1+1");
  recalculate_workbook(calc, wb);
  edit("A1", "=SUM(");
  EXPECT_EQ(at("A1"), "#NAME?");
  EXPECT_EQ(at("B1"), "#NAME?");
  EXPECT_FALSE(calc.formula_refs.contains(cell_key("A1")));
  // A full recalculation leaves it as it is.
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("A1"), "#NAME?");
}

// A whole column is read clipped to the used range, so
// its readers follow where the used range ends, which no cell records.
TEST_F(Recalc, WholeColumnReadersFollowTheUsedRange) {
  put_cells({
      {"B2", "=COUNTIF(A:A,\"\")"},
      {"C2", "=SUM(ROW(A:A))"},
      {"D2", "=COUNTIF(A1:A20000,\"\")"},  // 20,000 cells: clipped too
  });
  recalculate_workbook(calc, wb);
  expect_cells({{"B2", "2"}, {"C2", "3"}, {"D2", "2"}});
  struct Step {
    const char* cell;
    const char* input;
    const char* b2;
    const char* c2;
    const char* d2;
  };
  const Step steps[] = {
      {"Z100", "1", "100", "5050", "100"},  // far away: the used range grows
      {"Z50", "1", "100", "5050", "100"},   // inside: nothing moves
      {"Z100", "", "50", "1275", "50"},     // the edge goes: it shrinks
      {"Z50", "", "2", "3", "2"},
      {"F7", "=NOSUCHFUNCTION(3)", "2", "3", "2"},  // a formula that is no spill (#NAME?) still extends it
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string(st.cell) + " := " + st.input);
    edit(st.cell, st.input);
    if (std::string_view(st.cell) == "F7") {
      EXPECT_EQ(at("B2"), "7");
      EXPECT_EQ(at("C2"), "28");
      continue;
    }
    EXPECT_EQ(at("B2"), st.b2);
    EXPECT_EQ(at("C2"), st.c2);
    EXPECT_EQ(at("D2"), st.d2);
  }
  // A spill that grows moves the used range too.
  edit("F7", "");
  edit("H1", "={1;2;3;4;5;6;7;8;9;10}");
  EXPECT_EQ(at("B2"), "10");
  EXPECT_EQ(at("C2"), "55");
  edit("H1", "={1;2}");
  EXPECT_EQ(at("B2"), "2");
  EXPECT_TRUE(check_graph_invariants(calc));
}

// A volatile spill sized by the used range keeps its
// size from one recalculation to the next: a formula never sees its own
// spill in the used range, on either path.
TEST_F(Recalc, WholeColumnSpillDoesNotFeedOnItsOwnSpill) {
  put_cells({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"C2", "=A:A+RAND()*0"}});
  recalculate_workbook(calc, wb);
  const RangeRef want{{1, 2}, {3, 2}};  // C2:C4, the three rows of A1:A3
  ASSERT_TRUE(wb.sheet(0)->spill_ranges.contains({1, 2}));
  EXPECT_EQ(wb.sheet(0)->spill_ranges.at({1, 2}), want);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    edit("E1", std::to_string(round));
    ASSERT_TRUE(wb.sheet(0)->spill_ranges.contains({1, 2}));
    EXPECT_EQ(wb.sheet(0)->spill_ranges.at({1, 2}), want);
    EXPECT_EQ(at("C4"), "3");
    EXPECT_EQ(at("C5"), "");
  }
  recalculate_workbook(calc, wb);
  EXPECT_EQ(wb.sheet(0)->spill_ranges.at({1, 2}), want);
}

// After any edit, the incremental recalculation leaves
// the values a full one (Calculate Now) computes. Random edits over a small
// sheet of constants and formulas that read cells, ranges, whole columns
// and rows, and spill.
TEST_F(Recalc, IncrementalAgreesWithCalculateNow) {
  const char* formulas[] = {
      "=A1+1", "=SUM(A1:C4)", "=B2*2", "=SUM(A:A)", "=COUNTIF(B:B,\"\")", "=SUM(ROW(C:C))",
      "=COUNTIF(D1:D20000,\"\")", "=COUNTIF(2:2,\">1\")", "={1;2;3}", "=IF(A1>2,{1,2},3)", "=D3+E4",
      "=SUM(E:E)", "=F1*F2", "=COUNTIF(A1:F12,\">2\")", "=COUNTIF(H:H,\"\")", "=SUM(ROW(I:I))",
  };
  // Whole-column spills only in row 1: two of them in other rows would
  // size each other without end (no stable result on either path).
  const char* first_row_formulas[] = {"=A:A*2", "=B:B+RAND()*0"};
  std::mt19937 rng(15);
  const auto pick = [&](size_t n) { return size_t(rng() % n); };
  for (uint32_t r = 0; r < 12; ++r)
    for (uint32_t c = 0; c < 6; ++c)
      if (pick(3) == 0) put(a1_name(r, c), std::to_string(pick(5)));
  // Readers of whole columns no edit below touches: only the used range
  // moves them.
  put_cells({{"J1", "=COUNTIF(H:H,\"\")"}, {"J2", "=SUM(ROW(I:I))"}, {"J3", "=COUNTIF(1:1,\"\")"}});
  recalculate_workbook(calc, wb);
  for (int step = 0; step < 200; ++step) {
    const uint32_t row = uint32_t(pick(14));
    const uint32_t col = uint32_t(pick(7));
    std::string input;
    switch (pick(4)) {
      case 0: input = ""; break;
      case 1: input = std::to_string(pick(5)); break;
      default:
        input = row == 0 && pick(3) == 0 ? first_row_formulas[pick(std::size(first_row_formulas))]
                                         : formulas[pick(std::size(formulas))];
    }
    if (pick(6) == 0) {
      // Now and then a cell far below and to the right, set or cleared:
      // the used range grows and shrinks.
      input = pick(2) == 0 ? "7" : "";
      edit(a1_name(20 + uint32_t(pick(30)), 8 + uint32_t(pick(6))), input);
    } else {
      edit(a1_name(row, col), input);
    }
    Workbook full = wb;
    CalcState fresh;
    recalculate_workbook(fresh, full);
    for (uint32_t r = 0; r < 60; ++r) {
      for (uint32_t c = 0; c < 16; ++c) {
        const std::string a = show(wb.sheet(0)->value_at(r, c));
        const std::string b = show(full.sheet(0)->value_at(r, c));
        if (a != b) {
          ADD_FAILURE() << "step " << step << " (" << a1_name(row, col) << " := " << input << "): "
                        << a1_name(r, c) << " is " << a << " incrementally, " << b << " after Calculate Now";
          return;
        }
      }
    }
  }
}

TEST_F(Recalc, VolatileFormulasRunAtEveryRecalculation) {
  put("A1", "=RAND()");
  put("B1", "=A1*0+1");
  recalculate_workbook(calc, wb);
  const double first = wb.sheet(0)->value_at(0, 0).as_number();
  EXPECT_EQ(at("B1"), "1");
  Profiled profile;
  recalculate_changed_cells(calc, wb, {});
  const std::string lines = profile.take();
  EXPECT_NE(wb.sheet(0)->value_at(0, 0).as_number(), first);
  EXPECT_NE(lines.find("recalc: 0 seeds, closure 2 cells"), std::string::npos) << lines;
}

TEST_F(Recalc, VolatileSpillRunsTwoPassesAndReadersAgree) {
  // A reader before a volatile spilling anchor: it must end with the values
  // the anchor shows, not with those of an earlier pass.
  put("A1", "=SUM(B2:B3)");
  put("B1", "=IF(RAND()<2,{1;2;3}*RAND(),0)");
  recalculate_workbook(calc, wb);
  for (int round = 0; round < 3; ++round) {
    recalculate_changed_cells(calc, wb, {});
    const double sum = wb.sheet(0)->value_at(1, 1).as_number() + wb.sheet(0)->value_at(2, 1).as_number();
    EXPECT_DOUBLE_EQ(wb.sheet(0)->value_at(0, 0).as_number(), sum);
  }
}

TEST_F(Recalc, UnchangedResultsKeepBandsSharedWithSnapshots) {
  for (uint32_t r = 0; r < 200; ++r) {
    wb.sheet_mut(0)->put_value(r, 0, Value::number(r));
    wb.sheet_mut(0)->cells.put(r, 1, Cell::from_formula(Formula::parse_input("=A" + std::to_string(r + 1) + "*2")));
  }
  put("C199", "=A1*0+5");  // recomputed after an edit of A1, always the same
  recalculate_workbook(calc, wb);
  {
    const Workbook snapshot = wb;  // what undo keeps
    recalculate_workbook(calc, wb);
    EXPECT_EQ(wb.sheets[0], snapshot.sheets[0]);  // nothing changed: not even the sheet was copied
  }
  const Workbook snapshot = wb;
  edit("A1", "7");
  EXPECT_EQ(at("B1"), "14");
  EXPECT_EQ(at("C199"), "5");
  const auto& now_bands = wb.sheet(0)->cells.bands();
  const auto& old_bands = snapshot.sheet(0)->cells.bands();
  ASSERT_EQ(now_bands.size(), old_bands.size());
  for (size_t i = 0; i < now_bands.size(); ++i) {
    SCOPED_TRACE(i);
    // Only the band of rows 1..64, where A1 and B1 changed, was copied.
    EXPECT_EQ(now_bands[i].band == old_bands[i].band, now_bands[i].number != 0);
  }
  EXPECT_EQ(show(snapshot.sheet(0)->value_at(0, 1)), "0");
}

// The write-back goes band by band through the cell stores: results that
// cross band and chunk edges, on two sheets, land in their own cells, each
// written band is copied away from the snapshot and the others stay shared.
TEST_F(Recalc, ResultsAcrossBandsChunksAndSheetsLeaveTheSnapshotWhole) {
  wb.sheets.push_back(Shared<Sheet>::make("Sheet2"));
  std::vector<uint32_t> rows;
  for (uint32_t r = 0; r < 70; ++r) rows.push_back(r);
  for (uint32_t r = 4090; r < 4100; ++r) rows.push_back(r);  // bands 63 and 64: chunks 0 and 1
  for (uint64_t sh = 0; sh < 2; ++sh) {
    Sheet& s = *wb.sheet_mut(size_t(sh));
    for (uint32_t r : rows) {
      s.put_value(r, 0, Value::number(r + 1000.0 * double(sh)));
      if (r % 5 != 3) {  // gaps: rows without a formula
        s.cells.put(r, 1, Cell::from_formula(Formula::parse_input("=A" + std::to_string(r + 1) + "*2")));
      }
    }
    s.put_value(200, 0, Value::number(1));  // band 3: nothing to write there
  }
  const Workbook snapshot = wb;
  recalculate_workbook(calc, wb);
  for (uint64_t sh = 0; sh < 2; ++sh) {
    SCOPED_TRACE(sh);
    const Sheet& now = *wb.sheet(size_t(sh));
    const Sheet& old = *snapshot.sheet(size_t(sh));
    for (uint32_t r : rows) {
      SCOPED_TRACE(r);
      if (r % 5 == 3) {
        EXPECT_EQ(now.cell_at(r, 1), nullptr);
        continue;
      }
      EXPECT_EQ(now.value_at(r, 1).as_number(), 2 * (r + 1000.0 * double(sh)));
      EXPECT_TRUE(old.value_at(r, 1).is_empty()) << "the snapshot keeps what it had";
    }
    for (uint32_t band : {0u, 1u, 63u, 64u}) EXPECT_NE(now.cells.band(band), old.cells.band(band)) << band;
    EXPECT_EQ(now.cells.band(3), old.cells.band(3));
    auto ok = now.cells.check_invariants();
    EXPECT_TRUE(ok.has_value()) << ok.error();
  }
}

TEST_F(Recalc, LongChainsComputeWithoutCircularErrors) {
  // Each formula reads the cell below: evaluated top first, the chain is as
  // deep as the column.
  constexpr uint32_t kDown = 100'000;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r + 1 < kDown; ++r)
    s.cells.put(r, 0, Cell::from_formula(Formula::parse_input("=A" + std::to_string(r + 2) + "+1")));
  s.put_value(kDown - 1, 0, Value::number(1));
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("A1"), std::to_string(kDown));
  EXPECT_EQ(at("A50000"), std::to_string(kDown - 49999));
  EXPECT_TRUE(calc.circular_cells.empty());
  edit("A100000", "2");
  EXPECT_EQ(at("A1"), std::to_string(kDown + 1));
}

TEST_F(Recalc, LongChainsThroughRangeReads) {
  // The same depth reached through a streamed sum (column A reads A:B of
  // the next row) and through a range read as an array (column D, SUMPRODUCT).
  constexpr uint32_t kDown = 20'000;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r + 1 < kDown; ++r) {
    const std::string next = std::to_string(r + 2);
    s.cells.put(r, 0, Cell::from_formula(Formula::parse_input("=SUM(A" + next + ":B" + next + ")+1")));
    s.cells.put(r, 3, Cell::from_formula(Formula::parse_input("=SUMPRODUCT(D" + next + ":E" + next + ")+1")));
  }
  s.put_value(kDown - 1, 0, Value::number(1));
  s.put_value(kDown - 1, 3, Value::number(1));
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("A1"), std::to_string(kDown));
  EXPECT_EQ(at("D1"), std::to_string(kDown));
  EXPECT_TRUE(calc.circular_cells.empty());
}

TEST_F(Recalc, MillionRunningTotals) {
  // Each formula reads the cell above: a chain of a million, closed and
  // evaluated after an edit at its top.
  constexpr uint32_t kRows = 1'000'000;
  Sheet& s = *wb.sheet_mut(0);
  s.put_value(0, 1, Value::number(1));
  for (uint32_t r = 1; r < kRows; ++r)
    s.cells.put(r, 1, Cell::from_formula(Formula::parse_input("=B" + std::to_string(r) + "+1")));
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("B1000000"), "1000000");
  edit("B1", "2");
  EXPECT_EQ(calc.last_eval_count, kRows - 1);
  EXPECT_EQ(at("B1000000"), "1000001");
  EXPECT_TRUE(calc.circular_cells.empty());
}

TEST_F(Recalc, LongCycleIsStillCircular) {
  // A cycle far longer than the machine stack allows to nest: found as a
  // re-entry, every cell #CIRC!, and the pass ends.
  constexpr uint32_t kCycle = 5000;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < kCycle; ++r)
    s.cells.put(r, 0, Cell::from_formula(Formula::parse_input("=A" + std::to_string((r + 1) % kCycle + 1) + "+1")));
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("A1"), "#CIRC!");
  EXPECT_EQ(at("A2500"), "#CIRC!");
  EXPECT_EQ(calc.circular_cells, std::vector<CellKey>{cell_key("A1")});
}

TEST_F(Recalc, DeepChainWithIterationSettles) {
  // A long tail read by a short cycle, in iterative mode.
  wb.calc.iterative = true;
  wb.calc.max_iterations = 100;
  wb.calc.max_change = 0.001;
  constexpr uint32_t kTail = 3000;
  Sheet& s = *wb.sheet_mut(0);
  s.cells.put(0, 1, Cell::from_formula(Formula::parse_input("=B1/2+A1")));
  for (uint32_t r = 0; r + 1 < kTail; ++r)
    s.cells.put(r, 0, Cell::from_formula(Formula::parse_input("=A" + std::to_string(r + 2))));
  s.put_value(kTail - 1, 0, Value::number(1));
  recalculate_workbook(calc, wb);
  EXPECT_EQ(at("A1"), "1");
  EXPECT_NEAR(wb.sheet(0)->value_at(0, 1).as_number(), 2.0, 0.002);
}

TEST_F(Recalc, ChangesOnSheetsThatDoNotExistAreIgnored) {
  put("A1", "1");
  put("B1", "=A1");
  recalculate_workbook(calc, wb);
  const CellKey bad[] = {{7, 0, 0}, {0, kMaxRow, kMaxCol}};
  recalculate_changed_cells(calc, wb, bad);
  EXPECT_EQ(at("B1"), "1");
  EXPECT_TRUE(check_graph_invariants(calc).has_value());
}

TEST(FitToArrayRange, ShapesTheResult) {
  const auto arr = [](size_t rows, size_t cols) {
    std::vector<Value> v;
    for (size_t i = 0; i < rows * cols; ++i) v.push_back(Value::number(double(i + 1)));
    return Value::from_array(*Array::from_rows(rows, cols, std::move(v)));
  };
  struct Case {
    const char* name;
    Value result;
    RangeRef range;
    const char* expect;
  };
  const RangeRef a1b3{{0, 0}, {2, 1}};
  const Case cases[] = {
      {"a row repeats", arr(1, 2), a1b3, "{1,2;1,2;1,2}"},
      {"missing rows are #N/A", arr(2, 3), a1b3, "{1,2;4,5;#N/A,#N/A}"},
      {"a scalar fills", Value::number(5), a1b3, "{5,5;5,5;5,5}"},
      {"one cell takes the first", arr(2, 2), RangeRef{{0, 0}, {0, 0}}, "1"},
      {"too large", Value::number(1), RangeRef{{0, 0}, {kMaxRow, 20}}, "#NUM!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(show(fit_to_array_range(c.result, c.range)), c.expect);
  }
}

TEST_F(Recalc, LegacyArrayFormulaFillsItsRange) {
  Formula f = Formula::parse_input("={1,2}");
  f.array = RangeRef{{0, 0}, {2, 1}};
  wb.sheet_mut(0)->cells.put(0, 0, Cell::from_formula(std::move(f)));
  recalculate_workbook(calc, wb);
  // The anchor keeps the shaped array's first element and spills the rest.
  EXPECT_EQ(at("A1"), "1");
  EXPECT_EQ(at("B3"), "2");
}

TEST_F(Recalc, SideEvaluation) {
  put("A1", "4");
  put("B1", "=A1*2");
  recalculate_workbook(calc, wb);
  put("A1", "5");  // B1 is now stale: the side evaluation reads it as stored
  const auto f = [&](const auto& text) { return show(evaluate_formula_text(wb, 0, 2, 2, text)); };
  expect_results<const char*, const char*>(f, {
      {"=1+1", "2"},       {"1+1", "2"},           {"==1", "#NAME?"}, {"SUM(", "#NAME?"},
      {"=B1+A1", "13"},    {"=A1:B1", "{5,8}"},    {"=LAMBDA(x,x)", "#CALC!"},
      {"=ROW()", "3"},     {"=Nosheet!A1", "#REF!"},
  });
  EXPECT_EQ(show(evaluate_formula_text(wb, 9, 0, 0, "=A1")), "");  // a sheet beyond the list reads empty
  const Value r1 = evaluate_formula_text(wb, 0, 0, 0, "=RAND()");
  const Value r2 = evaluate_formula_text(wb, 0, 0, 0, "=RAND()");
  ASSERT_TRUE(r1.is_number());
  EXPECT_EQ(r1.as_number(), r2.as_number());
  EXPECT_EQ(at("B1"), "8");  // nothing was stored
}

// Many exact lookups into one table read it once: the first read of a
// large range is kept and handed to the next caller (it was kept only from
// the second, after two full reads), and its column is indexed from the
// second lookup into it (a single search is cheaper linear).
TEST(RecalcRunHost, ALargeReadIsKeptFromItsFirstRequest) {
  Workbook wb;
  for (uint32_t r = 0; r < 2000; ++r) wb.sheet_mut(0)->put_value(r, 0, Value::number(r));
  PassCells cells;
  cells.seal();
  uint64_t random_state = 1;
  RecalcRun run(wb, std::move(cells), random_state, 0);
  const RangeRef range{{0, 0}, {1999, 0}};
  const Value first = run.range_array(0, range);
  const Value second = run.range_array(0, range);
  ASSERT_TRUE(first.is_array());
  ASSERT_TRUE(second.is_array());
  EXPECT_EQ(&first.as_array(), &second.as_array()) << "one shared read";
  EXPECT_EQ(run.exact_match_index(first.as_array(), 0), nullptr);
  const ExactMatchIndex* index = run.exact_match_index(first.as_array(), 0);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->find(Value::number(1234), false), 1234u);
}

// The lookups' index over a stored column or row: given only where the
// pass reads what the sheet stores (no formula cell of the pass, no spilled
// value in the area), at once for a long vector and from the second
// request for a short one, over the area's first column (row).
TEST(RecalcRunHost, StoredLookupIndexesOnlyWhereThePassReadsTheStore) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < 5000; ++r) {
    s.put_value(r, 0, Value::number(r % 3000));
    s.put_value(r, 1, Value::text("n" + std::to_string(r)));
  }
  s.cells.put(10, 3, Cell::from_formula(Formula::parse_input("=1")));   // D11, a formula of the pass
  s.cells.put(20, 4, Cell::from_formula(Formula::parse_input("=2")));   // E21, not of the pass
  ASSERT_TRUE(s.spills.empty());
  PassCells cells;
  cells.add(CellKey{0, 10, 3});
  cells.seal();
  uint64_t random_state = 1;
  RecalcRun run(wb, std::move(cells), random_state, 0);

  const ExactMatchIndex* long_column = run.stored_match_index(0, RangeRef{{0, 0}, {4999, 1}}, false);
  ASSERT_NE(long_column, nullptr) << "a long column is indexed at once";
  EXPECT_EQ(long_column->size(), 5000u);
  EXPECT_EQ(long_column->find(Value::number(2500), false), 2500u);
  EXPECT_EQ(long_column->find(Value::number(12), true), 3012u);
  EXPECT_EQ(run.stored_match_index(0, RangeRef{{0, 0}, {4999, 1}}, false), long_column);

  const RangeRef row{{4, 0}, {9, 1}};  // A5:B10, searched along row 5
  EXPECT_EQ(run.stored_match_index(0, row, true), nullptr) << "a short vector: first request";
  const ExactMatchIndex* across = run.stored_match_index(0, row, true);
  ASSERT_NE(across, nullptr);
  EXPECT_EQ(across->size(), 2u);
  EXPECT_EQ(across->find(Value::text("N4"), false), 1u);

  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(run.stored_match_index(0, RangeRef{{0, 2}, {5999, 3}}, false), nullptr) << "holds a pass formula";
    EXPECT_EQ(run.stored_match_index(0, RangeRef{{0, 0}, {10, 9}}, true), nullptr) << "holds a pass formula";
  }
  EXPECT_NE(run.stored_match_index(0, RangeRef{{0, 4}, {4999, 4}}, false), nullptr)
      << "a formula outside the pass reads as stored";
  EXPECT_EQ(run.stored_match_index(5, RangeRef{{0, 0}, {4999, 0}}, false), nullptr) << "no such sheet";

  // A spilled value in the area: the pass reads it where the store has none.
  Workbook spilled;
  Sheet& t = *spilled.sheet_mut(0);
  for (uint32_t r = 0; r < 5000; ++r) t.put_value(r, 0, Value::number(r));
  t.spills.put({101, 1}, Value::number(2));  // B102, below an anchor's own cell
  PassCells none;
  none.seal();
  RecalcRun run2(spilled, std::move(none), random_state, 0);
  EXPECT_EQ(run2.stored_match_index(0, RangeRef{{0, 0}, {4999, 1}}, false), nullptr);
  EXPECT_NE(run2.stored_match_index(0, RangeRef{{0, 0}, {4999, 0}}, false), nullptr);
}

// Values of every kind an index keeps apart, with keys repeated far from
// each other: numbers (0 and -0, sums that round alike), texts in mixed
// case, booleans, errors and empty places.
std::vector<Value> mixed_lookup_values(size_t n) {
  std::vector<Value> v(n);
  for (size_t i = 0; i < n; ++i) {
    switch (i % 7) {
      case 0: v[i] = Value::number(double(i % 997)); break;
      case 1: v[i] = Value::text((i % 2 ? "Key" : "kEY") + std::to_string(i % 53)); break;
      case 2: v[i] = Value::number(i % 3 ? 0.1 + 0.2 : 0.3); break;
      case 3: v[i] = Value::boolean(i % 4 == 3); break;
      case 4: v[i] = Value::error(i % 5 ? CellError::NA : CellError::Div0); break;
      case 5: v[i] = Value::number(i % 2 ? -0.0 : double(n - i)); break;
      default: break;  // empty
    }
  }
  return v;
}

// Every value looked for, and some found nowhere.
std::vector<Value> lookup_probes(const std::vector<Value>& values) {
  std::vector<Value> probes = {Value::number(-1), Value::text("key999"), Value::error(CellError::Ref),
                               Value::number(0.30000000000001)};
  for (size_t i = 0; i < values.size(); i += 3)
    if (!values[i].is_empty()) probes.push_back(values[i]);
  return probes;
}

// An index joined from pieces, its slices joined in any order, answers as
// the one built from the whole vector, however the positions are cut
// (pieces of one place, empty ones, one for all).
TEST(ExactMatchIndexJoin, AnswersAsTheIndexOfTheWholeVector) {
  const std::vector<Value> values = mixed_lookup_values(5000);
  const ExactMatchIndex whole{LookupVector(std::span<const Value>(values))};
  const std::vector<Value> probes = lookup_probes(values);
  for (const std::vector<size_t>& cuts : std::vector<std::vector<size_t>>{
           {5000}, {2500, 5000}, {0, 1, 1, 4000, 4001, 5000}, {7, 700, 1400, 2100, 2800, 3500, 4200, 4900, 5000}}) {
    std::vector<ExactMatchIndex::Piece> pieces(cuts.size());
    size_t from = 0;
    for (size_t p = 0; p < cuts.size(); ++p) {
      for (size_t i = from; i < cuts[p]; ++i) pieces[p].add(i, values[i]);
      pieces[p].seal();
      from = cuts[p];
    }
    ExactMatchIndex joined(values.size(), std::move(pieces));
    ASSERT_GE(joined.join_slices(), 1u);
    for (size_t k = joined.join_slices(); k-- > 0;) joined.join_slice(k);
    joined.finish_join();
    ASSERT_EQ(joined.size(), whole.size());
    for (const Value& probe : probes) {
      for (const bool from_end : {false, true}) {
        EXPECT_EQ(joined.find(probe, from_end), whole.find(probe, from_end))
            << cuts.size() << " pieces, " << probe.display_text() << (from_end ? " from the end" : "");
      }
    }
  }
}

// A long column's index asked for by many threads at once: one index, built
// by them together, answering as one built from the whole column.
TEST(RecalcRunHost, StoredLookupIndexBuiltByThreadsAtOnce) {
  constexpr uint32_t kRows = 60'000;
  const std::vector<Value> values = mixed_lookup_values(kRows);
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < kRows; ++r)
    if (!values[r].is_empty()) s.put_value(r + 3, 1, values[r]);
  for (const bool across : {false, true}) {
    Workbook wide;
    Sheet& t = *wide.sheet_mut(0);
    if (across) {
      for (uint32_t c = 0; c <= kMaxCol; ++c)
        if (!values[c].is_empty()) t.put_value(2, c, values[c]);
    }
    const Workbook& book = across ? wide : wb;
    const RangeRef area = across ? RangeRef{{2, 0}, {4, kMaxCol}} : RangeRef{{3, 1}, {kRows + 2, 4}};
    const size_t size = across ? size_t(kMaxCol) + 1 : kRows;  // a whole row: two pieces
    const ExactMatchIndex whole{LookupVector(values.data(), size, 1)};
    PassCells cells;
    cells.seal();
    uint64_t random_state = 1;
    RecalcRun run(book, std::move(cells), random_state, 0);
    std::vector<const ExactMatchIndex*> got(8, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i) {
      threads.emplace_back([&, i] {
        ready.fetch_add(1);
        while (ready.load() < int(got.size())) std::this_thread::yield();
        got[i] = run.stored_match_index(0, area, across);
      });
    }
    for (std::thread& th : threads) th.join();
    ASSERT_NE(got[0], nullptr);
    for (const ExactMatchIndex* g : got) EXPECT_EQ(g, got[0]) << "one index";
    ASSERT_EQ(got[0]->size(), size);
    const std::vector<Value> probes = lookup_probes(std::vector<Value>(values.begin(), values.begin() + ptrdiff_t(size)));
    for (const Value& probe : probes) {
      for (const bool from_end : {false, true}) {
        ASSERT_EQ(got[0]->find(probe, from_end), whole.find(probe, from_end))
            << probe.display_text() << (from_end ? " from the end" : "") << (across ? " across" : "");
      }
    }
    EXPECT_EQ(run.stored_match_index(0, area, across), got[0]);
  }
}

// The band cursor answers from where its last lookup ended when it can:
// in any order of lookups, hits and misses, it finds what the store finds.
TEST(RecalcRunHost, BandCursorFindsWhatTheStoreFinds) {
  Sheet sheet("S1");
  std::mt19937 rng(11);
  for (int i = 0; i < 600; ++i) sheet.put_value(rng() % 300, rng() % 6, Value::number(i));
  std::vector<CellRef> ascending;
  for (uint32_t r = 0; r < 310; ++r)
    for (uint32_t c = 0; c < 7; ++c) ascending.push_back({r, c});
  std::vector<CellRef> descending(ascending.rbegin(), ascending.rend());
  std::vector<CellRef> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  std::vector<CellRef> stored;  // hits only, in order, each asked twice
  for (const CellRef& c : ascending)
    if (sheet.cells.get(c.row, c.col)) stored.insert(stored.end(), {c, c});
  std::vector<CellRef> one_column;  // every other column skipped, as a formula reading the cell beside it
  for (uint32_t r = 0; r < 310; ++r) one_column.push_back({r, 2});
  for (const auto* order : {&ascending, &descending, &shuffled, &stored, &one_column}) {
    BandCursor cursor;
    for (const CellRef& c : *order) {
      const CellPtr got = cursor.get(sheet, c.row, c.col), want = sheet.cells.get(c.row, c.col);
      ASSERT_EQ(bool(got), bool(want)) << c.to_a1();
      if (want) {
        EXPECT_TRUE(*got == *want) << c.to_a1();
      }
    }
  }
  BandCursor cursor;
  Sheet empty("S2");
  EXPECT_EQ(cursor.get(empty, 0, 0), nullptr);
  const CellPtr again = cursor.get(sheet, 5, 1), at_5_1 = sheet.cells.get(5, 1);  // another sheet afterwards
  ASSERT_EQ(bool(again), bool(at_5_1));
  if (at_5_1) {
    EXPECT_TRUE(*again == *at_5_1);
  }
}

// may_hold is false only when no cell of the set lies in the range: checked
// against the cells themselves for ranges narrow and wide (a wide one walks
// the set's columns instead of looking its own up), on both sheets.
TEST(RecalcRunHost, PassCellsMayHoldEveryRangeTheyHit) {
  PassCells cells;
  std::vector<CellKey> keys;
  std::mt19937 rng(5);
  for (int i = 0; i < 60; ++i) keys.push_back(CellKey{rng() % 2, uint32_t(rng() % 400), uint32_t(rng() % 9) * 3});
  for (uint32_t r = 100; r < 140; ++r) keys.push_back(CellKey{0, r, 40});  // a dense column
  for (const CellKey& k : keys) cells.add(k);
  cells.seal();
  for (int round = 0; round < 3000; ++round) {
    const uint64_t sheet = rng() % 3;
    const bool wide = round % 3 == 0;
    const uint32_t r1 = rng() % 420, c1 = wide ? rng() % 4 : rng() % 45;
    const uint32_t r2 = r1 + rng() % 30, c2 = c1 + (wide ? 100 + rng() % 1000 : rng() % 3);
    const RangeRef range{{r1, c1}, {r2, c2}};
    const bool hit = std::any_of(keys.begin(), keys.end(), [&](const CellKey& k) {
      return k.sheet == sheet && range.contains(CellRef{k.row, k.col});
    });
    if (hit) {
      ASSERT_TRUE(cells.may_hold(sheet, range)) << sheet << " " << range.to_a1();
    }
    if (sheet == 2) {
      ASSERT_FALSE(cells.may_hold(sheet, range));
    }
  }
  EXPECT_FALSE(cells.may_hold(0, RangeRef{{0, 41}, {1048575, 41}}));  // a column without cells
  EXPECT_FALSE(cells.may_hold(0, RangeRef{{0, 40}, {99, 40}}));      // above the dense column
  EXPECT_TRUE(cells.may_hold(0, RangeRef{{139, 0}, {139, 16383}}));   // a whole row through it
  EXPECT_FALSE(PassCells().may_hold(0, RangeRef{{0, 0}, {1048575, 16383}}));
}

// find gives the entry of every cell the set holds and nothing for any
// other, whatever the layout: columns whose entries lie at even steps (a
// block of formulas, answered by arithmetic) and columns that break the
// step part-way (a gap, a row with an extra cell, a lone cell), dense or
// sparse, added in order or not, with repeats.
TEST(RecalcRunHost, PassCellsFindEveryCellTheyHold) {
  struct Layout {
    const char* name;
    std::vector<CellKey> keys;
  };
  std::vector<Layout> layouts;
  auto block = [](uint64_t sheet, uint32_t r1, uint32_t r2, uint32_t c1, uint32_t c2) {
    std::vector<CellKey> out;
    for (uint32_t r = r1; r <= r2; ++r)
      for (uint32_t c = c1; c <= c2; ++c) out.push_back({sheet, r, c});
    return out;
  };
  layouts.push_back({"one column", block(0, 0, 99, 1, 1)});
  layouts.push_back({"a block", block(0, 5, 200, 2, 4)});
  layouts.push_back({"one cell", block(1, 7, 7, 3, 3)});
  {
    std::vector<CellKey> k = block(0, 0, 50, 0, 1);
    k.push_back({0, 20, 5});  // one row with a third cell: the step breaks below it
    layouts.push_back({"an extra cell", k});
  }
  {
    std::vector<CellKey> k = block(0, 0, 30, 2, 2);
    for (CellKey& x : block(0, 40, 80, 2, 2)) k.push_back(x);  // a gap
    for (CellKey& x : block(0, 5000, 5001, 2, 2)) k.push_back(x);  // far below: sparse
    layouts.push_back({"gaps", k});
  }
  {
    std::vector<CellKey> k = block(0, 0, 60, 0, 2);
    for (CellKey& x : block(1, 0, 60, 0, 2)) k.push_back(x);
    std::mt19937 rng(3);
    std::shuffle(k.begin(), k.end(), rng);
    k.push_back(k.front());  // a repeat
    layouts.push_back({"two sheets, shuffled", k});
  }
  {
    std::vector<CellKey> k;
    std::mt19937 rng(8);
    for (int i = 0; i < 300; ++i) k.push_back({rng() % 2, uint32_t(rng() % 120), uint32_t(rng() % 5)});
    layouts.push_back({"random", k});
  }
  {
    std::vector<CellKey> k = block(0, 0, 40, 1, 1);
    k.insert(k.begin() + 10, k[10]);  // in order, one cell given twice in a row
    layouts.push_back({"in order with a repeat", k});
  }
  // Four columns are looked up in a short list, five through the table.
  layouts.push_back({"four columns in order", block(0, 3, 90, 1, 4)});
  layouts.push_back({"five columns in order", block(0, 3, 90, 1, 5)});
  {
    std::vector<CellKey> k = block(0, 0, 70, 0, 1);
    std::reverse(k.begin(), k.end());  // a closure of a chain read downwards
    layouts.push_back({"descending", k});
  }
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    PassCells cells;
    for (const CellKey& k : layout.keys) cells.add(k);
    cells.seal();
    std::set<CellKey> held(layout.keys.begin(), layout.keys.end());
    ASSERT_EQ(cells.size(), held.size());
    ASSERT_TRUE(std::is_sorted(cells.all().begin(), cells.all().end(),
                               [&](const PassCell& x, const PassCell& y) { return cells.key(x) < cells.key(y); }));
    for (const PassCell& c : cells.all()) ASSERT_EQ(cells.find(cells.key(c)), &c);
    for (uint64_t sheet = 0; sheet < 3; ++sheet) {
      for (uint32_t r = 0; r < 260; ++r) {
        for (uint32_t col = 0; col < 7; ++col) {
          const CellKey k{sheet, r, col};
          const PassCell* found = cells.find(k);
          ASSERT_EQ(found != nullptr, held.contains(k)) << sheet << " " << r << " " << col;
          if (found) {
            ASSERT_EQ(cells.key(*found), k);
          }
        }
      }
    }
  }
}

// Two trees for the pass cells of the tests below.
struct TwoTrees {
  const bool language = (install_default_formula_language(), true);
  const Formula first = Formula::parse_input("=A1+1");
  const Formula second = Formula::parse_input("=B1*2");
  const FormulaExpr* a = formula_expr(first.cached_tree());
  const FormulaExpr* b = formula_expr(second.cached_tree());
};

// Cells sharing a tree share one form; the anchor of a shape read where it
// was anchored is the cell itself, any other anchor is kept as given.
TEST(RecalcRunHost, PassCellsKeepEachCellsTreeAndAnchor) {
  const TwoTrees trees;
  const FormulaExpr* ra = trees.a;
  const FormulaExpr* rb = trees.b;
  struct Case {
    CellKey key;
    const FormulaExpr* root;
    CellRef anchor;
  };
  const std::vector<Case> cases = {
      {{0, 3, 1}, ra, {3, 1}},  {{0, 3, 2}, rb, {3, 2}},  {{0, 4, 1}, ra, {4, 1}},
      {{0, 4, 2}, rb, {0, 0}},  {{1, 4, 2}, rb, {0, 0}},  {{0, 5, 1}, ra, {2, 9}},
      {{0, 0, 0}, ra, {0, 0}},  {{2, 9, 9}, nullptr, {}},
  };
  PassCells cells;
  for (const Case& c : cases) cells.add(c.key, c.root, c.anchor, c.key.row == 4);
  cells.seal();
  for (const Case& c : cases) {
    const PassCell* pc = cells.find(c.key);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(cells.root(*pc), c.root);
    EXPECT_EQ(cells.anchor(*pc), c.anchor);
    EXPECT_EQ(cells.sheet(*pc), c.key.sheet);
    EXPECT_EQ(cells.array_formula(*pc), c.key.row == 4);
    EXPECT_EQ(cells.col(*pc), c.key.col);
    EXPECT_EQ(pc->state, PassState::Waiting);
  }
}

// Every stretch end of a sealed pass, against the entries one by one.
void expect_stretch_ends(const PassCells& cells) {
  const PassCellList& all = cells.all();
  for (size_t from = 0; from < all.size(); ++from) {
    for (const size_t limit : {all.size(), std::min(all.size(), from + 7)}) {
      size_t end = from + 1;
      while (end < limit && all[end].form == all[from].form && all[end].row == all[end - 1].row + 1) ++end;
      ASSERT_EQ(cells.stretch_end(from, limit), end) << "from " << from << ", before " << limit;
    }
  }
}

// Cells added down a column at once are the cells added one by one, each
// with the tree anchored at itself (the first at A1 too); the seal finds
// them all, runs of one form in a column and cells between them alike.
TEST(RecalcRunHost, PassCellsAddedDownAColumnAreTheCellsAddedOneByOne) {
  const TwoTrees t;
  struct Down {
    CellKey first;
    uint32_t count;
    const FormulaExpr* root;
    bool array;
  };
  const std::vector<Down> downs = {
      {{0, 0, 0}, 40, t.a, false}, {{0, 40, 0}, 0, t.b, false}, {{0, 40, 1}, 30, t.b, true},
      {{0, 70, 1}, 1, t.a, false}, {{0, 71, 1}, 20, t.b, false}, {{0, 71, 2}, 5, t.a, false},
      {{1, 5, 3}, 1, t.a, false},  {{1, 6, 3}, 3000, t.a, false},
  };
  PassCells down, one;
  for (const Down& d : downs) {
    down.add_down(d.first, d.count, d.root, d.array);
    for (uint32_t i = 0; i < d.count; ++i) {
      const CellKey k{d.first.sheet, d.first.row + i, d.first.col};
      one.add(k, d.root, CellRef{k.row, k.col}, d.array);
    }
  }
  down.seal();
  one.seal();
  ASSERT_EQ(down.size(), one.size());
  for (size_t i = 0; i < one.size(); ++i) {
    const PassCell& x = down.all()[i];
    const PassCell& y = one.all()[i];
    const CellKey k = one.key(y);
    SCOPED_TRACE(std::to_string(k.sheet) + " " + a1_name(k.row, k.col));
    ASSERT_EQ(down.key(x), k);
    EXPECT_EQ(down.root(x), one.root(y));
    EXPECT_EQ(down.anchor(x), one.anchor(y));
    EXPECT_EQ(down.array_formula(x), one.array_formula(y));
    EXPECT_EQ(down.find(k), &x);
  }
  for (uint64_t sheet = 0; sheet < 2; ++sheet)
    for (uint32_t r = 0; r < 3100; ++r)
      for (uint32_t c = 0; c < 4; ++c) ASSERT_EQ(down.contains({sheet, r, c}), one.contains({sheet, r, c}));
  expect_stretch_ends(down);
  expect_stretch_ends(one);
}

// The stretches of a pass (PassCells::stretch_end) are what the entries
// themselves say, whichever way they were added: down a column at once,
// one by one, a repeat of the last key giving it another tree, keys out of
// order (sorted by the seal).
TEST(RecalcRunHost, StretchesOfPassCellsAreWhatTheirEntriesSay) {
  const TwoTrees t;
  struct Case {
    const char* name;
    std::function<void(PassCells&)> fill;
  };
  const std::vector<Case> cases = {
      {"a repeat of the last key ends the stretch before it",
       [&](PassCells& c) {
         c.add_down({0, 10, 1}, 50, t.a, false);
         c.add({0, 59, 1}, t.b, CellRef{59, 1});
         c.add_down({0, 60, 1}, 20, t.a, false);
       }},
      {"a repeat of the last key with the same tree",
       [&](PassCells& c) {
         c.add_down({0, 0, 1}, 30, t.a, false);
         c.add({0, 29, 1}, t.a, CellRef{29, 1});
         c.add_down({0, 30, 1}, 30, t.a, false);
       }},
      {"one column after another, joined and not",
       [&](PassCells& c) {
         c.add_down({0, 0, 2}, 40, t.a, false);
         c.add_down({0, 40, 2}, 40, t.a, false);
         c.add_down({0, 81, 2}, 40, t.a, false);
         c.add_down({0, 121, 2}, 40, t.b, false);
         c.add_down({0, 161, 2}, 40, t.a, true);
       }},
      {"cells one by one between columns added at once",
       [&](PassCells& c) {
         c.add_down({0, 5, 0}, 10, t.a, false);
         c.add({0, 15, 0}, t.a, CellRef{15, 0});
         c.add({0, 16, 0}, t.a, CellRef{0, 0});
         c.add_down({0, 17, 0}, 10, t.a, false);
       }},
      {"keys out of order",
       [&](PassCells& c) {
         c.add_down({0, 100, 1}, 50, t.a, false);
         c.add_down({0, 0, 1}, 100, t.a, false);
         c.add({0, 120, 1}, t.b, CellRef{120, 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassCells cells;
    c.fill(cells);
    cells.seal();
    expect_stretch_ends(cells);
  }
}

// A pass cell keeps its result in place (numbers, truth values, errors) or
// apart (texts, arrays, empty): each comes back as set, bit for bit, when
// a cell's value changes kind again and again (iterative calculation), and
// a cleared value leaves the others as they were.
TEST(RecalcRunHost, PassCellsGiveBackEveryValueAsSet) {
  Array two;
  two.rows = 1;
  two.cols = 2;
  two.data = {Value::number(1), Value::text_from_str("b")};
  const std::vector<Value> values = {
      Value::number(0.0),       Value::number(-0.0),     Value::number(1e308),
      Value::number(-2.5e-310), Value::number(42),       Value::boolean(true),
      Value::boolean(false),    Value::error(CellError::Div0), Value::error(CellError::Circ),
      Value::text_from_str(""), Value::text_from_str("a longer text than inline"),
      Value::from_array(Array(two)), Value(),
  };
  PassCells cells;
  for (uint32_t r = 0; r < 3; ++r) cells.add(CellKey{0, r, 0});
  cells.seal();
  PassCellList& all = cells.all();
  const auto same = [](const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (a.is_number()) return std::bit_cast<uint64_t>(a.as_number()) == std::bit_cast<uint64_t>(b.as_number());
    return value_equal(a, b);
  };
  for (size_t round = 0; round < 3; ++round) {
    for (size_t i = 0; i < values.size(); ++i) {
      for (size_t c = 0; c < all.size(); ++c) cells.set_value(all[c], values[(i + c * 5 + round) % values.size()]);
      for (size_t c = 0; c < all.size(); ++c) {
        ASSERT_TRUE(same(cells.value(all[c]), values[(i + c * 5 + round) % values.size()])) << i << " " << c;
      }
    }
  }
  cells.set_value(all[0], values[10]);
  cells.set_value(all[1], values[11]);
  cells.clear_value(all[0]);
  EXPECT_TRUE(same(cells.value(all[0]), Value::number(0)));
  EXPECT_TRUE(same(cells.value(all[1]), values[11]));
  cells.set_value(all[2], values[9]);  // takes the place all[0] gave back
  EXPECT_TRUE(same(cells.value(all[1]), values[11]));
  EXPECT_TRUE(same(cells.value(all[2]), values[9]));
}

// A row of numbers as an array value.
Value row_of(std::initializer_list<double> xs) {
  std::vector<Value> v;
  for (double x : xs) v.push_back(Value::number(x));
  const size_t n = v.size();
  return Value::from_array(*Array::from_rows(1, n, std::move(v)));
}

// A large range read is kept through the pass's spills that do not meet
// it, and read again after a put or an erase whose area meets it, before
// or after the change.
TEST(RecalcRunHost, KeptRangeReadsOutliveSpillsElsewhere) {
  install_default_formula_language();
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < 2000; ++r) s.put_value(r, 2, Value::number(1));
  uint64_t random = 1;
  RecalcRun run(wb, PassCells{}, random, 45000);
  const RangeRef column{{0, 2}, {1999, 2}};  // C1:C2000
  Value kept = run.range_array(0, column);
  ASSERT_TRUE(kept.is_array());
  struct Step {
    const char* name;
    void (*change)(PassSpills&);
    bool read_again;
    double c11, c21;
  };
  const Step steps[] = {
      {"a spill right of the range", [](PassSpills& p) { p.put({0, 0, 5}, row_of({7, 8})); }, false, 1, 1},
      {"a spill on another sheet", [](PassSpills& p) { p.put({1, 10, 1}, row_of({5, 6})); }, false, 1, 1},
      {"a spill into the range", [](PassSpills& p) { p.put({0, 10, 1}, row_of({5, 6})); }, true, 6, 1},
      {"the first spill again, other values", [](PassSpills& p) { p.put({0, 0, 5}, row_of({9, 9})); },
       false, 6, 1},
      {"a wide spill over the range", [](PassSpills& p) { p.put({0, 20, 0}, row_of({1, 2, 3})); }, true,
       6, 3},
      {"that anchor's spill shrinks out of it", [](PassSpills& p) { p.put({0, 20, 0}, row_of({1, 2})); },
       true, 6, 1},
      {"a spill erased elsewhere", [](PassSpills& p) { p.erase({0, 0, 5}); }, false, 6, 1},
      {"the spill into the range erased", [](PassSpills& p) { p.erase({0, 10, 1}); }, true, 1, 1},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    st.change(run.spills);
    Value now = run.range_array(0, column);
    ASSERT_TRUE(now.is_array());
    EXPECT_EQ(&now.as_array() != &kept.as_array(), st.read_again);
    EXPECT_EQ(now.as_array().data[10].as_number(), st.c11);
    EXPECT_EQ(now.as_array().data[20].as_number(), st.c21);
    kept = now;
  }
}

TEST(RecalcRunHost, RangeReadsPreferThisPassSpills) {
  install_default_formula_language();
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  // An old spill of another anchor, outside the pass, under B1..B3.
  s.spill_ranges[{0, 1}] = RangeRef{{0, 1}, {2, 1}};
  s.spills.put({1, 1}, Value::number(20));
  s.spills.put({2, 1}, Value::number(30));
  s.cells.put(0, 0, Cell::from_formula(Formula::parse_input("={1;2;3}")));
  PassCells cells;
  const auto tree = s.cell_at(0, 0)->formula->cached_tree();
  cells.add(CellKey{0, 0, 0}, formula_expr(tree));
  uint64_t random = 1;
  RecalcRun run(wb, std::move(cells), random, 45000);
  EXPECT_EQ(show(run.cell_value(0, 1, 0)), "");  // A1 not evaluated yet: no spill of this pass
  EXPECT_EQ(show(run.cell_value(0, 0, 0)), "1");  // evaluated on demand
  EXPECT_EQ(show(run.cell_value(0, 1, 0)), "2");  // its spill, before any write-back
  std::vector<Value> values = run.range_values(0, RangeRef{{0, 0}, {2, 1}});
  std::string shown;
  for (const Value& v : values) shown += show(v) + " ";
  EXPECT_EQ(shown, "1  2 20 3 30 ");
  EXPECT_EQ(run.spill_range(0, 0, 0), (RangeRef{{0, 0}, {2, 0}}));
  EXPECT_EQ(run.spill_range(0, 0, 1), (RangeRef{{0, 1}, {2, 1}}));
  EXPECT_EQ(run.spill_range(0, 5, 5), std::nullopt);
  bool visited = false;
  EXPECT_FALSE(run.visit_cells(0, RangeRef{{5, 5}, {6, 6}}, [&](const Value&) { return visited = true; }));
  EXPECT_EQ(show(run.cell_value(3, 0, 0)), "");
  EXPECT_EQ(run.range_values(3, RangeRef{{0, 0}, {1, 1}}).size(), 4u);
  // The generator is xorshift64* on the lent state.
  uint64_t a = 42, b = 42;
  RecalcRun r1(wb, PassCells{}, a, 0), r2(wb, PassCells{}, b, 0);
  EXPECT_EQ(r1.next_random(), r2.next_random());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, 42u);
}

}  // namespace
}  // namespace tavix
