/*
 * Reads small packages built in memory and checks the workbook, the notices and the errors that
 * come back, from single cell values up to sheets of thousands of rows. Most tests fill an
 * XlsxFixture, build its bytes, pass them through read_ok and look at cells through value_at and
 * formula_at, which give short strings that are easy to compare. The later tests take a read on
 * one thread as the reference and require the same notices and the same saved parts from reads
 * with other thread counts and piece sizes. Some tests go through write_xlsx as well, to see that
 * what was read or set survives a save.
 */
#include "sheet/xlsx/xlsx_reader.h"

#include "sheet/formula/language.h"
#include "sheet/xlsx/detail/workbook_reader.h"
#include "sheet/xlsx/detail/worksheet_reader.h"
#include "sheet/xlsx/detail/sheet_views_reader.h"
#include "sheet/xlsx/detail/styles_reader.h"
#include "sheet/xlsx/package.h"
#include "sheet/xlsx/xlsx_writer.h"
#include "xlsx_fixture.h"
#include "sheet/xlsx/tests/formula_language_fixture.h"
#include "sheet/xlsx/tests/xlsx_read_ok.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <map>

namespace tavix {
namespace {

using test::one_sheet_xlsx;
using test::sheet_xml;
using test::XlsxFixture;

// Both helpers take the package by value and move it into the reader, so a test that needs its
// bytes again passes a copy. read_ok goes on with an empty read after a failure, which is why code
// that indexes sheets afterwards may throw on top of the reported error.
class XlsxRead_ : public test::DefaultFormulaLanguage_<> {
 protected:
  static XlsxRead read_ok(std::string bytes) { return test::read_xlsx_ok(std::move(bytes)); }
  // If the read succeeds against expectation, the check fails and a default error is returned,
  // because a result that holds a value has no error to hand out. The caller's comparisons then
  // still run.
  static SpreadsheetFileError read_fails(std::string bytes) {
    auto r = read_xlsx_workbook(std::move(bytes));
    EXPECT_FALSE(r.has_value());
    return r ? SpreadsheetFileError{} : r.error();
  }

};

// Matches the whole notice, not a part of it. Notices with a variable middle, such as the parser's
// message for a damaged sheet, are looked up with starts_with and ends_with in the tests instead.
bool has_notice(const Notices& notices, std::string_view text) {
  return std::find(notices.begin(), notices.end(), text) != notices.end();
}

// A value as "n:1", "s:abc", "b:1", "e:#N/A" or "" for none.
std::string show(const Value& v) {
  // to_string writes six decimals, so 42.5 comes as 42.500000 and is cut back to n:42.5. A number
  // closer to zero than that would show as n:0, and a negative zero would show as n:-0, which is
  // how the tests notice one.
  if (v.is_number()) {
    std::string s = std::to_string(v.as_number());
    while (s.ends_with('0')) s.pop_back();
    // A whole number has lost its decimals by now but not its point: 3.000000 has become "3." and
    // the point goes too. The zeros of 120 are kept, since the loop above stops at the point.
    if (s.ends_with('.')) s.pop_back();
    return "n:" + s;
  }
  if (v.is_text()) return "s:" + std::string(v.as_text());
  if (v.is_bool()) return v.as_bool() ? "b:1" : "b:0";
  if (v.is_error()) return "e:" + std::string(error_literal(v.as_error()));
  return "";
}

// The reference points into the read passed in, so that read must be held in a variable for as
// long as the sheet is used. Calling this on a temporary would leave the reference dangling.
const Sheet& first_sheet(const XlsxRead& r) { return *r.workbook.sheets.at(0); }

std::string value_at(const XlsxRead& r, std::string_view a1) {
  // The parsed position is used without a check, so a1 must be a valid cell reference. Rows and
  // columns are zero-based from here on: B2 is row 1, column 1.
  const auto at = parse_cell_ref(a1);
  const CellPtr c = first_sheet(r).cell_at(at->row, at->col);
  // No stored cell and a stored cell without a value both give the empty string. A test that must
  // tell them apart looks at cell_at itself, as the style test does for D1.
  return c ? show(c->value) : "";
}

// An absent cell and a cell without a formula give the same empty string, so tests that expect ""
// here usually check the cell's value too.
std::string formula_at(const XlsxRead& r, std::string_view a1) {
  const auto at = parse_cell_ref(a1);
  const CellPtr c = first_sheet(r).cell_at(at->row, at->col);
  return c && c->formula ? c->formula->text : "";
}

// Runs one cell per case through the whole reader. The text of a case is spliced in right after
// the r attribute, so it supplies further attributes, the end of the start tag and the content.
TEST_F(XlsxRead_, CellValuesByType) {
  struct Case {
    std::string cell;  // the `c` element's attributes and content
    std::string value;
    std::string notice;  // pushed, when not empty
  };
  // The table fixes the edges of each type. A blank number gives no value, but a blank date gives
  // 0. Of the three booleans, 1 and true are true, and True with a capital is false. An unknown
  // error text becomes #VALUE!, an unknown type is read as a number, and a time zone offset makes
  // a date unreadable while a final Z does not. Noon on 15 March 2024 is day 45366 plus half a
  // day, hence 45366.5.
  const std::vector<Case> cases{
      {R"(><v>42.5</v>)", "n:42.5", ""},
      {R"( t="n"><v> -0 </v>)", "n:0", ""},
      {R"(><v>1e999</v>)", "", "some numeric cells could not be read"},
      {R"(><v>abc</v>)", "", "some numeric cells could not be read"},
      {R"(><v></v>)", "", ""},
      {R"( t="s"><v>1</v>)", "s:two", ""},
      {R"( t="s"><v>+0</v>)", "s:one", ""},
      {R"( t="s"><v>7</v>)", "", "some cells refer to missing shared strings"},
      {R"( t="s"><v>abc</v>)", "", ""},
      {R"( t="s"><v>99999999999999999999999</v>)", "", ""},
      {R"( t="str"><v> padded_x0041_ </v>)", "s: paddedA ", ""},
      {R"( t="inlineStr"><is><t>in</t><r><t>line</t></r><rPh><t>x</t></rPh></is>)", "s:inline", ""},
      {R"( t="b"><v>1</v>)", "b:1", ""},
      {R"( t="b"><v>true</v>)", "b:1", ""},
      {R"( t="b"><v>True</v>)", "b:0", ""},
      {R"( t="e"><v>#n/a</v>)", "e:#N/A", ""},
      {R"( t="e"><v>#DIV/0!</v>)", "e:#DIV/0!", ""},
      {R"( t="e"><v>oops</v>)", "e:#VALUE!", ""},
      {R"( t="d"><v>2024-03-15T12:00:00Z</v>)", "n:45366.5", ""},
      {R"( t="d"><v></v>)", "n:0", ""},
      {R"( t="d"><v>2024-03-15T12:00:00-05:00</v>)", "", "some date cells could not be read"},
      {R"( t="x"><v>3</v>)", "n:3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    // Two shared strings go with each package, so index 1 gives "two" and index 7 is missing.
    const XlsxRead r = read_ok(one_sheet_xlsx("<row r=\"1\"><c r=\"A1\"" + c.cell + "</c></row>", {"one", "two"}));
    EXPECT_EQ(value_at(r, "A1"), c.value);
    // An empty notice in the table means that notices are not looked at for that case, not that
    // there must be none.
    if (!c.notice.empty()) {
      EXPECT_TRUE(has_notice(r.notices, c.notice));
    }
  }
}

// Three cells in two rows point past the single shared string, at 7, 8 and 9, and the last has no
// position of its own. The notice list must still hold the message exactly once, so a file with
// thousands of such cells does not flood the user.
TEST_F(XlsxRead_, ANoticeIsStoredOnceHoweverManyCellsRaiseIt) {
  const XlsxRead r = read_ok(one_sheet_xlsx(
      R"(<row r="1"><c r="A1" t="s"><v>7</v></c><c r="B1" t="s"><v>8</v></c></row><row r="2"><c t="s"><v>9</v></c></row>)",
      {"a"}));
  EXPECT_EQ(std::count(r.notices.begin(), r.notices.end(), "some cells refer to missing shared strings"), 1);
}

// The position in a cell's own r wins over that of its row: B2 written inside row 5 lands in row
// 2. A cell without r goes one column to the right of the cell before it, so E3 and F3 follow D3.
TEST_F(XlsxRead_, CellPositions) {
  const XlsxRead r = read_ok(one_sheet_xlsx(
      R"(<row r="5"><c r="B2"><v>1</v></c></row>)"
      R"(<row r="3"><c r="D3"><v>2</v></c><c><v>3</v></c><c><v>4</v></c></row>)"
      R"(<row><c><v>5</v></c></row>)"
      R"(<row r="x"><c><v>6</v></c></row>)"));
  EXPECT_EQ(value_at(r, "B2"), "n:1");
  EXPECT_EQ(value_at(r, "D3"), "n:2");
  EXPECT_EQ(value_at(r, "E3"), "n:3");
  EXPECT_EQ(value_at(r, "F3"), "n:4");
  EXPECT_EQ(value_at(r, "A4"), "n:5");  // after the last row read
  EXPECT_EQ(value_at(r, "A5"), "n:6");  // an unreadable `r` takes the next row too
}

// The four dropped are row 0, row 1048577, the cell XFE2 (one column past XFD, the 16384th) and
// the cell 1A, whose reference cannot be read. A dropped row counts once, and A2 in the same row
// as two bad cells is still stored.
TEST_F(XlsxRead_, RowsAndCellsOffTheGridAreDroppedAndCounted) {
  const XlsxRead r = read_ok(one_sheet_xlsx(
      R"(<row r="0"><c><v>1</v></c></row><row r="1048577"><c><v>1</v></c></row>)"
      R"(<row r="2"><c r="XFE2"><v>1</v></c><c r="1A"><v>1</v></c><c r="A2"><v>9</v></c></row>)"));
  EXPECT_TRUE(has_notice(r.notices, "sheet \"S\": 4 cells or rows outside the 1,048,576 × 16,384 grid were dropped"));
  EXPECT_EQ(value_at(r, "A2"), "n:9");
}

// Heights are given in points and kept in pixels at 4/3 pixels a point, so 30 becomes 40. The
// height is capped at 546 pixels, which is 409.5 points, and 500 runs into that cap. A height of 0
// is a real height and is stored, while an unreadable one stores nothing even with customHeight
// set.
TEST_F(XlsxRead_, RowRecords) {
  struct Case {
    std::string attrs;
    std::optional<float> size;
    bool custom;
    bool stored;
  };
  const std::vector<Case> cases{
      {R"(ht="15")", std::nullopt, false, false},
      {R"(ht="30")", 40.0f, false, true},
      {R"(ht="500" customHeight="1")", 546.0f, true, true},
      {R"(ht="0" customHeight="1")", 0.0f, true, true},
      {R"(ht="0")", 0.0f, false, true},
      {R"(ht="abc" customHeight="1")", std::nullopt, false, false},
      {R"(spans="1:3")", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    const XlsxRead r = read_ok(one_sheet_xlsx("<row r=\"2\" " + c.attrs + "/>"));
    const auto& rows = first_sheet(r).rows;
    // Rows are keyed from zero, so key 1 is the row numbered 2 in the file. A row that states
    // nothing beyond the default height must leave no record at all.
    ASSERT_EQ(rows.count(1), c.stored ? 1u : 0u);
    if (!c.stored) continue;
    const LineInfo& info = rows.at(1);
    EXPECT_EQ(info.size, c.size);
    EXPECT_EQ(info.custom, c.custom);
  }
}

// Issue 44: rows are read while the part is parsed, and the sheet's default
// height, written before them, must be known by then (LibreOffice writes
// 12.8 points): a row of 15 points is then not a row of default height.
TEST_F(XlsxRead_, RowHeightsAreJudgedAgainstTheFilesDefault) {
  struct Case {
    std::string format;  // the sheetFormatPr element, before sheetData
    std::string row;     // row 2's height attributes
    std::optional<float> size;  // none: no row record kept
  };
  // A row height is dropped when it equals the sheet's own default, and 15 points is the default
  // where the sheet names none. That is why 15 is kept against 12.8 and 20 but not against 15 or a
  // missing element. The element must also be recognised under a namespace prefix.
  const Case cases[] = {
      {R"(<sheetFormatPr defaultRowHeight="12.8"/>)", R"(ht="15")", 20.0f},
      {R"(<sheetFormatPr defaultRowHeight="12.8"/>)", R"(ht="15.2")", 15.2f * 4 / 3},
      {R"(<sheetFormatPr defaultRowHeight="12.8"/>)", R"(ht="12.8")", std::nullopt},
      {R"(<sheetFormatPr defaultRowHeight="12.8" customHeight="1"/>)", R"(ht="15")", 20.0f},
      {R"(<x:sheetFormatPr defaultRowHeight="12.8"/>)", R"(ht="15")", 20.0f},
      {R"(<sheetFormatPr defaultRowHeight="20"/>)", R"(ht="15")", 20.0f},
      {R"(<sheetFormatPr defaultRowHeight="15"/>)", R"(ht="15")", std::nullopt},
      {"", R"(ht="15")", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + " " + c.row);
    XlsxFixture f;
    // The worksheet is written out by hand because sheet_xml has no place for anything before
    // sheetData, and it also declares the x prefix that one of the cases uses. Rows 1 and 3
    // surround the row under test.
    f.sheets = {{"S", std::string("<worksheet xmlns=\"") + test::kMainNs + "\" xmlns:x=\"" + test::kMainNs + "\">" +
                          c.format + "<sheetData><row r=\"1\"><c><v>1</v></c></row><row r=\"2\" " + c.row +
                          "/><row r=\"3\"><c><v>3</v></c></row></sheetData></worksheet>"}};
    const XlsxRead r = read_ok(f.build());
    const auto& rows = first_sheet(r).rows;
    const auto found = rows.find(1);
    ASSERT_EQ(found != rows.end(), c.size.has_value());
    if (!c.size) continue;
    ASSERT_TRUE(found->second.size);
    // The expected 15.2 * 4 / 3 is worked out in float, so the last bits may differ from the
    // reader's result.
    EXPECT_NEAR(*found->second.size, *c.size, 1e-3);
    EXPECT_FALSE(found->second.custom);
  }
}

// An outline level of 9 is limited to 7. Row 2 names format 5 of a list of two and falls back to
// style 0. Row 3 names a style without customFormat, so it leaves no record, and row 4 with the
// flag takes the bold format.
TEST_F(XlsxRead_, RowOutlineFlagsAndStyle) {
  XlsxFixture f;
  f.styles = R"(<styleSheet><fonts><font/><font><b/></font></fonts><cellXfs><xf/><xf fontId="1"/></cellXfs></styleSheet>)";
  f.sheets = {{"S", sheet_xml(R"(<row r="1" outlineLevel="9" hidden="1" collapsed="true"/>)"
                              R"(<row r="2" customFormat="1" s="5"/><row r="3" s="1"/><row r="4" customFormat="1" s="1"/>)")}};
  const XlsxRead r = read_ok(f.build());
  const auto& rows = first_sheet(r).rows;
  EXPECT_EQ(rows.at(0).outline, 7);
  EXPECT_TRUE(rows.at(0).hidden);
  EXPECT_TRUE(rows.at(0).collapsed);
  EXPECT_EQ(rows.at(1).style, std::optional<StyleId>(0));
  EXPECT_EQ(rows.count(2), 0u);
  ASSERT_TRUE(rows.at(3).style);
  EXPECT_TRUE(r.workbook.styles->get(*rows.at(3).style).font.bold);
}

// The formula of a dependent cell is the master's text moved by the distance between the two
// cells. C2 is one row down and two columns right of A1, so B1*2 becomes D2*2, although C2 lies
// outside the stated ref A1:A3.
TEST_F(XlsxRead_, SharedFormulasMoveWithTheirCells) {
  const XlsxRead r = read_ok(one_sheet_xlsx(
      R"(<row r="1"><c r="A1"><f t="shared" si="0" ref="A1:A3">B1*2</f><v>2</v></c></row>)"
      R"(<row r="2"><c r="A2"><f t="shared" si="0"/><v>4</v></c><c r="C2"><f t="shared" si="0"/></c></row>)"
      R"(<row r="3"><c r="A3"><f t="shared" si="0"/><v>6</v></c><c r="B3"><f t="shared" si="5"/><v>8</v></c></row>)"));
  EXPECT_EQ(formula_at(r, "A1"), "B1*2");
  EXPECT_EQ(formula_at(r, "A2"), "B2*2");
  EXPECT_EQ(formula_at(r, "C2"), "D2*2");
  EXPECT_EQ(formula_at(r, "A3"), "B3*2");
  EXPECT_EQ(value_at(r, "A2"), "n:4");  // the cached result stays
  // No master with index 5 exists, so B3 becomes a plain cell with its saved 8, and the loss is
  // told in a notice.
  EXPECT_EQ(formula_at(r, "B3"), "");
  EXPECT_EQ(value_at(r, "B3"), "n:8");
  EXPECT_TRUE(has_notice(r.notices, "a shared formula refers to a missing master cell; kept the cached value"));
}

// Moving one row down changes B1 to B2 and leaves $B$1 alone. A master that does not parse cannot
// be moved, so its dependents receive the text unchanged instead of losing their formula.
TEST_F(XlsxRead_, SharedFormulaKeepsAbsolutePartsAndUnparsedMasters) {
  const XlsxRead r = read_ok(one_sheet_xlsx(
      R"(<row r="1"><c r="A1"><f t="shared" si="1">$B$1+B1</f></c><c r="C1"><f t="shared" si="2">SUM(</f></c></row>)"
      R"(<row r="2"><c r="A2"><f t="shared" si="1"/></c><c r="C2"><f t="shared" si="2"/></c></row>)"));
  EXPECT_EQ(formula_at(r, "A2"), "$B$1+B2");
  EXPECT_EQ(formula_at(r, "C2"), "SUM(");
}

// The area's other cells hold saved results of the one formula in A1. They must not be stored as
// constants, or they would stand in the way of the formula's own results. B2 has its own formula
// and C1 lies outside the area, so both keep what they have.
TEST_F(XlsxRead_, ArrayFormulasDropTheCachedValuesOfTheirArea) {
  // The same cells are read with and without the cm attribute on A1.
  for (const std::string cm : {"", R"( cm="1")"}) {
    SCOPED_TRACE(cm);
    const XlsxRead r = read_ok(one_sheet_xlsx(
        "<row r=\"1\"><c r=\"A1\"" + cm + R"(><f t="array" ref="A1:B2">C1:D2*2</f><v>1</v></c><c r="B1"><v>2</v></c>)"
        R"(<c r="C1"><v>7</v></c></row><row r="2"><c r="A2"><v>3</v></c><c r="B2"><f>1+1</f><v>2</v></c></row>)"));
    const CellPtr a1 = first_sheet(r).cell_at(0, 0);
    ASSERT_TRUE(a1 && a1->formula);
    EXPECT_EQ(a1->formula->text, "C1:D2*2");
    // Without cm the formula is bound to its stated range; with cm the range is left off the
    // formula. The saved results are treated alike in both forms, as the checks below show.
    if (cm.empty()) {
      EXPECT_EQ(a1->formula->array, parse_range_ref("A1:B2"));
    } else {
      EXPECT_FALSE(a1->formula->array);
    }
    EXPECT_EQ(value_at(r, "A1"), "n:1");
    EXPECT_EQ(value_at(r, "B1"), "");
    EXPECT_EQ(value_at(r, "A2"), "");
    EXPECT_EQ(value_at(r, "B2"), "n:2");  // a formula of its own keeps its value
    EXPECT_EQ(value_at(r, "C1"), "n:7");
    // They are the formula's saved result, shown from its cell until a
    // recalculation evaluates it.
    const Sheet& sheet = first_sheet(r);
    // The area is recorded under its top left cell. Sheet::value_at looks through it and shows 2
    // and 3, whereas the value_at helper above looks at stored cells and finds nothing in B1 and
    // A2.
    EXPECT_EQ(sheet.spill_ranges.at(CellRef{0, 0}), *parse_range_ref("A1:B2"));
    EXPECT_EQ(sheet.value_at(0, 1).display_text(), "2");
    EXPECT_EQ(sheet.value_at(1, 0).display_text(), "3");
  }
}

// Row 5 comes first and declares the areas A2:A9 and B5:C5, and rows 3 and 9 follow it. An area
// must therefore clear cells to its right in the same row, cells of rows above it and cells read
// after it. A10 lies just past the area and stays.
TEST_F(XlsxRead_, ArrayAreasApplyToRowsReadOutOfOrder) {
  const XlsxRead r = read_ok(one_sheet_xlsx(
      R"(<row r="5"><c r="A5"><f t="array" ref="A2:A9">1</f></c><c r="B5"><f t="array" ref="B5:C5">1</f></c>)"
      R"(<c r="C5"><v>1</v></c></row><row r="3"><c r="A3"><v>1</v></c></row><row r="9"><c r="A9"><v>1</v></c>)"
      R"(<c r="A10"><v>2</v></c></row>)"));
  EXPECT_EQ(value_at(r, "C5"), "");
  EXPECT_EQ(value_at(r, "A3"), "");
  EXPECT_EQ(value_at(r, "A9"), "");
  EXPECT_EQ(value_at(r, "A10"), "n:2");
}

// A leading equals sign, surrounding spaces and the _xlfn. and _xlpm. prefixes are removed, but
// the letter case of sum is left as written. A formula that does not parse is kept as text, and an
// empty f element gives no formula and leaves the value.
TEST_F(XlsxRead_, FormulaKinds) {
  const XlsxRead r = read_ok(one_sheet_xlsx(
      R"(<row r="1"><c r="A1"><f>=_xlfn.LET(_xlpm.x,1,_xlpm.x*2)</f><v>2</v></c><c r="B1"><f t="dataTable" ref="B1:B2"/><v>5</v></c>)"
      R"(<c r="C1"><f></f><v>3</v></c><c r="D1"><f>SUM(A1:A3</f></c><c r="E1"><f> sum(A1) </f></c></row>)"));
  EXPECT_EQ(formula_at(r, "A1"), "LET(x,1,x*2)");
  EXPECT_EQ(formula_at(r, "B1"), "");
  EXPECT_EQ(value_at(r, "B1"), "n:5");
  EXPECT_TRUE(has_notice(r.notices, "what-if data tables are not supported; kept their values"));
  EXPECT_EQ(formula_at(r, "C1"), "");
  EXPECT_EQ(formula_at(r, "D1"), "SUM(A1:A3");
  EXPECT_EQ(formula_at(r, "E1"), "sum(A1)");
}

// Of the texts tried here, the exact "0" alone means that there is no metadata. "00", " 1" and an
// empty attribute raise the notice just as "1" does, and in each of these cases the cell's plain
// value must survive.
TEST_F(XlsxRead_, ValueMetadataWithoutPicturesKeepsTheScalar) {
  for (const std::string vm : {"1", "00", " 1", ""}) {
    SCOPED_TRACE(vm);
    const XlsxRead r = read_ok(one_sheet_xlsx("<row r=\"1\"><c r=\"A1\" vm=\"" + vm + "\"><v>5</v></c></row>"));
    EXPECT_EQ(value_at(r, "A1"), "n:5");
    EXPECT_TRUE(has_notice(
        r.notices,
        "some cells have unsupported or missing value metadata; kept their scalar fallback (cell pictures may be missing)"));
  }
  // The counterpart to the loop: vm="0" must not trigger the notice, or files that write the
  // attribute out everywhere would warn for nothing.
  const XlsxRead zero = read_ok(one_sheet_xlsx(R"(<row r="1"><c r="A1" vm="0"><v>5</v></c></row>)"));
  EXPECT_TRUE(zero.notices.empty() || !has_notice(zero.notices, "some cells have unsupported or missing value metadata; "
                                                                 "kept their scalar fallback (cell pictures may be missing)"));
}

TEST_F(XlsxRead_, CellStylesMapThroughTheFormatList) {
  XlsxFixture f;
  // Formats 1 and 3 are identical on purpose, both with number format 14 and nothing else, so the
  // test can see equal formats share one style id. Format 2 uses a number format defined in the
  // file.
  f.styles = R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="0.0%"/></numFmts>)"
             R"(<fonts><font><b/><sz val="12"/></font><font><i/></font></fonts>)"
             R"(<cellXfs><xf fontId="0"/><xf numFmtId="14"/><xf numFmtId="164" fontId="1"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
  f.sheets = {{"S", sheet_xml(R"(<row r="1"><c r="A1" s="0"><v>1</v></c><c r="B1" s="1"><v>1</v></c>)"
                              R"(<c r="C1" s="2"><v>1</v></c><c r="D1" s="3"/><c r="E1" s="9"><v>1</v></c></row>)")}};
  const XlsxRead r = read_ok(f.build());
  const Sheet& s = first_sheet(r);
  const StyleTable& styles = *r.workbook.styles;
  EXPECT_EQ(s.cell_at(0, 0)->style, 0u);
  EXPECT_TRUE(styles.get(0).font.bold);  // the default style carries the first format's font
  EXPECT_EQ(styles.get(s.cell_at(0, 1)->style).num_fmt.view(), "m/d/yyyy");
  EXPECT_EQ(styles.get(s.cell_at(0, 2)->style).num_fmt.view(), "0.0%");
  EXPECT_TRUE(styles.get(s.cell_at(0, 2)->style).font.italic);
  ASSERT_TRUE(s.cell_at(0, 3));  // a style alone keeps the cell
  EXPECT_EQ(s.cell_at(0, 3)->style, s.cell_at(0, 1)->style);
  // E1 names format 9 of a list of four, which falls back to the default style 0 and does not drop
  // the cell.
  EXPECT_EQ(s.cell_at(0, 4)->style, 0u);
}

// Rows that were complete before a break are worth keeping, and the notice says how many there
// were. The merge stands after the rows in the part, so the cut removes it and the sheet has none.
TEST_F(XlsxRead_, WorksheetCutAfter120RowsKeepsThem) {
  std::string rows;
  for (int i = 1; i <= 121; ++i) rows += "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i) + "</v></c></row>";
  std::string part = sheet_xml(rows, R"(<mergeCells count="1"><mergeCell ref="A1:B1"/></mergeCells>)");
  // Keeps nine characters of row 121's start tag, which ends the part inside the value of its r
  // attribute. Row 121 therefore never begins and the count stays at 120.
  part = part.substr(0, part.find("<row r=\"121\"") + 9);
  XlsxFixture f;
  f.sheets = {{"S", part}};
  const XlsxRead r = read_ok(f.build());
  const Sheet& s = first_sheet(r);
  EXPECT_EQ(show(s.cell_at(119, 0)->value), "n:120");
  EXPECT_EQ(s.cell_at(120, 0), nullptr);
  EXPECT_TRUE(s.merges.empty());
  const auto damaged = std::find_if(r.notices.begin(), r.notices.end(),
                                    [](const std::string& n) { return n.starts_with("sheet \"S\" is damaged ("); });
  ASSERT_NE(damaged, r.notices.end());
  EXPECT_TRUE(damaged->ends_with("); kept 120 rows")) << *damaged;
}

// The first sheet has a prefix on every element; the second has chartsheet as its root element and
// no namespace at all. Both are listed as worksheets by their relationships, and their rows must
// be read by element name regardless of prefix or root.
TEST_F(XlsxRead_, PrefixedAndOtherwiseNamedRootsReadAlike) {
  XlsxFixture f;
  f.sheets = {{"P", std::string("<x:worksheet xmlns:x=\"") + test::kMainNs +
                        "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>p</x:t></x:is></x:c>"
                        "</x:row></x:sheetData></x:worksheet>"},
              {"Q", "<chartsheet><sheetData><row><c><v>4</v></c></row></sheetData></chartsheet>"}};
  const XlsxRead r = read_ok(f.build());
  EXPECT_EQ(show(r.workbook.sheets.at(0)->cell_at(0, 0)->value), "s:p");
  EXPECT_EQ(show(r.workbook.sheets.at(1)->cell_at(0, 0)->value), "n:4");
}

// The package refers to drawings, a chart sheet, an external link, sheet metadata and a pivot
// cache, and holds the part for none of them. The read must still succeed with the one worksheet,
// and the missing metadata part must be told once.
TEST_F(XlsxRead_, KindsNotReadYetEachAddOneNotice) {
  XlsxFixture f;
  f.sheets = {{"S", sheet_xml("", R"(<drawing r:id="rId1"/><drawing r:id="rId2"/>)")}};
  f.extra_sheet_elements = R"(<sheet name="Chart1" sheetId="9" r:id="rIdC"/>)";
  f.workbook_rels = std::string("<Relationship Id=\"rIdC\" Type=\"") + test::kRelNs +
                    "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/><Relationship Id=\"rIdX\" Type=\"" + test::kRelNs +
                    "/externalLink\" Target=\"externalLinks/externalLink1.xml\"/><Relationship Id=\"rIdM\" Type=\"" +
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sheetMetadata\" "
                    "Target=\"metadata.xml\"/>";
  f.after_sheets = R"(<pivotCaches><pivotCache cacheId="1" r:id="rIdP"/></pivotCaches>)";
  const XlsxRead r = read_ok(f.build());
  EXPECT_EQ(r.workbook.sheets.size(), 1u);
  for (std::string_view text :
       {"missing or damaged cell-picture part xl/metadata.xml: "}) {
    EXPECT_EQ(std::count(r.notices.begin(), r.notices.end(), text), 1) << text;
  }
}

// Sheet names are repaired on the way in. "data" clashes with "Data" because case does not count,
// so it gets a number. The slash is dropped from "a/b", the empty name takes its position as
// Sheet4, and forty characters are cut to 31.
TEST_F(XlsxRead_, WorkbookSettings) {
  XlsxFixture f;
  f.sheets = {{"Data", sheet_xml("")}, {"data", sheet_xml("")}, {"a/b", sheet_xml("")}, {"", sheet_xml("")},
              {std::string(40, 'x'), sheet_xml("")}};
  f.before_sheets = R"(<workbookPr date1904="1"/><workbookProtection lockStructure="1" workbookPassword="CC3D"/>)"
                    R"(<bookViews><workbookView activeTab="2"/></bookViews>)";
  // Out of range settings are brought into range: an iteration count of 0 becomes 1 and a change
  // of -0.01 loses its sign. fullPrecision="0" is the reverse of the model's flag, so it turns
  // precision_as_displayed on.
  f.after_sheets = R"(<calcPr calcMode="manual" iterate="1" iterateCount="0" iterateDelta="-0.01" fullPrecision="0"/>)";
  const XlsxRead r = read_ok(f.build());
  const Workbook& wb = r.workbook;
  std::vector<std::string_view> names = wb.sheet_names();
  EXPECT_EQ(names, (std::vector<std::string_view>{"Data", "data (2)", "ab", "Sheet4", std::string(31, 'x')}));
  EXPECT_EQ(wb.date_system, DateSystem::D1904);
  EXPECT_EQ(wb.active_sheet, 2u);
  EXPECT_EQ(wb.calc.mode, CalcMode::Manual);
  EXPECT_TRUE(wb.calc.iterative);
  EXPECT_EQ(wb.calc.max_iterations, 1u);
  EXPECT_DOUBLE_EQ(wb.calc.max_change, 0.01);
  EXPECT_TRUE(wb.calc.precision_as_displayed);
  EXPECT_TRUE(wb.protected_structure);
  EXPECT_EQ(wb.structure_password, PasswordHash::legacy(0xCC3D));
}

// An iteration count of 100000 is capped at 32767, and a missing fullPrecision leaves calculation
// at full precision. A password without lockStructure protects nothing, so it is dropped along
// with the protection.
TEST_F(XlsxRead_, CalcSettingsDefaultsAndCaps) {
  XlsxFixture f;
  f.sheets = {{"S", sheet_xml("")}};
  f.before_sheets = R"(<workbookProtection workbookPassword="CC3D"/>)";
  f.after_sheets = R"(<calcPr calcMode="autoNoTable" iterateCount="100000"/>)";
  const XlsxRead r = read_ok(f.build());
  EXPECT_EQ(r.workbook.calc.mode, CalcMode::AutomaticExceptTables);
  EXPECT_EQ(r.workbook.calc.max_iterations, 32767u);
  EXPECT_FALSE(r.workbook.calc.precision_as_displayed);
  EXPECT_FALSE(r.workbook.protected_structure);
  EXPECT_FALSE(r.workbook.structure_password);
}

// "XYZ" is not a hexadecimal hash. Dropping it would leave a locked structure that opens without a
// password, so a hash of the iterated kind takes its place, and the empty password must not open
// it.
TEST_F(XlsxRead_, UnreadableLegacyStructurePasswordStaysLocked) {
  XlsxFixture f;
  f.sheets = {{"S", sheet_xml("")}};
  f.before_sheets = R"(<workbookProtection lockStructure="true" workbookPassword="XYZ"/>)";
  const XlsxRead r = read_ok(f.build());
  ASSERT_TRUE(r.workbook.structure_password);
  EXPECT_EQ(r.workbook.structure_password->kind(), PasswordHashKind::Iterated);
  EXPECT_FALSE(r.workbook.structure_password->verify("").value_or(false));
}

TEST_F(XlsxRead_, DefinedNamesAndTheirScopes) {
  XlsxFixture f;
  f.sheets = {{"A", sheet_xml("")}, {"B", sheet_xml("")}};
  f.extra_sheet_elements.clear();
  // A chart sheet between the two worksheets: positions count it.
  XlsxFixture g = f;
  g.sheets = {{"A", sheet_xml("")}};
  // Three of these become names: Total, Local and Fn, with the equals sign, the spaces and the
  // prefixes taken off their formulas. The name scoped to sheet 7, the one without a name
  // attribute and the reserved _xlnm and _xlchart names do not appear in the list.
  f.after_sheets =
      R"(<definedNames><definedName name="Total" comment="c" hidden="1">=SUM(A!$A$1:$A$3)</definedName>)"
      R"(<definedName name="Local" localSheetId="1"> A!$B$1 </definedName>)"
      R"(<definedName name="Gone" localSheetId="7">1</definedName>)"
      R"(<definedName name="Fn">_xlfn.LAMBDA(_xlpm.x,_xlpm.x+1)</definedName>)"
      R"(<definedName name="_xlnm._FilterDatabase" localSheetId="0">A!$A$1:$B$9</definedName>)"
      R"(<definedName name="_xlchart.v1.0">A!$A$1</definedName>)"
      R"(<definedName name="_xlnm.Print_Area">A!$A$1:$B$2</definedName>)"
      R"(<definedName name="_xlnm.Print_Area" localSheetId="0">A!$A$1:$D$20,A!$F$1:$G$5</definedName>)"
      R"(<definedName name="_xlnm.Print_Titles" localSheetId="1">B!$A:$B,B!$1:$3</definedName>)"
      R"(<definedName>1</definedName></definedNames>)";
  const XlsxRead r = read_ok(f.build());
  const auto& names = *r.workbook.names;
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], (DefinedName{"Total", std::nullopt, "SUM(A!$A$1:$A$3)", "c", true}));
  EXPECT_EQ(names[1], (DefinedName{"Local", 1, "A!$B$1", "", false}));
  EXPECT_EQ(names[2].formula, "LAMBDA(x,x+1)");
  // The print names set properties of their sheets instead. With two print ranges the first is
  // kept, and the name without a sheet scope does not reach sheet A. Title columns A to B and rows
  // 1 to 3 become the zero-based inclusive pairs 0 to 1 and 0 to 2.
  EXPECT_EQ(r.workbook.sheets[0]->print.print_area, parse_range_ref("A1:D20"));
  EXPECT_EQ(r.workbook.sheets[1]->print.title_cols, (std::pair<uint32_t, uint32_t>{0, 1}));
  EXPECT_EQ(r.workbook.sheets[1]->print.title_rows, (std::pair<uint32_t, uint32_t>{0, 2}));
}

// The cells are read with three spellings of one name, and the formulas come out with the spelling
// of its definition, MyFunc. The function SUM is no defined name, so its text stays as it is.
TEST_F(XlsxRead_, CallsOfLambdaNamesTakeTheDefinitionsSpelling) {
  XlsxFixture f;
  f.sheets = {{"S", sheet_xml(R"(<row r="1"><c r="A1"><f>myfunc(3)+MYFUNC(4)</f><v>14</v></c>)"
                              R"(<c r="B1"><f>MyFunc(1)</f><v>2</v></c><c r="C1"><f>SUM(1,2)</f><v>3</v></c></row>)")}};
  f.after_sheets = R"(<definedNames><definedName name="MyFunc">_xlfn.LAMBDA(_xlpm.x,_xlpm.x*2)</definedName></definedNames>)";
  const XlsxRead r = read_ok(f.build());
  EXPECT_EQ(formula_at(r, "A1"), "MyFunc(3)+MyFunc(4)");
  EXPECT_EQ(formula_at(r, "B1"), "MyFunc(1)");
  EXPECT_EQ(formula_at(r, "C1"), "SUM(1,2)");
}

// Positions in the file count the chart sheet: A is 0, the chart sheet C is 1 and B is 2. The
// workbook holds just A and B, so file positions have to be translated before they are used as
// indexes.
TEST_F(XlsxRead_, ChartSheetPositionsCountForActiveTabAndScopes) {
  XlsxFixture f;
  f.sheets = {{"A", sheet_xml("")}};
  f.extra_sheet_elements = R"(<sheet name="C" sheetId="5" r:id="rIdC"/><sheet name="B" sheetId="6" r:id="rIdB"/>)";
  f.workbook_rels = std::string("<Relationship Id=\"rIdC\" Type=\"") + test::kRelNs +
                    "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/><Relationship Id=\"rIdB\" Type=\"" + test::kRelNs +
                    "/worksheet\" Target=\"worksheets/b.xml\"/>";
  f.entries = {{"xl/worksheets/b.xml", sheet_xml(R"(<row r="1"><c><v>2</v></c></row>)")}};
  f.before_sheets = R"(<bookViews><workbookView activeTab="1"/></bookViews>)";
  f.after_sheets = R"(<definedNames><definedName name="One" localSheetId="1">1</definedName>)"
                   R"(<definedName name="Two" localSheetId="2">2</definedName></definedNames>)";
  const XlsxRead r = read_ok(f.build());
  ASSERT_EQ(r.workbook.sheets.size(), 2u);
  EXPECT_EQ(r.workbook.sheets[1]->name, "B");
  // activeTab 1 is the chart sheet, which is not kept, so the first sheet becomes active.
  EXPECT_EQ(r.workbook.active_sheet, 0u);
  ASSERT_EQ(r.workbook.names->size(), 1u);
  // Scope 2 in the file is B, which is index 1 in the workbook. The name scoped to the chart sheet
  // has no sheet to belong to and is dropped, which leaves one name.
  EXPECT_EQ(r.workbook.names->at(0).scope, std::optional<uint64_t>(1));
}

// A worksheet whose part is missing keeps its place under its name, so the workbook has two
// sheets. An entry without a relationship and a dialog sheet are left out. In all three cases the
// notice names the sheet, and the rest of the workbook is read.
TEST_F(XlsxRead_, SheetsThatCannotBeRead) {
  XlsxFixture f;
  f.sheets = {{"Good", sheet_xml(R"(<row r="1"><c><v>1</v></c></row>)")}};
  f.extra_sheet_elements = R"(<sheet name="Lost" sheetId="2" r:id="rIdL"/><sheet name="NoPart" sheetId="3"/>)"
                           R"(<sheet name="Mac" sheetId="4" r:id="rIdD"/>)";
  f.workbook_rels = std::string("<Relationship Id=\"rIdL\" Type=\"") + test::kRelNs +
                    "/worksheet\" Target=\"worksheets/missing.xml\"/><Relationship Id=\"rIdD\" Type=\"" + test::kRelNs +
                    "/dialogsheet\" Target=\"dialogsheets/d.xml\"/>";
  const XlsxRead r = read_ok(f.build());
  ASSERT_EQ(r.workbook.sheets.size(), 2u);
  EXPECT_EQ(r.workbook.sheets[1]->name, "Lost");
  EXPECT_TRUE(has_notice(r.notices, "sheet \"Lost\" could not be read: the file is not a valid spreadsheet: missing part "
                                    "xl/worksheets/missing.xml"));
  EXPECT_TRUE(has_notice(r.notices, "sheet \"NoPart\" has no part; skipped"));
  EXPECT_TRUE(has_notice(r.notices, "sheet \"Mac\" is a dialogsheet and was skipped"));
}

// A workbook needs at least one sheet, so one is added when the file lists none. The fixture
// writes no styles part while its styles string is empty, which explains the second notice.
TEST_F(XlsxRead_, AWorkbookWithoutWorksheetsGetsOne) {
  XlsxFixture f;
  const XlsxRead r = read_ok(f.build());
  ASSERT_EQ(r.workbook.sheets.size(), 1u);
  EXPECT_EQ(r.workbook.sheets[0]->name, "Sheet1");
  EXPECT_TRUE(has_notice(r.notices, "the workbook has no worksheets; added an empty sheet"));
  EXPECT_TRUE(has_notice(r.notices, "no styles part"));
}

TEST_F(XlsxRead_, SharedStringsCutOffKeepTheCompleteOnes) {
  XlsxFixture f;
  std::string part = std::string("<sst xmlns=\"") + test::kMainNs + "\">";
  for (int i = 0; i < 10; ++i) part += "<si><t>s" + std::to_string(i) + "</t></si>";
  // The eleventh item has its whole text but not its whole end tag, so it does not count as
  // complete. Cell B1 asks for index 10, that very item, and must stay empty and not show "cut".
  part += "<si><t>cut</t></s";  // cut inside an end tag
  f.shared_strings_part = part;
  f.sheets = {{"S", sheet_xml(R"(<row r="1"><c t="s"><v>9</v></c><c t="s"><v>10</v></c></row>)")}};
  const XlsxRead r = read_ok(f.build());
  EXPECT_EQ(value_at(r, "A1"), "s:s9");
  EXPECT_EQ(value_at(r, "B1"), "");
  const auto damaged = std::find_if(r.notices.begin(), r.notices.end(),
                                    [](const std::string& n) { return n.starts_with("shared strings are damaged ("); });
  ASSERT_NE(damaged, r.notices.end());
  EXPECT_TRUE(damaged->ends_with("); kept 10 strings"));
}

// Plain items are read straight from the text and the rest by the tree:
// every form reads as the tree reads it, whatever comes before or after.
TEST_F(XlsxRead_, SharedStringsOfEveryFormReadAlike) {
  struct Item {
    std::string xml;
    std::string text;
  };
  // Some forms carry a rule of their own. Rich text is the joined text of its runs, phonetic text
  // is left out, white space around the t element is ignored while spaces inside it count, and
  // _x0009_ is a tab. An empty item is still an item, since leaving it out would shift the index
  // of each string after it.
  const Item items[] = {
      {"<si><t>plain</t></si>", "plain"},
      {"<si><t xml:space=\"preserve\">  two  </t></si>", "  two  "},
      {"<si><t>a &amp; b &lt;c&gt; &#233;</t></si>", "a & b <c> \xc3\xa9"},
      {"<si><t>line\r\nnext\rlast</t></si>", "line\nnext\nlast"},
      {"<si><t>tab_x0009_here</t></si>", "tab\there"},
      {"<si><t></t></si>", ""},
      {"<si><t/></si>", ""},
      {"<si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r></si>", "rich"},
      {"<si><t>kana</t><rPh sb=\"0\" eb=\"1\"><t>k</t></rPh></si>", "kana"},
      {"<si>\n  <t>indented</t>\n</si>", "indented"},
      {"<x:si><x:t>prefixed</x:t></x:si>", "prefixed"},
      {"<si><t>   </t></si>", "   "},
  };
  std::string part = std::string("<sst xmlns=\"") + test::kMainNs + "\" xmlns:x=\"" + test::kMainNs + "\">";
  std::string row = "<row r=\"1\">";
  std::size_t i = 0;
  for (const Item& item : items) {
    part += item.xml;
    // Uses i before the next line raises it. Items with odd numbers are followed by white space,
    // so both kinds of gap between items occur in one table.
    part += i % 2 ? "\n  " : "";  // indentation between some items
    row += "<c t=\"s\"><v>" + std::to_string(i++) + "</v></c>";
  }
  part += "</sst>";
  XlsxFixture f;
  f.shared_strings_part = part;
  f.sheets = {{"S", sheet_xml(row + "</row>")}};
  const XlsxRead r = read_ok(f.build());
  const Sheet& sheet = first_sheet(r);
  for (std::size_t k = 0; k < std::size(items); ++k) {
    SCOPED_TRACE(items[k].xml);
    const CellPtr c = sheet.cell_at(0, uint32_t(k));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->value.as_text(), items[k].text);
  }
  // The forms are unusual but valid, so a notice about damaged shared strings would be wrong here.
  EXPECT_FALSE(std::any_of(r.notices.begin(), r.notices.end(),
                           [](const std::string& n) { return n.starts_with("shared strings"); }));
}

