// Tables on laid-out pages: geometry from the placed cells, hit tests, the
// column width rule and the edits a border drag makes.
#include "word/engine/table_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "word/engine/detail/support.h"
#include "word/engine/detail/tables.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/table_grid.h"
#include "word/engine/table_pen.h"

namespace tavix::word {

namespace {

// Clamps the grab tolerance to 0.5 to 24 points, so 100 becomes 24 and 0 becomes 0.5. NaN or
// infinity falls back to 3, which leaves the later distance tests a finite, positive tolerance.
float geometry_reach(float reach) { return std::isfinite(reach) ? std::clamp(reach, 0.5f, 24.0f) : 3.0f; }

// A path counts as a prefix of itself. The size test must come first, because std::equal reads as
// many elements of path as prefix has.
bool geometry_prefix(const IndexPath& path, const IndexPath& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// The placed cells of one page's item list, nested clips included.
void geometry_collect_cells(const Document& doc, const std::vector<layout::LayoutBlock>& items,
                            std::vector<TableCellBox>& out) {
  // Clips are entered recursively and add no box of their own, so cells keep the order of the item
  // list however deep they sit.
  for (const layout::LayoutBlock& b : items) {
    if (const auto* clip = b.as<layout::ClipItem>()) {
      geometry_collect_cells(doc, clip->items, out);
      continue;
    }
    const auto* cell = b.as<layout::CellItem>();
    // The last two path elements are row and cell, the rest is the path of the table. Fewer than
    // three elements would leave no table path at all.
    if (!cell || cell->path.size() < 3) continue;
    IndexPath table(cell->path.begin(), cell->path.end() - 2);
    if (!doc.table_at_path(cell->story, table)) continue;  // a table's own box
    TableCellBox box;
    box.story = cell->story;
    box.table = std::move(table);
    box.row = cell->path[cell->path.size() - 2];
    box.cell = cell->path.back();
    box.x = cell->rect.x;
    box.y = cell->rect.y;
    box.width = cell->rect.width;
    box.height = cell->rect.height;
    out.push_back(std::move(box));
  }
}

// Header, body and footer are joined in this order. page_table_grids lists tables as it first
// meets them here, so the order also settles ties between tables further on.
std::vector<TableCellBox> geometry_page_cells(const layout::LayoutPage& page, const Document& doc) {
  std::vector<TableCellBox> out;
  geometry_collect_cells(doc, page.header_items, out);
  geometry_collect_cells(doc, page.items, out);
  geometry_collect_cells(doc, page.footer_items, out);
  return out;
}

// Turns a grid into the page geometry that the hit tests work on. Boundaries are indexes into
// edges, not positions: cells covering grid columns 0-1 and 1-3 give {0, 1, 1, 3}. The repeats do
// no harm, since the callers only ask whether an index is present.
TablePageGeometry geometry_from_grid(const TableGrid& g) {
  TablePageGeometry out;
  out.path = g.table;
  out.story = g.story;
  out.edges = g.lines;
  for (const TableGridRow& r : g.rows) {
    RowBand band;
    band.row = r.row;
    band.top = r.top;
    band.bottom = r.bottom;
    for (const auto& [a, b] : r.cells) {
      band.boundaries.push_back(a);
      band.boundaries.push_back(b);
    }
    out.rows.push_back(std::move(band));
  }
  out.ends_here = g.complete;
  return out;
}

// The 6 point square grows by half the reach on each side. With a reach of 3 the handle can be
// grabbed 1.5 points outside its drawn edge.
bool geometry_on_handle(const TablePageGeometry& g, float x, float y, float reach) {
  const TableRect h = g.resize_handle_rect();
  const float r = reach / 2;
  return x >= h.x - r && x <= h.x + 6 + r && y >= h.y - r && y <= h.y + 6 + r;
}

// The best candidate so far in table_border_hit. The depth is the length of the table's path, so a
// nested table has a larger one than the table around it.
struct GeometryBest {
  std::size_t depth = 0;
  float distance = 0;
  TableHitKind kind = TableHitKind::ColumnBorder;
  std::uint64_t index = 0;
  TablePageGeometry geometry;
};

// Keeps the nearest candidate, treating distances within 0.01 as equal. In such a tie only a
// deeper table replaces the holder: against a best of 1.0 at depth 1, an offer of 1.005 at depth 3
// wins, while 0.995 at depth 1 loses. At equal depth the first offer stays, so the order of the
// calls matters.
void offer_table_hit(std::optional<GeometryBest>& best, float reach, std::size_t depth, TableHitKind kind,
                     std::uint64_t index, float distance, const TablePageGeometry& g) {
  if (std::isnan(distance) || distance > reach) return;
  if (best) {
    const float d = best->distance;
    const bool nearer = distance < d - 0.01f;
    const bool deeper_tie = distance <= d + 0.01f && best->depth < depth;
    if (!nearer && !deeper_tie) return;
  }
  best = GeometryBest{depth, distance, kind, index, g};
}

}  // namespace

std::vector<TableCellBox> page_table_cells(const layout::DocumentLayout& layout, const Document& doc,
                                           std::uint64_t page) {
  if (page >= layout.pages.size()) return {};
  return geometry_page_cells(layout.pages[page], doc);
}

// n edges give n - 1 widths, and none or one edge gives an empty list. Edges that run backwards
// count as a width of 0 rather than a negative one.
std::vector<float> TablePageGeometry::column_widths() const {
  std::vector<float> out;
  for (std::size_t i = 1; i < edges.size(); ++i) out.push_back(std::max(edges[i] - edges[i - 1], 0.0f));
  return out;
}

// An 8 point square whose corner lies 10 points left of and above the table, which leaves a 2
// point gap. Missing edges or rows are treated as lying at 0, and a coordinate that isn't finite
// becomes 0.
TableRect TablePageGeometry::move_handle_rect() const {
  float x = edges.empty() ? -10 : edges.front() - 10;
  float y = rows.empty() ? -10 : rows.front().top - 10;
  if (!std::isfinite(x)) x = 0;
  if (!std::isfinite(y)) y = 0;
  return {x, y, 8, 8};
}

// A 6 point square 1 point beyond the bottom right corner of the table's part on this page, with
// the same fallbacks as the move handle.
TableRect TablePageGeometry::resize_handle_rect() const {
  float x = edges.empty() ? 1 : edges.back() + 1;
  float y = rows.empty() ? 1 : rows.back().bottom + 1;
  if (!std::isfinite(x)) x = 0;
  if (!std::isfinite(y)) y = 0;
  return {x, y, 6, 6};
}

namespace {

// The grid of each table with a cell on the page, in the order first met.
std::vector<TableGrid> page_table_grids(const layout::DocumentLayout& layout, const Document& doc,
                                        std::uint64_t page) {
  if (page >= layout.pages.size()) return {};
  // The cells are collected once and handed to table_grid for each table, so the walk over the
  // page isn't repeated per table.
  const std::vector<TableCellBox> cells = geometry_page_cells(layout.pages[page], doc);
  std::vector<std::pair<StoryRef, IndexPath>> tables;
  for (const TableCellBox& c : cells) {
    // Story and path together identify a table, since the same path can occur in the body and in a
    // header.
    const bool seen = std::any_of(tables.begin(), tables.end(), [&c](const auto& t) {
      return t.first == c.story && t.second == c.table;
    });
    if (!seen) tables.emplace_back(c.story, c.table);
  }
  std::vector<TableGrid> out;
  for (const auto& [story, path] : tables) {
    // A table for which no grid can be built is left out, so the result may hold fewer entries
    // than there are tables.
    if (auto g = table_grid(doc, story, path, cells)) out.push_back(std::move(*g));
  }
  return out;
}

}  // namespace

std::vector<TablePageGeometry> tables_on_page(const layout::DocumentLayout& layout, const Document& doc,
                                              std::uint64_t page) {
  std::vector<TablePageGeometry> out;
  for (const TableGrid& grid : page_table_grids(layout, doc, page)) out.push_back(geometry_from_grid(grid));
  return out;
}

// Returns the innermost table hit by the point. A nested table has a longer path than its host, so
// comparing path lengths is enough.
std::optional<TablePageGeometry> table_at_point(const layout::DocumentLayout& layout, const Document& doc,
                                                std::uint64_t page, float x, float y, float reach) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  reach = geometry_reach(reach);
  std::optional<TablePageGeometry> best;
  for (const TableGrid& grid : page_table_grids(layout, doc, page)) {
    if (!table_grid_hit(x, y, reach, grid)) continue;
    // With >= the later of two tables at the same depth wins.
    if (!best || grid.table.size() >= best->path.size()) best = geometry_from_grid(grid);
  }
  return best;
}

// Gives the x of a border while a drag is being planned. New widths of this very row come first,
// then new grid widths, then the present edge. With the left edge at 72, cell boundaries {0, 1, 3,
// 4} and row widths {100, 50, 60}, boundary 3 is the third entry, so x = 72 + 100 + 50 = 222.
float border_x_in_row(const TablePageGeometry& g, const TableDragPlan& plan, bool limited, std::uint64_t row,
                      std::uint64_t boundary) {
  const float base = (g.edges.empty() ? 0 : g.edges.front()) + plan.left_shift.value_or(0);
  if (limited) {
    const auto widths = std::find_if(plan.row_widths.begin(), plan.row_widths.end(),
                                     [row](const auto& e) { return e.first == row; });
    const auto lr = std::find_if(g.limited_rows.begin(), g.limited_rows.end(),
                                 [row](const LimitedRow& l) { return l.row == row; });
    if (widths != plan.row_widths.end() && lr != g.limited_rows.end()) {
      // A boundary that falls inside a merged cell isn't in the row's list. The search then goes
      // on to the grid widths or the present edges.
      const auto at = std::find(lr->boundaries.begin(), lr->boundaries.end(), boundary);
      if (at != lr->boundaries.end()) {
        const std::size_t k = static_cast<std::size_t>(at - lr->boundaries.begin());
        float x = base;
        for (std::size_t i = 0; i < k && i < widths->second.size(); ++i) x += widths->second[i];
        return x;
      }
    }
  }
  if (plan.grid_widths) {
    float x = base;
    // Stopping at the end of the widths places a boundary past the last column on the new right
    // edge.
    for (std::size_t i = 0; i < boundary && i < plan.grid_widths->size(); ++i) x += (*plan.grid_widths)[i];
    return x;
  }
  return boundary < g.edges.size() ? g.edges[boundary] : base;
}

// Looks the table up again by story and path in the given layout, so the heights come from that
// layout and not from g, which may stem from an earlier one. Empty when the table has no part on
// the page.
std::vector<std::pair<std::uint64_t, float>> row_heights_on_page(const layout::DocumentLayout& layout,
                                                                 const Document& doc, std::uint64_t page,
                                                                 const TablePageGeometry& g) {
  for (const TablePageGeometry& other : tables_on_page(layout, doc, page)) {
    if (!(other.story == g.story) || other.path != g.path) continue;
    std::vector<std::pair<std::uint64_t, float>> out;
    for (const RowBand& b : other.rows) out.emplace_back(b.row, b.bottom - b.top);
    return out;
  }
  return {};
}

// Finds the leftmost cell of the table on the page directly from the placed items, without a
// document or a grid. Nothing is returned when the page doesn't exist or has no cell of the table.
std::optional<float> table_left_on_page(const std::vector<layout::LayoutPage>& pages, std::uint64_t page,
                                        const TablePageGeometry& g) {
  if (page >= pages.size()) return std::nullopt;
  std::optional<float> left;
  // The lambda receives itself as an argument, because a lambda held in an auto variable can't
  // name itself in its own body.
  auto walk = [&](const std::vector<layout::LayoutBlock>& items, auto&& self) -> void {
    for (const layout::LayoutBlock& b : items) {
      if (const auto* clip = b.as<layout::ClipItem>()) {
        self(clip->items, self);
        continue;
      }
      const auto* cell = b.as<layout::CellItem>();
      // The path must be exactly two elements longer than the table's. Cells of a nested table
      // have longer paths and would otherwise be able to set the left edge.
      if (!cell || !(cell->story == g.story) || cell->path.size() != g.path.size() + 2) continue;
      if (!std::equal(g.path.begin(), g.path.end(), cell->path.begin())) continue;
      // A NaN already stored gives way to the next cell. A NaN arriving after a number is ignored,
      // because the comparison is false.
      if (!left || std::isnan(*left) || cell->rect.x < *left) left = cell->rect.x;
    }
  };
  walk(pages[page].header_items, walk);
  walk(pages[page].items, walk);
  walk(pages[page].footer_items, walk);
  return left;
}

// Finds the resize handle, column border or row border nearest to the point over the tables of the
// page. Candidates go to offer_table_hit in that order, so within one table the handle beats a
// border and a column border beats a row border at the same distance.
std::optional<TableBorderHit> table_border_hit(const layout::DocumentLayout& layout, const Document& doc,
                                               std::uint64_t page, float x, float y, float reach) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  reach = geometry_reach(reach);
  std::optional<GeometryBest> best;
  for (const TablePageGeometry& g : tables_on_page(layout, doc, page)) {
    const std::size_t depth = g.path.size();
    // Tested before the bounds check below, because the handle lies outside the table and a small
    // reach would rule it out there. It exists only where the table ends on this page.
    if (g.ends_here && geometry_on_handle(g, x, y, reach)) {
      offer_table_hit(best, reach, depth, TableHitKind::ResizeHandle, 0, 0, g);
    }
    const float left = g.edges.empty() ? 0 : g.edges.front();
    const float right = g.edges.empty() ? 0 : g.edges.back();
    // Written as a negated conjunction so that a NaN edge makes the test fail and skips the table.
    if (!(y >= g.top() - reach && y <= g.bottom() + reach && x >= left - reach && x <= right + reach)) continue;
    const auto band = std::find_if(g.rows.begin(), g.rows.end(),
                                   [y](const RowBand& b) { return b.top <= y && y <= b.bottom; });
    if (band != g.rows.end()) {
      for (std::uint64_t i = 0; i < g.edges.size(); ++i) {
        // A border hidden by a merged cell in the row under the pointer can't be grabbed there,
        // though it can in rows that do have it.
        if (std::find(band->boundaries.begin(), band->boundaries.end(), i) == band->boundaries.end()) continue;
        // The left border reacts only up to 1 point inside the table. This keeps the strip inside
        // the first cell free for find_table_click, which gives up as soon as a border is hit.
        if (i == 0 && x > left + 1) continue;
        offer_table_hit(best, reach, depth, TableHitKind::ColumnBorder, i, std::fabs(x - g.edges[i]), g);
      }
    }
    // Only the bottoms of rows are offered, so the top edge of the table can't be dragged. The
    // index is the row's number in the table, not its position on the page.
    if (x >= left && x <= right) {
      for (const RowBand& b : g.rows) {
        offer_table_hit(best, reach, depth, TableHitKind::RowBorder, b.row, std::fabs(y - b.bottom), g);
      }
    }
  }
  if (!best) return std::nullopt;
  return TableBorderHit{best->kind, best->index, std::move(best->geometry)};
}

