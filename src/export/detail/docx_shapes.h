// A block's sheet shapes and slicer panels as floating Word shapes
// (wps:wsp) over the block's table, drawn as the grid draws them: the same
// geometry, fill, outline and text, and cut where the table ends, as the
// block's edge cuts them on the page.
//
// Places and sizes are pixels at zoom 1, measured from the table's top-left
// corner; the table writer turns them into its anchors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sheet/model/objects.h"
#include "sheet/model/workbook.h"
#include "src/grid/layout.h"

namespace tavix::exports::detail {

// Pixels at 96 per inch as English Metric Units.
inline constexpr double kEmuPerPixel = 9525;

// A box over the table.
struct DrawingBox {
  double x = 0, y = 0, width = 0, height = 0;
};

// One floating Word shape: its box, already cut at the table's edges, and
// its wps:wsp element sized to that box.
struct WordShape {
  DrawingBox box;
  std::string wsp;
};

// The room the table gives its objects: its width and height.
struct TableRoom {
  double width = 0, height = 0;
};

// `shape` with its top-left corner at (x, y) over the table, cut at the
// table's right and bottom edges: a closed shape the edge cuts becomes the
// part of it inside (a custom geometry, filled, with its text) and the
// sides of its outline the cut left (a second shape), a line stops at the
// edge (an arrow's head with the rest of it), an ink stroke keeps the
// pieces inside, an icon is its glyph in its fill colour. Nothing when
// nothing of it shows: no size, or a stroke or line the grid does not draw.
std::vector<WordShape> sheet_shape(const Shape& shape, double x, double y, TableRoom room, const Workbook& workbook);

// The slicer panels of the sheet as the grid draws them with `layout` (at
// `zoom`, of the cells the table shows; a table scaled to the page's column
// has its panels at its scale): for each panel whose corner lies in a
// shown cell, its frame, caption, clear cross, value buttons and the count
// of values that did not fit, each piece a shape of its own, in drawing
// order. The values are written as the interface shows them (`italian`).
std::vector<WordShape> slicer_shapes(const Workbook& workbook, std::size_t sheet_index,
                                     const grid::GridLayout& layout, TableRoom room, float zoom, bool italian);

}  // namespace tavix::exports::detail
