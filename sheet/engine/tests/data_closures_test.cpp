// The per-element steps lent to validation, pivot and conditional-format
// loops.
#include "sheet/engine/data_closures.h"
#include "sheet/engine/tests/expect_each.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// This helper and the next dereference the parse result unchecked, so the tests must pass valid
// references.
CellRef cell(const char* a1) { return *parse_cell_ref(a1); }
RangeRef range(const char* a1) { return *parse_range_ref(a1); }

TEST(DataClosures, SecondBoundOfAValidationRule) {
  install_default_formula_language();
  Workbook wb;
  Sheet& s = wb.sheets[0].make_mut();
  s.put_value(0, 0, Value::number(7));   // A1
  s.put_value(3, 0, Value::number(40));  // A4
  s.put_value(0, 2, Value::text_from_str("12,5x"));
  // The rule is anchored at B2, and its relative references move by the distance from there to the
  // target: for B5 the reference A1 becomes A4, which holds 40. An empty number means the bound
  // cannot be used, as after an error or with text that is not a number. An empty cell still
  // counts as 0.
  struct Case {
    const char* f2;
    const char* target;
    std::optional<double> number;
  } const cases[] = {
      {"A1", "B2", 7},           // the anchor itself: as stored
      {"A1", "B5", 40},          // moved three rows down: A4
      {"$A$1", "B5", 7},         // absolute: stays
      {"=A1*2", "B2", 14},
      {"\"2,5\"&\"\"", "B2", std::nullopt},  // a text that is no number
      {"\"25\"", "B2", 25},      // a text that reads as a number
      {"TRUE", "B2", 1},
      {"Z99", "B2", 0},          // an empty result
      {"1/0", "B2", std::nullopt},
      {"((", "B5", std::nullopt},  // does not parse: #NAME?
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.f2) + " at " + c.target);
    EXPECT_EQ(rule_f2_number(wb, 0, cell(c.target), cell("B2"), c.f2), c.number);
  }
}