std::pair<std::uint64_t, std::uint64_t> cells_column_range(const Table& t, std::pair<std::size_t, std::size_t> a,
                                                           std::pair<std::size_t, std::size_t> b) {
  return selected_grid_columns(t, {a, b});
}

// Restricts a column border drag to the selected rows by filling limited_rows. The list is cleared
// first and written only at the very end, so every early return leaves a drag that acts on the
// whole table. Border 0 is excluded: dragging it shifts the table's left edge.
void limit_hit_to_selection(TableBorderHit& hit, const Session& s, float y) {
  TablePageGeometry& g = hit.geometry;
  g.limited_rows.clear();
  if (hit.kind != TableHitKind::ColumnBorder || hit.index == 0) return;
  const Table* t = s.state().document.table_at_path(g.story, g.path);
  if (!t) return;
  std::uint64_t first_col = 0, end_col = 0, top = 0, bottom = 0;
  // A live cell rectangle of this same table takes precedence. Only without one is the range
  // derived from the text selection.
  const CellRectSelection* rect = tables_cmd::live_rect(s);
  if (rect && rect->story == g.story && rect->table_path == g.path) {
    const auto cells =
        tables_cmd::rect_table_cells(*t, rect->top_row, rect->bottom_row, rect->left_column, rect->right_column);
    if (cells.empty()) return;
    std::tie(first_col, end_col) = selected_grid_columns(*t, cells);
    top = rect->top_row;
    bottom = rect->bottom_row;
  } else {
    const auto [start, end] = s.state().selection.ordered();
    if (start == end || !(start.story == g.story) || !(end.story == g.story)) return;
    // Beyond the table's path, an end needs a row, a cell and at least one more element, which
    // places it inside a cell.
    if (start.path.size() < g.path.size() + 3 || end.path.size() < g.path.size() + 3) return;
    if (!geometry_prefix(start.path, g.path) || !geometry_prefix(end.path, g.path)) return;
    const std::pair<std::size_t, std::size_t> a{start.path[g.path.size()], start.path[g.path.size() + 1]};
    const std::pair<std::size_t, std::size_t> b{end.path[g.path.size()], end.path[g.path.size() + 1]};
    // A selection within a single cell is ordinary text selection and doesn't limit the drag.
    if (a == b) return;
    std::tie(first_col, end_col) = cells_column_range(*t, a, b);
    top = std::min(a.first, b.first);
    bottom = std::max(a.first, b.first);
  }
  const auto band = std::find_if(g.rows.begin(), g.rows.end(),
                                 [y](const RowBand& b) { return b.top <= y && y <= b.bottom; });
  // The pointer must be in a selected row and the border must touch the selected columns. Both
  // outer borders count: with columns 1 to 3 selected, borders 1, 2 and 3 qualify.
  if (band == g.rows.end() || hit.index < first_col || hit.index > end_col || band->row < top || band->row > bottom) {
    return;
  }
  std::vector<LimitedRow> rows;
  for (std::uint64_t r = top; r <= bottom && r < t->rows.size(); ++r) {
    LimitedRow lr;
    lr.row = r;
    lr.boundaries.push_back(0);
    // Adds up spans to turn cells into grid boundaries: spans 1, 2, 1 give {0, 1, 3, 4}.
    std::uint64_t sum = 0;
    const auto& cells = t->rows[r].cells;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const std::uint64_t start = sum;
      sum += cells[k].span();
      lr.boundaries.push_back(sum);
      // Only the cells on either side of the dragged border change width, so vertical merges
      // elsewhere in the row don't matter.
      if (start != hit.index && sum != hit.index) continue;
      const VMerge m = cells[k].props->vmerge;
      // A vertically merged cell that reaches beyond the first or last selected row would get
      // different widths in its parts. In that case the limit is dropped altogether.
      if (r == top && m == VMerge::Continue) return;
      if (r == bottom && m != VMerge::None) {
        const auto below = t->cell_covering(r + 1, static_cast<std::uint32_t>(start));
        if (below && t->rows[r + 1].cells[below->first].props->vmerge == VMerge::Continue) return;
      }
    }
    rows.push_back(std::move(lr));
  }
  g.limited_rows = std::move(rows);
}

