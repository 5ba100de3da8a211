// The pivot commands through execute_command: creating, arranging,
// refreshing (typed cells in the old report area come back with one undo),
// a deleted source, the catalogue, recommendations, pivot charts, and a
// pivot file LibreOffice made, refreshed here.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/pivot_commands.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/xlsx/pivot/tests/libreoffice_pivot.h"
#include "sheet/xlsx/xlsx_reader.h"

namespace tavix {
namespace {

// Runs the pivot commands against a small sales table and checks three things: the cells a report
// writes, the pivot settings kept in the workbook, and the exact error texts. A test fills the
// source first, inserts a pivot over it, then changes it command by command, so later expectations
// build on earlier steps. The derived fixture further down places its pivot at E1 beside the
// source and offers short views of its fields, captions and filters. Its table-driven tests open a
// new window before building again, because two reports cannot share E1. Refused commands are also
// checked for leaving the state as it was.
class PivotCommandTest : public EditFixture {
protected:
  // Five records under one header row. Most totals in the tests follow from them: East is 10 + 20
  // + 1 = 31, West is 5 + 7 = 12, and the grand total is 43.
  void sales() {
    fill("A1", JsonValue::array({JsonValue::array({"Region", "City", "Sales"}), JsonValue::array({"East", "Rome", 10}),
                                 JsonValue::array({"East", "Milan", 20}), JsonValue::array({"West", "Turin", 5}),
                                 JsonValue::array({"West", "Rome", 7}), JsonValue::array({"East", "Rome", 1})}));
  }
  // Reads the displayed text on a sheet given by index, so a test can look at a sheet whether or
  // not it is active. The parsed reference is used without a check, so the address must be a valid
  // cell.
  std::string at(std::size_t s, std::string_view a1) {
    auto c = parse_cell_ref(a1);
    return cell_display_text(*window().workbook, sheet(s), c->row, c->col);
  }
};

TEST_F(PivotCommandTest, CatalogueHoldsTheFamilyInOrder) {
  const std::vector<CommandRecord> records = pivot_catalog();
  const std::vector<std::string_view> ids = {
      "insert.pivotTable", "insert.recommendedPivotTables", "table.summarizePivot", "pivot.calculatedField",
      "insert.pivotChart", "pivot.fields", "pivot.fieldList", "pivot.list", "pivot.addField", "pivot.removeField",
      "pivot.moveField", "pivot.valueSettings", "pivot.filter", "pivot.sort", "pivot.group", "pivot.collapse",
      "pivot.layout", "pivot.grandTotals", "pivot.subtotals", "pivot.reportLayout", "pivot.style", "pivot.refresh",
      "data.refreshAll", "pivot.changeSource", "pivot.delete"};
  // Stops the test on a different count, since the loop below uses the same index in both lists.
  ASSERT_EQ(records.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    EXPECT_EQ(records[i].id, ids[i]);
    // The three queries change nothing, so they are neither recorded nor undoable; the other
    // commands in the list must be both.
    const bool query = ids[i] == "pivot.fields" || ids[i] == "pivot.fieldList" || ids[i] == "pivot.list";
    EXPECT_EQ(records[i].recordable, !query);
    EXPECT_EQ(records[i].undoable, !query);
  }
  EXPECT_EQ(find_command("pivot.refresh")->shortcut, std::optional<std::string_view>("Alt+F5"));
  // Both ids run the same handler, so a change to how the layout command reads its parameters also
  // reaches the style command.
  EXPECT_EQ(find_command("pivot.style")->handler, find_command("pivot.layout")->handler);
}

TEST_F(PivotCommandTest, InsertOnANewSheetThenArrange) {
  sales();
  // Without a destination the report goes to A3 of a new sheet. Header, East, West and grand total
  // make four rows, hence A3:B6, and the relative source comes back absolute and with its sheet
  // name.
  JsonValue made = run("insert.pivotTable",
                       {{"source", "A1:C6"}, {"rows", JsonValue::array({"Region"})}, {"values", "Sales"}});
  EXPECT_EQ(made["sheet"], "Sheet2");
  EXPECT_EQ(made["anchor"], "A3");
  EXPECT_EQ(made["source"], "Sheet1!$A$1:$C$6");
  EXPECT_EQ(made["range"], "A3:B6");
  ASSERT_EQ(window().workbook->sheets.size(), 2u);
  EXPECT_EQ(window().workbook->active_sheet, 0u);  // the new sheet comes before the old one
  EXPECT_EQ(sheet(0).name, "Sheet2");
  expect_each([&](const char* a) { return at(0, a); }, {
      {"A3", "Row Labels"},
      {"B3", "Sum of Sales"},
      {"A4", "East"},
      {"B4", "31"},
      {"A6", "Grand Total"},
      {"B6", "43"},
  });

  // The field is found in any letter case. A column field adds a second header row, so B4 now
  // holds the first city in ascending order, Milan, ahead of Rome and Turin.
  run("pivot.addField", {{"field", "city"}, {"area", "columns"}});
  EXPECT_EQ(at(0, "B4"), "Milan");
  // City joins the rows after Region. The tabular layout then gives each row field its own column,
  // so A3 is headed Region and B4 shows the first city under East.
  run("pivot.moveField", {{"field", "City"}, {"from", "columns"}, {"to", "rows"}});
  run("pivot.layout", {{"layout", "tabular"}});
  EXPECT_EQ(at(0, "A3"), "Region");
  EXPECT_EQ(at(0, "B4"), "Milan");
  // The value field is addressed by its caption. That caption was automatic, so it changes
  // together with the function, and the two row field columns push it to C3.
  run("pivot.valueSettings", {{"field", "Sum of Sales"}, {"func", "avg"}});
  EXPECT_EQ(at(0, "C3"), "Average of Sales");
  run("pivot.sort", {{"field", "Region"}, {"order", "desc"}});
  EXPECT_EQ(at(0, "A4"), "West");
  JsonValue fields = run("pivot.fields");
  // Counts the data rows of the source without its header.
  EXPECT_EQ(fields["records"], 5);
  EXPECT_EQ(fields["fields"][0]["areas"], JsonValue::array({"rows"}));
  const JsonValue listed = run("pivot.list");
  EXPECT_EQ(listed.size(), 1u);
  // The list names each setting by its command word.
  EXPECT_EQ(listed[0]["layout"], "tabular");
  EXPECT_EQ(listed[0]["rows"][0]["field"], "Region");
  EXPECT_EQ(listed[0]["rows"][0]["sort"], "desc");
  EXPECT_EQ(listed[0]["rows"][0]["group"], "none");
  // The function was given as "avg" but is listed as "average": a short form is accepted on input
  // and one fixed word comes back.
  EXPECT_EQ(listed[0]["values"][0]["func"], "average");
  EXPECT_EQ(listed[0]["values"][0]["showAs"], "normal");

  EXPECT_EQ(error_of("pivot.addField", {{"field", "Nope"}, {"area", "rows"}}),
            "invalid parameters for `pivot.addField`: no field `Nope` in the source data");
  EXPECT_EQ(error_of("pivot.addField", {{"field", "City"}, {"area", "page"}}),
            "invalid parameters for `pivot.addField`: unknown area `page` (rows|columns|values|filters)");
  // A value that names no pivot is reported against the `pivot` parameter, not against the command
  // as in the two errors above.
  EXPECT_EQ(error_of("pivot.refresh", {{"pivot", 7.5}}), "invalid parameters for `pivot`: no PivotTable `7.5`");
}

TEST_F(PivotCommandTest, RefreshOverwritesTypedCellsAndOneUndoBringsThemBack) {
  sales();
  // The report takes E1:F4, right beside its source on the same sheet, so both can be edited
  // without changing sheets. A single field may be given as plain text instead of a list.
  run("insert.pivotTable", {{"source", "A1:C6"}, {"destination", "E1"}, {"rows", "Region"}, {"values", "Sales"}});
  EXPECT_EQ(shown("F2"), "31");
  type("F2", "typed by hand");
  // East becomes 100 + 20 + 1 = 121, which tells a recomputed cell from the old 31 and from the
  // typed text.
  type("C2", "100");  // the source changes
  run("pivot.refresh");
  EXPECT_EQ(shown("F2"), "121");
  // The refresh is one undo step and the typed source cell another, so this undo restores the text
  // in F2 and keeps 100 in C2.
  run("edit.undo");
  EXPECT_EQ(shown("F2"), "typed by hand");
  EXPECT_EQ(shown("C2"), "100");

  // Cells outside the old report block a report that grows, unless replace.
  run("pivot.refresh");
  // With North added the report has a header, three regions and a total, E1:E5, and ends just
  // above this cell. South adds one more row, which lands on E6.
  type("E6", "blocks");
  fill("A7", JsonValue::array({JsonValue::array({"North", "Bari", 3})}));
  run("pivot.changeSource", {{"source", "A1:C7"}});
  EXPECT_EQ(shown("E3"), "North");
  fill("A8", JsonValue::array({JsonValue::array({"South", "Bari", 4})}));
  EXPECT_EQ(error_of("pivot.changeSource", {{"source", "A1:C8"}}),
            "There's already data in Sheet1!E6. Do you want to replace it? (Run again with replace: true to overwrite.)");
  // The refused command must not have written part of the report before it found the occupied
  // cell.
  EXPECT_EQ(shown("E6"), "blocks");
  run("pivot.changeSource", {{"source", "A1:C8"}, {"replace", true}});
  EXPECT_EQ(shown("E6"), "Grand Total");
}

TEST_F(PivotCommandTest, PlacementRefusesWhatTheReportMustNotCover) {
  sales();
  struct Case {
    std::string destination;
    std::string error;  // empty: placed
  };
  // The report is two columns wide and four rows tall. From A1048574 it would end at row 1048577,
  // one past the last row, and from XFD1 it would need one column too many. B3 lies inside A1:C6.
  // One case succeeds, and its report stays in the workbook for the checks after the loop.
  const std::vector<Case> cases = {
      {"B3", "The PivotTable report can't overlap its source data. Choose a different location."},
      {"XFC1", ""},  // two columns wide, the right edge on the last column
      {"XFD1", "The PivotTable report will not fit on the sheet. Choose a different location."},
      {"A1048574", "The PivotTable report will not fit on the sheet. Choose a different location."},
      {"Nosheet!A1", "invalid parameters for `insert.pivotTable`: no sheet named `Nosheet`"},
      {"Sheet1!xyz", "invalid parameters for `insert.pivotTable`: not a cell: `Sheet1!xyz`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    // Calls the command directly because a case may succeed or fail, and the result is needed
    // either way.
    CommandResult r = execute_command(state, "insert.pivotTable",
                                      {{"source", "Sheet1!A1:C6"}, {"destination", c.destination}, {"rows", "Region"},
                                       {"values", "Sales"}});
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << r.error();
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.error);
    }
  }
  // A second report may not overlap the first one's cells.
  EXPECT_EQ(error_of("insert.pivotTable", {{"source", "Sheet1!A1:C6"}, {"destination", "XFC3"}, {"rows", "City"}}),
            "A PivotTable report cannot overlap another PivotTable report.");
  // The report placed in the loop got the name PivotTable1 by itself, so this also shows that
  // names are compared without regard to letter case.
  EXPECT_EQ(error_of("insert.pivotTable", {{"source", "A1:C6"}, {"name", "pivottable1"}}),
            "A PivotTable with that name already exists.");
}

TEST_F(PivotCommandTest, ADeletedSourceReportsAndKeepsTheOldCells) {
  run("home.insertSheet", {{"name", "Data"}});
  fill("A1", JsonValue::array({JsonValue::array({"K", "V"}), JsonValue::array({"a", 1}), JsonValue::array({"b", 2})}));
  // The source has no sheet name, so it is read from the active sheet, Data, while the report goes
  // to the other sheet. Items a and b take rows 2 and 3, and B4 holds the total, 1 + 2 = 3.
  run("insert.pivotTable", {{"source", "A1:B3"}, {"destination", "Sheet1!A1"}, {"rows", "K"}, {"values", "V"}});
  const std::size_t pivot_sheet = *window().workbook->sheet_index("Sheet1");
  EXPECT_EQ(at(pivot_sheet, "B4"), "3");
  run("home.deleteSheet", {{"sheet", "Data"}});
  // Looked up again because deleting a sheet can shift the index of those after it.
  const std::size_t now = *window().workbook->sheet_index("Sheet1");
  run("sheet.activate", {{"sheet", "Sheet1"}});
  EXPECT_EQ(error_of("pivot.refresh"), "The reference isn't valid.");
  EXPECT_EQ(at(now, "B4"), "3");
  // Refreshing everything does not fail as a command when one pivot cannot be read. It counts what
  // worked and lists the failure, and the old cells stay.
  JsonValue all = run("data.refreshAll");
  EXPECT_EQ(all["refreshed"], 0);
  EXPECT_EQ(all["errors"][0]["error"], "The reference isn't valid.");
  EXPECT_EQ(at(now, "B4"), "3");
  // Its current source no longer reads, so it cannot be given a new one
  // (even a readable one): nothing changes.
  fill("E1", JsonValue::array({JsonValue::array({"K", "V"}), JsonValue::array({"c", 5})}));
  // Kept for comparing pointers: if the window still holds the same workbook after the refusal,
  // the command put no changed copy in its place.
  const WorkbookRef before = window().workbook;
  EXPECT_EQ(error_of("pivot.changeSource", {{"source", "E1:F2"}}), "The reference isn't valid.");
  EXPECT_EQ(window().workbook.get(), before.get());
  EXPECT_EQ(at(now, "B4"), "3");
  // It can still be deleted, which answers an empty object.
  EXPECT_EQ(run("pivot.delete"), JsonValue::object());
  EXPECT_TRUE(sheet(now).pivots.empty());
}

TEST_F(PivotCommandTest, RecommendationsChartsAndDelete) {
  sales();
  // Without `apply` the command returns suggestions to choose from; with an index it builds that
  // one and reports which it was.
  JsonValue list = run("insert.recommendedPivotTables", {{"source", "A1:C6"}});
  ASSERT_GE(list["suggestions"].size(), 2u);
  EXPECT_EQ(list["suggestions"][0]["title"], "Sum of Sales by Region");
  EXPECT_EQ(list["suggestions"][1]["title"], "Sum of Sales by Region and City");
  EXPECT_EQ(error_of("insert.recommendedPivotTables", {{"source", "A1:C6"}, {"apply", 9}}),
            "invalid parameters for `insert.recommendedPivotTables`: no suggestion with that index");
  JsonValue made = run("insert.recommendedPivotTables", {{"source", "A1:C6"}, {"apply", 0}, {"destination", "H1"}});
  EXPECT_EQ(made["suggestion"]["index"], 0);
  // Finds the pivot without being told which one. The chart is bound by sheet and pivot name, the
  // text a later refresh uses to find its charts.
  JsonValue chart = run("insert.pivotChart");
  EXPECT_EQ(chart["pivot"], "Sheet1!PivotTable1");
  EXPECT_EQ(chart["series"], 1);
  ASSERT_EQ(sheet().charts.size(), 1u);
  // The report takes H1:I4. The header in I1 and the grand total in I4 are left out, so the series
  // covers East and West.
  EXPECT_EQ(sheet().charts[0].series[0].values, "Sheet1!$I$2:$I$3");
  // A refresh rebuilds the bound chart's series.
  fill("A7", JsonValue::array({JsonValue::array({"North", "Bari", 3})}));
  // North adds an item row, so the series grows to row 4 while the total moves down to row 5.
  run("pivot.changeSource", {{"source", "A1:C7"}});
  EXPECT_EQ(sheet().charts[0].series[0].values, "Sheet1!$I$2:$I$4");
  // Deleting the pivot clears its cells and unties the chart, but the chart itself stays on the
  // sheet.
  run("pivot.delete");
  EXPECT_TRUE(sheet().pivots.empty());
  EXPECT_FALSE(sheet().charts[0].pivot.has_value());
  EXPECT_EQ(shown("H1"), "");
}

TEST_F(PivotCommandTest, CalculatedAndValueFieldBoundsOnBothSides) {
  sales();
  run("insert.pivotTable", {{"source", "A1:C6"}, {"destination", "E1"}, {"rows", "Region"}});
  // The pivot has a row field but no value field yet, so there is nothing to plot.
  EXPECT_EQ(error_of("insert.pivotChart"),
            "Add a field to the Values area and one to Rows or Columns before creating a PivotChart.");
  // Passing false for `values` defines the field without summarising it. This fills the limit for
  // calculated fields and leaves the values area empty for the second limit below.
  for (int i = 0; i < 256; ++i) {
    run("pivot.calculatedField", {{"name", "C" + std::to_string(i)}, {"formula", "=Sales*2"}, {"values", false}});
  }
  // The undo depth is noted so that the refused command can be shown to add no step.
  const std::size_t undo = window().undo.size();
  EXPECT_EQ(error_of("pivot.calculatedField", {{"name", "C256"}, {"formula", "=Sales"}, {"values", false}}),
            "A PivotTable can have at most 256 calculated fields.");
  EXPECT_EQ(window().undo.size(), undo);
  // At the limit an existing one can still be changed.
  run("pivot.calculatedField", {{"name", "c0"}, {"formula", "=Sales*3"}, {"values", false}});
  EXPECT_EQ(sheet().pivots[0].calculated_fields.size(), 256u);
  EXPECT_EQ(sheet().pivots[0].calculated_fields[0].formula, "=Sales*3");

  // The same source field may be summarised many times, so one field is enough to fill the values
  // area.
  for (int i = 0; i < 256; ++i) run("pivot.addField", {{"field", "Sales"}, {"area", "values"}});
  EXPECT_EQ(sheet().pivots[0].values.size(), 256u);
  EXPECT_EQ(error_of("pivot.addField", {{"field", "Sales"}, {"area", "values"}}),
            "A PivotTable can have at most 256 value fields.");
  EXPECT_EQ(sheet().pivots[0].values.size(), 256u);
}

TEST_F(PivotCommandTest, CalculatedFieldsThroughTheCommand) {
  sales();
  run("insert.pivotTable", {{"source", "A1:C6"}, {"destination", "E1"}, {"rows", "Region"}});
  // Without `values` set to false the new field also goes into the values area. For East it gives
  // 31 * 0.1 = 3.1.
  JsonValue r = run("pivot.calculatedField", {{"name", "Tax"}, {"formula", "=Sales*0.1"}});
  EXPECT_EQ(r["calculatedFields"].size(), 1u);
  EXPECT_EQ(shown("F1"), "Sum of Tax");
  EXPECT_EQ(shown("F2"), "3.1");
  EXPECT_EQ(error_of("pivot.calculatedField", {{"name", "Bad"}, {"formula", "A1*2"}}),
            "invalid parameters for `pivot.calculatedField`: A calculated field can't refer to cells or tables; use "
            "field names.");
  EXPECT_EQ(error_of("pivot.addField", {{"field", "Tax"}, {"area", "rows"}}),
            "A calculated field can only be placed in the Values area.");
  // The name matches in any letter case. Deleting the calculated field also takes its value field
  // out of the report, which leaves F2 empty.
  run("pivot.calculatedField", {{"name", "tax"}, {"delete", true}});
  EXPECT_EQ(shown("F2"), "");
}

// A pivot table LibreOffice saved (Region and Date by years on the rows,
// Product on the columns, Sum and Average of Sales, a filter keeping East and
// West) opens and refreshes to the values LibreOffice wrote.
TEST_F(PivotCommandTest, LibreOfficePivotRefreshesToItsCells) {
  auto read = test::read_libreoffice_pivot();
  ASSERT_TRUE(read);
  const Workbook before = read->workbook;
  // Computes the report without writing it to the sheet, so the cells read further down are still
  // those from the file.
  auto report = compute_pivot_report(before, before.sheet(1)->pivots[0], 1);
  ASSERT_TRUE(report) << report.error();
  // Every number LibreOffice wrote in its report area is somewhere in ours.
  std::vector<double> ours, theirs;
  for (const auto& row : report->cells) {
    for (const PivotReportCell& c : row) {
      // Item labels can be numbers too, such as years. Leaving them out keeps a label from
      // matching one of the expected values by chance.
      if (c.value.is_number() && c.role != PivotCellRole::RowItem && c.role != PivotCellRole::ColumnItem) {
        ours.push_back(c.value.as_number());
      }
    }
  }
  const Sheet& lo = *before.sheet(1);
  const PivotTable& p = lo.pivots[0];
  ASSERT_TRUE(p.last_range.has_value());
  for (const CellEntry e : lo.cells.iter_range(*p.last_range)) {
    // The first two columns of the range hold the row labels, so numbers are taken from the third
    // column on.
    if (e.cell.value.is_number() && e.col > p.last_range->start.col + 1) theirs.push_back(e.cell.value.as_number());
  }
  // Without this check an empty list would let the loop below pass with nothing compared.
  ASSERT_FALSE(theirs.empty());
  // Looks for each value anywhere in the computed report, so this tests the numbers and not their
  // position. The small tolerance allows for floating-point rounding.
  for (double v : theirs) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [&](double o) { return std::abs(o - v) < 1e-9; }));
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A renamed source sheet: the pivot table's source follows the name, so a
// refresh still reads the data and a pivot chart still finds its pivot.
TEST_F(PivotCommandTest, RenamingTheSourceSheetKeepsThePivotRefreshing) {
  sales();
  // The report goes to a new sheet in front, which moves the source sheet to index 1.
  run("insert.pivotTable", {{"source", "A1:C6"}, {"rows", JsonValue::array({"Region"})}, {"values", "Sales"}});
  ASSERT_EQ(sheet(1).name, "Sheet1");
  run("sheet.rename", {{"sheet", 1}, {"name", "Sales Data"}});
  // The new name contains a space, so the stored source must put it in apostrophes to be read
  // again.
  EXPECT_EQ(sheet(0).pivots[0].source, "'Sales Data'!$A$1:$C$6");
  run("sheet.activate", {{"sheet", 1}});
  // Raises one sale from 10 to 100, so the grand total becomes 43 + 90 = 133. Reaching it needs
  // the source to be found under its new name.
  type("C2", "100");
  run("sheet.activate", {{"sheet", 0}});
  run("pivot.refresh");
  EXPECT_EQ(at(0, "B6"), "133");
  // Undoing the refresh, the typed cell and the rename gives the old name back.
  for (int i = 0; i < 3; ++i) run("edit.undo");
  EXPECT_EQ(sheet(1).name, "Sheet1");
  EXPECT_EQ(sheet(0).pivots[0].source, "Sheet1!$A$1:$C$6");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A pivot table over Region, City and Sales on the same sheet (at E1),
// built afresh for every case of a table.
class PivotArgumentTest : public PivotCommandTest {
protected:
  // Takes the areas as JSON, so a case can pass an empty array for an area it leaves empty. Needs
  // a sheet with no report at E1 yet.
  void make(JsonValue rows, JsonValue columns, JsonValue values) {
    sales();
    run("insert.pivotTable", {{"source", "A1:C6"}, {"destination", "E1"}, {"rows", std::move(rows)},
                              {"columns", std::move(columns)}, {"values", std::move(values)}});
  }
  // Looked up on each call, so a check made after a command reads the workbook that command left.
  // It throws if the sheet has no pivot.
  const PivotTable& pivot() { return sheet().pivots.at(0); }
  static std::vector<std::string> names(const std::vector<PivotField>& list) {
    std::vector<std::string> out;
    for (const PivotField& f : list) out.push_back(f.source_col);
    return out;
  }
  std::vector<std::string> captions() {
    std::vector<std::string> out;
    for (const PivotValue& v : pivot().values) out.push_back(v.name);
    return out;
  }
  // Tells a filter that keeps chosen items, "=list", from one that has no choice and shows
  // everything, "=all".
  std::vector<std::string> filtered() {
    std::vector<std::string> out;
    for (const PivotFilter& f : pivot().filters) out.push_back(f.source_col + (f.selected ? "=list" : "=all"));
    return out;
  }
  // A new blank workbook window, the active one.
  void reset() { state.new_blank_window(); }
};

using Strings = std::vector<std::string>;

// With an area, only that area's list is looked at, and the message names
// it; without one, every area gives up the field.
TEST_F(PivotArgumentTest, RemoveFieldWorksOnTheNamedAreaOnly) {
  struct Case {
    const char* name;
    JsonValue params;
    const char* error;  // nullptr: succeeds
    Strings rows, columns, values, filters;
  };
  // Two value fields summarise Sales, which brings out the matching rules. The source name removes
  // the first of them, even when no area is given, while "count of sales" matches a caption and
  // removes that one. Taking Region off the rows drops its item filter as well, whereas asking for
  // it in the filters area is refused, because an item filter does not place the field there.
  const std::vector<Case> cases{
      {"columns", {{"field", "City"}, {"area", "columns"}}, nullptr, {"Region"}, {}, {"Sum of Sales", "Count of Sales"}, {"Region=list"}},
      {"rows", {{"field", "region"}, {"area", "rows"}}, nullptr, {}, {"City"}, {"Sum of Sales", "Count of Sales"}, {}},
      {"not on rows", {{"field", "City"}, {"area", "rows"}}, "invalid parameters for `pivot.removeField`: `City` isn't in the rows area",
       {"Region"}, {"City"}, {"Sum of Sales", "Count of Sales"}, {"Region=list"}},
      {"not on columns", {{"field", "Region"}, {"area", "cols"}},
       "invalid parameters for `pivot.removeField`: `Region` isn't in the columns area", {"Region"}, {"City"},
       {"Sum of Sales", "Count of Sales"}, {"Region=list"}},
      {"first value field only", {{"field", "Sales"}, {"area", "values"}}, nullptr, {"Region"}, {"City"}, {"Count of Sales"}, {"Region=list"}},
      {"caption first", {{"field", "count of sales"}, {"area", "values"}}, nullptr, {"Region"}, {"City"}, {"Sum of Sales"}, {"Region=list"}},
      {"an item filter is not the filters area", {{"field", "Region"}, {"area", "filters"}},
       "invalid parameters for `pivot.removeField`: `Region` isn't in the filters area", {"Region"}, {"City"},
       {"Sum of Sales", "Count of Sales"}, {"Region=list"}},
      {"every area", {{"field", "Sales"}}, nullptr, {"Region"}, {"City"}, {"Count of Sales"}, {"Region=list"}},
      {"nowhere", {{"field", "Nope"}}, "invalid parameters for `pivot.removeField`: `Nope` isn't in the PivotTable", {"Region"}, {"City"},
       {"Sum of Sales", "Count of Sales"}, {"Region=list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    make(JsonValue::array({"Region"}), JsonValue::array({"City"}), JsonValue::array({"Sales"}));
    run("pivot.addField", {{"field", "Sales"}, {"area", "values"}, {"func", "count"}});
    // Gives the row field an item filter, so the cases can show when that filter survives and when
    // it goes with its field.
    run("pivot.filter", {{"field", "Region"}, {"selected", JsonValue::array({"East"})}});
    if (c.error) {
      EXPECT_EQ(error_of("pivot.removeField", c.params), c.error);
    } else {
      run("pivot.removeField", c.params);
    }
    // Checked after refusals too, where the four lists must equal the starting state.
    EXPECT_EQ(names(pivot().rows), c.rows);
    EXPECT_EQ(names(pivot().columns), c.columns);
    EXPECT_EQ(captions(), c.values);
    EXPECT_EQ(filtered(), c.filters);
  }
}

TEST_F(PivotArgumentTest, MovingTheValueBlock) {
  struct Case {
    const char* name;
    JsonValue params;
    const char* error;
    bool on_rows;
    std::optional<uint32_t> position;
  };
  // The caption of the value block, written as the UTF-8 bytes of the Greek capital sigma and the
  // word Values. The literal reuses it as a field name.
  const std::string sigma = "\xCE\xA3 Values";
  // The position counts the row fields ahead of the block. With two row fields, 1 puts it between
  // them, while 5 lies past the end and is stored as no position, meaning after them. The word
  // "values" in any letter case and a caption with blanks around it also name the block.
  const std::vector<Case> cases{
      {"between the row fields", {{"field", sigma}, {"from", "columns"}, {"to", "rows"}, {"position", 1}}, nullptr, true, 1},
      {"past the row fields", {{"field", sigma}, {"from", "columns"}, {"to", "rows"}, {"position", 5}}, nullptr, true, std::nullopt},
      {"the word values", {{"field", "VALUES"}, {"from", "columns"}, {"to", "rows"}, {"position", 0}}, nullptr, true, 0},
      {"from the wrong axis", {{"field", sigma}, {"from", "rows"}, {"to", "columns"}},
       "invalid parameters for `pivot.moveField`: `\xCE\xA3 Values` isn't in the rows area", false, std::nullopt},
      {"into the values area", {{"field", sigma}, {"from", "columns"}, {"to", "values"}},
       "The field you are moving cannot be placed in that PivotTable area.", false, std::nullopt},
      {"into the filters area", {{"field", " " + sigma + " "}, {"from", "columns"}, {"to", "filters"}},
       "The field you are moving cannot be placed in that PivotTable area.", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    // Two row fields are needed so that position 1 really lies between fields. The block starts on
    // the columns, as the expected state of the refused cases shows.
    make(JsonValue::array({"Region", "City"}), JsonValue::array(), JsonValue::array({"Sales"}));
    if (c.error) {
      EXPECT_EQ(error_of("pivot.moveField", c.params), c.error);
    } else {
      JsonValue out = run("pivot.moveField", c.params);
      // The reply gives the block's own caption even when the case named it by the word "VALUES".
      EXPECT_EQ(out["field"], sigma);
      EXPECT_EQ(out["to"], "rows");
    }
    EXPECT_EQ(pivot().values_on_rows, c.on_rows);
    EXPECT_EQ(pivot().values_position, c.position);
  }
}

// Reordering a row field moves the value block's position with the fields
// around it: taken out before the block, the field no longer counts ahead
// of it; put back at or before it, it counts again.
TEST_F(PivotArgumentTest, ReorderingKeepsTheValueBlockBetweenItsFields) {
  make(JsonValue::array({"Region", "City"}), JsonValue::array(), JsonValue::array({"Sales"}));
  run("pivot.moveField", {{"field", "\xCE\xA3 Values"}, {"from", "columns"}, {"to", "rows"}, {"position", 1}});
  ASSERT_EQ(pivot().values_position, std::optional<uint32_t>(1));
  // The order was Region, block, City. Region leaves from ahead of the block, so the position
  // drops from 1 to 0, and 5 is past the end, so Region lands last. A move within one area gives
  // no `to` in its reply.
  EXPECT_FALSE(run("pivot.moveField", {{"field", "Region"}, {"from", "rows"}, {"to", "rows"}, {"position", 5}}).contains("to"));
  EXPECT_EQ(names(pivot().rows), (Strings{"City", "Region"}));
  EXPECT_EQ(pivot().values_position, std::optional<uint32_t>(0));
  // Inserting at 0 puts Region ahead of the block again, so the position goes back from 0 to 1.
  run("pivot.moveField", {{"field", "Region"}, {"from", "rows"}, {"to", "rows"}, {"position", 0}});
  EXPECT_EQ(names(pivot().rows), (Strings{"Region", "City"}));
  EXPECT_EQ(pivot().values_position, std::optional<uint32_t>(1));
}

TEST_F(PivotArgumentTest, ValueSettingsArguments) {
  struct Case {
    const char* name;
    JsonValue params;
    const char* error;
    Strings captions;
  };
  // An index is used before a field name, even an unknown one. A new name is trimmed, must not be
  // blank, and must differ from the source fields and the other value fields, but may repeat the
  // field's own caption in another letter case. Changing Count to Sum would give a second "Sum of
  // Sales", so the automatic caption gets a 2. A given name takes the place of the automatic one.
  const std::vector<Case> cases{
      {"index wins over field", {{"index", 1}, {"field", "nope"}, {"func", "max"}}, nullptr, {"Sum of Sales", "Max of Sales"}},
      {"index past the end", {{"index", 2}}, "invalid parameters for `pivot.valueSettings`: no value field at that index",
       {"Sum of Sales", "Count of Sales"}},
      {"unknown field", {{"field", "nope"}}, "invalid parameters for `pivot.valueSettings`: `nope` isn't in the values area",
       {"Sum of Sales", "Count of Sales"}},
      {"neither with two", {{"func", "max"}}, "invalid parameters for `pivot.valueSettings`: pass `field` or `index`",
       {"Sum of Sales", "Count of Sales"}},
      {"blank name", {{"index", 0}, {"name", "  "}}, "The name isn't valid.", {"Sum of Sales", "Count of Sales"}},
      {"name trimmed", {{"index", 0}, {"name", "  Total  "}}, nullptr, {"Total", "Count of Sales"}},
      {"name of a source field", {{"index", 0}, {"name", "city"}}, "PivotTable field name already exists.",
       {"Sum of Sales", "Count of Sales"}},
      {"name of another value field", {{"index", 0}, {"name", " count of sales"}}, "PivotTable field name already exists.",
       {"Sum of Sales", "Count of Sales"}},
      {"own name", {{"index", 0}, {"name", "SUM OF SALES"}}, nullptr, {"SUM OF SALES", "Count of Sales"}},
      {"automatic caption follows", {{"field", "Count of Sales"}, {"func", "sum"}}, nullptr, {"Sum of Sales", "Sum of Sales2"}},
      {"name wins over the automatic caption", {{"index", 0}, {"func", "max"}, {"name", "Top"}}, nullptr, {"Top", "Count of Sales"}},
      {"a number format that is no text", {{"index", 0}, {"numberFormat", 0}},
       "invalid parameters for `pivot.valueSettings`: `numberFormat` is a format code or null", {"Sum of Sales", "Count of Sales"}},
      {"a number format too long", {{"index", 0}, {"numberFormat", std::string(256, '0')}},
       "invalid parameters for `pivot.valueSettings`: `numberFormat` is a format code or null", {"Sum of Sales", "Count of Sales"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    make(JsonValue::array({"Region"}), JsonValue::array(), JsonValue::array({"Sales"}));
    // The second value field makes a call with neither `field` nor `index` ambiguous, which is why
    // that case is refused.
    run("pivot.addField", {{"field", "Sales"}, {"area", "values"}, {"func", "count"}});
    if (c.error) {
      EXPECT_EQ(error_of("pivot.valueSettings", c.params), c.error);
    } else {
      run("pivot.valueSettings", c.params);
    }
    // A refused change must leave both captions as they were.
    EXPECT_EQ(captions(), c.captions);
  }
}

// A caption is automatic in any letter case and when numbered as
// duplicates are; any other caption stays when the function changes.
TEST_F(PivotArgumentTest, AutomaticCaptionsFollowTheFunction) {
  struct Case {
    const char* caption;
    const char* after;
  };
  // The number that marks a duplicate follows the caption directly, so "Sum of Sales2" counts as
  // automatic. With a space before the 2 it is a caption of the user's own and stays.
  const std::vector<Case> cases{
      {"sum of sales", "Average of Sales"},
      {"Sum of Sales2", "Average of Sales"},
      {"Total sales", "Total sales"},
      {"Sum of Sales 2", "Sum of Sales 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    reset();
    make(JsonValue::array({"Region"}), JsonValue::array(), JsonValue::array({"Sales"}));
    // With one value field neither `field` nor `index` is needed to say which is meant.
    run("pivot.valueSettings", {{"name", c.caption}});
    EXPECT_EQ(run("pivot.valueSettings", {{"func", "average"}})["name"], c.after);
  }
}

TEST_F(PivotArgumentTest, CalculatedFieldFormulasAndTheirErrors) {
  make(JsonValue::array({"Region"}), JsonValue::array(), JsonValue::array({"Sales"}));
  // Name and formula are trimmed, and a missing equals sign is put in front, so the stored formula
  // has one form whichever way it was typed.
  JsonValue out = run("pivot.calculatedField", {{"name", " Tax "}, {"formula", " Sales*0.1 "}});
  EXPECT_EQ(out["name"], "Tax");
  EXPECT_EQ(out["formula"], "=Sales*0.1");
  EXPECT_EQ(pivot().calculated_fields.at(0).formula, "=Sales*0.1");
  EXPECT_EQ(captions(), (Strings{"Sum of Sales", "Sum of Tax"}));
  const WorkbookRef before = window().workbook;
  EXPECT_EQ(error_of("pivot.calculatedField", {{"name", "X"}, {"formula", "   "}}),
            "invalid parameters for `pivot.calculatedField`: The formula is empty.");
  EXPECT_EQ(error_of("pivot.calculatedField", {{"name", "Y"}, {"formula", "=Y*2"}}),
            "invalid parameters for `pivot.calculatedField`: `Y` refers to itself through its formula");
  // One comparison covers both refusals above: neither the blank formula nor the field that refers
  // to itself replaced the workbook.
  EXPECT_EQ(window().workbook.get(), before.get());
  // A name of 255 characters of any script is accepted, 256 are not.
  std::string long_name;
  // The letter takes two bytes in UTF-8, so the name is 510 bytes long. It passes because the
  // limit counts characters, and one more letter makes 256.
  for (int i = 0; i < 255; ++i) long_name += "\xC3\xA8";
  run("pivot.calculatedField", {{"name", long_name}, {"formula", "=1"}, {"values", false}});
  EXPECT_EQ(error_of("pivot.calculatedField", {{"name", long_name + "a"}, {"formula", "=1"}}),
            "invalid parameters for `pivot.calculatedField`: `name` must be 1 to 255 characters");
  // Deleting the value field and giving the calculated field again adds
  // it to the values area; changing it when it is summarised adds none.
  run("pivot.removeField", {{"field", "Sum of Tax"}, {"area", "values"}});
  // Taking the value field out did not delete the calculated field. Giving it again changes the
  // formula of the existing one and does not put it back among the values.
  run("pivot.calculatedField", {{"name", "tax"}, {"formula", "=Sales*0.2"}});
  EXPECT_EQ(captions(), (Strings{"Sum of Sales"}));
}

TEST_F(PivotArgumentTest, CalculatedFieldWithoutANameAsksForTheDialog) {
  make(JsonValue::array({"Region"}), JsonValue::array(), JsonValue::array({"Sales"}));
  // These two take the first default names. The second is in lower case, so offering Field3 shows
  // that used names are skipped whatever their letter case.
  run("pivot.calculatedField", {{"name", "Field1"}, {"formula", "=1"}, {"values", false}});
  run("pivot.calculatedField", {{"name", "field2"}, {"formula", "=2"}, {"values", false}});
  // Emptied first so that the count below covers the next command alone.
  state.ui_requests.clear();
  const WorkbookRef before = window().workbook;
  // Without a name the command changes no workbook and returns null. It leaves a request for the
  // dialog with the pivot, the next free name and a starting formula.
  EXPECT_EQ(run("pivot.calculatedField"), JsonValue());
  EXPECT_EQ(window().workbook.get(), before.get());
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].name, "pivotCalculatedField");
  EXPECT_EQ(state.ui_requests[0].args,
            (JsonValue{{"pivot", pivot().name}, {"name", "Field3"}, {"formula", "= 0"}}));
}

TEST_F(PivotArgumentTest, FilterSortGroupAndCollapseArguments) {
  struct Case {
    const char* name;
    const char* command;
    JsonValue params;
    const char* error;
  };
  JsonValue many = JsonValue::array();
  // One label more than 100,000. The labels are equal, so the refusal goes by the length of the
  // list and not by the number of different items.
  for (int i = 0; i < 100001; ++i) many.push_back("x");
  // The order "Up" is echoed as `up`, since words are compared in lower case. City is text and
  // lies in no area, so there is nothing to group, while an unknown field is refused by name
  // first.
  const std::vector<Case> refusals{
      {"empty selection", "pivot.filter", {{"field", "Region"}, {"selected", JsonValue::array()}},
       "You must select at least one item."},
      {"selection of a number", "pivot.filter", {{"field", "Region"}, {"selected", 5}},
       "invalid parameters for `pivot.filter`: `selected` is a list of item labels or null"},
      {"too many items", "pivot.filter", {{"field", "Region"}, {"selected", many}},
       "invalid parameters for `pivot.filter`: too many items"},
      {"unknown order", "pivot.sort", {{"field", "Region"}, {"order", "Up"}},
       "invalid parameters for `pivot.sort`: unknown order `up` (asc|desc|none)"},
      {"group a text field in no area", "pivot.group", {{"field", "City"}}, "Cannot group that selection."},
      {"group a field not in the source", "pivot.group", {{"field", "Nope"}, {"by", "years"}},
       "invalid parameters for `pivot.group`: no field `Nope` in the source data"},
      {"style too long", "pivot.layout", {{"style", std::string(65, 's')}},
       "invalid parameters for `pivot.layout`: style name too long"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    reset();
    // Built again for each case, so a refusal is tested on an untouched pivot.
    make(JsonValue::array({"Region"}), JsonValue::array(), JsonValue::array({"Sales"}));
    EXPECT_EQ(error_of(c.command, c.params), c.error);
  }

  reset();
  make(JsonValue::array({"Region"}), JsonValue::array(), JsonValue::array({"Sales"}));
  // The order has several accepted words in any letter case: "a-z" and "ascending" both give the
  // ascending sort, and "manual" means no sort.
  const std::vector<std::pair<const char*, PivotSort>> orders{
      {"a-z", PivotSort::Asc}, {"Z-A", PivotSort::Desc}, {"manual", PivotSort::None}, {"ascending", PivotSort::Asc}};
  for (const auto& [word, sort] : orders) {
    run("pivot.sort", {{"field", "Region"}, {"order", word}});
    EXPECT_EQ(pivot().rows.at(0).sort, sort) << word;
  }
  // Showing every item of a row field drops its entry; of a field with no
  // entry, adds none; of a report filter, keeps it showing all.
  run("pivot.filter", {{"field", "Region"}, {"selected", "East"}});
  EXPECT_EQ(filtered(), (Strings{"Region=list"}));
  run("pivot.filter", {{"field", "region"}, {"selected", nullptr}});
  EXPECT_EQ(filtered(), Strings{});
  // Leaving out `selected` means the same as null, that is, show every item.
  run("pivot.filter", {{"field", "City"}});
  EXPECT_EQ(filtered(), Strings{});
  run("pivot.addField", {{"field", "City"}, {"area", "filters"}});
  // Items are kept as label texts, so null turns into the label of blank cells and the number 3
  // into "3".
  run("pivot.filter", {{"field", "City"}, {"selected", JsonValue::array({"Rome", nullptr, 3})}});
  EXPECT_EQ(pivot().filters.at(0).selected, (std::optional<Strings>(Strings{"Rome", "(blank)", "3"})));
  run("pivot.filter", {{"field", "City"}, {"selected", nullptr}});
  EXPECT_EQ(filtered(), (Strings{"City=all"}));
  // Only the texts of `items` are labels.
  EXPECT_EQ(run("pivot.collapse", {{"field", "Region"}, {"items", JsonValue::array({"East", 5, "east"})}})["collapsed"],
            JsonValue::array({"East"}));
}

TEST_F(PivotArgumentTest, UngroupingEmptiesTheCollapsedItems) {
  // The two numbers are day serials 400 days apart, more than a year, so grouping by years must
  // give two items.
  fill("A1", JsonValue::array({JsonValue::array({"When", "Sales"}), JsonValue::array({45000, 1}),
                               JsonValue::array({45400, 2})}));
  run("insert.pivotTable", {{"source", "A1:B3"}, {"destination", "E1"}, {"rows", "When"}, {"values", "Sales"}});
  run("pivot.group", {{"field", "When"}, {"by", "years"}});
  // Without `items` this collapses the items of the field. The check that follows makes sure there
  // is something for the ungrouping to clear.
  run("pivot.collapse", {{"field", "When"}});
  ASSERT_FALSE(pivot().rows.at(0).collapsed_items.empty());
  run("pivot.group", {{"field", "When"}, {"by", "Ungroup"}});
  EXPECT_EQ(pivot().rows.at(0).date_group, PivotDateGroup::None);
  EXPECT_TRUE(pivot().rows.at(0).collapsed_items.empty());
  run("pivot.collapse", {{"field", "When"}});
  // Going from no grouping to months clears the list as well, since labels kept from before would
  // not name the new items.
  run("pivot.group", {{"field", "When"}, {"by", "months"}});
  EXPECT_TRUE(pivot().rows.at(0).collapsed_items.empty());
}

TEST_F(PivotArgumentTest, LayoutKeepsOrSetsWhereSubtotalsGo) {
  make(JsonValue::array({"Region", "City"}), JsonValue::array(), JsonValue::array({"Sales"}));
  struct Step {
    JsonValue params;
    bool subtotals, top;
  };
  // The steps run on one pivot, so each starts from what the last one left. Tabular layout moves
  // subtotals to the bottom unless the same call says where they go. Turning them off with false
  // or "off" keeps the stored place, and true brings them back there, which is why the last step
  // gives the bottom again.
  const std::vector<Step> steps{
      {{{"subtotals", "top"}}, true, true},
      {{{"layout", "TABULAR"}}, true, false},
      {{{"subtotals", "top"}, {"layout", "tabular"}}, true, true},
      {{{"subtotals", false}}, false, true},
      {{{"subtotals", true}}, true, true},
      {{{"subtotals", "bottom"}}, true, false},
      {{{"subtotals", "off"}}, false, false},
      {{{"subtotals", true}}, true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.params.dump());
    run("pivot.layout", s.params);
    EXPECT_EQ(pivot().subtotals, s.subtotals);
    EXPECT_EQ(pivot().subtotals_top, s.top);
  }
  // 64 characters is the longest style name accepted; the refusals above include one of 65.
  run("pivot.layout", {{"style", std::string(64, 's')}});
  EXPECT_EQ(pivot().style, std::string(64, 's'));
}

TEST_F(PivotArgumentTest, ListedFiltersSayWhetherTheyAreReportFilters) {
  make(JsonValue::array({"Region"}), JsonValue::array(), JsonValue::array({"Sales"}));
  run("pivot.filter", {{"field", "Region"}, {"selected", "East"}});
  run("pivot.addField", {{"field", "City"}, {"area", "filters"}});
  // Both kinds of filter are in one list in the order they were added. The `report` flag tells the
  // item filter of a row field from a field placed in the filters area.
  const JsonValue filters = run("pivot.list").at(0)["filters"];
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0]["field"], "Region");
  EXPECT_EQ(filters[0]["report"], false);
  EXPECT_EQ(filters[1]["field"], "City");
  EXPECT_EQ(filters[1]["report"], true);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// An item filter of a row field is not the filters area; a calculated
// field lists no samples.
TEST_F(PivotArgumentTest, FieldAreasLeaveOutItemFilters) {
  make(JsonValue::array({"Region"}), JsonValue::array(), JsonValue::array({"Sales"}));
  run("pivot.filter", {{"field", "Region"}, {"selected", "East"}});
  run("pivot.addField", {{"field", "City"}, {"area", "filters"}});
  run("pivot.calculatedField", {{"name", "Tax"}, {"formula", "=Sales*0.1"}});
  const JsonValue fields = run("pivot.fields")["fields"];
  // The three source fields come first in column order, then the calculated field, so Tax has
  // index 3.
  ASSERT_EQ(fields.size(), 4u);
  // Region has an item filter, yet rows is its single area. City, added to the filters area, is
  // listed there even though it has no chosen items.
  EXPECT_EQ(fields[0]["areas"], JsonValue::array({"rows"}));
  EXPECT_EQ(fields[1]["areas"], JsonValue::array({"filters"}));
  EXPECT_EQ(fields[2]["areas"], JsonValue::array({"values"}));
  EXPECT_EQ(fields[3]["areas"], JsonValue::array({"values"}));
  EXPECT_EQ(fields[3]["samples"], JsonValue::array());
}

}  // namespace
}  // namespace tavix
