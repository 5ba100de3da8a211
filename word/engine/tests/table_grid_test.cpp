// The laid-out grid of a table, its hit test and the column widths around a
// dragged grid line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "word/engine/table_grid.h"

namespace tavix::word {
namespace {

// A document whose body holds one paragraph and then the table.
Document with_table(Table table) {
  Document doc;
  doc.body.push_back(Block::shared(std::move(table)));
  return doc;
}

const IndexPath kTable = {1};

TableCellBox box(std::uint32_t row, std::uint32_t cell, float x, float y, float w, float h) {
  return TableCellBox{StoryRef::body(), kTable, row, cell, x, y, w, h};
}

// Every cell of a rows x columns table of equal columns `w` wide and rows
// 20 pt high, from (x0, y0).
std::vector<TableCellBox> full_boxes(std::uint32_t rows, std::uint32_t columns, float x0, float y0, float w) {
  std::vector<TableCellBox> out;
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < columns; ++c) out.push_back(box(r, c, x0 + w * c, y0 + 20.0f * r, w, 20));
  }
  return out;
}

TEST(TableGrid, WholeTable) {
  const Document doc = with_table(Table::new_grid(2, 3, 300));
  // Boxes of other tables and stories are not this table's.
  std::vector<TableCellBox> boxes = full_boxes(2, 3, 72, 100, 100);
  boxes.insert(boxes.begin(), TableCellBox{StoryRef::body(), {0}, 0, 0, -50, -50, 10, 10});
  boxes.insert(boxes.begin(), TableCellBox{StoryRef::of_part(1), kTable, 0, 0, -50, -50, 10, 10});
  const auto grid = table_grid(doc, StoryRef::body(), kTable, boxes);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->lines, (std::vector<float>{72, 172, 272, 372}));
  ASSERT_EQ(grid->rows.size(), 2u);
  EXPECT_EQ(grid->rows[0], (TableGridRow{{{0, 1}, {1, 2}, {2, 3}}, 0, 100, 120}));
  EXPECT_EQ(grid->rows[1].row, 1u);
  EXPECT_TRUE(grid->complete);
  EXPECT_EQ(grid->table, kTable);
}

TEST(TableGrid, NoGrid) {
  const Document doc = with_table(Table::new_grid(2, 3, 300));
  const std::vector<TableCellBox> boxes = full_boxes(2, 3, 0, 0, 100);
  EXPECT_FALSE(table_grid(doc, StoryRef::body(), {0}, boxes));  // a paragraph
  EXPECT_FALSE(table_grid(doc, StoryRef::body(), {7}, boxes));
  EXPECT_FALSE(table_grid(doc, StoryRef::body(), kTable, {}));
  // The left edge is not laid out: only the boxes of the last column.
  const std::vector<TableCellBox> right = {box(0, 2, 200, 0, 100, 20), box(1, 2, 200, 20, 100, 20)};
  EXPECT_FALSE(table_grid(doc, StoryRef::body(), kTable, right));
  // 63 grid columns have a grid; 64 have none.
  Table wide = Table::new_grid(1, 63, 630);
  const std::vector<TableCellBox> wide_boxes = full_boxes(1, 63, 0, 0, 10);
  EXPECT_TRUE(table_grid(with_table(wide), StoryRef::body(), kTable, wide_boxes));
  wide.grid.push_back(10);
  ASSERT_EQ(wide.grid_columns(), 64u);
  EXPECT_FALSE(table_grid(with_table(wide), StoryRef::body(), kTable, wide_boxes));
}

TEST(TableGrid, MergedCellLinesComeFromTheGridWidths) {
  // Four grid columns; the row's second cell spans columns 1 to 3.
  Table t = Table::new_grid(1, 2, 100);
  t.rows[0].cells[1].props.mut().span = 3;
  t.grid = {10, 20, 30, 40};
  ASSERT_EQ(t.grid_columns(), 4u);
  const std::vector<TableCellBox> boxes = {box(0, 0, 0, 0, 10, 20), box(0, 1, 10, 0, 90, 20)};
  auto grid = table_grid(with_table(t), StoryRef::body(), kTable, boxes);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->lines, (std::vector<float>{0, 10, 30, 60, 100}));
  EXPECT_EQ(grid->rows[0].cells, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {1, 4}}));
  // Equal steps when the widths do not fit the grid, or for a width that
  // is no positive number.
  t.grid = {10, 20};
  grid = table_grid(with_table(t), StoryRef::body(), kTable, boxes);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->lines, (std::vector<float>{0, 10, 40, 70, 100}));
  t.grid = {10, NAN, -5, 1};
  grid = table_grid(with_table(t), StoryRef::body(), kTable, boxes);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->lines, (std::vector<float>{0, 10, 40, 70, 100}));
}

TEST(TableGrid, LinesNeverRunBackwards) {
  const Document doc = with_table(Table::new_grid(1, 3, 300));
  // The second cell's right edge lies left of its left edge.
  const std::vector<TableCellBox> boxes = {box(0, 0, 0, 0, 60, 20), box(0, 1, 60, 0, -30, 20),
                                           box(0, 2, 100, 0, 50, 20)};
  const auto grid = table_grid(doc, StoryRef::body(), kTable, boxes);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->lines, (std::vector<float>{0, 60, 60, 150}));
}