// Moves the right border of a column and reports the movement really applied, which may be less
// than delta. A column past the end changes nothing. NextColumn takes the space from the
// neighbour, Proportional from all columns to the right, and the remaining path lets the total
// width change.
ColumnResize resize_column_width(std::vector<float>& widths, std::size_t column, ResizeMode mode, float delta) {
  if (column >= widths.size()) return {};
  const float w = widths[column];
  // The largest allowed shrink, down to 6 points: for a width of 100 it is -94. For a column
  // already narrower than 6 it is positive, so even a drag of 0 widens it to 6.
  const float lo = 6 - w;
  const bool has_next = column + 1 < widths.size();
  if (mode == ResizeMode::NextColumn && has_next) {
    const float m = widths[column + 1];
    // The neighbour also keeps 6 points: widths 100 and 50 with a delta of 60 become 144 and 6.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const float d = std::clamp(delta, lo, std::max(lo, m - 6));
    widths[column] = w + d;
    widths[column + 1] = m - d;
    return {true, d};
  }
  float sum = 0, smallest = std::numeric_limits<float>::infinity();
  for (std::size_t i = column + 1; i < widths.size(); ++i) {
    sum += widths[i];
    smallest = std::min(smallest, widths[i]);
  }
  // The last column ends up here in either mode, as there is nothing to its right to take from. So
  // does a proportional drag when a column to the right has no width, since the scaling below
  // divides by the smallest and by the sum.
  if (mode != ResizeMode::Proportional || !has_next || !(sum > 0) || !(smallest > 0)) {
    const float c = std::clamp(w + delta, 6.0f, 1584.0f);
    widths[column] = w + (c - w);
    return {true, c - w};
  }
  // What the columns to the right can give up before the smallest reaches 6 points. For 30 and 60
  // that is (1 - 6/30) * 90 = 72, which leaves 6 and 12. If the smallest is already at 6 or below,
  // nothing can be given.
  const float give = (1 - std::min(6 / smallest, 1.0f)) * sum;
  const float d = std::clamp(delta, lo, std::max(lo, give));
  widths[column] = w + d;
  // One common factor keeps the proportions, and the columns together lose exactly what the
  // dragged one gained.
  for (std::size_t i = column + 1; i < widths.size(); ++i) widths[i] *= (sum - d) / sum;
  return {true, d};
}

