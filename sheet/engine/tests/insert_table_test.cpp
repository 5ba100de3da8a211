// The insert family's catalogue and its table commands: making a table,
// its options, style, name, totals row and functions, converting it back to
// cells, resizing it, and structured references through all of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/core/conventions.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/command.h"
#include "sheet/engine/table_style.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Runs table commands by id on a fresh workbook and checks the table record, cells, formula texts
// and shown values they leave. Tests usually lay down a block, turn it into Table1 with
// `insert.table`, then reach it by the `table` parameter or by selecting a cell inside it. Many
// hold the workbook before a command and compare pointers afterwards: a refusal must leave that
// same object in place, and undo must bring it back. Loops that need a clean start call `SetUp`
// again for each case. Cell positions passed as numbers count from zero, so row 5 is the sheet's
// row 6.
class TableTest : public EditFixture {
protected:
  // Rows of values from the cell `at` on.
  // A block A1:C5 with the headers Item, Price, Qty.
  void sales_block() {
    // Row 1 holds texts and the rows under it hold data, so `insert.table` takes it as the header
    // without being told and pushes nothing down. Later tests rely on the numbers: Qty adds up to
    // 10 + 20 + 30 + 40 = 100 and the highest Price is 5.
    fill("A1", JsonValue::array({JsonValue::array({"Item", "Price", "Qty"}), JsonValue::array({"a", 2, 10}),
                                 JsonValue::array({"b", 3, 20}), JsonValue::array({"c", 4, 30}),
                                 JsonValue::array({"d", 5, 40})}));
  }
  // The reference belongs to the workbook that is current at the call, so fetch the table again
  // after a command that edits it instead of keeping the old reference. `at` throws when the sheet
  // has no such table, which fails the test instead of reading past the list.
  const Table& table(std::size_t i = 0, std::size_t s = 0) { return sheet(s).tables.at(i); }
  // Names come out in column order with their letter case kept, so one comparison checks count,
  // order and spelling together.
  std::vector<std::string> column_names(const Table& t) {
    std::vector<std::string> out;
    for (const TableColumn& c : t.columns) out.push_back(c.name);
    return out;
  }
};

// --- the catalogue

TEST_F(TableTest, CatalogueKeepsTheFamilyOrderAndFlags) {
  // The order is part of the contract: these ids must open the catalogue in this sequence. More
  // records may follow them, as long as the last is still `home.manageRules`.
  const std::vector<std::string_view> expected{
      "insert.table",           "home.formatAsTable",          "table.totalRow",    "table.bandedRows",
      "table.bandedColumns",    "table.headerRow",             "table.firstColumn", "table.lastColumn",
      "table.style",            "table.rename",                "table.convertToRange", "table.totalFunction",
      "insert.chart",           "insert.recommendedCharts",    "insert.chartRecommendations", "chart.set",
      "chart.switchRowColumn",  "chart.delete",                "insert.sparkline"};
  const std::vector<CommandRecord> records = insert_catalog();
  // This has to stop the test when it fails, because the loop below indexes the records by the
  // length of the expected list.
  ASSERT_GE(records.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(records[i].id, expected[i]) << i;
  EXPECT_EQ(records.back().id, "home.manageRules");
  EXPECT_EQ(records.back().label, "Manage Rules\u2026");
  for (const CommandRecord& r : records) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(r.available, requires_workbook);
    // The one query among these records. It edits nothing, so it is neither recorded for scripts
    // nor given an undo step; the records around it are both.
    const bool reads_only = r.id == "insert.chartRecommendations";
    EXPECT_EQ(r.recordable, !reads_only);
    EXPECT_EQ(r.undoable, !reads_only);
    // Looking the id up must lead to the very handler of this record, which would fail if another
    // record with the same id were found first.
    EXPECT_EQ(find_command(r.id)->handler, r.handler);
  }
  // Two ids share one handler, so what the tests show for one way of making a table holds for the
  // other.
  EXPECT_EQ(find_command("insert.table")->handler, find_command("home.formatAsTable")->handler);
  EXPECT_EQ(find_command("insert.table")->shortcut, std::optional<std::string_view>("Cmd+T"));
  EXPECT_TRUE(find_command("table.totalFunction")->menu_path.empty());
}

TEST(InsertCatalogue, EveryCommandNeedsAWorkbook) {
  // A default state has no window. The parameters are empty too, yet commands that need some, such
  // as `table.rename`, must still answer with the missing workbook: availability is settled before
  // parameters are read.
  EngineState state;
  for (const CommandRecord& r : insert_catalog()) {
    CommandResult result = execute_command(state, r.id, JsonValue::object());
    ASSERT_FALSE(result.has_value()) << r.id;
    EXPECT_EQ(result.error(), "command `" + std::string(r.id) + "` is not available right now: no workbook open");
  }
}

