/*
 * Puts together small packages in memory, reads them through the whole workbook reader, and checks
 * which pivot tables arrive, with what settings and notices. A test fills a PivotFixture with
 * texts from cache_xml, sheet_source and table_xml; read() then numbers the parts, links sheets to
 * tables and tables to caches, and hands the package over, so everything must be set before that
 * call. The tests of labels, items and field lists skip the package and call the helper functions
 * on parsed fragments.
 */
#include "sheet/xlsx/pivot/pivot_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sheet/xlsx/pivot/pivot_items.h"
#include "sheet/xlsx/tests/xlsx_fixture.h"
#include "sheet/xlsx/xlsx_reader.h"

namespace tavix {
namespace {

using test::XlsxFixture;
using test::kMainNs;
using test::kRelNs;

std::string rels(const std::string& body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
         "</Relationships>";
}

// The type is appended to the common relationship namespace. Nothing is escaped, so arguments must
// already be valid inside an XML attribute.
std::string rel(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + "/" + type + "\" Target=\"" + target + "\"/>";
}

// A package whose sheets hold the pivot tables `tables[i]` (by part
// number), each table part `table_xml[m - 1]` linked to cache `links[m - 1]`
// (0: no link), and the cache parts `caches[n - 1]`.
struct PivotFixture {
  std::vector<std::string> sheet_names{"Data"};
  // By default the one sheet holds table 1; a sheet past the end of this list gets none.
  std::vector<std::vector<int>> tables{{1}};
  std::vector<std::string> table_xml;
  // A table without an entry is linked to cache 1, so tests with a single cache can leave this
  // empty.
  std::vector<int> links;
  std::vector<std::string> caches;
  std::string pivot_caches;  // the workbook's `pivotCaches`, as written