// A list that doesn't match the number of grid columns is ignored without an error. The table's
// own width and percentage are removed so that they can't contradict the new grid, and the cell
// widths are then brought into line with it.
void set_column_widths(Table& t, const std::vector<float>& widths) {
  if (widths.size() != t.grid_columns()) return;
  t.grid = widths;
  t.props.width.reset();
  t.props.width_pct.reset();
  tables_cmd::sync_cell_widths_to_grid(t);
}

// Shifts the table sideways and returns its new indent or x, limited to 1584 points either way. A
// table in the text flow that is centred or right aligned takes its place from the alignment, so
// it isn't moved and nothing is returned.
std::optional<float> move_table_left_edge(TableProps& props, float shift) {
  if (!props.float_) {
    if (props.align == Align::Center || props.align == Align::Right) return std::nullopt;
    const float v = std::clamp(props.indent.value_or(0) + shift, -1584.0f, 1584.0f);
    props.indent = v;
    return v;
  }
  // A floating table's horizontal alignment is dropped, so that the x set next is what places it.
  props.float_->h_align.reset();
  props.float_->x = std::clamp(props.float_->x + shift, -1584.0f, 1584.0f);
  return props.float_->x;
}

// Builds a new grid after single rows got their own widths. The boundaries of all rows are merged
// into one list and each cell's span is counted anew. With edges 0, 100, 200 and row 0 set to
// widths 120 and 80, the grid lines are 0, 100, 120, 200, the columns 100, 20, 80, and the spans
// 2, 1 in row 0 and 1, 2 in the others.
std::expected<void, SessionError> regrid_after_row_moves(
    Table& t, const std::vector<float>& edges, const std::vector<std::pair<std::uint64_t, std::vector<float>>>& rows) {
  const float left = edges.empty() ? 0 : edges.front();
  // Positions are measured from the table's left edge, to match the sums of row widths that start
  // at 0. An index past the last edge gives the right edge.
  auto edge_at = [&](std::uint64_t i) {
    if (edges.empty()) return 0.0f;
    return edges[std::min<std::uint64_t>(i, edges.size() - 1)] - left;
  };
  std::vector<std::vector<float>> per_row;
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    const auto& cells = t.rows[r].cells;
    const auto given = std::find_if(rows.begin(), rows.end(), [r](const auto& e) { return e.first == r; });
    std::vector<float> b{0};
    // Widths are used only if there is one for each cell of the row. Otherwise the row keeps its
    // boundaries from the edges.
    if (given != rows.end() && given->second.size() == cells.size()) {
      float x = 0;
      for (const float w : given->second) b.push_back(x += w);
    } else {
      b = {edge_at(0)};
      std::uint64_t sum = 0;
      for (const Cell& c : cells) b.push_back(edge_at(sum += c.span()));
    }
    per_row.push_back(std::move(b));
  }
  std::vector<float> all;
  for (const auto& b : per_row) all.insert(all.end(), b.begin(), b.end());
  std::sort(all.begin(), all.end());
  std::vector<float> kept;
  for (const float v : all) {
    // Summed widths rarely match to the last bit. Without the 0.01 tolerance, rows that line up
    // would produce hairline columns.
    if (kept.empty() || std::fabs(v - kept.back()) > 0.01f) kept.push_back(v);
  }
  // One more boundary than columns is allowed, as n columns have n + 1 boundaries.
  if (kept.size() > TABLE_MAX_COLUMNS + 1) {
    return std::unexpected(SessionError::failed("a table can't have more than 63 columns"));
  }
  // A boundary may have been merged into a neighbour up to 0.01 away, so an exact search could
  // miss it. On a tie the left one is taken.
  auto nearest = [&kept](float v) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < kept.size(); ++i) {
      if (std::fabs(kept[i] - v) < std::fabs(kept[best] - v)) best = i;
    }
    return best;
  };
  std::vector<std::vector<std::uint32_t>> spans;
  for (const auto& b : per_row) {
    std::vector<std::uint32_t> s;
    for (std::size_t i = 1; i < b.size(); ++i) {
      const std::size_t a = nearest(b[i - 1]), c = nearest(b[i]);
      const std::size_t span = c > a ? c - a : 0;
      // Both sides of the cell fell on the same grid line, and a cell must cover at least one
      // column. Like the column limit above, this is found before the table is written to, so on
      // an error it stays as it was.
      if (span == 0) return std::unexpected(SessionError::failed("the cells there are too narrow to move that border"));
      s.push_back(static_cast<std::uint32_t>(span));
    }
    spans.push_back(std::move(s));
  }
  std::vector<float> grid;
  for (std::size_t i = 1; i < kept.size(); ++i) grid.push_back(kept[i] - kept[i - 1]);
  t.grid = std::move(grid);
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    for (std::size_t k = 0; k < t.rows[r].cells.size() && k < spans[r].size(); ++k) {
      // Properties are opened for writing only where the span really differs, so the other cells'
      // properties stay untouched by this loop.
      if (t.rows[r].cells[k].props->span != spans[r][k]) t.rows[r].cells[k].props.mut().span = spans[r][k];
    }
  }
  t.props.width.reset();
  t.props.width_pct.reset();
  tables_cmd::sync_cell_widths_to_grid(t);
  return {};
}