TEST_F(TableTest, RecommendationsLeaveNoLogEntryOrUndoStep) {
  fill("A1", JsonValue::array({JsonValue::array({"N"}), JsonValue::array({1}), JsonValue::array({2})}));
  // Counted after the fill, so whatever the fill itself recorded does not enter the comparison.
  const std::size_t log = state.command_log.size();
  const std::size_t undo = window().undo.size();
  run("insert.chartRecommendations", {{"range", "A1:A3"}});
  EXPECT_EQ(state.command_log.size(), log);
  EXPECT_EQ(window().undo.size(), undo);
}

// --- insert.table

TEST_F(TableTest, HeaderRowIsGuessedFromTextsOverData) {
  struct Case {
    std::string_view name;
    JsonValue rows;
    std::string_view range;
    std::string_view final_range;
    std::vector<std::string> columns;
  };
  // No `header` is passed, so the command guesses. A first row of texts with data under it is the
  // header and A1:B2 stays. The 5 in the second case breaks that, so a header row is added and the
  // range grows to A1:B3 with names made from positions. Texts with nothing below count as data,
  // and A1:B1 becomes A1:B2.
  const std::vector<Case> cases{
      {"texts over data", JsonValue::array({JsonValue::array({"Item", "Qty"}), JsonValue::array({"a", 1})}), "A1:B2",
       "A1:B2", {"Item", "Qty"}},
      {"a number in the first row", JsonValue::array({JsonValue::array({"Item", 5}), JsonValue::array({"a", 1})}),
       "A1:B2", "A1:B3", {"Column1", "Column2"}},
      {"one row of texts", JsonValue::array({JsonValue::array({"Item", "Qty"})}), "A1:B1", "A1:B2",
       {"Column1", "Column2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with a new workbook; otherwise the second table would not be called Table1,
    // and `table()` would still give the first case's table.
    SetUp();
    fill("A1", c.rows);
    EXPECT_EQ(run("insert.table", {{"range", c.range}}), JsonValue({{"table", "Table1"}, {"range", c.final_range}}));
    EXPECT_EQ(column_names(table()), c.columns);
  }
}

TEST_F(TableTest, NewTableRecord) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}, {"style", "TableStyleLight9"}});
  const Table& t = table();
  EXPECT_EQ(t.id, 1u);
  EXPECT_EQ(t.name, "Table1");
  EXPECT_EQ(t.range.to_a1(), "A1:C5");
  EXPECT_TRUE(t.header_row && t.banded_rows && t.filter_button);
  EXPECT_FALSE(t.totals_row || t.banded_cols || t.first_col || t.last_col);
  EXPECT_EQ(t.style, "TableStyleLight9");
  EXPECT_EQ(column_names(t), (std::vector<std::string>{"Item", "Price", "Qty"}));
  // E1:F2 is empty, so a guess would find no header; `header` set to true settles it. With no
  // `style` given, the table takes the default one, and its id follows the first table's.
  run("insert.table", {{"range", "E1:F2"}, {"header", true}});
  EXPECT_EQ(table(1).id, 2u);
  EXPECT_EQ(table(1).style, "TableStyleMedium2");
}

TEST_F(TableTest, ASingleCellTakesItsRegion) {
  sales_block();
  // No range is passed and the selection is one cell in the middle of the block, so the command
  // widens it to the filled cells around it, A1:C5.
  select("B3");
  EXPECT_EQ(run("home.formatAsTable"), JsonValue({{"table", "Table1"}, {"range", "A1:C5"}}));
}

