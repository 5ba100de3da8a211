// Pivot report computation: layouts, subtotals and collapsed items against
// the report cells, summary functions and show-as modes, items and date
// groups, calculated fields, source reading and every size bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sheet/engine/pivot_report.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// Gives each test a workbook whose only sheet is "Data" at index 0, the index the tests pass to
// the report and source calls. Tests fill the sheet, describe a pivot and compare the report as
// lines of text.
class PivotReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    install_default_formula_language();
    // Any sheets the workbook starts with are dropped, so that "Data" gets index 0.
    wb.sheets.clear();
    wb.sheets.push_back(Shared<Sheet>::make("Data"));
  }

  Sheet& data() { return *wb.sheet_mut(0); }
  void put(uint32_t r, uint32_t c, Value v) { data().set_cell(r, c, Cell::from_value(std::move(v))); }
  // Writes a block from A1 on, over whatever is there. Cells outside the block keep their old
  // content, so a test that needs a clean sheet has to replace the sheet first.
  void rows(const std::vector<std::vector<Value>>& values) {
    for (uint32_t r = 0; r < values.size(); ++r) {
      for (uint32_t c = 0; c < values[r].size(); ++c) {
        // Blank values write no cell, so a blank given over a filled cell would leave the old
        // value standing.
        if (!values[r][c].is_empty()) put(r, c, values[r][c]);
      }
    }
  }
  static Value t(std::string_view s) { return Value::text_from_str(s); }
  static Value n(double d) { return Value::number(d); }

  // Region, City, Sales.
  void sales() {
    rows({{t("Region"), t("City"), t("Sales")},
          {t("East"), t("Rome"), n(10)},
          {t("East"), t("Milan"), n(20)},
          {t("West"), t("Turin"), n(5)},
          {t("West"), t("Rome"), n(7)},
          {t("East"), t("Rome"), n(1)}});
  }
  // The default source spans the header and the five records of sales().
  PivotTable pivot(std::string source = "Data!A1:C6") {
    PivotTable p;
    p.source = std::move(source);
    return p;
  }
  // The name starts with "Sum of" whatever function is passed, so a Count of City made here is
  // headed "Sum of City" in the expected reports.
  static PivotValue sum_of(std::string field, PivotFunction f = PivotFunction::Sum) {
    return PivotValue{field, f, "Sum of " + field, PivotShowAs::Normal, std::nullopt};
  }
  static PivotField field(std::string name) { return PivotField{std::move(name), PivotSort::Asc, PivotDateGroup::None, {}}; }

  // The grid as lines: cells joined by "|", each label prefixed by one ">"
  // per indent level.
  static std::vector<std::string> lines(const PivotReport& r) {
    std::vector<std::string> out;
    for (const auto& row : r.cells) {
      std::string line;
      for (std::size_t j = 0; j < row.size(); ++j) {
        if (j) line += '|';
        line += std::string(row[j].indent, '>');
        // An empty value adds no text but its separator stays, so "East|" is a label beside a
        // blank cell while "East|0" would be a real zero.
        if (!row[j].value.is_empty()) line += row[j].value.display_text();
      }
      out.push_back(line);
    }
    return out;
  }
  // A failed computation comes back as a single line with its message, so a comparison with the
  // expected grid fails and shows the reason.
  std::vector<std::string> report_lines(const PivotTable& p) {
    auto r = compute_pivot_report(wb, p, 0);
    if (!r) return {"error: " + r.error()};
    return lines(*r);
  }
  std::string error_of(const PivotTable& p) {
    auto r = compute_pivot_report(wb, p, 0);
    return r ? std::string("no error") : r.error();
  }

  Workbook wb;
};

// One setting of the layout options over Region and City, with the grid it must give. The
// collapsed names apply to the outer field, Region.
struct LayoutCase {
  const char* name;
  PivotLayout layout;
  bool subtotals;
  bool top;
  std::vector<std::string> collapsed;
  std::vector<std::string> expected;
};

