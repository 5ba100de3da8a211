/*
 * Adds up column widths and row heights into edge positions and answers position questions from
 * them. The edges are relative to the grid, so functions taking screen positions also take its
 * origin. Pointer lookups and the visible-row query are binary searches, which need edges that
 * never decrease. The zoom is one shared value, read when a layout is built without an explicit
 * factor; a layout already built does not follow later changes.
 */
#include "src/grid/layout.h"

#include <algorithm>
#include <cmath>

namespace tavix::grid {

namespace {

float g_zoom = 1.0f;

}  // namespace

float grid_zoom() noexcept { return g_zoom; }

void set_grid_zoom(float zoom) noexcept {
  // std::clamp is not meant for NaN, and a stored NaN would spread to the edges of later layouts.
  if (std::isnan(zoom)) return;
  g_zoom = std::clamp(zoom, 0.5f, 3.0f);
}

GridLayout grid_layout(const Sheet* sheet, uint32_t shown_rows, uint32_t shown_cols, float zoom) {
  shown_rows = std::min(shown_rows, kMaxShownRows);
  shown_cols = std::min(shown_cols, kMaxShownCols);
  GridLayout out;
  if (sheet == nullptr || sheet->show_headings) {
    // Headers stop shrinking at 0.8: at zoom 0.5 the row header is 27.2 wide, while a 64-wide
    // column shrinks to 32.
    const float hz = std::max(zoom, 0.8f);
    out.header_width = 34 * hz;
    out.header_height = 20 * hz;
  }
  // One entry more than the columns, even for zero columns, so xs[0], back() and size() - 1 stay
  // valid.
  out.xs.resize(static_cast<std::size_t>(shown_cols) + 1);
  out.ys.resize(static_cast<std::size_t>(shown_rows) + 1);
  out.xs[0] = out.header_width;
  for (uint32_t c = 0; c < shown_cols; ++c)
    out.xs[c + 1] = out.xs[c] + (sheet != nullptr ? sheet->column_width(c) : 64.0f) * zoom;
  out.ys[0] = out.header_height;
  // A negative default height stays off this shortcut, since adding it would make the edges run
  // backwards.
  if (sheet == nullptr || (sheet->rows.empty() && sheet->default_row_height >= 0)) {
    // No row records: every row has the default height (the common case,
    // and the one a block of many thousand rows needs fast).
    const float h = (sheet != nullptr ? sheet->default_row_height : 20.0f) * zoom;
    for (uint32_t r = 0; r < shown_rows; ++r) out.ys[r + 1] = out.ys[r] + h;
  } else {
    for (uint32_t r = 0; r < shown_rows; ++r) out.ys[r + 1] = out.ys[r] + sheet->row_height(r) * zoom;
  }
  return out;
}

std::optional<Rect> range_rect(Vec2 origin, const GridLayout& layout, const RangeRef& range) {
  const uint32_t nc = layout.cols();
  const uint32_t nr = layout.rows();
  if (range.start.row >= nr || range.start.col >= nc) return std::nullopt;
  // Compares before adding one, so a huge end column cannot wrap to 0. With 5 columns shown, end
  // column 2 gives edge 3 and end column 9 gives edge 5.
  const uint32_t c2 = range.end.col >= nc ? nc : range.end.col + 1;
  const uint32_t r2 = range.end.row >= nr ? nr : range.end.row + 1;
  return Rect{origin.x + layout.xs[range.start.col], origin.y + layout.ys[range.start.row], origin.x + layout.xs[c2],
              origin.y + layout.ys[r2]};
}

namespace {

// An offset exactly on an edge belongs to the band that starts there: with edges 34, 98, 162,
// offset 98 gives band 1. Offset 10, over the header, gives 0.
uint32_t edge_index(const std::vector<float>& edges, float offset) {
  const uint32_t n = static_cast<uint32_t>(edges.size() - 1);
  if (n == 0) return 0;
  // The first band whose far edge lies beyond the offset.
  const auto it = std::upper_bound(edges.begin() + 1, edges.end(), offset);
  if (it == edges.end()) return n - 1;
  return static_cast<uint32_t>(it - edges.begin() - 1);
}

}  // namespace

CellRef pointer_cell(Vec2 origin, const GridLayout& layout, Vec2 pointer) {
  return {edge_index(layout.ys, pointer.y - origin.y), edge_index(layout.xs, pointer.x - origin.x)};
}

CellRef frozen_pointer_cell(Vec2 origin, const GridLayout& layout, Vec2 shift,
                            std::pair<uint32_t, uint32_t> freeze, Vec2 pointer) {
  CellRef at = pointer_cell(origin, layout, pointer);
  const uint32_t rows = std::min(freeze.first, layout.rows());
  const uint32_t cols = std::min(freeze.second, layout.cols());
  const float top = origin.y + shift.y;
  // Rows and columns are corrected separately. With a 20-high header, 20-high rows, one frozen
  // row, origin 0 and shift 100, that row is drawn at 120..140: pointer 130 gives row 0 instead of
  // row 5.
  if (shift.y > 0 && rows > 0 && pointer.y >= top + layout.header_height && pointer.y < top + layout.ys[rows]) {
    at.row = edge_index(layout.ys, pointer.y - top);
  }
  const float left = origin.x + shift.x;
  if (shift.x > 0 && cols > 0 && pointer.x >= left + layout.header_width && pointer.x < left + layout.xs[cols]) {
    at.col = edge_index(layout.xs, pointer.x - left);
  }
  return at;
}

RowSpan rows_between(const GridLayout& layout, float top, float bottom) {
  const uint32_t n = layout.rows();
  if (n == 0 || !(bottom > top)) return {};
  // First row whose bottom edge is below `top`; end: first row whose top
  // edge is at or below `bottom`.
  const auto first = std::upper_bound(layout.ys.begin() + 1, layout.ys.end(), top);
  // The last edge is left out because no row starts there. With edges 20, 40, 60, 80, the span
  // 45..60 gives rows [1, 2).
  const auto end = std::lower_bound(layout.ys.begin(), layout.ys.end() - 1, bottom);
  RowSpan out;
  out.first = static_cast<uint32_t>(first - (layout.ys.begin() + 1));
  out.end = std::max(out.first, static_cast<uint32_t>(end - layout.ys.begin()));
  out.end = std::min(out.end, n);
  return out;
}

}  // namespace tavix::grid
