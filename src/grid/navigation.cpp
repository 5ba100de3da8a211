/*
 * Computes where navigation keys take the active cell and how far a view scrolls, without changing
 * the sheet or keeping state. Cell moves are worked out in signed 64-bit numbers, so a move off
 * the sheet is caught before it is narrowed to unsigned. The Ctrl+arrow search goes cell by cell
 * and uses the used area as its limit. The scroll functions work on positions along one axis, so
 * they suit either direction.
 */
#include "src/grid/navigation.h"

#include <algorithm>
#include <cmath>

namespace tavix::grid {

namespace {

// A cell that exists but has an empty value counts as blank.
bool filled(const Sheet& sheet, uint32_t row, uint32_t col) {
  const std::optional<Cell> cell = sheet.effective_cell(row, col);
  return cell && !cell->value.is_empty();
}

// One step, or none when it would leave the sheet.
std::optional<CellRef> step(CellRef at, int dr, int dc) {
  const int64_t row = static_cast<int64_t>(at.row) + dr;
  const int64_t col = static_cast<int64_t>(at.col) + dc;
  if (row < 0 || col < 0 || row > kMaxRow || col > kMaxCol) return std::nullopt;
  return CellRef{static_cast<uint32_t>(row), static_cast<uint32_t>(col)};
}

}  // namespace

CellRef data_edge(const Sheet& sheet, CellRef start, int dr, int dc) {
  dr = (dr > 0) - (dr < 0);
  dc = (dc > 0) - (dc < 0);
  // Without a direction the loops below could stay on one cell forever.
  if (dr == 0 && dc == 0) return start;
  const std::optional<CellRef> next = step(start, dr, dc);
  if (!next) return start;
  const std::optional<RangeRef> used = sheet.used_range();
  // Both cells must be filled; from the last cell of a block the search goes on to the next one.
  // With A1:A3 and A7 filled, going down from A1 stops at A3, then A7, then the sheet's last row.
  if (filled(sheet, start.row, start.col) && filled(sheet, next->row, next->col)) {
    // Along the block of filled cells to its last one; past the used area
    // nothing is filled.
    CellRef at = *next;
    while (true) {
      const std::optional<CellRef> after = step(at, dr, dc);
      if (!after || !used || !used->contains(*after) || !filled(sheet, after->row, after->col)) return at;
      at = *after;
    }
  }
  // Only a coordinate that moves jumps to the limit; the other is kept.
  auto sheet_edge = [&](CellRef from) {
    return CellRef{dr > 0 ? kMaxRow : dr < 0 ? 0 : from.row, dc > 0 ? kMaxCol : dc < 0 ? 0 : from.col};
  };
  if (!used) return filled(sheet, next->row, next->col) ? *next : sheet_edge(*next);
  CellRef at = *next;
  while (true) {
    if (filled(sheet, at.row, at.col)) return at;
    // Only the side ahead ends the search, so a start before the used area still reaches it: with
    // C5:D9 used, going down from C1 scans on to C5.
    const bool left_used = (dr > 0 && at.row > used->end.row) || (dr < 0 && at.row < used->start.row) ||
                           (dc > 0 && at.col > used->end.col) || (dc < 0 && at.col < used->start.col);
    if (left_used) return sheet_edge(at);
    const std::optional<CellRef> after = step(at, dr, dc);
    if (!after) return at;
    at = *after;
  }
}

CellRef last_used_cell(const Sheet& sheet) {
  const std::optional<RangeRef> used = sheet.used_range();
  return used ? used->end : CellRef{0, 0};
}

CellRef row_end(const Sheet& sheet, CellRef start) {
  const std::optional<RangeRef> used = sheet.used_range();
  if (!used || start.col >= used->end.col) return start;
  return {start.row, used->end.col};
}

CellRef page_move(CellRef start, int pages, uint32_t page_rows) {
  // A page of zero rows counts as one, so the key still moves. From row index 10, one page of 20
  // up gives -10, held at 0.
  const int64_t rows = static_cast<int64_t>(std::max<uint32_t>(page_rows, 1)) * pages;
  const int64_t row = std::clamp<int64_t>(static_cast<int64_t>(start.row) + rows, 0, kMaxRow);
  return {static_cast<uint32_t>(row), start.col};
}

float scroll_to_show(float view_start, float view_end, float item_start, float item_end, float margin) noexcept {
  if (!(view_end > view_start) || std::isnan(item_start) || std::isnan(item_end)) return 0;
  const float start = item_start - margin;
  const float end = item_end + margin;
  // Tested before the far end so that an item too large for the view aligns its start. View
  // 100..200 and item 190..230 with margin 10 need 180..240, which fits, so the next test returns
  // 40.
  if (start < view_start || end - start > view_end - view_start) return start - view_start;
  if (end > view_end) return end - view_end;
  return 0;
}

float sticky_band_start(float grid_start, float grid_end, float band, float view_start) noexcept {
  if (!(view_start > grid_start)) return grid_start;
  // For a grid at 0..500 and a band of 20, view start 300 gives 300 and 490 gives 480. The outer
  // max holds the band at the grid's start when the grid is shorter than the band.
  return std::max(grid_start, std::min(view_start, grid_end - band));
}

}  // namespace tavix::grid
