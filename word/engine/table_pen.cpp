// The table pen: a rectangle drawn outside tables becomes a one-cell table
// of that size; a straight line drawn inside one splits the cells it crosses.
#include "word/engine/table_pen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "word/engine/detail/support.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// One cell the line crosses, with its box as drawn on the page. `pen_crossed_cells` hands these
// out sorted by row and cell, without duplicates and never as an empty list, so the split
// functions take `front()` unchecked.
struct PenCrossed {
  std::uint32_t row = 0, cell = 0;
  float left = 0, top = 0, width = 0, height = 0;
};

// The line passes through the box properly: more than 3 pt inside it
// across, and overlapping at least half of it along.
bool pen_crosses(const TableCellBox& b, const PenStroke& line) {
  if (line.kind == PenStroke::Kind::HorizontalLine) {
    // A box from y 100 to 120 takes lines strictly between 103 and 117, so one 6 pt high or less
    // is never crossed. The negated form also turns down NaN.
    if (!(line.at > b.y + 3 && line.at < b.y + b.height - 3)) return false;
    const float overlap = std::min(line.to, b.x + b.width) - std::max(line.from, b.x);
    return overlap >= b.width / 2;
  }
  if (!(line.at > b.x + 3 && line.at < b.x + b.width - 3)) return false;
  const float overlap = std::min(line.to, b.y + b.height) - std::max(line.from, b.y);
  return overlap >= b.height / 2;
}

SessionError pen_no_cell() { return SessionError::failed("the line doesn't cross a table cell"); }

// The rows a vertical merge covers, from its restart row down.
std::pair<std::size_t, std::size_t> pen_merge_rows(const Table& t, std::size_t row, std::size_t cell) {
  const std::uint32_t g = t.cell_grid_start(row, cell);
  // Looks the cell up by grid column, since its index can differ from row to row. A cell that
  // covers the column but starts further left does not belong to the merge.
  const auto starts_merged = [&t, g](std::size_t r, bool need_continue) {
    const auto c = t.cell_covering(r, g);
    if (!c || c->second != g) return false;
    const VMerge m = t.rows[r].cells[c->first].props->vmerge;
    return need_continue ? m == VMerge::Continue : m != VMerge::None;
  };
  if (!starts_merged(row, false)) return {row, row};
  // Going up, the walk leaves each Continue row and stops on the first row that isn't one; going
  // down, it takes in Continue rows. With Restart in row 2 and Continue in rows 3 and 4, starting
  // from any of the three gives 2 to 4.
  std::size_t first = row, last = row;
  while (first > 0 && starts_merged(first, true)) --first;
  while (last + 1 < t.rows.size() && starts_merged(last + 1, true)) ++last;
  return {first, last};
}

// `place_caret_in_cell` is passed a table path but no story, so the focus has to be moved to the
// table's story before the call. When the table can't be found the selection is returned as it
// stands.
CommandResult pen_caret(Session& s, StoryRef story, const IndexPath& table, std::size_t row, std::size_t cell) {
  if (!s.state().document.table_at_path(story, table)) return s.selection_value();
  s.state().selection.focus.story = story;
  return tables_cmd::place_caret_in_cell(s, table, row, cell);
}

// Settles on one table first and then collects the crossed cells of that table alone, so a line
// over a nested table and the cell around it edits just one of them. `story` and `table` are
// outputs, to be read only on success.
std::expected<std::vector<PenCrossed>, SessionError> pen_crossed_cells(const std::vector<TableCellBox>& boxes,
                                                                      const PenStroke& line, StoryRef& story,
                                                                      IndexPath& table) {
  const bool horizontal = line.kind == PenStroke::Kind::HorizontalLine;
  // The middle of the stroke picks the table, so its ends may stick out past the edges.
  const float mx = horizontal ? (line.from + line.to) / 2 : line.at;
  const float my = horizontal ? line.at : (line.from + line.to) / 2;
  const TableCellBox* target = deepest_cell_at(boxes, mx, my);
  if (!target) {
    // With the middle over no cell, any properly crossed box will do. The deepest table wins, and
    // among equals the later box.
    for (const TableCellBox& b : boxes) {
      if (pen_crosses(b, line) && (!target || b.table.size() >= target->table.size())) target = &b;
    }
  }
  if (!target) return std::unexpected(pen_no_cell());
  story = target->story;
  table = target->table;
  std::vector<PenCrossed> out;
  for (const TableCellBox& b : boxes) {
    if (b.story == story && b.table == table && pen_crosses(b, line)) {
      out.push_back({b.row, b.cell, b.x, b.y, b.width, b.height});
    }
  }
  // Sorting puts boxes of the same cell side by side, which `std::unique` needs. Being stable, it
  // keeps the box that was listed first.
  std::stable_sort(out.begin(), out.end(), [](const PenCrossed& a, const PenCrossed& b) {
    return std::pair{a.row, a.cell} < std::pair{b.row, b.cell};
  });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const PenCrossed& a, const PenCrossed& b) { return a.row == b.row && a.cell == b.cell; }),
            out.end());
  if (out.empty()) return std::unexpected(pen_no_cell());
  return out;
}