TEST_F(PivotReportTest, LayoutsSubtotalsAndCollapsedItemsGiveTheirCells) {
  sales();
  // East is 20 for Milan plus 10 + 1 for Rome, 31 in all; West is 7 + 5 = 12; together 43. Items
  // come in ascending order, so Milan stands before Rome although Rome is first in the source. The
  // tabular cases ask for totals on top and still get them below the items.
  const std::vector<LayoutCase> cases = {
      {"compact, totals on top", PivotLayout::Compact, true, true, {},
       {"Row Labels|Sum of Sales", "East|31", ">Milan|20", ">Rome|11", "West|12", ">Rome|7", ">Turin|5",
        "Grand Total|43"}},
      {"compact, totals below", PivotLayout::Compact, true, false, {},
       {"Row Labels|Sum of Sales", "East|", ">Milan|20", ">Rome|11", "East Total|31", "West|", ">Rome|7", ">Turin|5",
        "West Total|12", "Grand Total|43"}},
      {"compact, no subtotals", PivotLayout::Compact, false, true, {},
       {"Row Labels|Sum of Sales", "East|", ">Milan|20", ">Rome|11", "West|", ">Rome|7", ">Turin|5", "Grand Total|43"}},
      {"compact, East collapsed", PivotLayout::Compact, true, true, {"east"},
       {"Row Labels|Sum of Sales", "East|31", "West|12", ">Rome|7", ">Turin|5", "Grand Total|43"}},
      {"outline, totals on top", PivotLayout::Outline, true, true, {},
       {"Region|City|Sum of Sales", "East||31", "|Milan|20", "|Rome|11", "West||12", "|Rome|7", "|Turin|5",
        "Grand Total||43"}},
      {"outline, totals below", PivotLayout::Outline, true, false, {},
       {"Region|City|Sum of Sales", "East||", "|Milan|20", "|Rome|11", "East Total||31", "West||", "|Rome|7",
        "|Turin|5", "West Total||12", "Grand Total||43"}},
      {"tabular, subtotals", PivotLayout::Tabular, true, true, {},
       {"Region|City|Sum of Sales", "East|Milan|20", "|Rome|11", "East Total||31", "West|Rome|7", "|Turin|5",
        "West Total||12", "Grand Total||43"}},
      {"tabular, no subtotals", PivotLayout::Tabular, false, true, {},
       {"Region|City|Sum of Sales", "East|Milan|20", "|Rome|11", "West|Rome|7", "|Turin|5", "Grand Total||43"}},
      {"tabular, West collapsed", PivotLayout::Tabular, true, true, {"West"},
       {"Region|City|Sum of Sales", "East|Milan|20", "|Rome|11", "East Total||31", "West||12", "Grand Total||43"}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    PivotTable p = pivot();
    p.rows = {field("Region"), field("City")};
    // Collapsed names match without regard to case: "east" closes East. A closed item keeps its
    // total on its own row, even in the tabular layout, where West then has no "West Total" row.
    p.rows[0].collapsed_items = c.collapsed;
    p.values = {sum_of("Sales")};
    p.layout = c.layout;
    p.subtotals = c.subtotals;
    p.subtotals_top = c.top;
    EXPECT_EQ(report_lines(p), c.expected);
  }
}

TEST_F(PivotReportTest, ColumnFieldsGiveHeaderRowsTotalsAndSeries) {
  sales();
  PivotTable p = pivot();
  p.rows = {field("City")};
  p.columns = {field("Region")};
  p.values = {sum_of("Sales")};
  auto r = compute_pivot_report(wb, p, 0);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(lines(*r), (std::vector<std::string>{"Sum of Sales|Column Labels||", "Row Labels|East|West|Grand Total",
                                                  "Milan|20||20", "Rome|11|7|18", "Turin||5|5",
                                                  "Grand Total|31|12|43"}));
  // These are indexes into the report's rows: two header rows come first, so the three cities are
  // 2, 3 and 4. The grand total in row 5 is not a leaf.
  EXPECT_EQ(r->leaf_rows, (std::vector<uint32_t>{2, 3, 4}));
  // Only East and West give a series; the Grand Total column does not.
  ASSERT_EQ(r->column_series.size(), 2u);
  EXPECT_EQ(r->column_series[0].name, "East");
  EXPECT_EQ(r->column_series[1].column, 2u);
  EXPECT_EQ(r->label_column, std::optional<uint32_t>(0));

  // Two value fields on the columns: a value-name row; on the rows: one row
  // per value field under each item.
  p.values = {sum_of("Sales"), PivotValue{"Sales", PivotFunction::Count, "Count", PivotShowAs::Normal, {}}};
  // This switch removes the Grand Total column at the right; the Grand Total row at the bottom
  // stays.
  p.grand_totals_rows = false;
  // Each region's name stands over the first of its two value columns. Rome in East is 10 + 1 = 11
  // from 2 records, and Milan has no West record, so both its West cells are blank rather than 0.
  EXPECT_EQ(report_lines(p), (std::vector<std::string>{"|Column Labels|||", "|East||West|", "Row Labels|Sum of Sales|Count|Sum of Sales|Count",
                                                        "Milan|20|1||", "Rome|11|2|7|1", "Turin|||5|1",
                                                        "Grand Total|31|3|12|2"}));
  p.columns.clear();
  // With the values on the rows an item's own row carries no figure, and the grand total becomes
  // one row per value field, each named "Total" and the field.
  p.values_on_rows = true;
  EXPECT_EQ(report_lines(p), (std::vector<std::string>{"Row Labels|Total", "Milan|", ">Sum of Sales|20", ">Count|1",
                                                        "Rome|", ">Sum of Sales|18", ">Count|3", "Turin|",
                                                        ">Sum of Sales|5", ">Count|1", "Total Sum of Sales|43",
                                                        "Total Count|5"}));
  // Fields are found among the headers without regard to case; one that no
  // header carries is left out.
  const std::vector<std::string> before = report_lines(p);
  p.rows = {field("Gone"), field("cITY")};
  EXPECT_EQ(report_lines(p), before);
}

// Each data column of an item column is a chart series named by its items,
// outermost first, and by its value field when there are several; totals
// give no series but keep their columns.
TEST_F(PivotReportTest, ChartSeriesNames) {
  sales();
  PivotTable p = pivot();
  p.rows = {field("City")};
  p.columns = {field("Region")};
  p.values = {sum_of("Sales"), PivotValue{"Sales", PivotFunction::Count, "Count", PivotShowAs::Normal, {}}};
  // Gives each series as its column index and name, such as "1:East - Count", or the error message
  // as the only entry.
  const auto names = [&](const PivotTable& t) {
    std::vector<std::string> out;
    auto r = compute_pivot_report(wb, t, 0);
    if (!r) return std::vector<std::string>{r.error()};
    for (const PivotColumnSeries& s : r->column_series) out.push_back(std::to_string(s.column) + ":" + s.name);
    return out;
  };
  // Column 0 holds the row labels, so the series start at 1. The Grand Total columns after West
  // are absent from the list.
  EXPECT_EQ(names(p), (std::vector<std::string>{"1:East - Sum of Sales", "2:East - Count", "3:West - Sum of Sales",
                                                "4:West - Count"}));
  p.columns.clear();
  EXPECT_EQ(names(p), (std::vector<std::string>{"1:Sum of Sales", "2:Count"}));
  p.values.pop_back();
  // With no column item to name it, a single value field still lends the series its own name.
  EXPECT_EQ(names(p), (std::vector<std::string>{"1:Sum of Sales"}));

  // An item whose label shows nothing still takes its part of the name.
  Style hidden;
  // A number format of three semicolons has only empty sections, so a number in it displays as
  // nothing.
  hidden.num_fmt = shared_str_from(";;;");
  const StyleId none_shown = wb.styles.mut().intern(hidden);
  // Only column A is replaced, turning Region into Code; City and Sales stay from sales() and
  // serve the new pivot.
  rows({{t("Code")}, {n(1)}, {n(2)}, {n(1)}, {n(2)}, {n(1)}});
  // Writes the same 1, 2, 1, 2, 1 again, this time with the style that hides them.
  for (uint32_t r = 1; r <= 5; ++r) data().set_cell(r, 0, Cell::from_value(n(r % 2 == 1 ? 1 : 2), none_shown));
  PivotTable coded = pivot();
  coded.rows = {field("City")};
  coded.columns = {field("Code")};
  coded.values = {sum_of("Sales"), PivotValue{"Sales", PivotFunction::Count, "Count", PivotShowAs::Normal, {}}};
  const std::vector<std::string> got = names(coded);
  // Two codes by two value fields make four series: the codes stay two items although both labels
  // show nothing.
  ASSERT_EQ(got.size(), 4u);
  // After the column index and colon comes an empty item label, then the separator and the value
  // field's name.
  EXPECT_EQ(got[0], "1: - Sum of Sales");
  EXPECT_EQ(got[1], "2: - Count");
}

TEST_F(PivotReportTest, FiltersPlaceholderAndValuesOnly) {
  sales();
  PivotTable p = pivot();
  // A pivot with no fields at all is not an error; it gives one cell that asks for them.
  EXPECT_EQ(report_lines(p), (std::vector<std::string>{"PivotTable1 \u2014 choose fields"}));
  p.values = {sum_of("Sales")};
  EXPECT_EQ(report_lines(p), (std::vector<std::string>{"Sum of Sales", "43"}));
  // A report filter adds its row and a blank row; an item filter on a row
  // field drops the records and adds no row.
  p.filters = {{"City", std::vector<std::string>{"rome"}}};
  auto r = compute_pivot_report(wb, p, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(lines(*r), (std::vector<std::string>{"City|rome", "|", "Sum of Sales|", "18|"}));
  // The two rows are the filter's own and the blank one below it.
  EXPECT_EQ(r->filter_rows, 2u);
  // City is now both filtered and on the rows, so the filter works on the row items: Turin's 5
  // drops out and 43 becomes 38.
  p.filters[0].selected = std::vector<std::string>{"Rome", "Milan"};
  p.rows = {field("City")};
  r = compute_pivot_report(wb, p, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->filter_rows, 0u);
  EXPECT_EQ(lines(*r), (std::vector<std::string>{"Row Labels|Sum of Sales", "Milan|20", "Rome|18", "Grand Total|38"}));
  // An empty list selects nothing, so no record passes. The header and the grand total row remain,
  // and the total is blank, not 0.
  p.filters[0].selected = std::vector<std::string>{};
  EXPECT_EQ(report_lines(p), (std::vector<std::string>{"Row Labels|Sum of Sales", "Grand Total|"}));
}

struct FunctionCase {
  PivotFunction func;
  std::vector<Value> values;
  std::string expected;
};

TEST_F(PivotReportTest, SummaryFunctionsOverTextsErrorsAndFewNumbers) {
  const Value na = Value::error(CellError::NA);
  // Texts count for Count alone, so a Sum of texts is 0 and an Average has nothing to divide by.
  // An error takes over a Sum, is counted by Count and skipped by CountNumbers. For 1 and 3 the
  // squared deviations add to 2: Var divides by 1 and gives 2, VarP divides by 2 and gives 1. The
  // sum of two 1e308 overflows a double and becomes #NUM!.
  const std::vector<FunctionCase> cases = {
      {PivotFunction::Sum, {t("a"), t("b")}, "0"},
      {PivotFunction::Max, {t("a"), t("b")}, "0"},
      {PivotFunction::Product, {t("a")}, "0"},
      {PivotFunction::Average, {t("a"), t("b")}, "#DIV/0!"},
      {PivotFunction::Count, {t("a"), t("b")}, "2"},
      {PivotFunction::CountNumbers, {t("a"), n(3)}, "1"},
      {PivotFunction::Sum, {n(1), na, n(2)}, "#N/A"},
      {PivotFunction::Count, {n(1), na}, "2"},
      {PivotFunction::CountNumbers, {n(1), na}, "1"},
      {PivotFunction::StdDev, {n(4)}, "#DIV/0!"},
      {PivotFunction::StdDevP, {n(4)}, "0"},
      {PivotFunction::Var, {n(1), n(3)}, "2"},
      {PivotFunction::VarP, {n(1), n(3)}, "1"},
      {PivotFunction::Min, {n(5), n(-2), t("x")}, "-2"},
      {PivotFunction::Product, {n(2), n(-3)}, "-6"},
      {PivotFunction::Sum, {n(1e308), n(1e308)}, "#NUM!"},
  };
  for (const FunctionCase& c : cases) {
    SCOPED_TRACE(int(c.func));
    // A new sheet for each case, so that no cell of a longer case before it is left behind.
    wb.sheets.clear();
    wb.sheets.push_back(Shared<Sheet>::make("Data"));
    put(0, 0, t("V"));
    for (uint32_t i = 0; i < c.values.size(); ++i) put(i + 1, 0, c.values[i]);
    // The header takes the first row, so two values need the range A1:A3.
    PivotTable p = pivot("Data!A1:A" + std::to_string(c.values.size() + 1));
    p.values = {PivotValue{"V", c.func, "x", PivotShowAs::Normal, {}}};
    EXPECT_EQ(report_lines(p), (std::vector<std::string>{"x", c.expected}));
  }
}

TEST_F(PivotReportTest, ShowAsModes) {
  rows({{t("K"), t("V")}, {t("A"), n(10)}, {t("B"), n(30)}, {t("C"), n(30)}});
  PivotTable p = pivot("Data!A1:B4");
  p.rows = {field("K")};
  p.values = {PivotValue{"V", PivotFunction::Sum, "v", PivotShowAs::Rank, {}}};
  // The largest value ranks 1 and equal values share a rank. B and C tie at 30, so A has two items
  // ahead of it and ranks 3, not 2. A total has no rank and stays blank.
  EXPECT_EQ(report_lines(p), (std::vector<std::string>{"Row Labels|v", "A|3", "B|1", "C|1", "Grand Total|"}));
  p.values[0].show_as = PivotShowAs::RunningTotal;
  // Each item adds to those above it: 10, 10 + 30 = 40, 40 + 30 = 70. The grand total shows the
  // full sum again.
  EXPECT_EQ(report_lines(p), (std::vector<std::string>{"Row Labels|v", "A|10", "B|40", "C|70", "Grand Total|70"}));
  p.values[0].show_as = PivotShowAs::PercentOfGrandTotal;
  auto r = compute_pivot_report(wb, p, 0);
  ASSERT_TRUE(r);
  // The cell holds the plain fraction, and the percent look comes from the number format carried
  // beside it.
  EXPECT_DOUBLE_EQ(r->cells[1][1].value.as_number(), 10.0 / 70);
  EXPECT_EQ(r->cells[1][1].number_format, std::optional<std::string>("0.00%"));
  // A fourth item whose sum is 0 is added, and the source range grows by a row to take it in.
  put(4, 0, t("D"));
  put(4, 1, n(0));
  p.source = "Data!A1:B5";
  p.values[0].show_as = PivotShowAs::PercentOfRowTotal;
  r = compute_pivot_report(wb, p, 0);
  ASSERT_TRUE(r);
  // Row 4 is D, after the header and A to C. Its row total is 0, so its share of that total is a
  // division by zero.
  EXPECT_EQ(r->cells[4][1].value.display_text(), "#DIV/0!");
}

// Checks which values fall together as one item, what each item is called and how the kinds of
// value are ordered. The checks refer to the values by their place in the list below.
TEST_F(PivotReportTest, ItemsKeysLabelsAndOrder) {
  const std::vector<Value> values = {t("north"), t("North"), n(2), t("2"), Value(), Value::boolean(true),
                                     Value::boolean(false), Value::error(CellError::Ref), t("")};
  std::vector<PivotItem> items;
  for (const Value& v : values) items.push_back(make_pivot_item(false, v, PivotDateGroup::None, "General", items.size()));
  // Texts that differ only in case are one item.
  EXPECT_EQ(items[0].key, items[1].key);
  // The number 2 and the text "2" have the same label but stay separate items, so a label alone
  // can't identify an item.
  EXPECT_NE(items[2].key, items[3].key);
  EXPECT_EQ(items[4].label, "(blank)");
  EXPECT_EQ(items[8].label, "");
  // A cell with an empty text is an item of its own with an empty label, apart from the blank
  // cell's "(blank)".
  EXPECT_NE(items[8].key, items[4].key);
  // The list starts out of order, so the sort has to move items of each kind: numbers, texts,
  // FALSE before TRUE, errors, then blank.
  std::vector<PivotItem> sorted = {items[4], items[6], items[5], items[7], items[3], items[2], items[0]};
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const PivotItem& a, const PivotItem& b) { return compare_pivot_items(a, b, PivotSort::Asc) < 0; });
  std::vector<std::string> order;
  for (const PivotItem& i : sorted) order.push_back(i.label);
  EXPECT_EQ(order, (std::vector<std::string>{"2", "2", "north", "FALSE", "TRUE", "#REF!", "(blank)"}));
  // Both first labels read "2"; this tells that the number comes before the text.
  EXPECT_TRUE(sorted[0].is_number);
  EXPECT_TRUE(compare_pivot_items(items[4], items[2], PivotSort::Desc) < 0);  // blank first in Desc

  // Date groups: serial 45306 is 15 January 2024, 44941 is 15 January 2023.
  struct DateCase {
    PivotDateGroup group;
    double serial;
    std::string label;
  };
  // Serial 60 is 29 February 1900, a day that exists only in the spreadsheet calendar. The last
  // serial a date can have is 2958465, 31 December 9999, so 2958466 and -1 are no dates and keep
  // their plain number as the label.
  for (const DateCase& d : std::vector<DateCase>{{PivotDateGroup::Years, 45306, "2024"},
                                                 {PivotDateGroup::Quarters, 45306, "Qtr1"},
                                                 {PivotDateGroup::Months, 44941, "Jan"},
                                                 {PivotDateGroup::Days, 45306, "15-Jan"},
                                                 {PivotDateGroup::Days, 60, "29-Feb"},
                                                 {PivotDateGroup::Months, -1, "-1"},
                                                 {PivotDateGroup::Years, 2958466, "2958466"}}) {
    SCOPED_TRACE(d.label);
    EXPECT_EQ(pivot_item_label(false, n(d.serial), d.group, "General"), d.label);
  }
  // A month's key holds no year, so January 2023 and January 2024 fall into one item.
  EXPECT_EQ(make_pivot_item(false, n(45306), PivotDateGroup::Months, "General", 0).key,
            make_pivot_item(false, n(44941), PivotDateGroup::Months, "General", 0).key);
}

