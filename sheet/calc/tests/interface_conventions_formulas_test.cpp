// Formulas computed in the Italian interface read the numbers and dates
// inside texts as an Italian user writes them and write them so into texts;
// the same formulas in the English interface keep the engine's own form.
// The formulas are the engine's (English names, "," between arguments), as
// the interface stores what the user typed.
#include <gtest/gtest.h>

#include "sheet/calc/tests/test_host.h"
#include "sheet/core/conventions.h"

namespace tavix {
namespace {

class InterfaceConventionsFormulas : public ::testing::Test {
protected:
  void SetUp() override {
    // A6 is 2 March 2027, a Tuesday (serial 46448).
    h.set_cells({{"A1", "1"}, {"A2", "1.5"}, {"A3", "2"}, {"A4", "2.5"}, {"A5", "3"}, {"A6", "3/2/2027"},
                 {"B1", ">1,5"}, {"B2", "1,5"}, {"B3", "1.234,5"}});
  }
  void TearDown() override { set_formula_text_conventions(TextConventions::English); }
  void run(TextConventions conventions, std::initializer_list<FormulaCase> cases) {
    set_formula_text_conventions(conventions);
    expect_values(h, cases, "F10");
  }
  TestHost h;
};

TEST_F(InterfaceConventionsFormulas, ItalianTextsInsideFormulas) {
  run(TextConventions::Italian, {
      // Criteria: the decimal comma; a decimal point is no Italian number,
      // so ">1.5" is a text criterion that no number meets.
      {"=COUNTIF(A1:A5,\">1,5\")", "3"},
      {"=SUMIF(A1:A5,\">1,5\")", "7.5"},
      {"=COUNTIF(A1:A5,B1)", "3"},
      {"=COUNTIF(A1:A5,\">1.5\")", "0"},
      {"=COUNTIFS(A1:A5,\">=1,5\",A1:A5,\"<2,5\")", "2"},
      {"=AVERAGEIF(A1:A5,\"<=2\")", "1.5"},
      // A number joined into a criterion is written with the comma and
      // read back the same.
      {"=COUNTIF(A1:A5,\">\"&A2)", "3"},
      {"=A2&\"\"", "\"1,5\""},
      {"=TRUE&\"\"", "\"VERO\""},
      {"=COUNTIF({TRUE,FALSE,TRUE},\"VERO\")", "2"},
      {"=CONCAT(A2,\"-\",TRUE)", "\"1,5-VERO\""},
      {"=TEXTJOIN(\";\",TRUE,A1:A3)", "\"1;1,5;2\""},
      {"=LEFT(A2,3)", "\"1,5\""},
      // VALUE, NUMBERVALUE's default separators, a text in arithmetic.
      {"=VALUE(\"1,5\")", "1.5"},
      {"=VALUE(\"1.234,5\")", "1234.5"},
      {"=VALUE(\"1.234\")", "1234"},
      {"=VALUE(\"1.5\")", "#VALUE!"},
      {"=VALUE(\"1,234,567\")", "#VALUE!"},
      {"=VALUE(\"02/03/2027\")", "46448"},
      {"=VALUE(B3)", "1234.5"},
      {"=NUMBERVALUE(\"1.234,5\")", "1234.5"},
      {"=NUMBERVALUE(\"1,234.5\",\".\",\",\")", "1234.5"},
      {"=B2+1", "2.5"},
      {"=\"1,5\"*2", "3"},
      {"=\"1.5\"+1", "#VALUE!"},
      {"=SUM(\"1,5\",1)", "2.5"},
      // DATEVALUE and TIMEVALUE read dates day first and Italian months.
      {"=DATEVALUE(\"02/03/2027\")", "46448"},
      {"=DATEVALUE(\"2 marzo 2027\")", "46448"},
      {"=DATEVALUE(\"2-mar-2027\")", "46448"},
      {"=DATEVALUE(\"31/02/2027\")", "#VALUE!"},
      {"=DATEVALUE(\"13/02/2027\")", "46431"},
      {"=TIMEVALUE(\"02/03/2027 18:00\")", "0.75"},
      {"=TIMEVALUE(\"10:30\")", "0.4375"},
      // TEXT: the code in the file format's words, the text in Italian.
      {"=TEXT(1234.5,\"#,##0.00\")", "\"1.234,50\""},
      {"=TEXT(0.125,\"0.0%\")", "\"12,5%\""},
      {"=TEXT(A6,\"dd mmmm yyyy\")", "\"02 marzo 2027\""},
      {"=TEXT(A6,\"dddd d mmm\")", "\"martedì 2 mar\""},
      {"=TEXT(A6,\"d-mmm\")", "\"2-mar\""},
      {"=TEXT(1.5,\"General\")", "\"1,5\""},
      {"=TEXT(\"1,5\",\"0.00\")", "\"1,50\""},
      {"=TEXT(1234.5,\"#,##0.00 \"\"a.b,c\"\"\")", "\"1.234,50 a.b,c\""},
  });
}

TEST_F(InterfaceConventionsFormulas, EnglishKeepsTheEngineForm) {
  run(TextConventions::English, {
      {"=COUNTIF(A1:A5,\">1,5\")", "0"},
      {"=COUNTIF(A1:A5,\">1.5\")", "3"},
      {"=COUNTIF(A1:A5,\">\"&A2)", "3"},
      {"=A2&\"\"", "\"1.5\""},
      {"=TRUE&\"\"", "\"TRUE\""},
      {"=CONCAT(A2,\"-\",TRUE)", "\"1.5-TRUE\""},
      {"=LEFT(A2,3)", "\"1.5\""},
      {"=VALUE(\"1,5\")", "#VALUE!"},
      {"=VALUE(\"1.5\")", "1.5"},
      {"=VALUE(\"1,234\")", "1234"},
      {"=NUMBERVALUE(\"1,234.5\")", "1234.5"},
      {"=\"1.5\"+1", "2.5"},
      {"=DATEVALUE(\"02/03/2027\")", "46421"},
      {"=DATEVALUE(\"13/02/2027\")", "#VALUE!"},
      {"=TEXT(1234.5,\"#,##0.00\")", "\"1,234.50\""},
      {"=TEXT(A6,\"dd mmmm yyyy\")", "\"02 March 2027\""},
      {"=TEXT(A6,\"dddd d mmm\")", "\"Tuesday 2 Mar\""},
      {"=TEXT(1.5,\"General\")", "\"1.5\""},
  });
}

}  // namespace
}  // namespace tavix
