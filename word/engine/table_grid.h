// The geometry of one table as laid out on a page, for resizing it with the
// pointer: its grid lines and row bands (`table_grid`), the hit test of a
// point against the table and its corner handle (`table_grid_hit`), and the
// column widths around a dragged grid line (`boundary_column_widths`).
//
// All lengths are points. Invariants of a grid: `lines` holds one more
// entry than the table has grid columns (1 to 63 of them) and never runs
// backwards; `rows` is sorted by row index, and a band ends no lower than
// the top of the band of the next row below it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "word/doc/document.h"

namespace tavix::word {

// One laid-out cell, as the page layout gives it.
struct TableCellBox {
  StoryRef story;
  IndexPath table;  // the index path of the table block
  std::uint32_t row = 0;
  std::uint32_t cell = 0;
  float x = 0, y = 0, width = 0, height = 0;
};

struct TableGridRow {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;  // grid-line indexes (start, end), as met
  std::uint32_t row = 0;
  float top = 0;
  float bottom = 0;
  friend bool operator==(const TableGridRow&, const TableGridRow&) = default;
};

struct TableGrid {
  StoryRef story;
  IndexPath table;
  std::vector<float> lines;  // the left edge of each grid column, then the right edge of the last
  std::vector<TableGridRow> rows;
  bool complete = false;  // the last band is the table's last row
};

// The grid of the table at (story, path) from the cell boxes of one page;
// none when there is no table there, no box of it on the page, its grid
// column count is not 1 to 63, or its outer edges are not laid out.
std::optional<TableGrid> table_grid(const Document& doc, StoryRef story, const IndexPath& path,
                                    std::span<const TableCellBox> boxes);

// Whether the point lies on a complete grid's table or on its corner handle
// (a 6 pt square 1 pt right of and below the bottom-right corner), each
// widened by half the tolerance. The caller clamps the tolerance.
bool table_grid_hit(float x, float y, float tolerance, const TableGrid& grid);

// The column widths of one grid-line list (indexes into the grid lines,
// left to right) and the column left of the dragged line; none when the
// list does not hold the line, holds it first, or names a line the grid
// does not have.
struct BoundaryWidths {
  std::vector<float> widths;
  std::size_t column = 0;
};
std::optional<BoundaryWidths> boundary_column_widths(std::uint32_t dragged, std::span<const float> lines,
                                                     std::span<const std::uint32_t> list);

// The same for a list that carries the reference of its owner (a row, a
// table), which comes back with the widths.
template <class Owner>
struct GridLineList {
  std::vector<std::uint32_t> lines;
  Owner owner;
};
template <class Owner>
struct OwnedBoundaryWidths {
  std::vector<float> widths;
  Owner owner;
  std::size_t column = 0;
};
template <class Owner>
std::optional<OwnedBoundaryWidths<Owner>> boundary_column_widths(std::uint32_t dragged, std::span<const float> lines,
                                                                 const GridLineList<Owner>& list) {
  std::optional<BoundaryWidths> w = boundary_column_widths(dragged, lines, std::span<const std::uint32_t>(list.lines));
  if (!w) return std::nullopt;
  return OwnedBoundaryWidths<Owner>{std::move(w->widths), list.owner, w->column};
}

}  // namespace tavix::word