TEST_F(TableTest, ColumnNamesAreMadeUniqueAndWrittenBack) {
  struct Case {
    JsonValue header;
    std::vector<std::string> names;
  };
  // Names are compared ignoring case, and an empty header is named by its position. In the first
  // row "name" clashes with "Name" and becomes "name2"; the last "Name" would be "Name2", which is
  // now taken, so it becomes "Name3". In the second row "Total2" is already there, so the repeated
  // "Total" goes on to "Total3". Numbers and booleans turn into their texts before the comparison.
  const std::vector<Case> cases{
      {JsonValue::array({"Name", "name", nullptr, "Name"}), {"Name", "name2", "Column3", "Name3"}},
      {JsonValue::array({"Total2", "Total", "Total", nullptr}), {"Total2", "Total", "Total3", "Column4"}},
      {JsonValue::array({2024, true, "x", "X"}), {"2024", "TRUE", "x", "X2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header.dump());
    SetUp();
    fill("A1", JsonValue::array({c.header, JsonValue::array({1, 2, 3, 4})}));
    // The header must be stated here: a number or an empty cell in the first row would otherwise
    // make the guess add a new header row above it.
    run("insert.table", {{"range", "A1:D2"}, {"header", true}});
    EXPECT_EQ(column_names(table()), c.names);
    for (uint32_t col = 0; col < 4; ++col) {
      // The cell must hold text even where 2024 or TRUE was typed as a number or boolean, so that
      // the header cell and the column name agree.
      EXPECT_TRUE(sheet().value_at(0, col).is_text());
      EXPECT_EQ(sheet().value_at(0, col).as_text(), c.names[col]);
    }
  }
}

// In the Italian interface a number in the header row becomes "2,5", the
// text that the formulas computed there read back as the number: a formula
// over the header keeps its result.
TEST_F(TableTest, AHeaderNumberBecomesTheTextTheInterfaceReadsBack) {
  set_formula_text_conventions(TextConventions::Italian);
  fill("A1", JsonValue::array({JsonValue::array({2.5, true}), JsonValue::array({1, 2})}));
  type_cells({{"D1", "=A1*2"}});
  run("insert.table", {{"range", "A1:B2"}, {"header", true}});
  // The boolean takes its Italian word as well, since the name is the text that this interface
  // shows for the value.
  EXPECT_EQ(column_names(table()), (std::vector<std::string>{"2,5", "VERO"}));
  expect_shown({{"A1", "2,5"}, {"D1", "5"}});
  // The conventions are not held in the fixture's `state`, so they have to be put back here or
  // later tests could read and write numbers with a decimal comma.
  set_formula_text_conventions(TextConventions::English);
}

TEST_F(TableTest, AHeaderRowPushesTheBlockDownAndFormulasKeepTheirAddresses) {
  // Numbers in the first row mean no header is guessed, so A1:C2 moves down to A2:C3. D1 lies in
  // the same row but outside the block's columns and must not move with it.
  fill("A1", JsonValue::array({JsonValue::array({1, 2, 3}), JsonValue::array({4, 5, 6})}));
  fill("D1", JsonValue::array({JsonValue::array({"stays"})}));
  type_cells({{"E1", "=SUM(A1:C2)"}, {"E2", "=B2"}, {"E3", "=A1"}});
  const WorkbookRef before = window().workbook;
  EXPECT_EQ(run("insert.table", {{"range", "A1:C2"}}), JsonValue({{"table", "Table1"}, {"range", "A1:C3"}}));
  expect_shown({{"A1", "Column1"}, {"C1", "Column3"}, {"A2", "1"}, {"C3", "6"}, {"D1", "stays"}});
  // The formulas keep the addresses they had: they now read the new header
  // and the moved cells under it.
  expect_inputs({{"E1", "=SUM(A1:C2)"}, {"E2", "=B2"}, {"E3", "=A1"}});
  // E1 now adds the texts in A1:C1, which SUM skips, and 1 + 2 + 3 in A2:C2, giving 6 where it
  // gave 21. E2 reads 2 where it read 5, and E3 reads the new header's text.
  expect_shown({{"E1", "6"}, {"E2", "2"}, {"E3", "Column1"}});
  run("edit.undo");
  // Comparing pointers shows that undo puts the earlier workbook itself back, not a rebuilt one
  // with equal content.
  EXPECT_EQ(window().workbook.get(), before.get());
}

TEST_F(TableTest, RefusalsChangeNothing) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}, {"name", "Sales"}});
  run("formulas.defineName", {{"name", "Budget"}, {"refersTo", "=1"}});
  // E1:E2 is a block that could become a table, so the name alone decides the refusals that use
  // it. The table made at E10:E11 stands below it in the same column, for the case without a
  // header.
  fill("E1", JsonValue::array({JsonValue::array({"H"}), JsonValue::array({1})}));
  fill("E10", JsonValue::array({JsonValue::array({"Low"}), JsonValue::array({1})}));
  run("insert.table", {{"range", "E10:E11"}});
  struct Case {
    JsonValue params;
    std::string error;
  };
  // C5:D6 meets the Sales table in the single cell C5. "A1" reads as a cell reference, "1Sales"
  // starts with a digit and "My Table" holds a space. "sales" and "BUDGET" clash ignoring case,
  // one with a table and one with a defined name, as both kinds share one set of names.
  // G1:BB1048576 spans 48 columns over the sheet's full height, more than 50 million cells.
  const std::vector<Case> cases{
      {{{"range", "C5:D6"}}, "A table can't overlap another table."},
      {{{"range", "E1:E2"}, {"name", "A1"}}, "The name that you entered is not valid."},
      {{{"range", "E1:E2"}, {"name", "1Sales"}}, "The name that you entered is not valid."},
      {{{"range", "E1:E2"}, {"name", "My Table"}}, "The name that you entered is not valid."},
      {{{"range", "E1:E2"}, {"name", "sales"}}, "The name entered already exists. Enter a unique name."},
      {{{"range", "E1:E2"}, {"name", "BUDGET"}}, "The name entered already exists. Enter a unique name."},
      {{{"range", "E1:E2"}, {"header", false}, {"name", "X"}},
       "This operation isn't allowed: it would shift cells in a table on your worksheet."},
      {{{"range", "G1:BB1048576"}}, "invalid parameters for `insert.table`: range too large"},
      {{{"range", "E1:E2"}, {"sheet", "Nope"}}, "invalid parameters for `sheet`: no sheet named `Nope`"},
  };
  const WorkbookRef before = window().workbook;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_EQ(error_of("insert.table", c.params), c.error);
    // The same pointer means that no new workbook was installed at all, not even one with equal
    // content.
    EXPECT_EQ(window().workbook.get(), before.get());
  }
}