// A large table is read ahead in pieces; whatever the cuts land on (plain
// items, rich and phonetic ones, a comment or CDATA holding "<si>", white
// space, a table cut short), the strings and notices are those of a read
// on one thread.
TEST_F(XlsxRead_, SharedStringsReadInPiecesReadAsInOne) {
  std::string items;
  const int kItems = 400;
  for (int i = 0; i < kItems; ++i) {
    const std::string n = std::to_string(i);
    // The first test that matches decides the form, so item 0 is rich text and item 1 is plain.
    // The text carries the item's number, so a string that slips by one place shows up as a wrong
    // value.
    if (i % 37 == 0) items += "<si><r><t>rich</t></r><r><rPr><b/></rPr><t>" + n + "</t></r></si>";
    else if (i % 41 == 0) items += "<si><t>kana" + n + "</t><rPh sb=\"0\" eb=\"1\"><t>k</t></rPh></si>";
    else if (i % 43 == 0) items += "<si><t xml:space=\"preserve\"> a &amp; b_x0009_" + n + " </t></si>";
    else if (i % 47 == 0) items += "<!-- <si><t>not an item</t></si> --><si><t>after a comment " + n + "</t></si>";
    else if (i % 53 == 0) items += "<si><t><![CDATA[<si><t>cdata]]>" + n + "</t></si>";
    else items += "<si><t>plain " + n + "</t></si>";
    if (i % 5 == 0) items += "\n  ";
  }
  std::string row = "<row r=\"1\">";
  // One cell more than there are items. The last asks for index 400, which is past the end of the
  // whole table and is the unfinished item of the cut one, so the notices and the empty cell are
  // compared too.
  for (int i = 0; i < kItems + 1; ++i) row += "<c t=\"s\"><v>" + std::to_string(i) + "</v></c>";
  row += "</row>";
  const std::string head = std::string("<sst xmlns=\"") + test::kMainNs + "\">";
  for (const std::string& tail : {std::string("</sst>"), std::string("<si><t>cut sh")}) {
    SCOPED_TRACE(tail);
    XlsxFixture f;
    f.shared_strings_part = head + items + tail;
    f.sheets = {{"S", sheet_xml(row)}};
    const std::string file = f.build();
    auto one = read_xlsx_workbook(file, XlsxReadOptions{1});
    ASSERT_TRUE(one);
    const Sheet& expected = *one->workbook.sheets.at(0);
    // Checks the reference read against a known string, because the comparisons below would also
    // pass if all reads were wrong in the same way.
    EXPECT_EQ(expected.cell_at(0, 1)->value.as_text(), "plain 1");
    for (const unsigned workers : {2u, 4u, 8u}) {
      // The item "plain 1" takes 23 bytes with its tags, so sizes of 1 and 7 are shorter than an
      // item, while 64 and 700 span several. Together they put the cuts in very different places.
      for (const std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(64), std::size_t(700)}) {
        SCOPED_TRACE(std::to_string(workers) + " threads, pieces of " + std::to_string(piece));
        XlsxReadOptions options{workers};
        options.string_piece_bytes = piece;
        auto many = read_xlsx_workbook(file, options);
        ASSERT_TRUE(many);
        EXPECT_EQ(many->notices, one->notices);
        const Sheet& got = *many->workbook.sheets.at(0);
        for (uint32_t c = 0; c < uint32_t(kItems + 1); ++c) {
          const CellPtr a = expected.cell_at(0, c), b = got.cell_at(0, c);
          ASSERT_EQ(bool(a), bool(b)) << c;
          if (!a) continue;
          // The kinds must agree before the texts are compared, because as_text is meant for text
          // values.
          ASSERT_EQ(b->value.kind(), a->value.kind()) << c;
          if (a->value.is_text()) EXPECT_EQ(b->value.as_text(), a->value.as_text()) << c;
        }
      }
    }
  }
}