// Adds a row under the crossed one with a counterpart for each of its cells. Crossed cells become
// two separate cells, while the others are merged down over both rows and so still look whole.
// Every check that can refuse the split comes before the first change to the table.
CommandResult pen_split_rows(Session& s, const std::vector<TableCellBox>& boxes, const PenStroke& line) {
  StoryRef story;
  IndexPath path;
  auto crossed = pen_crossed_cells(boxes, line, story, path);
  if (!crossed) return std::unexpected(crossed.error());
  const std::uint32_t row = crossed->front().row;
  for (const PenCrossed& c : *crossed)
    if (c.row != row) return std::unexpected(SessionError::failed("draw the line within one row"));
  const Table* before = s.state().document.table_at_path(story, path);
  if (!before) return std::unexpected(SessionError::failed("the table isn't there any more"));
  if (before->rows.size() >= 32767) return std::unexpected(SessionError::failed("the table has too many rows"));
  // The extent of all crossed cells in page coordinates, the same ones `line.at` uses, so the two
  // differences below are the heights of the halves.
  float top = crossed->front().top, bottom = crossed->front().top + crossed->front().height;
  for (const PenCrossed& c : *crossed) {
    top = std::min(top, c.top);
    bottom = std::max(bottom, c.top + c.height);
  }
  if (row >= before->rows.size()) return std::unexpected(SessionError::failed("the row isn't there any more"));
  // Entry 2 of the cell margins, the largest over the row. It matters just for a row of exact
  // height, where it is taken off both halves.
  float margin = 0;
  for (std::size_t k = 0; k < before->rows[row].cells.size(); ++k)
    margin = std::max(margin, layout::cell_margins_at(s.state().document, *before, row, k)[2]);
  const auto is_crossed = [&crossed](std::size_t cell) {
    return std::any_of(crossed->begin(), crossed->end(), [cell](const PenCrossed& c) { return c.cell == cell; });
  };
  // Only crossed cells are refused here. A merged cell the line misses simply runs on through the
  // new row.
  for (std::size_t k = 0; k < before->rows[row].cells.size(); ++k) {
    if (is_crossed(k) && before->rows[row].cells[k].props->vmerge != VMerge::None) {
      return std::unexpected(SessionError::failed(
          "splitting a vertically merged cell across rows isn't supported; erase its merge first"));
    }
  }
  auto t = s.state().document.table_at_or_err(story, path);
  if (!t) return std::unexpected(SessionError::from_edit(t.error()));
  Table& table = **t;
  Row& old_row = table.rows[row];
  Row added;
  added.props = old_row.props;
  // Top 100, bottom 160 and a line at 120 give heights 20 and 40; an exact row with a margin of 5
  // gets 15 and 35. Without a usable extent both rows keep the old height and rule, which `added`
  // copied above.
  if (bottom > top && std::isfinite(top) && std::isfinite(bottom)) {
    const bool exact = old_row.props.height_rule == HeightRule::Exact;
    const HeightRule rule = exact ? HeightRule::Exact : HeightRule::AtLeast;
    const float v = exact ? margin : 0;
    old_row.props.height_rule = added.props.height_rule = rule;
    old_row.props.height = std::clamp(line.at - top - v, 1.0f, 1584.0f);
    added.props.height = std::clamp(bottom - line.at - v, 1.0f, 1584.0f);
  }
  // Copying the props carries the span over, so both rows cover the same grid columns. The content
  // stays in the upper cell and the lower one starts empty. In a row of three with the middle cell
  // crossed, the outer two become Restart above Continue and the middle one two unmerged cells.
  for (std::size_t k = 0; k < old_row.cells.size(); ++k) {
    Cell c = Cell::new_empty();
    c.props = old_row.cells[k].props;
    if (is_crossed(k)) {
      c.props.mut().vmerge = VMerge::None;
    } else {
      // Just None is changed. A Restart already heads the merge, and turning a Continue into
      // Restart would cut its merge in two at this row.
      if (old_row.cells[k].props->vmerge == VMerge::None) old_row.cells[k].props.mut().vmerge = VMerge::Restart;
      c.props.mut().vmerge = VMerge::Continue;
    }
    added.cells.push_back(std::move(c));
  }
  // The insert may move the rows in memory, so `old_row` must not be used after it.
  table.rows.insert(table.rows.begin() + static_cast<std::ptrdiff_t>(row) + 1, std::move(added));
  return pen_caret(s, story, path, row + 1, crossed->front().cell);
}

