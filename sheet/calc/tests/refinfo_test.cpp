#include "sheet/calc/refinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "sheet/calc/tests/test_host.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

void run(TestHost& h, std::initializer_list<PlacedFormulaCase> cases) { expect_results(h, cases); }

StyleId style_with(TestHost& h, std::string_view format, bool locked = true) {
  Style s;
  s.num_fmt = SharedStr(format);
  s.protection.locked = locked;
  return h.book().styles.mut().intern(std::move(s));
}

// Sheet1: A1 =1+1, B1 5, C3 "x" (used range A1:C3); an empty Sheet2.
class RefInfo : public ::testing::Test {
protected:
  void SetUp() override {
    h.set_cells({{"A1", "=1+1"}, {"B1", "5"}, {"C3", "x"}});
    h.add_sheet("Sheet2");
  }
  TestHost h;
};

// A long list of numbers (a whole column over a far value) is made once
// and shared by the next ROW of the same area: a column of =ROW(A:A) built
// a million numbers per cell. Other areas and COLUMN get their own.
TEST_F(RefInfo, LongNumberListsAreShared) {
  h.set("A1048576", "7");
  const Value first = h.eval("=ROW(A:A)", "D7");
  const Value again = h.eval("=ROW(A:A)", "E9");
  ASSERT_TRUE(first.is_array() && again.is_array());
  EXPECT_GE(again.payload_use_count(), 2u);
  EXPECT_EQ(&first.as_array(), &again.as_array());
  const Array& a = again.as_array();
  EXPECT_EQ(a.rows, 1048576u);
  EXPECT_EQ(a.cols, 1u);
  EXPECT_EQ(show(a.data.front()), "1");
  EXPECT_EQ(show(a.data.back()), "1048576");
  struct Other {
    const char* formula;
    uint32_t rows, cols;
    const char* first;
    const char* last;
  };
  const Other others[] = {
      {"=ROW(A2:A70001)", 70000, 1, "2", "70001"},
      {"=COLUMN(1:1)", 1, 3, "1", "3"},
      {"=ROW(B:B)", 1048576, 1, "1", "1048576"},
  };
  for (const Other& o : others) {
    SCOPED_TRACE(o.formula);
    const Value v = h.eval(o.formula, "D7");
    ASSERT_TRUE(v.is_array());
    EXPECT_EQ(v.as_array().rows, o.rows);
    EXPECT_EQ(v.as_array().cols, o.cols);
    EXPECT_EQ(show(v.as_array().data.front()), o.first);
    EXPECT_EQ(show(v.as_array().data.back()), o.last);
  }
  EXPECT_EQ(show(h.eval("=SUM(ROW(A:A))", "D7")), "549756338176");
}

TEST_F(RefInfo, RowsAndColumns) {
  expect_results(h, {
      {"=ROW()", "7"},
      {"=COLUMN()", "4"},
      {"=ROW(B2:B4)", "{2;3;4}"},
      {"=COLUMN(B2:D2)", "{2,3,4}"},
      {"=ROW(A:A)", "{1;2;3}"},      // stops at the used range
      {"=COLUMN(1:1)", "{1,2,3}"},
      {"=ROW(Sheet2!A:A)", "1"},     // an empty sheet: its first cell
      {"=ROW(A5,B7)", "5"},          // extra arguments are ignored
      {"=ROW(,B7)", "7"},            // an omitted reference: this cell
      {"=ROW(\"x\")", "#VALUE!"},
      {"=ROW(1/0)", "#DIV/0!"},
      {"=ROW(A1:B2 C5:D6)", "#NULL!"},
      {"=SUM(ROW(A1:A4))", "10"},
      {"=ROWS((A1,B2))", "#REF!"},
      {"=ROWS({1,2;3,4})", "2"},
      {"=COLUMNS({1,2,3})", "3"},
      {"=ROWS(5)", "1"},
      {"=ROWS(A:A)", "1048576"},     // not clipped
      {"=COLUMNS(1:1)", "16384"},
      {"=COLUMNS(B2:D9)", "3"},
      {"=ROWS(A1:B2,C3)", "#VALUE!"},
      {"=COLUMNS(1/0)", "#DIV/0!"},
      {"=ROWS(LAMBDA(x,x))", "#VALUE!"},
      {"=AREAS((A1:B2,C3,D4))", "3"},
      {"=AREAS(Sheet1:Sheet2!A1)", "2"},
      {"=AREAS(5)", "#VALUE!"},
      {"=AREAS(1/0)", "#DIV/0!"},
      {"=ISREF(A1)", "TRUE"},
      {"=ISREF(A1:B2 C5:D6)", "FALSE"},
      {"=ISREF(5)", "FALSE"},
      {"=ISREF()", "FALSE"},
      {"=ISREF(INDEX(A1:B2,1,1))", "TRUE"},
  }, "D7");
}

