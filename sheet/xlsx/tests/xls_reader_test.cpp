// The .xls import on workbook streams built record by record: the globals,
// the sheet substreams, the notices and every refusal.
#include "sheet/xlsx/xls_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/package/xml_text.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/detail/workbook_reader.h"
#include "xls_fixture.h"

namespace tavix {
namespace {

using namespace test;

// The span borrows the string's bytes, so it must not outlive the string. A temporary passed in,
// as in read_xls_workbook(bytes_of(make_xls(...))), lives until the end of the full expression,
// which covers the whole import.
std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The tests build records as byte strings, wrap them into a file with the xls_fixture.h helpers
// and import that. sheet_of() leaves its result in last_, where has_notice() and the
// workbook-level checks look; tests that call read_xls_workbook() directly keep their own result,
// or move it into last_ before using has_notice().
class XlsImport : public ::testing::Test {
 protected:
  void SetUp() override { install_default_formula_language(); }

  // The import of one worksheet named "Sheet1" holding `records`.
  std::expected<ImportedWorkbook, SpreadsheetFileError> one_sheet(const std::string& records,
                                                                  const std::string& globals = {}) {
    // `globals` goes into the workbook globals ahead of the sheet, so formats, shared strings and
    // names belong there, while cells, rows and columns belong in `records`. The error is passed
    // on, for tests that expect a refusal.
    return read_xls_workbook(bytes_of(make_xls(globals, {{"Sheet1", records}})));
  }
  // The same, which must succeed; its first sheet.
  const Sheet& sheet_of(const std::string& records, const std::string& globals = {}) {
    // The returned reference points into last_. The next sheet_of() call replaces that workbook,
    // so a sheet from an earlier call must not be used after it.
    auto r = one_sheet(records, globals);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so can't be
    // used in a function that returns a reference. The test goes on after a failed import, which
    // is why the next lines still have to supply a sheet.
    EXPECT_TRUE(r) << (r ? "" : spreadsheet_file_error_message(r.error()));
    last_ = r ? std::move(*r) : ImportedWorkbook{};
    // The return below needs a first sheet. An empty result is replaced by a default Workbook,
    // which this fixture counts on to have one.
    if (last_.workbook.sheets.empty()) last_.workbook = Workbook();
    return *last_.workbook.sheets[0];
  }
  std::string error_of(const std::string& xls) {
    auto r = read_xls_workbook(bytes_of(xls));
    // An unexpected success becomes the text "<imported>", which equals no expected message, so
    // the comparison in the test fails and shows what happened.
    return r ? "<imported>" : spreadsheet_file_error_message(r.error());
  }
  bool has_notice(std::string_view text) const {
    // The whole text must match, not a part of it, so a reworded notice fails these tests, and a
    // negative check is worth something only while its text is the current wording.
    return std::find(last_.notices.begin(), last_.notices.end(), text) != last_.notices.end();
  }
  static std::string formula_at(const Sheet& s, uint32_t row, uint32_t col) {
    const CellPtr c = s.cell_at(row, col);
    return c && c->formula ? c->formula->text : "<none>";
  }