TEST_F(PivotReportTest, CalculatedFieldsCompileAndEvaluate) {
  const std::vector<std::string> fields = {"Sales", "Cost", "Unit Price", "Qty", "it's"};
  struct CompileCase {
    std::string formula;
    std::string error;  // empty: compiles
    std::vector<std::string> variables;
  };
  // Names that contain a space need single quotes, with a quote inside doubled: without them, Unit
  // Price is read as the unknown field Unit. Variables are listed once each, so three spellings of
  // Sales give one entry. The longest formula allowed is 8,192 characters.
  const std::vector<CompileCase> cases = {
      {" = Sales - Cost ", "", {"Sales", "Cost"}},
      {"=", "The formula is empty.", {}},
      {"   ", "The formula is empty.", {}},
      {std::string(8192, '1'), "", {}},
      {std::string(8193, '1'), "The formula is too long.", {}},
      {"'Unit Price' * Qty", "", {"Unit Price", "Qty"}},
      {"Unit Price * Qty", "There's no field named 'Unit'.", {}},
      {"sales + SALES + ' Sales '", "", {"Sales"}},
      {"'it''s' * 2", "", {"it's"}},
      {"A1 * 2", "A calculated field can't refer to cells or tables; use field names.", {}},
      {"Sheet2!B3", "A calculated field can't refer to cells or tables; use field names.", {}},
      {"\"open", "The formula has an unterminated text value.", {}},
      {"'open", "The formula has an unterminated field name.", {}},
      {"SUM(Sales)", "", {"Sales"}},
      {"1e3 + Sales", "", {"Sales"}},
      {"Sales +", "The formula contains an error.", {}},
  };
  CalcFieldSet none;
  // Trims and compares without regard to case, but returns the field's own spelling; that is why '
  // Sales ' and SALES both end up as "Sales". No match gives an empty result, which the compiler
  // reports by name.
  const PivotNameResolver resolve = [&](std::string_view name) -> std::optional<std::string> {
    for (const std::string& f : fields) {
      if (pivot_name_equal(pivot_trim(f), pivot_trim(name))) return f;
    }
    return std::nullopt;
  };
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.formula.substr(0, 40));
    auto compiled = compile_calc_field(c.formula, resolve);
    if (c.error.empty()) {
      ASSERT_TRUE(compiled) << compiled.error();
      EXPECT_EQ(compiled->variables, c.variables);
    } else {
      ASSERT_FALSE(compiled);
      EXPECT_EQ(compiled.error(), c.error);
    }
  }

  // Profit = Revenue - Cost, Margin = Profit / Revenue; a broken Profit makes
  // Margin #NAME?, a circle makes both #REF!.
  const std::vector<std::string> source = {"Revenue", "Cost"};
  // Stands in for a report cell's sums: 200 for Revenue and 150 for Cost.
  auto sums = [](std::string_view name) { return Value::number(name == "Revenue" ? 200 : 150); };
  std::vector<PivotCalcField> calc = {{"Profit", "Revenue - Cost"}, {"Margin", "Profit / Revenue"}};
  CalcFieldSet set = compile_calc_fields(calc, source);
  // Index 1 is Margin, the second in the list: Profit is 200 - 150 = 50, and 50 / 200 = 0.25.
  EXPECT_EQ(evaluate_calc_field(wb, set, 1, sums).as_number(), 0.25);
  // Margin names Profit and Revenue, but the answer goes through Profit down to the source columns
  // it needs, with Revenue listed once.
  EXPECT_EQ(calc_field_source_fields(set, 1), (std::vector<std::string>{"Revenue", "Cost"}));
  calc[0].formula = "Revenue -";
  // The set is compiled from the formulas as they are at the call, so each changed formula needs a
  // new set.
  set = compile_calc_fields(calc, source);
  EXPECT_EQ(evaluate_calc_field(wb, set, 1, sums).display_text(), "#NAME?");
  // Profit now needs Margin, which still needs Profit, so neither can be worked out first.
  calc[0].formula = "Margin * 2";
  set = compile_calc_fields(calc, source);
  EXPECT_TRUE(calc_field_is_circular(set, 0));
  EXPECT_EQ(evaluate_calc_field(wb, set, 0, sums).display_text(), "#REF!");
  EXPECT_EQ(evaluate_calc_field(wb, set, 1, sums).display_text(), "#REF!");

  // In a report: the formula runs on each cell's sums.
  sales();
  PivotTable p = pivot();
  p.rows = {field("Region")};
  p.calculated_fields = {{"Tax", "Sales * 0.1"}};
  // The value field finds the calculated field by name, trimmed and without regard to case. The
  // tax is a tenth of each sum: 31 gives 3.1, 12 gives 1.2 and 43 gives 4.3.
  p.values = {PivotValue{" tax ", PivotFunction::Sum, "Tax", PivotShowAs::Normal, {}}};
  EXPECT_EQ(report_lines(p), (std::vector<std::string>{"Row Labels|Tax", "East|3.1", "West|1.2", "Grand Total|4.3"}));

  // A field name in any case stands for its column's sum in the cell beside
  // the plain value fields; an error among a cell's records shows there.
  put(2, 2, Value::error(CellError::Div0));
  // The added 1 shows that the formula runs once on the cell's sum: West is 12 * 0.1 + 1 = 2.2,
  // where a run for each of its two records would give 3.2.
  p.calculated_fields = {{"Tax", "sALES * 0.1 + 1"}};
  p.values = {sum_of("City", PivotFunction::Count),
              PivotValue{" tax ", PivotFunction::Sum, "Tax", PivotShowAs::Normal, {}}};
  // The error reaches East and the grand total, which contain that record, and leaves West alone.
  // The count of City reads another column and is not touched.
  EXPECT_EQ(report_lines(p), (std::vector<std::string>{"Row Labels|Sum of City|Tax", "East|3|#DIV/0!",
                                                       "West|2|2.2", "Grand Total|5|#DIV/0!"}));
}