// A header-less block is pushed down one row: a table below it in its
// columns would be torn, one above it or beside it is not.
TEST_F(TableTest, OnlyTablesBelowBlockAHeaderlessBlock) {
  fill("A1", JsonValue::array({JsonValue::array({"H", "G"}), JsonValue::array({1, 2})}));
  run("insert.table", {{"range", "A1:B2"}});
  fill("D5", JsonValue::array({JsonValue::array({"H"}), JsonValue::array({1})}));
  run("insert.table", {{"range", "D5:D6"}});
  fill("A5", JsonValue::array({JsonValue::array({1, 2})}));
  // The block moves down to make A5:B6. The table at A1:B2 is above it and the one at D5:D6 shares
  // rows but no columns, so neither stops the push.
  EXPECT_EQ(run("insert.table", {{"range", "A5:B5"}})["range"], "A5:B6");
  EXPECT_EQ(shown("D5"), "H");
  EXPECT_EQ(sheet().tables[1].range.to_a1(), "D5:D6");
  // D1 is above the table at D5:D6 and in its column. Making room for a header would push that
  // table's cells down, even though they are four rows away.
  fill("D1", JsonValue::array({JsonValue::array({7})}));
  EXPECT_EQ(error_of("insert.table", {{"range", "D1:D1"}}),
            "This operation isn't allowed: it would shift cells in a table on your worksheet.");
}

TEST_F(TableTest, ValidTableNames) {
  // A name may start with a letter, an underscore or a backslash, and dots and digits may follow.
  // Letters outside ASCII count as letters, and a superscript two is accepted after the first
  // character.
  for (std::string_view ok : {"_Sales", "\\Sales", "Vendite.2024", "Citt\u00e0", "\u00e9t\u00e9", "T\u00b2"}) {
    EXPECT_TRUE(valid_table_name(ok)) << ok;
  }
  // "XFD12" is refused because XFD is the last column, so it is still a cell reference. A
  // backslash or a superscript two is refused in the place where the other may stand: the
  // backslash inside, the superscript in front. "\xff" is not valid UTF-8.
  for (std::string_view bad : {"", "A1", "XFD12", "1Sales", "My Table", "a\\b", "\u00b2x", "x-y", "\xff"}) {
    EXPECT_FALSE(valid_table_name(bad)) << bad;
  }
}

TEST_F(TableTest, DefaultNameTakesTheFirstGap) {
  fill("A1", JsonValue::array({JsonValue::array({"H"}), JsonValue::array({1})}));
  fill("C1", JsonValue::array({JsonValue::array({"H"}), JsonValue::array({1})}));
  fill("E1", JsonValue::array({JsonValue::array({"H"}), JsonValue::array({1})}));
  run("insert.table", {{"range", "A1:A2"}, {"name", "Table1"}});
  run("insert.table", {{"range", "C1:C2"}, {"name", "table3"}});
  // With two tables present, counting them would suggest Table3, which clashes with "table3"
  // ignoring case. The search starts at 1 instead and stops at the first free number.
  EXPECT_EQ(run("insert.table", {{"range", "E1:E2"}})["table"], "Table2");
}

TEST_F(TableTest, EdgeOfTheSheet) {
  // A value in the last row of one of the block's columns: nothing moves.
  type("C1048576", "x");
  // Column D lies outside the block A1:C1. It is there to show later that a filled last cell
  // blocks a push only in the block's own columns.
  type("D1048576", "y");
  fill("A1", JsonValue::array({JsonValue::array({1, 2, 3})}));
  const WorkbookRef before = window().workbook;
  // Adding a header would move column C down by one row, and its value in row 1,048,576 would have
  // nowhere to go.
  EXPECT_EQ(error_of("insert.table", {{"range", "A1:C1"}}),
            "To prevent possible loss of data, cells can't be pushed off the end of the worksheet.");
  EXPECT_EQ(window().workbook.get(), before.get());
  // Column D's last cell does not block a block of A:C that ends there.
  run("edit.clearAll", {{"range", "C1048576"}});
  // Without a header the range normally grows by one row. This block already ends on the sheet's
  // last row, so the table keeps the range it was given.
  EXPECT_EQ(run("insert.table", {{"range", "A1048575:C1048576"}, {"header", false}})["range"], "A1048575:C1048576");
}

TEST_F(TableTest, MultiCellArrayFormulasAreRefused) {
  // The selection gives the array formula its extent, so one formula anchored in B2 fills B2:B3.
  select("B2:B3", "B2");
  run("cell.set", {{"cell", "B2"}, {"input", "=ROW(B2:B3)"}, {"array", true}});
  ASSERT_TRUE(sheet().cell_at(1, 1)->formula->array);
  // The range meets the array below its anchor.
  EXPECT_EQ(error_of("insert.table", {{"range", "A3:B4"}}), "Multi-cell array formulas aren't allowed in tables.");
  // Columns C and D touch the array without meeting it. The refused attempt used up no name, so
  // this table is still Table1.
  EXPECT_EQ(run("insert.table", {{"range", "C2:D3"}})["table"], "Table1");
}