TEST(TableGrid, RowBands) {
  const Document doc = with_table(Table::new_grid(3, 2, 200));
  // Out of order; row 0 reaches into row 1; a cell of row 1 is taller; a
  // NaN height is passed over.
  const std::vector<TableCellBox> boxes = {box(1, 0, 0, 25, 100, 20), box(0, 0, 0, 0, 100, 30),
                                           box(1, 1, 100, 25, 100, 35), box(0, 1, 100, 2, 100, NAN),
                                           box(2, 0, 0, 70, 100, 20)};
  const auto grid = table_grid(doc, StoryRef::body(), kTable, boxes);
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->rows.size(), 3u);
  EXPECT_EQ(grid->rows[0].row, 0u);
  EXPECT_EQ(grid->rows[0].top, 0);
  EXPECT_EQ(grid->rows[0].bottom, 25);  // lowered to the next band's top
  EXPECT_EQ(grid->rows[1].top, 25);
  EXPECT_EQ(grid->rows[1].bottom, 60);
  EXPECT_EQ(grid->rows[2].top, 70);
  EXPECT_TRUE(grid->complete);
}

TEST(TableGrid, HitTest) {
  const Document doc = with_table(Table::new_grid(2, 2, 200));
  const auto grid = table_grid(doc, StoryRef::body(), kTable, full_boxes(2, 2, 0, 0, 100));
  ASSERT_TRUE(grid);
  // R = 201, B = 41; the handle runs from R - 1.5 to R + 7.5 with tolerance 3.
  expect_calls<float, float, bool>([&](float x, float y) { return table_grid_hit(x, y, 3, *grid); }, {
      {0, 0, true},        {200, 40, true},      {100, 20, true},       {-0.1f, 10, false},
      {199.5f, 48, true},  {199.5f, 49, false},  {199.4f, 45, false},   {208.5f, 41, true},
      {208.6f, 41, false}, {205, 39.5f, true},   {205, 39.4f, false},   {202, 42, true},
  });
  // Without tolerance the handle is the 6 pt square alone.
  EXPECT_TRUE(table_grid_hit(203, 43, 0, *grid));
  EXPECT_FALSE(table_grid_hit(200.5f, 45, 0, *grid));
}

TEST(TableGrid, HandleOfAGridWithANaNEdge) {
  // A right edge that is not a number counts as 0 for the handle.
  const Document doc = with_table(Table::new_grid(1, 1, 100));
  const auto grid = table_grid(doc, StoryRef::body(), kTable, std::vector<TableCellBox>{box(0, 0, 0, 0, NAN, 20)});
  ASSERT_TRUE(grid);
  ASSERT_TRUE(std::isnan(grid->lines[1]));
  EXPECT_TRUE(table_grid_hit(3, 23, 0, *grid));
  EXPECT_FALSE(table_grid_hit(0.5f, 10, 0, *grid));
}

TEST(TableGrid, AnIncompleteGridIsNeverHit) {
  // The page shows only the first of three rows.
  const Document doc = with_table(Table::new_grid(3, 2, 200));
  const auto grid = table_grid(doc, StoryRef::body(), kTable, full_boxes(1, 2, 0, 0, 100));
  ASSERT_TRUE(grid);
  EXPECT_FALSE(grid->complete);
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{{50, 10}, {0, 0}, {202, 22}}) {
    EXPECT_FALSE(table_grid_hit(x, y, 3, *grid));
  }
}

TEST(TableGrid, BoundaryColumnWidths) {
  const std::vector<float> lines = {0, 10, 30, 60, 100};
  const std::vector<std::uint32_t> list = {0, 1, 3, 4};
  auto w = boundary_column_widths(3, lines, list);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->widths, (std::vector<float>{10, 50, 40}));
  EXPECT_EQ(w->column, 1u);
  EXPECT_FALSE(boundary_column_widths(0, lines, list));  // the left edge
  EXPECT_FALSE(boundary_column_widths(2, lines, list));  // not in the list
  EXPECT_FALSE(boundary_column_widths(1, lines, std::vector<std::uint32_t>{0, 1, 5}));
  // A line left of its neighbour gives a width of 0.
  w = boundary_column_widths(2, std::vector<float>{0, 50, 40}, std::vector<std::uint32_t>{0, 1, 2});
  ASSERT_TRUE(w);
  EXPECT_EQ(w->widths, (std::vector<float>{50, 0}));
  EXPECT_EQ(w->column, 1u);
  // A list with its owner's reference gives it back.
  const GridLineList<std::string> row{{0, 2, 4}, "row 3"};
  const auto owned = boundary_column_widths(4, lines, row);
  ASSERT_TRUE(owned);
  EXPECT_EQ(owned->owner, "row 3");
  EXPECT_EQ(owned->widths, (std::vector<float>{30, 70}));
  EXPECT_EQ(owned->column, 1u);
}

}  // namespace
}  // namespace tavix::word