TEST_F(PivotReportTest, SourceReadingAndItsMessages) {
  rows({{t("Qty"), t("qty"), t("QTY"), t(" ")}, {n(1), n(2), n(3), n(4)}});
  auto src = load_pivot_source(wb, "Data!A1:C2", 0);
  ASSERT_TRUE(src);
  // Headers that differ only in case would be the same field, so the later ones get a number and
  // keep their own spelling.
  EXPECT_EQ(src->fields, (std::vector<std::string>{"Qty", "qty2", "QTY3"}));
  // Column D has a header of one space; taking it into the range refuses the whole source.
  EXPECT_EQ(load_pivot_source(wb, "Data!A1:D2", 0).error(), kPivotBadFieldName);
  EXPECT_EQ(load_pivot_source(wb, "Nowhere!A1:B2", 0).error(), kPivotBadReference);
  EXPECT_EQ(load_pivot_source(wb, "", 0).error(), kPivotBadReference);
  // Only two rows of the sheet are filled, yet the source is refused for the size of the range
  // itself.
  EXPECT_EQ(load_pivot_source(wb, "A2:J1048576", 0).error(), kPivotSourceTooLarge);
  // Whole columns are cut to the used area.
  src = load_pivot_source(wb, "=A:C", 0);
  ASSERT_TRUE(src);
  EXPECT_EQ(src->range, RangeRef::from_corners(0, 0, 1, 2));
  EXPECT_EQ(src->records, 1u);
  // Errors, blanks and mixed kinds: each is an item; a text makes the
  // column not numeric.
  wb.sheets.clear();
  wb.sheets.push_back(Shared<Sheet>::make("Data"));
  // The empty fifth entry leaves its sheet row blank, while the row with only a 2 has a blank K
  // and a value.
  rows({{t("K"), t("V")}, {Value::error(CellError::Div0), n(1)}, {Value(), n(2)}, {n(3), t("x")}, {}, {t("k"), n(4)}});
  src = load_pivot_source(wb, "Data!A1:B6", 0);
  ASSERT_TRUE(src);
  // Of the five rows under the header, the wholly blank one is no record; the row with a blank K
  // is.
  EXPECT_EQ(src->records, 4u);
  EXPECT_FALSE(src->numeric[1]);
  PivotTable p = pivot("Data!A1:B6");
  p.rows = {field("K")};
  p.values = {PivotValue{"V", PivotFunction::Sum, "s", PivotShowAs::Normal, {}}};
  // The item 3 has only the text "x" to add, so its sum is 0. The others add to 4 + 1 + 2 = 7.
  EXPECT_EQ(report_lines(p),
            (std::vector<std::string>{"Row Labels|s", "3|0", "k|4", "#DIV/0!|1", "(blank)|2", "Grand Total|7"}));
}

