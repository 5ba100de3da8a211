// The routines the pivot commands share with other command families: names
// quoted for references, ranges as source text, a source column's item
// labels, and the list filters; then what the pivot commands make of them.
#include <gtest/gtest.h>

#include "common/text/tests/expect_named_calls.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/pivot_shared.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/expect_each.h"

namespace tavix {
namespace {

// Each row pairs a name with the text expected back. Underscores, dots and letters beyond ASCII
// stay bare, while spaces, hyphens and an all-digit name bring quotes. Q1_2024 stays bare because
// the underscore keeps it from being a cell address, which A1 is. An empty name still gets its
// pair of quotes, and an apostrophe inside a name is doubled so that it doesn't end the quoted
// part early.
TEST(QuoteNameIfNeeded, BareOnlyWhenTheNameReadsBackAsOneSheet) {
  expect_each(quote_name_if_needed, {
      {"Sales", "Sales"},         {"Q1_2024", "Q1_2024"},   {"Net.Sales", "Net.Sales"}, {"Città", "Città"},
      {"My Sheet", "'My Sheet'"}, {"2024", "'2024'"},       {"", "''"},                 {"O'Brien", "'O''Brien'"},
      {"A-B", "'A-B'"},
      // A cell address or a boolean written bare would read as that instead.
      {"A1", "'A1'"},             {"true", "'true'"},
  });
}

TEST(QualifiedRangeText, BothCornersAbsolute) {
  EXPECT_EQ(qualified_range_text("Data", *parse_range_ref("A1:D100")), "Data!$A$1:$D$100");
  // A single cell is still written as a range, with the same corner on both sides of the colon.
  EXPECT_EQ(qualified_range_text("My Data", *parse_range_ref("C3")), "'My Data'!$C$3:$C$3");
  EXPECT_EQ(qualified_range_text("X", *parse_range_ref("XFD1048576")), "X!$XFD$1048576:$XFD$1048576");
}

// Builds a source with one field named F, so a test can ask for the items of field 0 without
// filling a sheet.
PivotSourceData one_column(std::vector<Value> values, std::string format = "General") {
  PivotSourceData s;
  s.fields = {"F"};
  s.formats = {std::move(format)};
  // The count has to be read before the next line moves the vector away; afterwards its size could
  // no longer be relied on.
  s.records = values.size();
  s.columns = {std::move(values)};
  return s;
}

TEST(SourceFieldItemLabels, AscendingItemOrderWhateverTheSourceOrder) {
  Workbook wb;
  const auto f = [&](const auto& values, const auto& group, const auto& limit) {
    return source_field_item_labels(wb, one_column(values), 0, group, limit);
  };
  // Numbers sort by value, so 10 follows 3, where sorting as text would put it first. Texts that
  // differ only in case give one label in the spelling met first. In the months row, 45658 is 1
  // January 2025 and the other two serials are 1 and 2 February, so three dates in the order Feb,
  // Jan, Feb give two labels. The limit of 5 keeps the first five labels in item order.
  expect_named_calls<std::vector<Value>, PivotDateGroup, std::size_t, std::vector<std::string>>(f, {
      {"numbers by value", {Value::number(3), Value::number(10), Value::number(2)}, PivotDateGroup::None, 100,
       {"2", "3", "10"}},
      {"kinds: numbers, texts, booleans, blank last",
       {Value(), Value::boolean(true), Value::text_from_str("b"), Value::boolean(false), Value::number(5),
        Value::text_from_str("A")},
       PivotDateGroup::None, 100, {"5", "A", "b", "FALSE", "TRUE", "(blank)"}},
      {"texts differing in case are one item", {Value::text_from_str("x"), Value::text_from_str("X")},
       PivotDateGroup::None, 100, {"x"}},
      {"months in calendar order", {Value::number(45689), Value::number(45658), Value::number(45690)},
       PivotDateGroup::Months, 100, {"Jan", "Feb"}},
      {"limit", {Value::number(1), Value::number(2), Value::number(3), Value::number(4), Value::number(5),
                 Value::number(6)},
       PivotDateGroup::None, 5, {"1", "2", "3", "4", "5"}},
      {"empty column", {}, PivotDateGroup::None, 5, {}},
  });
  // The source has only field 0, so index 1 lies past the end and gives an empty list rather than
  // a failure.
  EXPECT_TRUE(source_field_item_labels(wb, one_column({Value::number(1)}), 1, PivotDateGroup::None, 5).empty());
}

TEST(SourceFieldItemLabels, StopsCollectingAfterItsCap) {
  Workbook wb;
  std::vector<Value> values;
  // Past the cap the largest numbers are never seen, so they are not listed.
  for (std::size_t i = 0; i < kSourceItemListCap + 10; ++i) values.push_back(Value::number(double(i)));
  // The limit passed equals the number of values, so the limit can't be what shortens the list;
  // only the cap can.
  const auto labels = source_field_item_labels(wb, one_column(values), 0, PivotDateGroup::None, kSourceItemListCap + 10);
  // The values count up from 0, so a list of cap + 1 labels ends with the cap itself. The size is
  // asserted first because back() on an empty vector is undefined.
  ASSERT_EQ(labels.size(), kSourceItemListCap + 1);
  EXPECT_EQ(labels.back(), std::to_string(kSourceItemListCap));
}

TEST(ListFilters, NamesCompareWithoutAsciiCaseAndWholly) {
  std::vector<std::string> items{"NORTH", "North-East", "south", "Süd"};
  // North removes NORTH but not North-East, since the whole name must match. SÜD leaves Süd in
  // place because only ASCII letters are folded, and Ü and ü differ.
  remove_listed_names(items, {"North", "SOUTH", "SÜD"});
  EXPECT_EQ(items, (std::vector<std::string>{"North-East", "Süd"}));

  std::vector<PivotValue> values{{"Sales"}, {"Cost"}, {"SALES"}};
  remove_value_fields_of(values, "sales");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].source_col, "Cost");

