// The floating objects a workbook block shows over its table on the web
// page, each as a picture placed where the grid draws it: the sheet's
// shapes, then its pictures, then its charts, then the slicer panels over
// them all, of each only those whose top-left corner lies in a cell the
// block shows, cut where the block's table ends as the page cuts them.
//
// Places and sizes are pixels at zoom 1 (96 per inch, the CSS pixel),
// measured from the table's top-left corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"
#include "src/grid/layout.h"

namespace tavix::exports::detail {

// The table of a block that its sheet's objects stand over, the sheet's
// first `rows` rows (hidden ones left out) and first `cols` columns: the
// grid's layout of its cells at zoom 1 and its size, in pixels. The web page
// and the Word package place the objects with it.
class BlockRoom {
 public:
  BlockRoom(const Sheet& sheet, uint32_t rows, uint32_t cols);

  const grid::GridLayout& layout() const noexcept { return layout_; }
  double width() const noexcept { return width_; }
  double height() const noexcept { return height_; }

  // Where the grid draws an object's top-left corner, from the table's
  // top-left corner (an object placed absolutely keeps its place whatever
  // rows and columns are hidden before it), never left of or above the
  // table; none when the table does not show the cell the corner lies in.
  std::optional<std::pair<double, double>> corner(const Anchor& a) const;

  // The box the table shows of an object: its corner, and its size less
  // what lies past the table's right and bottom edges; none without a
  // corner, for an object without a size, or when less than a pixel of it
  // is left.
  struct Box {
    double x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<Box> box(const Anchor& a) const;

 private:
  const Sheet& sheet_;
  uint32_t rows_ = 0, cols_ = 0;
  grid::GridLayout layout_;
  double width_ = 0, height_ = 0;
};

struct BlockObject {
  // The box the block shows of the object.
  double x = 0, y = 0, width = 0, height = 0;
  // The object's whole size: a picture is drawn at it from the box's
  // top-left corner and cut by the box; a drawn object's picture is the
  // box's part alone, so it is the box's size.
  double full_width = 0, full_height = 0;
  std::string_view mime;  // "image/png", "image/jpeg", "image/gif", "image/bmp"
  std::vector<uint8_t> bytes;
};

// The objects over a table of the sheet's first `rows` rows (hidden ones
// left out) and first `cols` columns, in drawing order. A chart's picture
// is the one the Word package's fallback uses; a picture keeps its own
// bytes (one that does not decode is left out, as the grid draws nothing
// for it). Chart texts are in Italian when `italian`.
std::vector<BlockObject> block_objects(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet,
                                       uint32_t rows, uint32_t cols, bool italian);

}  // namespace tavix::exports::detail