// Thousands of records, a report filter and new item pairs appearing late:
// the totals the report shows are the sums a direct scan of the passing
// records gives, for the full figures (Max beside Sum) and the compact ones.
TEST_F(PivotReportTest, ManyRecordsAgreeWithADirectScan) {
  rows({{t("A"), t("B"), t("C"), t("V"), t("F")}});
  std::map<std::string, double> sums, maxima;
  double total = 0;
  const uint32_t records = 3000;
  for (uint32_t i = 0; i < records; ++i) {
    char a[8];
    // Since 7 and 40 share no factor, the names run through all of a00 to a39, and the pattern
    // shifts by one every 500 records.
    std::snprintf(a, sizeof a, "a%02u", (i * 7 + i / 500) % 40);
    // The late halves let some sums and maxima end in .5. A double holds halves exactly, so the
    // order of adding can't change the expected totals.
    const double v = double(i % 17) + (i > 2900 ? 0.5 : 0);
    put(i + 1, 0, t(a));
    put(i + 1, 1, t("b" + std::to_string(i % 9 + (i > 2950 ? 9 : 0))));  // pairs first seen at the end
    put(i + 1, 2, t("c" + std::to_string(i * 13 % 5)));
    put(i + 1, 3, n(v));
    put(i + 1, 4, t("f" + std::to_string(i % 3)));
    // The f1 records are in the sheet but not in the expected figures. The pivot's filter below
    // must drop the same ones, so the two have to change together.
    if (i % 3 == 1) continue;  // filtered out below
    sums[a] += v;
    maxima[a] = std::max(maxima[a], v);
    total += v;
  }
  // The first pass asks for Sum alone, the second for Max beside it; both must give the same sums.
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "sum and max" : "sum");
    PivotTable p = pivot("Data!A1:E" + std::to_string(records + 1));
    p.rows = {field("A"), field("B")};
    p.columns = {field("C")};
    p.values = {sum_of("V")};
    if (full) p.values.push_back(sum_of("V", PivotFunction::Max));
    // "F2" is in another case than the source's "f2" on purpose, so the filter has to match
    // without regard to case.
    p.filters = {PivotFilter{"F", std::vector<std::string>{"f0", "F2"}}};
    p.values_on_rows = false;
    auto r = compute_pivot_report(wb, p, 0);
    ASSERT_TRUE(r) << r.error();
    // Each A item's row carries its subtotals; the last columns are the
    // grand total's (Sum, then Max).
    std::size_t found = 0;
    for (const auto& row : r->cells) {
      // Rows with an indented, blank or non-text first cell are passed over, among them the B
      // items inside each A item.
      if (row.empty() || !row[0].value.is_text() || row[0].indent != 0) continue;
      const std::string label(row[0].value.as_text());
      const std::size_t w = row.size();
      if (label == "Grand Total") {
        EXPECT_DOUBLE_EQ(row[full ? w - 2 : w - 1].value.as_number(), total);
        continue;
      }
      // The filter row and the headers also begin with a text; they are dropped here because no A
      // item has their label.
      if (!sums.contains(label)) continue;
      ++found;
      EXPECT_DOUBLE_EQ(row[full ? w - 2 : w - 1].value.as_number(), sums[label]) << label;
      if (full) EXPECT_DOUBLE_EQ(row[w - 1].value.as_number(), maxima[label]) << label;
    }
    // Without this count the test would pass when the loop matched no row, or when an item was
    // missing from the report.
    EXPECT_EQ(found, sums.size());
  }
}

