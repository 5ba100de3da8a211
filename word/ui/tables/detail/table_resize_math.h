// The arithmetic between a drag of a table border or corner in the
// document view and the sizes it asks for: new column widths, row heights,
// per-row cell widths or a shift of the table's indent. It changes nothing;
// the table resize code turns the result into commands.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "word/engine/table_geometry.h"

namespace tavix::word::ui {

struct TableDragRow {
  std::uint64_t id = 0;
  float top = 0, bottom = 0;
};
struct TableDragOwnCells {
  std::uint64_t row = 0;
  std::vector<float> widths;  // left to right
};

struct TableDragGeometry {
  enum class Part { ColumnBorder, RowBottom, Corner } part = Part::ColumnBorder;
  std::uint64_t index = 0;  // the border (0 the left edge) or the row's id
  std::vector<float> borders;  // x of the column borders, left to right
  std::vector<TableDragRow> rows;
  std::vector<TableDragOwnCells> own_cells;  // rows whose cells do not follow one grid
};

struct TableResize {
  std::vector<std::pair<std::uint64_t, float>> row_heights;
  std::vector<std::pair<std::uint64_t, std::vector<float>>> row_cell_widths;
  std::optional<std::vector<float>> column_widths;
  std::optional<float> indent_shift;
  bool empty() const { return row_heights.empty() && row_cell_widths.empty() && !column_widths && !indent_shift; }
};

// The sizes a movement (dx, dy) in points of the dragged part asks for.
TableResize compute_table_resize(const TableDragGeometry& g, ResizeMode mode, float dx, float dy);

}  // namespace tavix::word::ui
