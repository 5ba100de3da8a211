#include <gtest/gtest.h>

#include "src/grid/layout.h"

namespace tavix::grid {
namespace {

TEST(GridLayoutTest, DefaultsAndZoom) {
  const GridLayout a = grid_layout(nullptr, 3, 2, 1.0f);
  EXPECT_EQ(a.xs, (std::vector<float>{34, 98, 162}));
  EXPECT_EQ(a.ys, (std::vector<float>{20, 40, 60, 80}));
  // At zoom 0.5 the headers keep their zoom-0.8 size while cells shrink.
  const GridLayout b = grid_layout(nullptr, 1, 1, 0.5f);
  EXPECT_FLOAT_EQ(b.header_width, 27.2f);
  EXPECT_FLOAT_EQ(b.header_height, 16.0f);
  EXPECT_FLOAT_EQ(b.xs[1] - b.xs[0], 32.0f);
}

TEST(GridLayoutTest, SheetSizesHiddenLinesAndHeadings) {
  Sheet s("S");
  s.cols[1] = LineInfo{};
  s.cols[1].hidden = true;
  s.rows[0] = LineInfo{};
  s.rows[0].size = 30;
  const GridLayout l = grid_layout(&s, 2, 3, 1.0f);
  EXPECT_EQ(l.xs, (std::vector<float>{34, 98, 98, 162}));  // the hidden column repeats its edge
  EXPECT_EQ(l.ys, (std::vector<float>{20, 50, 70}));
  s.show_headings = false;
  const GridLayout n = grid_layout(&s, 1, 1, 1.0f);
  EXPECT_EQ(n.header_width, 0.0f);
  EXPECT_EQ(n.xs[0], 0.0f);
  // A damaged shown count is laid out at the sheet's limits, not allocated as given.
  EXPECT_EQ(grid_layout(nullptr, 1, 4000000000u, 1.0f).cols(), kMaxShownCols);
}

TEST(GridLayoutTest, RangeRectsAndPointerCells) {
  const GridLayout l = grid_layout(nullptr, 3, 2, 1.0f);
  const Vec2 o{100, 200};
  EXPECT_EQ(range_rect(o, l, RangeRef::from_corners(3, 0, 3, 0)), std::nullopt);  // starts at shown_rows
  EXPECT_EQ(range_rect(o, l, RangeRef::from_corners(0, 1, 1, 9)), (Rect{198, 220, 262, 260}));  // cut at last_x
  struct Case {
    Vec2 p;
    CellRef cell;
  };
  const Case cases[] = {
      {{140, 230}, {0, 0}},  {{198, 240}, {1, 1}},   {{0, 0}, {0, 0}},
      {{999, 999}, {2, 1}},  {{197.9f, 259.9f}, {1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(pointer_cell(o, l, c.p), c.cell) << c.p.x << "," << c.p.y;
}

TEST(GridLayoutTest, RowsBetweenFindsTheVisibleBand) {
  const GridLayout l = grid_layout(nullptr, 1000, 1, 1.0f);  // row r spans 20 + 20r .. 40 + 20r
  const RowSpan a = rows_between(l, 45, 65);
  EXPECT_EQ(a.first, 1u);
  EXPECT_EQ(a.end, 3u);
  const RowSpan all = rows_between(l, -1e9f, 1e9f);
  EXPECT_EQ(all.first, 0u);
  EXPECT_EQ(all.end, 1000u);
  EXPECT_EQ(rows_between(l, 1e7f, 2e7f).end, rows_between(l, 1e7f, 2e7f).first);  // below the grid: none
}

TEST(GridLayoutTest, ZoomIsClampedAndIgnoresNaN) {
  set_grid_zoom(5);
  EXPECT_EQ(grid_zoom(), 3.0f);
  set_grid_zoom(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(grid_zoom(), 3.0f);
  set_grid_zoom(1);
  EXPECT_EQ(grid_zoom(), 1.0f);
}

}  // namespace
}  // namespace tavix::grid