TEST_F(PivotReportTest, FieldCountLimitsOnBothSides) {
  sales();
  PivotTable p = pivot();
  // The limit is on rows and columns together: 16 + 16 = 32 fits and one more column field makes
  // 33. Repeated fields count each time.
  p.rows.assign(16, field("Region"));
  p.columns.assign(16, field("City"));
  EXPECT_EQ(error_of(p), "no error");
  p.columns.push_back(field("City"));
  EXPECT_EQ(error_of(p), "A PivotTable can have at most 32 row and column fields.");
  // Fields that name no source column do not count.
  p.columns.back().source_col = "Nothing";
  EXPECT_EQ(error_of(p), "no error");

  PivotTable v = pivot();
  v.values.assign(256, sum_of("Sales"));
  EXPECT_EQ(error_of(v), "no error");
  v.values.push_back(sum_of("Sales"));
  EXPECT_EQ(error_of(v), "A PivotTable can have at most 256 value fields.");
}

TEST_F(PivotReportTest, ColumnEstimateLimitOnBothSides) {
  put(0, 0, t("C"));
  // Every record holds a different number, so each one becomes a column of its own. 16,384 are
  // written, one more than the first source range takes in.
  for (uint32_t i = 0; i < 16384; ++i) put(i + 1, 0, n(i));
  PivotTable p = pivot("Data!A1:A16384");  // 16,383 items and the grand total
  p.columns = {field("C")};
  p.values = {PivotValue{"C", PivotFunction::Count, "n", PivotShowAs::Normal, {}}};
  auto r = compute_pivot_report(wb, p, 0);
  ASSERT_TRUE(r) << r.error();
  // The label column, 16,383 items and the grand total make 16,385, so the label column is not
  // part of the limited count.
  EXPECT_EQ(r->width, 16385u);
  // One more item makes 16,384 items and a grand total, 16,385 data columns.
  p.source = "Data!A1:A16385";
  EXPECT_EQ(error_of(p), "The PivotTable report will not fit on the sheet.");
  // Collapsing is what the estimate counts: no grand total column, fits.
  p.grand_totals_rows = false;
  EXPECT_EQ(error_of(p), "no error");
}

