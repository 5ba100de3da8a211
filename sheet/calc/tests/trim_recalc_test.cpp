// Trimming inside a recalculation pass: the pass host lists a rectangle's
// non-empty cells with their places, so trimming a whole column costs its
// stored cells, not its million rows; the results equal those of a plain
// walk of every value.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "sheet/calc/evaluator.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/calc/trim.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// The pass host without its list of placed cells: trimming then reads
// every value of the area, band by band.
class PlainWalk : public EvalHost {
public:
  explicit PlainWalk(RecalcRun& run) : run_(run) {}
  const Workbook& workbook() const override { return run_.workbook(); }
  Value cell_value(uint64_t sheet, uint32_t row, uint32_t col) override { return run_.cell_value(sheet, row, col); }
  double now() override { return run_.now(); }
  double next_random() override { return run_.next_random(); }
  void volatile_notice() override {}
  std::optional<RangeRef> spill_range(uint64_t sheet, uint32_t row, uint32_t col) override {
    return run_.spill_range(sheet, row, col);
  }
  std::vector<Value> range_values(uint64_t sheet, const RangeRef& range) override {
    return run_.range_values(sheet, range);
  }
  std::optional<RangeRef> used_range(uint64_t sheet) override { return run_.used_range(sheet); }
  std::optional<RangeRef> content_range(uint64_t sheet) override { return run_.content_range(sheet); }
  bool visit_cells(uint64_t sheet, const RangeRef& range, CellVisitor visit) override {
    return run_.visit_cells(sheet, range, visit);
  }

private:
  RecalcRun& run_;
};

class TrimInPass : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  void formula(uint32_t row, uint32_t col, std::string_view text) {
    Sheet& s = *wb.sheet_mut(0);
    s.cells.put(row, col, Cell::from_formula(Formula::parse_input(text)));
    cells.add(CellKey{0, row, col}, formula_expr(s.cell_at(row, col)->formula->cached_tree()));
  }

  RecalcRun& start() {
    cells.seal();
    run = std::make_unique<RecalcRun>(wb, std::move(cells), random, 45000);
    return *run;
  }

  static std::string eval(EvalHost& host, const Workbook& book, std::string_view text) {
    auto tree = parse_formula(text);
    if (!tree) return "unparsed";
    return show(evaluate_formula_result(host, *tree, 0, 0, 25), book);  // in Z1
  }

  // The listed cells of the area against the non-empty values of a read.
  static void expect_listed_as_read(RecalcRun& host, const RangeRef& area) {
    SCOPED_TRACE(testing::Message() << area.start.row << "," << area.start.col << " " << area.rows() << "x"
                                    << area.cols());
    std::vector<std::tuple<uint32_t, uint32_t, std::string>> listed, walked;
    ASSERT_TRUE(host.visit_placed_cells(0, area, [&](uint32_t r, uint32_t c, const Value& v) {
      listed.emplace_back(r, c, show(v));
      return true;
    }));
    const std::vector<Value> values = host.range_values(0, area);
    const uint64_t width = area.cols();
    for (size_t i = 0; i < values.size(); ++i)
      if (!values[i].is_empty())
        walked.emplace_back(area.start.row + uint32_t(i / width), area.start.col + uint32_t(i % width),
                            show(values[i]));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, walked);
  }

  Workbook wb;
  PassCells cells;
  uint64_t random = 1;
  std::unique_ptr<RecalcRun> run;
};

TEST_F(TrimInPass, PlacedCellsAreWhatAReadHolds) {
  Sheet& s = *wb.sheet_mut(0);
  s.put_value(2, 0, Value::number(1));
  s.put_value(4, 0, Value::text_from_str(""));
  s.put_value(kMaxRow, 0, Value::boolean(false));
  formula(1, 2, "={1;2;3}");   // spills over C2:C4 in this pass
  formula(5, 2, "=A3*0");       // a zero is content
  // An old spill of an anchor outside the pass under D2:D3.
  s.spill_ranges[{0, 3}] = RangeRef{{0, 3}, {2, 3}};
  s.spills.put({1, 3}, Value::number(20));
  s.spills.put({2, 3}, Value::number(30));
  RecalcRun& host = start();
  for (const RangeRef area : {RangeRef{{0, 0}, {kMaxRow, 0}}, RangeRef{{0, 0}, {9, 4}}, RangeRef{{2, 2}, {3, 3}},
                              RangeRef{{0, 1}, {kMaxRow, 1}}})
    expect_listed_as_read(host, area);
  EXPECT_FALSE(host.visit_placed_cells(7, RangeRef{{0, 0}, {1, 1}}, [](uint32_t, uint32_t, const Value&) {
    return true;
  })) << "no such sheet";
}