  using Labels = std::optional<std::vector<std::string>>;
  // Two entries name the same field in different case, and only the second carries a selection.
  // Each case below starts from a copy of this list, as the helpers change the list they are
  // given.
  std::vector<PivotFilter> filters{{"Region", std::nullopt}, {"region", Labels{{"East"}}}, {"City", std::nullopt}};
  auto f = filters;
  // Both the name and the missing selection count: Region goes, region stays for its selection of
  // East, and City stays because its name differs.
  drop_unselected_filter(f, "REGION");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].source_col, "region");
  f = filters;
  // Here the selection doesn't matter, so both spellings of the field go.
  remove_filters_of(f, "Region");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].source_col, "City");

  std::vector<std::string> dropped{"before"};
  f = filters;
  // Names taken out are appended to the caller's list in filter order and in the filter's own
  // spelling, so what was already there stays in front. City is kept because CITY matches it
  // without regard to case.
  keep_fields_present(f, {"CITY", "Sales"}, dropped);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(dropped, (std::vector<std::string>{"before", "Region", "region"}));
}

TEST(ListFilters, RangesInsideAndTouching) {
  auto r = [](std::string_view a1) { return *parse_range_ref(a1); };
  std::vector<RangeRef> ranges{r("B2:C3"), r("B2:D3"), r("A1:A1"), r("D4:E5"), r("F6")};
  auto inside = ranges;
  // A range goes only if it lies wholly within B2:C4. B2:C3 does; B2:D3 overlaps it but reaches
  // into column D, so it stays.
  remove_ranges_inside(inside, r("B2:C4"));
  EXPECT_EQ(inside, (std::vector<RangeRef>{r("B2:D3"), r("A1:A1"), r("D4:E5"), r("F6")}));
  auto touching = ranges;
  // Touching means sharing at least one cell with one of the listed ranges. C3 and D4 are diagonal
  // neighbours with no cell in common, which is not enough.
  remove_ranges_touching(touching, {r("C3"), r("G7:H8")});
  // D4:E5 shares only a corner with nothing listed; B2:C3 and B2:D3 hold C3.
  EXPECT_EQ(touching, (std::vector<RangeRef>{r("A1:A1"), r("D4:E5"), r("F6")}));
  touching = ranges;
  // D4:E5 shares E5 with the listed range and F6 lies inside it, so both go although neither
  // covers it.
  remove_ranges_touching(touching, {r("E5:F6")});
  EXPECT_EQ(touching, (std::vector<RangeRef>{r("B2:C3"), r("B2:D3"), r("A1:A1")}));
}