TEST_F(RefInfo, Formulas) {
  expect_results(h, {
      {"=FORMULATEXT(A1)", "\"=1+1\""},
      {"=FORMULATEXT(A1:B2)", "\"=1+1\""},  // the top-left cell
      {"=FORMULATEXT(B1)", "#N/A"},
      {"=FORMULATEXT(5)", "#N/A"},
      {"=FORMULATEXT()", "#N/A"},
      {"=ISFORMULA(A1)", "TRUE"},
      {"=ISFORMULA(B1)", "FALSE"},
      {"=ISFORMULA(Z99)", "FALSE"},
      {"=ISFORMULA(\"A1\")", "#N/A"},
      {"=ISFORMULA()", "#N/A"},
  }, "D7");
}

// A formula hidden on a protected sheet is shown by no read path, this one
// included; that it is a formula is no secret.
TEST_F(RefInfo, HiddenFormulasStayHiddenOnProtectedSheets) {
  Style hidden;
  hidden.protection.hidden = true;
  const StyleId id = h.book().styles.mut().intern(std::move(hidden));
  h.sheet_mut().set_style_at(0, 0, id);  // A1
  EXPECT_EQ(show(h.eval("=FORMULATEXT(A1)", "D7")), "\"=1+1\"");  // not protected yet
  h.sheet_mut().protection = SheetProtection{};
  EXPECT_EQ(show(h.eval("=FORMULATEXT(A1)", "D7")), "#N/A");
  EXPECT_EQ(show(h.eval("=ISFORMULA(A1)", "D7")), "TRUE");
}

TEST(RefInfoSheets, SheetNumbersAndCounts) {
  TestHost h;
  h.sheet_mut(0).name = "Jan";
  h.add_sheet("Feb");
  h.add_sheet("Mar");
  run(h, {
             {"=SHEET()", "Feb!A1", "2"},
             {"=SHEET(\"feb\")", "A1", "2"},
             {"=SHEET(\"Apr\")", "A1", "#N/A"},
             {"=SHEET(Mar!B2)", "A1", "3"},
             {"=SHEET(Mar:Feb!B2)", "A1", "2"},
             {"=SHEET(5)", "A1", "#N/A"},
             {"=SHEET(1/0)", "A1", "#N/A"},
             {"=SHEETS()", "A1", "3"},
             {"=SHEETS(Jan:Mar!A1)", "A1", "3"},
             {"=SHEETS((Jan!A1,Feb!A1,Jan!B1))", "A1", "3"},
             {"=SHEETS((Jan!A1,Jan!B1,Feb!A1))", "A1", "2"},
             {"=SHEETS(A1)", "A1", "1"},
             {"=SHEETS(5)", "A1", "#N/A"},
             {"=SHEETS(Apr!A1)", "A1", "#N/A"},  // #REF! from the reference is no reference
         });
}