// --- options, style, totals

TEST_F(TableTest, OptionSwitchesFlipOrSet) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  // The switches below name no table, so they work on the one around the selected cell.
  select("B2");
  run("table.bandedRows");
  EXPECT_FALSE(table().banded_rows);
  run("table.bandedRows");
  EXPECT_TRUE(table().banded_rows);
  run("table.bandedColumns", {{"on", true}});
  run("table.firstColumn", {{"on", true}});
  // Table names are matched ignoring case. The switch was off, so the flip that "yes" causes turns
  // it on.
  run("table.lastColumn", {{"table", "table1"}, {"on", "yes"}});  // not a boolean: flips
  EXPECT_TRUE(table().banded_cols && table().first_col && table().last_col);
  // Planted straight into the model, so that the next command has a filter to drop.
  sheet_mut().tables[0].filter[0] = filter::Values{{"a"}, false};
  // Turning the header switch off removes the filter button and the column filters. The header row
  // itself stays in the record and in the cells, so the column names still have their place.
  run("table.headerRow", {{"on", false}});
  EXPECT_FALSE(table().filter_button);
  EXPECT_TRUE(table().filter.empty());
  EXPECT_TRUE(table().header_row);
  EXPECT_EQ(shown("A1"), "Item");
  run("table.style", {{"style", "TableStyleDark1"}});
  EXPECT_EQ(table().style, "TableStyleDark1");
  // Leaving `style` out goes back to the default style instead of keeping the one just set.
  run("table.style");
  EXPECT_EQ(table().style, "TableStyleMedium2");
}

TEST_F(TableTest, FindingTheTable) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  // E9 is outside the table, so a command without `table` finds nothing to work on. The calls that
  // name the table get past this step and are refused for what they lack next.
  select("E9");
  EXPECT_EQ(error_of("table.bandedRows"), "invalid parameters for `table`: select a cell in a table");
  EXPECT_EQ(error_of("table.style", {{"table", "Other"}}), "invalid parameters for `table`: no table named `Other`");
  EXPECT_EQ(error_of("table.totalFunction", {{"table", "Table1"}}),
            "invalid parameters for `table.totalFunction`: missing `column`");
  EXPECT_EQ(error_of("table.rename", {{"table", "Table1"}}), "invalid parameters for `table.rename`: missing `name`");
}

TEST_F(TableTest, TotalRowOnAndOff) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  select("A2");
  const WorkbookRef before = window().workbook;
  // The row is added below the data. The first column takes the label, the last takes a sum, and
  // the middle one gets no cell at all, which is why B6 is checked for null and not for an empty
  // text. In SUBTOTAL, 109 is the sum that leaves out hidden rows.
  run("table.totalRow");
  EXPECT_EQ(table().range.to_a1(), "A1:C6");
  EXPECT_TRUE(table().totals_row);
  EXPECT_EQ(shown("A6"), "Total");
  EXPECT_EQ(sheet().cell_at(5, 1), nullptr);
  EXPECT_EQ(input("C6"), "=SUBTOTAL(109,Table1[Qty])");
  EXPECT_EQ(shown("C6"), "100");
  EXPECT_EQ(table().columns[2].totals, TotalsFunction::Sum);
  run("table.totalRow");
  EXPECT_EQ(table().range.to_a1(), "A1:C5");
  // Switching the row off takes its cells away, label and formula included, so nothing is left
  // under the table for the next total row or range to meet.
  for (uint32_t col = 0; col < 3; ++col) EXPECT_EQ(sheet().cell_at(5, col), nullptr);
  // Each switch was one undo step, so two undos lead back to the workbook held before the first.
  run("edit.undo");
  run("edit.undo");
  EXPECT_EQ(window().workbook.get(), before.get());
}

// The row below the table becomes the total row as it is: what it held in
// the table's columns is written over, what lies beside it stays.
TEST_F(TableTest, TotalRowOverwritesTheRowBelow) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  type_cells({{"A6", "old label"}, {"B6", "keep?"}, {"C6", "=1+1"}, {"D6", "beside"}});
  const WorkbookRef before = window().workbook;
  run("table.totalRow", {{"table", "Table1"}});
  EXPECT_EQ(table().range.to_a1(), "A1:C6");
  EXPECT_EQ(shown("A6"), "Total");
  // Column B gets no function, yet its old text must go: left in place it would look like a total
  // of the column.
  EXPECT_EQ(sheet().cell_at(5, 1), nullptr);
  EXPECT_EQ(input("C6"), "=SUBTOTAL(109,Table1[Qty])");
  expect_shown({{"C6", "100"}, {"D6", "beside"}});
  run("edit.undo");
  EXPECT_EQ(window().workbook.get(), before.get());
  EXPECT_EQ(shown("B6"), "keep?");
}

