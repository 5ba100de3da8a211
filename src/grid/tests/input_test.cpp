#include <gtest/gtest.h>

#include "src/grid/input.h"
#include "common/text/tests/expect_results.h"

namespace tavix::grid {
namespace {

TEST(GridInputTest, SelectionBorderIsItsOutlineAndAPixelEachSide) {
  const Rect s{100, 100, 200, 150};
  struct Case {
    Vec2 p;
    bool on;
  };
  const Case cases[] = {{{99, 120}, true},   {{102.9f, 120}, true}, {{103, 120}, false}, {{98.9f, 120}, false},
                        {{97, 120}, false},  {{150, 151}, true},    {{150, 153}, false}, {{150, 147.1f}, true},
                        {{150, 125}, false}, {{201, 149}, true},    {{202, 149}, false}};
  for (const Case& c : cases) EXPECT_EQ(on_selection_border(s, c.p), c.on) << c.p.x << "," << c.p.y;
}

TEST(GridInputTest, MovedRangeStaysInsideTheShownArea) {
  const RangeRef b2c3 = RangeRef::from_corners(1, 1, 2, 2);
  // Grabbed at B2 and dragged far right in a block of 5 columns: stops at D2:E3.
  EXPECT_EQ(move_target(b2c3, {1, 1}, {1, 9}, 10, 5), (CellRef{1, 3}));
  EXPECT_EQ(move_target(b2c3, {2, 2}, {0, 0}, 10, 5), (CellRef{0, 0}));
  EXPECT_EQ(move_target(b2c3, {1, 1}, {4, 2}, 10, 5), (CellRef{4, 2}));
  // A range wider than the shown area is pinned at the first column.
  EXPECT_EQ(move_target(RangeRef::from_corners(0, 0, 0, 7), {0, 0}, {0, 3}, 10, 5), (CellRef{0, 0}));
}

TEST(GridInputTest, HeaderEdgeDragSizes) {
  const auto f = [&](const auto& pointer, const auto& edge, const auto& zoom) {
    return dragged_column_width(pointer, edge, zoom);
  };
  expect_calls<float, float, float, float>(f, {
      {150, 50, 1.5f, 67},  // 100 / 1.5 = 66.67
      {10, 50, 1, 8},       // dragged past the left edge: the minimum
      {10, 50, 2, 4},
      {10, 50, 0.5f, 16},
  });
  EXPECT_EQ(dragged_row_height(0, 50, 1), 10.0f);
  EXPECT_EQ(dragged_row_height(0, 50, 3), 3.0f);  // 10 / 3 rounded
}

TEST(GridInputTest, EditorGrowsWithItsTextUpTo160PastTheGrid) {
  const Rect cell{100, 20, 164, 40};
  EXPECT_EQ(editor_rect(cell, 1, 1000).width(), 62.0f);   // the cell's width wins
  EXPECT_EQ(editor_rect(cell, 40, 1000).width(), 312.0f);  // 40 * 7.5 + 12
  EXPECT_EQ(editor_rect(cell, 40, 200).width(), 260.0f);   // grid right + 160 comes first
  EXPECT_EQ(editor_rect(cell, 1, 1000), (Rect{101, 21, 163, 39}));
  EXPECT_FLOAT_EQ(editor_font_pixels(11, 1), 14.666667f);
  EXPECT_EQ(editor_font_pixels(1, 1), 6.0f);
  EXPECT_EQ(editor_font_pixels(409, 3), 120.0f);
}

TEST(GridInputTest, EditorKeysFirstOfEscapeEnterTab) {
  // Escape, Enter, Tab and Shift held, and the key they make.
  expect_calls<bool, bool, bool, bool, EditorKey>(editor_key, {
      {true, true, false, false, EditorKey::Cancel},
      {false, true, true, true, EditorKey::CommitUp},
      {false, false, true, false, EditorKey::CommitRight},
      {false, false, true, true, EditorKey::CommitLeft},
      {false, false, false, true, EditorKey::None},
  });
}

}  // namespace
}  // namespace tavix::grid
