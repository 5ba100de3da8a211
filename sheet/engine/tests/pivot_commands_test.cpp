// The pivot commands through execute_command: creating, arranging,
// refreshing (typed cells in the old report area come back with one undo),
// a deleted source, the catalogue, recommendations, pivot charts, and a
// pivot file LibreOffice made, refreshed here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sheet/engine/cmd/pivot_commands.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/xlsx/xlsx_reader.h"

namespace tavix {
namespace {

class PivotCommandTest : public EditFixture {
protected:
  void fill(std::string_view at, JsonValue rows) { run("range.setValues", {{"range", at}, {"values", rows}}); }
  void sales() {
    fill("A1", JsonValue::array({JsonValue::array({"Region", "City", "Sales"}), JsonValue::array({"East", "Rome", 10}),
                                 JsonValue::array({"East", "Milan", 20}), JsonValue::array({"West", "Turin", 5}),
                                 JsonValue::array({"West", "Rome", 7}), JsonValue::array({"East", "Rome", 1})}));
  }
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
  ASSERT_EQ(records.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    EXPECT_EQ(records[i].id, ids[i]);
    const bool query = ids[i] == "pivot.fields" || ids[i] == "pivot.fieldList" || ids[i] == "pivot.list";
    EXPECT_EQ(records[i].recordable, !query);
    EXPECT_EQ(records[i].undoable, !query);
  }
  EXPECT_EQ(find_command("pivot.refresh")->shortcut, std::optional<std::string_view>("Alt+F5"));
  EXPECT_EQ(find_command("pivot.style")->handler, find_command("pivot.layout")->handler);
}

TEST_F(PivotCommandTest, InsertOnANewSheetThenArrange) {
  sales();
  JsonValue made = run("insert.pivotTable",
                       {{"source", "A1:C6"}, {"rows", JsonValue::array({"Region"})}, {"values", "Sales"}});
  EXPECT_EQ(made["sheet"], "Sheet2");
  EXPECT_EQ(made["anchor"], "A3");
  EXPECT_EQ(made["source"], "Sheet1!$A$1:$C$6");
  EXPECT_EQ(made["range"], "A3:B6");
  ASSERT_EQ(window().workbook->sheets.size(), 2u);
  EXPECT_EQ(window().workbook->active_sheet, 0u);  // the new sheet comes before the old one
  EXPECT_EQ(sheet(0).name, "Sheet2");
  EXPECT_EQ(at(0, "A3"), "Row Labels");
  EXPECT_EQ(at(0, "B3"), "Sum of Sales");
  EXPECT_EQ(at(0, "A4"), "East");
  EXPECT_EQ(at(0, "B4"), "31");
  EXPECT_EQ(at(0, "A6"), "Grand Total");
  EXPECT_EQ(at(0, "B6"), "43");

  run("pivot.addField", {{"field", "city"}, {"area", "columns"}});
  EXPECT_EQ(at(0, "B4"), "Milan");
  run("pivot.moveField", {{"field", "City"}, {"from", "columns"}, {"to", "rows"}});
  run("pivot.layout", {{"layout", "tabular"}});
  EXPECT_EQ(at(0, "A3"), "Region");
  EXPECT_EQ(at(0, "B4"), "Milan");
  run("pivot.valueSettings", {{"field", "Sum of Sales"}, {"func", "avg"}});
  EXPECT_EQ(at(0, "C3"), "Average of Sales");
  run("pivot.sort", {{"field", "Region"}, {"order", "desc"}});
  EXPECT_EQ(at(0, "A4"), "West");
  JsonValue fields = run("pivot.fields");
  EXPECT_EQ(fields["records"], 5);
  EXPECT_EQ(fields["fields"][0]["areas"], JsonValue::array({"rows"}));
  EXPECT_EQ(run("pivot.list").size(), 1u);

  EXPECT_EQ(error_of("pivot.addField", {{"field", "Nope"}, {"area", "rows"}}),
            "invalid parameters for `pivot.addField`: no field `Nope` in the source data");
  EXPECT_EQ(error_of("pivot.addField", {{"field", "City"}, {"area", "page"}}),
            "invalid parameters for `pivot.addField`: unknown area `page` (rows|columns|values|filters)");
  EXPECT_EQ(error_of("pivot.refresh", {{"pivot", 7.5}}), "invalid parameters for `pivot`: no PivotTable `7.5`");
}

TEST_F(PivotCommandTest, RefreshOverwritesTypedCellsAndOneUndoBringsThemBack) {
  sales();
  run("insert.pivotTable", {{"source", "A1:C6"}, {"destination", "E1"}, {"rows", "Region"}, {"values", "Sales"}});
  EXPECT_EQ(shown("F2"), "31");
  type("F2", "typed by hand");
  type("C2", "100");  // the source changes
  run("pivot.refresh");
  EXPECT_EQ(shown("F2"), "121");
  run("edit.undo");
  EXPECT_EQ(shown("F2"), "typed by hand");
  EXPECT_EQ(shown("C2"), "100");

  // Cells outside the old report block a report that grows, unless replace.
  run("pivot.refresh");
  type("E6", "blocks");
  fill("A7", JsonValue::array({JsonValue::array({"North", "Bari", 3})}));
  run("pivot.changeSource", {{"source", "A1:C7"}});
  EXPECT_EQ(shown("E3"), "North");
  fill("A8", JsonValue::array({JsonValue::array({"South", "Bari", 4})}));
  EXPECT_EQ(error_of("pivot.changeSource", {{"source", "A1:C8"}}),
            "There's already data in Sheet1!E6. Do you want to replace it? (Run again with replace: true to overwrite.)");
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
  EXPECT_EQ(error_of("insert.pivotTable", {{"source", "A1:C6"}, {"name", "pivottable1"}}),
            "A PivotTable with that name already exists.");
}

TEST_F(PivotCommandTest, ADeletedSourceReportsAndKeepsTheOldCells) {
  run("home.insertSheet", {{"name", "Data"}});
  fill("A1", JsonValue::array({JsonValue::array({"K", "V"}), JsonValue::array({"a", 1}), JsonValue::array({"b", 2})}));
  run("insert.pivotTable", {{"source", "A1:B3"}, {"destination", "Sheet1!A1"}, {"rows", "K"}, {"values", "V"}});
  const std::size_t pivot_sheet = *window().workbook->sheet_index("Sheet1");
  EXPECT_EQ(at(pivot_sheet, "B4"), "3");
  run("home.deleteSheet", {{"sheet", "Data"}});
  const std::size_t now = *window().workbook->sheet_index("Sheet1");
  run("sheet.activate", {{"sheet", "Sheet1"}});
  EXPECT_EQ(error_of("pivot.refresh"), "The reference isn't valid.");
  EXPECT_EQ(at(now, "B4"), "3");
  JsonValue all = run("data.refreshAll");
  EXPECT_EQ(all["refreshed"], 0);
  EXPECT_EQ(all["errors"][0]["error"], "The reference isn't valid.");
  EXPECT_EQ(at(now, "B4"), "3");
  // A new source mends it.
  fill("E1", JsonValue::array({JsonValue::array({"K", "V"}), JsonValue::array({"c", 5})}));
  run("pivot.changeSource", {{"source", "E1:F2"}});
  EXPECT_EQ(at(now, "A2"), "c");
  EXPECT_EQ(at(now, "B3"), "5");
  EXPECT_EQ(at(now, "B4"), "");
}

TEST_F(PivotCommandTest, RecommendationsChartsAndDelete) {
  sales();
  JsonValue list = run("insert.recommendedPivotTables", {{"source", "A1:C6"}});
  ASSERT_GE(list["suggestions"].size(), 2u);
  EXPECT_EQ(list["suggestions"][0]["title"], "Sum of Sales by Region");
  EXPECT_EQ(list["suggestions"][1]["title"], "Sum of Sales by Region and City");
  EXPECT_EQ(error_of("insert.recommendedPivotTables", {{"source", "A1:C6"}, {"apply", 9}}),
            "invalid parameters for `insert.recommendedPivotTables`: no suggestion with that index");
  JsonValue made = run("insert.recommendedPivotTables", {{"source", "A1:C6"}, {"apply", 0}, {"destination", "H1"}});
  EXPECT_EQ(made["suggestion"]["index"], 0);
  JsonValue chart = run("insert.pivotChart");
  EXPECT_EQ(chart["pivot"], "Sheet1!PivotTable1");
  EXPECT_EQ(chart["series"], 1);
  ASSERT_EQ(sheet().charts.size(), 1u);
  EXPECT_EQ(sheet().charts[0].series[0].values, "Sheet1!$I$2:$I$3");
  // A refresh rebuilds the bound chart's series.
  fill("A7", JsonValue::array({JsonValue::array({"North", "Bari", 3})}));
  run("pivot.changeSource", {{"source", "A1:C7"}});
  EXPECT_EQ(sheet().charts[0].series[0].values, "Sheet1!$I$2:$I$4");
  run("pivot.delete");
  EXPECT_TRUE(sheet().pivots.empty());
  EXPECT_FALSE(sheet().charts[0].pivot.has_value());
  EXPECT_EQ(shown("H1"), "");
}

TEST_F(PivotCommandTest, CalculatedAndValueFieldBoundsOnBothSides) {
  sales();
  run("insert.pivotTable", {{"source", "A1:C6"}, {"destination", "E1"}, {"rows", "Region"}});
  EXPECT_EQ(error_of("insert.pivotChart"),
            "Add a field to the Values area and one to Rows or Columns before creating a PivotChart.");
  for (int i = 0; i < 256; ++i) {
    run("pivot.calculatedField", {{"name", "C" + std::to_string(i)}, {"formula", "=Sales*2"}, {"values", false}});
  }
  const std::size_t undo = window().undo.size();
  EXPECT_EQ(error_of("pivot.calculatedField", {{"name", "C256"}, {"formula", "=Sales"}, {"values", false}}),
            "A PivotTable can have at most 256 calculated fields.");
  EXPECT_EQ(window().undo.size(), undo);
  // At the limit an existing one can still be changed.
  run("pivot.calculatedField", {{"name", "c0"}, {"formula", "=Sales*3"}, {"values", false}});
  EXPECT_EQ(sheet().pivots[0].calculated_fields.size(), 256u);
  EXPECT_EQ(sheet().pivots[0].calculated_fields[0].formula, "=Sales*3");

  for (int i = 0; i < 256; ++i) run("pivot.addField", {{"field", "Sales"}, {"area", "values"}});
  EXPECT_EQ(sheet().pivots[0].values.size(), 256u);
  EXPECT_EQ(error_of("pivot.addField", {{"field", "Sales"}, {"area", "values"}}),
            "A PivotTable can have at most 256 value fields.");
  EXPECT_EQ(sheet().pivots[0].values.size(), 256u);
}

TEST_F(PivotCommandTest, CalculatedFieldsThroughTheCommand) {
  sales();
  run("insert.pivotTable", {{"source", "A1:C6"}, {"destination", "E1"}, {"rows", "Region"}});
  JsonValue r = run("pivot.calculatedField", {{"name", "Tax"}, {"formula", "=Sales*0.1"}});
  EXPECT_EQ(r["calculatedFields"].size(), 1u);
  EXPECT_EQ(shown("F1"), "Sum of Tax");
  EXPECT_EQ(shown("F2"), "3.1");
  EXPECT_EQ(error_of("pivot.calculatedField", {{"name", "Bad"}, {"formula", "A1*2"}}),
            "A calculated field can't refer to cells or tables; use field names.");
  EXPECT_EQ(error_of("pivot.addField", {{"field", "Tax"}, {"area", "rows"}}),
            "A calculated field can only be placed in the Values area.");
  run("pivot.calculatedField", {{"name", "tax"}, {"delete", true}});
  EXPECT_EQ(shown("F2"), "");
}

// A pivot table LibreOffice saved (Region and Date by years on the rows,
// Product on the columns, Sum and Average of Sales, a filter keeping East and
// West) opens and refreshes to the values LibreOffice wrote.
TEST_F(PivotCommandTest, LibreOfficePivotRefreshesToItsCells) {
  std::ifstream file(std::string(TAVIX_XLSX_FIXTURES) + "/../../pivot/tests/fixtures/libreoffice-pivot.xlsx",
                     std::ios::binary);
  ASSERT_TRUE(file);
  std::stringstream bytes;
  bytes << file.rdbuf();
  auto read = read_xlsx_workbook(bytes.str());
  ASSERT_TRUE(read);
  const Workbook before = read->workbook;
  auto report = compute_pivot_report(before, before.sheet(1)->pivots[0], 1);
  ASSERT_TRUE(report) << report.error();
  // Every number LibreOffice wrote in its report area is somewhere in ours.
  std::vector<double> ours, theirs;
  for (const auto& row : report->cells) {
    for (const PivotReportCell& c : row) {
      if (c.value.is_number() && c.role != PivotCellRole::RowItem && c.role != PivotCellRole::ColumnItem) {
        ours.push_back(c.value.as_number());
      }
    }
  }
  const Sheet& lo = *before.sheet(1);
  const PivotTable& p = lo.pivots[0];
  ASSERT_TRUE(p.last_range.has_value());
  for (const CellEntry e : lo.cells.iter_range(*p.last_range)) {
    if (e.cell.value.is_number() && e.col > p.last_range->start.col + 1) theirs.push_back(e.cell.value.as_number());
  }
  ASSERT_FALSE(theirs.empty());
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
  run("insert.pivotTable", {{"source", "A1:C6"}, {"rows", JsonValue::array({"Region"})}, {"values", "Sales"}});
  ASSERT_EQ(sheet(1).name, "Sheet1");
  run("sheet.rename", {{"sheet", 1}, {"name", "Sales Data"}});
  EXPECT_EQ(sheet(0).pivots[0].source, "'Sales Data'!$A$1:$C$6");
  run("sheet.activate", {{"sheet", 1}});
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