  ImportedWorkbook last_;
};

// A globals block where XF 0 is General, XF 1 a date, XF 2 "0.00".
std::string styled_globals() { return xf_record(0) + xf_record(14) + xf_record(2) + xf_record(14); }

// In the compact RK numbers the lowest bit means "divide by 100" and the next one "integer in the
// upper 30 bits"; without the second, those bits are the top of a double. So 7 is the integer 1
// divided by 100, 0.01; 0xFFFFFFFE is the signed integer -1; and 1'072'693'248, which is
// 0x3FF00000, is the double 1.
TEST_F(XlsImport, ValuesOfEveryRecord) {
  const std::string records =
      number_record(0, 0, 2.5) + number_record(0, 1, -0.0) + number_record(0, 2, INFINITY) + rk_record(1, 0, 2) +
      rk_record(1, 1, 7) + rk_record(1, 2, 1'072'693'248) + rk_record(1, 3, 0xFFFFFFFE) + rk_record(1, 4, 0x7FF00000) +
      label_record(2, 0, "caf\xE9") + biff(0x0205, cell_head(3, 0) + "\x01" + std::string(1, '\0')) +
      biff(0x0205, cell_head(3, 1) + "\x07\x01") + biff(0x0205, cell_head(3, 2) + "\x05\x01") +
      label_sst_record(4, 0, 1) + label_sst_record(4, 1, 5) +
      biff(0x00BD, le16(5) + le16(1) + le16(0) + le32(2 << 2 | 2) + le16(0) + le32(3 << 2 | 2) + le16(2)) +
      biff(0x0201, cell_head(6, 0, 0)) + biff(0x0201, cell_head(6, 1, 2)) +
      biff(0x00BE, le16(7) + le16(0) + le16(0) + le16(2) + le16(1));
  // The table holds two strings, so index 1 is "second" and index 5 points past the end: that cell
  // is not stored, and the import adds a notice instead of failing.
  const Sheet& s = sheet_of(records, styled_globals() + sst_record({"first", "second"}));
  struct Case {
    uint32_t row, col;
    std::string shown;  // display text of the stored value; "<none>" when no cell is stored
  };
  const Case cases[] = {
      {0, 0, "2.5"},   {0, 1, "0"},   {0, 2, "#NUM!"}, {1, 0, "0"},         {1, 1, "0.01"},
      {1, 2, "1"},     {1, 3, "-1"},  {1, 4, "#NUM!"}, {2, 0, "caf\xC3\xA9"}, {3, 0, "TRUE"},
      {3, 1, "#DIV/0!"}, {3, 2, "#N/A"}, {4, 0, "second"}, {4, 1, "<none>"}, {5, 1, "2"},
      {5, 2, "3"},     {6, 0, "<none>"}, {6, 1, ""},   {7, 0, "<none>"},    {7, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    const CellPtr cell = s.cell_at(c.row, c.col);
    EXPECT_EQ(cell ? cell->value.display_text() : "<none>", c.shown);
  }
  EXPECT_EQ(s.cell_at(0, 1)->value.as_number(), 0.0);
  // -0.0 compares equal to 0.0, so the line above can't tell them apart; the sign bit shows that
  // the negative zero was normalized.
  EXPECT_FALSE(std::signbit(s.cell_at(0, 1)->value.as_number()));
  // Blank cells carry a style only when their format is not General.
  EXPECT_NE(s.cell_at(6, 1)->style, 0u);
  // One blank comes from a single-cell record and the other from a record of several cells; both
  // name XF 2 and must end with the same style.
  EXPECT_EQ(s.cell_at(6, 1)->style, s.cell_at(7, 1)->style);
  EXPECT_TRUE(has_notice("Some cells refer to missing shared strings and were left empty."));
  EXPECT_EQ(last_.notices.front(), kXlsImportNotice);
}

// A control character in a sheet's name was kept, while the saved .xlsx
// dropped it: the name changed on the way, and two sheets could come to
// share one.
TEST_F(XlsImport, SheetNamesLoseTheControlCharactersAFileCannotCarry) {
  // The length 14 is given because the name holds a NUL, where a plain C string would end. The
  // literal is split before "dite" since the "d" would otherwise be read as a further digit of the
  // \x00 escape.
  auto r = read_xls_workbook(bytes_of(make_xls("", {{std::string("Dati\x01 ven\x00" "dite", 14), ""}})));
  ASSERT_TRUE(r) << spreadsheet_file_error_message(r.error());
  EXPECT_EQ(r->workbook.sheets[0]->name, "Dati vendite");
  EXPECT_EQ(xml_carried_text("a\xEF\xBF\xBF" "b\x0B" "c\td\xC3\xA8\xFF"), "abc\td\xC3\xA8\xFF")
      << "U+FFFF and VT go, TAB and è stay, a stray byte is kept";
  // The second name becomes "AB" once its control character is gone, so it clashes with the first.
  // This holds only if names are compared after the characters are dropped, not before.
  EXPECT_EQ(error_of(make_xls("", {{"AB", ""}, {std::string("A\x1f" "B"), ""}})),
            "the file is not a valid spreadsheet: XLS: That name is already taken. Try a different one.");
}

TEST_F(XlsImport, CellsOutsideTheGrid) {
  // Columns run from 0 to 255. The two NUMBER cells at 256 and 300 are outside; the blanks start
  // at 255, so one is kept and one, at 256, is not; the two RK cells fall at 65,535 and 65,536.
  // That makes 2 + 1 + 2 = 5. If the column wrapped at 16 bits, the last one would land in column
  // A and the count would be 4.
  const std::string records = number_record(0, 256, 1) + number_record(0, 300, 1) +
                              biff(0x00BE, le16(1) + le16(255) + le16(2) + le16(2) + le16(2)) +
                              biff(0x00BD, le16(2) + le16(65'535) + le16(0) + le32(2) + le16(0) + le32(2) + le16(0));
  const Sheet& s = sheet_of(records, styled_globals());
  EXPECT_NE(s.cell_at(1, 255), nullptr);
  EXPECT_TRUE(has_notice("5 cells outside the grid were skipped."));
}

TEST_F(XlsImport, Formulas) {
  // Formula tokens are in postfix order: 0x1E pushes a 16-bit integer and 0x03 adds, so these
  // seven bytes push 1, push 2 and add. The explicit length keeps the zero bytes in the string.
  const std::string one_plus_two = std::string("\x1E\x01\x00\x1E\x02\x00\x03", 7);
  // 0x24 is a cell reference, with row 0 and column word 0xC000: column 0 in the low bits, and the
  // two top bits mark row and column as relative, hence "A1" without dollar signs. The token 0x19
  // with 0x10 sums its one argument, and is written as SUM().
  const std::string sum_a1 = std::string("\x24\x00\x00\x00\xC0\x19\x10\x00\x00", 9);
  std::string records = number_record(0, 0, 5) + formula_record(0, 1, one_plus_two, cached_number(3)) +
                        formula_record(1, 1, sum_a1, cached_number(5)) +
                        // A string result: the STRING record after it holds the text.
                        formula_record(2, 1, std::string("\x17\x02\x00hi", 5), cached_string()) +
                        biff(0x0207, xl_string("hi")) +
                        // A NUMBER between FORMULA and STRING breaks the pair.
                        formula_record(3, 1, std::string("\x17\x01\x00x", 4), cached_string()) +
                        number_record(3, 2, 1) + biff(0x0207, xl_string("lost")) +
                        // Cached booleans, errors and empty texts.
                        formula_record(4, 1, std::string("\x1D\x01", 2), std::string("\x01\x00\x01\x00\x00\x00\xFF\xFF", 8)) +
                        formula_record(5, 1, std::string("\x1C\x07", 2), std::string("\x02\x00\x07\x00\x00\x00\xFF\xFF", 8)) +
                        formula_record(6, 1, std::string("\x17\x00\x00", 3), std::string("\x03\x00\x00\x00\x00\x00\xFF\xFF", 8)) +
                        // A formula the decoder refuses keeps its saved value.
                        formula_record(7, 1, std::string("\x02\x00\x00\x00\x00", 5), cached_number(42)) +
                        // A union token outside a parenthesis token: printed in
                        // parentheses of its own, so the text reads back and the
                        // formula is kept (it used to be refused as unparsable).
                        formula_record(8, 1, std::string("\x24\x00\x00\x00\xC0\x24\x00\x00\x01\xC0\x10", 11),
                                       cached_number(1));
  const Sheet& s = sheet_of(records);
  EXPECT_EQ(formula_at(s, 0, 1), "1+2");
  EXPECT_EQ(s.cell_at(0, 1)->value.as_number(), 3);
  EXPECT_EQ(formula_at(s, 1, 1), "SUM(A1)");
  EXPECT_EQ(s.cell_at(2, 1)->value.display_text(), "hi");
  EXPECT_EQ(formula_at(s, 2, 1), "\"hi\"");
  // The cell's text has to come directly after its FORMULA record. The NUMBER in between ends the
  // wait, so the later "lost" is not attached and the cell's value stays empty.
  EXPECT_TRUE(s.cell_at(3, 1)->value.is_empty());
  EXPECT_EQ(s.cell_at(4, 1)->value.display_text(), "TRUE");
  EXPECT_EQ(s.cell_at(5, 1)->value.display_text(), "#DIV/0!");
  EXPECT_TRUE(s.cell_at(6, 1)->value.is_text());
  EXPECT_EQ(formula_at(s, 7, 1), "<none>");
  // The formula is given up but the cell is not: it becomes a plain value with the result the file
  // saved, and the notice below tells the user why.
  EXPECT_EQ(s.cell_at(7, 1)->value.as_number(), 42);
  EXPECT_TRUE(has_notice("Some formulas use what-if data tables; their saved results were kept as values."));
  EXPECT_EQ(formula_at(s, 8, 1), "(A1,B1)");
  EXPECT_FALSE(has_notice("Some formulas use syntax Tabellium can't parse yet; their saved results were kept as values."));
}

// FORMULA records of the BIFF3 and BIFF4 kinds in a BIFF8 file (some
// writers put them there) are read, not dropped: laid out as the current
// kind or without its four extra bytes, their formula and saved result
// kept; one whose tokens fit neither layout keeps its saved result and is
// named.
TEST_F(XlsImport, FormulaRecordsOfOlderKindsAreRead) {
  const std::string one_plus_two = std::string("\x1E\x01\x00\x1E\x02\x00\x03", 7);
  // Builds a formula cell in column B up to and including its option word. What differs between
  // the layouts, the four extra bytes and the token length, comes in through `after_options`.
  const auto record = [](uint16_t type, uint16_t row, const std::string& after_options, double cached) {
    return biff(type, cell_head(row, 1) + cached_number(cached) + le16(0) + after_options);
  };
  // Row 0 has the four extra bytes and row 1 does not. Row 2 declares 40 token bytes but has one,
  // so no layout fits. Row 3 has the extra bytes again: read without them, its token length would
  // be 0, so the reader must find the layout that gives real tokens, here the integer 4.
  const std::string records =
      number_record(0, 0, 5) + record(0x0406, 0, le32(0) + le16(7) + one_plus_two, 3) +
      record(0x0206, 1, le16(7) + one_plus_two, 3) + record(0x0406, 2, le16(40) + "\x1E", 8) +
      record(0x0406, 3, le32(0) + le16(3) + std::string("\x1E\x04\x00", 3), 4);
  const Sheet& s = sheet_of(records);
  struct Case {
    uint32_t row;
    const char* formula;
    double value;
  };
  for (const Case& c : {Case{0, "1+2", 3}, Case{1, "1+2", 3}, Case{2, "<none>", 8}, Case{3, "4", 4}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(formula_at(s, c.row, 1), c.formula);
    // ASSERT, because the next line dereferences the cell: row 2 loses its formula but must still
    // exist with its saved 8.
    ASSERT_NE(s.cell_at(c.row, 1), nullptr);
    EXPECT_EQ(s.cell_at(c.row, 1)->value.as_number(), c.value);
  }
  EXPECT_TRUE(has_notice("Some formulas use formula records Tabellium can't read; their saved results were kept as values."));
}

TEST_F(XlsImport, SharedFormulasResolveForEachCell) {
  // B1:B10 share "A{row}*2" (a relative PtgRefN one column left).
  std::string records;
  // A1:A10 hold 0 to 9, so the saved results of the B cells below, r * 2, agree with the formula
  // they share.
  for (uint16_t r = 0; r < 10; ++r) records += number_record(r, 0, r);
  // Token 0x01 holds no formula, just the row and column of the cell that owns it, here row 0 and
  // column 1, B1. All ten cells carry these same bytes, B1 included.
  const std::string master = std::string("\x01", 1) + le16(0) + le16(1);
  records += formula_record(0, 1, master, cached_number(0));
  // The reference is stored as offsets: row 0, and column byte 0xFF, which is -1 in eight signed
  // bits, with the relative flags in 0xC0. The record's leading range is left zero and covers no B
  // cell, yet all ten cells must resolve: the link is the owner cell named in their tokens. The
  // record comes right after the formula of its owner, B1.
  records += biff(0x04BC, std::string(8, '\0') + le16(9) + std::string("\x2C\x00\x00\xFF\xC0\x1E\x02\x00\x05", 9));
  for (uint16_t r = 1; r < 10; ++r) records += formula_record(r, 1, master, cached_number(r * 2));
  // A reference to a master cell without SHRFMLA or ARRAY.
  records += formula_record(12, 1, std::string("\x01", 1) + le16(11) + le16(1), cached_number(7));
  const Sheet& s = sheet_of(records);
  // The offset is applied to the cell that uses the formula, not to its owner: r = 0 gives "A1*2"
  // and r = 9 gives "A10*2".
  for (uint32_t r = 0; r < 10; ++r) EXPECT_EQ(formula_at(s, r, 1), "A" + std::to_string(r + 1) + "*2") << r;
  // B13 names B12 as the owner, but no shared or array formula was stored for B12, so the cell
  // keeps its 7 as a value.
  EXPECT_EQ(formula_at(s, 12, 1), "<none>");
  EXPECT_EQ(s.cell_at(12, 1)->value.as_number(), 7);
  EXPECT_TRUE(has_notice(
      "Some formulas use a shared formula that is missing from the file; their saved results were kept as values."));
}

TEST_F(XlsImport, ArrayFormulas) {
  // A1:B2 holds {=C1:D2*2}; each cell refers to A1.
  const std::string master = std::string("\x01", 1) + le16(0) + le16(0);
  // 0x25 is an area: rows 0 to 1, then columns 2 and 3 with the relative flags, so C1:D2. The
  // integer 2 and the multiplication follow. The 13 bytes are 1 + 8 for the area, 3 for the
  // integer and 1 for the operator, and the record below repeats that length.
  const std::string tokens = std::string("\x25\x00\x00\x01\x00\x02\xC0\x03\xC0\x1E\x02\x00\x05", 13);
  // The array record follows the formula record of its first cell. It holds first and last row as
  // 16-bit numbers and first and last column as single bytes, then six bytes left zero here, then
  // the token length.
  std::string records = formula_record(0, 0, master, cached_number(1), 1) +
                        biff(0x0221, le16(0) + le16(1) + std::string("\x00\x01", 2) + std::string(6, '\0') + le16(13) + tokens);
  // B1 and A2 use XF 1, a date format, and B2 uses XF 0, General. The checks below depend on this
  // difference: a styled cell of the array stays as an empty cell, an unstyled one is not stored.
  records += formula_record(0, 1, master, cached_number(2), 1) + formula_record(1, 0, master, cached_number(3), 1) +
             formula_record(1, 1, master, cached_number(4), 0);
  // A single-cell array formula stays one: evaluated over arrays, as its
  // writer did, never by implicit intersection.
  const std::string single = std::string("\x01", 1) + le16(5) + le16(0);
  // The last zero byte of the integer token is appended on its own, because a literal without an
  // explicit length ends at its first NUL.
  records += formula_record(5, 0, single, cached_number(9)) +
             biff(0x0221, le16(5) + le16(5) + std::string("\x00\x00", 2) + std::string(6, '\0') + le16(3) + "\x1E\x09" +
                              std::string(1, '\0'));
  const Sheet& s = sheet_of(records, styled_globals());
  const CellPtr a1 = s.cell_at(0, 0);
  ASSERT_TRUE(a1 && a1->formula);
  EXPECT_EQ(a1->formula->text, "C1:D2*2");
  EXPECT_EQ(a1->formula->array, RangeRef::from_corners(0, 0, 1, 1));
  // Just the first cell owns the formula. If B1 kept its own formula or value, it would stand in
  // the way of the result that A1 spills over it.
  EXPECT_FALSE(s.cell_at(0, 1)->formula);
  EXPECT_TRUE(s.cell_at(0, 1)->value.is_empty());
  EXPECT_EQ(s.cell_at(0, 1)->style, s.cell_at(0, 0)->style);  // the XF's date style stays
  EXPECT_EQ(s.cell_at(1, 1), nullptr);                        // General: nothing left
  // What the file saved in the other cells is the formula's saved result,
  // shown from its first cell until a recalculation evaluates it.
  EXPECT_EQ(s.spill_ranges.at(CellRef{0, 0}), RangeRef::from_corners(0, 0, 1, 1));
  // value_at() sees the spilled results, where cell_at() shows what is stored in the cell itself.
  // So B2 gives 4 here although cell_at() returns null for it.
  EXPECT_EQ(s.value_at(0, 1).as_number(), 2);
  EXPECT_EQ(s.value_at(1, 0).as_number(), 3);
  EXPECT_EQ(s.value_at(1, 1).as_number(), 4);
  EXPECT_EQ(formula_at(s, 5, 0), "9");
  // The range is set even for a single cell, A6. Without it the formula would be an ordinary one.
  EXPECT_EQ(s.cell_at(5, 0)->formula->array, RangeRef::single(CellRef{5, 0}));
}

TEST_F(XlsImport, ColumnsRowsAndMerges) {
  // A column record gives first and last column, the width in 1/256 of a character, and options
  // whose lowest bit hides. A row record gives the height in twips, 15 to a pixel, and options
  // where 0x20 hides and 0x40 marks a height set by hand. Merged ranges are listed as first row,
  // last row, first column, last column.
  std::string records = biff(0x007D, le16(10) + le16(300) + le16(2048) + le16(0) + le16(0)) +
                        biff(0x007D, le16(300) + le16(310) + le16(4096) + le16(0) + le16(0)) +
                        biff(0x007D, le16(2) + le16(2) + le16(3000) + le16(0) + le16(1)) +
                        // 300 twips is 20 pixels, the default: not stored.
                        biff(0x0208, le16(1) + std::string(4, '\0') + le16(300) + std::string(4, '\0') + le32(0)) +
                        biff(0x0208, le16(2) + std::string(4, '\0') + le16(300) + std::string(4, '\0') + le32(0x40)) +
                        biff(0x0208, le16(3) + std::string(4, '\0') + le16(600) + std::string(4, '\0') + le32(0x20)) +
                        biff(0x00E5, le16(4) + le16(0) + le16(1) + le16(0) + le16(1) + le16(5) + le16(5) + le16(2) +
                                         le16(2) + le16(7) + le16(6) + le16(0) + le16(0) + le16(0) + le16(0) + le16(0) +
                                         le16(300));
  const Sheet& s = sheet_of(records);
  ASSERT_TRUE(s.cols.contains(10));
  // 2048 / 256 is 8 characters, at 7 pixels each 56. Likewise 3000 / 256 * 7 is about 82.03 and
  // gives the 82 below.
  EXPECT_EQ(s.cols.at(10).size, 56.0f);
  EXPECT_TRUE(s.cols.contains(255));
  // The first column record runs from 10 to 300 and is cut at the last column, 255. The second,
  // 300 to 310, lies wholly outside and adds nothing.
  EXPECT_FALSE(s.cols.contains(256));
  EXPECT_EQ(s.cols.at(2).size, 82.0f);
  EXPECT_TRUE(s.cols.at(2).hidden);
  EXPECT_FALSE(s.rows.contains(1));
  // The same 20 pixels that left row 1 unstored are kept here, because the 0x40 option says the
  // height was chosen and the row must not fall back to a default.
  EXPECT_EQ(s.rows.at(2).size, 20.0f);
  EXPECT_TRUE(s.rows.at(2).custom);
  EXPECT_EQ(s.rows.at(3).size, 40.0f);
  EXPECT_TRUE(s.rows.at(3).hidden);
  // One of the four ranges survives. The second covers a single cell, the third ends at row 6
  // before it starts at row 7, and the fourth reaches column 300, past the grid.
  EXPECT_EQ(s.merges, (std::vector<RangeRef>{RangeRef::from_corners(0, 0, 1, 1)}));
}

TEST_F(XlsImport, CalculationSettingsAndDefaults) {
  // Iteration count, mode, change limit and the iteration switch are read from the sheet's own
  // records, while date system and precision come from the globals on the next line. The zero
  // count and the negative change are out of range on purpose.
  const std::string records = biff(0x000C, le16(0)) + biff(0x000D, le16(0)) + biff(0x0010, f64(-0.5)) +
                              biff(0x0011, le16(1)) + biff(0x0225, le16(0) + le16(600));
  sheet_of(records, biff(0x0022, le16(1)) + biff(0x000E, le16(0)));
  const Workbook& wb = last_.workbook;
  // A count of 0 is raised to 1, and at the end of this test 40,000 is lowered to 32,767. The
  // change limit likewise loses its sign, -0.5 becoming 0.5.
  EXPECT_EQ(wb.calc.max_iterations, 1u);
  EXPECT_EQ(wb.calc.mode, CalcMode::Manual);
  EXPECT_EQ(wb.calc.max_change, 0.5);
  EXPECT_TRUE(wb.calc.iterative);
  // The flag in the file is the reverse of the setting: 0 turns precision as displayed on.
  EXPECT_TRUE(wb.calc.precision_as_displayed);
  EXPECT_EQ(wb.date_system, DateSystem::D1904);
  EXPECT_EQ(wb.sheets[0]->default_row_height, 40.0f);

  // Hidden rows by default leave the default height; no DATEMODE is 1900.
  sheet_of(biff(0x0225, le16(2) + le16(600)) + biff(0x000D, le16(0xFFFF)) + biff(0x000C, le16(40'000)));
  EXPECT_EQ(last_.workbook.sheets[0]->default_row_height, 20.0f);
  EXPECT_EQ(last_.workbook.date_system, DateSystem::D1900);
  // The mode word is signed: 0xFFFF is -1, which means automatic except for data tables.
  EXPECT_EQ(last_.workbook.calc.mode, CalcMode::AutomaticExceptTables);
  EXPECT_EQ(last_.workbook.calc.max_iterations, 32'767u);
}

TEST_F(XlsImport, NoticesOfSkippedFeatures) {
  // Two record types lead to the same conditional formatting notice, so the text is not unique to
  // a type.
  const std::pair<uint16_t, const char*> cases[] = {
      {0x001C, "Cell comments in .xls files are not imported yet."},
      {0x00B0, "PivotTables in .xls files are not imported yet; their values were kept."},
      {0x00EC, "Pictures, charts and shapes in .xls files are not imported yet."},
      {0x01B0, "Conditional formatting in .xls files is not imported yet."},
      {0x0879, "Conditional formatting in .xls files is not imported yet."},
      {0x01B2, "Data validation in .xls files is not imported yet."},
      {0x01B8, "Hyperlinks in .xls files are not imported yet."},
      {0x0236, "What-if data tables are not supported; their values were kept."},
  };
  for (const auto& [type, text] : cases) {
    // The records have no body at all. That the import succeeds shows that the record type alone
    // raises the notice and the contents are not read.
    sheet_of(biff(type, ""));
    EXPECT_TRUE(has_notice(text)) << text;
    EXPECT_EQ(last_.notices.front(), kXlsImportNotice);
  }
}

TEST_F(XlsImport, SheetsNamesAndScopes) {
  // Sheets: Macro (type 1), Chart (2), Module (6), Hid (hidden), A, B.
  const std::string name_area = le16(0x0020) + std::string(1, '\0') + std::string("\x01", 1) + le16(11) + le16(0) +
                                le16(5) + le32(0) + std::string(1, '\0') + "\x06" +
                                std::string("\x3B\x00\x00\x00\x00\x09\x00\x00\x00\x02\x00", 11);
  // Laid out like the print area above, but with built-in code 7 and sheet number 0, which makes
  // it workbook-wide. Print titles belong to a sheet, so there is nowhere to put these.
  const std::string name_titles_workbook = le16(0x0020) + std::string(1, '\0') + std::string("\x01", 1) + le16(11) +
                                           le16(0) + le16(0) + le32(0) + std::string(1, '\0') + "\x07" +
                                           std::string("\x3B\x00\x00\x00\x00\x09\x00\x00\x00\x02\x00", 11);
  // The sheet number is the scope: 0 for the whole workbook, otherwise a sheet counted from 1 in
  // file order, skipped sheets included. The name's length takes one byte, so names here must stay
  // short.
  auto plain_name = [](std::string_view name, uint16_t options, uint16_t sheet, const std::string& tokens) {
    return biff(0x0018, le16(options) + std::string(1, '\0') + char(name.size()) + le16(uint16_t(tokens.size())) +
                            le16(0) + le16(sheet) + le32(0) + std::string(1, '\0') + std::string(name) + tokens);
  };
  // The first book entry is this workbook and the second an external one. Reference entry 0 then
  // means sheet 4 counted from 0, "A", and entry 1 points into the external book. "Far" goes
  // through entry 1 and so can't be imported. Formulas refer to names by position from 1, built-in
  // ones included: the two print names, "Rate", "Local" and "OnChart" come first, so index 6 is
  // "Far".
  const std::string globals =
      biff(0x01AE, le16(6) + le16(0x0401)) + biff(0x01AE, le16(1) + le16(0x0002)) +
      biff(0x0017, le16(2) + le16(0) + le16(4) + le16(4) + le16(1) + le16(0) + le16(0)) +
      biff(0x0018, name_area) + biff(0x0018, name_titles_workbook) +
      plain_name("Rate", 0x0001, 0, std::string("\x1E\x05\x00", 3)) +
      plain_name("Local", 0, 6, std::string("\x1E\x06\x00", 3)) +
      plain_name("OnChart", 0, 2, std::string("\x1E\x07\x00", 3)) +
      plain_name("Far", 0, 0, std::string("\x3A\x01\x00\x00\x00\x00\x00", 7)) +
      plain_name("Empty", 0, 0, "") + plain_name("Mac", 0x0008, 0, std::string("\x1E\x01\x00", 3)) +
      plain_name("UsesFar", 0, 0, std::string("\x23\x06\x00\x00\x00", 5));
  const std::string xls =
      make_xls(globals, {{"Macro", "", 1}, {"Chart", "", 2}, {"Module", "", 6}, {"Hid", number_record(0, 0, 1), 0, 1},
                         {"A", formula_record(0, 0, std::string("\x23\x06\x00\x00\x00", 5), cached_number(1))},
                         {"B", ""}});
  // Sheets are given as name, records, type and visibility. Three of the six are no worksheets, so
  // file positions and imported positions differ from here on: "A" is sheet 5 in the file's count
  // but index 1 in the workbook.
  auto r = read_xls_workbook(bytes_of(xls));
  ASSERT_TRUE(r) << spreadsheet_file_error_message(r.error());
  last_ = std::move(*r);
  const Workbook& wb = last_.workbook;
  EXPECT_EQ(wb.sheet_names(), (std::vector<std::string_view>{"Hid", "A", "B"}));
  EXPECT_EQ(wb.sheets[0]->visibility, SheetVisibility::Hidden);
  // The first imported sheet is hidden, so the active one is the next, "A".
  EXPECT_EQ(wb.active_sheet, 1u);
  EXPECT_TRUE(has_notice("Excel 4.0 macro sheets were skipped."));
  EXPECT_TRUE(has_notice("Chart sheets in .xls files are not imported yet and were skipped."));
  EXPECT_TRUE(has_notice("VBA modules and other non-worksheet sheets were skipped."));
  EXPECT_TRUE(has_notice("Macro names were skipped."));
  EXPECT_TRUE(has_notice(
      "Some defined names use references to other workbooks (external links) and were skipped."));
  // The print area of sheet 5 ("A"); the workbook-wide titles are dropped.
  EXPECT_EQ(wb.sheets[1]->print.print_area, RangeRef::from_corners(0, 0, 9, 2));
  EXPECT_FALSE(wb.sheets[0]->print.title_rows);
  // A name may use a name whose own formula failed; a cell may not.
  ASSERT_EQ(wb.names->size(), 3u);
  // The last field is the hidden flag, set by option 0x0001 in the record.
  EXPECT_EQ((*wb.names)[0], (DefinedName{"Rate", std::nullopt, "5", "", true}));
  // The file's scope 6 is "B", the third sheet kept, so the scope has to be translated to 2.
  // "OnChart" is scoped to a skipped sheet, and is dropped along with "Empty", which has no
  // formula.
  EXPECT_EQ((*wb.names)[1], (DefinedName{"Local", uint64_t{2}, "6", "", false}));
  // "Far" is gone, but its position still resolves to its name. If skipped names were taken out of
  // the numbering, index 6 would mean another name.
  EXPECT_EQ((*wb.names)[2], (DefinedName{"UsesFar", std::nullopt, "Far", "", false}));
  // A cell using a name whose own formula failed keeps its value.
  EXPECT_EQ(formula_at(*wb.sheets[1], 0, 0), "<none>");
  EXPECT_TRUE(has_notice("Some formulas use defined names Tabellium skipped; their saved results were kept as values."));
}

// Issue 44: a NAME record whose built-in flag is cleared over the one
// character 0x06 (the built-in code of Print_Area) is not a name anyone can
// use or write; it and other invalid names are dropped with a notice.
TEST_F(XlsImport, InvalidNamesAreDroppedWithANotice) {
  // The options are 0, so the built-in flag is clear and the bytes of `text` are the name itself,
  // even when they are a single 0x06.
  auto name = [](std::string_view text, const std::string& tokens) {
    return biff(0x0018, le16(0) + std::string(1, '\0') + char(text.size()) + le16(uint16_t(tokens.size())) + le16(0) +
                            le16(0) + le32(0) + std::string(1, '\0') + std::string(text) + tokens);
  };
  const std::string five("\x1E\x05\x00", 3);
  // "B7" and "R1C1" would read as cells, "a b" holds a space, and 0x06 is a control character.
  // "_x.y?" shows that an underscore, a dot and a question mark are allowed.
  const std::string globals = name("\x06", five) + name("B7", five) + name("R1C1", five) + name("a b", five) +
                              name("Rate", five) + name("_x.y?", five);
  const Sheet& s = sheet_of(number_record(0, 0, 1), globals);
  (void)s;
  std::vector<std::string> kept;
  for (const DefinedName& n : *last_.workbook.names) kept.push_back(n.name);
  EXPECT_EQ(kept, (std::vector<std::string>{"Rate", "_x.y?"}));
  EXPECT_TRUE(has_notice(kInvalidNamesNotice));
}

// A cell using a name the workbook does not define (a name of the old grid
// that is a cell of the new one, "VAT17"; one that reads as R1C1) keeps its
// saved result, as one using a name whose formula failed does: it neither
// reads the cell VAT17 nor gives #NAME?. A valid name is used as before.
TEST_F(XlsImport, CellsUsingNamesThatAreNotDefinedKeepTheirSavedResults) {
  auto name = [](std::string_view text, const std::string& tokens) {
    return biff(0x0018, le16(0) + std::string(1, '\0') + char(text.size()) + le16(uint16_t(tokens.size())) + le16(0) +
                            le16(0) + le32(0) + std::string(1, '\0') + std::string(text) + tokens);
  };
  const std::string five("\x1E\x05\x00", 3);
  // The formulas below use these names by position: 1 is "VAT17", 2 is "R" and 3 is "Rate". The
  // first two are rejected but must keep their positions, or index 3 would miss "Rate".
  const std::string globals = name("VAT17", five) + name("R", five) + name("Rate", five);
  // Each cell: the name times 2 (tName n, tInt 2, tMul), its saved result 10.
  const auto times_two = [](uint16_t n) { return std::string("\x23", 1) + le16(n) + le16(0) + std::string("\x1E\x02\x00\x05", 4); };
  const std::string records = formula_record(0, 0, times_two(1), cached_number(10)) +
                              formula_record(1, 0, times_two(2), cached_number(10)) +
                              formula_record(2, 0, times_two(3), cached_number(10));
  const Sheet& s = sheet_of(records, globals);
  EXPECT_EQ(formula_at(s, 0, 0), "<none>");
  EXPECT_EQ(formula_at(s, 1, 0), "<none>");
  EXPECT_EQ(formula_at(s, 2, 0), "Rate*2");
  // The saved 10 equals 5 * 2, so the value looks the same for all three cells; what tells them
  // apart is whether the formula was kept.
  for (uint32_t r = 0; r < 3; ++r) EXPECT_EQ(s.cell_at(r, 0)->value.as_number(), 10) << r;
  EXPECT_TRUE(has_notice("Some formulas use defined names Tabellium skipped; their saved results were kept as values."));
}

TEST_F(XlsImport, OnlyWorksheetHiddenIsStillActive) {
  auto r = read_xls_workbook(bytes_of(make_xls("", {{"Only", "", 0, 2}})));
  ASSERT_TRUE(r);
  // With no visible worksheet to choose, the active sheet falls back to the first one, and the
  // sheet stays very hidden rather than being shown.
  EXPECT_EQ(r->workbook.active_sheet, 0u);
  EXPECT_EQ(r->workbook.sheets[0]->visibility, SheetVisibility::VeryHidden);
}

TEST_F(XlsImport, EmbeddedSubstreamsAndMissingEof) {
  // A chart substream inside the sheet is skipped whole.
  const std::string records = number_record(0, 0, 1) + bof(0x0020) + number_record(0, 1, 2) + eof() +
                              number_record(0, 2, 3);
  const Sheet& s = sheet_of(records);
  EXPECT_NE(s.cell_at(0, 0), nullptr);
  EXPECT_EQ(s.cell_at(0, 1), nullptr);
  // The inner EOF closes the embedded chart and not the sheet. If nesting were not tracked,
  // reading would stop there and this cell would be lost.
  EXPECT_NE(s.cell_at(0, 2), nullptr);
  // A sheet without EOF ends with the stream.
  std::string stream = make_workbook_stream("", {{"S", number_record(0, 0, 4)}});
  // An EOF record is four bytes, a type and a zero length, and it is the last thing in the stream,
  // so cutting four bytes removes exactly the sheet's end.
  stream.resize(stream.size() - 4);
  auto r = read_xls_workbook(bytes_of(make_cfb({{"Workbook", stream}})));
  ASSERT_TRUE(r) << spreadsheet_file_error_message(r.error());
  EXPECT_EQ(r->workbook.sheets[0]->cell_at(0, 0)->value.as_number(), 4);
}

TEST_F(XlsImport, NumberFormatsAndStyles) {
  // The XF list gives formats 0, 14, 164, 164, 10 and 999, and the cells below pick from it by
  // index. The last FORMAT declares ten characters but holds two, which raises the notice without
  // stopping the import.
  const std::string globals = format_record(164, "0.000") + format_record(14, "general") + xf_record(0) +
                              xf_record(14) + xf_record(164) + xf_record(164) + xf_record(10) + xf_record(999) +
                              biff(0x041E, le16(165) + le16(10) + std::string(1, '\0') + "ab");
  const std::string records = number_record(0, 0, 1, 1) + number_record(0, 1, 1, 2) + number_record(0, 2, 1, 3) +
                              number_record(0, 3, 1, 4) + number_record(0, 4, 1, 5) + number_record(0, 5, 1, 77);
  const Sheet& s = sheet_of(records, globals);
  const StyleTable& styles = *last_.workbook.styles;
  EXPECT_EQ(s.cell_at(0, 0)->style, 0u);  // 14 redefined as general
  EXPECT_EQ(styles.get(s.cell_at(0, 1)->style).num_fmt.view(), "0.000");
  // Two different XF entries with the same number format lead to one shared style.
  EXPECT_EQ(s.cell_at(0, 1)->style, s.cell_at(0, 2)->style);
  EXPECT_EQ(styles.get(s.cell_at(0, 3)->style).num_fmt.view(), "0.00%");
  EXPECT_EQ(s.cell_at(0, 4)->style, 0u);  // a format nobody knows
  EXPECT_EQ(s.cell_at(0, 5)->style, 0u);  // an XF past the list
  EXPECT_TRUE(has_notice("Some number formats were shorter than their declared length; the characters present were kept."));

  StyleTable table;
  // Called directly with no formats of the file's own, 14 is its built-in date format and not
  // General as in the workbook above. Both 14s get one style, and the unknown 500 falls back to
  // style 0.
  const std::vector<StyleId> ids = legacy_format_style_ids({0, 14, 14, 500}, {}, table);
  EXPECT_EQ(ids[0], 0u);
  EXPECT_NE(ids[1], 0u);
  EXPECT_EQ(ids[1], ids[2]);
  EXPECT_EQ(ids[3], 0u);
}

TEST_F(XlsImport, Refusals) {
  const std::string prefix = "the file is not a valid spreadsheet: XLS: ";
  // Built with valid contents and then patched, so that the one wrong field is what the reader
  // stumbles over.
  std::string offset_outside = make_workbook_stream("", {{"Far", ""}});
  // The BOUNDSHEET's offset is the first field after its header.
  const std::size_t bs = bof(0x0005).size() + 4;
  // With empty globals the stream is a BOF followed at once by the sheet entry, so its size plus
  // the entry's four-byte header is where the offset starts. Adding globals to this stream would
  // move it.
  offset_outside.replace(bs, 4, le32(1'000'000));
  std::string not_bof = make_workbook_stream("", {{"S", ""}});
  // The stream ends with the sheet's BOF, 20 bytes with its header, and a four-byte EOF. Stepping
  // back over both finds the BOF's type, which is changed to that of a NUMBER record.
  not_bof.replace(not_bof.size() - 4 - 20, 2, le16(0x0203));
  struct Case {
    const char* what;
    std::string file;
    std::string error;
  };
  std::string many_sheets;
  // Each entry gets its own offset, so the duplicate-substream check can't answer first. The names
  // are all "x" and the offsets lead to no sheets, so the expected error also shows that the count
  // is checked before names and contents.
  for (int i = 0; i < 4097; ++i) many_sheets += biff(0x0085, le32(uint32_t(i)) + std::string(2, '\0') + "\x01" + std::string(1, '\0') + "x");
  std::string same_offset = biff(0x0085, le32(7) + std::string(2, '\0') + "\x01" + std::string(1, '\0') + "x");
  // The whole message is compared, which also fixes which check speaks first when a file breaks
  // several rules. Most errors share the prefix; the two size limits have a text of their own. The
  // last case shows that sheet names are compared without regard to case: "S" and "s" clash.
  const Case cases[] = {
      {"not a compound file", "plain text", prefix + "damaged compound file: missing signature"},
      {"Book stream only", make_cfb({{"Book", "x"}}),
       prefix + "Excel 5.0/95 workbooks (BIFF5) are not supported; save the file as .xlsx in Excel and try again."},
      {"bare BIFF2 worksheet", std::string("\x09\x00\x04\x00\x00\x00\x10\x00", 8) + eof(),
       prefix + "Excel 2.x workbooks (BIFF2) are not supported; save the file as .xlsx in Excel and try again."},
      {"bare BIFF3 worksheet", std::string("\x09\x02\x06\x00\x00\x00\x10\x00\x00\x00", 10) + eof(),
       prefix + "Excel 3.0 workbooks (BIFF3) are not supported; save the file as .xlsx in Excel and try again."},
      {"bare BIFF4 worksheet", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10) + eof(),
       prefix + "Excel 4.0 workbooks (BIFF4) are not supported; save the file as .xlsx in Excel and try again."},
      {"bare BIFF5 stream", bof(0x0005, 0x0500) + eof(),
       prefix + "Excel 5.0/95 workbooks (BIFF5) are not supported; save the file as .xlsx in Excel and try again."},
      {"neither stream", make_cfb({{"WordDocument", "x"}}),
       prefix + "the file has no Workbook stream, so it is not an Excel workbook"},
      {"empty stream", make_cfb({{"Workbook", ""}}), prefix + "empty Workbook stream"},
      {"first record not BOF", make_cfb({{"Workbook", eof()}}), prefix + "a substream does not start with a BOF record"},
      {"BIFF5 BOF", make_cfb({{"Workbook", bof(0x0005, 0x0500)}}),
       prefix + "Excel 5.0/95 workbooks (BIFF5) are not supported; save the file as .xlsx in Excel and try again."},
      {"other version", make_cfb({{"Workbook", bof(0x0005, 0x0400)}}),
       prefix + "unsupported BIFF version (only Excel 97-2003 BIFF8 files are read)"},
      {"worksheet first", make_cfb({{"Workbook", bof(0x0010)}}),
       prefix + "the Workbook stream does not start with the workbook globals"},
      {"encrypted", make_xls(biff(0x0042, le16(1252)) + biff(0x002F, le16(1)), {{"S", ""}}),
       prefix + "this .xls workbook is password-protected (encrypted). Tabellium can't open encrypted .xls files; "
                "remove the password in Excel and try again."},
      {"4,097 sheets", make_cfb({{"Workbook", bof(0x0005) + many_sheets + eof()}}), "the file is too large: XLS: too many sheets"},
      {"two sheets, one substream", make_cfb({{"Workbook", bof(0x0005) + same_offset + same_offset + eof()}}),
       prefix + "two sheets point at the same substream"},
      {"no worksheet", make_xls("", {{"Chart", "", 2}}), prefix + "the workbook has no worksheets Tabellium can read"},
      {"sheet outside the stream", make_cfb({{"Workbook", offset_outside}}),
       prefix + "sheet 'Far' points outside the Workbook stream"},
      {"sheet without BOF", make_cfb({{"Workbook", not_bof}}), prefix + "a substream does not start with a BOF record"},
      {"record shorter than its fields", make_xls("", {{"S", biff(0x0203, cell_head(0, 0) + "abc")}}),
       prefix + "record is shorter than its contents"},
      {"formula past its record", make_xls("", {{"S", biff(0x0006, cell_head(0, 0) + std::string(14, '\0') + le16(9) + "ab")}}),
       prefix + "formula runs past the end of its record"},
      {"truncated record", make_cfb({{"Workbook", bof(0x0005) + le16(0x0203) + le16(50)}}), prefix + "truncated record"},
      {"too many shared strings", make_xls(biff(0x00FC, le32(0) + le32(4'000'001)), {{"S", ""}}),
       "the file is too large: XLS: too many shared strings"},
      {"duplicate sheet names", make_xls("", {{"S", ""}, {"s", ""}}),
       prefix + "That name is already taken. Try a different one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error_of(c.file), c.error);
  }
}

TEST_F(XlsImport, DialogSheetsAreSkipped) {
  std::string stream = make_workbook_stream("", {{"Dialog", ""}, {"S", number_record(0, 0, 1)}});
  // The first sheet's BOF says it is no worksheet (a dialog sheet).
  const std::size_t first_bof = stream.find(bof(0x0010));
  // The replacement has the same size, so the offsets stored in the sheet entries stay right.
  // Those entries still call it a worksheet; it is the BOF of the substream itself that gets it
  // skipped.
  stream.replace(first_bof, bof(0x0010).size(), bof(0x0020));
  auto r = read_xls_workbook(bytes_of(make_cfb({{"Workbook", stream}})));
  ASSERT_TRUE(r) << spreadsheet_file_error_message(r.error());
  EXPECT_EQ(r->workbook.sheet_names(), (std::vector<std::string_view>{"S"}));
  EXPECT_NE(std::find(r->notices.begin(), r->notices.end(), "Dialog sheets and unreadable sheets were skipped."),
            r->notices.end());
}

TEST_F(XlsImport, Budgets) {
  // MERGEDCELLS records of 8,000 two-cell ranges each.
  auto merges = [](int entries) {
    // The entry count is a 16-bit field and must match the ranges that follow. Each takes eight
    // bytes, so 8,000 of them make 64,002 bytes with the count, still below what a 16-bit record
    // length can state.
    std::string p = le16(uint16_t(entries));
    for (int k = 0; k < entries; ++k) p += le16(0) + le16(0) + le16(0) + le16(1);
    return biff(0x00E5, p);
  };
  std::string hundred_thousand;
  // Twelve records of 8,000 and one of 4,000 give 100,000 ranges, so the budget is seen to add up
  // over the sheet and not per record.
  for (int i = 0; i < 12; ++i) hundred_thousand += merges(8000);
  hundred_thousand += merges(4000);
  // Exactly 100,000 is accepted and one more is refused. The ranges are all A1:B1, so repeats
  // count towards the limit and are not merged into one.
  EXPECT_EQ(sheet_of(hundred_thousand).merges.size(), 100'000u);
  auto r = one_sheet(hundred_thousand + merges(1));
  ASSERT_FALSE(r);
  EXPECT_EQ(spreadsheet_file_error_message(r.error()), "the file is too large: XLS: too many merged ranges");
}

TEST_F(XlsImport, StringsSplitOverContinueRecords) {
  // A shared string table whose second string starts 8-bit and goes on in
  // a CONTINUE record with 16-bit characters.
  const std::string sst = biff(0x00FC, le32(2) + le32(2) + xl_string("ab") + le16(4) + std::string(1, '\0') + "cd") +
                          biff(0x003C, "\x01" + std::string("\xA9\x03\xAC\x20", 4));
  // The second string declares four characters: "cd" in the table record, then two in the CONTINUE
  // record. That record opens with a fresh flag byte, 1 for 16-bit characters, which must be read
  // as a flag and not as text. 0x03A9 and 0x20AC then follow, low byte first.
  const Sheet& s = sheet_of(label_sst_record(0, 0, 0) + label_sst_record(0, 1, 1), sst);
  EXPECT_EQ(s.cell_at(0, 0)->value.as_text(), "ab");
  EXPECT_EQ(s.cell_at(0, 1)->value.as_text(), "cd\xCE\xA9\xE2\x82\xAC");
  // A table that declares more strings than it holds keeps those present.
  const Sheet& t = sheet_of(label_sst_record(0, 0, 0), biff(0x00FC, le32(9) + le32(9) + xl_string("only")));
  // Nine strings are declared and one is present; the import keeps it and does not fail. The
  // earlier `s` belongs to the workbook that the second sheet_of() call replaced, so it must not
  // be read from here on.
  EXPECT_EQ(t.cell_at(0, 0)->value.as_text(), "only");
}

}  // namespace
}  // namespace tavix
