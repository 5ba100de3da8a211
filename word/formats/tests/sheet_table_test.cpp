// Spreadsheet files read as tables: XLSX, ODS and XLS workbooks made in the
// tests, through the entry points a caller uses and the readers' own steps.
#include <gtest/gtest.h>

#include "word/formats/formats.h"
#include "word/formats/sheet_table/detail/sheet_readers.h"
#include "word/formats/sheet_table/sheet_document.h"
#include "word/formats/sheet_table/sheet_table.h"
#include "word/formats/tests/sheet_table_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

using namespace sheet_test;
using sheets::TableRow;
using Rows = std::vector<TableRow>;

std::expected<SheetTable, std::string> read(std::string_view bytes, std::size_t index = 0) {
  return read_spreadsheet_as_table(bytes, SheetSelector{std::nullopt, index});
}

// A failed read is recorded as a test failure and gives no rows, so the caller's comparison still
// runs. The message is evaluated when the check fails and not before, as error() may not be called
// on a table that was read.
Rows rows_of(std::string_view bytes, std::size_t index = 0) {
  auto table = read(bytes, index);
  EXPECT_TRUE(table) << table.error();
  return table ? table->rows : Rows{};
}

// --- XLSX

std::string one_sheet(std::string_view rows, std::string shared = {}, std::string styles = {}) {
  return xlsx_of(Xlsx{{{"Data", sheet_xml(rows)}}, std::move(shared), std::move(styles)});
}

TEST(XlsxTable, TheWorkbookIsFoundByItsRelationshipOrByItsName) {
  Xlsx x{{{"Data", sheet_xml("<row><c t=\"inlineStr\"><is><t>ok</t></is></c></row>")}}};
  EXPECT_EQ(rows_of(xlsx_of(x)), (Rows{{"ok"}}));
  x.package_rels = false;
  EXPECT_EQ(rows_of(xlsx_of(x)), (Rows{{"ok"}}));
  EXPECT_EQ(read(zip_of({{"xl/other.xml", "<a/>"}, {"content.xml", "<a/>"}, {"mimetype", "text/plain"}})),
            std::unexpected(std::string("not an Excel or OpenDocument spreadsheet")));
  const std::string no_book = zip_of({{"_rels/.rels", "<Relationships/>"}});
  // The XLSX step is called directly, past the kind check in `read`, to reach its own error for a
  // package without a workbook.
  auto package = sheets::open_spreadsheet_package(no_book);
  ASSERT_TRUE(package);
  EXPECT_EQ(sheets::read_xlsx_table_workbook(*package), std::unexpected(std::string("the workbook part is missing")));
}

TEST(XlsxTable, OnlyWorksheetsAreListedAndMissingPartsSaySo) {
  Xlsx x{{{"Data", sheet_xml("<row><c t=\"s\"><v>0</v></c></row>")}}};
  x.shared_strings = "<sst><si><t>a</t></si></sst>";
  std::string bytes = xlsx_of(x);
  // A chart sheet beside the worksheet.
  auto names = spreadsheet_sheet_names(bytes);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, std::vector<std::string>{"Data"});

  // The relationships name a shared-strings part the package lacks.
  Parts parts{{"xl/workbook.xml",
               "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Data\" r:id=\"rId1\"/><sheet name=\"Chart1\" "
               "r:id=\"rId2\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels",
               relationships({{"rId1", "worksheet"}, {"rId2", "chartsheet"}, {"rId3", "sharedStrings"}},
                             {"worksheets/sheet1.xml", "chartsheets/sheet1.xml", "sharedStrings.xml"})},
              {"xl/worksheets/sheet1.xml", sheet_xml("<row><c><v>1</v></c></row>")}};
  // The worksheet holds a plain number and needs no shared strings, yet reading fails because the
  // relationships promise the part. Listing names gets by without it. Chart1 is left out for its
  // relationship type, as its sheet entry looks like the other.
  bytes = zip_of(parts);
  names = spreadsheet_sheet_names(bytes);
  ASSERT_TRUE(names) << names.error();
  EXPECT_EQ(*names, std::vector<std::string>{"Data"});
  EXPECT_EQ(read(bytes), std::unexpected(std::string("xl/sharedStrings.xml is missing")));

  // A workbook of chart sheets only.
  parts[0].second = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Chart1\" r:id=\"rId2\"/></sheets></workbook>";
  bytes = zip_of(parts);
  names = spreadsheet_sheet_names(bytes);
  ASSERT_TRUE(names);
  EXPECT_TRUE(names->empty());
  EXPECT_EQ(read(bytes), std::unexpected(std::string("the workbook has no sheets")));
}