TEST_F(TableTest, TotalRowAtTheSheetsEnd) {
  // The block ends on the sheet's last row, so there is no row left to become the total row.
  fill("A1048575", JsonValue::array({JsonValue::array({"H"}), JsonValue::array({1})}));
  run("insert.table", {{"range", "A1048575:A1048576"}});
  EXPECT_EQ(error_of("table.totalRow", {{"table", "Table1"}, {"on", true}}),
            "There's no room below the table for the total row.");
}

TEST_F(TableTest, OneColumnTotalsShowOnlyTheLabel) {
  fill("A1", JsonValue::array({JsonValue::array({"H"}), JsonValue::array({1})}));
  run("insert.table", {{"range", "A1:A2"}});
  run("table.totalRow", {{"table", "Table1"}});
  EXPECT_EQ(shown("A3"), "Total");
  // A single column is both the first, which takes the label, and the last, which takes the sum.
  // The label wins and the function stays None.
  EXPECT_EQ(table().columns[0].totals, TotalsFunction::None);
}

TEST_F(TableTest, TotalFunctions) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  // Without a totals row the function is kept and nothing is written.
  run("table.totalFunction", {{"table", "Table1"}, {"column", "price"}, {"function", "max"}});
  EXPECT_EQ(table().columns[1].totals, TotalsFunction::Max);
  EXPECT_EQ(sheet().cell_at(5, 1), nullptr);
  run("table.totalRow", {{"table", "Table1"}, {"on", true}});
  EXPECT_EQ(input("B6"), "=SUBTOTAL(104,Table1[Price])");
  EXPECT_EQ(shown("B6"), "5");
  struct Case {
    std::string_view word;
    std::string formula;
  };
  // The words are matched with their letter case, so "Average" is not known and falls back to a
  // sum, 109. "count" counts filled cells with 103, while "countNums" counts numbers with 102.
  // "none" empties the total cell. The column, in contrast, is found ignoring case: "QTY" gives
  // formulas that spell it Qty.
  const std::vector<Case> cases{
      {"average", "=SUBTOTAL(101,Table1[Qty])"}, {"count", "=SUBTOTAL(103,Table1[Qty])"},
      {"countNums", "=SUBTOTAL(102,Table1[Qty])"}, {"min", "=SUBTOTAL(105,Table1[Qty])"},
      {"stdDev", "=SUBTOTAL(107,Table1[Qty])"},    {"var", "=SUBTOTAL(110,Table1[Qty])"},
      {"Average", "=SUBTOTAL(109,Table1[Qty])"},   {"none", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    run("table.totalFunction", {{"table", "Table1"}, {"column", "QTY"}, {"function", c.word}});
    EXPECT_EQ(input("C6"), c.formula);
  }
  // An unknown column changes nothing.
  run("table.totalFunction", {{"table", "Table1"}, {"column", "Nope"}, {"function", "sum"}});
  EXPECT_EQ(input("B6"), "=SUBTOTAL(104,Table1[Price])");
}

TEST_F(TableTest, AProtectedSheetKeepsItsTables) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  // Default protection grants no extra permission, so changes of look are refused along with
  // changes of cells. It is set before the workbook is held, as setting it is an edit of its own.
  sheet_mut().protection = SheetProtection{};
  const WorkbookRef before = window().workbook;
  const std::string refused = "The cell or chart you're trying to change is on a protected sheet.";
  EXPECT_EQ(error_of("table.bandedRows", {{"table", "Table1"}}), refused);
  EXPECT_EQ(error_of("table.style", {{"table", "Table1"}, {"style", "TableStyleLight1"}}), refused);
  EXPECT_EQ(error_of("table.convertToRange", {{"table", "Table1"}}), refused);
  EXPECT_EQ(error_of("table.totalRow", {{"table", "Table1"}}), refused);
  select("A1");
  EXPECT_EQ(error_of("table.resize", {{"range", "A1:B5"}}), refused);
  EXPECT_EQ(window().workbook.get(), before.get());
  // Banding is a matter of formatting, so this one permission is enough to let it through.
  sheet_mut().protection->format_cells = true;
  run("table.bandedRows", {{"table", "Table1"}});
  // A block without a header would push locked cells down.
  sheet_mut().protection.reset();
  fill("E1", JsonValue::array({JsonValue::array({1, 2})}));
  sheet_mut().protection = SheetProtection{};
  EXPECT_EQ(error_of("insert.table", {{"range", "E1:F1"}}), refused);
  // Stating a header means no cell would be pushed down, and the command is refused all the same.
  EXPECT_EQ(error_of("insert.table", {{"range", "E1:F1"}, {"header", true}}), refused);
}