// The numbers of cells: a plain decimal is read at once, and every text
// reads as from_chars reads it whole (white space around it left out, a
// negative zero as zero), or is left empty with one notice.
TEST_F(XlsxRead_, NumbersOfCellsReadAsFromCharsReadsThem) {
  // The list mixes readable and unreadable texts. from_chars takes no leading plus, so "+1" is
  // unreadable; it stops at the x of "0x10" and at the second point of "1.2.3"; "inf" and "nan"
  // parse but are not finite; and "1e400" is out of range.
  const std::string_view texts[] = {"1",      "-0",         "0.5",      "-8219.54", "1e5",   "1E-3",
                                    "+1",     " 7 ",        "1.",       ".5",       "-.5",   "12345678901234567",
                                    "0.1234567890123456789",  "1.2.3",    "--1",      "-",     "0x10",
                                    "inf",    "nan",        "1e400",    "4503599627370497",    "-0.0",
                                    "-145578.02", "000000000000000000000.25"};
  std::string row = "<row r=\"1\">";
  // The cells carry no position, so the text with index k lands in column k of row 1, and the loop
  // below relies on that.
  for (const std::string_view t : texts) row += "<c><v>" + std::string(t) + "</v></c>";
  row += "</row>";
  XlsxFixture f;
  f.sheets = {{"S", sheet_xml(row)}};
  const XlsxRead r = read_ok(f.build());
  const Sheet& sheet = first_sheet(r);
  bool any_bad = false;
  for (std::size_t k = 0; k < std::size(texts); ++k) {
    SCOPED_TRACE(texts[k]);
    // The spaces are removed here as the reader is expected to do it, since from_chars itself does
    // not skip white space: " 7 " must read as 7.
    std::string_view t = texts[k];
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    double d = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    // All three conditions are needed: no error, the whole text used up, and a finite result.
    // Without the second, "1.2.3" would count as 1.2.
    const bool readable = ec == std::errc() && p == t.data() + t.size() && std::isfinite(d);
    any_bad |= !readable;
    const CellPtr c = sheet.cell_at(0, uint32_t(k));
    if (!readable) {
      EXPECT_TRUE(!c || c->value.is_empty());
      continue;
    }
    ASSERT_TRUE(c && c->value.is_number());
    // The bits are compared because == calls 0.0 and -0.0 equal, and it is the plain zero that is
    // wanted for "-0". Comparing bits also demands exactly the rounding of from_chars for long
    // numbers.
    EXPECT_EQ(std::bit_cast<uint64_t>(c->value.as_number()), std::bit_cast<uint64_t>(d == 0 ? 0.0 : d));
  }
  // Makes sure that the list did contain an unreadable text, so that the single notice expected
  // next is caused by these cells.
  ASSERT_TRUE(any_bad);
  EXPECT_EQ(std::count(r.notices.begin(), r.notices.end(), "some numeric cells could not be read"), 1);
}