TEST(XlsxTable, RowsAndColumnsComeFromReferencesOrFollowOn) {
  // Row 7 becomes the first stored row, since gaps between row numbers make no empty rows. The
  // second row has no number and follows as row 8; its cell's reference C5 gives the column, index
  // 2, but not the row, or "b" would come before "a".
  EXPECT_EQ(rows_of(one_sheet("<row r=\"7\"><c t=\"inlineStr\"><is><t>a</t></is></c></row>"
                              "<row><c r=\"C5\" t=\"inlineStr\"><is><t>b</t></is></c></row>")),
            (Rows{{"a"}, {"", "", "b"}}));
  EXPECT_EQ(rows_of(one_sheet("<row r=\"3\"><c><v>3</v></c></row><row r=\"1\"><c><v>1</v></c><c><v>2</v></c></row>")),
            (Rows{{"1", "2"}, {"3"}}));
  // The last cell of a repeated reference stands.
  EXPECT_EQ(rows_of(one_sheet("<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>")),
            (Rows{{"", "2"}}));
  // Column index 1,000 (ALM) is dropped, 999 (ALL) kept.
  const Rows wide = rows_of(one_sheet("<row r=\"1\"><c r=\"ALM1\"><v>1</v></c><c r=\"ALL1\"><v>2</v></c></row>"));
  // ALL is 1 × 676 + 12 × 26 + 12 = 1,000, so index 999, and the row has 999 empty cells before
  // the "2".
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].size(), 1000u);
  EXPECT_EQ(wide[0].back(), "2");
  // Letters are read in either case as a base-26 number less one: XFD is 24 × 676 + 6 × 26 + 4 − 1
  // = 16,383, Excel's last column. Four letters, or none, give no index.
  EXPECT_EQ(sheets::column_index_from_letters("XFD1"), 16'383u);
  EXPECT_EQ(sheets::column_index_from_letters("aa3"), 26u);
  EXPECT_EQ(sheets::column_index_from_letters("ABCD1"), std::nullopt);
  EXPECT_EQ(sheets::column_index_from_letters("12"), std::nullopt);
}