TEST_F(PivotReportTest, KeyLimitOnBothSides) {
  // 15 row and 15 column fields. The first of each holds one item, collapsed,
  // so the report stays one cell wide and two rows tall; the other row
  // fields are distinct in every record (224 new keys per record), the other
  // column fields repeat with a period of 100 records.
  constexpr uint32_t kFields = 30;
  // Before any distinct row field there are two row levels, the total and X, each meeting 1 + 1 +
  // 14 x 100 = 1,402 column keys. Each record then adds 14 new row keys at 16 column levels, which
  // is 224.
  constexpr uint32_t kFits = 22'308;  // 2 x 1,402 + 224 x 22,308 = 4,999,796 keys
  for (uint32_t c = 0; c < kFields; ++c) put(0, c, t("F" + std::to_string(c)));
  // One record more than fits is written, so the second half of the test only has to lengthen the
  // source range.
  for (uint32_t r = 1; r <= kFits + 1; ++r) {
    put(r, 0, t("X"));
    put(r, 15, t("Y"));
    // The record number times 100 plus the column keeps values apart between records and between
    // fields.
    for (uint32_t c = 1; c < 15; ++c) put(r, c, n(double(r) * 100 + c));
    for (uint32_t c = 16; c < kFields; ++c) put(r, c, n(double(r % 100) * 100 + c));
  }
  PivotTable p = pivot("Data!A1:AD" + std::to_string(kFits + 1));
  p.grand_totals_rows = false;
  // The first 15 source columns, A to O, go to the rows and the other 15, P to AD, to the columns.
  for (uint32_t c = 0; c < kFields; ++c) (c < 15 ? p.rows : p.columns).push_back(field("F" + std::to_string(c)));
  p.rows[0].collapsed_items = {"X"};
  p.columns[0].collapsed_items = {"Y"};
  // A header row per column level, then the collapsed row item and the total.
  const std::vector<std::string> fits = report_lines(p);
  // The 18 rows are a title row, 15 column levels, X and the grand total. The last column level
  // shares its row with "Row Labels", which puts that at index 15.
  ASSERT_EQ(fits.size(), 18u) << fits[0];
  EXPECT_EQ(fits[1], "|Y");
  EXPECT_EQ(fits[15], "Row Labels|");
  EXPECT_EQ(fits[16], "X|");
  // One more record brings 224 more keys, 5,000,020 in all.
  p.source = "Data!A1:AD" + std::to_string(kFits + 2);
  EXPECT_EQ(error_of(p), "The PivotTable report is too large.");
}