TEST(ListFilters, ObjectsNamesAndTexts) {
  // Only the middle format is given a range, so the two left empty are removed.
  std::vector<CondFormat> formats(3);
  formats[1].ranges.push_back(*parse_range_ref("A1"));
  remove_formats_without_ranges(formats);
  EXPECT_EQ(formats.size(), 1u);

  std::vector<Image> images{{1}, {2}, {1}};
  // Every picture with the id goes, not just the first match.
  remove_picture(images, 1);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].id, 2u);
  // Only the exact alternative text marks the sheet's background; several
  // background pictures all go.
  std::vector<Image> pictures(4);
  // The ids number the pictures from 1, so the checks after the removal can tell which ones are
  // left.
  for (uint32_t i = 0; i < pictures.size(); ++i) pictures[i].id = i + 1;
  pictures[0].alt = "Sheet background";
  pictures[1].alt = "sheet background";
  pictures[2].alt = "Sheet background";
  pictures[3].alt = "Sheet background ";
  // Pictures 1 and 3 match exactly. Picture 2 differs in its first letter's case and picture 4 has
  // a trailing space, so both stay.
  remove_sheet_background(pictures);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].id, 2u);
  EXPECT_EQ(pictures[1].id, 4u);

  std::vector<Shape> shapes{{7}, {8}};
  remove_shape(shapes, 8);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].id, 7u);

  std::vector<DefinedName> names{{"a", 1}, {"b", std::nullopt}, {"c", 0}, {"d", 1}};
  // Only names tied to sheet 1 go; b, tied to no sheet, and c, tied to sheet 0, stay in their
  // order.
  remove_sheet_names(names, 1);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].name, "b");
  EXPECT_EQ(names[1].name, "c");

  std::vector<std::string> texts{"a", "A", "a", "b"};
  // Unlike the field names above, texts are matched with case, so A survives.
  remove_text(texts, "a");
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "b"}));
  texts = {"a", "a", "b", "a"};
  // Only neighbouring repeats are merged, so the last a stays. A caller that needs each text once
  // has to bring equal texts together first.
  dedup_texts(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "a"}));
}

// Adds nothing to EditFixture; it gives the command tests below a suite name of their own.
class PivotSharedCommandTest : public EditFixture {
protected:
};

TEST_F(PivotSharedCommandTest, FieldSamplesAndCollapseListItemsInItemOrder) {
  fill("A1", JsonValue::array({JsonValue::array({"Region", "Qty"}), JsonValue::array({"West", 30}),
                               JsonValue::array({"east", 4}), JsonValue::array({"North", 100}),
                               JsonValue::array({"East", 4})}));
  run("insert.pivotTable", {{"source", "A1:B5"}, {"destination", "E1"}, {"rows", "Region"}, {"values", "Qty"}});
  JsonValue fields = run("pivot.fields");
  // The rows for east and East form one item, shown in the spelling that comes first in the
  // source.
  EXPECT_EQ(fields["fields"][0]["samples"], JsonValue::array({"east", "North", "West"}));
  // The labels are texts, but their order is that of the numbers: as texts, 100 would come before
  // 30 and 4. The repeated 4 is listed once.
  EXPECT_EQ(fields["fields"][1]["samples"], JsonValue::array({"4", "30", "100"}));
  // With no items given, every item of the field is collapsed.
  JsonValue collapsed = run("pivot.collapse", {{"field", "Region"}});
  EXPECT_EQ(collapsed["collapsed"], JsonValue::array({"east", "North", "West"}));
  // With collapse set to false, the named item is taken out of the collapsed list, again without
  // regard to case, and the others keep their order.
  collapsed = run("pivot.collapse", {{"field", "Region"}, {"items", JsonValue::array({"NORTH"})}, {"collapse", false}});
  EXPECT_EQ(collapsed["collapsed"], JsonValue::array({"east", "West"}));
}

TEST_F(PivotSharedCommandTest, ChangeSourceListsEveryDroppedEntry) {
  fill("A1", JsonValue::array({JsonValue::array({"Region", "City", "Kind", "Sales"}),
                               JsonValue::array({"East", "Rome", "a", 10}), JsonValue::array({"West", "Turin", "b", 5})}));
  // The second source lies below the first, past an empty row, and has neither Region nor Kind.
  // Its CITY header differs in case from the field already in use.
  fill("A5", JsonValue::array({JsonValue::array({"CITY", "Sales"}), JsonValue::array({"Rome", 3})}));
  run("insert.pivotTable", {{"source", "A1:D3"},
                            {"destination", "H1"},
                            {"rows", JsonValue::array({"Region", "City"})},
                            {"values", "Sales"},
                            {"filters", JsonValue::array({"Kind"})}});
  JsonValue out = run("pivot.changeSource", {{"source", "A5:B6"}});
  // The dropped row field is listed before the dropped filter. City and Sales are found in the new
  // source, so they are not reported.
  EXPECT_EQ(out["dropped"], JsonValue::array({"Region", "Kind"}));
  const PivotTable& p = sheet().pivots[0];
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_EQ(p.rows[0].source_col, "City");  // kept as it was written
  EXPECT_TRUE(p.filters.empty());
  // Running it again with the same source finds nothing left to drop and gives an empty array.
  EXPECT_EQ(run("pivot.changeSource", {{"source", "A5:B6"}})["dropped"], JsonValue::array());
}