TEST(XlsxTable, CellTexts) {
  // The runs of a rich string are joined, "Ab" and "cd" into "Abcd", while the phonetic text in
  // rPh is left out.
  const std::string shared = "<sst><si><t>Ab</t></si><si><r><t>Ab</t></r><r><t>cd</t></r><rPh><t>x</t></rPh></si></sst>";
  // A cell's `s` counts the xf entries of cellXfs alone. If the one in cellStyleXfs were counted
  // too, s="1" would land on format 0 and show 45366 in place of a date.
  const std::string styles =
      "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"hh:mm\"/></numFmts>"
      "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
  // Values that don't suit their type stay visible: -5 is no date and remains a number, style 9
  // lies past the table and formats nothing, "1,5" and "soon" are kept as written. A shared-string
  // index that is out of range or no number gives an empty cell instead. White space is trimmed
  // for a boolean and kept in a `str` result.
  struct Case {
    std::string cell;
    std::string want;
  } cases[] = {
      {"<c t=\"s\"><v>1</v></c>", "Abcd"},
      {"<c t=\"s\"><v>2</v></c>", ""},
      {"<c t=\"s\"><v>x</v></c>", ""},
      {"<c t=\"b\"><v> TRUE </v></c>", "TRUE"},
      {"<c t=\"b\"><v>yes</v></c>", "FALSE"},
      {"<c s=\"1\"><v>45366</v></c>", "2024-03-15"},
      {"<c s=\"2\"><v>0.75</v></c>", "18:00"},
      {"<c s=\"1\"><v>-5</v></c>", "-5"},
      {"<c s=\"9\"><v>2.50</v></c>", "2.5"},
      {"<c><v>1,5</v></c>", "1,5"},
      {"<c t=\"str\"><v> spaced </v><f>A1</f></c>", " spaced "},
      {"<c t=\"e\"><v>#DIV/0!</v></c>", "#DIV/0!"},
      {"<c t=\"d\"><v>2024-03-15T09:05:00</v></c>", "2024-03-15 09:05"},
      {"<c t=\"d\"><v>soon</v></c>", "soon"},
      {"<c t=\"inlineStr\"><is><t>a&amp;b</t><rPh><t>no</t></rPh></is></c>", "a&b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const Rows rows = rows_of(one_sheet("<row>" + c.cell + "</row>", shared, styles));
    // A row holding one empty cell isn't stored, so no rows stands for an empty text.
    EXPECT_EQ(rows.empty() ? std::string() : rows[0][0], c.want);
  }
  // A custom format under a built-in id replaces its meaning.
  const std::string own = "<styleSheet><numFmts><numFmt numFmtId=\"14\" formatCode=\"0.00\"/></numFmts>"
                          "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
  EXPECT_EQ(rows_of(one_sheet("<row><c s=\"1\"><v>45366</v></c></row>", {}, own)), (Rows{{"45366"}}));
  Xlsx x{{{"Data", sheet_xml("<row><c s=\"1\"><v>0</v></c></row>")}}, {}, styles, "<workbookPr date1904=\"true\"/>"};
  EXPECT_EQ(rows_of(xlsx_of(x)), (Rows{{"1904-01-01"}}));
}

TEST(XlsxTable, AHugeRowNumberCostsOnlyItsCells) {
  // Storage must not grow with the row number, or the first row would ask for a billion entries.
  // 18446744073709551615 is 2^64 − 1: adding one for the unnumbered row would wrap to 0 and sort
  // "3" to the front, so the number stays at its maximum and "3" replaces "2" in column A.
  const Rows rows = rows_of(one_sheet("<row r=\"1000000000\"><c r=\"A1000000000\"><v>1</v></c></row>"
                                      "<row r=\"18446744073709551615\"><c><v>2</v></c></row><row><c><v>3</v></c></row>"));
  // The row after the largest number is that row again: its first cell replaced.
  EXPECT_EQ(rows, (Rows{{"1"}, {"3"}}));
}

// --- ODS

std::string table(std::string_view name, std::string_view rows) {
  // An empty name leaves the attribute out, which is how an unnamed table is made.
  return "<table:table" + (name.empty() ? std::string() : " table:name=\"" + std::string(name) + "\"") + ">" +
         std::string(rows) + "</table:table>";
}
std::string text_cell(std::string_view text, std::string_view attrs = {}) {
  return "<table:table-cell office:value-type=\"string\" " + std::string(attrs) + "><text:p>" + std::string(text) +
         "</text:p></table:table-cell>";
}
std::string empty_cell(std::string_view attrs = {}) { return "<table:table-cell " + std::string(attrs) + "/>"; }
std::string row(std::string_view cells, std::string_view attrs = {}) {
  return "<table:table-row " + std::string(attrs) + ">" + std::string(cells) + "</table:table-row>";
}

TEST(OdsTable, NamesAndRepeats) {
  const std::string bytes = ods_of(table("Clienti", row(text_cell("a"))) + table("", row(text_cell("b"))));
  auto names = spreadsheet_sheet_names(bytes);
  ASSERT_TRUE(names);
  // A table without a name is called after its position, so the second becomes "Sheet2".
  EXPECT_EQ(*names, (std::vector<std::string>{"Clienti", "Sheet2"}));
  EXPECT_EQ(rows_of(bytes, 1), (Rows{{"b"}}));
  EXPECT_EQ(read(bytes, 2), std::unexpected(std::string("the workbook has 2 sheets; there is no sheet 3")));

  // Empty repeats are written out between texts and dropped at the end of a row: three of them
  // keep "b" in column 4, while 16,000 trailing ones leave {"a"}. A text repeated 2,000 times
  // stops at the 1,000 columns a row may hold, and 1,048,000 empty rows before "z" leave it the
  // first row.
  expect_results<std::string, Rows>([](const std::string& rows) { return rows_of(ods_of(table("T", rows))); }, {
      {row(text_cell("a") + empty_cell("table:number-columns-repeated=\"3\"") + text_cell("b")), {{"a", "", "", "", "b"}}},
      {row(text_cell("a") + empty_cell("table:number-columns-repeated=\"16000\"")), {{"a"}}},
      {row(text_cell("x", "table:number-columns-repeated=\"2000\"")), {TableRow(1000, "x")}},
      {row(text_cell("r"), "table:number-rows-repeated=\"3\""), {{"r"}, {"r"}, {"r"}}},
      {row(empty_cell(), "table:number-rows-repeated=\"1048000\"") + row(text_cell("z")), {{"z"}}},
  });
  // A sheet claiming 10^9 rows stops at the row limit.
  EXPECT_EQ(rows_of(ods_of(table("T", row(text_cell("r"), "table:number-rows-repeated=\"1000000000\"")))).size(),
            100'000u);
}

// Floats and booleans come from the value attribute, so a shown 3.00 reads "3" and VERO reads
// "TRUE"; a percentage keeps its text, and so does a float that can't be parsed. Durations aren't
// wrapped at 24 hours, so PT36H05M00S is 36:05, and 3.6 seconds round to 04. One with days isn't
// converted and shows its text. Paragraphs are joined by a line feed, and annotations are left
// out.
TEST(OdsTable, CellTexts) {
  struct Case {
    std::string cell;
    std::string want;
  } cases[] = {
      {"<table:table-cell office:value-type=\"percentage\" office:value=\"0.1\"><text:p>10%</text:p></table:table-cell>", "10%"},
      {"<table:table-cell office:value-type=\"float\" office:value=\"3\"><text:p>3.00</text:p></table:table-cell>", "3"},
      {"<table:table-cell office:value-type=\"float\" office:value=\"x\"><text:p>shown</text:p></table:table-cell>", "shown"},
      {"<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>VERO</text:p></table:table-cell>", "TRUE"},
      {"<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/>", "FALSE"},
      {"<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-15T10:30:00\"/>", "2024-03-15 10:30"},
      {"<table:table-cell office:value-type=\"time\" office:time-value=\"PT36H05M00S\"/>", "36:05"},
      {"<table:table-cell office:value-type=\"time\" office:time-value=\"PT1H2M3.6S\"/>", "01:02:04"},
      {"<table:table-cell office:value-type=\"time\" office:time-value=\"PT\"/>", "00:00"},
      {"<table:table-cell office:value-type=\"time\" office:time-value=\"P1DT2H\"><text:p>26 h</text:p></table:table-cell>", "26 h"},
      {"<table:table-cell><text:p>A</text:p><text:p>B</text:p></table:table-cell>", "A\nB"},
      {"<table:table-cell><text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d</text:p></table:table-cell>", "a   b\tc\nd"},
      {"<table:table-cell><office:annotation><text:p>note</text:p></office:annotation><text:p>v</text:p></table:table-cell>", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const Rows rows = rows_of(ods_of(table("T", row(c.cell))));
    EXPECT_EQ(rows.empty() ? std::string() : rows[0][0], c.want);
  }
  // A merged range: the covered cells give nothing and keep the columns after them.
  const std::string merged = row(text_cell("wide", "table:number-columns-spanned=\"2\"") +
                                 "<table:covered-table-cell><text:p>hidden</text:p></table:covered-table-cell>" +
                                 text_cell("c"));
  // The covered cell still takes column 1, so "c" stays in column 2.
  EXPECT_EQ(rows_of(ods_of(table("T", merged))), (Rows{{"wide", "", "c"}}));
  // Tables inside a table are neither named nor read.
  const std::string nested = table("Outer", row("<table:table-cell>" + table("Inner", row(text_cell("in"))) +
                                                "<text:p>out</text:p></table:table-cell>"));
  auto table_read = read(ods_of(nested));
  ASSERT_TRUE(table_read);
  EXPECT_EQ(table_read->sheet_names, std::vector<std::string>{"Outer"});
  EXPECT_EQ(table_read->rows, (Rows{{"out"}}));
  EXPECT_EQ(read(ods_of("")), std::unexpected(std::string("the spreadsheet has no sheets")));
}

// --- XLS

std::string formula_string(std::uint16_t r, std::uint16_t c, std::uint8_t kind, std::uint8_t value = 0) {
  // Builds a FORMULA record whose cached result is no number. Of the eight result bytes, byte 0 is
  // `kind`, byte 2 `value` and the last two 0xFFFF; read as a double that is a NaN, which sets it
  // apart from a numeric result. Kind 0 is a string that follows in a STRING record, 1 a boolean,
  // 2 an error code and 3 an empty text.
  std::string d = cell_head(r, c);
  d += static_cast<char>(kind);
  d += '\0';
  d += static_cast<char>(value);
  d.append(3, '\0');
  put16(d, 0xFFFF);
  d.append(6, '\0');  // flags, cached chain, an empty formula
  return record(0x0006, d);
}
// Bit 0 of an RK value means divided by 100 and bit 1 an integer in the upper 30 bits; without bit
// 1 those bits are the top of a double. So 6 is the integer 1, 7 is 0.01, 0x3FF00000 is 1.0 and
// 0x3FF00001 is 0.01.
std::string rk(std::uint16_t r, std::uint16_t c, std::uint32_t value) {
  std::string d = cell_head(r, c);
  put32(d, value);
  return record(0x027E, d);
}
// `tail` is the value byte and the flag that tells an error from a boolean, left to the caller so
// that a record can be cut short.
std::string boolerr(std::uint16_t r, std::uint16_t c, std::string_view tail) {
  return record(0x0205, cell_head(r, c) + std::string(tail));
}
std::string labelsst(std::uint16_t r, std::uint16_t c, std::uint32_t index) {
  std::string d = cell_head(r, c);
  put32(d, index);
  return record(0x00FD, d);
}
std::string string_record(std::string_view text) { return record(0x0207, biff_string(text)); }

Rows xls_rows(const std::string& globals, const std::string& sheet) {
  return rows_of(xls_of(workbook_stream(globals, {{"S", sheet}})));
}

TEST(XlsTable, RefusalsSayWhatToDo) {
  // The Book and Other streams are judged by name, so a single byte is content enough. Record
  // 0x002F is FILEPASS, the mark of an encrypted workbook. In the last case the sheet's offset is
  // 255 in a stream built from 37 bytes.
  struct Case {
    std::string name;
    std::string bytes;
    std::string want;
  } cases[] = {
      {"Book stream", compound_of({{"Book", "x"}}),
       "this is an Excel 5.0/95 workbook, which isn't supported; save it as .xlsx (Excel Workbook) and select it again"},
      {"no stream", compound_of({{"Other", "x"}}), "not an Excel workbook (no Workbook stream)"},
      {"BIFF5", xls_of(bof(0x0500) + eof()),
       "this Excel workbook is older than Excel 97 and isn't supported; save it as .xlsx and select it again"},
      {"no BOF", xls_of(eof()), "not an Excel 97–2003 workbook (no BIFF8 BOF record)"},
      {"password", xls_of(workbook_stream(record(0x002F, "xxxx"), {{"S", label(0, 0, "a")}})),
       "the workbook is password-protected; remove the password in Excel (or save it as .xlsx) and select it again"},
      {"sheet offset", xls_of(bof() + record(0x0085, std::string("\xFF\0\0\0\0\0\1\0S", 9)) + eof()),
       "the sheet can't be found in the workbook"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.bytes), std::unexpected(c.want));
  }
  // A FILEPASS after the sheet entries refuses the whole workbook too.
  std::string late = workbook_stream({}, {{"S", label(0, 0, "a")}});
  // The first EOF is that of the globals, because the sheets come after them. The insert moves the
  // sheet without updating its offset, which doesn't matter to a workbook that is refused.
  const std::size_t eof_at = late.find(eof());
  late.insert(eof_at, record(0x002F, "xxxx"));
  EXPECT_EQ(read(xls_of(late)).error().substr(0, 30), "the workbook is password-prote");
  // The eight signature bytes mark this as a compound file, and the garbage after them then fails
  // to parse. The detail in the parentheses is left unchecked.
  auto broken = read(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "garbage");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("not a valid Excel 97–2003 workbook (")) << broken.error();
}

// The head of a shared-string table: strings in the workbook, strings in
// the table.
std::string sst_head(std::uint32_t total, std::uint32_t unique) {
  std::string head;
  put32(head, total);
  put32(head, unique);
  return head;
}

TEST(XlsTable, SharedStringsAcrossContinueRecords) {
  // Five strings follow, cut by the end of the record in the middle of the second. That one
  // announces four characters and gives two; the rest comes from the CONTINUE record.
  std::string first = sst_head(5, 5) + biff_string("abc");
  put16(first, 4);
  first += '\0';
  first += "ab";  // the record ends inside the string
  // A string that goes on in a CONTINUE record starts there with a new option byte: 1 makes the
  // remaining characters two bytes wide. So "ab" is joined with "cd" stored as 63 00 64 00.
  std::string cont = "\x01";
  cont += std::string("c\0d\0", 4);  // two-byte characters from here on
  put16(cont, 2);
  // Option 0x08 adds a run count before the text and four bytes a run after it. If those weren't
  // skipped, the next string's count would be read from "RRRR".
  cont += '\x08';
  put16(cont, 1);
  cont += "xy";
  cont += "RRRR";  // one formatting run
  put16(cont, 1);
  // Option 0x04 adds a 32-bit size before the text and that many bytes after it, here the three of
  // "EEE".
  cont += '\x04';
  put32(cont, 3);
  cont += "z";
  cont += "EEE";  // extended data
  cont += biff_string("ok");
  const std::string globals = record(0x00FC, first) + record(0x003C, cont);
  std::string cells;
  // Index 5 lies past the five strings and gives no cell, which is why five rows come out of six
  // records.
  for (std::uint32_t i = 0; i <= 5; ++i) cells += labelsst(static_cast<std::uint16_t>(i), 0, i);
  EXPECT_EQ(xls_rows(globals, cells), (Rows{{"abc"}, {"abcd"}, {"xy"}, {"z"}, {"ok"}}));

  // An SST announcing more strings than it holds keeps the complete ones.
  std::string partial = sst_head(9, 9) + biff_string("one");
  // This string announces five characters and ends after two; "tw" is kept as far as it goes.
  put16(partial, 5);
  partial += '\0';
  partial += "tw";
  EXPECT_EQ(xls_rows(record(0x00FC, partial), labelsst(0, 0, 0) + labelsst(1, 0, 1)), (Rows{{"one"}, {"tw"}}));
}

// A STRING record gives its text to the formula before it. A shared formula (0x04BC) may stand
// between them, but a LABEL ends the wait, so "lost" is dropped and the formula's cell stays
// empty. Error codes 0x17, 0x07 and 0x2A are #REF!, #DIV/0! and #N/A. A BOOLERR without its flag
// byte is read as a boolean, and an empty one as FALSE.
TEST(XlsTable, CellRecords) {
  // In number() the last argument is the XF index: after xf_record(0), xf_record(14) is index 1, a
  // date. The FORMAT record gives id 14 the code 0.00, so 1 shows as "1". In the MULRK record the
  // xf of cell_head() already belongs to the first value; 0x06 and 0x0A are the integers 1 and 2,
  // which fill columns 2 and 3.
  expect_calls<std::string, std::string, std::string, Rows>(
      [](const std::string&, const std::string& globals, const std::string& sheet) {
        return xls_rows(globals, sheet);
      }, {
      {"formula string after SHRFMLA", "",
       formula_string(0, 0, 0) + record(0x04BC, std::string(10, '\0')) + string_record("res"), {{"res"}}},
      {"a LABEL between formula and STRING", "", formula_string(0, 0, 0) + label(0, 1, "L") + string_record("lost"),
      {{"", "L"}}},
      {"empty-text result", "", formula_string(0, 0, 3), {}},
      {"boolean and error results", "", formula_string(0, 0, 1, 1) + formula_string(0, 1, 2, 0x17), {{"TRUE", "#REF!"}}},
      {"BOOLERR", "",
       boolerr(0, 0, std::string("\x01", 1)) + boolerr(0, 1, std::string("\x07\x01", 2)) +
           boolerr(0, 2, std::string("\x2A\x01", 2)) + boolerr(0, 3, "") + boolerr(0, 4, std::string("\0\0", 2)),
      {{"TRUE", "#DIV/0!", "#N/A", "FALSE", "FALSE"}}},
      {"RK values", "", rk(0, 0, 6) + rk(0, 1, 7) + rk(0, 2, 0x3FF00000) + rk(0, 3, 0x3FF00001),
      {{"1", "0.01", "1", "0.01"}}},
      {"a date number", xf_record(0) + xf_record(14), number(0, 0, 1, 1), {{"1900-01-01"}}},
      {"the 1904 system", record(0x0022, std::string("\x01\0", 2)) + xf_record(0) + xf_record(14), number(0, 0, 1, 1),
      {{"1904-01-02"}}},
      {"a FORMAT that is no date", record(0x041E, std::string("\x0E\0", 2) + biff_string("0.00")) + xf_record(14),
       number(0, 0, 1, 0), {{"1"}}},
      {"column 1000 dropped", "", label(0, 1000, "x") + label(0, 0, "y"), {{"y"}}},
      {"rows without gaps", "", label(0, 0, "a") + label(5, 0, "b"), {{"a"}, {"b"}}},
      {"cells in columns 2 and 4", "", label(0, 4, "e") + label(0, 2, "c"), {{"", "", "c", "", "e"}}},
      {"LABELSST past the table", "", labelsst(0, 0, 0), {}},
      {"the last record for a cell wins", "", label(0, 0, "text") + number(0, 0, 2.5), {{"2.5"}}},
      {"MULRK", "",
       record(0x00BD, cell_head(1, 2) + std::string("\x06\0\0\0", 4) + std::string("\0\0", 2) +
                          std::string("\x0A\0\0\0", 4) + std::string("\x04\0", 2)),
      {{"", "", "1", "2"}}},
  });
}

TEST(XlsTable, SheetsListedAndChosen) {
  // A chart sheet is left out; a BOUNDSHEET of 7 data bytes gives an empty name.
  std::string stream = workbook_stream({}, {{"Visible", label(0, 0, "v")}});
  std::string chart = workbook_stream({}, {{"Chart", ""}}, 2);
  // The data stops before the option byte that precedes a name, while the type byte, zero, is
  // there and makes the entry a worksheet.
  std::string globals_extra = record(0x0085, std::string("\0\0\0\0\0\0\0", 7));
  // The entry goes in before the EOF of the globals. It moves the sheet without updating its
  // offset, which listing names doesn't depend on.
  stream.insert(stream.find(eof()), globals_extra);
  auto names = spreadsheet_sheet_names(xls_of(stream));
  ASSERT_TRUE(names) << names.error();
  EXPECT_EQ(*names, (std::vector<std::string>{"Visible", ""}));
  auto only_charts = spreadsheet_sheet_names(xls_of(chart));
  ASSERT_TRUE(only_charts);
  EXPECT_TRUE(only_charts->empty());
  EXPECT_EQ(read(xls_of(chart)), std::unexpected(std::string("the workbook has no sheets")));
  // The second worksheet by name; a sheet whose BOF ends the stream has no rows.
  const std::string two = workbook_stream({}, {{"Uno", label(0, 0, "1")}, {"Due", label(0, 0, "2")}});
  // The name matches without regard to case and wins over index 0, which would give "Uno".
  auto by_name = read_spreadsheet_as_table(xls_of(two), SheetSelector{"due", 0});
  ASSERT_TRUE(by_name) << by_name.error();
  EXPECT_EQ(by_name->rows, (Rows{{"2"}}));
  std::string cut = workbook_stream({}, {{"Cut", ""}});
  // Removing the last record, the sheet's EOF, leaves the BOF as the end of the stream; the
  // missing EOF is no error.
  cut.resize(cut.size() - eof().size());
  auto empty = read(xls_of(cut));
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->rows.empty());
}