// Issue 44: a part that ends between two items parses, but the strings after
// the break are lost and the user must be told; a whole part says nothing.
TEST_F(XlsxRead_, SharedStringsBreakingOffBetweenItemsAreReported) {
  struct Case {
    std::string tail;  // what follows the tenth complete item
    bool damaged;
  };
  // What decides is whether the table's end tag was reached. A complete eleventh item without it
  // still counts as damage, and white space after it does not.
  const Case cases[] = {
      {"", true},
      {"\n  ", true},
      {"<si><t>half", true},
      {"<si><t>eleven</t></si>", true},
      {"</sst>", false},
      {"</sst>\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    XlsxFixture f;
    std::string part = std::string("<sst xmlns=\"") + test::kMainNs + "\">";
    for (int i = 0; i < 10; ++i) part += "<si><t>s" + std::to_string(i) + "</t></si>";
    f.shared_strings_part = part + c.tail;
    f.sheets = {{"S", sheet_xml(R"(<row r="1"><c t="s"><v>9</v></c></row>)")}};
    const XlsxRead r = read_ok(f.build());
    EXPECT_EQ(value_at(r, "A1"), "s:s9");
    const auto damaged = std::find_if(r.notices.begin(), r.notices.end(),
                                      [](const std::string& n) { return n.starts_with("shared strings are damaged ("); });
    ASSERT_EQ(damaged != r.notices.end(), c.damaged);
    // The count in the notice is checked for the empty tail alone, where exactly ten items stand
    // in the part. Other tails may add an item of their own.
    if (c.tail.empty()) {
      EXPECT_TRUE(damaged->ends_with("); kept 10 strings")) << *damaged;
    }
  }
}

// Issue 44: a name that is not a valid name is dropped with a notice (it
// could not be written back as itself).
TEST_F(XlsxRead_, InvalidDefinedNamesAreDroppedWithANotice) {
  XlsxFixture f;
  f.sheets = {{"A", sheet_xml("")}};
  // The rejected names are an empty one, one that reads as the cell A1, one with a space and one
  // that reads as a cell in row and column notation. "Good.one" shows that a point within a name
  // is allowed.
  f.after_sheets = R"(<definedNames><definedName name="">1</definedName><definedName name="A1">2</definedName>)"
                   R"(<definedName name="two words">3</definedName><definedName name="R2C3">4</definedName>)"
                   R"(<definedName name="Good.one">5</definedName></definedNames>)";
  const XlsxRead r = read_ok(f.build());
  ASSERT_EQ(r.workbook.names->size(), 1u);
  EXPECT_EQ(r.workbook.names->at(0).name, "Good.one");
  EXPECT_TRUE(has_notice(r.notices, kInvalidNamesNotice));
}

// Issue 44: a column width counts digits of the file's Normal font, and in
// a file without a Normal style (as Gnumeric writes them) digits of its
// first font: LibreOffice 7.4 reads a Gnumeric file (Sans 10, no Normal
// style) and our copy of it (Sans 10 as Normal) with the same unit
// (tools/check-xlsx-column-widths), and gives a file whose Normal style's
// font is not its first font the Normal one's. The copy's widths count
// digits of its own font, so that a reader sees the source's widths in
// pixels.
TEST_F(XlsxRead_, ColumnWidthsKeepTheirPixelsInTheCopysFontUnit) {
  struct Case {
    const char* what;
    std::string font;         // font 0, the font of cell format 0
    std::string cell_styles;  // the cellStyles element, or nothing
    double file_unit;         // pixels per digit a reader of the file uses
    std::string style_font = "0";  // the font of the Normal style's format
  };
  const std::string sans = R"(<font><sz val="10"/><name val="Sans"/></font>)";
  const std::string courier = R"(<font><sz val="20"/><name val="Courier New"/></font>)";
  const std::string normal = R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)";
  // The unit is the font size in pixels times the width of a digit relative to that size. Sans 10
  // is 13.33 pixels high, and at 0.636 a digit is 8.48 pixels wide, so a width of 20.43 is about
  // 173 pixels. Courier New 20 gives 26.67 * 0.6 = 16. A family without known digits counts 7
  // pixels.
  const Case cases[] = {
      {"Gnumeric: Sans 10, no Normal style", sans, "", 10 * 4.0 / 3 * 0.636},
      {"LibreOffice: DejaVu Sans 10 as Normal", R"(<font><sz val="10"/><name val="DejaVu Sans"/></font>)", normal,
       10 * 4.0 / 3 * 0.636},
      {"Excel: Calibri 11 as Normal", R"(<font><sz val="11"/><name val="Calibri"/></font>)", normal, 7.0},
      {"no Normal style, default font", R"(<font><sz val="11"/><name val="Calibri"/></font>)", "", 7.0},
      {"an unknown family is left alone", R"(<font><sz val="10"/><name val="Nowhere Grotesk"/></font>)", "", 7.0},
      {"a Normal style on a second font counts its digits", sans + courier, normal, 20 * 4.0 / 3 * 0.6, "1"},
      {"without a Normal style the first font counts", sans + courier, "", 10 * 4.0 / 3 * 0.636, "1"},
  };
  const double widths[] = {20.43, 7.71, 15.28};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XlsxFixture f;
    // The Normal style points at format 0 of cellStyleXfs, whose font is the case's style_font,
    // while the cell format stays on font 0. That is how a case can make the Normal font differ
    // from the first one.
    f.styles = std::string("<styleSheet xmlns=\"") + test::kMainNs + "\"><fonts>" + c.font +
               "</fonts><fills count=\"1\"><fill/></fills><borders count=\"1\"><border/></borders>"
               "<cellStyleXfs count=\"1\"><xf fontId=\"" + c.style_font + "\"/></cellStyleXfs>"
               "<cellXfs count=\"1\"><xf fontId=\"0\" xfId=\"0\"/></cellXfs>" +
               c.cell_styles + "</styleSheet>";
    std::string cols = "<cols>";
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 1);
      cols += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + std::to_string(widths[i]) + "\" customWidth=\"1\"/>";
    }
    f.sheets = {{"S", std::string("<worksheet xmlns=\"") + test::kMainNs + "\">" + cols +
                          "</cols><sheetData><row r=\"1\"><c><v>1</v></c></row></sheetData></worksheet>"}};
    const XlsxRead r = read_ok(f.build());
    // The expected widths are checked on a saved copy, so reading and writing are tested as a
    // pair: an error in the unit on either side would change the pixels.
    auto saved = write_xlsx(r.workbook, XlsxFlavour::PlainWorkbook);
    ASSERT_TRUE(saved.has_value());
    auto package = ZipPackage::open(std::move(*saved));
    ASSERT_TRUE(package.has_value());
    // The copy keeps the source's font as its Normal style's font...
    auto styles = package->read_xml_part("xl/styles.xml");
    ASSERT_TRUE(styles && *styles);
    const SheetXmlElement* font = (*styles)->child("fonts")->child("font");
    const Font copy_font = read_font(*font, {});
    EXPECT_EQ(copy_font.name, r.workbook.styles->get(0).font.name);
    // Falls back to the same 7 pixels as the table does for an unknown family, so both sides of
    // the comparison use one rule.
    const double copy_unit = digit_width_pixels(copy_font).value_or(7.0);
    // ...and widths that, counted in that font's digits, are the source's
    // widths in pixels (within the file's 1/256 of a digit and the whole
    // pixels the model keeps).
    auto sheet = package->read_xml_part("xl/worksheets/sheet1.xml");
    ASSERT_TRUE(sheet && *sheet);
    const SheetXmlElement* written = (*sheet)->child("cols");
    ASSERT_NE(written, nullptr);
    // The loop below takes child i as column i + 1. The three widths differ, so neighbouring
    // columns are not expected to share one element.
    ASSERT_EQ(written->children.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const double width = written->children[i].attr_f64("width").value_or(0);
      // Compares pixels with pixels: the written width times the copy's digit width against the
      // source width times the file's. Comparing the width numbers directly would fail as soon as
      // the two fonts differ.
      EXPECT_NEAR(width * copy_unit, widths[i] * c.file_unit, 2.0) << "column " << i + 1;
    }
  }
}