TEST_F(TrimInPass, PlacedCellsWithoutSpillsAreWhatAReadHolds) {
  Sheet& s = *wb.sheet_mut(0);
  s.put_value(3, 0, Value::number(1));
  s.put_value(kMaxRow, 0, Value::text_from_str(""));
  formula(0, 0, "=A4*2");
  formula(7, 0, "=A1:A2");      // an array, cut to its first value in the cell
  formula(9, 1, "=TRIMRANGE(A:A)");
  RecalcRun& host = start();
  for (const RangeRef area : {RangeRef{{0, 0}, {kMaxRow, 0}}, RangeRef{{0, 0}, {kMaxRow, 1}}, RangeRef{{5, 0}, {9, 1}}})
    expect_listed_as_read(host, area);
}

TEST_F(TrimInPass, WholeColumnsAndRowsTrimAsAPlainWalkDoes) {
  Sheet& s = *wb.sheet_mut(0);
  // A: blanks before and after; B: nothing; C: a spill of this pass and a
  // formula; row 8: values in E8 and G8; J: down to the sheet's last row.
  s.put_value(2, 0, Value::number(1));
  s.put_value(6, 0, Value::text_from_str("x"));
  formula(1, 2, "={1;2;3}");
  formula(9, 2, "=A3+1");
  s.put_value(7, 4, Value::number(5));
  s.put_value(7, 6, Value::error(CellError::NA));
  s.put_value(kMaxRow, 9, Value::number(9));
  s.put_value(3, 9, Value::number(4));
  RecalcRun& host = start();
  PlainWalk plain(host);
  const FormulaCase cases[] = {
      {"=TRIMRANGE(A:A)", "Sheet1!A3:A7"},
      {"=TRIMRANGE(A:A,1,0)", "Sheet1!A3:A1048576"},
      {"=TRIMRANGE(A:A,2)", "Sheet1!A1:A7"},
      {"=TRIMRANGE(A:A,0,0)", "Sheet1!A:A"},
      {"=A:.A", "Sheet1!A1:A7"},
      {"=A.:A", "Sheet1!A3:A1048576"},
      {"=A.:.C", "Sheet1!A2:C10"},
      {"=TRIMRANGE(B:B)", "#CALC!"},
      {"=TRIMRANGE(C:C)", "Sheet1!C2:C10"},
      {"=TRIMRANGE(A:J)", "Sheet1!A2:J1048576"},
      {"=TRIMRANGE(A:J,0,2)", "Sheet1!A:J"},
      {"=TRIMRANGE(J:J)", "Sheet1!J4:J1048576"},
      {"=TRIMRANGE(J:J,2,1)", "Sheet1!J:J"},  // the last cell is the sheet's last
      {"=TRIMRANGE(8:8)", "Sheet1!E8:G8"},
      {"=TRIMRANGE(8:8,0,1)", "Sheet1!E8:J8"},  // cut to the used range first
      {"=TRIMRANGE(1:1)", "#CALC!"},
      {"=TRIMRANGE(1:10)", "Sheet1!A2:J10"},
      {"=TRIMRANGE(D1:D5)", "#CALC!"},
      {"=ROWS(TRIMRANGE(A:A))", "5"},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.formula);
    const std::string fast = eval(host, wb, c.formula);
    EXPECT_EQ(fast, c.want);
    EXPECT_EQ(fast, eval(plain, wb, c.formula));
  }
}

}  // namespace
}  // namespace tavix
