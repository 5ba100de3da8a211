/*
 * Builds pivot tables over a small sheet and checks the pivotTableDefinition XML written for them.
 * Most tests add a few settings to base_pivot and pass it to definition, which builds the cache
 * and then writes the part from the pivot table and that cache. Tests that need their own format
 * lookup or table index take the two steps themselves. One test compares the whole part and so
 * fixes the order of elements and attributes, while the others look for fragments. The last one
 * covers gathering the number formats of several pivot tables.
 */
#include "sheet/xlsx/pivot/pivot_table_writer.h"

#include <gtest/gtest.h>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/pivot/tests/pivot_data_book.h"

namespace tavix {
namespace {

// Region, Product, Sales, Units over four rows, with a third product only
// in the last row.
Workbook sales_book() {
  using test::text_cell;
  const auto n = [](double v) { return Value::number(v); };
  // The expected XML counts fields from zero in header order: Region is 0, Product 1, Sales 2 and
  // Units 3. Items are counted in the same way within a field: East 0 and West 1, or A 0, B 1 and
  // C 2.
  return test::pivot_data_book({"Region", "Product", "Sales", "Units"},
                               {{text_cell("East"), text_cell("A"), n(10), n(1)},
                                {text_cell("West"), text_cell("B"), n(20), n(2)},
                                {text_cell("East"), text_cell("B"), n(30), n(3)},
                                {text_cell("West"), text_cell("C"), n(40), n(4)}});
}

// Has no fields or values yet; each test adds its own. The source names no sheet, so it is taken
// from the default sheet that is passed to build_pivot_cache.
PivotTable base_pivot() {
  PivotTable p;
  p.name = "Sales report";
  p.source = "A1:D5";
  p.anchor = CellRef{0, 6};
  return p;
}

// A lookup that knows no number format, for tests in which no numFmtId is expected.
const auto no_format = [](std::string_view) -> std::optional<uint32_t> { return std::nullopt; };

// Builds the cache from the same pivot table that is then written, since the field and item
// numbers in the XML refer to it. The 7 comes out as cacheId, and the 0 is the index that a blank
// name would be numbered from. If the cache fails, the empty result makes each search for an
// expected piece fail as well.
std::string definition(const PivotTable& pivot) {
  const Workbook wb = sales_book();
  auto cache = build_pivot_cache(wb, 0, pivot);
  EXPECT_TRUE(cache.has_value());
  if (!cache) return {};
  return pivot_table_definition_xml(pivot, *cache, 7, 0, no_format);
}

// A plain text search, so the order and spacing of the attributes in a piece count too.
bool holds(const std::string& xml, std::string_view piece) { return xml.find(piece) != std::string::npos; }

TEST(PivotTableWriter, WholePart) {
  PivotTable p = base_pivot();
  // "region" and "WEST" differ in case from the data and still match: West is item 1 and gets
  // sd="0". The descending order is carried by sortType, while the items stay listed as 0 and 1.
  // Their count is 3 because the default subtotal is an item as well.
  p.rows.push_back(PivotField{.source_col = "region", .sort = PivotSort::Desc, .collapsed_items = {"WEST"}});
  p.values.push_back(PivotValue{.source_col = "Sales"});
  // Rows 0 to 3 and columns 6 to 7 are written as G1:H4.
  p.last_range = RangeRef::from_corners(0, 6, 3, 7);
  EXPECT_EQ(definition(p),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            R"(<pivotTableDefinition xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
            R"(name="Sales report" cacheId="7" applyNumberFormats="0" applyBorderFormats="0" applyFontFormats="0" )"
            R"(applyPatternFormats="0" applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" )"
            R"(updatedVersion="6" minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" )"
            R"(createdVersion="6" indent="0" outline="1" outlineData="1" multipleFieldFilters="0">)"
            R"(<location ref="G1:H4" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>)"
            R"(<pivotFields count="4"><pivotField axis="axisRow" showAll="0" sortType="descending">)"
            R"(<items count="3"><item x="0"/><item x="1" sd="0"/><item t="default"/></items></pivotField>)"
            R"(<pivotField showAll="0"/><pivotField dataField="1" showAll="0"/><pivotField showAll="0"/>)"
            R"(</pivotFields><rowFields count="1"><field x="0"/></rowFields><dataFields count="1">)"
            R"(<dataField name="Sum of Sales" fld="2" baseField="0" baseItem="0"/></dataFields>)"
            R"(<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" showColHeaders="1" )"
            R"(showRowStripes="0" showColStripes="0" showLastColumn="1"/></pivotTableDefinition>)");
}

