/*
 * Turns a pointer movement on a table's border, row line or corner into new column widths, row
 * heights or an indent shift, leaving the document alone. compute_table_resize picks the case from
 * the geometry's part, derives column widths from border positions, and treats tables whose rows
 * have their own cells row by row.
 */
#include "word/ui/tables/detail/table_resize_math.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::ui {

namespace {

// N borders give N - 1 widths, and no border or a single one gives an empty list. A border left of
// its predecessor counts as width 0, so {72, 172, 160} gives {100, 0}.
std::vector<float> table_resize_widths(const std::vector<float>& borders) {
  std::vector<float> out;
  for (std::size_t i = 1; i < borders.size(); ++i) out.push_back(std::max(borders[i] - borders[i - 1], 0.0f));
  return out;
}

// The index of the dragged border among a row's own cell borders.
std::optional<std::size_t> table_resize_border_in_row(const std::vector<float>& borders,
                                                      const TableDragOwnCells& row, std::uint64_t border) {
  if (border >= borders.size() || borders.empty()) return std::nullopt;
  float x = borders.front();
  for (std::size_t k = 0; k < row.widths.size(); ++k) {
    x += row.widths[k];
    // Edges are running float sums, so they match within 0.01, not exactly. k is the cell whose
    // right edge is the border.
    if (std::fabs(x - borders[border]) <= 0.01f) return k;
  }
  return std::nullopt;
}

}  // namespace

TableResize compute_table_resize(const TableDragGeometry& g, ResizeMode mode, float dx, float dy) {
  dx = table_drag_points(dx);
  dy = table_drag_points(dy);
  TableResize out;
  switch (g.part) {
    case TableDragGeometry::Part::ColumnBorder: {
      std::vector<float> widths = table_resize_widths(g.borders);
      if (g.index == 0) {
        if (widths.empty()) return out;
        const float w = widths[0];
        const float shift = first_border_shift(w, dx);
        // The indent gains what the first column loses, so the column's right edge stays put:
        // width 100 and shift 20 give width 80.
        widths[0] = w - shift;
        out.column_widths = std::move(widths);
        out.indent_shift = shift;
        return out;
      }
      if (g.own_cells.empty()) {
        if (resize_column_width(widths, static_cast<std::size_t>(g.index - 1), mode, dx).changed) {
          out.column_widths = std::move(widths);
        }
        return out;
      }
      std::vector<std::pair<const TableDragOwnCells*, std::size_t>> rows;
      std::optional<float> common;
      for (const TableDragOwnCells& row : g.own_cells) {
        const auto k = table_resize_border_in_row(g.borders, row, g.index);
        if (!k) continue;
        std::vector<float> trial = row.widths;
        const ColumnResize r = resize_column_width(trial, *k, mode, dx);
        rows.emplace_back(&row, *k);
        // The change smallest in size wins, so rows that allow 30 and 18 both move by 18 and their
        // shared border stays in line. The second pass starts again from the unchanged widths, not
        // from the trial.
        if (r.changed && (!common || std::fabs(r.applied) < std::fabs(*common))) common = r.applied;
      }
      if (!common) return out;
      for (const auto& [row, k] : rows) {
        std::vector<float> widths_of_row = row->widths;
        resize_column_width(widths_of_row, k, mode, *common);
        out.row_cell_widths.emplace_back(row->row, std::move(widths_of_row));
      }
      return out;
    }
    case TableDragGeometry::Part::RowBottom: {
      for (const TableDragRow& r : g.rows) {
        if (r.id != g.index) continue;
        out.row_heights.emplace_back(r.id, dragged_row_height(r.bottom - r.top + dy));
        break;
      }
      return out;
    }
    case TableDragGeometry::Part::Corner: {
      std::vector<std::pair<std::uint64_t, float>> rows;
      for (const TableDragRow& r : g.rows) rows.emplace_back(r.id, r.bottom - r.top);
      const float width = g.borders.empty() ? 0 : g.borders.back() - g.borders.front();
      const float height = g.rows.empty() ? 0 : g.rows.back().bottom - g.rows.front().top;
      CornerDragSizes sizes = corner_drag_sizes(table_resize_widths(g.borders), width, rows, height, dx, dy);
      out.column_widths = std::move(sizes.widths);
      out.row_heights = std::move(sizes.row_heights);
      return out;
    }
  }
  return out;
}

}  // namespace tavix::word::ui
