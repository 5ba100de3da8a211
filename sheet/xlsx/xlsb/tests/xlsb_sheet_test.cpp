/*
 * Feeds hand-built binary records to the shared-string reader, the worksheet reader and the RK
 * number decoder, and compares the values, warnings and error messages that come back. Parts are
 * composed from the byte helpers of xlsb_writer.h, and worksheet parts go through `read_sheet`,
 * which pairs the result with its notices. An `XlsbImportBudget` passed to several reads carries
 * its cell and text totals from one to the next, so the limit tests start it just below a maximum
 * and depend on the order of their reads. Positions in messages count records from 1, framing
 * records included, so adding a record to a part shifts the expected numbers.
 */
#include "sheet/xlsx/xlsb/xlsb_sheet.h"

#include "sheet/xlsx/xlsb/tests/xlsb_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavix {
namespace {

using namespace test::xlsb;
using K = SpreadsheetFileErrorKind;

// Keeps a read's notices beside its result, so a test can check a warning on a sheet that was read
// successfully, as `MergedRanges` does.
struct SheetRead {
  XlsbResult<Shared<Sheet>> sheet;
  Notices warnings;
};

// Without `budget` the read gets a fresh one, so its cells and text count against nothing else.
// Pass the same pointer to several calls to make the totals add up across sheets.
SheetRead read_sheet(const std::string& part, const std::vector<Value>& shared = {},
                     XlsbImportBudget* budget = nullptr) {
  XlsbImportBudget own;
  // The result starts as a placeholder error and is replaced by the next statement. `r` has to
  // exist first because the reader writes its notices straight into `r.warnings`.
  SheetRead r{std::unexpected(SpreadsheetFileError{}), {}};
  r.sheet = read_xlsb_worksheet(part, "Data", shared, budget ? *budget : own, r.warnings);
  return r;
}

// Gives an empty string for a successful read, so it can be streamed into any assertion without
// first testing which state the result is in.
std::string error_of(const SheetRead& r) { return r.sheet ? std::string() : r.sheet.error().detail; }

// A part reader's message without the place of the record it names.
std::string without_place(const std::string& detail) { return detail.substr(0, detail.find(" (record ")); }

// The begin record holds the total count first and the unique count second. Here 5 and 3 are
// accepted with three items: the unique count must equal the number of items, while the total need
// not.
TEST(XlsbSharedStrings, ReadsItemsAndChecksCounts) {
  XlsbImportBudget budget;
  Notices warnings;
  // The second item has flags 3, so its text is followed by one 4-byte formatting run, then the
  // phonetic text "ni" and one 10-byte phonetic run. The reader must step over both blocks
  // exactly, or the item would end with bytes left over.
  const std::string part = rec(kBeginSst, u32(5) + u32(3)) + rec(kSstItem, rich("one")) +
                           rec(kSstItem, u8(3) + wstr("two") + u32(1) + u32(0) + wstr("ni") + u32(1) +
                                             std::string(10, '\0')) +
                           rec(kSstItem, rich("")) + rec(kEndSst);
  auto items = read_xlsb_shared_strings(part, budget, warnings);
  ASSERT_TRUE(items) << items.error().detail;
  ASSERT_EQ(items->size(), 3u);
  EXPECT_EQ((*items)[0].as_text(), "one");
  EXPECT_EQ((*items)[1].as_text(), "two");
  EXPECT_EQ((*items)[2].as_text(), "");
  // "one" and "two" give 3 + 3 + 0 = 6 bytes. The phonetic "ni" is not charged to the budget.
  EXPECT_EQ(budget.text_bytes, 6u);

  // A count of exactly 1'000'000 passes the size check, so the failure comes later, at the end
  // record, as a mismatch with the zero items read. The row with 1'000'001 fails at the begin
  // record instead.
  const std::string empty_begin = rec(kBeginSst, u32(1'000'000) + u32(1'000'000)) + rec(kEndSst);
  // Several parts stop right after the faulty record and have no end record. Their messages name
  // that fault and not the missing end, which shows that reading stops at the first error.
  const struct {
    const char* what;
    std::string part;
    K kind;
    const char* detail;
  } failures[] = {
      {"empty part", "", K::InvalidSpreadsheet, "XLSB: missing shared-string begin record"},
      {"another first record", rec(kSstItem, rich("a")), K::InvalidSpreadsheet,
       "XLSB: missing shared-string begin record"},
      {"begin record short", rec(kBeginSst, u32(1)), K::InvalidSpreadsheet, "XLSB: truncated record or string"},
      {"begin record long", rec(kBeginSst, u32(1) + u32(1) + "x"), K::InvalidSpreadsheet,
       "XLSB: unexpected bytes after record payload"},
      {"total below unique", rec(kBeginSst, u32(5) + u32(6)), K::TooLarge, "invalid or oversized shared-string count"},
      {"unique above a million", rec(kBeginSst, u32(1'000'001) + u32(1'000'001)), K::TooLarge,
       "invalid or oversized shared-string count"},
      {"a million unique and fewer items", empty_begin, K::InvalidSpreadsheet,
       "XLSB: shared-string count does not match records"},
      {"one item too many", rec(kBeginSst, u32(1) + u32(1)) + rec(kSstItem, rich("a")) + rec(kSstItem, rich("b")),
       K::InvalidSpreadsheet, "XLSB: too many shared-string items"},
      {"item with bytes left", rec(kBeginSst, u32(1) + u32(1)) + rec(kSstItem, rich("a") + "x"),
       K::InvalidSpreadsheet, "XLSB: unexpected bytes after record payload"},
      {"another record", rec(kBeginSst, u32(1) + u32(1)) + rec(kSt), K::InvalidSpreadsheet,
       "XLSB: unexpected shared-string record"},
      {"no end record", rec(kBeginSst, u32(0) + u32(0)), K::InvalidSpreadsheet,
       "XLSB: missing shared-string end record"},
      {"record after the end", rec(kBeginSst, u32(0) + u32(0)) + rec(kEndSst) + rec(kSstItem, rich("a")),
       K::InvalidSpreadsheet, "XLSB: records after part end"},
  };
  for (const auto& f : failures) {
    // A new budget for each row keeps the text of one case from counting against the next.
    XlsbImportBudget b;
    auto r = read_xlsb_shared_strings(f.part, b, warnings);
    ASSERT_FALSE(r) << f.what;
    EXPECT_EQ(r.error().kind, f.kind) << f.what;
    // The record place is cut off so that rows state just the reason; the exact place is checked
    // in the limit tests.
    EXPECT_EQ(without_place(r.error().detail), f.detail) << f.what;
  }
}

TEST(XlsbSharedStrings, TextBudgetSpansTheImport) {
  XlsbImportBudget budget;
  // Leaves room for three bytes: "abc" fills the budget exactly and is accepted, and the single
  // byte of "d" in the next part is refused. The limit is therefore inclusive and is not reset
  // between parts.
  budget.text_bytes = kMaxXlsbTextBytes - 3;
  Notices warnings;
  auto fits = read_xlsb_shared_strings(sst({"abc"}), budget, warnings);
  ASSERT_TRUE(fits);
  auto over = read_xlsb_shared_strings(sst({"d"}), budget, warnings);
  ASSERT_FALSE(over);
  // The begin record is number 1, so the first item is record 2. The words before the colon come
  // from the error kind, not from `detail`.
  EXPECT_EQ(spreadsheet_file_error_message(over.error()), "the file is too large: XLSB decoded text exceeds 64 MiB (record 2, type 19)");
}

// The two low bits of an RK value are flags: bit 0 divides by 100 and bit 1 marks a signed 30-bit
// integer in the upper bits. Without bit 1, the upper 30 bits are the top of a double. So 0x0F is
// 3 with both flags, giving 0.03, and 0xFFFFFFFE needs a sign-keeping shift to give -1.
TEST(XlsbSheet, RkNumbers) {
  const struct {
    uint32_t rk;
    double value;
  } cases[] = {
      {0x00000002, 0}, {0x00000006, 1}, {0xFFFFFFFE, -1}, {0x3FF00000, 1.0}, {0x3FF00001, 0.01},
      {0x0000000F, 0.03}, {0xC0000000, -2.0},
  };
  for (const auto& c : cases) {
    const std::optional<double> d = decode_rk_number(c.rk);
    ASSERT_TRUE(d) << c.rk;
    EXPECT_DOUBLE_EQ(*d, c.value) << c.rk;
  }
  // These patterns expand to infinity and to a NaN. The decoder answers with an empty optional,
  // and the worksheet reader turns that into an error instead of storing the number.
  EXPECT_FALSE(decode_rk_number(0x7FF00000));
  EXPECT_FALSE(decode_rk_number(0xFFF80000));
  // The cell is record 4, after the sheet begin, the data begin and the row header.
  const SheetRead r = read_sheet(worksheet(row_hdr(0) + cell(kRk, 0, u32(0x7FF00000))));
  EXPECT_EQ(error_of(r), "XLSB: nonfinite RK number (record 4, type 2)");
}

// Covers plain, shared, rich and formula cells in two rows. The formula tails have 3, 1, 16'384
// and 2 token bytes; 16'384 is the longest accepted length, as `DamagedWorksheets` shows 16'385
// being refused.
TEST(XlsbSheet, CellValuesOfEveryType) {
  const std::vector<Value> shared = {Value::text_from_str("shared")};
  const std::string data =
      row_hdr(2, 1) + cell(kBlank, 0, "") + cell(kRk, 1, u32(0x3FF00001)) + cell(kError, 2, u8(0x2B)) +
      cell(kBool, 3, u8(1)) + cell(kReal, 4, f64(2.5)) + cell(kSt, 5, wstr("text")) + cell(kIsst, 6, u32(0)) +
      cell(kRString, 7, u8(1) + wstr("rich") + u32(1) + u32(0)) + row_hdr(10) +
      cell(kFmlaString, 0, wstr("saved") + formula_tail(3)) + cell(kFmlaNum, 1, f64(-7) + formula_tail(1)) +
      cell(kFmlaBool, 2, u8(0) + formula_tail(16'384)) + cell(kFmlaError, 3, u8(0x07) + formula_tail(2)) +
      cell(kError, 4, u8(0x00)) + cell(kError, 5, u8(0x2A));
  const SheetRead r = read_sheet(worksheet(data), shared);
  ASSERT_TRUE(r.sheet) << error_of(r);
  const Sheet& s = **r.sheet;
  EXPECT_EQ(s.name, "Data");
  // Row 2 gives seven cells and row 10 gives six. The blank at column 0 of row 2 is read but not
  // stored, hence the null pointer checked next.
  EXPECT_EQ(s.cells.len(), 13u);
  EXPECT_EQ(s.cells.get(2, 0), nullptr);
  EXPECT_DOUBLE_EQ(s.cells.get(2, 1)->value.as_number(), 0.01);
  EXPECT_EQ(s.cells.get(2, 2)->value.as_error(), CellError::GettingData);
  EXPECT_TRUE(s.cells.get(2, 3)->value.as_bool());
  EXPECT_EQ(s.cells.get(2, 4)->value.as_number(), 2.5);
  EXPECT_EQ(s.cells.get(2, 5)->value.as_text(), "text");
  EXPECT_EQ(s.cells.get(2, 6)->value.as_text(), "shared");
  // Equal data pointers prove that the cell refers to the text buffer of the shared list. A
  // comparison of the characters alone would also pass for a copy.
  EXPECT_EQ(s.cells.get(2, 6)->value.as_text().data(), shared[0].as_text().data());  // shared, not copied
  EXPECT_EQ(s.cells.get(2, 7)->value.as_text(), "rich");
  EXPECT_EQ(s.cells.get(10, 0)->value.as_text(), "saved");
  EXPECT_EQ(s.cells.get(10, 1)->value.as_number(), -7);
  // A formula cell keeps its saved result and no formula; the token bytes are checked for length
  // and then dropped.
  EXPECT_FALSE(s.cells.get(10, 1)->formula);
  EXPECT_FALSE(s.cells.get(10, 2)->value.as_bool());
  EXPECT_EQ(s.cells.get(10, 3)->value.as_error(), CellError::Div0);
  EXPECT_EQ(s.cells.get(10, 4)->value.as_error(), CellError::Null);
  EXPECT_EQ(s.cells.get(10, 5)->value.as_error(), CellError::NA);
  EXPECT_EQ(s.cells.get(10, 0)->style, 0u);
}

// Every row breaks one rule of record order, bounds or payload size and must fail the whole read.
// Rows and columns count from 0, so 1'048'576 and 16'384 are the first values outside the sheet.
TEST(XlsbSheet, DamagedWorksheets) {
  // Opens row 0 for the cell cases. Without it they would fail with "cell before row header"
  // before reaching the rule under test.
  const std::string row0 = row_hdr(0);
  // Where two faults are possible, the message fixes the order of the checks. The 32'768-unit text
  // and the 16'385-byte formula have no data after their lengths, yet they report the length and
  // not truncation, so the limit is tested before the bytes are consumed. A blank cell also counts
  // for column order, although it is not stored.
  const struct {
    const char* what;
    std::string part;
    K kind = K::InvalidSpreadsheet;
    const char* detail;
  } cases[] = {
      {"empty part", "", K::InvalidSpreadsheet, "XLSB: missing part begin record"},
      {"begin with a payload", rec(kBeginSheet, "x") + rec(kEndSheet), K::InvalidSpreadsheet,
       "XLSB: missing part begin record"},
      {"no end record", rec(kBeginSheet) + rec(kBeginSheetData) + rec(kEndSheetData), K::InvalidSpreadsheet,
       "XLSB: missing worksheet end record"},
      {"no sheet data", rec(kBeginSheet) + rec(kEndSheet), K::InvalidSpreadsheet, "XLSB: incomplete worksheet data"},
      {"sheet data left open", rec(kBeginSheet) + rec(kBeginSheetData) + rec(kEndSheet), K::InvalidSpreadsheet,
       "XLSB: incomplete worksheet data"},
      {"two sheet data blocks", worksheet("", rec(kBeginSheetData)), K::InvalidSpreadsheet,
       "XLSB: duplicate worksheet data"},
      {"sheet data begin with a payload", rec(kBeginSheet) + rec(kBeginSheetData, "x"), K::InvalidSpreadsheet,
       "XLSB: unexpected bytes after record payload"},
      {"sheet data end outside", rec(kBeginSheet) + rec(kEndSheetData), K::InvalidSpreadsheet,
       "XLSB: unexpected worksheet data end"},
      {"row outside sheet data", worksheet("", row0), K::InvalidSpreadsheet, "XLSB: row outside worksheet data"},
      {"rows 3 then 3", worksheet(row_hdr(3) + row_hdr(3)), K::InvalidSpreadsheet,
       "XLSB: row is out of bounds or unordered"},
      {"rows 3 then 2", worksheet(row_hdr(3) + row_hdr(2)), K::InvalidSpreadsheet,
       "XLSB: row is out of bounds or unordered"},
      {"row past the sheet", worksheet(row_hdr(1'048'576)), K::InvalidSpreadsheet,
       "XLSB: row is out of bounds or unordered"},
      {"17 row spans", worksheet(row_hdr(0, 17)), K::InvalidSpreadsheet, "XLSB: too many row spans"},
      {"row header long", worksheet(rec(kRowHdr, u32(0) + std::string(9, '\0') + u32(0) + "x")),
       K::InvalidSpreadsheet, "XLSB: unexpected bytes after record payload"},
      {"cell before any row", worksheet(cell(kRk, 0, u32(2))), K::InvalidSpreadsheet, "XLSB: cell before row header"},
      {"cell outside sheet data", worksheet(row0, cell(kRk, 0, u32(2))), K::InvalidSpreadsheet,
       "XLSB: cell outside worksheet data"},
      {"columns 5 then 5", worksheet(row0 + cell(kRk, 5, u32(2)) + cell(kRk, 5, u32(2))), K::InvalidSpreadsheet,
       "XLSB: column is out of bounds or unordered"},
      {"blank then number at one column", worksheet(row0 + cell(kBlank, 4, "") + cell(kRk, 4, u32(2))),
       K::InvalidSpreadsheet, "XLSB: column is out of bounds or unordered"},
      {"column past the sheet", worksheet(row0 + cell(kRk, 16'384, u32(2))), K::InvalidSpreadsheet,
       "XLSB: column is out of bounds or unordered"},
      {"error code 0x01", worksheet(row0 + cell(kError, 0, u8(1))), K::InvalidSpreadsheet,
       "XLSB: unknown cell error code"},
      {"boolean 2", worksheet(row0 + cell(kBool, 0, u8(2))), K::InvalidSpreadsheet, "XLSB: invalid boolean value"},
      {"infinite real", worksheet(row0 + cell(kReal, 0, f64(INFINITY))), K::InvalidSpreadsheet,
       "XLSB: nonfinite numeric value"},
      {"NaN formula result", worksheet(row0 + cell(kFmlaNum, 0, f64(NAN) + formula_tail(1))), K::InvalidSpreadsheet,
       "XLSB: nonfinite numeric value"},
      {"shared string without shared strings", worksheet(row0 + cell(kIsst, 0, u32(0))), K::InvalidSpreadsheet,
       "XLSB: shared-string index is out of bounds"},
      {"formula with no tokens", worksheet(row0 + cell(kFmlaNum, 0, f64(1) + formula_tail(0))),
       K::InvalidSpreadsheet, "XLSB: invalid formula token length"},
      {"formula with too many tokens", worksheet(row0 + cell(kFmlaNum, 0, f64(1) + u16(0) + u32(16'385))),
       K::InvalidSpreadsheet, "XLSB: invalid formula token length"},
      {"formula tail cut short", worksheet(row0 + cell(kFmlaNum, 0, f64(1) + u16(0) + u32(4) + "ab")),
       K::InvalidSpreadsheet, "XLSB: truncated record or string"},
      {"bytes after a cell", worksheet(row0 + cell(kRk, 0, u32(2) + "x")), K::InvalidSpreadsheet,
       "XLSB: unexpected bytes after record payload"},
      {"cell header short", worksheet(row0 + rec(kRk, u32(0))), K::InvalidSpreadsheet,
       "XLSB: truncated record or string"},
      {"text too long", worksheet(row0 + cell(kSt, 0, u32(32'768))), K::TooLarge,
       "XLSB string length exceeds its limit"},
      {"merge inside sheet data", worksheet(row0 + merge(0, 1, 0, 1)), K::InvalidSpreadsheet,
       "XLSB: merge inside worksheet data"},
      {"merge of 15 bytes", worksheet("", rec(kMergeCell, std::string(15, '\0'))), K::InvalidSpreadsheet,
       "XLSB: truncated record or string"},
      {"record after the end", worksheet("") + rec(5), K::InvalidSpreadsheet, "XLSB: records after part end"},
  };
  for (const auto& c : cases) {
    const SheetRead r = read_sheet(c.part);
    ASSERT_FALSE(r.sheet) << c.what;
    EXPECT_EQ(r.sheet.error().kind, c.kind) << c.what;
    // The place is removed here because it depends on how many records each part puts before the
    // fault.
    EXPECT_EQ(without_place(r.sheet.error().detail), c.detail) << c.what;
  }
}

TEST(XlsbSheet, OrderRulesThatHold) {
  // Rows may skip numbers; a new row starts again at column 0; a second
  // begin record and unknown records are skipped.
  const std::string data = row_hdr(3) + cell(kRk, 5, u32(6)) + row_hdr(10) + cell(kRk, 0, u32(10)) +
                           rec(kBeginSheet) + rec(300, "whatever") + cell(kRk, 1, u32(14));
  const SheetRead r = read_sheet(worksheet(data));
  ASSERT_TRUE(r.sheet) << error_of(r);
  EXPECT_EQ((*r.sheet)->cells.len(), 3u);
  // 14 is the integer 3 shifted left by two with the integer flag set. Finding it in row 10 shows
  // that the skipped records before it left the current row and column order unchanged.
  EXPECT_EQ((*r.sheet)->cells.get(10, 1)->value.as_number(), 3);
}

TEST(XlsbSheet, MergedRanges) {
  // The arguments are first row, last row, first column, last column. The second and third merges
  // run backwards, the fourth and fifth end one past the sheet, and the first and last are valid,
  // the last being a single cell.
  const std::string merges = merge(0, 1, 0, 2) + merge(5, 4, 0, 0) + merge(0, 0, 3, 2) + merge(0, 1'048'576, 0, 0) +
                             merge(0, 0, 0, 16'384) + merge(7, 7, 7, 7);
  // A merge before the begin record: not a worksheet.
  const SheetRead r = read_sheet(merge(2, 3, 2, 3) + worksheet(""));
  EXPECT_EQ(error_of(r), "XLSB: missing part begin record (record 1, type 176)");

  // Merges are accepted on either side of the sheet data, as long as the begin record came first.
  const std::string part = rec(kBeginSheet) + merge(2, 3, 2, 3) + rec(kBeginSheetData) + rec(kEndSheetData) + merges +
                           rec(kEndSheet);
  const SheetRead ok = read_sheet(part);
  ASSERT_TRUE(ok.sheet) << error_of(ok);
  // `from_corners` takes row and column of one corner, then of the other, unlike `merge`. Thus
  // `merge(0, 1, 0, 2)` becomes the corners (0, 0) and (1, 2). Results keep the order of the
  // records.
  const std::vector<RangeRef> expected = {RangeRef::from_corners(2, 2, 3, 3), RangeRef::from_corners(0, 0, 1, 2),
                                          RangeRef::from_corners(7, 7, 7, 7)};
  EXPECT_EQ((*ok.sheet)->merges, expected);
  // Four merges were dropped, but the notice appears once, so it is given per sheet and not per
  // merge.
  EXPECT_EQ(ok.warnings, Notices{std::string(kXlsbInvalidMergesWarning)});
}

// Exactly 100'000 merges are accepted. One more fails the sheet, whereas an invalid range is
// dropped with a warning.
TEST(XlsbSheet, MergeLimit) {
  std::string merges;
  // One merge per row over columns 0 and 1 keeps the ranges valid and apart from each other.
  for (uint32_t i = 0; i < 100'000; ++i) merges += merge(i, i, 0, 1);
  const SheetRead ok = read_sheet(worksheet("", merges));
  ASSERT_TRUE(ok.sheet) << error_of(ok);
  EXPECT_EQ((*ok.sheet)->merges.size(), 100'000u);
  const SheetRead over = read_sheet(worksheet("", merges + merge(0, 0, 3, 4)));
  ASSERT_FALSE(over.sheet);
  // Three records come before the merges (sheet begin, data begin, data end), so merge number
  // 100'001 is record 100'004.
  EXPECT_EQ(spreadsheet_file_error_message(over.sheet.error()), "the file is too large: XLSB exceeds 100000 merges (record 100004, type 176)");
}

TEST(XlsbSheet, CellBudgetSpansSheets) {
  XlsbImportBudget budget;
  // Leaves room for two cells, which the two numbers in `two` use up; its two blanks cost nothing.
  budget.cells = kMaxXlsbCells - 2;
  // Blank cells are not counted.
  const std::string two = worksheet(row_hdr(0) + cell(kBlank, 0, "") + cell(kRk, 1, u32(2)) + cell(kBlank, 2, "") +
                                    cell(kRk, 3, u32(2)));
  const SheetRead first = read_sheet(two, {}, &budget);
  ASSERT_TRUE(first.sheet) << error_of(first);
  EXPECT_EQ(budget.cells, kMaxXlsbCells);
  // The blank at record 4 still passes with the budget used up, and the boolean at record 5 is the
  // one refused.
  const SheetRead second = read_sheet(worksheet(row_hdr(0) + cell(kBlank, 0, "") + cell(kBool, 1, u8(1))), {}, &budget);
  ASSERT_FALSE(second.sheet);
  EXPECT_EQ(spreadsheet_file_error_message(second.sheet.error()),
            "the file is too large: XLSB exceeds 1 million imported cells (record 5, type 4)");
}

TEST(XlsbSheet, TextBudgetCountsTextCellsOnly) {
  XlsbImportBudget budget;
  // Leaves four bytes. The shared text is longer than that but is not charged at the cell that
  // refers to it, so "abcd" still fits exactly. The inline "e" of the next sheet then goes over.
  budget.text_bytes = kMaxXlsbTextBytes - 4;
  const std::vector<Value> shared = {Value::text_from_str("a long shared text")};
  const SheetRead fits =
      read_sheet(worksheet(row_hdr(0) + cell(kIsst, 0, u32(0)) + cell(kSt, 1, wstr("abcd"))), shared, &budget);
  ASSERT_TRUE(fits.sheet) << error_of(fits);
  const SheetRead over = read_sheet(worksheet(row_hdr(0) + cell(kRString, 0, rich("e"))), shared, &budget);
  ASSERT_FALSE(over.sheet);
  EXPECT_EQ(over.sheet.error().detail, "XLSB decoded text exceeds 64 MiB (record 4, type 62)");
}

}  // namespace
}  // namespace tavix
