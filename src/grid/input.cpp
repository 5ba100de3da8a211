#include "src/grid/input.h"

#include <algorithm>
#include <cmath>

namespace tavix::grid {

bool on_selection_border(const Rect& s, Vec2 p) noexcept {
  // The outline is drawn 2 pixels inside the cells: the zone is those
  // pixels and one more each side, so a press on a neighbouring cell just
  // outside the selection selects that cell, it does not start a move.
  return s.grown(1).contains(p) && !s.shrunk(3).contains(p);
}

CellRef move_target(const RangeRef& source, CellRef grab, CellRef pointer, uint32_t shown_rows,
                    uint32_t shown_cols) noexcept {
  const RangeRef s = RangeRef::from_corners(source.start.row, source.start.col, source.end.row, source.end.col);
  auto place = [](uint32_t ptr, uint32_t first, uint32_t grabbed, uint32_t span, uint32_t shown) {
    const int64_t want = static_cast<int64_t>(ptr) + first - grabbed;
    const int64_t hi = std::max<int64_t>(static_cast<int64_t>(shown) - span, 0);
    return static_cast<uint32_t>(std::clamp<int64_t>(want, 0, hi));
  };
  return {place(pointer.row, s.start.row, grab.row, s.end.row - s.start.row + 1, shown_rows),
          place(pointer.col, s.start.col, grab.col, s.end.col - s.start.col + 1, shown_cols)};
}

namespace {

float dragged_size(float pointer, float edge, float minimum, float zoom) noexcept {
  const float z = zoom > 0 ? zoom : 1.0f;
  const float extent = std::max(pointer - edge, minimum);  // NaN pointer gives the minimum
  return std::round(extent / z);
}

}  // namespace

float dragged_column_width(float pointer_x, float column_left, float zoom) noexcept {
  return dragged_size(pointer_x, column_left, 8, zoom);
}

float dragged_row_height(float pointer_y, float row_top, float zoom) noexcept {
  return dragged_size(pointer_y, row_top, 10, zoom);
}

Rect editor_rect(const Rect& cell, std::size_t text_bytes, float grid_right) noexcept {
  const float grown = static_cast<float>(text_bytes) * 7.5f + 12;
  const float width = std::min(std::max(cell.width() - 2, grown), grid_right - cell.left + 160);
  return {cell.left + 1, cell.top + 1, cell.left + 1 + width, cell.bottom - 1};
}

float editor_font_pixels(float points, float zoom) noexcept {
  const float px = points * 1.3333334f * zoom;
  return std::isnan(px) ? 6.0f : std::clamp(px, 6.0f, 120.0f);
}

EditorKey editor_key(bool escape, bool enter, bool tab, bool shift) noexcept {
  if (escape) return EditorKey::Cancel;
  if (enter) return shift ? EditorKey::CommitUp : EditorKey::CommitDown;
  if (tab) return shift ? EditorKey::CommitLeft : EditorKey::CommitRight;
  return EditorKey::None;
}

}  // namespace tavix::grid