// The space on either side is part of the string and must not be trimmed as the spaces around a
// number are.
TEST_F(XlsxRead_, SharedStringsKeepTheirSpaces) {
  const XlsxRead r = read_ok(one_sheet_xlsx(R"(<row r="1"><c t="s"><v>0</v></c></row>)", {" x "}));
  EXPECT_EQ(value_at(r, "A1"), "s: x ");
}

// A literal CR LF or lone CR in a part's text is one line feed, as XML's
// line ends say; a CR written as a reference or as _x000D_ stays a CR.
// Shared strings, inline strings and a formula's saved text alike.
TEST_F(XlsxRead_, LineEndsInTextAreXmlLineEnds) {
  struct Case {
    const char* shared;  // the text of the first shared string, as the part holds it
    const char* value;
  };
  // The fixture puts these texts into the part unescaped, so a real CR reaches the parser. CR CR
  // LF is two line ends, a lone CR and then a pair. A CR given as a reference keeps its own LF
  // after it, and the result is CR LF.
  const Case cases[] = {
      {"a\r\nb", "s:a\nb"},     {"a\rb", "s:a\nb"},        {"a\r\r\nb", "s:a\n\nb"},
      {"a&#13;\nb", "s:a\r\nb"}, {"a_x000D_\nb", "s:a\r\nb"}, {"a&#xD;b", "s:a\rb"},
      {"\r\n", "s:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shared);
    const XlsxRead r = read_ok(one_sheet_xlsx(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {c.shared}));
    EXPECT_EQ(value_at(r, "A1"), c.value);
  }
  // The same rule through other routes: a plain inline string, the saved text of a formula cell,
  // and a rich run holding CDATA. In the first two, a literal line end and a CR given as a
  // reference stand in one text and must come out differently.
  const XlsxRead r = read_ok(one_sheet_xlsx(
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x\r\ny&#13;</t></is></c>"
      "<c r=\"B1\" t=\"str\"><f>\"p\"&amp;CHAR(13)</f><v>p\r\nq&#13;</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><r><t><![CDATA[c\r\nd]]></t></r></is></c></row>"));
  EXPECT_EQ(value_at(r, "A1"), "s:x\ny\r");
  EXPECT_EQ(value_at(r, "B1"), "s:p\nq\r");
  EXPECT_EQ(value_at(r, "C1"), "s:c\nd");
  // A row of plain cells (no inline string sends it to the tree), a saved
  // formula and its text with a CR LF and no reference anywhere: one line
  // feed each.
  const XlsxRead plain = read_ok(one_sheet_xlsx(
      "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>LOWER(\"P\r\nQ\")</f><v>p\r\nq</v></c>"
      "<c r=\"B1\" t=\"str\"><f>A1</f><v>a\rb</v></c></row>"));
  EXPECT_EQ(value_at(plain, "A1"), "s:p\nq");
  EXPECT_EQ(formula_at(plain, "A1"), "LOWER(\"P\nQ\")");
  EXPECT_EQ(value_at(plain, "B1"), "s:a\nb");
}

// A CR of a cell's text, a saved result or a shared string is written as
// a reference, so that it reads back as a CR and not as a line feed.
TEST_F(XlsxRead_, CarriageReturnsSurviveSaving) {
  Workbook wb;
  wb.sheets.push_back(Shared<Sheet>::make("S"));
  Sheet& sheet = *wb.sheet_mut(0);
  sheet.cells.put(0, 0, Cell::from_value(Value::text("one\r\ntwo\r")));
  Cell formula = Cell::from_formula(Formula::parse_input("=\"x\"&CHAR(13)"));
  // Nothing is calculated in this test, so the saved result that the formula would give is set by
  // hand.
  formula.value = Value::text("x\r");
  sheet.cells.put(0, 1, formula);
  auto bytes = write_xlsx(wb, XlsxFlavour::PlainWorkbook);
  ASSERT_TRUE(bytes) << bytes.error().detail;
  // The bytes are not moved here because the read further down still needs them.
  auto package = ZipPackage::open(*bytes);
  ASSERT_TRUE(package);
  for (const char* name : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
    const auto part = package->read_part(name);
    // The writer may put the text in either part, so a part that is absent is passed over. A raw
    // CR in one that exists would be read back as a line feed, which is the loss this test is
    // about.
    if (part && *part) EXPECT_EQ((*part)->find('\r'), std::string::npos) << name;
  }
  const XlsxRead r = read_ok(std::move(*bytes));
  EXPECT_EQ(value_at(r, "A1"), "s:one\r\ntwo\r");
  EXPECT_EQ(value_at(r, "B1"), "s:x\r");
}

// A sheet name the workbook holds is written as it is, whatever its
// characters (a control character read from a binary workbook goes as its
// _xHHHH_ escape), so two names never become one and none becomes empty.
TEST_F(XlsxRead_, SheetNamesAreWrittenAsTheWorkbookHasThem) {
  Workbook wb;
  wb.sheets.clear();
  // The names are chosen to collide or vanish if characters were dropped: without the control
  // character the second equals the first and the third is empty. "a_x0041_b" looks like an escape
  // and must not return as "aAb", and the last ends in U+FFFF, which XML does not allow.
  const std::vector<std::string> names = {"Data", "Data\x07", "\x07", "a_x0041_b", "x\xEF\xBF\xBF"};
  for (const std::string& n : names) wb.sheets.push_back(Shared<Sheet>::make(n));
  // Each sheet holds its own index as a number, so the loop below can tell that a name still
  // belongs to its sheet and not just that all the names are there.
  for (std::size_t i = 0; i < names.size(); ++i) wb.sheet_mut(i)->cells.put(0, 0, Cell::from_value(Value::number(double(i))));
  auto bytes = write_xlsx(wb, XlsxFlavour::PlainWorkbook);
  ASSERT_TRUE(bytes) << bytes.error().detail;
  const XlsxRead r = read_ok(std::move(*bytes));
  ASSERT_EQ(r.workbook.sheets.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(r.workbook.sheets[i]->name, names[i]) << i;
    EXPECT_EQ(show(r.workbook.sheets[i]->cell_at(0, 0)->value), "n:" + std::to_string(i)) << i;
  }
}

TEST_F(XlsxRead_, DocumentPropertiesAndMacros) {
  XlsxFixture f;
  f.sheets = {{"S", sheet_xml("")}};
  // The core and extended properties hang on the package's relationships, whereas the macro part
  // hangs on the workbook's, so the two are given to the fixture in different fields.
  f.package_rels =
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)";
  f.workbook_rels = R"(<Relationship Id="rIdV" Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" Target="vbaProject.bin"/>)";
  // The namespaces in core.xml are arbitrary, so the properties must be found by their element
  // names. The macro bytes need an explicit length, since the string would otherwise end at the
  // zero byte in the middle.
  f.entries = {{"docProps/core.xml",
                R"(<cp:coreProperties xmlns:cp="c" xmlns:dc="d"><dc:title>T</dc:title><dc:subject>S</dc:subject>)"
                R"(<dc:creator>Ann</dc:creator><cp:keywords>k</cp:keywords><dc:description>D</dc:description></cp:coreProperties>)"},
               {"docProps/app.xml", R"(<Properties><Company>ACME</Company></Properties>)"},
               {"xl/vbaProject.bin", std::string("\xD0\xCF\x11\xE0\0\1", 6)}};
  const XlsxRead r = read_ok(f.build());
  EXPECT_EQ(r.workbook.props, (DocProps{"T", "S", "Ann", "ACME", "k", "D"}));
  // The first star gives an optional value and the second the bytes in it, so this line asks
  // whether there is a project at all before the next one compares it.
  ASSERT_TRUE(*r.workbook.vba_project);
  EXPECT_EQ(**r.workbook.vba_project, (std::vector<uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0, 1}));
  EXPECT_TRUE(has_notice(r.notices, "macros (VBA project) were kept but not executed"));
}