TEST_F(RefInfo, CellInformation) {
  h.set("B5", "7");
  h.sheet_mut().set_style_at(6, 2, style_with(h, "0.00%"));       // C7
  h.sheet_mut().set_style_at(7, 2, style_with(h, "General", false));  // C8
  h.sheet_mut().set_style_at(8, 2, style_with(h, "#,##0.00;[Red]-#,##0.00"));  // C9
  h.sheet_mut().cols[5].size = 10.0f;   // F: 10 px
  h.sheet_mut().cols[6].size = 100.0f;  // G: 100 px
  h.sheet_mut().cols[7].hidden = true;  // H
  expect_results(h, {
      {"=CELL(\"ROW\",B5)", "5"},
      {"=CELL(\"row\")", "7"},
      {"=CELL(\"col\")", "4"},
      {"=CELL(\"address\",C7)", "\"$C$7\""},
      {"=CELL(\"address\",C7:E9)", "\"$C$7\""},
      {"=CELL(\"address\",Sheet2!XFD1048576)", "\"$XFD$1048576\""},
      {"=CELL(\"type\",E1)", "\"b\""},
      {"=CELL(\"type\",C3)", "\"l\""},
      {"=CELL(\"type\",B1)", "\"v\""},
      {"=CELL(\"type\",A1)", "\"v\""},  // a formula cell: its value
      {"=CELL(\"contents\",A1)", "2"},
      {"=CELL(\"width\")", "8"},        // the default 64 px
      {"=CELL(\"width\",F1)", "1"},     // 10 / 12 = 0.83
      {"=CELL(\"width\",G1)", "14"},    // (100 - 5) / 7 = 13.57
      {"=CELL(\"width\",H1)", "0"},     // hidden
      {"=CELL(\"format\",C7)", "\"P2\""},
      {"=CELL(\"format\",C8)", "\"G\""},
      {"=CELL(\"format\",C9)", "\",2\""},
      {"=CELL(\"format\",B1)", "\"G\""},
      {"=CELL(\"protect\",C7)", "1"},
      {"=CELL(\"protect\",C8)", "0"},
      {"=CELL(\"sheetname\",Sheet2!A1)", "\"Sheet2\""},
      {"=CELL(\"sheetname\")", "\"Sheet1\""},
      {"=CELL(\"filename\")", "\"\""},
      {"=CELL(\"prefix\")", "\"\""},
      {"=CELL(\"color\")", "0"},
      {"=CELL(\"parentheses\")", "0"},
      {"=CELL(\"foo\")", "#VALUE!"},
      {"=CELL(\"row\",5)", "#VALUE!"},
      {"=CELL(\"row\",A1:B2 C5:D6)", "#VALUE!"},
      {"=CELL(1/0)", "#DIV/0!"},
      {"=CELL()", "#VALUE!"},
  }, "D7");
}

// A default-width column counts the standard width's whole characters: the
// 80 pixels of a file's baseColWidth="10" are 10.71 characters, and CELL
// gives 10 as the file's writer saved; a column of its own width rounds.
TEST_F(RefInfo, WidthOfDefaultColumnsIsTheStandardWidth) {
  h.sheet_mut().default_col_width = 80;
  h.sheet_mut().cols[6].size = 80.0f;
  expect_results(h, {
      {"=CELL(\"width\",A1)", "10"},
      {"=CELL(\"width\",G1)", "11"},
  }, "D7");
}

TEST(RefInfoWidth, CharactersFromPixels) {
  Sheet s("S");
  EXPECT_DOUBLE_EQ(column_width_in_characters(nullptr, 0), 8.43);
  EXPECT_DOUBLE_EQ(column_width_in_characters(&s, 0), 8.43);  // 64 px
  s.cols[1].size = 12.0f;
  EXPECT_DOUBLE_EQ(column_width_in_characters(&s, 1), 1.0);
  s.cols[2].size = 13.0f;
  EXPECT_DOUBLE_EQ(column_width_in_characters(&s, 2), 1.14);
  s.cols[3].size = 6.0f;
  EXPECT_DOUBLE_EQ(column_width_in_characters(&s, 3), 0.5);
}