TEST(TableRoutines, ListingEntry) {
  Table t;
  t.name = "Sales";
  t.range = *parse_range_ref("A1:C11");
  // `rows` counts data rows: A1:C11 has 11 rows, less the header, which makes 10. A range of the
  // header alone gives 0.
  EXPECT_EQ(table_listing_entry(t, "My Sheet"),
            JsonValue({{"name", "Sales"}, {"sheet", "My Sheet"}, {"range", "A1:C11"}, {"rows", 10}}));
  t.range = *parse_range_ref("A1:C1");
  EXPECT_EQ(table_listing_entry(t, "S")["rows"], 0);
}

// --- rename, convert, resize

TEST_F(TableTest, RenameRewritesFormulasEverywhere) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  type("E1", "=SUM(Table1[Qty])");
  // A table name without brackets is a table reference too, and the letter case typed here differs
  // from the table's on purpose. After the rename both formulas must spell the new name as given.
  type("E2", "=ROWS(table1)");
  run("home.insertSheet", {{"name", "Other"}});
  run("cell.set", {{"sheet", "Other"}, {"cell", "A1"}, {"input", "=SUM(TABLE1[Price])"}});
  run("table.rename", {{"table", "Table1"}, {"name", "Sales"}});
  EXPECT_EQ(table().name, "Sales");
  expect_inputs({{"E1", "=SUM(Sales[Qty])"}, {"E2", "=ROWS(Sales)"}});
  EXPECT_EQ(shown("E1"), "100");
  EXPECT_EQ(sheet(1).input_text_at(0, 0), "=SUM(Sales[Price])");
  // Its own name in another case is no clash.
  run("table.rename", {{"table", "Sales"}, {"name", "sales"}});
  EXPECT_EQ(input("E1"), "=SUM(sales[Qty])");
}

TEST_F(TableTest, RenameRefusals) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  fill("E1", JsonValue::array({JsonValue::array({"H"}), JsonValue::array({1})}));
  run("insert.table", {{"range", "E1:E2"}, {"name", "SALES"}});
  run("formulas.defineName", {{"name", "Rate"}, {"refersTo", "=1"}});
  // "Sales" meets the second table's "SALES", and "rate" below meets the defined name "Rate": a
  // rename is held to the same naming rules as a new table.
  EXPECT_EQ(error_of("table.rename", {{"table", "Table1"}, {"name", "Sales"}}),
            "The name entered already exists. Enter a unique name.");
  EXPECT_EQ(error_of("table.rename", {{"table", "Table1"}, {"name", "rate"}}),
            "The name entered already exists. Enter a unique name.");
  EXPECT_EQ(error_of("table.rename", {{"table", "Table1"}, {"name", "B2"}}), "The name that you entered is not valid.");
}

TEST_F(TableTest, ABareNameShadowedByADefinedNameStays) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  run("formulas.defineName", {{"name", "table1"}, {"refersTo", "=7"}});
  // With a defined name of that spelling present, a bare `table1` means the defined name, so the
  // rename must leave it alone. `Table1[Qty]` has a column in brackets, can mean just the table,
  // and is rewritten.
  type("E1", "=table1+0");
  type("E2", "=SUM(Table1[Qty])");
  run("table.rename", {{"table", "Table1"}, {"name", "Sales"}});
  EXPECT_EQ(input("E1"), "=table1+0");
  EXPECT_EQ(input("E2"), "=SUM(Sales[Qty])");
}

TEST_F(TableTest, ConvertToRangeKeepsTheLook) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  type("E1", "=SUM(Table1[Qty])");
  const Workbook& wb = *window().workbook;
  // The look of a cell combines its own style with what the table's style draws over it. It has to
  // be collected now, while the table is still there to be asked.
  std::vector<Style> drawn;
  for (uint32_t row = 0; row < 5; ++row) {
    for (uint32_t col = 0; col < 3; ++col) drawn.push_back(effective_cell_style(wb, 0, table(), row, col));
  }
  run("table.convertToRange", {{"table", "Table1"}});
  EXPECT_TRUE(sheet().tables.empty());
  std::size_t i = 0;
  for (uint32_t row = 0; row < 5; ++row) {
    for (uint32_t col = 0; col < 3; ++col) {
      // Without a table the cell's own style must carry everything that was drawn before. `i`
      // counts the cells row by row, so both loops have to run in the same order.
      EXPECT_EQ(window().workbook->styles->get(sheet().style_id_at(row, col)), drawn[i++]) << row << "," << col;
    }
  }
  EXPECT_EQ(shown("C2"), "10");
}