// Renews the revision of every paragraph inside the table, including those in nested tables, then
// raises the document's generation and discards the layout. Meant to run after the table has been
// changed, so that everything depending on these marks sees the change.
std::expected<void, SessionError> touch_table_at_hit(Session& s, const TableBorderHit& hit) {
  const IndexPath& table = hit.geometry.path;
  for (const IndexPath& p : s.state().document.paragraph_paths(hit.geometry.story)) {
    if (p.size() <= table.size() || !geometry_prefix(p, table)) continue;
    auto para = s.state().document.paragraph_at_or_err(hit.geometry.story, p);
    if (!para) return std::unexpected(SessionError::from_edit(para.error()));
    (*para)->renew_rev();
  }
  ++s.state().generation;
  s.invalidate_layout();
  return {};
}

// Ends a command: marks the table as touched and returns the selection as the command's value, or
// the error if that failed.
CommandResult touched_table_selection(Session& s, const TableBorderHit& hit) {
  if (auto r = touch_table_at_hit(s, hit); !r) return std::unexpected(r.error());
  return s.selection_value();
}

// The scale for one axis: size 200 and delta 50 give 1.25, while -300 would give a negative factor
// and is held at 0.01. Changes of 0.1 % or less yield nothing, as does a size of 1 or below. The
// negated test also catches NaN.
std::optional<float> corner_drag_factor(float size, float delta) {
  const float f = size > 1 ? std::clamp((size + delta) / size, 0.01f, 100.0f) : 1.0f;
  if (!(std::fabs(f - 1) > 0.001f)) return std::nullopt;
  return f;
}