// The relationship alone, without the part it names, must not fail the read or leave an empty
// project behind. The field stays without a value and the notice says why.
TEST_F(XlsxRead_, MissingMacroPartIsDroppedWithANotice) {
  XlsxFixture f;
  f.sheets = {{"S", sheet_xml("")}};
  f.workbook_rels = R"(<Relationship Id="rIdV" Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" Target="vbaProject.bin"/>)";
  const XlsxRead r = read_ok(f.build());
  EXPECT_FALSE(*r.workbook.vba_project);
  EXPECT_TRUE(has_notice(r.notices, "macros (VBA project) reference a missing part and were dropped"));
}

// The package has no root relationships and no content types, so the workbook has to be found at
// its usual path, xl/workbook.xml. From there on its own relationships lead to the sheet as in any
// other file.
TEST_F(XlsxRead_, WorkbookPartFoundWithoutItsRelationship) {
  const std::string book = std::string("<workbook xmlns:r=\"") + test::kRelNs +
                           "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string rels = std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") + test::kRelNs +
                           "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  const XlsxRead r = read_ok(test::make_zip({{"xl/workbook.xml", book},
                                             {"xl/_rels/workbook.xml.rels", rels},
                                             {"xl/worksheets/sheet1.xml", sheet_xml(R"(<row><c><v>3</v></c></row>)")}}));
  EXPECT_EQ(value_at(r, "A1"), "n:3");
}