// Converts the line to a position X in the table's own grid and then takes one of two ways. Close
// to an inner grid line, the crossed cells that span it are divided there and the grid stays as it
// is. Elsewhere a grid column is cut in two, and cells in all rows that cover it have their spans
// adjusted.
CommandResult pen_split_columns(Session& s, const std::vector<TableCellBox>& boxes, const PenStroke& line) {
  StoryRef story;
  IndexPath path;
  auto crossed = pen_crossed_cells(boxes, line, story, path);
  if (!crossed) return std::unexpected(crossed.error());
  const Table* before = s.state().document.table_at_path(story, path);
  if (!before) return std::unexpected(SessionError::failed("the table isn't there any more"));
  // `p[i]` is the left edge of column i and the last entry the right edge of the table: widths 50,
  // 30, 40 give 0, 50, 80, 120. Negative widths count as 0, so the positions never run backwards.
  std::vector<float> p{0};
  for (float g : before->grid) p.push_back(p.back() + std::max(g, 0.0f));
  const PenCrossed& first = crossed->front();
  const std::uint32_t g0 = before->cell_grid_start(first.row, first.cell);
  const bool has_cell = first.row < before->rows.size() && first.cell < before->rows[first.row].cells.size();
  const std::uint32_t span0 = has_cell ? before->rows[first.row].cells[first.cell].span() : 1;
  const std::size_t last = p.size() - 1;
  const float left = g0 < p.size() ? p[g0] : 0;
  const float right = p[std::min<std::size_t>(g0 + span0, last)];
  // Scales by the drawn width, as the page may show a cell wider or narrower than its grid
  // columns. A cell from 50 to 80 in the grid, drawn 60 wide and cut 20 from its left, gives X =
  // 60. The lower limit of 1 avoids dividing by zero.
  const float X = left + (right - left) * (line.at - first.left) / std::max(first.width, 1.0f);
  const SessionError already = SessionError::failed("there's already a border there");
  // `isnormal` is false for 0, NaN and infinity; 0 is the table's left edge.
  if (!std::isnormal(X)) return std::unexpected(already);
  const auto is_crossed = [&crossed](std::size_t r, std::size_t c) {
    return std::any_of(crossed->begin(), crossed->end(), [r, c](const PenCrossed& k) { return k.row == r && k.cell == c; });
  };
  // All rows of a vertical merge must be split alike, or its cells would no longer line up. For a
  // merge over rows 1 to 3, a line through rows 1 and 2 alone is refused.
  for (const PenCrossed& c : *crossed) {
    const auto [r1, r2] = pen_merge_rows(*before, c.row, c.cell);
    const std::uint32_t g = before->cell_grid_start(c.row, c.cell);
    for (std::size_t r = r1; r <= r2; ++r) {
      const auto k = before->cell_covering(r, g);
      if (!k || !is_crossed(r, k->first)) {
        return std::unexpected(
            SessionError::failed("the line crosses only part of a merged cell; draw it across the whole cell"));
      }
    }
  }
  const std::uint32_t columns = before->grid_columns();
  std::optional<std::uint32_t> boundary;
  // Snaps to the leftmost inner grid line within 3 pt. The table's outer edges are left out, as no
  // cell can be divided there.
  for (std::uint32_t i = 1; i < columns && i < p.size(); ++i) {
    if (std::fabs(p[i] - X) <= 3) {
      boundary = i;
      break;
    }
  }
  std::uint32_t k = columns ? columns - 1 : 0;
  if (!boundary) {
    // Finds the column holding X, the first whose right edge lies beyond it: X = 60 in 0, 50, 80,
    // 120 gives k = 1. Past all edges `k` stays on the last column.
    for (std::uint32_t i = 0; i + 1 < p.size(); ++i) {
      if (p[i + 1] > X) {
        k = i;
        break;
      }
    }
    // The limit applies just to this way, since splitting at an existing grid line adds no column.
    if (columns >= 63) return std::unexpected(SessionError::failed("a table can't have more than 63 columns"));
  }
  auto t = s.state().document.table_at_or_err(story, path);
  if (!t) return std::unexpected(SessionError::from_edit(t.error()));
  Table& table = **t;
  if (boundary) {
    const std::uint32_t i = *boundary;
    bool split = false;
    for (const PenCrossed& c : *crossed) {
      // The indexes come from page boxes, so they are checked against the table before use.
      if (c.row >= table.rows.size() || c.cell >= table.rows[c.row].cells.size()) continue;
      auto& cells = table.rows[c.row].cells;
      const std::uint32_t g = table.cell_grid_start(c.row, c.cell);
      const std::uint32_t span = cells[c.cell].span();
      if (!(g < i && i < g + span)) continue;
      cells[c.cell].props.mut().span = i - g;
      Cell added = Cell::new_empty();
      // The copy carries the vertical merge state along, so a merged cell yields two merges side
      // by side. The insert below may move the cells, so it comes after the last use of the old
      // one.
      added.props = cells[c.cell].props;
      added.props.mut().span = g + span - i;
      cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(c.cell) + 1, std::move(added));
      split = true;
    }
    // No cell was divided, so the table is still unchanged when this error is returned.
    if (!split) return std::unexpected(already);
  } else {
    const float pk = p[k], pk1 = k + 1 < p.size() ? p[k + 1] : p[k];
    // X may still lie next to an outer edge, which the search above skipped. Both new columns must
    // be at least 3 pt wide.
    if (X - pk < 3 || pk1 - X < 3) return std::unexpected(already);
    // The two parts add up to the old width, so the table keeps its size: a column from 50 to 80
    // cut at 60 becomes 10 and 20.
    table.grid[k] = X - pk;
    table.grid.insert(table.grid.begin() + k + 1, pk1 - X);
    // Rows covering column k must gain one grid column, or the cells to its right would slip out
    // of line. A crossed cell with start 1 and span 2, cut in column 1, becomes spans 1 and 2; an
    // uncrossed one just grows from 2 to 3.
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      const auto cover = table.cell_covering(r, k);
      if (!cover) continue;
      auto& cells = table.rows[r].cells;
      Cell& c = cells[cover->first];
      const std::uint32_t g = cover->second;
      const std::uint32_t span = c.span();
      if (is_crossed(r, cover->first)) {
        c.props.mut().span = k + 1 - g;
        Cell added = Cell::new_empty();
        added.props = c.props;
        added.props.mut().span = span + g - k;
        cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(cover->first) + 1, std::move(added));
      } else {
        // The largest span stays as it is, because adding 1 would wrap it to 0.
        c.props.mut().span = span == 0xFFFFFFFFu ? span : span + 1;
      }
    }
  }
  tables_cmd::sync_cell_widths_to_grid(table);
  // The caret goes to the right half. `first` refers to the list of crossed cells and not to the
  // table, so the inserts leave it valid.
  return pen_caret(s, story, path, first.row, first.cell + 1);
}

