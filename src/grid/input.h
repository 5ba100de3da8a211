// The pointer decisions of a workbook block's grid, apart from the toolkit:
// where a pointer sits relative to the selection, where a moved range
// lands, the sizes a header-edge drag stores, and the in-cell editor's
// rectangle, font and keys. The toolkit side (block_ui.h) asks these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sheet/core/ref.h"
#include "src/grid/layout.h"

namespace tavix::grid {

// On the selection's border: from 1 pixel outside its edge to 3 pixels
// inside (the 2-pixel outline and one pixel each side; edges included).
bool on_selection_border(const Rect& selection, Vec2 pointer) noexcept;

// The top-left cell a range dragged by its border lands on: the pointer
// cell less the grab offset, kept so the whole range stays inside the shown
// area (an area smaller than the range pins it at 0).
CellRef move_target(const RangeRef& source, CellRef grab, CellRef pointer, uint32_t shown_rows,
                    uint32_t shown_cols) noexcept;

// The stored size a header-edge drag gives: the dragged extent in unzoomed
// units, at least 8 (columns) or 10 (rows) pixels on screen, rounded to a
// whole number (halves away from zero).
float dragged_column_width(float pointer_x, float column_left, float zoom) noexcept;
float dragged_row_height(float pointer_y, float row_top, float zoom) noexcept;

// The in-cell editor over a cell rectangle: one pixel in, starting at the
// cell's width and growing with the text (7.5 pixels per byte plus 12), up
// to 160 pixels past the grid's right edge.
Rect editor_rect(const Rect& cell, std::size_t text_bytes, float grid_right) noexcept;

// The editor's font size in pixels: points to pixels at the zoom, 6..120.
float editor_font_pixels(float points, float zoom) noexcept;

// What the keys of the in-cell editor do; the first of Escape, Enter and
// Tab pressed acts.
enum class EditorKey : uint8_t { None, Cancel, CommitDown, CommitUp, CommitRight, CommitLeft };
EditorKey editor_key(bool escape, bool enter, bool tab, bool shift) noexcept;

}  // namespace tavix::grid
