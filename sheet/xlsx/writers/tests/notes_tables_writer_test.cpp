/*
 * Checks the XML that the worksheet writer makes for notes, threaded comments and tables, along
 * with the helpers that choose names, identifiers and the objects worth writing. The fixture tests
 * put model objects on a sheet, write it, and look up the resulting parts by path in the fixture's
 * package, comparing the full text or a fragment. Writes within one test add to the same package,
 * so part numbers run on from sheet to sheet and the order of writes matters. The remaining tests
 * call the helpers directly on small inputs.
 */
#include <gtest/gtest.h>

#include "sheet/xlsx/writers/notes_writer.h"
#include "sheet/xlsx/writers/table_names.h"
#include "sheet/xlsx/writers/writer_selections.h"
#include "worksheet_writer_fixture.h"

namespace tavix {
namespace {

using test::WorksheetWriterTest;

// A fragment that spans several neighbouring elements also checks their order and that nothing
// stands between them.
bool has(const std::string& xml, std::string_view piece) { return xml.find(piece) != std::string::npos; }

// The pointer aims into the package itself, so look a part up after the write that adds it; a
// later write may move the stored strings. Null means that no part has that path, which is why
// callers assert before they dereference.
const std::string* part(const XlsxPackage& pkg, std::string_view name) {
  for (const auto& [n, bytes] : pkg.parts)
    if (n == name) return &bytes;
  return nullptr;
}

Comment note(std::string author, std::string text) {
  Comment c;
  c.author = std::move(author);
  c.text = std::move(text);
  return c;
}

TEST_F(WorksheetWriterTest, PlainNoteWithItsShape) {
  // Row 2 and column 1 count from 0, which makes this cell B3 in the XML.
  sheet().comments[CellRef{2, 1}] = note("Ann", "Hi");
  const WorksheetXml ws = write_worksheet_xml(workbook, 0, false, package);
  // Relationship ids count from 1 in list order, so rId2 is relationships[1], the VML drawing. The
  // notes part has a relationship but no element in the worksheet XML here.
  EXPECT_TRUE(has(ws.xml, "<pageSetup orientation=\"portrait\"/><legacyDrawing r:id=\"rId2\"/></worksheet>"));
  ASSERT_EQ(ws.relationships.size(), 2u);
  EXPECT_EQ(ws.relationships[0].target, "../comments1.xml");
  EXPECT_EQ(ws.relationships[1].target, "../drawings/vmlDrawing1.vml");
  const std::string* notes = part(package, "xl/comments1.xml");
  ASSERT_TRUE(notes);
  EXPECT_EQ(*notes, std::string(kXmlPartHeader) +
                        "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>"
                        "<author>Ann</author></authors><commentList><comment ref=\"B3\" authorId=\"0\"><text><r>"
                        "<t>Hi</t></r></text></comment></commentList></comments>");
  const std::string* vml = part(package, "xl/drawings/vmlDrawing1.vml");
  ASSERT_TRUE(vml);
  EXPECT_TRUE(has(*vml, "<o:idmap v:ext=\"edit\" data=\"1\"/>"));
  EXPECT_TRUE(has(*vml, "<v:shape id=\"_x0000_s1025\""));
  EXPECT_TRUE(has(*vml, "z-index:1;visibility:hidden\""));
  // Row and Column count from 0, unlike the "B3" of the notes part. The anchor begins in column 2,
  // one to the right of the cell.
  EXPECT_TRUE(has(*vml, "<x:Anchor>2, 15, 2, 2, 4, 15, 6, 16</x:Anchor><x:AutoFill>False</x:AutoFill>"
                        "<x:Row>2</x:Row><x:Column>1</x:Column></x:ClientData>"));
  EXPECT_EQ(package.default_types.count("vml"), 1u);
  // Persons belong to threaded comments; the author of a plain note stays in the notes part.
  EXPECT_TRUE(package.persons.empty());
}

// Each notes part has its own author list, and authorId is an index into it. On the second sheet
// the cells go A1, then B1, so Bo gets 0 and Ann gets 1, although Ann was 0 on the first sheet.
TEST_F(WorksheetWriterTest, NotesOnTwoSheetsShareAuthorsPerPart) {
  workbook.sheets.push_back(Shared<Sheet>::make("Two"));
  sheet(0).comments[CellRef{0, 0}] = note("Ann", "a");
  sheet(0).comments[CellRef{1, 0}] = note("Ann", "b");
  Comment visible = note("Bo", "c");
  visible.visible = true;
  sheet(1).comments[CellRef{0, 0}] = visible;
  sheet(1).comments[CellRef{0, 1}] = note("Ann", "d");
  write(0);
  write(1);
  const std::string* first = part(package, "xl/comments1.xml");
  ASSERT_TRUE(first);
  EXPECT_TRUE(has(*first, "<authors><author>Ann</author></authors>"));
  EXPECT_TRUE(has(*first, "<comment ref=\"A2\" authorId=\"0\">"));
  const std::string* second = part(package, "xl/comments2.xml");
  ASSERT_TRUE(second);
  EXPECT_TRUE(has(*second, "<authors><author>Bo</author><author>Ann</author></authors>"));
  EXPECT_TRUE(has(*second, "<comment ref=\"B1\" authorId=\"1\">"));
  const std::string* vml = part(package, "xl/drawings/vmlDrawing2.vml");
  ASSERT_TRUE(vml);
  EXPECT_TRUE(has(*vml, "data=\"2\""));
  // Shape ids start at 1024 times the idmap number, plus one: 1 * 1024 + 1 = 1025 on the first
  // sheet and 2 * 1024 + 1 = 2049 here. That keeps the shapes of two sheets from sharing an id.
  EXPECT_TRUE(has(*vml, "<v:shape id=\"_x0000_s2049\""));
  EXPECT_TRUE(has(*vml, "<v:shape id=\"_x0000_s2050\""));
  EXPECT_TRUE(has(*vml, "z-index:1;visibility:visible\""));
  EXPECT_TRUE(has(*vml, "<x:Visible/></x:ClientData>"));
}

TEST_F(WorksheetWriterTest, ThreadedCommentsWithReplies) {
  Comment c = note("Ann", "Check");
  c.threaded = true;
  c.resolved = true;
  c.replies = {{"Bo", "ok"}, {"ann", "done"}};
  // Entry 0 dates the comment itself and the later ones its replies. Just the first has the
  // accepted shape, so both replies are expected without a dT attribute.
  c.dates = {"2024-05-01T10:20:30.123Z", "2024-05-01", "2024-05-01 10:20:30"};
  sheet().comments[CellRef{0, 0}] = c;
  sheet().comments[CellRef{0, 1}] = note("Cy", "plain");
  const WorksheetXml ws = write_worksheet_xml(workbook, 0, false, package);
  ASSERT_EQ(ws.relationships.size(), 3u);
  // The threaded part comes first among the relationships, although the notes part goes into the
  // package before it.
  EXPECT_EQ(ws.relationships[0].rel_type, xlsx_names::kThreadedCommentRelationship);
  EXPECT_EQ(ws.relationships[0].target, "../threadedComments/threadedComment1.xml");
  EXPECT_EQ(ws.relationships[1].target, "../comments1.xml");
  const std::string* notes = part(package, "xl/comments1.xml");
  ASSERT_TRUE(notes);
  EXPECT_TRUE(has(*notes, "mc:Ignorable=\"xr\""));
  // A thread also leaves an ordinary note behind, whose author is "tc=" and the thread's id
  // instead of a person. The same id returns as xr:uid below, which ties the note to its thread.
  EXPECT_TRUE(has(*notes, "<authors><author>tc={00000000-0000-4000-8001-000000000001}</author><author>Cy</author>"));
  // The note text is the comment followed by one "author: text" line per reply, in reply order.
  EXPECT_TRUE(has(*notes, "<comment ref=\"A1\" authorId=\"0\" shapeId=\"0\" "
                          "xr:uid=\"{00000000-0000-4000-8001-000000000001}\"><text><r><t xml:space=\"preserve\">"
                          "Check\nBo: ok\nann: done</t></r></text></comment>"));
  const std::string* threads = part(package, "xl/threadedComments/threadedComment1.xml");
  ASSERT_TRUE(threads);
  // Comment and replies draw ids from one run: 1 for the comment, 2 for the first reply, whose
  // parentId points back to 1. Person ids have a group of their own, 8002, and count from 0.
  EXPECT_TRUE(has(*threads,
                  "<threadedComment ref=\"A1\" dT=\"2024-05-01T10:20:30.123Z\" "
                  "personId=\"{00000000-0000-4000-8002-000000000000}\" id=\"{00000000-0000-4000-8001-000000000001}\" "
                  "done=\"1\"><text>Check</text></threadedComment><threadedComment ref=\"A1\" "
                  "personId=\"{00000000-0000-4000-8002-000000000001}\" id=\"{00000000-0000-4000-8001-000000000002}\" "
                  "parentId=\"{00000000-0000-4000-8001-000000000001}\"><text>ok</text></threadedComment>"
                  "<threadedComment ref=\"A1\" personId=\"{00000000-0000-4000-8002-000000000002}\""))
      << *threads;
  // Names match exactly, so "Ann" and "ann" are two persons. Cy wrote a plain note and is not
  // listed.
  EXPECT_EQ(package.persons, (std::vector<std::string>{"Ann", "Bo", "ann"}));
  // The order parts are added in: notes, threaded comments, VML.
  ASSERT_EQ(package.parts.size(), 3u);
  EXPECT_EQ(package.parts[1].first, "xl/threadedComments/threadedComment1.xml");
}

// A date passes only with a "T" between day and time, digits in the number places and nothing
// stray at the end. Fractions of a second and a zone are optional, but an overlong fraction fails.
// The last case has a capital letter O in the month.
TEST(CommentDate, Shapes) {
  const std::pair<const char*, bool> cases[] = {
      {"2024-05-01T10:20:30", true},        {"2024-05-01T10:20:30.123Z", true},
      {"2024-05-01T10:20:30+02:00", true},   {"2024-05-01", false},
      {"2024-05-01 10:20:30", false},        {"2024-05-01T10:20:30 ", false},
      {"2024-05-01T10:20:30.1234567890123456789012", false},  // 41 characters
      {"2024-O5-01T10:20:30", false},
  };
  for (const auto& [text, ok] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(valid_comment_date(text), ok);
  }
}

// Characters that a table name cannot hold become underscores, one for one. A backslash survives
// only as the first character, and letters outside ASCII stay while the euro sign does not. Empty
// text stays empty here; finding a replacement is the namer's job.
TEST(TableNames, Sanitised) {
  const std::pair<const char*, const char*> cases[] = {
      {"Sales 2024", "Sales_2024"}, {"\\Data", "\\Data"},   {"Data\\2", "Data_2"},
      {"Straße.Q1", "Straße.Q1"},   {"My-Table!", "My_Table_"}, {"Vendite€", "Vendite_"},
      {"a_b", "a_b"},               {"", ""},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(sanitize_table_name(in), out);
  }
}

// The calls share one namer, so their order counts. The second argument supplies the fallback: a
// name that starts with a digit, is empty or reads as a cell such as B12 becomes "Table" and that
// number. Clashes ignore case: DATA meets Data and becomes DATA2, then data meets both and becomes
// data3.
TEST(TableNames, NamerReplacesAndNumbers) {
  TableNamer namer;
  EXPECT_EQ(namer.name("Sales 2024", 1), "Sales_2024");
  EXPECT_EQ(namer.name("2024 Sales", 2), "Table2");
  EXPECT_EQ(namer.name("", 3), "Table3");
  EXPECT_EQ(namer.name("B12", 4), "Table4");
  EXPECT_EQ(namer.name("_Orders", 5), "_Orders");
  EXPECT_EQ(namer.name("Data", 6), "Data");
  EXPECT_EQ(namer.name("DATA", 7), "DATA2");
  EXPECT_EQ(namer.name("data", 8), "data3");
  EXPECT_EQ(namer.name("XFD1048577", 9), "XFD1048577");  // past the last row: a name
}

TEST(TableNames, ColumnNames) {
  Table t;
  // The range is five columns wide but only four are listed, so the last name has to be made up as
  // Column5. A blank name falls back to its position, and a repeated one gets a number.
  t.range = RangeRef::from_corners(0, 0, 3, 4);
  t.columns = {TableColumn{.name = "Name"}, TableColumn{.name = "  "}, TableColumn{.name = "Name"},
               TableColumn{.name = "Sales"}};
  EXPECT_EQ(table_column_names(t), (std::vector<std::string>{"Name", "Column2", "Name2", "Sales", "Column5"}));
  std::set<std::string> used{"sales"};
  // Takes the columns from index 3 up to but not including 4, here just "Sales". The set holds
  // names in lower case, so "sales" counts as a clash and gives Sales2.
  EXPECT_EQ(table_column_names(t, 3, 4, used), (std::vector<std::string>{"Sales2"}));
  // Only ASCII letters fold when names are compared. "Straße" and "STRASSE" therefore differ,
  // while "STRAßE" equals the first and takes a 2.
  t.columns = {TableColumn{.name = "Straße"}, TableColumn{.name = "STRASSE"}, TableColumn{.name = "STRAßE"}};
  t.range = RangeRef::from_corners(0, 0, 0, 2);
  EXPECT_EQ(table_column_names(t), (std::vector<std::string>{"Straße", "STRASSE", "STRAßE2"}));
}

TEST(IdentifierRun, CountsAndFormats) {
  uint64_t counter = 0;
  // Both bounds belong to the run, so 3 to 3 gives one id. A run whose end lies before its start
  // is empty and leaves the counter alone.
  EXPECT_EQ(identifier_run(3, 3, counter, 0), std::vector<std::string>{"{00000000-0000-4000-8001-000000000001}"});
  EXPECT_TRUE(identifier_run(4, 3, counter, 0).empty());
  EXPECT_EQ(counter, 1u);
  // The last group has 12 hex digits, which is 48 bits. A counter of 2^48 + 9 therefore prints as
  // if it were 9, and the next id ends in 0A; the counter itself keeps its high bits. The fourth
  // argument fills the first group.
  counter = (uint64_t(1) << 48) + 9;
  EXPECT_EQ(identifier_run(0, 1, counter, 0xAB),
            (std::vector<std::string>{"{000000AB-0000-4000-8001-00000000000A}",
                                      "{000000AB-0000-4000-8001-00000000000B}"}));
  EXPECT_EQ(counter, (uint64_t(1) << 48) + 11);
}

Table table(std::string name, RangeRef range, bool header, bool totals) {
  return Table{.name = std::move(name), .range = range, .header_row = header, .totals_row = totals};
}

TEST(WriterSelections, TablesMergesValidationsArrays) {
  const RangeRef one_row = RangeRef::from_corners(4, 0, 4, 3);
  // A totals row needs at least one more row in the table. With a single row, the table is written
  // only when it has no totals row; with two rows, header and totals fit.
  EXPECT_FALSE(table_is_written(table("T", one_row, true, true)));
  EXPECT_FALSE(table_is_written(table("T", one_row, false, true)));
  EXPECT_TRUE(table_is_written(table("T", one_row, true, false)));
  EXPECT_TRUE(table_is_written(table("T", one_row, false, false)));
  EXPECT_TRUE(table_is_written(table("T", RangeRef::from_corners(4, 0, 5, 3), true, true)));

  const std::vector<RangeRef> merges{RangeRef::from_corners(0, 0, 0, 0), RangeRef::from_corners(1, 1, 2, 2)};
  const auto m = written_merges(merges);
  ASSERT_EQ(m.size(), 1u);
  // The result points into the input vector instead of copying, hence the comparison by address.
  // The vector has to outlive the result. The one-cell merge is dropped.
  EXPECT_EQ(m[0], &merges[1]);

  std::vector<Validation> validations(2);
  validations[1].ranges.push_back(RangeRef::from_corners(0, 0, 0, 0));
  EXPECT_EQ(written_validations(validations), std::vector<const Validation*>{&validations[1]});

  std::vector<CondFormat> formats(3);
  formats[0].ranges = {RangeRef::from_corners(0, 0, 0, 0)};
  formats[1].ranges = formats[0].ranges;
  formats[1].rule = cf::DataBar{};
  formats[2].ranges = formats[0].ranges;
  cf::DataBar gradient;
  gradient.gradient = true;
  formats[2].rule = gradient;
  // Only the second format qualifies: the first is not a data bar and the third has a gradient.
  // The shorter list below gives the bar the same number, and a bar without ranges is left out.
  auto bars = x14_data_bars(formats, 0, {3, 1, 2});
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0], std::make_pair(static_cast<const CondFormat*>(&formats[1]), 1u));
  bars = x14_data_bars(formats, 0, {3});
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].second, 1u);
  formats[1].ranges.clear();
  EXPECT_TRUE(x14_data_bars(formats, 0, {3, 1, 2}).empty());

  // Five spill ranges go in, and only A1 comes out. B1's formula already carries a range of its
  // own, C1 and E1 have no cell, and D1 holds a plain value.
  CellStore cells;
  cells.put(0, 0, Cell::from_formula(Formula::from_text("SEQUENCE(3)")));
  cells.put(0, 1, Cell::from_formula(Formula::from_text("B1:B3", RangeRef::from_corners(0, 1, 2, 1))));
  cells.put(0, 3, Cell::from_value(Value::number(1)));
  std::map<CellRef, RangeRef> spills{
      {CellRef{0, 0}, RangeRef::from_corners(0, 0, 2, 0)}, {CellRef{0, 1}, RangeRef::from_corners(0, 1, 2, 1)},
      {CellRef{0, 2}, RangeRef::from_corners(0, 2, 0, 2)}, {CellRef{0, 3}, RangeRef::from_corners(0, 3, 2, 3)},
      {CellRef{0, 4}, RangeRef::from_corners(0, 4, 2, 4)}};
  const auto arrays = array_formula_ranges(spills, cells);
  ASSERT_EQ(arrays.size(), 1u);
  EXPECT_EQ(arrays[0].first, (CellRef{0, 0}));
  EXPECT_EQ(arrays[0].second, RangeRef::from_corners(0, 0, 2, 0));
}