// The point where the stroke began, not the rectangle's corner, decides which paragraph the table
// goes to. `page` must already be checked, as it indexes `layout.pages` directly.
CommandResult pen_insert_table(Session& s, const JsonValue& args, const layout::DocumentLayout& layout,
                               std::uint64_t page, const PenStroke& rect, float x0, float y0) {
  auto story = parse_story_param(s.state().selection.focus.story, args);
  if (!story) return std::unexpected(story.error());
  const auto hit = layout.hit_test(page, *story, x0, y0);
  if (!hit) return std::unexpected(SessionError::failed("there's no text to put a table at there"));
  const Pos pos = s.state().document.clamp_position(hit->pos);
  if (path_enclosing_cell(pos.path)) {
    return std::unexpected(
        SessionError::failed("draw new tables outside a table; inside one, draw a line to split cells"));
  }
  const Paragraph* para = s.state().document.paragraph_at_path(pos.story, pos.path);
  if (!para) return std::unexpected(SessionError::failed("there's no paragraph there"));
  const SectionProps sp = s.caret_section_props();
  // The floor of 18 keeps the upper bound of the clamp below from falling under its lower one,
  // which `std::clamp` does not allow.
  const float available = std::max(sp.page_w - sp.margin_left - sp.margin_right - sp.gutter, 18.0f);
  const float w = std::clamp(rect.width, 18.0f, available);
  Table table = Table::new_grid(1, 1, w);
  table.props.width = w;
  const float text_left = layout.pages[page].body.x;
  // The indent can't push the table past the available width: with 450 available, a 400 wide table
  // drawn 80 to the right is indented by 50. An offset of 1 pt or less counts as none.
  if (rect.x - text_left > 1) table.props.indent = std::min(rect.x - text_left, std::max(available - w, 0.0f));
  table.rows[0].props.height = std::min(std::max(rect.height, 4.0f), 1584.0f);
  table.rows[0].props.height_rule = HeightRule::AtLeast;
  IndexPath at = pos.path;
  // Inside the text the paragraph is split and the table takes the path of the second half, which
  // puts it between the two. At offset 0 or in an empty paragraph it takes the paragraph's own
  // path. `para` is not used after the split.
  if (!para->text.empty() && pos.off != 0) {
    auto second = s.state().document.split_paragraph(pos);
    if (!second) return std::unexpected(SessionError::from_edit(second.error()));
    at = second->path;
  }
  if (auto r = s.state().document.insert_block(pos.story, at, Block(std::move(table))); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  IndexPath cell = at;
  // Row 0, cell 0, block 0: the first paragraph of the new table's single cell.
  cell.insert(cell.end(), {0, 0, 0});
  s.state().selection = Selection::collapsed_at(Pos{pos.story, cell, 0});
  return s.selection_value();
}

}  // namespace