// --- entry points and the door

TEST(SpreadsheetFiles, KindsAreToldByContent) {
  const std::string xlsx = one_sheet("<row><c><v>1</v></c></row>");
  const std::string ods = ods_of(table("T", row(text_cell("a"))));
  // An officeDocument relationship isn't enough: this one leads to a Word document, so the file is
  // no spreadsheet.
  const std::string docx = zip_of({{"_rels/.rels", relationships({{"rId1", "officeDocument"}}, {"word/document.xml"})},
                                   {"word/document.xml", "<w:document/>"}});
  const std::string odt = zip_of({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<a/>"}});
  const std::string xls = xls_of(workbook_stream({}, {{"S", label(0, 0, "a")}}));
  EXPECT_EQ(spreadsheet_kind(xlsx), SpreadsheetKind::Xlsx);
  EXPECT_EQ(spreadsheet_kind(ods), SpreadsheetKind::Ods);
  EXPECT_EQ(spreadsheet_kind(ods_of(table("T", ""), false)), SpreadsheetKind::Ods);
  // The template's type counts as well, and here it decides by itself, as the content is no
  // spreadsheet.
  EXPECT_EQ(spreadsheet_kind(zip_of({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet-template"},
                                     {"content.xml", "<a/>"}})),
            SpreadsheetKind::Ods);
  EXPECT_EQ(spreadsheet_kind(xls), SpreadsheetKind::Xls);
  EXPECT_EQ(spreadsheet_kind(docx), std::nullopt);
  EXPECT_EQ(spreadsheet_kind(odt), std::nullopt);
  EXPECT_EQ(spreadsheet_kind("a,b\n1,2\n"), std::nullopt);
  EXPECT_EQ(read(docx), std::unexpected(std::string("not an Excel or OpenDocument spreadsheet")));
  // Plain text is tried as a package, so the error speaks of one.
  auto csv = read("a,b\n1,2\n");
  ASSERT_FALSE(csv);
  EXPECT_TRUE(csv.error().starts_with("not a valid spreadsheet package (")) << csv.error();

  for (const char* yes : {".XLSX", "..ods", "Xls", "xlsm"}) EXPECT_TRUE(is_spreadsheet_extension(yes)) << yes;
  // Templates are recognised by content above, but their extension ots is refused.
  for (const char* no : {"xlsb", "ots", "csv", ""}) EXPECT_FALSE(is_spreadsheet_extension(no)) << no;
}

TEST(SpreadsheetFiles, ColumnHeaders) {
  // Names are compared without case. "name" gets 2 and "NAME" 3, a blank one is called by its
  // position, and "Name 2" is already taken by "name 2", so it becomes "Name 2 2".
  EXPECT_EQ(make_column_headers({"Name", "name", "NAME", " ", "Name 2"}, 5),
            (std::vector<std::string>{"Name", "name 2", "NAME 3", "Column 4", "Name 2 2"}));
  EXPECT_EQ(make_column_headers({" a ", "b", "c", "d", "e"}, 3), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(make_column_headers({"a"}, 0).empty());
}

TEST(SpreadsheetFiles, OpenedAsADocumentEverySheetIsATable) {
  Xlsx x{{{"Clienti", sheet_xml("<row><c t=\"inlineStr\"><is><t>Nome</t></is></c><c t=\"inlineStr\"><is><t>Città</t>"
                                "</is></c></row><row><c t=\"inlineStr\"><is><t>Ada</t></is></c></row>")},
          {"Vuoto", sheet_xml("")}}};
  for (const auto& [name, bytes] : {std::pair{std::string("conti.xlsx"), xlsx_of(x)},
                                    std::pair{std::string("conti.ods"),
                                              ods_of(table("Clienti", row(text_cell("Nome") + text_cell("Città")) +
                                                                          row(text_cell("Ada"))) +
                                                     table("Vuoto", ""))},
                                    std::pair{std::string("conti.xls"),
                                              xls_of(workbook_stream({}, {{"Clienti", label(0, 0, "Nome") +
                                                                                          label(0, 1, "Citt\xE0") +  // one-byte characters are Latin-1
                                                                                          label(1, 0, "Ada")},
                                                                          {"Vuoto", ""}}))}}) {
    SCOPED_TRACE(name);
    auto read_doc = read_document(name, bytes);
    ASSERT_TRUE(read_doc) << read_doc.error().text;
    EXPECT_EQ(read_doc->format, FormatId::SheetTables);
    const word::Document& doc = read_doc->document;
    // Three blocks are the least: the first sheet's heading and table, then something for the
    // empty sheet. ASSERT stops the test before the indexing below could go past the end.
    ASSERT_GE(doc.body.size(), 3u);
    ASSERT_NE(doc.body.at(0)->para(), nullptr);
    EXPECT_EQ(doc.body.at(0)->para()->text, "Clienti");
    ASSERT_EQ(doc.body.at(1)->para(), nullptr);  // the table
    // The table's text starts right after the heading and its line feed, with nothing between
    // them.
    EXPECT_EQ(doc.story_text(word::StoryRef::body()).find("Nome"), std::string("Clienti\n").size());
    // A line feed also separates the last cell of a row from the first of the next. In the XLS
    // file à is the byte 0xE0 and must arrive as UTF-8.
    EXPECT_NE(doc.story_text(word::StoryRef::body()).find("Città\nAda"), std::string::npos);
    EXPECT_NE(doc.story_text(word::StoryRef::body()).find("Vuoto"), std::string::npos);
  }
  // A Word document under a spreadsheet's name is read by what it holds; a
  // damaged workbook says why, naming the file.
  const std::string docx = zip_of({{"word/document.xml",
                                    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                    "<w:body><w:p><w:r><w:t>parola</w:t></w:r></w:p></w:body></w:document>"}});
  auto renamed = read_document("lettera.xlsx", docx);
  ASSERT_TRUE(renamed) << renamed.error().text;
  EXPECT_EQ(renamed->format, FormatId::Docx);
  // The XLS reader's refusal text is passed on with the file name put before it, and an
  // unsupported older version is reported as Damaged too.
  auto damaged = read_document("rotto.xls", xls_of(bof(0x0500) + eof()));
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().kind, ReadErrorKind::Damaged);
  EXPECT_TRUE(damaged.error().text.starts_with("rotto.xls: this Excel workbook is older")) << damaged.error().text;
}

}  // namespace
}  // namespace tavix::formats
