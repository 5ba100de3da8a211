/*
 * Builds sheets in memory, writes them with write_worksheet_xml and compares the text between the
 * sheetData tags with exact XML. Most tests fill the fixture's sheet(), call write() and then look
 * at what the writer left in the package: shared strings, picture records and the flags for full
 * calculation and dynamic array metadata. The value and row tables give each case its own workbook
 * and package instead. Row and column indexes count from 0 in the model, so row 6 is expected as
 * r="7".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "sheet/model/formula.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "worksheet_writer_fixture.h"

namespace tavix {
namespace {

using test::WorksheetWriterTest;

// Cuts out what lies between the two sheetData tags; 11 is the length of the opening one. Neither
// position is checked, so the XML must hold the pair even when no rows are written.
std::string sheet_data(const std::string& xml) {
  const auto a = xml.find("<sheetData>");
  const auto b = xml.find("</sheetData>");
  return xml.substr(a + 11, b - a - 11);
}

// The input is given as typed, with its leading equals sign. Without a second argument the cell
// has no stored result, which makes the writer ask for a full calculation.
Cell formula_cell(std::string_view input, Value cached = {}) {
  Cell c = Cell::from_formula(Formula::parse_input(input));
  c.value = std::move(cached);
  return c;
}

TEST_F(WorksheetWriterTest, CellValuesByKind) {
  struct Case {
    const char* what;
    Cell cell;
    std::string want;
  };
  // Numbers need digits that read back to the same double: 123456789012345678 has no exact double,
  // and 1.2345678901234568E17 names the nearest one. NaN and a circular error become a plain 0.
  // Plain text is an index into the shared strings, but a formula's text result stands in the cell
  // with t="str". There _x0041_ would read back as the letter A, so its first underscore is
  // written as _x005F_.
  const Case cases[] = {
      {"number", Cell::from_value(Value::number(42)), "<c r=\"A1\"><v>42</v></c>"},
      {"fraction", Cell::from_value(Value::number(0.1)), "<c r=\"A1\"><v>0.1</v></c>"},
      {"small", Cell::from_value(Value::number(1e-5)), "<c r=\"A1\"><v>1E-5</v></c>"},
      {"large", Cell::from_value(Value::number(123456789012345678.0)),
       "<c r=\"A1\"><v>1.2345678901234568E17</v></c>"},
      {"nan", Cell::from_value(Value::number(std::numeric_limits<double>::quiet_NaN())),
       "<c r=\"A1\"><v>0</v></c>"},
      {"text", Cell::from_value(Value::text_from_str("abc")), "<c r=\"A1\" t=\"s\"><v>0</v></c>"},
      {"true", Cell::from_value(Value::boolean(true)), "<c r=\"A1\" t=\"b\"><v>1</v></c>"},
      {"false", Cell::from_value(Value::boolean(false)), "<c r=\"A1\" t=\"b\"><v>0</v></c>"},
      {"div0", Cell::from_value(Value::error(CellError::Div0)), "<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>"},
      {"spill error", Cell::from_value(Value::error(CellError::Spill)), "<c r=\"A1\" t=\"e\"><v>#VALUE!</v></c>"},
      {"calc error", Cell::from_value(Value::error(CellError::Calc)), "<c r=\"A1\" t=\"e\"><v>#VALUE!</v></c>"},
      {"circular", Cell::from_value(Value::error(CellError::Circ)), "<c r=\"A1\"><v>0</v></c>"},
      {"getting data", Cell::from_value(Value::error(CellError::GettingData)),
       "<c r=\"A1\" t=\"e\"><v>#GETTING_DATA</v></c>"},
      {"formula, text result", formula_cell("=\"a<b\"&\"\"", Value::text_from_str("a<b")),
       "<c r=\"A1\" t=\"str\"><f>\"a&lt;b\"&amp;\"\"</f><v>a&lt;b</v></c>"},
      {"formula, bool result", formula_cell("=1=1", Value::boolean(true)),
       "<c r=\"A1\" t=\"b\"><f>1=1</f><v>1</v></c>"},
      {"formula, error result", formula_cell("=1/0", Value::error(CellError::Div0)),
       "<c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"},
      {"formula, circular", formula_cell("=A1", Value::error(CellError::Circ)), "<c r=\"A1\"><f>A1</f><v>0</v></c>"},
      {"formula, text with escapes", formula_cell("=\"x\"", Value::text_from_str("_x0041_")),
       "<c r=\"A1\" t=\"str\"><f>\"x\"</f><v>_x005F_x0041_</v></c>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new workbook and package per case keep string numbers and flags from carrying over; the
    // text case relies on being shared string 0.
    Workbook wb;
    wb.sheet_mut(0)->cells.put(0, 0, c.cell);
    XlsxPackage pkg;
    const std::string xml = write_worksheet_xml(wb, 0, false, pkg).xml;
    EXPECT_EQ(sheet_data(xml), "<row r=\"1\">" + c.want + "</row>");
    EXPECT_FALSE(pkg.full_calc_on_load);
  }
}

TEST_F(WorksheetWriterTest, SharedStringsAreReusedAndStylesBounded) {
  const StyleId bold = add_bold_style();
  sheet().put_value(0, 0, Value::text_from_str("abc"));
  sheet().put_value(0, 1, Value::text_from_str("abc"));
  sheet().cells.put(1, 1, Cell::from_value({}, bold));
  // Style 500 is past the style table, so C2 is written without an s attribute. A row record with
  // such a style gets s="0" instead, as RowRecords shows.
  sheet().cells.put(1, 2, Cell::from_value(Value::number(1), 500));
  EXPECT_EQ(sheet_data(write()),
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
            "<row r=\"2\"><c r=\"B2\" s=\"1\"/><c r=\"C2\"><v>1</v></c></row>");
  // The list holds a text once, while count goes up with each cell that uses it: one entry, two
  // uses.
  EXPECT_EQ(package.shared_strings.strings, std::vector<std::string>{"abc"});
  EXPECT_EQ(package.shared_strings.count, 2u);
}

TEST_F(WorksheetWriterTest, FormulaWithoutResultAsksForFullCalculation) {
  sheet().cells.put(0, 2, formula_cell("=1+1"));
  EXPECT_EQ(sheet_data(write()), "<row r=\"1\"><c r=\"C1\"><f>1+1</f></c></row>");
  EXPECT_TRUE(package.full_calc_on_load);
}

TEST_F(WorksheetWriterTest, SpilledResultsAndArrayFormulas) {
  Cell anchor = formula_cell("=SEQUENCE(3)", Value::number(1));
  sheet().cells.put(0, 0, anchor);
  // Corners go row, column, row, column, so this is A1:A3. spill_ranges gives the extent written
  // on the anchor; spills holds the values of the cells below it, which are written without a
  // formula.
  sheet().spill_ranges[CellRef{0, 0}] = RangeRef::from_corners(0, 0, 2, 0);
  sheet().spills.put(CellRef{1, 0}, Value::number(2));
  sheet().spills.put(CellRef{2, 0}, Value::number(3));
  // A legacy array formula keeps its own range and takes no metadata.
  Cell legacy = formula_cell("=A1:A4*2", Value::number(2));
  // from_text takes the formula without its equals sign, together with the range it owns, here
  // B1:B4. That range becomes the ref, and B1 gets no cm attribute.
  Formula f = Formula::from_text("A1:A4*2", RangeRef::from_corners(0, 1, 3, 1));
  legacy.formula = Shared<Formula>::make(std::move(f));
  sheet().cells.put(0, 1, legacy);
  EXPECT_EQ(sheet_data(write()),
            "<row r=\"1\"><c r=\"A1\" cm=\"1\"><f t=\"array\" ref=\"A1:A3\">_xlfn.SEQUENCE(3)</f><v>1</v></c>"
            "<c r=\"B1\"><f t=\"array\" ref=\"B1:B4\">A1:A4*2</f><v>2</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>");
  EXPECT_TRUE(package.needs_dynamic_array_metadata);

  // A stored value inside the spill range is written instead of the spilled one.
  sheet().put_value(1, 0, Value::number(20));
  EXPECT_NE(sheet_data(write()).find("<row r=\"2\"><c r=\"A2\"><v>20</v></c></row>"), std::string::npos);
}

// Only a spill range of more than one cell is written as the array range of
// its anchor; a one-cell spill goes as any formula does, by what the formula
// may return.
TEST_F(WorksheetWriterTest, OneCellSpillsAreWrittenByTheirFormula) {
  struct Case {
    const char* what;
    const char* input;
    std::string want;
  };
  const Case cases[] = {
      {"a formula that may return an array", "=SEQUENCE(1)",
       "<c r=\"A1\" cm=\"1\"><f t=\"array\" ref=\"A1\">_xlfn.SEQUENCE(1)</f><v>1</v></c>"},
      {"a formula of one value", "=1+0", "<c r=\"A1\"><f>1+0</f><v>1</v></c>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round overwrites A1 and its spill range, so both cases can share the fixture's sheet.
    // The cached value is the same, which leaves the formula as the only difference.
    sheet().cells.put(0, 0, formula_cell(c.input, Value::number(1)));
    sheet().spill_ranges[CellRef{0, 0}] = RangeRef::single(CellRef{0, 0});
    EXPECT_EQ(sheet_data(write()), "<row r=\"1\">" + c.want + "</row>");
  }
  // A spill range over a legacy array formula's anchor leaves the
  // formula's own range.
  Formula f = Formula::from_text("C1:C2*2", RangeRef::from_corners(0, 0, 1, 0));
  Cell legacy = formula_cell("=C1:C2*2", Value::number(2));
  // Replaces the parsed formula with one that owns A1:A2. The spill range set below is A1:A3, so
  // the expected ref shows which of the two wins.
  legacy.formula = Shared<Formula>::make(std::move(f));
  sheet().cells.put(0, 0, legacy);
  sheet().spill_ranges[CellRef{0, 0}] = RangeRef::from_corners(0, 0, 2, 0);
  EXPECT_EQ(sheet_data(write()), "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A2\">C1:C2*2</f><v>2</v></c></row>");
}

TEST_F(WorksheetWriterTest, ArrayValuesAndSpillErrors) {
  // One row holding 5 and 6. Just the first element is written as the cell's value; the 6 appears
  // nowhere in the output.
  auto arr = Array::from_rows(1, 2, {Value::number(5), Value::number(6)});
  ASSERT_TRUE(arr);
  sheet().cells.put(0, 0, formula_cell("=1", Value::from_array(std::move(*arr))));
  sheet().cells.put(0, 1, formula_cell("=1", Value::error(CellError::Spill)));
  EXPECT_EQ(sheet_data(write()),
            "<row r=\"1\"><c r=\"A1\"><f>1</f><v>5</v></c><c r=\"B1\" t=\"e\"><f>1</f><v>#VALUE!</v></c></row>");
}

TEST_F(WorksheetWriterTest, SpillVisitsAtMostTheLimitOfCells) {
  // 2,000,000 cells: 2 columns by 1,000,000 rows. The cell just before
  // the limit is recorded, the one at it is not.
  sheet().cells.put(0, 0, formula_cell("=SEQUENCE(1000000,2)", Value::number(1)));
  // Cells are counted row by row, so with two columns the index is row * 2 + column: 499,999 * 2 +
  // 1 = 999,999 for the 7 and 500,000 * 2 = 1,000,000 for the 8.
  sheet().spill_ranges[CellRef{0, 0}] = RangeRef::from_corners(0, 0, 999'999, 1);
  sheet().spills.put(CellRef{499'999, 1}, Value::number(7));  // index 999,999
  sheet().spills.put(CellRef{500'000, 0}, Value::number(8));  // index 1,000,000
  const std::string data = sheet_data(write());
  EXPECT_NE(data.find("<c r=\"B500000\"><v>7</v></c>"), std::string::npos);
  EXPECT_EQ(data.find("A500001"), std::string::npos);
}

TEST_F(WorksheetWriterTest, RowRecords) {
  struct Case {
    const char* what;
    LineInfo info;
    std::string want;
  };
  const LineInfo tall{.size = 30.0f};
  // Sizes are in pixels and written in points at three quarters, so 30 gives 22.5. Outline level 9
  // is cut to 7, and a style past the table becomes 0 but keeps customFormat. A custom mark
  // without a size still yields a bare row element, whereas a record with nothing set yields none.
  const Case cases[] = {
      {"height", tall, "<row r=\"7\" ht=\"22.5\"/>"},
      {"custom height", LineInfo{.size = 30.0f, .custom = true}, "<row r=\"7\" ht=\"22.5\" customHeight=\"1\"/>"},
      {"custom without size", LineInfo{.custom = true}, "<row r=\"7\"/>"},
      {"style past the table", LineInfo{.style = 900}, "<row r=\"7\" s=\"0\" customFormat=\"1\"/>"},
      {"hidden outline", LineInfo{.hidden = true, .outline = 9, .collapsed = true},
       "<row r=\"7\" hidden=\"1\" outlineLevel=\"7\" collapsed=\"1\"/>"},
      {"nothing set", LineInfo{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook wb;
    wb.sheet_mut(0)->rows[6] = c.info;
    XlsxPackage pkg;
    EXPECT_EQ(sheet_data(write_worksheet_xml(wb, 0, false, pkg).xml), c.want);
  }
  // A record past the last row of a sheet is not written.
  Workbook far;
  far.sheet_mut(0)->rows[kRowCount] = tall;
  XlsxPackage far_package;
  EXPECT_EQ(sheet_data(write_worksheet_xml(far, 0, false, far_package).xml), "");
  // A row record with cells keeps its attributes before them.
  sheet().rows[0] = tall;
  sheet().put_value(0, 0, Value::number(1));
  EXPECT_EQ(sheet_data(write()), "<row r=\"1\" ht=\"22.5\"><c r=\"A1\"><v>1</v></c></row>");
}

TEST_F(WorksheetWriterTest, TableHeadersReplaceStoredCells) {
  // The header row is A1:C1. Its texts come from the columns, so the formula in A1 and the 9 in C1
  // drop out, and B1 is written though no cell is stored there.
  sheet().tables.push_back(Table{.name = "T",
                                 .range = RangeRef::from_corners(0, 0, 4, 2),
                                 .header_row = true,
                                 .columns = {TableColumn{.name = "Qty"}, TableColumn{.name = ""},
                                             TableColumn{.name = "Qty"}}});
  sheet().cells.put(0, 0, formula_cell("=1+1", Value::number(2)));
  sheet().put_value(0, 2, Value::number(9));
  EXPECT_EQ(sheet_data(write()),
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"s\"><v>2</v></c></row>");
  // The blank name is filled in from its position as Column2, and the repeated Qty gets a suffix
  // that keeps the header names distinct.
  EXPECT_EQ(package.shared_strings.strings, (std::vector<std::string>{"Qty", "Column2", "Qty2"}));
}

TEST_F(WorksheetWriterTest, PicturesKeepOneNumberPerRecord) {
  // Two records with equal contents but separate allocations. Pictures are numbered by record, not
  // by content, so they get vm 1 and vm 2, while pic in A4 goes back to vm 1.
  auto pic = std::make_shared<const CellPicture>(CellPicture{{1, 2, 3}, "image/png", "a"});
  auto other = std::make_shared<const CellPicture>(CellPicture{{1, 2, 3}, "image/png", "a"});
  sheet().place_picture(2, 2, pic);
  sheet().place_picture(2, 4, other);
  sheet().place_picture(3, 0, pic);
  sheet().cell_pictures[CellRef{2, 2}] = pic;
  EXPECT_EQ(sheet_data(write()),
            "<row r=\"3\"><c r=\"C3\" t=\"e\" vm=\"1\"><v>#VALUE!</v></c>"
            "<c r=\"E3\" t=\"e\" vm=\"2\"><v>#VALUE!</v></c>"
            "</row><row r=\"4\"><c r=\"A4\" t=\"e\" vm=\"1\"><v>#VALUE!</v></c></row>");
  EXPECT_EQ(package.cell_pictures.pictures.size(), 2u);
}

// A sheet large enough to be written in slices side by side reads as
// writing its rows in turn gives them: the shared strings numbered in the
// order the rows meet them (texts first met late, table headers first),
// the count of every use, and what a late row asks of the package.
TEST_F(WorksheetWriterTest, LargeSheetWritesAsRowsInTurn) {
  constexpr uint32_t kRows = 70'000;
  sheet().tables.push_back(Table{.name = "T",
                                 .range = RangeRef::from_corners(0, 0, 4, 1),
                                 .header_row = true,
                                 .columns = {TableColumn{.name = "Name"}, TableColumn{.name = "Qty"}}});
  // Indexes 17, 9,017 and so on up to 63,017 get a text used nowhere else, so new strings keep
  // turning up deep in the sheet. The other rows cycle through t0 to t6.
  const auto text_of = [](uint32_t r) {
    return r % 9'000 == 17 ? "late" + std::to_string(r) : "t" + std::to_string(r % 7);
  };
  for (uint32_t r = 0; r < kRows; ++r) {
    sheet().put_value(r, 0, Value::text_from_str(text_of(r)));
    sheet().put_value(r, 1, Value::number(r));
    if (r % 10'000 == 9'999) sheet().cells.put(r, 2, formula_cell("=1+1"));
  }
  sheet().cells.put(60'000, 3, formula_cell("=SEQUENCE(3)", Value::number(1)));
  sheet().spill_ranges[CellRef{60'000, 3}] = RangeRef::from_corners(60'000, 3, 60'002, 3);
  sheet().spills.put(CellRef{60'001, 3}, Value::number(2));
  sheet().spills.put(CellRef{60'002, 3}, Value::number(3));
  LineInfo hidden;
  hidden.hidden = true;
  sheet().rows[kRows + 5] = hidden;  // past the last cell

  std::vector<std::string> strings;
  std::map<std::string, std::size_t> numbers;
  // Works out the expected numbering independently: a text takes the next free number when first
  // asked for and keeps it. Calls must follow the cells row by row, left to right. Name is 0, Qty
  // is 1, t1 to t6 are 2 to 7, and t0 is 8, because the header hides it at index 0 and it is first
  // met at index 7.
  const auto number = [&](const std::string& text) {
    const auto [it, fresh] = numbers.try_emplace(text, strings.size());
    if (fresh) strings.push_back(text);
    return std::to_string(it->second);
  };
  std::string want;
  for (uint32_t r = 0; r < kRows; ++r) {
    const std::string n = std::to_string(r + 1);
    want += "<row r=\"" + n + "\">";
    want += "<c r=\"A" + n + "\" t=\"s\"><v>" + number(r == 0 ? "Name" : text_of(r)) + "</v></c>";
    // Stays a separate statement so that Name is numbered before Qty; within one chain of +
    // operators the order of the two calls would be unspecified.
    want += r == 0 ? "<c r=\"B1\" t=\"s\"><v>" + number("Qty") + "</v></c>"
                   : "<c r=\"B" + n + "\"><v>" + std::to_string(r) + "</v></c>";
    if (r % 10'000 == 9'999) want += "<c r=\"C" + n + "\"><f>1+1</f></c>";
    if (r == 60'000) want += "<c r=\"D60001\" cm=\"1\"><f t=\"array\" ref=\"D60001:D60003\">_xlfn.SEQUENCE(3)</f><v>1</v></c>";
    if (r == 60'001 || r == 60'002) want += "<c r=\"D" + n + "\"><v>" + std::to_string(r - 59'999) + "</v></c>";
    want += "</row>";
  }
  want += "<row r=\"" + std::to_string(kRows + 6) + "\" hidden=\"1\"/>";

  const std::string data = sheet_data(write());
  // Comparing sizes first and then using EXPECT_TRUE avoids printing megabytes of XML on a
  // mismatch, as EXPECT_EQ would.
  ASSERT_EQ(data.size(), want.size());
  EXPECT_TRUE(data == want);
  EXPECT_EQ(package.shared_strings.strings, strings);
  // Column A holds one text in each of the 70,000 rows, header included, and Qty in B1 adds one
  // more.
  EXPECT_EQ(package.shared_strings.count, uint64_t(kRows) + 1);
  EXPECT_TRUE(package.full_calc_on_load);
  EXPECT_TRUE(package.needs_dynamic_array_metadata);
}

TEST(SheetDataText, RowHeightPoints) {
  EXPECT_EQ(pixels_to_points(20), 15);
  EXPECT_EQ(pixels_to_points(21), 15.75);
  EXPECT_EQ(pixels_to_points(-3), 0);
  EXPECT_EQ(pixels_to_points(std::numeric_limits<float>::quiet_NaN()), 0);
  // The float nearest to 17/3 times 0.75 falls about 1e-7 short of 4.25, so this exact match needs
  // the product rounded, not kept at full double precision.
  EXPECT_EQ(pixels_to_points(17.0f / 3), 4.25);
  std::string a1;
  append_cell_a1(a1, 0, 0);
  a1 += ' ';
  // Row comes before column, and the text is added to the string without clearing it. This is the
  // last cell of a sheet; column 26 below is the first with two letters.
  append_cell_a1(a1, 1048575, 16383);
  a1 += ' ';
  append_cell_a1(a1, 9, 26);
  EXPECT_EQ(a1, "A1 XFD1048576 AA10");
}

}  // namespace
}  // namespace tavix
