// Where the grid's navigation keys and Go To take the active cell, and how
// far a view must scroll to show it. Plain decisions on the sheet; the
// application moves the selection and grows the block's shown area so the
// target is drawn.
#pragma once

#include <cstdint>

#include "sheet/core/ref.h"
#include "sheet/model/sheet.h"

namespace tavix::grid {

// Ctrl+arrow: from `start` one step in the direction (dr, dc, each -1, 0
// or +1); inside a block of filled cells to its last filled cell, else to
// the next filled cell, else to the sheet's edge. A cell is filled when it
// holds a value or a spilled value. The scan never goes past the used area.
CellRef data_edge(const Sheet& sheet, CellRef start, int dr, int dc);

// Ctrl+End: the bottom-right cell of the used area; A1 for an empty sheet.
CellRef last_used_cell(const Sheet& sheet);

// End: the last column of the used area in the same row (the cell stays
// when the sheet is empty or the cell is already at or past it).
CellRef row_end(const Sheet& sheet, CellRef start);

// PageDown and PageUp: `pages` screens of `page_rows` rows down (or up,
// when negative), held inside the sheet.
CellRef page_move(CellRef start, int pages, uint32_t page_rows);

// How far to scroll a view whose visible span is [view_start, view_end) so
// that the span [item_start, item_end) shows whole (with `margin` around
// it): 0 when it shows already; an item larger than the view shows its
// start.
float scroll_to_show(float view_start, float view_end, float item_start, float item_end, float margin) noexcept;

// Where a header band stays in sight: at the grid's edge while that is in
// view, else at the view's edge, but never below the grid's far edge less
// the band (the band leaves with the last row).
float sticky_band_start(float grid_start, float grid_end, float band, float view_start) noexcept;

}  // namespace tavix::grid