// The report grid's bound of 2,000,000 cells on both sides, 257 cells wide
// (the labels and 256 value fields): a header row, one row per item and the
// grand total. A first row field whose items alone pass the bound is refused
// before its rows are laid out, with the same message.
TEST_F(PivotReportTest, GridCellBoundOnBothSides) {
  constexpr uint32_t kValues = 256;
  constexpr uint32_t kFits = 7'780;  // (1 + 7,780 + 1) x 257 = 1,999,974 cells
  put(0, 0, t("Id"));
  put(0, 1, t("Sales"));
  // Two records more than fit are written, for the two refused sources at the end. Each Id is
  // different, so every record is an item.
  for (uint32_t r = 1; r <= kFits + 2; ++r) {
    put(r, 0, n(double(r)));
    put(r, 1, n(1));
  }
  PivotTable p = pivot("Data!A1:B" + std::to_string(kFits + 1));
  p.rows.push_back(field("Id"));
  // 256 is also the most value fields a pivot may have, so the grid is as wide as values alone can
  // make it.
  for (uint32_t k = 0; k < kValues; ++k) {
    p.values.push_back(PivotValue{.source_col = "Sales", .name = "V" + std::to_string(k)});
  }
  auto r = compute_pivot_report(wb, p, 0);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->width, kValues + 1);
  // The rows are the header, the items and the grand total.
  EXPECT_EQ(r->cells.size(), kFits + 2);
  // One item more: the grand total row passes the bound as it is laid out;
  // two more: the items alone pass it.
  for (const uint32_t items : {kFits + 1, kFits + 2}) {
    // With 7,781 items, the header and items still fill 7,782 rows and 1,999,974 cells, and the
    // grand total brings them to 2,000,231. With 7,782 items that figure is reached before the
    // grand total. The range is one row longer than the items because of the header.
    p.source = "Data!A1:B" + std::to_string(items + 1);
    EXPECT_EQ(error_of(p), "The PivotTable report is too large.") << items;
  }
}

}  // namespace
}  // namespace tavix