TEST_F(RefInfo, Indirect) {
  h.define_name("Data", "Sheet1!$A$1:$B$2");
  h.define_name("Five", "5");
  h.add_table(0, "T", RangeRef::from_corners(10, 0, 12, 1), {"Key", "Amount"});
  expect_results(h, {
      {"=INDIRECT(\"B2\")", "Sheet1!B2"},
      {"=INDIRECT(\"$B$2\")", "Sheet1!B2"},
      {"=INDIRECT(\"Sheet2!A1:B2\")", "Sheet2!A1:B2"},
      {"=INDIRECT(\"'Sheet2'!A:A\")", "Sheet2!A:A"},
      {"=INDIRECT(\"R[1]C[-1]\",FALSE)", "Sheet1!B6"},
      {"=INDIRECT(\"R2C3\",FALSE)", "Sheet1!C2"},
      {"=INDIRECT(\"Sheet2!R1C1:R[1]C[1]\",FALSE)", "Sheet2!A1:D6"},
      {"=INDIRECT(\"R0C1\",FALSE)", "#REF!"},
      {"=INDIRECT(\"A1\",FALSE)", "#REF!"},  // no A1 cells in R1C1 mode
      {"=INDIRECT(\"R1C1\")", "#REF!"},      // nor R1C1 cells in A1 mode
      {"=INDIRECT(\"Data\")", "Sheet1!A1:B2"},
      {"=INDIRECT(\"data\",FALSE)", "Sheet1!A1:B2"},
      {"=INDIRECT(\"T[Amount]\")", "Sheet1!B12:B13"},
      {"=INDIRECT(\"T[Amount]\",FALSE)", "Sheet1!B12:B13"},
      {"=INDIRECT(\"B2\",1/0)", "Sheet1!B2"},  // an error counts as A1
      {"=SUM(INDIRECT(\"A1:B1\"))", "7"},
      {"=INDIRECT(\"A\"&\"1\")", "Sheet1!A1"},
      // Not references: refused, never computed.
      {"=INDIRECT(\"1+1\")", "#REF!"},
      {"=INDIRECT(\"SUM(A1)\")", "#REF!"},
      {"=INDIRECT(\"A1+0\")", "#REF!"},
      {"=INDIRECT(\"(A1)\")", "#REF!"},
      {"=INDIRECT(\"A1,B1\")", "#REF!"},
      {"=INDIRECT(\"5\")", "#REF!"},
      {"=INDIRECT(\"Five\")", "#REF!"},  // a name that is no reference
      {"=INDIRECT(\"Nosuch\")", "#REF!"},
      {"=INDIRECT(\"Nosheet!A1\")", "#REF!"},
      {"=INDIRECT(\"A1:\")", "#REF!"},
      {"=INDIRECT(\"\")", "#REF!"},
      {"=INDIRECT(\"=A1\")", "Sheet1!A1"},
      {"=INDIRECT(1/0)", "#DIV/0!"},
      {"=INDIRECT(\"A1\",TRUE,1)", "#VALUE!"},
  }, "C5");
}

TEST_F(RefInfo, IndirectIsVolatileAndSurvivesHostileText) {
  h.volatile_notices = 0;
  EXPECT_EQ(show(h.eval_result("=INDIRECT(\"B1\")", "C5"), h.workbook()), "Sheet1!B1");
  EXPECT_EQ(h.volatile_notices, 1);
  // The notice comes before the count is checked.
  EXPECT_EQ(show(h.eval("=INDIRECT()", "C5")), "#VALUE!");
  EXPECT_EQ(h.volatile_notices, 2);

  const std::string hostile[] = {
      std::string(40000, '('),
      std::string(20000, 'A') + "1",
      "A1" + std::string(5000, '#'),
      std::string("\xff\xfe\x00R1C1", 7),
      std::string(3000, 'R') + "C",
      "R[" + std::string(400, '9') + "]C",
  };
  for (const std::string& text : hostile) {
    h.set_value(0, 20, 0, Value::text_from_str(text));  // A21
    EXPECT_EQ(show(h.eval_result("=INDIRECT(A21)", "C5"), h.workbook()), "#REF!");
    EXPECT_EQ(show(h.eval_result("=INDIRECT(A21,FALSE)", "C5"), h.workbook()), "#REF!");
  }
}

}  // namespace
}  // namespace tavix
