// An anchor evaluated again reads the cells of its own old spill as empty,
// whichever way it reads them: a full recalculation has forgotten every
// spill before the anchor runs, and a recalculation after a change must
// agree with it cell by cell, or an anchor reading what it spilled would
// feed on its own last result.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/tests/on_workers.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

class OwnSpillReads : public OnWorkers {
protected:

  // Every value of the block A1:F12 and every spill area, for comparing
  // two calculations cell by cell.
  static std::vector<std::string> grid(const Workbook& wb) {
    std::vector<std::string> out;
    const Sheet& s = *wb.sheets[0];
    for (uint32_t r = 0; r < 12; ++r)
      for (uint32_t c = 0; c < 6; ++c) out.push_back(a1_name(r, c) + "=" + show(s.value_at(r, c)));
    for (const auto& [anchor, area] : s.spill_ranges)
      out.push_back("spill " + a1_name(anchor.row, anchor.col) + ":" + a1_name(area.end.row, area.end.col));
    return out;
  }
};

TEST_F(OwnSpillReads, AnAnchorRecalculatedReadsItsOldSpillAsEmpty) {
  // B1 spills down column B and reads some of its own old area; D1 takes it
  // from 1 to 2. A1 (before the anchor) and E1 (after it) read the spill.
  // `reader` is A1's formula when it reads B1's range first, so that the
  // pass keeps that read; `want` is B1:B3 once D1 is 2.
  struct Case {
    const char* anchor;
    const char* reader;
    const char* want;
  };
  const Case cases[] = {
      {"=SEQUENCE(3)*D1+B3", "=D1+B3", "2|4|6"},
      {"=SEQUENCE(3)*D1+SUM(B2:B3)", "=D1+B3", "2|4|6"},
      {"=SEQUENCE(3)*D1+OFFSET(B1,2,0)", "=D1+B3", "2|4|6"},
      {"=SEQUENCE(3)*D1+COUNT(B2:B5)", "=D1+B3", "2|4|6"},
      {"=SEQUENCE(3)*D1+COUNTA(B2:B5)", "=D1+B3", "2|4|6"},
      {"=SEQUENCE(3)*D1+SUM(A2:C10)", "=D1+B3", "18|20|22"},
      {"=SEQUENCE(3)*D1+SUMPRODUCT(A2:A4,B2:B4)", "=D1+B3", "2|4|6"},
      {"=SEQUENCE(3)*D1+COUNTIF(B2:B5,\">0\")", "=D1+B3", "2|4|6"},
      {"=SEQUENCE(3)*D1+IFERROR(MATCH(3,B2:B5,0),0)", "=D1+B3", "2|4|6"},
      {"=SEQUENCE(3)*D1+INDEX(B2:B4,2)", "=D1+B3", "2|4|6"},
      // Ranges large enough for the pass to keep their reads (A40000 holds
      // a value, so the last two are not cut short), read by A1 first with
      // the old spill in place.
      {"=SEQUENCE(3)*D1+SUM(A2:C2000)", "=D1+SUM(A2:C2000)", "18|20|22"},
      {"=SEQUENCE(3)*D1+VLOOKUP(2,A2:B2000,2,FALSE)", "=D1+VLOOKUP(2,A2:B2000,2,FALSE)", "2|4|6"},
      {"=SEQUENCE(3)*D1+XLOOKUP(3,B2:B2000,A2:A2000,0)", "=D1+XLOOKUP(3,B2:B2000,A2:A2000,0)", "2|4|6"},
      {"=SEQUENCE(3)*D1+SUM(A2:C40000)", "=D1+SUM(A2:C40000)", "19|21|23"},
      {"=SEQUENCE(3)*D1+COUNTA(A2:C40000)", "=D1+COUNTA(A2:C40000)", "8|10|12"},
      {"=SEQUENCE(3)*D1+SUM(B2:B1048576)", "=D1+SUM(B2:B1048576)", "2|4|6"},
      // The clipped area: TRIMRANGE sees column B empty.
      {"=SEQUENCE(3)*D1+COLUMNS(TRIMRANGE(A2:B6))", "=D1+B3", "3|5|7"},
      // A spill that grows, one that shrinks, one across two columns.
      {"=SEQUENCE(1+D1)+B2", "=D1+B3", "1|2|3"},
      {"=SEQUENCE(5-D1)+B4", "=D1+B3", "1|2|3"},
      {"=SEQUENCE(2,2)*D1+C2", "=D1+B2", "2|6|"},
      // Refused once D1 is 2 (B7 is in the way).
      {"=SEQUENCE(5+D1)+B2", "=D1+B3", "#SPILL!||"},
      // The same result as before: the readers keep what they read.
      {"=SEQUENCE(3)*MIN(D1,1)+B3", "=D1+B3", "1|2|3"},
  };
  // Iterative calculation keeps no range read: every read is made afresh.
  for (const auto& [workers, iterative] : {std::pair{1u, false}, std::pair{8u, false}, std::pair{1u, true}}) {
    set_recalc_workers(workers);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.anchor) + " with " + std::to_string(workers) + " workers" +
                   (iterative ? ", iterative" : ""));
      Workbook wb;
      wb.calc.iterative = iterative;
      CalcState calc;
      for (const auto& [row, col, text] : std::vector<std::tuple<uint32_t, uint32_t, std::string>>{
               {0, 3, "1"}, {1, 0, "1"}, {2, 0, "2"}, {3, 0, "3"}, {4, 2, "10"}, {6, 1, "x"}, {39999, 0, "1"},
               {0, 0, c.reader}, {0, 4, "=B3*10"}, {0, 1, c.anchor}})
        store_input(wb, 0, row, col, text);
      recalculate_workbook(calc, wb);
      const std::vector<std::string> before = grid(wb);

      store_input(wb, 0, 0, 3, "2");
      const CellKey changed{0, 0, 3};
      recalculate_changed_cells(calc, wb, std::span(&changed, 1));
      const Sheet& s = *wb.sheets[0];
      EXPECT_EQ(show(s.value_at(0, 1)) + "|" + show(s.value_at(1, 1)) + "|" + show(s.value_at(2, 1)), c.want);

      Workbook full = wb;
      CalcState fresh;
      recalculate_workbook(fresh, full);
      EXPECT_EQ(grid(wb), grid(full));

      // And back: the first full recalculation's values again.
      store_input(wb, 0, 0, 3, "1");
      recalculate_changed_cells(calc, wb, std::span(&changed, 1));
      EXPECT_EQ(grid(wb), before);
    }
  }
}