// Each column is limited on its own, so once one reaches 6 or 1584 points the total no longer
// follows the factor exactly.
void scale_column_widths(std::vector<float>& widths, float factor) {
  for (float& c : widths) c = std::clamp(c * factor, 6.0f, 1584.0f);
}

float dragged_row_height(float height) { return std::clamp(height, 4.0f, 1584.0f); }

float table_drag_points(float v) { return std::isfinite(v) ? std::clamp(v, -1584.0f, 1584.0f) : 0.0f; }

// Moving the left border right makes the first column narrower, so the shift is bounded by the
// width that results: for a width of 100 it may run from -1484 to 94, leaving 1584 to 6 points.
float first_border_shift(float width, float dx) {
  return std::clamp(dx, width - 1584, std::max(width - 1584, width - 6));
}

// Width and height scale independently. A drag that is purely horizontal leaves row_heights empty,
// and a purely vertical one leaves widths unset, so the other axis isn't rewritten.
CornerDragSizes corner_drag_sizes(std::vector<float> widths, float width,
                                  const std::vector<std::pair<std::uint64_t, float>>& rows, float height, float dx,
                                  float dy) {
  CornerDragSizes out;
  if (const auto fx = corner_drag_factor(width, dx)) {
    scale_column_widths(widths, *fx);
    out.widths = std::move(widths);
  }
  if (const auto fy = corner_drag_factor(height, dy))
    for (const auto& [row, h] : rows) out.row_heights.emplace_back(row, dragged_row_height(h * *fy));
  return out;
}