// A nested table has a longer path than the one around it, so the longest path is the innermost
// cell. Edges count as inside; on an edge shared by two cells of one table the later box wins. The
// result points into `boxes` and is null when no box holds the point.
const TableCellBox* deepest_cell_at(std::span<const TableCellBox> boxes, float x, float y) {
  const TableCellBox* best = nullptr;
  for (const TableCellBox& b : boxes) {
    if (x < b.x || x > b.x + b.width || y < b.y || y > b.y + b.height) continue;
    if (!best || b.table.size() >= best->table.size()) best = &b;
  }
  return best;
}

PenStroke classify_pen_stroke(const layout::DocumentLayout& layout, const Document& doc, std::uint64_t page,
                              float x0, float y0, float x1, float y1) {
  PenStroke out;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return out;
  const float dx = std::fabs(x1 - x0), dy = std::fabs(y1 - y0);
  const std::vector<TableCellBox> boxes = page_table_cells(layout, doc, page);
  // The middle counts as well as the start, so a line begun just outside a table can still split
  // its cells.
  const bool inside = deepest_cell_at(boxes, x0, y0) || deepest_cell_at(boxes, (x0 + x1) / 2, (y0 + y1) / 2);
  if (!inside) {
    if (dx >= 12 && dy >= 12) {
      const StrokeRect r = stroke_rect(x0, y0, x1, y1, dx, dy);
      out.kind = PenStroke::Kind::Rectangle;
      out.x = r.x;
      out.y = r.y;
      out.width = r.w;
      out.height = r.h;
    }
    return out;
  }
  // The sideways drift may reach a fifth of the length, and up to 12 pt on short strokes: 20 pt
  // for a 100 pt line, 12 pt for a 40 pt one. A tie goes to vertical, so 10 by 10 inside a table
  // is a vertical line.
  if (dy >= dx && dy >= 6 && dx <= std::max(0.2f * dy, 12.0f)) {
    out.kind = PenStroke::Kind::VerticalLine;
    out.at = (x0 + x1) / 2;
    // Sorting the ends makes the drawing direction irrelevant; the overlap in `pen_crosses` relies
    // on `from` not exceeding `to`.
    out.from = std::min(y0, y1);
    out.to = std::max(y0, y1);
  } else if (dx >= 6 && dx > dy && dy <= std::max(0.2f * dx, 12.0f)) {
    out.kind = PenStroke::Kind::HorizontalLine;
    out.at = (y0 + y1) / 2;
    out.from = std::min(x0, x1);
    out.to = std::max(x0, x1);
  }
  return out;
}

