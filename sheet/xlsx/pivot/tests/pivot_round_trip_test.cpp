// Pivot tables saved as XLSX and read back: the package must open in our
// reader (and be well-formed XML for any other) with the same fields,
// values, filters, grouping and layout.
#include <gtest/gtest.h>

#include <algorithm>


#include "common/files/tests/file_bytes.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/pivot/tests/libreoffice_pivot.h"
#include "sheet/xlsx/pivot/tests/pivot_data_book.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx/xlsx_writer.h"
#include "common/package/tests/package_entries.h"

namespace tavix {
namespace {

// Region, Product, Date, Sales, Units over six rows of 2020 and 2021, and
// the same block as the table "SalesTable".
Workbook source_book() {
  using test::text_cell;
  const auto n = [](double v) { return Value::number(v); };
  // The dates are day serials: 43831 is 1 January 2020 and 44197 is 1 January 2021, so three rows
  // fall in each year. 43900 is 10 March 2020, the one date in the month that rich_pivot
  // collapses.
  Workbook wb = test::pivot_data_book({"Region", "Product", "Date", "Sales", "Units"},
                                      {{text_cell("East"), text_cell("A"), n(43831), n(100.5), n(1)},
                                       {text_cell("West"), text_cell("B"), n(43900), n(201), n(2)},
                                       {text_cell("East"), text_cell("B"), n(44000), n(301.5), n(3)},
                                       {text_cell("North"), text_cell("C"), n(44197), n(402), n(4)},
                                       {text_cell("West"), text_cell("A"), n(44300), n(502.5), n(5)},
                                       {text_cell("East"), text_cell("C"), n(44400), n(603), n(6)}});
  Sheet* s = wb.sheet_mut(0);
  Table table;
  table.id = 1;
  table.name = "SalesTable";
  // Rows 0 to 6 and columns 0 to 4 are A1:E7: the header and the six data rows, the same cells
  // that rich_pivot names by address.
  table.range = RangeRef::from_corners(0, 0, 6, 4);
  table.header_row = true;
  for (const char* h : {"Region", "Product", "Date", "Sales", "Units"}) table.columns.push_back(TableColumn{.name = h});
  s->tables.push_back(table);
  // The pivot tables go on this second sheet, away from their source data, which is why the tests
  // look at sheet index 1.
  wb.sheets.push_back(Shared<Sheet>::make("Report"));
  return wb;
}

// Combines settings that have to share one part, so that one lost in saving or reading shows as a
// difference from this same value. Date is used twice, by years on the rows and by months on the
// columns, which makes one source column carry two groupings.
PivotTable rich_pivot() {
  PivotTable p;
  p.id = 1;
  p.name = "Sales by region";
  p.source = "Data!$A$1:$E$7";
  // Row 4 and column 6 are G5. The last range below is G3:K30 and so begins above the anchor.
  p.anchor = CellRef{4, 6};
  p.last_range = RangeRef::from_corners(2, 6, 29, 10);  // one page field: the report starts two rows higher
  p.rows = {PivotField{"Region", PivotSort::Asc, PivotDateGroup::None, {"West"}},
            PivotField{"Date", PivotSort::None, PivotDateGroup::Years, {}}};
  p.columns = {PivotField{"Date", PivotSort::Desc, PivotDateGroup::Months, {"Mar"}}};
  // Units is used twice with different functions, and Double is no source column but the
  // calculated field added below. Each value is shown in a different way, and the last two have no
  // number format, so an absent format has to come back absent.
  p.values = {PivotValue{"Sales", PivotFunction::Sum, "Total sales", PivotShowAs::Normal, "0.00"},
              PivotValue{"Units", PivotFunction::CountNumbers, "Units counted", PivotShowAs::PercentOfGrandTotal,
                         "0.000"},
              PivotValue{"Units", PivotFunction::Max, "Top", PivotShowAs::Rank, std::nullopt},
              PivotValue{"Double", PivotFunction::StdDevP, "Spread", PivotShowAs::RunningTotal, std::nullopt}};
  // Product is on no axis, so its filter becomes the page field that the last range makes room
  // for. Region is already on the rows and is filtered there, without a page field of its own.
  p.filters = {PivotFilter{"Product", std::vector<std::string>{"B"}},
               PivotFilter{"Region", std::vector<std::string>{"East", "North"}}};
  p.layout = PivotLayout::Outline;
  p.grand_totals_rows = false;
  p.subtotals = false;
  p.subtotals_top = false;
  p.style = "PivotStyleMedium9";
  p.show_headers = false;
  p.calculated_fields = {PivotCalcField{"Double", "=Sales*2"}};
  p.values_on_rows = true;
  // With several values there is a values field to place among the row fields: position 1 puts it
  // between Region and Date.
  p.values_position = 1;
  return p;
}

// Saves the workbook, checks that the XML parts are well formed and reads the bytes back. Failures
// are recorded with EXPECT and give an empty result, because the ASSERT macros return without a
// value and cannot be used in a function that returns one. Callers still have to check that the
// pivot table is there before they index it.
XlsxRead save_and_read(const Workbook& wb, Notices* save_notices = nullptr) {
  auto bytes = write_xlsx(wb, XlsxFlavour::PlainWorkbook, save_notices);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : spreadsheet_file_error_message(bytes.error()));
  if (!bytes) return {};
  for (const auto& [name, text] : test::zip_entries_in_order(*bytes)) {
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_EQ(test::xml_fault(text), "") << name;
    }
  }
  // The bytes are moved into the reader, so the look at the entries has to come before this.
  auto read = read_xlsx_workbook(std::move(*bytes));
  EXPECT_TRUE(read.has_value());
  return read ? std::move(*read) : XlsxRead{};
}