// Works out what a drag would do without changing the table. The plan holds grid widths, or widths
// per row when the hit is limited to a selection, or row heights; the corner handle may set both
// grid widths and heights. border_x_in_row reads the same plan to tell where a border would be.
TableDragPlan plan_table_drag(const TableBorderHit& hit, const Table&, ResizeMode mode, float dx, float dy) {
  dx = table_drag_points(dx);
  dy = table_drag_points(dy);
  const TablePageGeometry& g = hit.geometry;
  TableDragPlan plan;
  std::vector<float> widths = g.column_widths();
  switch (hit.kind) {
    case TableHitKind::ColumnBorder: {
      // The first column takes up the whole movement, so the right edge stays put: width 100 and
      // dx 20 give a width of 80 and a left shift of 20.
      if (hit.index == 0) {
        if (widths.empty()) return plan;
        const float s = first_border_shift(widths[0], dx);
        widths[0] -= s;
        plan.grid_widths = widths;
        plan.left_shift = s;
        return plan;
      }
      // Two passes keep the border in line across the selected rows. The first tries the drag on a
      // copy of each row and notes the smallest movement applied. The second applies that to all
      // of them: if one row allows 44 points and another 60, both move by 44.
      if (!g.limited_rows.empty()) {
        std::vector<std::pair<std::uint64_t, std::vector<float>>> rows;
        std::optional<float> smallest;
        for (const LimitedRow& lr : g.limited_rows) {
          const auto at = std::find(lr.boundaries.begin(), lr.boundaries.end(), hit.index);
          // A row with no cell edge at this border, because a merged cell spans it, is left out of
          // the plan and keeps its widths.
          if (at == lr.boundaries.begin() || at == lr.boundaries.end()) continue;
          std::vector<float> cells;
          for (std::size_t i = 1; i < lr.boundaries.size(); ++i) {
            // Boundaries come from the spans in the document, edges from the laid-out page. The
            // index is capped in case a row reaches further than the edges do.
            const auto edge = [&g](std::uint64_t b) { return g.edges[std::min<std::uint64_t>(b, g.edges.size() - 1)]; };
            cells.push_back(std::max(edge(lr.boundaries[i]) - edge(lr.boundaries[i - 1]), 0.0f));
          }
          std::vector<float> trial = cells;
          // Boundary number k of the list is the right side of cell k - 1.
          const std::size_t column = static_cast<std::size_t>(at - lr.boundaries.begin()) - 1;
          const ColumnResize r = resize_column_width(trial, column, mode, dx);
          if (!smallest || std::fabs(r.applied) < std::fabs(*smallest)) smallest = r.applied;
          rows.emplace_back(lr.row, std::move(cells));
        }
        for (auto& [row, cells] : rows) {
          const LimitedRow& lr = *std::find_if(g.limited_rows.begin(), g.limited_rows.end(),
                                               [row](const LimitedRow& l) { return l.row == row; });
          const auto at = std::find(lr.boundaries.begin(), lr.boundaries.end(), hit.index);
          resize_column_width(cells, static_cast<std::size_t>(at - lr.boundaries.begin()) - 1, mode,
                              smallest.value_or(0));
        }
        plan.row_widths = std::move(rows);
        return plan;
      }
      // Border i is the right side of grid column i - 1; index 0 was dealt with above.
      if (resize_column_width(widths, static_cast<std::size_t>(hit.index - 1), mode, dx).changed) {
        plan.grid_widths = std::move(widths);
      }
      return plan;
    }
    // Only the row above the border gets a new height, and the rows below move along with it. The
    // drag is added to the height the row has on this page.
    case TableHitKind::RowBorder: {
      for (const RowBand& b : g.rows) {
        if (b.row != hit.index) continue;
        plan.row_heights.emplace_back(b.row, dragged_row_height(b.bottom - b.top + dy));
        break;
      }
      return plan;
    }
    // Scales from the size of the part on this page, and only the rows in this geometry receive
    // new heights.
    case TableHitKind::ResizeHandle: {
      std::vector<std::pair<std::uint64_t, float>> bands;
      for (const RowBand& b : g.rows) bands.emplace_back(b.row, b.bottom - b.top);
      const float width = g.edges.empty() ? 0 : g.edges.back() - g.edges.front();
      CornerDragSizes sizes = corner_drag_sizes(std::move(widths), width, bands, g.bottom() - g.top(), dx, dy);
      plan.grid_widths = std::move(sizes.widths);
      plan.row_heights = std::move(sizes.row_heights);
      return plan;
    }
  }
  return plan;
}

// Applying this twice changes nothing, so find_table_click can pass an already normalised reach on
// to table_border_hit.
float normalise_reach(float reach) { return geometry_reach(reach); }

namespace {

// Names the zone around a table that the point lies in. Zones overlap, so the order decides: move
// handle, column insert button, column strip, row insert button, row strip, then the strip inside
// a cell. The first number is a border, column or row depending on the kind; the second is the
// cell and is used only for CellArea.
std::optional<std::tuple<TableClickKind, std::uint64_t, std::uint64_t>> classify_table_click(
    float x, float y, float r, const TablePageGeometry& g, const std::vector<TableCellBox>& boxes) {
  const float left = g.edges.empty() ? 0 : g.edges.front();
  const float right = g.edges.empty() ? 0 : g.edges.back();
  const float top = g.rows.empty() ? 0 : g.rows.front().top;
  // The extra 3.5 points let the insert button at the last row's lower border be reached from just
  // below the table.
  const float bottom = (g.rows.empty() ? 0 : g.rows.back().bottom) + 3.5f;
  // The move handle belongs to the start of the table. On a page that shows only later rows there
  // is none.
  if (!g.rows.empty() && g.rows.front().row == 0) {
    const TableRect handle = g.move_handle_rect();
    const float hx = handle.x, hy = handle.y;
    if (x >= hx - r / 2 && x <= hx + 8 + r / 2 && y >= hy - r / 2 && y <= hy + 8 + r / 2) {
      return std::tuple{TableClickKind::MoveHandle, std::uint64_t{0}, std::uint64_t{0}};
    }
  }
  if (y >= top - 14 && y <= top + 1.5f && x >= left - 3.5f && x <= right + 3.5f) {
    if (y < top) {
      std::optional<std::uint64_t> best;
      float best_d = 0;
      for (std::uint64_t i = 0; i < g.edges.size(); ++i) {
        // An edge that no row on this page has as a cell border gets no insert button.
        const bool used = std::any_of(g.rows.begin(), g.rows.end(), [i](const RowBand& b) {
          return std::find(b.boundaries.begin(), b.boundaries.end(), i) != b.boundaries.end();
        });
        const float d = std::fabs(x - g.edges[i]);
        if (!used || !(d <= 3.5f)) continue;
        if (!best || d < best_d) {
          best = i;
          best_d = d;
        }
      }
      if (best) return std::tuple{TableClickKind::ColumnInsertButton, *best, std::uint64_t{0}};
    }
    if (y >= top - 6 && x >= left && x <= right) {
      std::uint64_t column = 0;
      // Counts the edges passed: with edges 0, 100, 200, 300 and x = 150 the column is 1. At x =
      // 300 the count would be 3, one past the last column, so it is capped at 2 below.
      for (std::size_t i = 1; i < g.edges.size() && g.edges[i] <= x; ++i) ++column;
      column = std::min<std::uint64_t>(column, g.edges.size() >= 2 ? g.edges.size() - 2 : 0);
      return std::tuple{TableClickKind::ColumnArea, column, std::uint64_t{0}};
    }
  }
  if (x >= left - 24 && x < left && y >= top - 3.5f && y <= bottom) {
    std::optional<std::uint64_t> best;
    float best_d = 0;
    for (const RowBand& b : g.rows) {
      // The number is the position a new row would take: a row's own number at its top border, one
      // more at its bottom. The border shared by rows 2 and 3 is 3 from either side.
      const std::pair<std::uint64_t, float> borders[2] = {{b.row, b.top}, {b.row + 1, b.bottom}};
      for (const auto& [k, by] : borders) {
        const float d = std::fabs(y - by);
        if (!(d <= 3.5f)) continue;
        if (!best || d < best_d) {
          best = k;
          best_d = d;
        }
      }
    }
    if (best) return std::tuple{TableClickKind::RowInsertButton, *best, std::uint64_t{0}};
    // Reached when no border is within 3.5 points, so the click means the row itself rather than a
    // place between rows.
    for (const RowBand& b : g.rows) {
      if (b.top <= y && y <= b.bottom) return std::tuple{TableClickKind::RowArea, b.row, std::uint64_t{0}};
    }
  }
  for (const TableCellBox& box : boxes) {
    if (!(box.story == g.story) || box.table != g.path) continue;
    // The strip starts at the cell's left side and is at least 5.5 points wide; a reach of 10
    // makes it 12.5.
    if (x >= box.x && x <= box.x + std::max(r + 2.5f, 5.5f) && y >= box.y && y <= box.y + box.height) {
      return std::tuple{TableClickKind::CellArea, std::uint64_t{box.row}, std::uint64_t{box.cell}};
    }
  }
  return std::nullopt;
}

}  // namespace