CommandResult table_pen_draw(Session& s, const JsonValue& args) {
  auto stroke_args = tables_cmd::pointer_stroke_args(args, {"x0", "y0", "x1", "y1"});
  if (!stroke_args) return std::unexpected(stroke_args.error());
  const std::uint64_t page = stroke_args->page;
  const std::array<float, 4>& pt = stroke_args->pt;
  const auto layout = s.layout();
  // Has to come before the dispatch, because `pen_insert_table` indexes the page without a check
  // of its own.
  if (page >= layout->pages.size()) {
    return std::unexpected(SessionError::bad_params("no page " + std::to_string(page)));
  }
  const PenStroke stroke = classify_pen_stroke(*layout, s.state().document, page, pt[0], pt[1], pt[2], pt[3]);
  switch (stroke.kind) {
    case PenStroke::Kind::Rectangle: return pen_insert_table(s, args, *layout, page, stroke, pt[0], pt[1]);
    case PenStroke::Kind::VerticalLine: return pen_split_columns(s, page_table_cells(*layout, s.state().document, page), stroke);
    case PenStroke::Kind::HorizontalLine: return pen_split_rows(s, page_table_cells(*layout, s.state().document, page), stroke);
    case PenStroke::Kind::Unusable: break;
  }
  return std::unexpected(SessionError::failed(
      "draw a rectangle (at least 12 pt each way) outside a table, or a straight horizontal or vertical line across "
      "table cells"));
}

}  // namespace tavix::word

// --- the eraser

