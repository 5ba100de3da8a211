// The stored text of a formula is the printer's, so every tree the
// parser builds must print as a text that reads back as the same formula.
// Property: for every text the parser accepts, print -> parse -> print is
// stable (the evaluation half of the property is tested in sheet/engine).
#include <gtest/gtest.h>

#include <string>

#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/tests/print_helpers.h"
#include "sheet/formula/tests/tree_dump.h"

namespace tavix {
namespace {

using test::parse_ok;

// The faults found by fuzzing: each text printed as another formula (or as
// text that does not parse). `printed` is the new text; it must read back
// as the same tree, apart from the listed exceptions (a non-finite number
// comes back as the error it evaluates to, and `@` keeps its parentheses).
TEST(ReadBack, Issue15PrintedTextsReadBackAsTheSameFormula) {
  struct Case {
    const char* text;
    const char* printed;
    bool same_tree;
  } const cases[] = {
      {"=SINGLE(A1:B2 B2:C3)", "@(A1:B2 B2:C3)", false},
      {"=SINGLE(A1%)", "@(A1%)", false},
      {"=SINGLE(A1):B2", "@(A1):B2", false},
      {"=SINGLE(A1:B2)", "@A1:B2", true},
      {"=1e400", "#NUM!", false},
      {"=A1*2+1e400", "A1*2+#NUM!", false},
      {"={1,1e400}", "{1,#NUM!}", false},
      {"=1.7976931348623157e308", "1.7976931348623157e+308", true},
      {"=_xlfn.()", "_xlfn.()", true},
      {"=_xlfn._xlfn.X(1)", "_xlws._XLFN.X(1)", true},
      {"=_xlws._xlws.Y()", "_xlws._XLWS.Y()", true},
      {"=_xlfn.7x(1)", "_xlfn.7X(1)", true},
      {"=MAP(A1,_xleta.LOG10)", "MAP(A1,_xleta.LOG10)", true},
      {"=_xleta.TRUE", "_xleta.TRUE", true},
      {"=_xleta.1", "_xleta.1", true},
      {"=_xleta._xleta.x", "_xleta._XLETA.X", true},
      {"=_xleta.A:_xleta.B", "A:_xleta.B", true},
      // The name after the operator has small letters, which its prefix
      // would make capitals: the name before takes the prefix.
      {"=_xlEta.B:hxl", "_xleta.B:hxl", true},
      {"=_xlEta.B:_xleta.:_xlEta.B:hxl", "B:_xleta. :_xleta.B:hxl", true},
      {"=x SINGLE(A1)", "x SINGLE(A1)", true},
      {"=SINGLE({1}) (A1)", "SINGLE({1}) (A1)", true},
      {"=ANCHORARRAY(A1) B1", "ANCHORARRAY(A1) B1", true},
      {"=SUM(1: 3)", "SUM(1 :3)", true},
      {"=-1: 3", "-1 :3", true},
      {"=1 .:3", "1 .:3", true},
      {"=x: .y", "x: .y", true},
      {"=x:.B9", "x:.B9", true},
      {"=A1:ANCHORARRAY(B2)", "A1:ANCHORARRAY(B2)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormulaExpr first = parse_ok(c.text);
    const std::string printed = formula_to_text(first);
    EXPECT_EQ(printed, c.printed);
    FormulaExpr back = parse_ok(printed);
    if (c.same_tree) {
      EXPECT_EQ(test::dump(back), test::dump(first));
    }
    EXPECT_EQ(formula_to_text(back), printed);
  }
}

// A trimmed range whose end became #REF! (`x:.B9` after deleting column B)
// is written in the function form, which reads back.
TEST(ReadBack, TrimOverRangeWithErrorEndReadsBack) {
  FormulaExpr rewritten = FormulaExpr::unary(
      UnaryOp::TrimTrailing,
      FormulaExpr::binary(BinaryOp::Range, FormulaExpr::name("x"), FormulaExpr::error(CellError::Ref)));
  const std::string printed = formula_to_text(rewritten);
  EXPECT_EQ(printed, "TRIMRANGE(x:#REF!,2,2)");
  EXPECT_EQ(formula_to_text(parse_ok(printed)), printed);
}

// The property over generated formulas: whatever the parser accepts prints
// as a text that parses, and printing that parse gives the same text.
TEST(ReadBack, GeneratedFormulasPrintStably) {
  int accepted = 0;
  ASSERT_NO_FATAL_FAILURE(test::read_back_generated(
      15, 60000, accepted,
      [](const std::string& text, const FormulaExpr&, const std::string& printed, const FormulaExpr& back) {
        ASSERT_EQ(formula_to_text(back), printed) << text;
      }));
  // The generator must keep producing formulas the parser takes.
  EXPECT_GT(accepted, 20000);
}

}  // namespace
}  // namespace tavix
