// Copying a block to a new sheet as a table, and removing duplicates under
// the table tools' name.
#include <gtest/gtest.h>

#include <string>

#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class TableCopy : public EditFixture {
protected:
  std::size_t sheet_count() { return window().workbook->sheets.size(); }
  // Relies on a copied sheet being added after the existing ones.
  const Sheet& last_sheet() { return sheet(sheet_count() - 1); }
};

TEST_F(TableCopy, ActiveCellInsideABlockCopiesTheWholeBlockAsATable) {
  fill("B2", JsonValue::array({JsonValue::array({"Name", "Qty"}), JsonValue::array({"pens", 3}),
                               JsonValue::array({"ink", 12.5})}));
  // The selection is a single cell, so the command has to find the block B2:C4 around it by
  // itself.
  select("C3", "C3");
  const JsonValue r = run("data.fromTableRange");
  ASSERT_EQ(sheet_count(), 2u);
  EXPECT_EQ(r["sheet"], "Sheet1 (2)");
  const Sheet& copy = last_sheet();
  EXPECT_EQ(copy.name, "Sheet1 (2)");
  EXPECT_EQ(copy.value_at(0, 0).display_text(), "Name");
  EXPECT_EQ(copy.value_at(2, 0).display_text(), "ink");
  // The number arrives as a number, not as its shown text.
  EXPECT_EQ(copy.value_at(2, 1).as_number(), 12.5);
  ASSERT_EQ(copy.tables.size(), 1u);
  // The block moves to the top left corner: three rows by two columns from B2 become A1:B3.
  EXPECT_EQ(copy.tables[0].range.to_a1(), "A1:B3");
  // The source stays as it was, and one undo takes the copy away.
  EXPECT_EQ(sheet(0).value_at(1, 1).display_text(), "Name");
  // Adding the sheet, filling it and making the table count as one step for undo.
  run("edit.undo");
  EXPECT_EQ(sheet_count(), 1u);
}

TEST_F(TableCopy, AGivenRangeIsCopiedAsShown) {
  fill("A1", JsonValue::array({JsonValue::array({"a", "b", "c"}), JsonValue::array({1, 2, 3}),
                               JsonValue::array({4, 5, 6})}));
  run("data.fromTableRange", {{"range", "B1:C2"}});
  const Sheet& copy = last_sheet();
  EXPECT_EQ(copy.value_at(0, 0).display_text(), "b");
  // C2 of the source lands in B2 of the copy.
  EXPECT_EQ(copy.value_at(1, 1).as_number(), 3);
  // The source has a third row, which lies outside the given range and must not come along.
  EXPECT_TRUE(copy.value_at(2, 0).is_empty());
  ASSERT_EQ(copy.tables.size(), 1u);
  EXPECT_EQ(copy.tables[0].range.to_a1(), "A1:B2");
}

TEST_F(TableCopy, NewSheetNamesAreCutAndNeverCollide) {
  const std::string long_name(29, 'q');
  run("sheet.rename", {{"name", long_name}});
  fill("A1", JsonValue::array({JsonValue::array({"h"}), JsonValue::array({1})}));
  select("A1", "A1");
  // 29 letters and " (2)" would make 33 characters; the cut to 31 takes off the "2)".
  EXPECT_EQ(run("data.fromTableRange")["sheet"], long_name + " (");  // 31 characters
  // Goes back to the renamed sheet, so the second copy starts from the same name and wants the
  // same cut name again.
  run("sheet.activate", {{"sheet", 0}});
  select("A1", "A1");
  const JsonValue second = run("data.fromTableRange");
  EXPECT_NE(second["sheet"], long_name + " (");  // taken: a default name
  EXPECT_EQ(sheet_count(), 3u);
}

TEST_F(TableCopy, RemoveDuplicatesOfTheTableUnderTheActiveCell) {
  fill("A1", JsonValue::array({JsonValue::array({"k", "v"}), JsonValue::array({"x", 1}), JsonValue::array({"x", 1}),
                               JsonValue::array({"y", 2})}));
  // Rows 2 and 3 of the table are equal, so removing one moves y up from row 4 to row 3.
  run("insert.table", {{"range", "A1:B4"}});
  select("A2", "A2");
  const JsonValue through_table = run("table.removeDuplicates");
  EXPECT_EQ(sheet(0).value_at(2, 0).display_text(), "y");
  EXPECT_TRUE(sheet(0).value_at(3, 0).is_empty());
  // The same answer as the data tool gives for the same block.
  run("edit.undo");
  run("edit.undo");
  EXPECT_EQ(sheet(0).value_at(3, 0).display_text(), "y");
  select("A2", "A2");
  // The replies are compared whole, not just the cells.
  EXPECT_EQ(run("data.removeDuplicates"), through_table);
  // Its errors are the data tool's.
  const std::string refused = error_of("data.removeDuplicates", {{"range", "A1:"}});
  // An empty text would mean that the broken range was accepted, and the comparison below would
  // prove nothing.
  EXPECT_FALSE(refused.empty());
  EXPECT_EQ(error_of("table.removeDuplicates", {{"range", "A1:"}}), refused);
}

}  // namespace
}  // namespace tavix
