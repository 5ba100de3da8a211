/*
 * Turns the cell boxes laid out on one page into a table's grid lines and row bands, and answers
 * pointer questions from them. `table_grid` keeps the boxes of one table, lets them set lines and
 * bands, fills the untouched lines from the grid widths and then forces the lines into order.
 * `table_grid_hit` reads just the outer edges of that result and turns down an incomplete one.
 * `boundary_column_widths` works on plain line positions and indexes. Nothing is kept between
 * calls.
 */
#include "word/engine/table_grid.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "word/doc/table.h"

namespace tavix::word {

namespace {

constexpr std::uint32_t kMaxGridColumns = TABLE_MAX_COLUMNS;
constexpr float kHandleSize = 6;
constexpr float kHandleOffset = 1;

// A NaN corner would fail both comparisons on its axis in the handle test; 0 gives the handle a
// position.
float zero_if_nan(float v) { return std::isnan(v) ? 0.0f : v; }

}  // namespace

std::optional<TableGrid> table_grid(const Document& doc, StoryRef story, const IndexPath& path,
                                    std::span<const TableCellBox> boxes) {
  const Table* table = doc.table_at_path(story, path);
  if (!table) return std::nullopt;
  std::vector<const TableCellBox*> own;
  for (const TableCellBox& box : boxes) {
    if (box.story == story && box.table == path) own.push_back(&box);
  }
  if (own.empty()) return std::nullopt;
  const std::uint32_t columns = table->grid_columns();
  if (columns < 1 || columns > kMaxGridColumns) return std::nullopt;

  // The first box to touch a grid line defines it.
  std::vector<std::optional<float>> slots(columns + 1);
  std::map<std::uint32_t, TableGridRow> bands;
  for (const TableCellBox* box : own) {
    std::uint32_t span = 1;
    if (box->row < table->rows.size() && box->cell < table->rows[box->row].cells.size()) {
      span = table->rows[box->row].cells[box->cell].span();
    }
    const std::uint32_t start = table->cell_grid_start(box->row, box->cell);
    // The 64-bit sum cannot wrap for a huge span, and the cap keeps `slots[end]` in range: start 3
    // with span 5 in 4 columns ends at 4.
    const std::uint32_t end = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{start} + span, columns));
    if (start <= columns && !slots[start]) slots[start] = box->x;
    if (!slots[end]) slots[end] = box->x + box->width;

    const float top = box->y;
    const float bottom = box->y + box->height;
    auto [it, fresh] = bands.try_emplace(box->row);
    TableGridRow& band = it->second;
    if (fresh) {
      band.row = box->row;
      band.top = top;
      band.bottom = bottom;
    } else {
      // fmin and fmax pass over a NaN side.
      band.top = std::fmin(band.top, top);
      band.bottom = std::fmax(band.bottom, bottom);
    }
    band.cells.emplace_back(start, end);
  }
  if (!slots[0] || !slots[columns]) return std::nullopt;

  // Lines no box touched are placed by the grid widths between their set
  // neighbours (each column 1 when the widths do not fit the grid).
  const bool widths_fit = table->grid.size() == columns;
  auto column_width = [&](std::uint32_t k) -> double {
    if (!widths_fit) return 1;
    const float w = table->grid[k];
    return std::isfinite(w) && w > 0 ? w : 1;
  };
  auto widths_between = [&](std::uint32_t a, std::uint32_t b) {
    double sum = 0;
    for (std::uint32_t k = a; k < b; ++k) sum += column_width(k);
    return sum;
  };
  TableGrid grid;
  grid.story = story;
  grid.table = path;
  grid.lines.resize(columns + 1);
  std::uint32_t before = 0;
  for (std::uint32_t k = 0; k <= columns; ++k) {
    if (slots[k]) {
      grid.lines[k] = *slots[k];
      before = k;
      continue;
    }
    std::uint32_t after = k + 1;
    while (!slots[after]) ++after;  // slot `columns` is set
    const double total = widths_between(before, after);
    const double factor = total == 0 ? 0 : widths_between(before, k) / total;
    grid.lines[k] = static_cast<float>(*slots[before] + (*slots[after] - *slots[before]) * factor);
  }
  // Boxes that disagree can set a line left of the one before it; 0, 50, 48, 90 becomes 0, 50, 50,
  // 90.
  for (std::uint32_t k = 1; k <= columns; ++k) {
    if (grid.lines[k] < grid.lines[k - 1]) grid.lines[k] = grid.lines[k - 1];
  }

  for (auto& [row, band] : bands) grid.rows.push_back(std::move(band));
  for (std::size_t i = 0; i + 1 < grid.rows.size(); ++i) {
    TableGridRow& band = grid.rows[i];
    const TableGridRow& next = grid.rows[i + 1];
    // A cell reaching down into the next row stretches its band: 10 to 60 with the next top at 30
    // is cut to 10 to 30. The inner max keeps the height from going negative.
    if (next.row == band.row + 1 && next.top < band.bottom) band.bottom = std::max(next.top, band.top);
  }
  // Just the last band is compared, so a table continued from an earlier page can be complete
  // here. The 64-bit sum keeps the largest row index from wrapping.
  grid.complete = !grid.rows.empty() && std::uint64_t{grid.rows.back().row} + 1 == table->rows.size();
  return grid;
}

bool table_grid_hit(float x, float y, float tolerance, const TableGrid& grid) {
  if (!grid.complete) return false;
  const float h = tolerance * 0.5f;
  const float left = grid.lines.empty() ? 0 : grid.lines.front();
  const float right = grid.lines.empty() ? 0 : grid.lines.back();
  const float top = grid.rows.empty() ? 0 : grid.rows.front().top;
  const float bottom = grid.rows.empty() ? 0 : grid.rows.back().bottom;
  if (x >= left && x <= right && y >= top && y <= bottom) return true;
  const float r = zero_if_nan(right) + kHandleOffset;
  const float b = zero_if_nan(bottom) + kHandleOffset;
  return x >= r - h && x <= r + kHandleSize + h && y >= b - h && y <= b + kHandleSize + h;
}

std::optional<BoundaryWidths> boundary_column_widths(std::uint32_t dragged, std::span<const float> lines,
                                                     std::span<const std::uint32_t> list) {
  const auto it = std::find(list.begin(), list.end(), dragged);
  if (it == list.end() || it == list.begin()) return std::nullopt;
  std::vector<float> xs;
  xs.reserve(list.size());
  for (std::uint32_t index : list) {
    if (index >= lines.size()) return std::nullopt;
    xs.push_back(lines[index]);
  }
  BoundaryWidths out;
  for (std::size_t i = 1; i < xs.size(); ++i) out.widths.push_back(std::max(xs[i] - xs[i - 1], 0.0f));
  out.column = static_cast<std::size_t>(it - list.begin()) - 1;
  return out;
}

}  // namespace tavix::word