// Formulas that read the table through table references keep their text
// once the table is gone, and show #REF!.
TEST_F(TableTest, ConvertToRangeKeepsTheTextOfTableReferences) {
  sales_block();
  type("D1", "Amount");
  run("insert.table", {{"range", "A1:D5"}});
  run("table.totalRow", {{"table", "Table1"}});
  // F1 and F2 go through the table, so they fail once it is gone. F3 reads the Qty cells by
  // address and still gives 100.
  type_cells({{"F1", "=SUM(Table1[Qty])"}, {"F2", "=ROWS(Table1[#All])"}, {"F3", "=SUM(C2:C5)"}});
  run("home.insertSheet", {{"name", "Other"}});
  run("cell.set", {{"sheet", "Other"}, {"cell", "A1"}, {"input", "=SUM(Table1[Price])"}});
  run("table.convertToRange", {{"table", "Table1"}});
  EXPECT_TRUE(sheet().tables.empty());
  expect_inputs({{"F1", "=SUM(Table1[Qty])"}, {"F2", "=ROWS(Table1[#All])"}});
  expect_shown({{"F1", "#REF!"}, {"F2", "#REF!"}, {"F3", "100"}});
  EXPECT_EQ(sheet(1).input_text_at(0, 0), "=SUM(Table1[Price])");
}

TEST_F(TableTest, Resize) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  run("table.totalFunction", {{"table", "Table1"}, {"column", "Qty"}, {"function", "max"}});
  select("B2");
  // A2:C6 overlaps the table but moves the header from row 1 to row 2. E1:F5 keeps the header row
  // but shares no cell with A1:C5. Each breaks one half of the rule.
  for (std::string_view bad : {"A2:C6", "E1:F5"}) {
    EXPECT_EQ(error_of("table.resize", {{"range", bad}}),
              "The headers must remain in the same row, and the resulting table range must overlap the original "
              "table range.");
  }
  // A text that can't be read as a range counts as missing. An unknown table name, below, gets the
  // same message as a selection outside any table, unlike in `table.style`.
  EXPECT_EQ(error_of("table.resize", {{"range", "nope"}}), "invalid parameters for `table.resize`: missing `range`");
  EXPECT_EQ(error_of("table.resize", {{"table", "Other"}, {"range", "A1:C5"}}),
            "invalid parameters for `table.resize`: select a cell in a table");
  run("table.resize", {{"range", "A1:D8"}});
  EXPECT_EQ(table().range.to_a1(), "A1:D8");
  EXPECT_EQ(column_names(table()), (std::vector<std::string>{"Item", "Price", "Qty", "Column4"}));
  // The columns that stay keep their records, so the function chosen for Qty survives the resize;
  // the added column is named after its position.
  EXPECT_EQ(table().columns[2].totals, TotalsFunction::Max);
  EXPECT_EQ(shown("D1"), "Column4");  // the commit writes the name into the header
  run("table.resize", {{"range", "A1:B5"}});
  EXPECT_EQ(column_names(table()), (std::vector<std::string>{"Item", "Price"}));
  // Two tables over one cell are refused.
  fill("F1", JsonValue::array({JsonValue::array({"H"}), JsonValue::array({1})}));
  run("insert.table", {{"range", "F1:F2"}});
  // A1:F5 keeps the header row and overlaps the old range, so it passes the resize rule and is
  // stopped only by the table at F1:F2.
  EXPECT_EQ(error_of("table.resize", {{"table", "Table1"}, {"range", "A1:F5"}}), "A table can't overlap another table.");
}

// Structured references read the right cells through a resize, a rename, a
// row inserted inside the table, and the undo of each.
TEST_F(TableTest, StructuredReferencesFollowTheTable) {
  sales_block();
  run("insert.table", {{"range", "A1:C5"}});
  type("E1", "=SUM(Table1[Qty])");
  // Held before the six edits that follow: the fill, the resize, the row insertion, the typed
  // 1000, the rename and the typed header. Selecting a cell adds no undo step, so the loop at the
  // end runs six times.
  const WorkbookRef start = window().workbook;
  select("B2");
  fill("C6", JsonValue::array({JsonValue::array({50})}));
  run("table.resize", {{"range", "A1:C6"}});
  // The 50 typed under the table was not part of Qty until the resize took row 6 in: 100 + 50 =
  // 150.
  EXPECT_EQ(shown("E1"), "150");
  // The new row falls inside the table, so the range grows by one row and the empty C3 belongs to
  // Qty. The 1000 typed there makes the sum 1150 without any change to the formula.
  run("home.insertRows", {{"rows", "3:3"}});
  EXPECT_EQ(table().range.to_a1(), "A1:C7");
  type("C3", "1000");
  EXPECT_EQ(shown("E1"), "1150");
  run("table.rename", {{"table", "Table1"}, {"name", "Stock"}});
  EXPECT_EQ(input("E1"), "=SUM(Stock[Qty])");
  EXPECT_EQ(shown("E1"), "1150");
  type("C1", "Amount");  // a header typed over renames the column
  // Renaming a column by typing over its header has to rewrite the references to it as well, or
  // the sum would lose its column.
  EXPECT_EQ(input("E1"), "=SUM(Stock[Amount])");
  EXPECT_EQ(shown("E1"), "1150");
  for (int i = 0; i < 6; ++i) run("edit.undo");
  EXPECT_EQ(window().workbook.get(), start.get());
  EXPECT_EQ(input("E1"), "=SUM(Table1[Qty])");
  EXPECT_EQ(shown("E1"), "100");
}

}  // namespace
}  // namespace tavix