// Finds the click zone of the innermost table of the given story. A nested table wins over its
// host even if both report a zone, and among equals the later one wins.
std::optional<TableClick> find_table_click(const layout::DocumentLayout& layout, const Document& doc, StoryRef story,
                                           std::uint64_t page, float x, float y, float reach) {
  if (!std::isfinite(x) || !std::isfinite(y) || page >= layout.pages.size()) return std::nullopt;
  const float r = normalise_reach(reach);
  // A border that can be dragged takes precedence over every click zone, in any story on the page.
  if (table_border_hit(layout, doc, page, x, y, r)) return std::nullopt;
  const std::vector<TableCellBox> boxes = geometry_page_cells(layout.pages[page], doc);
  std::optional<TableClick> best;
  for (TablePageGeometry& g : tables_on_page(layout, doc, page)) {
    if (!(g.story == story)) continue;
    const auto hit = classify_table_click(x, y, r, g, boxes);
    if (!hit) continue;
    if (best && g.path.size() < best->geometry.path.size()) continue;
    best = TableClick{std::move(g), std::get<0>(*hit), std::get<1>(*hit), std::get<2>(*hit)};
  }
  return best;
}

// The three points are the button's tip 8 points outside the table and the two ends of the line
// drawn across it. Kinds other than the two insert buttons have no indicator.
std::optional<InsertIndicator> TableClick::insert_indicator() const {
  const TablePageGeometry& g = geometry;
  if (kind == TableClickKind::ColumnInsertButton) {
    if (index >= g.edges.size()) return std::nullopt;
    const float x = g.edges[index], top = g.top(), bottom = g.bottom();
    return InsertIndicator{{x, top - 8}, {x, top}, {x, bottom}};
  }
  if (kind != TableClickKind::RowInsertButton) return std::nullopt;
  std::optional<float> y;
  // The bottom of the row before the insertion is preferred. This also covers inserting after the
  // last row, where no row with this index exists.
  if (index > 0)
    for (const RowBand& b : g.rows)
      if (b.row == index - 1) {
        y = b.bottom;
        break;
      }
  // Used for index 0 and for the first row of a continued part, whose predecessor is on another
  // page.
  if (!y)
    for (const RowBand& b : g.rows)
      if (b.row == index) {
        y = b.top;
        break;
      }
  if (!y) return std::nullopt;
  const float left = g.edges.empty() ? 0 : g.edges.front(), right = g.edges.empty() ? 0 : g.edges.back();
  return InsertIndicator{{left - 8, *y}, {left, *y}, {right, *y}};
}

// Tells which table should show its move handle. The area runs from the handle to the table's
// bottom right corner, so the pointer can travel from the table to the handle without leaving it.
// The innermost table wins.
std::optional<TablePageGeometry> table_under_pointer(const layout::DocumentLayout& layout, const Document& doc,
                                                     StoryRef story, std::uint64_t page, float x, float y,
                                                     float reach) {
  if (!std::isfinite(x) || !std::isfinite(y) || page >= layout.pages.size()) return std::nullopt;
  // An unusable reach gives 1.5, half of the default 3.
  const float h = std::isfinite(reach) ? normalise_reach(reach) / 2 : 1.5f;
  std::optional<TablePageGeometry> best;
  for (TablePageGeometry& g : tables_on_page(layout, doc, page)) {
    // Skips parts of a table that don't begin with row 0, matching classify_table_click, which
    // offers the move handle only there.
    if (!(g.story == story) || g.rows.empty() || g.rows.front().row != 0) continue;
    const TableRect handle = g.move_handle_rect();
    const float right = g.edges.empty() ? 0 : g.edges.back();
    if (x < handle.x - h || y < handle.y - h || x > right || y > g.bottom()) continue;
    if (best && g.path.size() < best->path.size()) continue;
    best = std::move(g);
  }
  return best;
}

}  // namespace tavix::word