// A cycle through a spill: an anchor reads a column, and a cell of that
// column reads (through other cells) a cell of the anchor's spill. After a
// change the recalculation must give what a full recalculation gives,
// whatever the spill held before: the cells of the cycle may not keep the
// values they had before they became formulas.
TEST_F(OwnSpillReads, ACycleThroughASpillDoesNotKeepTheOldSpill) {
  struct Case {
    const char* what;
    std::vector<std::tuple<uint32_t, uint32_t, std::string>> change;
    const char* a2;
  };
  // The columns A:B filled with =OFFSET(A1,1,1): A2 reads B3, which reads
  // C4, a cell of C3's spill of column A, while C3 is being evaluated (C3
  // reads A1, which reads B2, which reads C3): C4 reads as empty. A2 = C4
  // alone is evaluated before C3: C3 is evaluated first, meets A2 open, and
  // the cycle shows.
  std::vector<std::tuple<uint32_t, uint32_t, std::string>> fill;
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 0; c < 2; ++c)
      fill.emplace_back(r, c, "=OFFSET(" + a1_name(r, c) + ",1,1)");
  const Case cases[] = {
      {"a fill of OFFSET", fill, "0"},
      {"one cell reading the spill", {{1, 0, "=C4"}}, "#CIRC!"},
      {"one cell reading the spill's range", {{1, 0, "=SUM(C4:C5)"}}, "#CIRC!"},
  };
  for (const unsigned workers : {1u, 8u}) {
    set_recalc_workers(workers);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " with " + std::to_string(workers) + " workers");
      Workbook wb;
      CalcState calc;
      for (const auto& [row, col, text] : std::vector<std::tuple<uint32_t, uint32_t, std::string>>{
               {0, 0, "1"}, {1, 0, "2"}, {2, 0, "=A1+A2"}, {0, 1, "0.5"}, {1, 1, "x"}, {2, 1, "TRUE"},
               {0, 2, "=SUM(A:A)"}, {2, 2, "=TRIMRANGE(A:A)"}})
        store_input(wb, 0, row, col, text);
      recalculate_workbook(calc, wb);
      std::vector<CellKey> changed;
      for (const auto& [row, col, text] : c.change) {
        store_input(wb, 0, row, col, text);
        changed.push_back({0, row, col});
      }
      recalculate_changed_cells(calc, wb, changed);
      Workbook full = wb;
      CalcState fresh;
      recalculate_workbook(fresh, full);
      EXPECT_EQ(grid(wb), grid(full));
      EXPECT_EQ(show(wb.sheets[0]->value_at(1, 0)), c.a2);
    }
  }
}

}  // namespace
}  // namespace tavix
