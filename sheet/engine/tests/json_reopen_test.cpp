// A workbook saved in the JSON form and opened again keeps what commands
// derived from its contents: row heights (set, automatic and hidden),
// column widths, sheet defaults and formula results.
#include <gtest/gtest.h>

#include <string>

#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class JsonReopenTest : public EditFixture {};

TEST_F(JsonReopenTest, RowAndColumnRecordsSurviveSaveAndOpen) {
  type("A1", "1");
  type("A2", "=A1*3");
  // A line feed wraps the cell, and the commit grows the row to fit.
  run("cell.set", {{"cell", "B4"}, {"input", "first\nsecond\nthird"}});
  run("home.rowHeight", {{"rows", "6:7"}, {"height", 31.5}});
  run("home.columnWidth", {{"cols", "C:D"}, {"width", 120}});
  run("home.hideRows", {{"rows", "9:9"}});
  run("home.hideColumns", {{"cols", "F:F"}});
  sheet_mut().default_row_height = 22.5f;
  sheet_mut().default_col_width = 70;
  const Sheet before = sheet();
  const JsonValue saved = run("file.saveBytes", {{"format", "json"}});
  ASSERT_TRUE(saved.contains("base64"));

  run("file.open", {{"base64", saved["base64"]}, {"name", "Again.json"}});
  ASSERT_EQ(window().title, "Again.json");
  const Sheet& after = sheet();
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.cols, before.cols);
  EXPECT_EQ(after.default_row_height, 22.5f);
  EXPECT_EQ(after.default_col_width, 70.0f);
  EXPECT_EQ(after.row_height(3), before.row_height(3));
  EXPECT_GT(after.row_height(3), 22.5f);
  EXPECT_EQ(after.row_height(5), 31.5f);
  EXPECT_TRUE(after.row_hidden(8));
  EXPECT_TRUE(after.column_hidden(5));
  EXPECT_EQ(after.column_width(2), before.column_width(2));
  EXPECT_EQ(shown("A2"), "3");
  // The reopened sheet goes on calculating.
  type("A1", "5");
  EXPECT_EQ(shown("A2"), "15");
}

}  // namespace
}  // namespace tavix