namespace tavix::word {

namespace {

// The area a cell takes up, merge included. `last_row` is inclusive while `end_column` is one past
// the last column, so equal end and start columns mean two cells touch.
struct EraseRect {
  std::size_t first_row = 0, last_row = 0;
  std::uint32_t first_column = 0, end_column = 0;
};

// A cell starting at column 2 with span 3, merged over rows 1 and 2, gives rows 1 to 2 and columns
// 2 to 5. A cell the table lacks counts as one column wide.
EraseRect erase_cell_rect(const Table& t, std::size_t row, std::size_t cell) {
  EraseRect r;
  r.first_column = t.cell_grid_start(row, cell);
  const bool has = row < t.rows.size() && cell < t.rows[row].cells.size();
  r.end_column = r.first_column + (has ? t.rows[row].cells[cell].span() : 1);
  std::tie(r.first_row, r.last_row) = pen_merge_rows(t, row, cell);
  return r;
}

std::optional<std::pair<std::size_t, std::size_t>> erase_horizontal_merge(const Table& t, const EraseRect& a,
                                                                         const EraseRect& b) {
  // Expects `a` to be the left cell. Both must take up the same rows and touch, as the joined area
  // would not be a rectangle otherwise.
  if (a.first_row != b.first_row || a.last_row != b.last_row || a.end_column != b.first_column) return std::nullopt;
  // Each row has to show the same pair of cells with equal merge states, so that joining them row
  // by row leaves one even vertical merge. Nothing is changed here; the caller does the joining.
  for (std::size_t r = a.first_row; r <= a.last_row; ++r) {
    if (r >= t.rows.size()) return std::nullopt;
    const auto k = t.cell_covering(r, a.first_column);
    if (!k || k->second != a.first_column) return std::nullopt;
    const auto& cells = t.rows[r].cells;
    if (cells[k->first].span() != a.end_column - a.first_column || k->first + 1 >= cells.size()) return std::nullopt;
    if (cells[k->first + 1].span() != b.end_column - a.end_column) return std::nullopt;
    if (cells[k->first].props->vmerge != cells[k->first + 1].props->vmerge) return std::nullopt;
  }
  return std::pair{a.first_row, a.last_row};
}

// Stores an explicit border of style None instead of emptying the optional, so the side counts as
// set. The other sides keep their values.
void erase_side(Cell& c, std::optional<Border> Borders::*side) {
  CellProps& p = c.props.mut();
  if (!p.borders) p.borders = Borders{};
  Border none;
  none.style = BorderStyle::None;
  none.width = 0;
  (*p.borders).*side = none;
}

// For a vertical edge, `edge` is a grid line and `from` to `to` are rows, the last included. For a
// horizontal one, `edge` is the row below it and `from` to `to` are columns, the last excluded.
// The cells on both sides are cleared, since either may carry the border.
void erase_border_along_edge(Table& t, bool vertical, std::uint32_t edge, std::size_t from, std::size_t to) {
  if (t.rows.empty()) return;
  if (vertical) {
    for (std::size_t r = from; r <= std::min(to, t.rows.size() - 1); ++r) {
      if (edge > 0) {
        // Counts only a cell that ends exactly on the line; one that spans across has no side
        // there.
        if (const auto k = t.cell_covering(r, edge - 1);
            k && k->second + t.rows[r].cells[k->first].span() == edge) {
          erase_side(t.rows[r].cells[k->first], &Borders::right);
        }
      }
      if (const auto k = t.cell_covering(r, edge); k && k->second == edge) {
        erase_side(t.rows[r].cells[k->first], &Borders::left);
      }
    }
    return;
  }
  for (std::size_t col = from; col < std::min<std::size_t>(to, 63); ++col) {
    const auto column = static_cast<std::uint32_t>(col);
    if (edge < t.rows.size()) {
      const auto below = t.cell_covering(edge, column);
      // A Continue cell below means the edge runs inside a merged cell, so the cell above is
      // skipped too.
      if (below && t.rows[edge].cells[below->first].props->vmerge == VMerge::Continue) continue;
      if (below) erase_side(t.rows[edge].cells[below->first], &Borders::top);
    }
    if (edge > 0 && edge - 1 < t.rows.size()) {
      if (const auto above = t.cell_covering(edge - 1, column)) {
        erase_side(t.rows[edge - 1].cells[above->first], &Borders::bottom);
      }
    }
  }
}

// A block that isn't a paragraph, such as a nested table, has a null `para()` and so is not empty.
bool erase_empty_paragraph(const SharedBlock& b) { return b->para() && b->para()->text.empty(); }

}  // namespace

// Tries just the right and bottom edge of each box and asks for a neighbour on the other side. A
// shared border is thus found from its left or upper cell, and the outer edges of a table are not
// found.
std::optional<CellBorder> find_cell_border(const layout::DocumentLayout& layout, const Document& doc,
                                           std::uint64_t page, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y) || page >= layout.pages.size()) return std::nullopt;
  const std::vector<TableCellBox> boxes = page_table_cells(layout, doc, page);
  std::vector<CellBorder> found;
  std::optional<EraserCandidate> best;
  // The candidate's `cell` holds the index the border is about to get in `found`, so it must be
  // set before the push. The last line of the function reads the border back through it.
  const auto offer = [&](CellBorder border, const TableCellBox& a) {
    EraserCandidate c;
    c.distance = border.distance;
    c.depth = static_cast<std::uint32_t>(a.table.size());
    c.table = a.table;
    c.cell = static_cast<std::uint32_t>(found.size());  // the index of the border found
    found.push_back(std::move(border));
    pick_eraser_border(best, std::move(c));
  };
  for (const TableCellBox& a : boxes) {
    const float right = a.x + a.width, bottom = a.y + a.height;
    if (std::fabs(x - right) <= 4 && a.y <= y && y <= bottom) {
      for (const TableCellBox& b : boxes) {
        // The neighbour may start up to 1.5 pt off the edge. The border runs just where both boxes
        // overlap: 100 to 140 beside 100 to 120 gives 100 to 120.
        if (b.story == a.story && b.table == a.table && b.row == a.row && b.cell == a.cell + 1 &&
            std::fabs(b.x - right) <= 1.5f) {
          offer({a.story, a.table, a.row, a.cell, b.row, b.cell, true, std::fabs(x - right), right,
                 std::max(a.y, b.y), std::min(bottom, b.y + b.height)},
                a);
          break;
        }
      }
    }
    if (std::fabs(y - bottom) <= 4 && a.x <= x && x <= right) {
      for (const TableCellBox& b : boxes) {
        // The row below may be divided differently, so the neighbour is the cell under the pointer
        // and not the one with the same index.
        if (b.story == a.story && b.table == a.table && b.row == a.row + 1 && std::fabs(b.y - bottom) <= 1.5f &&
            b.x <= x && x <= b.x + b.width) {
          offer({a.story, a.table, a.row, a.cell, b.row, b.cell, false, std::fabs(y - bottom), bottom,
                 std::max(a.x, b.x), std::min(right, b.x + b.width)},
                a);
          break;
        }
      }
    }
  }
  if (!best) return std::nullopt;
  return found[best->cell];
}