TEST_F(WorksheetWriterTest, TablePartsAndTheirElements) {
  Table sales = table("Sales 2024", RangeRef::from_corners(0, 0, 9, 2), true, true);
  sales.filter_button = true;
  // For the Custom function, totals_label carries the formula text; for None it is the label to
  // show.
  sales.columns = {TableColumn{.name = "Item", .totals = TotalsFunction::None, .totals_label = "Total"},
                   TableColumn{.name = "Qty", .totals = TotalsFunction::Sum, .formula = "B2*2"},
                   TableColumn{.name = "x_y", .totals = TotalsFunction::Custom, .totals_label = "SUM(C2:C9)",
                               .unique_name = "u"}};
  sales.banded_rows = true;
  sheet().tables.push_back(sales);
  Table bare = table("data", RangeRef::from_corners(20, 0, 24, 4), false, false);
  // This table has no totals row and no header row. Its column's totals settings and its filter
  // button must therefore leave no trace in the XML.
  bare.columns = {TableColumn{.name = "A", .totals = TotalsFunction::Sum, .totals_label = "x"}};
  bare.style = "TableStyleLight1";
  bare.filter_button = true;
  bare.columns[0].xml = XmlColumnPr{3, "/r/a", "string", true};
  sheet().tables.push_back(bare);
  // One row cannot hold both header and totals, so this table gets no part and uses up no number:
  // the next one is table3 with rId3.
  sheet().tables.push_back(table("Skipped", RangeRef::from_corners(30, 0, 30, 3), true, true));
  Table dup = table("DATA", RangeRef::from_corners(40, 0, 41, 0), false, false);
  sheet().tables.push_back(dup);

  const WorksheetXml ws = write_worksheet_xml(workbook, 0, false, package);
  EXPECT_TRUE(has(ws.xml, "<tableParts count=\"3\"><tablePart r:id=\"rId1\"/><tablePart r:id=\"rId2\"/>"
                          "<tablePart r:id=\"rId3\"/></tableParts></worksheet>"));
  ASSERT_EQ(ws.relationships.size(), 3u);
  EXPECT_EQ(ws.relationships[2].target, "../tables/table3.xml");
  const std::string* first = part(package, "xl/tables/table1.xml");
  ASSERT_TRUE(first);
  // The table reaches row 10, but the filter stops at row 9 to keep the totals row out. No style
  // was set, so the default name appears.
  EXPECT_EQ(*first,
            std::string(kXmlPartHeader) +
                "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" "
                "name=\"Sales_2024\" displayName=\"Sales_2024\" ref=\"A1:C10\" totalsRowCount=\"1\">"
                "<autoFilter ref=\"A1:C9\"/><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Item\" "
                "totalsRowLabel=\"Total\"/><tableColumn id=\"2\" name=\"Qty\" totalsRowFunction=\"sum\">"
                "<calculatedColumnFormula>B2*2</calculatedColumnFormula></tableColumn><tableColumn id=\"3\" "
                "uniqueName=\"u\" name=\"x_y\" totalsRowFunction=\"custom\"><totalsRowFormula>SUM(C2:C9)"
                "</totalsRowFormula></tableColumn></tableColumns><tableStyleInfo name=\"TableStyleMedium2\" "
                "showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/></table>");
  const std::string* second = part(package, "xl/tables/table2.xml");
  ASSERT_TRUE(second);
  // The range A21:E25 has five columns and the model lists one, so the writer makes up Column2 to
  // Column5.
  EXPECT_TRUE(has(*second, "id=\"2\" name=\"data\" displayName=\"data\" ref=\"A21:E25\" headerRowCount=\"0\" "
                           "totalsRowShown=\"0\"><tableColumns count=\"5\"><tableColumn id=\"1\" name=\"A\">"
                           "<xmlColumnPr mapId=\"3\" xpath=\"/r/a\" denormalized=\"1\" xmlDataType=\"string\"/>"
                           "</tableColumn><tableColumn id=\"2\" name=\"Column2\"/>"));
  EXPECT_TRUE(has(*second, "<tableStyleInfo name=\"TableStyleLight1\""));
  const std::string* third = part(package, "xl/tables/table3.xml");
  ASSERT_TRUE(third);
  // "DATA" clashes with the table "data" when case is ignored.
  EXPECT_TRUE(has(*third, "name=\"DATA2\""));
  EXPECT_EQ(package.overrides.size(), 3u);

  // The next sheet's tables keep counting, and names start afresh.
  workbook.sheets.push_back(Shared<Sheet>::make("Two"));
  sheet(1).tables.push_back(table("Data", RangeRef::from_corners(0, 0, 2, 1), true, false));
  write(1);
  const std::string* fourth = part(package, "xl/tables/table4.xml");
  ASSERT_TRUE(fourth);
  EXPECT_TRUE(has(*fourth, "id=\"4\" name=\"Data\""));
}

}  // namespace
}  // namespace tavix