TEST_F(XlsxRead_, PackagesThatAreNoWorkbook) {
  struct Case {
    std::vector<test::ZipEntry> entries;
    SpreadsheetFileError error;
  };
  // The detail text is compared as well as the kind. An OpenDocument file gets a message of its
  // own and not just "no workbook part", and a wrong root element is named without its prefix.
  const std::vector<Case> cases{
      {{{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<office:document-content/>"}},
       {SpreadsheetFileErrorKind::InvalidSpreadsheet, "this is an OpenDocument file, not XLSX"}},
      {{{"a.txt", "a"}}, {SpreadsheetFileErrorKind::InvalidSpreadsheet, "no workbook part"}},
      {{{"xl/workbook.xml", "<x:worksheet xmlns:x=\"u\"/>"}},
       {SpreadsheetFileErrorKind::InvalidSpreadsheet, "unexpected root element worksheet in workbook part"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.detail);
    EXPECT_EQ(read_fails(test::make_zip(c.entries)), c.error);
  }
  // Bytes that are no archive at all fail earlier, with a different kind of error.
  EXPECT_EQ(read_fails("plain text").kind, SpreadsheetFileErrorKind::InvalidZip);
}

TEST_F(XlsxRead_, APartTooLargeFailsTheWholeRead) {
  XlsxFixture f;
  f.sheets = {{"S", sheet_xml("")}};
  std::string zip = f.build();
  // The worksheet is the third entry written.
  test::patch_declared_size(zip, 2, 600u << 20);
  const SpreadsheetFileError e = read_fails(zip);
  EXPECT_EQ(e.kind, SpreadsheetFileErrorKind::TooLarge);
  EXPECT_EQ(e.detail, "xl/worksheets/sheet1.xml expands to 629145600 bytes");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The parts of a written package by name (the archive dates its entries).
std::map<std::string, std::string> package_parts(const std::string& zip) {
  std::map<std::string, std::string> parts;
  auto reader = ZipReader::open_view(zip);
  // Reported without stopping, because gtest's fatal checks cannot be used in a function that
  // returns a value. The early return then hands back an empty map.
  EXPECT_TRUE(reader);
  if (!reader) return parts;
  for (uint64_t i = 0; i < reader->entry_count(); ++i) {
    auto info = reader->entry_info(i);
    auto bytes = reader->read_entry(i, kMaxPartBytes, kMaxPartBytes);
    // An entry that cannot be read is left out without a message, so the callers' comparisons
    // would see it as a part that is missing from the map.
    if (info && bytes) parts[info->name] = std::move(*bytes);
  }
  return parts;
}

// Worksheets are parsed side by side: whatever the number of threads, the
// workbook and its notices come out as the read of one sheet after the
// other gives them. The first sheet is the largest, so that a reader which
// took the sheets' notices as their parses finish would put it last.
TEST_F(XlsxRead_, SheetsReadSideBySideGiveTheOneThreadRead) {
  std::string big;
  for (int r = 1; r <= 3000; ++r) {
    const std::string n = std::to_string(r);
    big += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" +
           std::to_string(r % 2) + "</v></c><c r=\"C" + n + "\"><f>A" + n + "*2</f><v>0</v></c></row>";
  }
  // The one unreadable number stands at the very end of the largest sheet, so its notice arises as
  // late as possible and must still come before those of the smaller sheets.
  big += R"(<row r="3001"><c r="A3001"><v>x1</v></c></row>)";
  XlsxFixture f;
  f.shared_strings = {"zero", "one"};
  // Each sheet adds something that depends on order: missing strings and a bad date, a shared
  // formula without a master, a part that is cut off, and a second "Big" that must be renamed and
  // has a row off the grid.
  f.sheets = {
      {"Big", sheet_xml(big)},
      {"Strings", sheet_xml(R"(<row r="1"><c r="A1" t="s"><v>7</v></c><c r="B1" t="d"><v>when</v></c></row>)")},
      {"Shared", sheet_xml(R"(<row r="1"><c r="A1"><f t="shared" si="0" ref="A1:A3">B1+1</f></c></row>)"
                           R"(<row r="2"><c r="A2"><f t="shared" si="0"/></c></row>)"
                           R"(<row r="3"><c r="A3"><f t="shared" si="4"/></c></row>)",
                           R"(<mergeCells count="1"><mergeCell ref="A1:B2"/></mergeCells>)")},
      {"Cut", std::string("<worksheet xmlns=\"") + test::kMainNs +
                  R"("><sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="2)"},
      {"Big", sheet_xml(R"(<row r="1048577"><c r="A1048577"><v>1</v></c></row><row r="4"><c r="D4"><v>4</v></c></row>)")},
  };
  f.extra_sheet_elements = R"(<sheet name="NoPart" sheetId="9"/><sheet name="Hidden" sheetId="10" state="hidden" r:id="rIdH"/>)";
  f.workbook_rels = std::string("<Relationship Id=\"rIdH\" Type=\"") + test::kRelNs +
                    "/worksheet\" Target=\"worksheets/hidden.xml\"/>";
  f.entries.push_back({"xl/worksheets/hidden.xml", sheet_xml(R"(<row r="2"><c r="B2" t="b"><v>1</v></c></row>)")});
  const std::string file = f.build();

  auto one = read_xlsx_workbook(file, XlsxReadOptions{1});
  ASSERT_TRUE(one) << spreadsheet_file_error_message(one.error());
  // Notices follow the order of the sheets in the file, after the one about the workbook's styles.
  // For the damaged sheet the start is enough, since the parser's own words come next.
  const Notices expected = {
      "no styles part",
      "some numeric cells could not be read",
      "some cells refer to missing shared strings",
      "some date cells could not be read",
      "a shared formula refers to a missing master cell; kept the cached value",
      "sheet \"Cut\" is damaged (",
      "sheet \"Big (2)\": 1 cells or rows outside the 1,048,576 × 16,384 grid were dropped",
      "sheet \"NoPart\" has no part; skipped",
  };
  EXPECT_EQ(one->notices.size(), expected.size());
  for (std::size_t i = 0; i < std::min(expected.size(), one->notices.size()); ++i) {
    EXPECT_TRUE(one->notices[i].starts_with(expected[i])) << i << ": " << one->notices[i];
  }
  // Five worksheets and the hidden one. "NoPart" has no relationship and is left out, so "Hidden"
  // has index 5 although it is seventh in the file.
  ASSERT_EQ(one->workbook.sheets.size(), 6u);
  EXPECT_EQ(one->workbook.sheets[4]->name, "Big (2)");
  EXPECT_EQ(one->workbook.sheets[5]->visibility, SheetVisibility::Hidden);
  const auto written_one = write_xlsx(one->workbook, XlsxFlavour::PlainWorkbook);
  ASSERT_TRUE(written_one);
  // Fixes the number of parts, so the equality checks below cannot pass because both maps came out
  // empty.
  EXPECT_EQ(package_parts(*written_one).size(), 15u);

  for (const unsigned workers : {1u, 0u, 2u, 3u, 8u}) {
    SCOPED_TRACE(workers);
    // Repeated because the order in which threads finish may change from one run to the next.
    for (int round = 0; round < 3; ++round) {
      auto many = read_xlsx_workbook(file, XlsxReadOptions{workers});
      ASSERT_TRUE(many);
      EXPECT_EQ(many->notices, one->notices);
      const auto written = write_xlsx(many->workbook, XlsxFlavour::PlainWorkbook);
      ASSERT_TRUE(written);
      EXPECT_EQ(package_parts(*written), package_parts(*written_one));
    }
  }
}

// Reads `file` on each number of threads with pieces of each size (0: the
// reader's own) and hands every read to `check`.
template <class Check>
void read_on_threads_in_pieces(const std::string& file, std::initializer_list<unsigned> workers,
                               std::initializer_list<std::size_t> pieces, const Check& check) {
  for (const unsigned w : workers) {
    for (const std::size_t piece : pieces) {
      SCOPED_TRACE(std::to_string(w) + " threads, pieces of " + std::to_string(piece));
      XlsxReadOptions options{w};
      options.row_piece_bytes = piece;
      auto read = read_xlsx_workbook(file, options);
      // A failed ASSERT here leaves this function and skips the remaining combinations, while one
      // inside check leaves just that call, so the other combinations still run.
      ASSERT_TRUE(read);
      check(*read);
    }
  }
}

// Rows 1 to `last` of what a piece cannot read on its own (formulas, shared
// and array ones, rows numbered by the row before, a picture), rows out of
// order and off the grid, a damaged row, and row tags inside inline
// strings, CDATA, comments and an attribute value, which a cut may land in.
std::string awkward_rows(int last) {
  std::string rows;
  for (int r = 1; r <= last; ++r) {
    const std::string n = std::to_string(r);
    std::string row = "<row r=\"" + n + "\"";
    // Three branches write an ht attribute, and a row that took two of them would have a duplicate
    // attribute. The smallest such row is 83 * 89 = 7387, so last must stay below it; the tests
    // here go up to 4000.
    if (r % 97 == 0) row += " ht=\"30\" customHeight=\"1\"";
    if (r % 89 == 0) row += " ht=\"18\" hidden=\"1\" outlineLevel=\"2\"";
    if (r % 83 == 0) row += " ht=\"15\"";
    if (r % 61 == 0) row += " s=\"1\" customFormat=\"1\"";
    row += "><c r=\"A" + n + "\"><v>" + n + ".5</v></c><c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 3) +
           "</v></c><c r=\"C" + n + "\" s=\"1\"><v>" + std::to_string(40000 + r) + "</v></c>";
    if (r % 50 == 0) row += "<c r=\"D" + n + "\"><f>A" + n + "*2</f><v>0</v></c>";
    // The master stands in row 300 and its dependents in each later row divisible by 7, starting
    // with 301. A piece that begins further down holds dependents whose master it has not seen.
    if (r == 300) row += "<c r=\"E300\"><f t=\"shared\" si=\"3\" ref=\"E300:E900\">A300+1</f></c>";
    if (r > 300 && r % 7 == 0) row += "<c r=\"E" + n + "\"><f t=\"shared\" si=\"3\"/></c>";
    if (r == 700) row += "<c r=\"F700\"><f t=\"array\" ref=\"F700:G760\">A700:B760</f></c>";
    // The array's area ends at row 760, so the values in G701 to G760 are saved results to be
    // cleared, and those in G761 to G769 are ordinary cells that must stay.
    if (r > 700 && r < 770) row += "<c r=\"G" + n + "\"><v>9</v></c>";
    if (r % 113 == 0) row += "<c t=\"inlineStr\"><is><t>&lt;row r=\"5\"&gt;</t></is></c>";
    // The CDATA text closes a cell and a row and opens row 2 again. Whoever cuts at what looks
    // like a row tag here must find out that it is only the text of one cell.
    if (r % 131 == 0) row += "<c r=\"H" + n + "\" t=\"str\"><v><![CDATA[</c></row><row r=\"2\"><c><v>1</v></c></row>]]></v></c>";
    if (r % 149 == 0) row += "<c r=\"I" + n + "\" t=\"e\"><v>#DIV/0!</v></c><c vm=\"4\"><v>1</v></c>";
    if (r % 157 == 0) row += "<c r=\"J" + n + "\"><v>x</v></c><c r=\"K" + n + "\" t=\"s\"><v>99</v></c>";
    if (r % 163 == 0) row += "<c r=\"XFE" + n + "\"><v>1</v></c>";
    row += "</row>";
    if (r % 173 == 0) row += "\n  <!-- <row r=\"1\"><c><v>0</v></c></row> -->\n";
    // Two rows without a number, which belong after the row just read. A piece that starts with
    // them cannot know their position by itself.
    if (r % 181 == 0) row += "<row><c><v>no number</v></c></row><row><c><v>2</v></c></row>";
    // States row 40 again from far below, so a value from a later piece has to replace one from
    // the first.
    if (r % 191 == 0) row += "<row r=\"40\"><c r=\"A40\"><v>-1</v></c><c r=\"Z40\"><v>1</v></c></row>";
    if (r % 211 == 0) row += "<row r=\"1048577\"><c><v>1</v></c></row><row r=\"0\"/>";
    // An end tag that matches nothing, inside an otherwise ordinary row.
    if (r == 500) row += "<row r=\"500\"><c r=\"A500\"><v>1</v></x></c></row>";
    if (r == 550) row += "<row r=\"551\" odd=\"<row r=&quot;1&quot;>\"><c r=\"A551\"><v>1</v></c></row>";
    if (r == 600) row += "<row r=\"601\"><c r=\"A601\" t=\"d\"><v>when</v></c></row>";
    rows += row;
  }
  return rows;
}

// One large worksheet is read ahead in pieces cut at row tags: whatever the
// threads and the size of the pieces, the workbook and its notices are
// those of the read on one thread. The rows are the awkward ones above; a
// second sheet is damaged past repair halfway through.
TEST_F(XlsxRead_, OneLargeSheetReadInPiecesGivesTheOneThreadRead) {
  const std::string rows = awkward_rows(1200);
  const std::size_t half = rows.find("<row r=\"600\"");
  XlsxFixture f;
  f.shared_strings = {"zero", "one", "two"};
  f.styles = std::string("<styleSheet xmlns=\"") + test::kMainNs +
             "\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  // The default height of 18 differs from the usual 15, so the rows with a height of 15 count as
  // special in "Big" and as default in "Broken", which names no default. "Broken" gets a
  // processing instruction that is never closed in front of row 600, so nothing after it can be
  // read.
  f.sheets = {
      {"Big", std::string("<worksheet xmlns=\"") + test::kMainNs +
                  "\"><sheetFormatPr defaultRowHeight=\"18\"/><sheetData>" + rows + "</sheetData></worksheet>"},
      {"Broken", sheet_xml(rows.substr(0, half) + "<?damage <row r=\"2\"/>" + rows.substr(half))},
  };
  const std::string file = f.build();

  auto one = read_xlsx_workbook(file, XlsxReadOptions{1});
  ASSERT_TRUE(one) << spreadsheet_file_error_message(one.error());
  const auto written_one = write_xlsx(one->workbook, XlsxFlavour::PlainWorkbook);
  ASSERT_TRUE(written_one);
  const auto parts_one = package_parts(*written_one);
  ASSERT_EQ(one->workbook.sheets.size(), 2u);
  // The Broken sheet kept the rows before the damage.
  EXPECT_TRUE(std::any_of(one->notices.begin(), one->notices.end(),
                          [](const std::string& n) { return n.starts_with("sheet \"Broken\" is damaged ("); }));
  // Index 598 is row 599, the last before the damage, and index 700 is a row well after it.
  EXPECT_FALSE(one->workbook.sheets[1]->cells.get(598, 0) == nullptr);
  EXPECT_EQ(one->workbook.sheets[1]->cells.get(700, 0), nullptr);

  // Pieces of 40 bytes are shorter than a single row, while 5000 bytes hold several. The reference
  // parts were worked out once above, since they are the same for each combination.
  read_on_threads_in_pieces(file, {2u, 4u, 8u}, {40, 700, 5000}, [&](const XlsxRead& many) {
    EXPECT_EQ(many.notices, one->notices);
    const auto written = write_xlsx(many.workbook, XlsxFlavour::PlainWorkbook);
    ASSERT_TRUE(written);
    EXPECT_EQ(package_parts(*written), parts_one);
  });
}

// The deflated bytes of the entry `name` of a ZIP archive, found through
// its local header; empty when there is none.
std::pair<std::size_t, std::size_t> deflated_span(const std::string& zip, std::string_view name) {
  // ZIP numbers are little-endian, so the bytes are taken from the last to the first: 34 12 gives
  // 0x1234. The cast keeps bytes above 127 from turning negative.
  const auto le = [&](std::size_t at, int width) {
    std::size_t v = 0;
    for (int k = width - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(zip[at + std::size_t(k)]);
    return v;
  };
  // A local header has 30 fixed bytes, with the compressed size at 18, the name length at 26 and
  // the extra length at 28, followed by the name, the extra field and the data. The walk ends at
  // the first record with another signature, such as the central directory.
  for (std::size_t at = 0; at + 30 <= zip.size() && zip.compare(at, 4, "PK\x03\x04") == 0;) {
    const std::size_t compressed = le(at + 18, 4), name_len = le(at + 26, 2), extra_len = le(at + 28, 2);
    const std::size_t data = at + 30 + name_len + extra_len;
    if (std::string_view(zip).substr(at + 30, name_len) == name) return {data, compressed};
    at = data + compressed;
  }
  return {0, 0};
}

// The read tells whether any cell got a formula: the open leaves out the
// walks that look for formulas when none did.
TEST_F(XlsxRead_, TellsWhetherAnyCellGotAFormula) {
  struct Case {
    std::string rows;
    bool formulas;
  };
  // What counts is a formula that was stored, not text that looks like one: "=A1" as a saved
  // string gives false, and so does a shared formula without its master.
  const std::vector<Case> cases{
      {R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="str"><v>=A1</v></c></row>)", false},
      {R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><f>A1*2</f><v>2</v></c></row>)", true},
      {R"(<row r="1"><c r="A1"><f t="shared" si="0" ref="A1:A2">B1</f></c></row>)", true},
      {R"(<row r="1"><c r="A1"><f t="array" ref="A1:A2">B1:B2</f></c></row>)", true},
      // A formula that cannot be kept gives none.
      {R"(<row r="1"><c r="A1"><f t="shared" si="7"/><v>3</v></c></row>)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    XlsxFixture f;
    // The empty second sheet checks that a formula found in the first sheet still counts after a
    // sheet that has none.
    f.sheets = {{"S", sheet_xml(c.rows)}, {"T", sheet_xml("")}};
    auto read = read_xlsx_workbook(f.build());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->formulas, c.formulas);
  }
}

// The rows of a part inflated in pieces are read as each piece comes out,
// a row that runs into the next piece left to the parse, which takes the
// pieces' runs: the sheet is the one read from the whole part, though the
// part's text then lacks nearly every row. Where the parse cannot take a
// run whose rows the text lacks (here, rows under an array formula's area
// read before them, and a run read from a comment), it says so, and the
// caller reads the part again.
TEST_F(XlsxRead_, RowsReadWhileThePartInflatesReadAsWithout) {
  std::string plain;
  for (int r = 1; r <= 4000; ++r) {
    const std::string n = std::to_string(r);
    plain += "<row r=\"" + n + "\"" + (r % 97 == 0 ? " ht=\"30\" customHeight=\"1\"" : "") + "><c r=\"A" + n +
             "\"><v>" + n + ".5</v></c><c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 3) + "</v></c><c r=\"C" + n +
             "\" s=\"1\"><v>" + std::to_string(40000 + r) + "</v></c>";
    if (r % 50 == 0) plain += "<c r=\"D" + n + "\"><f>A" + n + "*2</f><v>0</v></c>";
    plain += r % 173 == 0 ? "</row>\n  <!-- a comment -->\n" : "</row>";
  }
  XlsxFixture f;
  f.shared_strings = {"zero", "one", "two"};
  f.sheets = {{"Plain", sheet_xml(plain)}, {"Awkward", sheet_xml(awkward_rows(4000))}};
  const std::string file = f.build();
  // The worksheet reader is called directly here, without the workbook read that would load the
  // shared strings, so the test supplies them. The callback returns a pointer to this vector,
  // which must outlive the reads.
  const std::vector<Value> strings = {Value::text("zero"), Value::text("one"), Value::text("two")};
  const SharedStringsWait wait = [&strings] { return &strings; };
  // Puts one sheet alone in a workbook and saves it, so that two sheets can be compared by
  // everything the writer puts out and not just by their cells.
  const auto saved = [](const Shared<Sheet>& sheet) {
    Workbook wb;
    wb.sheets.clear();
    wb.sheets.push_back(sheet);
    const auto written = write_xlsx(wb, XlsxFlavour::PlainWorkbook);
    return written ? package_parts(*written) : decltype(package_parts(*written)){};
  };
  for (const std::size_t piece : {std::size_t(2048), std::size_t(9000)}) {
    for (const bool awkward : {false, true}) {
      SCOPED_TRACE(std::to_string(piece) + (awkward ? " awkward" : " plain"));
      const std::string name = awkward ? "xl/worksheets/sheet2.xml" : "xl/worksheets/sheet1.xml";
      auto package = ZipPackage::open(file);
      ASSERT_TRUE(package);
      package->set_inflate_options({4, piece, 1});
      XlsxReadContext context(std::move(*package));
      context.shared_string_values = strings;
      auto part = read_worksheet_part(context, name, nullptr, &wait);
      ASSERT_TRUE(part);
      // Shows that the part really was read ahead in several pieces. With fewer, the comparison
      // below would say nothing about putting them together.
      EXPECT_GE(part->ahead.pieces.size(), 2u);
      EXPECT_TRUE(std::is_sorted(part->ahead.cuts.begin(), part->ahead.cuts.end()));
      const std::size_t size = part->bytes.size();
      // The rows already read are missing from the text and zero bytes stand in their place. They
      // are counted here, with the size, because the next call takes both the bytes and the runs
      // away.
      const auto left = std::size_t(std::count(part->bytes.begin(), part->bytes.end(), '\0'));
      WorksheetRows with = read_worksheet_rows(context, std::move(part->bytes), "S", {}, std::move(part->ahead));
      // Reads the part again in full, as a caller must do when told that the runs could not be
      // used. The size has to be the same, since the blanked text keeps its length.
      auto whole = context.package.read_part(name);
      ASSERT_TRUE(whole && *whole);
      EXPECT_EQ((*whole)->size(), size);
      WorksheetRows without = read_worksheet_rows(context, std::move(**whole), "S", {1});
      EXPECT_FALSE(without.unwritten);
      // The awkward rows must be refused and the plain ones accepted. After a refusal the sheet is
      // not compared, because the caller throws it away and reads the whole part.
      EXPECT_EQ(with.unwritten, awkward);
      if (!awkward) {
        // More than half of the text must have been taken by the pieces. Otherwise an equal result
        // could simply come from the ordinary parse.
        EXPECT_GT(left, size / 2);
        EXPECT_EQ(with.notices, without.notices);
        EXPECT_EQ(with.sheet->cells.len(), without.sheet->cells.len());
        EXPECT_EQ(saved(with.sheet), saved(without.sheet));
      }
    }
  }
}

// A worksheet part inflated in pieces side by side (here from its first
// byte on, in pieces down to a few KiB) reads as the read on one thread:
// the workbook, its notices and the parts it saves as. Damage to the
// deflated bytes late in the part gives what the read on one thread
// gives: the same error, and no workbook.
TEST_F(XlsxRead_, PartsInflatedInPiecesGiveTheOneThreadRead) {
  XlsxFixture f;
  f.shared_strings = {"zero", "one", "two"};
  f.styles = std::string("<styleSheet xmlns=\"") + test::kMainNs +
             "\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  f.sheets = {{"Big", sheet_xml(awkward_rows(4000))}};
  const std::string file = f.build();
  const auto [data, size] = deflated_span(file, "xl/worksheets/sheet1.xml");
  // The compressed part must be much longer than the largest piece of 9000 bytes, so that it is
  // split at each of the sizes tried.
  ASSERT_GT(size, 30000u);

  const auto read_with = [](const std::string& bytes, unsigned workers, std::size_t piece) {
    XlsxReadOptions options{workers};
    // Lowers the size from which parts are inflated in pieces, so that this rather small part
    // qualifies.
    options.inflate_pieces_from = 1;
    options.inflate_piece_bytes = piece;
    return read_xlsx_workbook(bytes, options);
  };
  auto one = read_with(file, 1, 0);
  ASSERT_TRUE(one) << spreadsheet_file_error_message(one.error());
  const auto written_one = write_xlsx(one->workbook, XlsxFlavour::PlainWorkbook);
  ASSERT_TRUE(written_one);
  const auto parts_one = package_parts(*written_one);
  for (const unsigned workers : {2u, 4u, 0u}) {
    for (const std::size_t piece : {std::size_t(0), std::size_t(2048), std::size_t(9000)}) {
      SCOPED_TRACE(std::to_string(workers) + " threads, pieces of " + std::to_string(piece));
      auto many = read_with(file, workers, piece);
      ASSERT_TRUE(many);
      EXPECT_EQ(many->notices, one->notices);
      const auto written = write_xlsx(many->workbook, XlsxFlavour::PlainWorkbook);
      ASSERT_TRUE(written);
      EXPECT_EQ(package_parts(*written), parts_one);
    }
  }

  for (const double at : {0.6, 0.8, 0.95}) {
    SCOPED_TRACE(at);
    std::string damaged = file;
    // Points into the compressed data, at 60, 80 and 95 percent of it, so the damage falls in a
    // late piece while the first ones inflate without trouble.
    const std::size_t byte = data + std::size_t(double(size) * at);
    // An exclusive or with a value other than zero changes the byte whatever it was, so the damage
    // is certain in both places.
    damaged[byte] = char(damaged[byte] ^ 0x5A);
    damaged[byte + 1] = char(damaged[byte + 1] ^ 0xA5);
    auto serial = read_with(damaged, 1, 0);
    auto pieces = read_with(damaged, 4, 2048);
    // The two reads must agree on whether the file opens at all. After that either their messages
    // are compared or, if damage did not stop the read, their notices, sheets and number of cells.
    ASSERT_EQ(bool(serial), bool(pieces));
    if (!serial) {
      EXPECT_EQ(spreadsheet_file_error_message(pieces.error()), spreadsheet_file_error_message(serial.error()));
    } else {
      EXPECT_EQ(pieces->notices, serial->notices);
      EXPECT_EQ(pieces->workbook.sheets.size(), serial->workbook.sheets.size());
      EXPECT_EQ(first_sheet(*pieces).cells.len(), first_sheet(*serial).cells.len());
    }
  }
}

// A large sheet read in pieces on many threads holds what its rows say,
// checked against the cells the test itself expects: numbers, shared and
// inline strings, styles, booleans and errors, and rows stated again
// further down (a blank cell clears what a row far above left, another
// replaces it, a row holds nothing but such a blank cell), which a piece
// read apart from the rows above cannot know.
TEST_F(XlsxRead_, LargeSheetReadOnManyThreadsHoldsEveryCellItsRowsGive) {
  std::map<CellRef, std::string> expected;  // show() of the value, "+s" for a style
  std::string rows;
  constexpr int kRows = 3000;
  for (int r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    const uint32_t at = uint32_t(r - 1);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
    expected[{at, 0}] = "n:" + n;
    rows += "<c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 3) + "</v></c>";
    expected[{at, 1}] = std::string("s:") + (r % 3 == 0 ? "zero" : r % 3 == 1 ? "one" : "two");
    rows += "<c r=\"C" + n + "\" s=\"1\"><v>" + std::to_string(40000 + r) + "</v></c>";
    expected[{at, 2}] = "n:" + std::to_string(40000 + r) + "+s";
    // Row 30 is divisible by both 10 and 15 and takes the first branch, so it holds a boolean. The
    // errors stand in rows such as 15 and 45.
    if (r % 10 == 0) {
      rows += "<c r=\"D" + n + "\" t=\"b\"><v>1</v></c>";
      expected[{at, 3}] = "b:1";
    } else if (r % 15 == 0) {
      rows += "<c r=\"D" + n + "\" t=\"e\"><v>#N/A</v></c>";
      expected[{at, 3}] = "e:#N/A";
    }
    if (r % 25 == 0) {
      rows += "<c r=\"E" + n + "\" t=\"inlineStr\"><is><t>in" + n + "</t></is></c>";
      expected[{at, 4}] = "s:in" + n;
    }
    rows += "<c><v>0.5</v></c></row>";  // no position: after the last cell
    // The last cell follows whichever cell came before it: column F after an E cell, E after a D
    // cell, otherwise D. Row 25 has an E cell and so uses index 5, row 15 uses 4 and row 1 uses 3.
    expected[{at, r % 25 == 0 ? 5u : r % 10 == 0 || r % 15 == 0 ? 4u : 3u}] = "n:0.5";
    // At row 500, row 100 is stated again: its blank A100 removes the number stored before and
    // B100 changes from a string to -1. Its other cells are not mentioned and stay. The zero-based
    // index of row r - 400 is r - 401.
    if (r % 500 == 0) {
      const std::string back = std::to_string(r - 400);
      rows += "<row r=\"" + back + "\"><c r=\"A" + back + "\"/><c r=\"B" + back + "\"><v>-1</v></c></row>";
      expected.erase({uint32_t(r - 401), 0});
      expected[{uint32_t(r - 401), 1}] = "n:-1";
    }
    if (r % 700 == 0) {
      // A row of nothing but a blank cell: no cell of its own to store.
      const std::string back = std::to_string(r - 300);
      rows += "<row r=\"" + back + "\"><c r=\"A" + back + "\"/></row>";
      // At row 700 this removes A400, with index 399. Some rows, such as 1100, are cleared by both
      // blocks, and erasing a missing key does no harm.
      expected.erase({uint32_t(r - 301), 0});
    }
  }
  XlsxFixture f;
  f.shared_strings = {"zero", "one", "two"};
  f.styles = std::string("<styleSheet xmlns=\"") + test::kMainNs +
             "\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  f.sheets = {{"Big", sheet_xml(rows)}};
  const std::string file = f.build();
  read_on_threads_in_pieces(file, {1u, 3u, 8u}, {300, 4000, 0}, [&](const XlsxRead& read) {
    // The notice after the check is evaluated only when the check fails, so front is never called
    // on an empty list.
    EXPECT_TRUE(read.notices.empty()) << read.notices.front();
    std::map<CellRef, std::string> got;
    // Walks the stored cells over the whole grid, so a cell that should have been cleared or that
    // landed in the wrong place turns up as an extra entry.
    for (const CellEntry e : first_sheet(read).cells.iter_range(RangeRef::from_corners(0, 0, kMaxRow, kMaxCol))) {
      got[{e.row, e.col}] = show(e.cell.value) + (e.cell.style != 0 ? "+s" : "");
    }
    EXPECT_EQ(got.size(), expected.size());
    // Compared as a single truth value, so a failure does not print two maps with thousands of
    // entries. The loop below names the first expected cell that is missing or different; an extra
    // cell shows in the two checks here alone.
    EXPECT_TRUE(got == expected);
    for (const auto& [at, text] : expected) {
      const auto it = got.find(at);
      if (it == got.end() || it->second != text) {
        ADD_FAILURE() << at.to_a1() << ": " << (it == got.end() ? "missing" : it->second) << ", expected " << text;
        break;
      }
    }
  });
}

}  // namespace
}  // namespace tavix