// Joins the two cells when their shapes allow it and otherwise just hides the border between them.
// Side by side they need the same rows, one above the other the same columns.
CommandResult table_pen_erase(Session& s, const JsonValue& args) {
  auto at = tables_cmd::pointer_page_point_args(args);
  if (!at) return std::unexpected(at.error());
  const auto layout = s.layout();
  if (at->page >= layout->pages.size()) {
    return std::unexpected(SessionError::bad_params("no page " + std::to_string(at->page)));
  }
  const auto border = find_cell_border(*layout, s.state().document, at->page, at->x, at->y);
  if (!border) return std::unexpected(no_border_error());
  auto t = s.state().document.table_at_or_err(border->story, border->table);
  if (!t) return std::unexpected(SessionError::from_edit(t.error()));
  Table& table = **t;
  const auto exists = [&table](std::size_t r, std::size_t c) {
    return r < table.rows.size() && c < table.rows[r].cells.size();
  };
  if (!exists(border->first_row, border->first_cell) || !exists(border->second_row, border->second_cell)) {
    return std::unexpected(SessionError::failed("the cells aren't there any more"));
  }
  const EraseRect a = erase_cell_rect(table, border->first_row, border->first_cell);
  const EraseRect b = erase_cell_rect(table, border->second_row, border->second_cell);
  const auto covering = [&table](std::size_t r, std::uint32_t column) -> std::size_t {
    const auto k = table.cell_covering(r, column);
    return k ? k->first : 0;
  };
  std::size_t caret_row = a.first_row;
  if (border->vertical) {
    if (const auto rows = erase_horizontal_merge(table, a, b)) {
      for (std::size_t r = rows->first; r <= rows->second; ++r) {
        // The cell index is looked up again for each row, as rows can have different cells to the
        // left.
        const std::size_t k = covering(r, a.first_column);
        table.merge_row_cells(r, k, k + 1);
      }
      tables_cmd::sync_cell_widths_to_grid(table);
      caret_row = rows->first;
    } else {
      erase_border_along_edge(table, true, a.end_column, std::min(a.first_row, b.first_row),
                              std::max(a.last_row, b.last_row));
    }
  } else if (a.first_column != b.first_column || a.end_column != b.end_column) {
    // The edge lies below the last row of the upper cell's merge, not below the row the border was
    // found in. It covers the columns of both cells.
    erase_border_along_edge(table, false, static_cast<std::uint32_t>(a.last_row + 1),
                            std::min(a.first_column, b.first_column), std::max(a.end_column, b.end_column));
  } else {
    Cell& lower = table.rows[border->second_row].cells[border->second_cell];
    if (lower.props->vmerge == VMerge::Continue) {
      return std::unexpected(SessionError::failed("those cells are already merged"));
    }
    Cell& upper = table.rows[border->first_row].cells[border->first_cell];
    // An upper cell already in a merge keeps its state and the lower one extends it. If the lower
    // cell headed a merge of its own, its Continue rows join in too.
    if (upper.props->vmerge == VMerge::None) upper.props.mut().vmerge = VMerge::Restart;
    lower.props.mut().vmerge = VMerge::Continue;
    BlockList moved;
    // The blocks are collected before `lower.blocks` is reset, or they would be lost. Empty
    // paragraphs are left behind.
    for (const SharedBlock& blk : lower.blocks)
      if (!erase_empty_paragraph(blk)) moved.push_back(blk);
    lower.blocks = Cell::new_empty().blocks;
    if (!moved.empty()) {
      // The content goes to the cell heading the whole merge, found through `a`, which was worked
      // out before any change. Its lone empty paragraph is dropped so that no blank line comes
      // before the moved text.
      Cell& top = table.rows[a.first_row].cells[covering(a.first_row, a.first_column)];
      if (top.blocks.size() == 1 && erase_empty_paragraph(top.blocks.front())) top.blocks.clear();
      for (SharedBlock& blk : moved) top.blocks.push_back(std::move(blk));
    }
  }
  const IndexPath path = border->table;
  // Joining cells doesn't move the left cell's start, so `a.first_column` still finds the cell for
  // the caret.
  return pen_caret(s, border->story, path, caret_row, covering(caret_row, a.first_column));
}

}  // namespace tavix::word
