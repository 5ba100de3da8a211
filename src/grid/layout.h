// The grid layout of a workbook block: the edge of every shown column and
// row and the sizes of the two header bands, laid out afresh each frame
// from the shown sheet at the process-wide grid zoom. The drawing, the
// in-cell editor and the pointer input of one frame all work from the one
// layout, so a click lands on what was drawn.
//
// A block lays out every shown row and column at full size: the page
// scrolls, the grid does not.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/model/sheet.h"
#include "src/paint/painter.h"

namespace tavix::grid {

using paint::Rect;
using paint::Vec2;

// The grid zoom: one process-wide factor, written once per frame by the
// application (the document zoom clamped to 0.5..3.0); 1.0 before that.
// Main thread only. A value that is not a number leaves the zoom unchanged.
float grid_zoom() noexcept;
void set_grid_zoom(float zoom) noexcept;

// The most rows and columns a block can show: a sheet's own limits. A
// larger count in a damaged record is laid out at these.
inline constexpr uint32_t kMaxShownRows = kMaxRow + 1;
inline constexpr uint32_t kMaxShownCols = kMaxCol + 1;

struct GridLayout {
  // Left edge of each column relative to the grid's left edge; xs[0] is the
  // row-header width; shown columns + 1 entries.
  std::vector<float> xs;
  // Top edge of each row relative to the grid's top edge; ys[0] is the
  // column-header height; shown rows + 1 entries.
  std::vector<float> ys;
  float header_width = 0;
  float header_height = 0;

  float last_x() const noexcept { return xs.back(); }
  float last_y() const noexcept { return ys.back(); }
  uint32_t cols() const noexcept { return static_cast<uint32_t>(xs.size() - 1); }
  uint32_t rows() const noexcept { return static_cast<uint32_t>(ys.size() - 1); }
};

// Without a sheet: 64 by 20 per cell, headers shown.
GridLayout grid_layout(const Sheet* sheet, uint32_t shown_rows, uint32_t shown_cols, float zoom);
inline GridLayout grid_layout(const Sheet* sheet, uint32_t shown_rows, uint32_t shown_cols) {
  return grid_layout(sheet, shown_rows, shown_cols, grid_zoom());
}

// The screen rectangle of a range; none when it starts past the shown rows
// or columns. A range running past the shown area is cut at its edge.
std::optional<Rect> range_rect(Vec2 origin, const GridLayout& layout, const RangeRef& range);

// The cell under a pointer: the first column whose right edge lies right of
// the pointer, else the last (0 when none is shown); rows alike. A pointer
// outside the grid lands on the nearest edge row or column.
CellRef pointer_cell(Vec2 origin, const GridLayout& layout, Vec2 pointer);

// The cell under a pointer when the frozen panes (`freeze`: the rows at the
// top and the columns at the left that stay in place) are drawn `shift`
// down and right of their places to stay in sight: a pointer over the
// frozen rows (columns) where they are drawn lands on them.
CellRef frozen_pointer_cell(Vec2 origin, const GridLayout& layout, Vec2 shift,
                            std::pair<uint32_t, uint32_t> freeze, Vec2 pointer);

// The rows whose band [ys[r], ys[r+1]) meets the vertical span [top,
// bottom) given relative to the grid: [first, end). Used to visit only
// what a clip shows.
struct RowSpan {
  uint32_t first = 0;
  uint32_t end = 0;
};
RowSpan rows_between(const GridLayout& layout, float top, float bottom);

}  // namespace tavix::grid
