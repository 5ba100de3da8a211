/*
 * Checks the arithmetic that turns a table drag into new sizes, with plain numbers and no editor.
 * Each test describes a table in a TableDragGeometry, hands compute_table_resize a mode and a
 * pointer movement in x and y, and reads widths, heights or a shift from the answer. An answer
 * that is empty() changes nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "word/ui/tables/detail/table_resize_math.h"

namespace tavix::word::ui {
namespace {

using Part = TableDragGeometry::Part;

TEST(TableResizeMath, ColumnBordersAndTheLeftEdge) {
  TableDragGeometry g;
  g.borders = {0, 100, 120};
  g.index = 1;
  // The second column is 20 wide and may not go below 6, so only 14 of the 30 is taken: 100 + 14
  // and 20 - 14.
  const TableResize r = compute_table_resize(g, ResizeMode::NextColumn, 30, 0);
  EXPECT_EQ(r.column_widths, (std::vector<float>{114, 6}));
  const TableResize far = compute_table_resize(g, ResizeMode::ThisColumn, 3000, 0);
  EXPECT_EQ(far.column_widths, (std::vector<float>{1584, 20}));
  const TableResize nan = compute_table_resize(g, ResizeMode::ThisColumn, NAN, 0);
  EXPECT_EQ(nan.column_widths, (std::vector<float>{100, 20}));
  g.borders = {0, 50, 150};
  g.index = 0;
  // The first column can give 44 of its 50, so the left edge moves by 44 and not by 60.
  const TableResize left = compute_table_resize(g, ResizeMode::NextColumn, 60, 0);
  EXPECT_EQ(left.indent_shift, 44.0f);
  EXPECT_EQ(left.column_widths, (std::vector<float>{6, 100}));
  EXPECT_TRUE(compute_table_resize(TableDragGeometry{}, ResizeMode::NextColumn, 10, 0).empty());
}

TEST(TableResizeMath, RowsAndTheCorner) {
  TableDragGeometry g;
  g.part = Part::RowBottom;
  g.index = 7;
  g.rows = {{7, 100, 120}};
  EXPECT_EQ(compute_table_resize(g, ResizeMode::NextColumn, 0, -30).row_heights,
            (std::vector<std::pair<std::uint64_t, float>>{{7, 4}}));
  g.index = 8;
  EXPECT_TRUE(compute_table_resize(g, ResizeMode::NextColumn, 0, 10).empty());
  TableDragGeometry c;
  c.part = Part::Corner;
  c.borders = {0, 200, 400};
  c.rows = {{0, 0, 50}, {1, 50, 100}};
  // The corner scales the columns alike: 400 - 399 leaves a factor of 1/400, and 0.5 is raised to
  // the minimum of 6.
  const TableResize shrink = compute_table_resize(c, ResizeMode::NextColumn, -399, 0.01f);
  EXPECT_EQ(shrink.column_widths, (std::vector<float>{6, 6}));
  EXPECT_TRUE(shrink.row_heights.empty());  // 0.01 of 100 pt is below the threshold
  const TableResize taller = compute_table_resize(c, ResizeMode::NextColumn, 0, 100);
  EXPECT_FALSE(taller.column_widths);
  EXPECT_EQ(taller.row_heights, (std::vector<std::pair<std::uint64_t, float>>{{0, 100}, {1, 100}}));
}

TEST(TableResizeMath, RowsWithTheirOwnCellsMoveByTheCommonChange) {
  TableDragGeometry g;
  g.borders = {0, 100, 200};
  g.index = 1;
  g.own_cells = {{0, {100, 100}}, {1, {100, 16}}, {2, {200}}};  // row 2 has no border there
  // Row 1 can give 16 - 6 = 10, less than the 20 asked for, and that limit holds row 0 to 10 as
  // well.
  const TableResize r = compute_table_resize(g, ResizeMode::NextColumn, 20, 0);
  ASSERT_EQ(r.row_cell_widths.size(), 2u);
  EXPECT_EQ(r.row_cell_widths[0].second, (std::vector<float>{110, 90}));  // row 1 takes only 10
  EXPECT_EQ(r.row_cell_widths[1].second, (std::vector<float>{110, 6}));
}

}  // namespace
}  // namespace tavix::word::ui