TEST_F(PivotSharedCommandTest, SpilledCellsBlockAReportInCellOrder) {
  fill("A1", JsonValue::array({JsonValue::array({"Region", "Qty"}), JsonValue::array({"West", 30}),
                               JsonValue::array({"East", 4}), JsonValue::array({"North", 100})}));
  // Both spills reach into the report's area E3:F7 from above it: F1's
  // comes first by its anchor, E2's holds the first cell in cell order.
  type("F1", "=SEQUENCE(4)");  // F1:F4
  type("E2", "=SEQUENCE(2)");  // E2:E3
  // F1's spill covers F3 and F4 of the report's area, and E2's covers E3. Going row by row, E3
  // comes before F3, so the message names E3 although F1 is the earlier anchor and was typed
  // first.
  EXPECT_EQ(error_of("insert.pivotTable",
                     {{"source", "A1:B4"}, {"destination", "E3"}, {"rows", "Region"}, {"values", "Qty"}}),
            "There's already data in Sheet1!E3. Do you want to replace it? (Run again with replace: true to overwrite.)");
}

TEST_F(PivotSharedCommandTest, RefusalsLeaveTheWorkbookAsItWas) {
  fill("A1", JsonValue::array({JsonValue::array({"Region", "Qty"}), JsonValue::array({"West", 30}),
                               JsonValue::array({"East", 4})}));
  // A PivotTable has to exist first, so that the cases below fail on their own arguments and not
  // for want of one.
  run("insert.pivotTable", {{"source", "A1:B3"}, {"destination", "E3"}, {"rows", "Region"}, {"values", "Qty"}});
  // A null error means that the wording is left open; the command must still be refused with some
  // message. Qty is refused for collapse because it is only a value field, and A1 for the chart
  // because it lies in the source data, not in the report.
  struct Case {
    const char* command;
    const char* args;
    const char* error;
  } cases[] = {
      {"pivot.collapse", R"({"field": "Qty"})", "invalid parameters for `pivot.collapse`: `Qty` isn't in the rows or columns area"},
      {"pivot.changeSource", R"({"source": "Z9:Z8"})", nullptr},
      {"pivot.changeSource", R"({"source": "A1:B3", "pivot": "Nope"})", nullptr},
      {"insert.pivotChart", R"({"pivot": "A1"})", "invalid parameters for `insert.pivotChart`: A1 is not in a PivotTable"},
      {"insert.pivotChart", R"({"pivot": "E3", "at": "nowhere"})", nullptr},
      {"pivot.removeField", R"({"field": "City"})", "invalid parameters for `pivot.removeField`: `City` isn't in the PivotTable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    const WorkbookRef before = window().workbook;
    const std::string error = error_of(c.command, JsonValue::parse(c.args));
    EXPECT_FALSE(error.empty());
    // Comparing a std::string with a null pointer is undefined, so the null has to be caught
    // before the comparison.
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error);
    }
    // Compares pointers, not contents: a refused command must leave the very same workbook in the
    // window, not an equal copy.
    EXPECT_EQ(window().workbook.get(), before.get());
  }
}

// Only the name is passed in, so all other values checked here are the defaults a new sheet starts
// with; changing one of them fails this test.
TEST(NewSheet, ShowsGridAndHeadingsVisibleWithoutTabColour) {
  const Sheet s("Report");
  EXPECT_EQ(s.name, "Report");
  EXPECT_TRUE(s.show_gridlines);
  EXPECT_TRUE(s.show_headings);
  EXPECT_TRUE(s.show_zeros);
  EXPECT_FALSE(s.show_formulas);
  EXPECT_FALSE(s.tab_color);
  EXPECT_EQ(s.visibility, SheetVisibility::Visible);
  EXPECT_EQ(s.default_col_width, 64);
  EXPECT_EQ(s.default_row_height, 20);
  EXPECT_EQ(s.zoom, 100);
}

}  // namespace
}  // namespace tavix