TEST(DataClosures, FirstKeyInAnAreaOutsideAnother) {
  // The keys are in order of row, then column, so the first match is the topmost and, within its
  // row, the leftmost.
  const std::vector<CellRef> keys = {cell("A1"), cell("C2"), cell("B3"), cell("D3"), cell("B4")};
  struct Case {
    const char* a;
    std::optional<RangeRef> b;
    std::optional<CellRef> found;
  } const cases[] = {
      {"B2:D4", std::nullopt, cell("C2")},        // the border counts as inside
      {"B3:D4", std::nullopt, cell("B3")},        // the lower column first within a row
      {"B2:D4", range("C2:C2"), cell("B3")},      // B's border counts as inside B
      {"B2:D4", range("A1:E9"), std::nullopt},    // B covers A
      {"E5:F6", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    // The third argument cuts a hole in the area: with C2 excluded from B2:D4, the search moves on
    // to B3.
    const std::optional<CellRef> got = first_key_in_area(keys, range(c.a), c.b);
    // The two sides must agree on whether a key exists before either one is dereferenced.
    ASSERT_EQ(got.has_value(), c.found.has_value());
    if (got) EXPECT_EQ(got->to_a1(), c.found->to_a1());
  }
}

TEST(DataClosures, CalculatedFieldNamesStandForTheirSums) {
  const std::vector<std::string> columns = {"Region", "Sales", "Città", "Cost"};
  const std::vector<std::size_t> referenced = {3, 1, 2};  // Cost, Sales, Città
  // One resolved value field first, then one per referenced column.
  const std::vector<PivotAggregate> aggregates = {{99, {}}, {-0.0, {}}, {250, {}}, {1, CellError::Div0}};
  const auto value = [&](const char* name) {
    // The 1 is the number of value fields placed before the sums. Sales is at position 1 of the
    // referenced columns, so its sum is record 1 + 1 = 2, which is 250. Cost takes record 1, and
    // Città record 3 with its error.
    return resolve_calc_field_name(columns, referenced, aggregates, 1, name).display_text();
  };
  expect_each(value, {
      {"SALES", "250"},
      {"sales", "250"},
      {"Cost", "0"},  // -0 gives 0
      {"Città", "#DIV/0!"},
      {"CITTÀ", "0"},  // the non-ASCII letter is not folded
      {"Region", "0"},  // no formula reads it
      {"Profit", "0"},
  });
  const std::vector<PivotAggregate> huge = {{0, {}}, {INFINITY, {}}};
  // An infinite sum becomes an error value. With two records in all, Sales would need the third
  // one and falls back to 0.
  EXPECT_EQ(resolve_calc_field_name(columns, referenced, huge, 1, "Cost").display_text(), "#NUM!");
  EXPECT_EQ(resolve_calc_field_name(columns, referenced, huge, 1, "Sales").display_text(), "0");  // past the records
}

TEST(DataClosures, MonthOffsets) {
  // The pair must lie exactly the given number of months from the first year and month. From
  // January 2024, -13 goes back over two year ends to December 2022. December 2024 fails for -1
  // because the year counts too. Without a pair nothing matches, not even an offset of 0.
  expect_calls<int32_t, int32_t, std::optional<std::pair<int32_t, int32_t>>, int32_t, bool>(month_offset_matches, {
      {2024, 1, std::pair{2023, 12}, -1, true},  {2024, 12, std::pair{2025, 1}, 1, true},
      {2024, 1, std::pair{2022, 12}, -13, true}, {2024, 1, std::pair{2024, 1}, 0, true},
      {2024, 1, std::pair{2024, 12}, -1, false}, {2024, 1, std::nullopt, 0, false},
      {2024, 1, std::nullopt, -1, false},
  });
  EXPECT_EQ(invalid_reference_message(), "The reference isn't valid.");
  // The size pins the plain ASCII apostrophe; a curly one takes three bytes in UTF-8 and would
  // make it 28.
  EXPECT_EQ(invalid_reference_message().size(), 26u);
}

TEST(DataClosures, SeriesOfAReportColumn) {
  const std::vector<uint32_t> rows = {1, 2, 3, 5};
  // The offsets are added to the report's corner and counted from 0: row 2 + 1 = 3 is sheet row 4,
  // and column 1 + 1 = 2 is C. Neighbouring rows join into one range, and the gap before offset 5
  // starts a second, so the list needs parentheses.
  EXPECT_EQ(column_rows_reference("Pivot 1", 2, 1, 1, rows), "('Pivot 1'!$C$4:$C$6,'Pivot 1'!$C$8)");
  EXPECT_EQ(column_rows_reference("Foglio1", 0, 0, 0, std::vector<uint32_t>{4}), "Foglio1!$A$5");
  EXPECT_EQ(column_rows_reference("Foglio1", 0, 0, 0, {}), std::nullopt);
  // Adding 1 to the largest row number would wrap round to 0, so the answer is no reference at
  // all.
  EXPECT_EQ(column_rows_reference("Foglio1", UINT32_MAX, 0, 0, std::vector<uint32_t>{1}), std::nullopt);

  const std::optional<Series> s =
      value_column_series("Foglio1", std::string("Foglio1!$A$2:$A$3"), 0, 0, std::vector<uint32_t>{1, 2}, 1,
                          "Sum of \"Net\"");
  ASSERT_TRUE(s);
  // The caption is stored as a quoted text with inner quotes doubled. An empty caption below still
  // gives a pair of quotes, while an empty row list gives no series.
  EXPECT_EQ(s->name, "\"Sum of \"\"Net\"\"\"");
  EXPECT_EQ(s->values, "Foglio1!$B$2:$B$3");
  EXPECT_EQ(s->categories, "Foglio1!$A$2:$A$3");
  EXPECT_FALSE(s->bubble_sizes);
  EXPECT_TRUE(s->trendlines.empty());
  EXPECT_EQ(value_column_series("Foglio1", std::nullopt, 0, 0, std::vector<uint32_t>{1}, 0, "")->name, "\"\"");
  EXPECT_FALSE(value_column_series("Foglio1", std::nullopt, 0, 0, {}, 0, "x"));
}

TEST(DataClosures, PivotValueAndFilterFields) {
  const std::vector<std::string> columns = {"Region", " Sales ", "Date"};
  const std::vector<std::string> calc = {"Sales", "Region"};
  // Turns the result into a word and an index, so one table can cover source columns, calculated
  // fields and no match.
  const auto value = [&](const char* col) -> std::string {
    PivotValue v;
    v.source_col = col;
    const auto r = resolve_value_field(columns, calc, v);
    if (!r) return "none";
    if (const auto* s = std::get_if<SourceColumnIndex>(&r->field)) return "column " + std::to_string(s->index);
    return "calc " + std::to_string(std::get<CalcFieldIndex>(r->field).index);
  };
  expect_each(value, {
      {"region", "column 0"},   // a source column before a calculated field
      {" Sales ", "column 1"},  // the header holds the same spaces
      {"  SALES\t", "calc 0"},  // trimmed only for calculated fields
      {"\u00a0Sales\u3000", "calc 0"},  // Unicode white space is trimmed too
      {"Cost", "none"},
  });

  PivotTable pivot;
  // Date is grouped by months among the rows and by years among the columns, so the answer shows
  // which list was searched first.
  pivot.rows = {PivotField{.source_col = "DATE", .date_group = PivotDateGroup::Months}};
  pivot.columns = {PivotField{.source_col = "date", .date_group = PivotDateGroup::Years},
                   PivotField{.source_col = "Region", .date_group = PivotDateGroup::None}};
  const auto filter = [&](const char* col) { return resolve_filter_field(columns, pivot, PivotFilter{.source_col = col}); };
  ASSERT_TRUE(filter("Date"));
  EXPECT_EQ(filter("Date")->column, 2u);
  EXPECT_EQ(filter("Date")->date_group, PivotDateGroup::Months);  // rows first
  // A field placed without grouping answers None, which differs from the empty value below for a
  // column that is in neither list.
  EXPECT_EQ(filter("Region")->date_group, PivotDateGroup::None);
  pivot.rows.clear();
  EXPECT_EQ(filter("Date")->date_group, PivotDateGroup::Years);
  pivot.columns.clear();
  EXPECT_EQ(filter("Date")->date_group, std::nullopt);
  // A name that is no source column gives no result at all, rather than a result without a group.
  EXPECT_FALSE(filter("Cost"));
}

}  // namespace
}  // namespace tavix