TEST(PivotTableWriter, DataFieldPlacement) {
  struct Case {
    std::string_view what;
    std::vector<std::string> rows, columns;
    std::size_t values;
    bool on_rows;
    // When unset, the values field goes after the other fields on its axis; 1 puts it between
    // Region and Product.
    std::optional<uint32_t> position;
    std::vector<std::string_view> present, absent;
  };
  // The field x="-2" stands for the values themselves. It appears in the cases with two values and
  // is absent with one, where dataOnRows alone records the choice of rows. On the columns,
  // firstDataRow is 1 when the values field stands alone and 3 when Product comes before it.
  const Case cases[] = {
      {"one value on rows", {"Region"}, {}, 1, true, std::nullopt,
       {R"(dataOnRows="1")", R"(<rowFields count="1"><field x="0"/></rowFields>)"}, {R"(x="-2")"}},
      {"two values on columns, no column field", {"Region"}, {}, 2, false, std::nullopt,
       {R"(<colFields count="1"><field x="-2"/></colFields>)", R"(firstDataRow="1")"}, {"dataOnRows"}},
      {"values between the row fields", {"Region", "Product"}, {}, 2, true, 1,
       {R"(<rowFields count="3"><field x="0"/><field x="-2"/><field x="1"/></rowFields>)"}, {"colFields"}},
      {"values after the row fields", {"Region", "Product"}, {}, 2, true, std::nullopt,
       {R"(<rowFields count="3"><field x="0"/><field x="1"/><field x="-2"/></rowFields>)", R"(firstDataCol="1")"},
       {}},
      {"column fields and values on columns", {"Region"}, {"Product"}, 2, false, std::nullopt,
       {R"(<colFields count="2"><field x="1"/><field x="-2"/></colFields>)", R"(firstDataRow="3")"}, {}},
      {"unknown fields are left out", {"Nope"}, {"Missing"}, 1, false, std::nullopt,
       {R"(firstDataRow="1" firstDataCol="0")"}, {"rowFields", "colFields"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PivotTable p = base_pivot();
    for (const std::string& r : c.rows) p.rows.push_back(PivotField{.source_col = r});
    for (const std::string& col : c.columns) p.columns.push_back(PivotField{.source_col = col});
    // The first value sums Sales and the second Units, and both columns exist, so no value is
    // dropped in these cases.
    for (std::size_t v = 0; v < c.values; ++v)
      p.values.push_back(PivotValue{.source_col = v == 0 ? "Sales" : "Units"});
    p.values_on_rows = c.on_rows;
    p.values_position = c.position;
    const std::string xml = definition(p);
    for (std::string_view piece : c.present) EXPECT_TRUE(holds(xml, piece)) << piece << "\n" << xml;
    for (std::string_view piece : c.absent) EXPECT_FALSE(holds(xml, piece)) << piece << "\n" << xml;
  }
}

TEST(PivotTableWriter, FiltersAndPages) {
  {
    PivotTable p = base_pivot();
    p.rows.push_back(PivotField{.source_col = "Region"});
    // Region is already on the rows, so the filter hides West, item 1, on the field itself. The
    // field and the item are both matched without regard to case.
    p.filters.push_back(PivotFilter{.source_col = "region", .selected = std::vector<std::string>{"east"}});
    EXPECT_TRUE(holds(definition(p), R"(<items count="3"><item x="0"/><item x="1" h="1"/><item t="default"/>)"));
  }
  {
    // One item selected on a field on no axis: a page field naming it.
    PivotTable p = base_pivot();
    // A single choice is named by the page field as item 1, so no item needs to be hidden. The
    // count of 4 is the three products and the default subtotal.
    p.filters.push_back(PivotFilter{.source_col = "Product", .selected = std::vector<std::string>{"B"}});
    const std::string xml = definition(p);
    EXPECT_TRUE(holds(xml, R"(<pivotField axis="axisPage" showAll="0"><items count="4"><item x="0"/><item x="1"/>)"))
        << xml;
    EXPECT_TRUE(holds(xml, R"(<pageFields count="1"><pageField fld="1" item="1" hier="-1"/></pageFields>)"));
    EXPECT_TRUE(holds(xml, R"(rowPageCount="1" colPageCount="1")"));
  }
  {
    // Two of three: several items may be chosen, one is hidden.
    PivotTable p = base_pivot();
    p.filters.push_back(PivotFilter{.source_col = "Product", .selected = std::vector<std::string>{"A", "C"}});
    // A second filter on the same column has no effect: C stays visible although this one selects
    // A alone, and there is still one page field.
    p.filters.push_back(PivotFilter{.source_col = "Product", .selected = std::vector<std::string>{"A"}});
    const std::string xml = definition(p);
    EXPECT_TRUE(holds(xml, R"(<pivotField axis="axisPage" multipleItemSelectionAllowed="1" showAll="0">)"
                           R"(<items count="4"><item x="0"/><item x="1" h="1"/><item x="2"/>)"))
        << xml;
    EXPECT_TRUE(holds(xml, R"(<pageFields count="1"><pageField fld="1" hier="-1"/></pageFields>)"));
  }
  {
    // Nothing selected matches: every item stays visible.
    PivotTable p = base_pivot();
    p.rows.push_back(PivotField{.source_col = "Region"});
    p.filters.push_back(PivotFilter{.source_col = "Region", .selected = std::vector<std::string>{"North"}});
    EXPECT_FALSE(holds(definition(p), R"(h="1")"));
  }
}

TEST(PivotTableWriter, ValueFields) {
  PivotTable p = base_pivot();
  p.rows.push_back(PivotField{.source_col = "Product"});
  p.values.push_back(PivotValue{.source_col = "Sales"});
  // Both Sales values are unnamed and would be called "Sum of Sales", so the second one gets a 2
  // at the end.
  p.values.push_back(PivotValue{.source_col = "sales", .show_as = PivotShowAs::PercentOfColumnTotal});
  // The lookup below does not know this format, so the field is written without numFmtId, while
  // "0%" gets 9.
  p.values.push_back(PivotValue{.source_col = "Units", .func = PivotFunction::CountNumbers, .number_format = "0.0"});
  // The rank goes into an x14 extension element instead of showDataAs. Like the running total
  // below it has baseField="1", which is Product, the row field; the values that are not measured
  // along a field have 0.
  p.values.push_back(PivotValue{.source_col = "Units", .func = PivotFunction::Max, .name = "Top",
                                .show_as = PivotShowAs::Rank, .number_format = "0%"});
  p.values.push_back(PivotValue{.source_col = "Units", .func = PivotFunction::VarP, .show_as = PivotShowAs::RunningTotal});
  // No such column exists, so this value is dropped and the count is 5 for six values.
  p.values.push_back(PivotValue{.source_col = "Nowhere"});
  // Without subtotals the default item goes too, so the three products give a count of 3 where it
  // would otherwise be 4.
  p.subtotals = false;
  p.subtotals_top = false;
  // An empty style leaves the name attribute out, but the style element itself is still written.
  p.style.clear();
  const Workbook wb = sales_book();
  const auto cache = build_pivot_cache(wb, 0, p);
  ASSERT_TRUE(cache);
  const std::string xml = pivot_table_definition_xml(p, *cache, 1, 2, [](std::string_view code) {
    return code == "0%" ? std::optional<uint32_t>(9) : std::nullopt;
  });
  EXPECT_TRUE(holds(xml, R"(<dataFields count="5"><dataField name="Sum of Sales" fld="2" baseField="0" baseItem="0"/>)"
                         R"(<dataField name="Sum of Sales2" fld="2" showDataAs="percentOfCol" baseField="0" )"
                         R"(baseItem="0"/><dataField name="Count of Units" fld="3" subtotal="countNums" )"
                         R"(baseField="0" baseItem="0"/><dataField name="Top" fld="3" subtotal="max" baseField="1" )"
                         R"(baseItem="0" numFmtId="9"><extLst><ext uri="{E15A36E0-9728-4e99-A89B-3F7291B0FE68}" )"
                         R"(xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">)"
                         R"(<x14:dataField pivotShowAs="rankDescending"/></ext></extLst></dataField>)"
                         R"(<dataField name="Varp of Units" fld="3" subtotal="varp" showDataAs="runTotal" )"
                         R"(baseField="1" baseItem="0"/></dataFields>)"))
      << xml;
  EXPECT_TRUE(holds(xml, R"(<pivotField axis="axisRow" showAll="0" defaultSubtotal="0" subtotalTop="0">)"
                         R"(<items count="3"><item x="0"/><item x="1"/><item x="2"/></items>)"))
      << xml;
  EXPECT_FALSE(holds(xml, R"(t="default")"));
  EXPECT_TRUE(holds(xml, R"(<pivotTableStyleInfo showRowHeaders="1")"));
}

TEST(PivotTableWriter, LayoutsNamesAndTotals) {
  PivotTable p = base_pivot();
  // A blank name is replaced by one made from the table index: the 2 passed below gives
  // "PivotTable3".
  p.name = "  ";
  // In this layout each row field takes a column of its own, so two of them give firstDataCol="2".
  // The single column field gives firstDataRow="2".
  p.layout = PivotLayout::Tabular;
  p.rows.push_back(PivotField{.source_col = "Region"});
  p.rows.push_back(PivotField{.source_col = "Product"});
  p.columns.push_back(PivotField{.source_col = "Units"});
  // Calculated fields are numbered after the four source columns, so this one is field 4. It can
  // be used as a value but not dragged to an axis, which the three dragTo attributes record.
  p.calculated_fields.push_back(PivotCalcField{.name = "Twice", .formula = "=Sales*2"});
  // Matched without regard to case, while the caption takes the spelling of the field: "Sum of
  // Twice".
  p.values.push_back(PivotValue{.source_col = "twice"});
  p.grand_totals_rows = false;
  p.grand_totals_cols = false;
  p.show_headers = false;
  const Workbook wb = sales_book();
  const auto cache = build_pivot_cache(wb, 0, p);
  ASSERT_TRUE(cache);
  const std::string xml = pivot_table_definition_xml(p, *cache, 1, 2, no_format);
  for (std::string_view piece :
       {R"(name="PivotTable3")", R"(indent="0" compact="0" compactData="0" showHeaders="0" rowGrandTotals="0" )"
                                 R"(colGrandTotals="0" multipleFieldFilters="0">)",
        R"(firstDataRow="2" firstDataCol="2")",
        R"(<pivotField axis="axisRow" compact="0" outline="0" showAll="0">)",
        R"(<pivotField dataField="1" dragToRow="0" dragToCol="0" dragToPage="0" compact="0" outline="0" )"
        R"(showAll="0"/>)",
        R"(<dataField name="Sum of Twice" fld="4")"}) {
    EXPECT_TRUE(holds(xml, piece)) << piece << "\n" << xml;
  }
}

TEST(PivotTableWriter, NumberFormatsAreCollectedOnce) {
  Workbook wb = sales_book();
  PivotTable p = base_pivot();
  p.values.push_back(PivotValue{.source_col = "Sales", .number_format = "0.00"});
  p.values.push_back(PivotValue{.source_col = "Units", .number_format = "#,##0"});
  p.values.push_back(PivotValue{.source_col = "Units", .number_format = "0.00"});
  // Two equal pivot tables, so that each format turns up again in the second one.
  wb.sheet_mut(0)->pivots = {p, p};
  PivotWriteContext context;
  context.jobs.push_back(PivotTableJob{.sheet = 0, .table = 0});
  context.jobs.push_back(PivotTableJob{.sheet = 0, .table = 1});
  // The book has no sheet 4, so this job has to be passed over without failing.
  context.jobs.push_back(PivotTableJob{.sheet = 4, .table = 0});  // gone
  // Six values give two formats, in order of first use: "0.00" is repeated within a table and both
  // are repeated across the tables.
  EXPECT_EQ(collect_pivot_number_formats(context, wb), (std::vector<std::string>{"0.00", "#,##0"}));
}

}  // namespace
}  // namespace tavix
