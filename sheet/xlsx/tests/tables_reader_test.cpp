/*
 * Checks how table parts of a worksheet become Table records, first for one column element and
 * then for whole parts. In the larger tests a `tableParts` element names relationship ids, the ids
 * lead to parts of an in-memory package, and each part that can be read is appended to the sheet
 * with an id drawn from the counter in the shared context. Parts that are missing or malformed are
 * passed over with a notice, while a part that is too large fails the whole worksheet.
 */
#include "common/text/tests/expect_results.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/detail/tables_reader.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"

namespace tavix {
namespace {

using test::parse_xml;
using test::range;
using test::WorksheetFixture;

// The namespace is an arbitrary `x`, so the tests also rely on elements being recognised whatever
// their namespace is.
std::string table_part(std::string_view attrs, std::string_view body = "") {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><table xmlns="x" )") + std::string(attrs) + ">" +
         std::string(body) + "</table>";
}

TEST(TablesReader, TableColumns) {
  const auto f = [&](const auto& xml) { return read_table_column(parse_xml(xml)); };
  // The third value holds either the totals label or the totals formula, depending on the
  // function. With `custom` a label is ignored and the formula, trimmed, is used if there is one;
  // otherwise the label is kept with its spaces. Function names are case-sensitive, so `Sum`
  // counts as none. In names _x0031_ stands for the character with code 0x31, the digit 1. An XML
  // mapping without a path or with a negative map id is dropped but the column stays; an absent
  // data type becomes `string`, an empty one stays empty.
  expect_results<const char*, TableColumn>(f, {
      {R"(<tableColumn id="1" name="Q_x0031_"/>)", {"Q1", TotalsFunction::None, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {R"(<tableColumn/>)", {}},
      {R"(<tableColumn name="A" totalsRowFunction="Sum" totalsRowLabel="Total"/>)",
       {"A", TotalsFunction::None, "Total", std::nullopt, std::nullopt, std::nullopt}},
      {R"(<tableColumn name="A" totalsRowFunction="sum" totalsRowLabel=" Total "/>)",
       {"A", TotalsFunction::Sum, " Total ", std::nullopt, std::nullopt, std::nullopt}},
      {R"(<tableColumn name="A" totalsRowFunction="custom" totalsRowLabel="L"/>)",
       {"A", TotalsFunction::Custom, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {R"(<tableColumn name="A" totalsRowFunction="custom" totalsRowLabel="L"><totalsRowFormula> SUM(B2:B9) </totalsRowFormula></tableColumn>)",
       {"A", TotalsFunction::Custom, normalise_file_formula("SUM(B2:B9)"), std::nullopt, std::nullopt, std::nullopt}},
      {R"(<tableColumn name="C" uniqueName="u"><calculatedColumnFormula>B2*2</calculatedColumnFormula></tableColumn>)",
       {"C", TotalsFunction::None, std::nullopt, normalise_file_formula("B2*2"), "u", std::nullopt}},
      {R"(<tableColumn name="X"><xmlColumnPr mapId="1" xpath="/r/x"/></tableColumn>)",
       {"X", TotalsFunction::None, std::nullopt, std::nullopt, std::nullopt, XmlColumnPr{1, "/r/x", "string", false}}},
      {R"(<tableColumn name="X"><xmlColumnPr mapId="1" xpath="/r/x" xmlDataType="" denormalized="1"/></tableColumn>)",
       {"X", TotalsFunction::None, std::nullopt, std::nullopt, std::nullopt, XmlColumnPr{1, "/r/x", "", true}}},
      {R"(<tableColumn name="X"><xmlColumnPr mapId="1"/></tableColumn>)", {"X"}},
      {R"(<tableColumn name="X"><xmlColumnPr mapId="-1" xpath="/r"/></tableColumn>)", {"X"}},
  });
}

TEST(TablesReader, TableParts) {
  WorksheetFixture f({
      {"xl/tables/table1.xml",
       table_part(R"(id="9" name="Table1" displayName="Sales" ref="A1:C10" totalsRowCount="1")",
                  R"(<autoFilter ref="A1:C9"/><tableColumns count="2"><tableColumn id="1" name="Q"/>
                     <tableColumn id="2" name="R"/></tableColumns>
                     <tableStyleInfo name="TableStyleMedium2" showRowStripes="1" showColumnStripes="0" showFirstColumn="1"/>)")},
      {"xl/tables/table2.xml", table_part(R"(ref="E1:F4" headerRowCount="0" tableType="xml" connectionId="3")")},
      {"xl/tables/table3.xml", table_part(R"(ref="H1:H2" name="" tableType="queryTable" connectionId="3")",
                                          R"(<autoFilter ref="H1:H2"><filterColumn colId="0"><top10/></filterColumn></autoFilter>)")},
      {"xl/tables/table4.xml", table_part(R"(name="NoRange")")},
      {"xl/tables/bad.xml", "<table"},
  });
  f.relationships = {{"rId1", "table", "xl/tables/table1.xml", false}, {"rId2", "table", "xl/tables/table2.xml", false},
                     {"rId3", "table", "xl/tables/table3.xml", false}, {"rId4", "table", "xl/tables/table4.xml", false},
                     {"rId5", "table", "xl/tables/missing.xml", false}, {"rId6", "table", "xl/tables/bad.xml", false}};
  // The ids come from this counter and not from the file: the first table gets 5 although its part
  // says 9.
  f.context.next_table_id = 5;
  // Of eight references three give tables. The missing and the malformed part each leave a notice;
  // the unknown rId9, the element without an id and the table without a range are dropped
  // silently.
  f.read(R"(<tableParts count="8"><tablePart r:id="rId1"/><tablePart r:id="rId5"/><tablePart r:id="rId6"/>
            <tablePart r:id="rId9"/><tablePart/><tablePart r:id="rId2"/><tablePart r:id="rId3"/>
            <tablePart r:id="rId4"/></tableParts>)");
  ASSERT_EQ(f.sheet.tables.size(), 3u);
  const Table& sales = f.sheet.tables[0];
  EXPECT_EQ(sales.id, 5u);
  // The display name wins over `name`.
  EXPECT_EQ(sales.name, "Sales");
  EXPECT_EQ(sales.range, range("A1:C10"));
  // The part does not mention a header row, and absence means there is one; a totals row has to be
  // declared.
  EXPECT_TRUE(sales.header_row);
  EXPECT_TRUE(sales.totals_row);
  ASSERT_EQ(sales.columns.size(), 2u);
  EXPECT_EQ(sales.columns[1].name, "R");
  EXPECT_EQ(sales.style, "TableStyleMedium2");
  EXPECT_TRUE(sales.banded_rows);
  EXPECT_FALSE(sales.banded_cols);
  EXPECT_TRUE(sales.first_col);
  EXPECT_FALSE(sales.last_col);
  // The button follows from the presence of `autoFilter`; without column criteria inside it the
  // filter itself stays empty.
  EXPECT_TRUE(sales.filter_button);
  EXPECT_TRUE(sales.filter.empty());
  EXPECT_EQ(sales.table_type, std::nullopt);

  const Table& xml = f.sheet.tables[1];
  EXPECT_EQ(xml.id, 6u);
  // `Table` is the fallback when the part has neither name attribute. The third table has an empty
  // `name`, which is kept as it is.
  EXPECT_EQ(xml.name, "Table");
  EXPECT_FALSE(xml.header_row);
  EXPECT_FALSE(xml.totals_row);
  EXPECT_EQ(xml.style, "");
  EXPECT_FALSE(xml.filter_button);
  EXPECT_EQ(xml.table_type, "xml");
  EXPECT_EQ(xml.connection_id, 3u);

  const Table& query = f.sheet.tables[2];
  EXPECT_EQ(query.name, "");
  // The type `queryTable` is not kept, and its connection id goes with it, unlike the `xml` table
  // above.
  EXPECT_EQ(query.table_type, std::nullopt);
  EXPECT_EQ(query.connection_id, std::nullopt);
  EXPECT_EQ(query.filter.size(), 1u);
  // Ids 5, 6 and 7 were given out; the references that were dropped used up none.
  EXPECT_EQ(f.context.next_table_id, 8u);

  ASSERT_EQ(f.context.notices.size(), 2u);
  EXPECT_EQ(f.context.notices[0], "missing part xl/tables/missing.xml");
  // The rest of the notice is the parser's own message, which the test leaves open.
  EXPECT_TRUE(f.context.notices[1].starts_with("skipped xl/tables/bad.xml: ")) << f.context.notices[1];
}

TEST(TablesReader, IdsStopAtTheLargestValue) {
  WorksheetFixture f({{"t.xml", table_part(R"(ref="A1:B2")")}});
  f.relationships = {{"rId1", "table", "t.xml", false}};
  // This is the largest 32-bit value. The counter stays there instead of wrapping to 0, so a
  // further table gets the same id again.
  f.context.next_table_id = 4294967295u;
  f.read(R"(<tableParts><tablePart r:id="rId1"/><tablePart r:id="rId1"/></tableParts>)");
  ASSERT_EQ(f.sheet.tables.size(), 2u);
  EXPECT_EQ(f.sheet.tables[1].id, 4294967295u);
  EXPECT_EQ(f.context.next_table_id, 4294967295u);
}

TEST(TablesReader, OversizedTablePartFailsTheWorksheet) {
  std::string zip = test::make_zip({{"t.xml", table_part(R"(ref="A1:B2")")}, {"x", "x"}});
  // Only the declared size changes, to 600 MiB; the data stays tiny. The package still opens, so
  // the refusal comes when the part is read.
  test::patch_declared_size(zip, 0, 600u << 20);
  auto package = ZipPackage::open(zip);
  ASSERT_TRUE(package);
  // The context is built by hand because WorksheetFixture zips its parts itself and leaves no
  // chance to patch the archive.
  XlsxReadContext context(std::move(*package));
  Sheet sheet("S");
  WorksheetWalk walk;
  const std::vector<RelationshipRecord> rels{{"rId1", "table", "t.xml", false}};
  auto done = read_worksheet_element(context, sheet, rels,
                                     parse_xml(R"(<tableParts><tablePart r:id="rId1"/></tableParts>)"), walk);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind, SpreadsheetFileErrorKind::TooLarge);
  EXPECT_TRUE(sheet.tables.empty());
}

}  // namespace
}  // namespace tavix
