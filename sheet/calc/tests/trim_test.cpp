#include "sheet/calc/trim.h"

#include <gtest/gtest.h>

#include <string>

#include "sheet/calc/tests/test_host.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// Values only in A3:A5 and B4; a formatted, empty C10 makes the used range
// end at C10.
class Trim : public ::testing::Test {
protected:
  void SetUp() override {
    h.set_cells({{"A3", "1"}, {"A4", "2"}, {"A5", "3"}, {"B4", "x"}});
    Style s;
    s.num_fmt = SharedStr("0.00");
    const StyleId id = h.book().styles.mut().intern(std::move(s));
    h.sheet_mut().set_style_at(9, 2, id);
  }
  void run(std::initializer_list<FormulaCase> cases) { expect_results(h, cases, "H1"); }
  TestHost h;
};

TEST_F(Trim, ReferencesShrinkToTheirValues) {
  run({
      {"=A1.:.B10", "Sheet1!A3:B5"},
      {"=A1.:B10", "Sheet1!A3:B10"},
      {"=A1:.B10", "Sheet1!A1:B5"},
      {"=A:.B", "Sheet1!A1:B5"},          // whole columns are cut to the used range first
      {"=TRIMRANGE(A:B)", "Sheet1!A3:B5"},
      {"=TRIMRANGE(A:A)", "Sheet1!A3:A5"},
      {"=TRIMRANGE(A:A,0,0)", "Sheet1!A:A"},  // nothing switched on: unread
      {"=TRIMRANGE(A:B,2.9)", "Sheet1!A1:B5"},  // trailing rows only
      {"=TRIMRANGE(A:B,1,0)", "Sheet1!A3:B10"},
      {"=TRIMRANGE(A:C,,2)", "Sheet1!A3:B5"},
      {"=TRIMRANGE(A:A,)", "Sheet1!A3:A5"},   // an omitted mode is 3
      {"=TRIMRANGE(A:A,\"1\")", "Sheet1!A3:A10"},
      {"=SUM(TRIMRANGE(A:A))", "6"},
      {"=ROWS(A:.A)", "5"},
      {"=TRIMRANGE(Sheet2!A:A)", "#REF!"},
  });
}

TEST_F(Trim, ValuesAndArrays) {
  run({
      {"=TRIMRANGE(5)", "5"},
      {"=TRIMRANGE(\"\")", "\"\""},
      {"=TRIMRANGE({1,\"\";\"\",\"\"})", "{1,\"\";\"\",\"\"}"},  // "" is content
      {"=TRIMRANGE(A1:A5+0)", "{0;0;1;2;3}"},
      {"=TRIMRANGE(@Z99)", "#CALC!"},       // the empty value
      {"=TRIMRANGE(@Z99,0,0)", ""},
  });
}

TEST_F(Trim, Failures) {
  run({
      {"=TRIMRANGE(E1:F5)", "#CALC!"},
      {"=TRIMRANGE(Z99)", "#CALC!"},
      {"=TRIMRANGE(A:A,4)", "#VALUE!"},
      {"=TRIMRANGE(A:A,-1)", "#VALUE!"},
      {"=TRIMRANGE(A:A,1,\"x\")", "#VALUE!"},
      {"=TRIMRANGE(A:A,1/0)", "#DIV/0!"},
      {"=TRIMRANGE((A1:A3,B1:B3))", "#VALUE!"},
      {"=TRIMRANGE(LAMBDA(x,x))", "#VALUE!"},
      {"=TRIMRANGE(1/0)", "#DIV/0!"},
      {"=TRIMRANGE(A:A,1,2,3)", "#VALUE!"},
  });
}

TEST_F(Trim, ArraysKeepOnlyTheSwitchedEdges) {
  // A 3 x 4 array whose only non-empty element sits at row 2, column 3.
  std::vector<Value> data(12);
  data[1 * 4 + 2] = Value::number(7);
  const Value array = Value::from_array(*Array::from_rows(3, 4, std::move(data)));
  Evaluator ev(h, 0, 0, 0);
  EXPECT_EQ(show(trim_result(ev, array, TrimEdges::of(TrimKind::All)), h.workbook()), "{7}");
  EXPECT_EQ(show(trim_result(ev, array, TrimEdges::of(TrimKind::Leading)), h.workbook()),
            "{7,;,}");
  EXPECT_EQ(show(trim_result(ev, array, TrimEdges::of(TrimKind::Trailing)), h.workbook()),
            "{,,;,,7}");
  EXPECT_EQ(show(trim_result(ev, array, TrimEdges{}), h.workbook()), show(array));

  const Value blank = Value::from_array(*Array::from_rows(2, 2, std::vector<Value>(4)));
  EXPECT_EQ(show(trim_result(ev, blank, TrimEdges::of(TrimKind::All)), h.workbook()), "#CALC!");
}

TEST_F(Trim, AreaAboveTheArrayLimitAfterTheCut) {
  // Something formatted in the sheet's last cell: nothing is cut away.
  Style s;
  s.num_fmt = SharedStr("0.0");
  const StyleId id = h.book().styles.mut().intern(std::move(s));
  h.sheet_mut().set_style_at(kMaxRow, kMaxCol, id);
  run({
      {"=TRIMRANGE(A:XFD)", "#NUM!"},
      {"=TRIMRANGE(A1:EWW4000)", "#NUM!"},  // 4,000 x 4,001
      {"=TRIMRANGE(A:XFD,0,0)", "Sheet1!A1:XFD1048576"},
  });
}

}  // namespace
}  // namespace tavix