  XlsxRead read() const {
    XlsxFixture f;
    for (std::size_t s = 0; s < sheet_names.size(); ++s) {
      f.sheets.push_back({sheet_names[s], test::sheet_xml("")});
      std::string body;
      for (const int m : s < tables.size() ? tables[s] : std::vector<int>{})
        body += rel("rP" + std::to_string(m), "pivotTable", "../pivotTables/pivotTable" + std::to_string(m) + ".xml");
      // Written even when the sheet has no tables; its body is then empty.
      f.entries.push_back({"xl/worksheets/_rels/sheet" + std::to_string(s + 1) + ".xml.rels", rels(body)});
    }
    for (std::size_t m = 1; m <= table_xml.size(); ++m) {
      const std::string number = std::to_string(m);
      f.entries.push_back({"xl/pivotTables/pivotTable" + number + ".xml", table_xml[m - 1]});
      // 0 leaves out the table's relationships part altogether, which forces the reader to look
      // for the cache through cacheId.
      const int link = m - 1 < links.size() ? links[m - 1] : 1;
      if (link > 0)
        f.entries.push_back({"xl/pivotTables/_rels/pivotTable" + number + ".xml.rels",
                             rels(rel("rId1", "pivotCacheDefinition",
                                      "../pivotCache/pivotCacheDefinition" + std::to_string(link) + ".xml"))});
    }
    for (std::size_t n = 1; n <= caches.size(); ++n) {
      f.entries.push_back({"xl/pivotCache/pivotCacheDefinition" + std::to_string(n) + ".xml", caches[n - 1]});
      // The workbook links every cache under the ids rC1, rC2 and so on, whether or not a table
      // points to it. These are the ids to use in pivot_caches.
      f.workbook_rels += rel("rC" + std::to_string(n), "pivotCacheDefinition",
                             "pivotCache/pivotCacheDefinition" + std::to_string(n) + ".xml");
    }
    f.after_sheets = pivot_caches;
    auto read = read_xlsx_workbook(f.build());
    EXPECT_TRUE(read.has_value());
    // A refused package is recorded as a failure and gives an empty result, because ASSERT cannot
    // be used in a function that returns a value.
    return read ? std::move(*read) : XlsxRead{};
  }
};

// The r prefix is declared on the root so that a source may carry an r:id attribute.
std::string cache_xml(const std::string& source, const std::string& fields) {
  return std::string("<pivotCacheDefinition xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">" + source +
         "<cacheFields>" + fields + "</cacheFields></pivotCacheDefinition>";
}

std::string sheet_source(const std::string& attrs) {
  return "<cacheSource type=\"worksheet\"><worksheetSource " + attrs + "/></cacheSource>";
}

// Region (East, West, North), Product (A, B, C), Sales (numbers), Date
// grouped by hours.
const std::string kFields =
    R"(<cacheField name="Region"><sharedItems><s v="East"/><s v="West"/><s v="North"/></sharedItems></cacheField>)"
    R"(<cacheField name="Product"><sharedItems><s v="A"/><s v="B"/><s v="C"/></sharedItems></cacheField>)"
    R"(<cacheField name="Sales"><sharedItems containsNumber="1"/></cacheField>)"
    R"(<cacheField name="Time"><sharedItems/><fieldGroup base="3"><rangePr groupBy="hours"/>)"
    R"(<groupItems><s v="0"/></groupItems></fieldGroup></cacheField>)";

std::string table_xml(const std::string& attrs, const std::string& body) {
  return std::string("<pivotTableDefinition xmlns=\"") + kMainNs + "\" " + attrs + ">" + body +
         "</pivotTableDefinition>";
}

// Compares the whole text, so a notice with any difference in wording is not found.
bool has_notice(const Notices& notices, std::string_view text) {
  return std::find(notices.begin(), notices.end(), text) != notices.end();
}

TEST(PivotReader, TableOverAWorksheetCache) {
  PivotFixture f;
  // The reference names no sheet, so the source has to resolve to the sheet that holds the table.
  // Its cache comes from the part's relationship, as the workbook lists no pivotCaches.
  f.caches = {cache_xml(sheet_source(R"(ref="$A$1:$C$10")"), kFields)};
  f.table_xml = {table_xml(
      R"(cacheId="1" dataOnRows="0" rowGrandTotals="0")",
      R"(<location ref="$B$5:$E$20" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>)"
      R"(<pivotFields count="4"><pivotField axis="axisRow" compact="0" outline="0" sortType="descending" )"
      R"(defaultSubtotal="0"><items><item x="0"/><item x="1" h="1" sd="0"/><item x="2"/><item t="default"/></items>)"
      R"(</pivotField><pivotField axis="axisPage"><items><item x="0"/><item x="1" h="true"/><item x="2"/></items>)"
      R"(</pivotField><pivotField dataField="1"/><pivotField axis="axisCol"/></pivotFields>)"
      R"(<rowFields><field x="0"/><field x=" -2 "/></rowFields><colFields><field x="3"/></colFields>)"
      R"(<pageFields><pageField fld="1"/><pageField fld="0" item="3"/></pageFields>)"
      R"(<dataFields><dataField fld="2" subtotal="count" showDataAs="difference"/>)"
      R"(<dataField name="Mean" fld="2" subtotal="average" numFmtId="10"/>)"
      R"(<dataField fld="2" subtotal="median"/><dataField fld="9"/></dataFields>)"
      R"(<pivotTableStyleInfo name="PivotStyleDark2"/>)")};
  const XlsxRead read = f.read();
  const auto& pivots = read.workbook.sheet(0)->pivots;
  ASSERT_EQ(pivots.size(), 1u);
  const PivotTable& p = pivots[0];
  EXPECT_EQ(p.id, 1u);
  EXPECT_EQ(p.name, "PivotTable1");
  EXPECT_EQ(p.source, "Data!$A$1:$C$10");
  // Counted from 0, so row 4 and column 1 are B5, the first cell of the saved location.
  EXPECT_EQ(p.anchor, (CellRef{4, 1}));
  // The location leaves out the page fields. Two of them and the empty row beneath take three
  // rows, which moves the top from row 5 to row 2.
  EXPECT_EQ(p.last_range, RangeRef::from_corners(1, 1, 19, 4));  // two page fields: B2:E20
  EXPECT_EQ(p.layout, PivotLayout::Tabular);
  // Turned off by defaultSubtotal on the row field; the placement of subtotals is a separate
  // setting and keeps its default.
  EXPECT_FALSE(p.subtotals);
  EXPECT_TRUE(p.subtotals_top);
  EXPECT_FALSE(p.grand_totals_rows);
  EXPECT_TRUE(p.grand_totals_cols);
  EXPECT_EQ(p.style, "PivotStyleDark2");
  ASSERT_EQ(p.rows.size(), 1u);
  // The item with sd="0" is the collapsed one, and its x of 1 picks West from the cache's shared
  // items. The total item at the end of the list is not a data item.
  EXPECT_EQ(p.rows[0], (PivotField{"Region", PivotSort::Desc, PivotDateGroup::None, {"West"}}));
  ASSERT_EQ(p.columns.size(), 1u);
  EXPECT_EQ(p.columns[0].source_col, "Time");  // the unsupported grouping is dropped
  // The row field -2 is no cache field but the place of the values, which is why only Region
  // counts as a row field. The spaces around the number are accepted.
  EXPECT_TRUE(p.values_on_rows);
  EXPECT_EQ(p.values_position, std::nullopt);  // after the last row field
  // Page fields come first, in their own order; a row field with hidden items then adds a filter
  // of its own. Region is on both, so it appears twice.
  ASSERT_EQ(p.filters.size(), 3u);
  // No single item is chosen, so the filter lists what is not hidden: B has h="true", which leaves
  // A and C.
  EXPECT_EQ(p.filters[0], (PivotFilter{"Product", std::vector<std::string>{"A", "C"}}));
  // Items count from 0, so 3 is past the last one and the filter selects nothing in particular.
  EXPECT_EQ(p.filters[1], (PivotFilter{"Region", std::nullopt}));  // item 3 of three items
  // West is hidden on the row axis, and the filter keeps the two that are shown.
  EXPECT_EQ(p.filters[2], (PivotFilter{"Region", std::vector<std::string>{"East", "North"}}));
  // Four data fields are given, but the last names field 9 of a cache with four and is dropped.
  ASSERT_EQ(p.values.size(), 3u);
  // Without a name of its own the value is called after its function and field. The unsupported
  // difference setting falls back to Normal, and the value itself is kept.
  EXPECT_EQ(p.values[0], (PivotValue{"Sales", PivotFunction::Count, "Count of Sales", PivotShowAs::Normal, {}}));
  // Number format 10 is one of the built-in formats and stands for 0.00%.
  EXPECT_EQ(p.values[1], (PivotValue{"Sales", PivotFunction::Average, "Mean", PivotShowAs::Normal, "0.00%"}));
  EXPECT_EQ(p.values[2].func, PivotFunction::Sum);
  for (std::string_view notice : {"PivotTable grouping of \"Time\" is not supported; the field is ungrouped",
                                  "PivotTable show-values-as difference is not supported",
                                  "PivotTable function median is not supported; using Sum"})
    EXPECT_TRUE(has_notice(read.notices, notice)) << notice;
}

TEST(PivotReader, SourcesOfCaches) {
  struct Case {
    std::string sheet;
    std::string source;
    std::string expected;  // "" when the table is dropped
    std::string notice;
  };
  // A missing or empty sheet name means the table's own sheet, and a name with a space is put in
  // quotes. References become absolute, including whole columns, whole rows and single cells,
  // while a defined name is only trimmed. A source in another workbook is kept with a notice, but
  // a source of another kind or without a usable reference drops the table.
  const Case cases[] = {
      {"Data", sheet_source(R"(ref="A1:C10")"), "Data!$A$1:$C$10", ""},
      {"My Data", sheet_source(R"(ref="A1:C10")"), "'My Data'!$A$1:$C$10", ""},
      {"Data", sheet_source(R"(ref="A:C" sheet="Other")"), "Other!$A:$C", ""},
      {"Data", sheet_source(R"(ref="2:4" sheet="")"), "Data!$2:$4", ""},
      {"Data", sheet_source(R"(ref="B3")"), "Data!$B$3", ""},
      {"Data", sheet_source(R"(name=" Sales ")"), "Sales", ""},
      {"Data", sheet_source(R"(ref="A1:B2" r:id="rId4")"), "Data!$A$1:$B$2",
       "a PivotTable's source is in another workbook; its source reference may not resolve"},
      {"Data", sheet_source(R"(ref="nonsense")"), "",
       "a PivotTable's source reference is missing or invalid; kept as plain cells"},
      {"Data", sheet_source(""), "", "a PivotTable's source reference is missing or invalid; kept as plain cells"},
      {"Data", R"(<cacheSource type="consolidation"/>)", "",
       "PivotTables with a consolidation data source are not supported; kept as plain cells"},
      {"Data", R"(<cacheSource type="worksheet"/>)", "",
       "a PivotTable's cache has no worksheet source; kept as plain cells"},
      {"Data", "", "", "a PivotTable's cache has no worksheet source; kept as plain cells"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    PivotFixture f;
    f.sheet_names = {c.sheet};
    f.caches = {cache_xml(c.source, kFields)};
    f.table_xml = {table_xml(R"(name="P")", R"(<location ref="A1:B2"/>)")};
    // Each case is read as a package of its own, so a notice found below cannot come from an
    // earlier case.
    const XlsxRead read = f.read();
    const auto& pivots = read.workbook.sheet(0)->pivots;
    if (c.expected.empty()) {
      EXPECT_TRUE(pivots.empty());
    } else {
      ASSERT_EQ(pivots.size(), 1u);
      EXPECT_EQ(pivots[0].source, c.expected);
    }
    if (!c.notice.empty()) {
      EXPECT_TRUE(has_notice(read.notices, c.notice));
    }
  }
}

TEST(PivotReader, SharedOlapCacheWarnsOnce) {
  PivotFixture f;
  f.tables = {{1, 2}};
  // With no relationship the reader must go from the table's cacheId 5 to the workbook's
  // pivotCaches entry and from there through rC1 to the cache. The spaces around the 5 in that
  // entry must not break the match.
  f.links = {0, 0};  // found through cacheId
  f.caches = {cache_xml(R"(<cacheSource type="external" connectionId="1"/>)", kFields)};
  f.pivot_caches = R"(<pivotCaches><pivotCache cacheId=" 5 " r:id="rC1"/></pivotCaches>)";
  const std::string table = table_xml(R"(name="P" cacheId="5")", R"(<location ref="A1:B2"/>)");
  f.table_xml = {table, table};
  const XlsxRead read = f.read();
  EXPECT_TRUE(read.workbook.sheet(0)->pivots.empty());
  // Both tables are dropped because of the same cache, yet the notice is given once and not per
  // table.
  EXPECT_EQ(std::count(read.notices.begin(), read.notices.end(),
                       "PivotTables with a external data source are not supported; kept as plain cells"),
            1);
  // The reader must not also report a part as not read yet, since the specific notice already
  // explains what happened.
  for (const std::string& notice : read.notices) EXPECT_EQ(notice.find("not read yet"), std::string::npos) << notice;
}

TEST(PivotReader, DroppedTablesAndNames) {
  PivotFixture f;
  f.sheet_names = {"Data", "More"};
  // Table parts are numbered through the whole package, so the second sheet starts at 4.
  f.tables = {{1, 2, 3}, {4, 5, 6, 7}};
  // Table 2 has no link, and the workbook lists no pivotCaches either, so no way to a cache
  // remains.
  f.links = {1, 0, 1, 1, 1, 1, 1};
  // The shared fields take positions 0 to 3, which puts Twice at 4 and twice at 5.
  f.caches = {cache_xml(sheet_source(R"(ref="A1:C10")"),
                        kFields + R"(<cacheField name="Twice" formula=" Sales*2"/>)"
                                  R"(<cacheField name="twice" formula="=1"/>)")};
  f.table_xml = {
      table_xml(R"(name="First")", R"(<location ref="A1:B2"/>)"),
      table_xml(R"(name="NoCache")", R"(<location ref="A1:B2"/>)"),
      table_xml(R"(name="Nowhere")", R"(<location ref="here"/>)"),
      "<worksheet/>",
      table_xml("", R"(<location ref="D1:E2"/><calculatedItems/><rowFields><field x="4"/></rowFields>)"
                    R"(<dataFields><dataField fld="4"/></dataFields>)"),
      table_xml(R"(name="Filtered")", R"(<location ref="G1"/><filters><filter fld="0"/></filters>)"),
      table_xml(R"(name="Grouped")", R"(<location ref="G1"/><rowFields><field x="3"/></rowFields>)"),
  };
  const XlsxRead read = f.read();
  const auto& first = read.workbook.sheet(0)->pivots;
  // Of the three tables on this sheet the second has no cache and the third no valid location.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].name, "First");
  const auto& more = read.workbook.sheet(1)->pivots;
  // Part 4 is no pivot table at all and is skipped; the other three are kept, even with filters or
  // groupings that are not supported.
  ASSERT_EQ(more.size(), 3u);
  // The generated number counts tables that were kept, not part numbers: First is 1, and this one,
  // from part 5, is 2.
  EXPECT_EQ(more[0].name, "PivotTable2");  // the second table read in the workbook
  EXPECT_EQ(more[0].id, 2u);
  EXPECT_TRUE(more[0].rows.empty());  // a calculated field on an axis
  ASSERT_EQ(more[0].values.size(), 1u);
  // The same calculated field that was refused as a row field is accepted as a value.
  EXPECT_EQ(more[0].values[0].source_col, "Twice");
  EXPECT_EQ(more[0].values[0].name, "Sum of Twice");
  // The second definition differs from the first only in case and is dropped. The formula is
  // stored trimmed and with a leading equals sign, whether or not the file had one.
  EXPECT_EQ(more[0].calculated_fields, (std::vector<PivotCalcField>{{"Twice", "=Sales*2"}}));
  // The field grouped by hours stays on the rows; only its grouping is given up.
  EXPECT_EQ(more[2].rows.size(), 1u);
  for (std::string_view notice :
       {"PivotTable in xl/pivotTables/pivotTable2.xml has no cache; kept as plain cells",
        "PivotTable \"Nowhere\" has no valid location; kept as plain cells",
        "xl/pivotTables/pivotTable4.xml is not a PivotTable definition; skipped",
        "calculated PivotTable fields are not supported",
        "PivotTable \"PivotTable2\": calculated items and label/value filters are not supported",
        "PivotTable \"Filtered\": calculated items and label/value filters are not supported"})
    EXPECT_TRUE(has_notice(read.notices, notice)) << notice;
}

TEST(PivotReader, BoundsOfCacheFields) {
  std::string fields;
  // Six more than the 16,384 fields that are read, so the last usable position is 16383.
  for (int i = 0; i < 16'390; ++i) fields += "<cacheField name=\"F" + std::to_string(i) + "\"/>";
  PivotFixture f;
  f.caches = {cache_xml(sheet_source(R"(ref="A1:B2")"), fields)};
  f.table_xml = {table_xml(R"(name="Wide")", R"(<location ref="A1"/><rowFields><field x="16383"/>)"
                                              R"(<field x="16384"/><field x="99999999999999999999"/></rowFields>)")};
  const XlsxRead read = f.read();
  const auto& pivots = read.workbook.sheet(0)->pivots;
  ASSERT_EQ(pivots.size(), 1u);
  // Position 16384 lies just past the limit, and the last number is too large even for 64 bits;
  // both are dropped without affecting the valid field.
  ASSERT_EQ(pivots[0].rows.size(), 1u);
  EXPECT_EQ(pivots[0].rows[0].source_col, "F16383");
  EXPECT_TRUE(has_notice(read.notices, "a PivotTable's cache has more than 16,384 fields; 6 fields were ignored"));

  // One field named again and again on the rows: one hidden-item filter.
  std::string items;
  // The middle item is hidden, so Region should be filtered to East and North.
  for (int i = 0; i < 3; ++i) items += "<item x=\"" + std::to_string(i) + "\"" + (i == 1 ? " h=\"1\"" : "") + "/>";
  std::string repeated;
  for (int i = 0; i < 5000; ++i) repeated += R"(<field x="0"/>)";
  PivotFixture again;
  again.caches = {cache_xml(sheet_source(R"(ref="A1:B2")"), kFields)};
  again.table_xml = {table_xml(R"(name="Again")", R"(<location ref="A1"/><pivotFields><pivotField axis="axisRow">)"
                                                   "<items>" + items + "</items></pivotField></pivotFields>"
                                                   "<rowFields>" + repeated + "</rowFields>")};
  const XlsxRead repeated_read = again.read();
  ASSERT_EQ(repeated_read.workbook.sheet(0)->pivots.size(), 1u);
  const PivotTable& p = repeated_read.workbook.sheet(0)->pivots[0];
  // The repeated rows themselves are all kept; only the filter made from the hidden item must not
  // multiply with them.
  EXPECT_EQ(p.rows.size(), 5000u);
  EXPECT_EQ(p.filters, (std::vector<PivotFilter>{{"Region", std::vector<std::string>{"East", "North"}}}));

  // A cache that lists no fields leaves nothing to report on, so the table is dropped even though
  // its source is valid.
  PivotFixture empty;
  empty.caches = {cache_xml(sheet_source(R"(ref="A1:B2")"), "")};
  empty.table_xml = {table_xml(R"(name="P")", R"(<location ref="A1"/>)")};
  const XlsxRead none = empty.read();
  EXPECT_TRUE(none.workbook.sheet(0)->pivots.empty());
  EXPECT_TRUE(has_notice(none.notices, "a PivotTable's cache has no fields; kept as plain cells"));
}

TEST(PivotReader, ItemLabels) {
  struct Case {
    std::string xml;
    std::string label;
  };
  // Booleans and numbers are read with spaces around them ignored, but text keeps its spaces. Only
  // 1 and lower-case true count as true, so TRUE gives FALSE. A date becomes its serial number,
  // 43832 for 2 January 2020. What cannot be read as a number or date keeps its own text,
  // including 1e400, which is beyond the range of a double.
  const Case cases[] = {
      {R"(<m/>)", "(blank)"},
      {R"(<b v=" 1 "/>)", "TRUE"},
      {R"(<b v="true"/>)", "TRUE"},
      {R"(<b v="TRUE"/>)", "FALSE"},
      {R"(<n v=" 0.5 "/>)", "0.5"},
      {R"(<n v="1e400"/>)", "1e400"},
      {R"(<n v="x"/>)", "x"},
      {R"(<d v="2020-01-02T00:00:00"/>)", "43832"},
      {R"(<d v="someday"/>)", "someday"},
      {R"(<s v=" A "/>)", " A "},
      {R"(<e v="#N/A"/>)", "#N/A"},
      {R"(<s/>)", ""},
  };
  for (const Case& c : cases) {
    const auto element = parse_sheet_xml_tree(c.xml);
    ASSERT_TRUE(element) << c.xml;
    EXPECT_EQ(pivot_item_element_label(*element, false), c.label) << c.xml;
  }
}

TEST(PivotItemLists, DataVisibleAndCollapsedItems) {
  const auto field = parse_sheet_xml_tree(
      R"(<pivotField><items><item x="0" sd="off"/><item x=" +1" h="on"/><item x="-1"/><item x="1.0"/>)"
      R"(<item x="4294967296"/><item t="default"/><item t="Data" x="0"/><item t=" data" x="0"/>)"
      R"(<item t="data" x="1" h="t" sd="0"/><item x="1" sd="maybe" h="maybe"/><item x="7"/></items>)"
      R"(<items><item x="0"/></items></pivotField>)");
  ASSERT_TRUE(field);
  const auto items = pivot_data_items(*field);
  // Eleven entries stand in the first list; the default one and the two whose type is not exactly
  // "data" are left out. The second items element is ignored, otherwise there would be nine.
  EXPECT_EQ(items.size(), 8u);
  const std::vector<std::string> names{"East", "West"};
  // West comes from the entry whose h is "maybe", which does not count as hidden, unlike "on" and
  // "t". The positions -1, 1.0, 7 and 4294967296 name no item; the last would become 0, and so
  // East, if it were cut to 32 bits.
  EXPECT_EQ(visible_item_names(items, names), (std::vector<std::string>{"East", "West"}));
  // East is collapsed by sd="off" and West by sd="0", the latter on an entry that is also hidden,
  // so the two states are independent.
  EXPECT_EQ(collapsed_item_names(items, names), (std::vector<std::string>{"East", "West"}));
  EXPECT_TRUE(any_item_hidden(items));
  const auto plain = parse_sheet_xml_tree(R"(<pivotField><items><item x="0"/><item x="1"/></items></pivotField>)");
  EXPECT_FALSE(any_item_hidden(pivot_data_items(*plain)));
  // A field without an items element gives an empty list rather than an error.
  EXPECT_TRUE(pivot_data_items(*parse_sheet_xml_tree("<pivotField/>")).empty());
}

TEST(PivotItemLists, FieldIndexesAndValueFields) {
  const auto list = parse_sheet_xml_tree(
      R"(<rowFields><field x="3"/><field x=" -2 "/><field/><field x="a"/><other x="+5"/></rowFields>)");
  ASSERT_TRUE(list);
  // Entries without the attribute or with text that is no number are skipped. The element's name
  // is not checked, so the +5 on another element counts as well.
  EXPECT_EQ(pivot_field_indexes(list->children, "x"), (std::vector<int64_t>{3, -2, 5}));

  // Profit exists twice, first as a calculated field and later, in capitals, as a source column,
  // so taking the first match by position would pick the wrong one.
  std::vector<CacheField> fields(4);
  fields[0].name = "Sales";
  fields[0].is_database = true;
  fields[1].name = "Years";
  fields[1].kind = CacheFieldKind::DateGroup;
  fields[2].name = "Profit";
  fields[2].formula = "Sales*2";
  fields[3].name = "PROFIT";
  fields[3].is_database = true;
  const std::vector<PivotValue> values{{.source_col = "sales"}, {.source_col = "years"},
                                       {.source_col = "profit"}, {.source_col = "nothing"}};
  const auto resolved = resolve_value_fields(values, fields);
  // The result has no gaps for values that were not found: "years" matches only a date group and
  // "nothing" matches no field at all.
  ASSERT_EQ(resolved.size(), 2u);
  EXPECT_EQ(resolved[0].first, 0u);
  EXPECT_EQ(resolved[1].first, 3u);  // a source column before a calculated field
  // The result points into the list of values that was passed in, so that list must outlive it.
  EXPECT_EQ(resolved[1].second, &values[2]);
}

}  // namespace
}  // namespace tavix