TEST(PivotRoundTrip, FieldsValuesFiltersAndGrouping) {
  Workbook wb = source_book();
  wb.sheet_mut(1)->pivots.push_back(rich_pivot());
  const XlsxRead read = save_and_read(wb);
  // Notices on other subjects are let through; one that mentions a PivotTable would mean that part
  // of it was not kept.
  for (const std::string& notice : read.notices) EXPECT_EQ(notice.find("PivotTable"), std::string::npos) << notice;
  ASSERT_EQ(read.workbook.sheets.size(), 2u);
  const auto& pivots = read.workbook.sheet(1)->pivots;
  ASSERT_EQ(pivots.size(), 1u);
  const PivotTable& back = pivots[0];
  const PivotTable expected = rich_pivot();
  // The parts are compared one by one first, so that a failure shows which of them differs before
  // the whole is compared.
  EXPECT_EQ(back.rows, expected.rows);
  EXPECT_EQ(back.columns, expected.columns);
  EXPECT_EQ(back.values, expected.values);
  EXPECT_EQ(back.filters, expected.filters);
  EXPECT_EQ(back.calculated_fields, expected.calculated_fields);
  EXPECT_EQ(back, expected);  // and everything else, source and anchor included
}

// The source is a table name here instead of an address, and many members keep their defaults.
// What the writer leaves out for a default has to read back as that default.
TEST(PivotRoundTrip, TableSourcesLayoutsAndDefaults) {
  struct Case {
    std::string_view what;
    PivotLayout layout;
    // Has to survive with a single value too, when no values field stands on an axis to show where
    // the values are.
    bool values_on_rows;
    std::size_t values;
  };
  const Case cases[] = {
      {"compact, one value", PivotLayout::Compact, false, 1},
      {"tabular, values on columns", PivotLayout::Tabular, false, 2},
      {"outline, one value on rows", PivotLayout::Outline, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook wb = source_book();
    PivotTable p;
    p.id = 1;
    p.name = "P";
    p.source = "SalesTable";
    p.anchor = CellRef{0, 0};
    p.last_range = RangeRef::from_corners(0, 0, 5, 2);
    p.layout = c.layout;
    p.values_on_rows = c.values_on_rows;
    p.rows = {PivotField{.source_col = "Product"}};
    p.columns = {PivotField{.source_col = "Region"}};
    // Two values of the same column get different names: "Sum of Sales" for v = 0 and "Sum of
    // Sales2" for v = 1.
    for (std::size_t v = 0; v < c.values; ++v)
      p.values.push_back(PivotValue{.source_col = "Sales", .name = "Sum of Sales" + std::string(v ? "2" : "")});
    wb.sheet_mut(1)->pivots.push_back(p);
    const XlsxRead read = save_and_read(wb);
    ASSERT_EQ(read.workbook.sheet(1)->pivots.size(), 1u);
    EXPECT_EQ(read.workbook.sheet(1)->pivots[0], p);
  }
}

// A source that cannot be found costs just its own pivot table: the save still succeeds, one
// notice names the table, its sheet and its source, and the other table is written.
TEST(PivotRoundTrip, UnresolvableSourceIsNamedAndLeftOut) {
  Workbook wb = source_book();
  PivotTable gone;
  gone.name = "Orphan";
  gone.source = "Deleted!A1:B9";
  wb.sheet_mut(1)->pivots.push_back(gone);
  PivotTable kept = rich_pivot();
  kept.id = 2;
  wb.sheet_mut(1)->pivots.push_back(kept);
  Notices notices;
  const XlsxRead read = save_and_read(wb, &notices);
  EXPECT_EQ(notices, (Notices{"PivotTable \"Orphan\" on sheet \"Report\" was saved as plain cells: its source "
                              "\"Deleted!A1:B9\" cannot be found"}));
  const auto& pivots = read.workbook.sheet(1)->pivots;
  // The orphan was added first, so the table that was kept moves from position 1 to position 0.
  ASSERT_EQ(pivots.size(), 1u);
  EXPECT_EQ(pivots[0].name, "Sales by region");
}

// Pivot table parts are produced before the styles part, whose number
// formats they use: the archive and the content-type overrides keep that
// order, after the sheet's pivot caches and the worksheet.
TEST(PivotRoundTrip, PivotTablePartsComeBeforeTheStyles) {
  Workbook wb = source_book();
  wb.sheet_mut(1)->pivots.push_back(rich_pivot());
  auto bytes = write_xlsx(wb, XlsxFlavour::PlainWorkbook);
  ASSERT_TRUE(bytes);
  const auto entries = test::zip_entries_in_order(*bytes);
  const std::vector<std::string> names = test::entry_names(entries);
  // Gives the position of an entry in the archive, or the number of entries when the name is
  // missing.
  const auto at = [&](std::string_view name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  const auto cache = at("xl/pivotCache/pivotCacheDefinition1.xml");
  const auto sheet = at("xl/worksheets/sheet2.xml");
  const auto table = at("xl/pivotTables/pivotTable1.xml");
  const auto styles = at("xl/styles.xml");
  // This bound also covers the other three: with the comparisons below, cache, sheet and table all
  // have to lie before styles, so none of them can be the past-the-end position of a missing
  // entry.
  ASSERT_LT(styles, static_cast<std::ptrdiff_t>(names.size()));
  EXPECT_LT(cache, sheet);
  EXPECT_LT(sheet, table);
  EXPECT_EQ(table + 1, styles) << "the pivot table's own relationships part comes with it";
  const std::string* types = test::entry(entries, "[Content_Types].xml");
  ASSERT_TRUE(types);
  const std::size_t table_override = types->find("PartName=\"/xl/pivotTables/pivotTable1.xml\"");
  const std::size_t styles_override = types->find("PartName=\"/xl/styles.xml\"");
  // Both searches have to succeed before their positions are compared: npos is the largest size_t,
  // so a missing styles override would otherwise pass as coming later.
  ASSERT_NE(table_override, std::string::npos);
  ASSERT_NE(styles_override, std::string::npos);
  EXPECT_LT(table_override, styles_override);
}

TEST(PivotRoundTrip, NoPivotTablesNoPivotCaches) {
  auto bytes = write_xlsx(source_book(), XlsxFlavour::PlainWorkbook);
  ASSERT_TRUE(bytes);
  const auto entries = test::zip_entries_in_order(*bytes);
  const std::string* book = test::entry(entries, "xl/workbook.xml");
  ASSERT_TRUE(book);
  // The book has a table but no pivot tables, so the workbook part must not even hold an empty
  // list of caches.
  EXPECT_EQ(book->find("pivotCaches"), std::string::npos);
}

// A pivot table as LibreOffice 7.4 writes it: the file is LibreOffice's
// re-save (soffice --convert-to xlsx) of a package this writer made, with
// Region (descending, West hidden) and Date by years on the rows, Product
// on the columns, and the sum and the average of Sales.
TEST(PivotRoundTrip, ReadsAndResavesWhatLibreOfficeWrites) {
  auto read = test::read_libreoffice_pivot();
  ASSERT_TRUE(read);
  for (const std::string& notice : read->notices) EXPECT_EQ(notice.find("PivotTable"), std::string::npos) << notice;
  ASSERT_EQ(read->workbook.sheets.size(), 2u);
  const auto& pivots = read->workbook.sheet(1)->pivots;
  ASSERT_EQ(pivots.size(), 1u);
  const PivotTable& p = pivots[0];
  EXPECT_EQ(p.name, "Sales by region");
  EXPECT_EQ(p.source, "Data!$A$1:$D$7");
  EXPECT_EQ(p.anchor, (CellRef{2, 0}));
  EXPECT_EQ(p.layout, PivotLayout::Tabular);
  EXPECT_EQ(p.rows, (std::vector<PivotField>{{"Region", PivotSort::None, PivotDateGroup::None, {}},
                                             {"Date", PivotSort::None, PivotDateGroup::Years, {}}}));
  EXPECT_EQ(p.columns, (std::vector<PivotField>{{"Product", PivotSort::None, PivotDateGroup::None, {}}}));
  ASSERT_EQ(p.values.size(), 2u);
  EXPECT_EQ(p.values[0].func, PivotFunction::Sum);
  EXPECT_EQ(p.values[1].func, PivotFunction::Average);
  EXPECT_EQ(p.values[1].name, "Mean sales");
  EXPECT_EQ(p.filters, (std::vector<PivotFilter>{{"Region", std::vector<std::string>{"West", "East"}}}));
  EXPECT_FALSE(p.values_on_rows);

  EXPECT_EQ(p.values[0].number_format, std::optional<std::string>("General"));  // its custom format 164

  // Saved again and reopened, it is the same pivot table, but that the
  // selection comes back in item order and "General" as no format at all.
  const XlsxRead again = save_and_read(read->workbook);
  ASSERT_EQ(again.workbook.sheet(1)->pivots.size(), 1u);
  // The first reading is the yardstick, so anything else that the writer drops or the reader
  // changes fails the comparison.
  PivotTable expected = p;
  expected.filters[0].selected = std::vector<std::string>{"East", "West"};
  for (PivotValue& v : expected.values) v.number_format.reset();
  EXPECT_EQ(again.workbook.sheet(1)->pivots[0], expected);
}

}  // namespace
}  // namespace tavix
