// The table click records: fitting a column to its contents by
// double-clicking its right border.
#include <algorithm>
#include <cmath>

#include "word/engine/command.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/table_geometry.h"

namespace tavix::word {

// Gives the furthest x a table's right edge may reach when a column grows: the right edge of the
// page's text area, or for a nested table the inner edge of its enclosing cell if that comes
// first. For a page that doesn't exist it returns the table's own right edge, which leaves no room
// to grow.
float column_fit_right_limit(const std::vector<layout::LayoutPage>& pages, const Document& doc, std::uint64_t page,
                             const TablePageGeometry& g) {
  if (page >= pages.size()) return g.edges.empty() ? 0 : g.edges.back();
  float limit = pages[page].body.x + pages[page].body.width;
  // A nested table's path has at least four steps. For {2, 1, 0, 3} the last step is dropped, and
  // {2, 1, 0} names cell 0 of row 1 in table {2}. A path with a single step gives an empty one
  // here, and the size check below then returns the page limit.
  const auto outer = path_enclosing_cell(g.path.size() > 1 ? IndexPath(g.path.begin(), g.path.end() - 1) : IndexPath{});
  if (g.path.size() < 4 || !outer) return limit;
  const Table* t = doc.table_at_path(g.story, outer->table);
  if (!t) return limit;
  IndexPath cell_path = outer->table;
  cell_path.push_back(outer->row);
  cell_path.push_back(outer->cell);
  // Finds where the enclosing cell is drawn on this page; the first match ends the search. If the
  // cell isn't among the page's items, the page limit stands.
  for (const layout::LayoutBlock& b : pages[page].items) {
    const auto* cell = b.as<layout::CellItem>();
    if (!cell || !(cell->story == g.story) || !(cell->path == cell_path)) continue;
    const layout::CellMargins m = layout::cell_margins_at(doc, *t, outer->row, outer->cell);
    // The margin comes off the cell's right edge. Which entry lies on that side depends on whether
    // the outer table runs right to left.
    const float margin = t->props.bidi_visual ? m[1] : m[3];
    limit = std::min(limit, cell->rect.x + cell->rect.width - margin);
    break;
  }
  return limit;
}

// Turns a drag distance into the table's new top-left corner in page points, kept within the
// page's width and above the bottom of the text area. On a page 612 wide, a table 400 wide with
// its left edge at 72, dragged by 200, would land at 272 and is held at 212.
std::pair<float, float> table_drag_target(const std::vector<layout::LayoutPage>& pages, std::uint64_t page,
                                          const TablePageGeometry& g, float dx, float dy) {
  dx = table_drag_points(dx);
  dy = table_drag_points(dy);
  const float left = g.edges.empty() ? 0 : g.edges.front();
  const float w = g.edges.empty() ? 0 : g.edges.back() - left;
  const float h = g.rows.empty() ? 0 : g.bottom() - g.top();
  const float page_w = page < pages.size() ? pages[page].width : 0;
  const float text_bottom = page < pages.size() ? pages[page].body.y + pages[page].body.height : 0;
  // The upper bound is itself kept at 0 or more, so a table wider than the page lands at x 0 and
  // not at a negative position. The same goes for a table taller than the space down to the text
  // bottom.
  const float x = std::min(std::max(page_w - w, 0.0f), std::max(left + dx, 0.0f));
  const float y = std::min(std::max(text_bottom - h, 0.0f), std::max(g.top() + dy, 0.0f));
  return {x, y};
}

namespace {

// Shared first step of the click commands. The search covers just the story the caret is in, so a
// click on a table in another story, such as a header, finds nothing and gives an error.
std::expected<TableClick, SessionError> table_click_at(Session& s, std::uint64_t page, float x, float y, float reach) {
  auto layout = s.layout();
  if (page >= layout->pages.size()) return std::unexpected(SessionError::failed("no page " + std::to_string(page)));
  auto click = find_table_click(*layout, s.state().document, s.state().selection.focus.story, page, x, y, reach);
  if (!click) return std::unexpected(SessionError::failed("there's no table selection area or button there"));
  return std::move(*click);
}

struct TableClickPoint {
  std::uint64_t page = 0;
  float x = 0, y = 0, reach = 3;
};

std::expected<TableClickPoint, SessionError> read_table_click_args(const JsonValue& args) {
  TableClickPoint p;
  auto at = tables_cmd::pointer_page_point_args(args);
  if (!at) return std::unexpected(at.error());
  p.page = at->page;
  p.x = at->x;
  p.y = at->y;
  // An omitted `reach` becomes 3 points, the same as the struct's default; page, x and y come from
  // the shared pointer reader, whose errors are passed on.
  p.reach = arg_points(args, "reach").value_or(3.0f);
  return p;
}

CommandResult table_select_at(Session& s, const JsonValue& args) {
  auto p = read_table_click_args(args);
  if (!p) return std::unexpected(p.error());
  auto click = table_click_at(s, p->page, p->x, p->y, p->reach);
  if (!click) return std::unexpected(click.error());
  const std::optional<float> to_x = arg_points(args, "toX"), to_y = arg_points(args, "toY");
  // It's a drag only when both end coordinates are given; with just one of them the command acts
  // as a plain click.
  const bool drag = to_x && to_y;
  const TablePageGeometry& g = click->geometry;
  const Table* t = s.state().document.table_at_path(g.story, g.path);
  if (!t) return std::unexpected(SessionError::failed("there's no table there"));
  const std::uint64_t rows = t->rows.size(), columns = t->grid_columns();
  std::uint64_t drag_column = 0, drag_row = 0;
  if (drag) {
    // Counts the column borders at or left of the end point; the edges must run in ascending
    // order. With edges 72, 172 and 272, x 200 passes one border and gives column 1. At x 300 the
    // count is 2, and the next line brings it back to 1, the last column. A point left of the
    // table gives 0.
    for (std::size_t i = 1; i < g.edges.size() && g.edges[i] <= *to_x; ++i) ++drag_column;
    drag_column = std::min<std::uint64_t>(drag_column, g.edges.size() >= 2 ? g.edges.size() - 2 : 0);
    // Takes the first row whose bottom lies below the end point, or the last row on the page when
    // the point is beneath them all. The band's own `row` is used and not its position in the
    // list, since a page may show just the later rows of a long table.
    const auto band = std::find_if(g.rows.begin(), g.rows.end(), [&](const RowBand& b) { return b.bottom > *to_y; });
    drag_row = band != g.rows.end() ? band->row : (g.rows.empty() ? 0 : g.rows.back().row);
  }
  // The checks for zero keep an empty table from wrapping around to a huge unsigned index.
  const std::uint64_t last_row = rows ? rows - 1 : 0, last_column = columns ? columns - 1 : 0;
  // The rectangle starts as the whole table, which is what the move handle selects; each area
  // below narrows the side it's about. The ends are passed on in drag order, so a drag to the left
  // or upwards can give a second index smaller than the first.
  std::uint64_t r1 = 0, r2 = last_row, c1 = 0, c2 = last_column;
  switch (click->kind) {
    case TableClickKind::MoveHandle: break;
    case TableClickKind::ColumnArea:
      c1 = click->index;
      c2 = drag ? drag_column : click->index;
      break;
    case TableClickKind::RowArea:
      r1 = click->index;
      r2 = drag ? drag_row : click->index;
      break;
    case TableClickKind::CellArea: {
      const std::uint64_t start = t->cell_grid_start(click->index, click->cell);
      // Columns here are grid columns, so a merged cell covers several. An index outside the
      // table's rows or cells falls back to a span of 1.
      std::uint64_t span = 1;
      if (click->index < rows && click->cell < t->rows[click->index].cells.size()) {
        span = t->rows[click->index].cells[click->cell].span();
      }
      r1 = click->index;
      r2 = drag ? drag_row : click->index;
      // The cell where the drag began stays fully included in either direction. If it starts at
      // grid column 1 with span 2, a drag to column 3 selects 1 to 3, and a drag to column 0
      // selects 0 to 2.
      c1 = drag ? std::min(start, drag_column) : start;
      c2 = drag ? std::max(start + span - 1, drag_column) : start + span - 1;
      break;
    }
    default:
      return std::unexpected(SessionError::failed("there's an insert button there, not a selection area"));
  }
  return tables_cmd::select_cell_rectangle(s, g.story, g.path, r1, r2, c1, c2);
}

CommandResult table_insert_at(Session& s, const JsonValue& args) {
  auto p = read_table_click_args(args);
  if (!p) return std::unexpected(p.error());
  auto click = table_click_at(s, p->page, p->x, p->y, p->reach);
  if (!click) return std::unexpected(click.error());
  const TablePageGeometry& g = click->geometry;
  std::size_t row = 0, cell = 0;
  std::string_view side;
  if (click->kind == TableClickKind::RowInsertButton) {
    // The index counts borders, not rows: 0 is the top border and 2 lies under row 1. Border 2
    // thus means below row 1, and border 0 means above row 0. Either way the new row gets the
    // border's index, which the selection at the end relies on.
    row = click->index > 0 ? static_cast<std::size_t>(click->index - 1) : 0;
    side = click->index > 0 ? "below" : "above";
  } else if (click->kind == TableClickKind::ColumnInsertButton) {
    const Table* t = s.state().document.table_at_path(g.story, g.path);
    if (!t) return std::unexpected(SessionError::failed("there's no table there"));
    bool found = false;
    // A merged cell may cover the border, so rows are tried until one has a cell edge there. With
    // spans {2, 1} in the first row, border 1 isn't an edge, but in a next row of {1, 1, 1} cell 1
    // starts there. The table's right border has no cell starting at it, so it's reached from the
    // last cell with side `right`.
    for (std::size_t r = 0; r < t->rows.size() && !found; ++r) {
      std::uint64_t start = 0;
      const auto& cells = t->rows[r].cells;
      for (std::size_t k = 0; k < cells.size(); ++k) {
        if (start == click->index) {
          row = r, cell = k, side = "left", found = true;
          break;
        }
        start += cells[k].span();
        if (k + 1 == cells.size() && start == click->index) row = r, cell = k, side = "right", found = true;
      }
    }
    if (!found) return std::unexpected(SessionError::failed("there's no column border there"));
  } else {
    return std::unexpected(SessionError::failed("there's a selection area there, not an insert button"));
  }
  // The insert commands work from the selection, so a caret is placed in the cell found above, and
  // an earlier cell rectangle is cleared so that it can't stand in for the caret.
  s.state().cell_rect.reset();
  IndexPath at = g.path;
  at.insert(at.end(), {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(cell), 0u});
  s.state().selection = Selection::collapsed_at(Pos{g.story, at, 0});
  // The size is noted before the insertion, since an insert command may report success without
  // adding anything. The comparison afterwards turns an unchanged table into an error.
  const Table* before = s.state().document.table_at_path(g.story, g.path);
  const std::size_t rows_before = before ? before->rows.size() : 0;
  const std::uint32_t columns_before = before ? before->grid_columns() : 0;
  const JsonValue none = JsonValue::object();
  CommandResult r = side == "below"   ? tables_cmd::insert_row_below(s, none)
                    : side == "above" ? tables_cmd::insert_row_above(s, none)
                    : side == "left"  ? tables_cmd::insert_column_left(s, none)
                                      : tables_cmd::insert_column_right(s, none);
  if (!r) return r;
  // Looked up afresh by path, because the pointer from before the edit may no longer be valid.
  const Table* after = s.state().document.table_at_path(g.story, g.path);
  if (after && after->rows.size() == rows_before && after->grid_columns() == columns_before) {
    return std::unexpected(SessionError::failed("the table can't take another row or column"));
  }
  // The border's index is now the index of the new row or column: a column added at border 3 of a
  // three-column table is column 3. The whole new row or column is selected.
  const std::uint64_t k = click->index;
  const std::uint64_t rows = after ? after->rows.size() : 0, columns = after ? after->grid_columns() : 0;
  if (click->kind == TableClickKind::RowInsertButton) {
    return tables_cmd::select_cell_rectangle(s, g.story, g.path, k, k, 0, columns ? columns - 1 : 0);
  }
  return tables_cmd::select_cell_rectangle(s, g.story, g.path, 0, rows ? rows - 1 : 0, k, k);
}

CommandResult table_move_drag(Session& s, const JsonValue& args) {
  auto p = read_table_click_args(args);
  if (!p) return std::unexpected(p.error());
  // The end point is required here, unlike in `table_select_at`, and is read before the layout is
  // searched, so bad arguments fail first.
  auto to_x = tables_cmd::pointer_point_arg(args, "toX");
  if (!to_x) return std::unexpected(to_x.error());
  auto to_y = tables_cmd::pointer_point_arg(args, "toY");
  if (!to_y) return std::unexpected(to_y.error());
  auto click = table_click_at(s, p->page, p->x, p->y, p->reach);
  if (!click) return std::unexpected(click.error());
  if (click->kind != TableClickKind::MoveHandle) {
    return std::unexpected(SessionError::failed("there's no table move handle there"));
  }
  const TablePageGeometry& g = click->geometry;
  // A path of one step is a table directly in the body; nested tables and those in other stories
  // are refused.
  if (!g.story.is_body() || g.path.size() != 1) {
    return std::unexpected(SessionError::failed("only a table in the main text can be moved"));
  }
  auto layout = s.layout();
  // The drag counts as a distance from the pressed point, so it doesn't matter where on the handle
  // the pointer was pressed.
  const auto [tx, ty] = table_drag_target(layout->pages, p->page, g, *to_x - p->x, *to_y - p->y);
  const float left = g.edges.empty() ? 0 : g.edges.front();
  // Under a hundredth of a point in both directions counts as no move, so a mere click on the
  // handle doesn't turn an inline table into a floating one.
  if (std::fabs(tx - left) < 0.01f && std::fabs(ty - g.top()) < 0.01f) return s.selection_value();
  auto t = s.state().document.table_at_or_err(g.story, g.path);
  if (!t) return std::unexpected(SessionError::from_edit(t.error()));
  // An inline table becomes a floating one, placed relative to its column and paragraph. One that
  // floats already keeps its settings but loses its alignments, since the drop position is written
  // as x and y offsets.
  if (!(*t)->props.float_) {
    TableFloat f;
    f.h_rel = RelativeFrom::Column;
    f.v_rel = RelativeFrom::Paragraph;
    f.dist = {9, 0, 9, 0};
    f.overlap = true;
    (*t)->props.float_ = f;
  } else {
    (*t)->props.float_->h_align.reset();
    (*t)->props.float_->v_align.reset();
  }
  // `touch_table_at_hit` takes a border hit, so one is made up from the geometry just to name the
  // table. The first call lets the next layout place the table as a floating one.
  const TableBorderHit as_hit{TableHitKind::ResizeHandle, 0, g};
  if (auto r = touch_table_at_hit(s, as_hit); !r) return std::unexpected(r.error());
  layout = s.layout();
  // The offsets are relative to a column and a paragraph, while the target is in page points.
  // Instead of converting, the code lays the table out once and measures where it landed on the
  // page. If it isn't found on that page, the offsets stay as they are.
  std::optional<std::pair<float, float>> placed;
  if (p->page < layout->pages.size()) {
    for (const TablePageGeometry& other : tables_on_page(*layout, s.state().document, p->page)) {
      if (other.story == g.story && other.path == g.path && !other.edges.empty()) {
        placed = std::pair{other.edges.front(), other.top()};
        break;
      }
    }
  }
  if (placed) {
    auto again = s.state().document.table_at_or_err(g.story, g.path);
    if (!again) return std::unexpected(SessionError::from_edit(again.error()));
    if (TableFloat* f = (*again)->props.float_ ? &*(*again)->props.float_ : nullptr) {
      // Corrects the offset by the distance missed: with a target of 200, a table that landed at
      // 150 with x 0 gets x 50. The table is touched again so that the layout takes in the new
      // offsets.
      f->x = table_drag_points(f->x + tx - placed->first);
      f->y = table_drag_points(f->y + ty - placed->second);
      if (auto r = touch_table_at_hit(s, as_hit); !r) return std::unexpected(r.error());
    }
  }
  return s.selection_value();
}

CommandResult table_fit_column(Session& s, const JsonValue& args) {
  auto at = tables_cmd::pointer_page_point_args(args);
  if (!at) return std::unexpected(at.error());
  const float reach = arg_points(args, "reach").value_or(3.0f);
  auto layout = s.layout();
  const auto hit = table_border_hit(*layout, s.state().document, at->page, at->x, at->y, reach);
  if (!hit || hit->kind != TableHitKind::ColumnBorder) {
    return std::unexpected(SessionError::failed("there's no column border there"));
  }
  const Table* t = s.state().document.table_at_path(hit->geometry.story, hit->geometry.path);
  if (!t) return std::unexpected(SessionError::failed("there's no table there"));
  // Border 0 is the table's first edge and has no column before it. The check also keeps the
  // subtraction below from wrapping around, as border n belongs to column n - 1.
  if (hit->index == 0) return std::unexpected(SessionError::failed("there's no column left of that border"));
  const auto content = layout::measure_table_columns(s.state().document, *t);
  const std::size_t column = static_cast<std::size_t>(hit->index - 1);
  if (column >= content.size()) return std::unexpected(SessionError::failed("there's no such column"));
  const auto widths = hit->geometry.column_widths();
  const float w = column < widths.size() ? widths[column] : 0;
  const float limit = column_fit_right_limit(layout->pages, s.state().document, at->page, hit->geometry);
  const float last = hit->geometry.edges.empty() ? 0 : hit->geometry.edges.back();
  // The column may use its present width plus the free space right of the table. If the table
  // already reaches past the limit, the free space counts as 0, so the overhang doesn't shrink the
  // column.
  const float room = w + std::max(limit - last, 0.0f);
  // The column takes the width its contents want, limited by the room, but never less than their
  // minimum. With width 100, right edge 400 and limit 450 the room is 150: contents wanting 180
  // get 150 and contents wanting 80 get 80. If their minimum is 170, they get 170 even though that
  // passes the limit.
  const float target = std::min(content[column].max, std::max(room, content[column].min));
  // The fit is carried out as a drag of the border by the difference in width, negative when the
  // column narrows, in the mode that resizes this column alone. A plan without grid widths means
  // nothing to change, and the document isn't edited.
  const TableDragPlan plan = plan_table_drag(*hit, *t, ResizeMode::ThisColumn, target - w, 0);
  if (!plan.grid_widths) return s.selection_value();
  // The table is fetched again for writing only once there is a plan; `t` was for reading and
  // isn't used after this.
  auto mut = s.state().document.table_at_or_err(hit->geometry.story, hit->geometry.path);
  if (!mut) return std::unexpected(SessionError::from_edit(mut.error()));
  set_column_widths(**mut, *plan.grid_widths);
  return touched_table_selection(s, *hit);
}

}  // namespace

void register_table_click_commands(std::vector<CommandSpec>& out) {
  // `table.selectAt` is registered with false as its last field because it just moves the
  // selection; the other three change the table and have true.
  out.push_back(
      {"table.selectAt", "Select Table Cells by Clicking", "Table Layout › Table › Select", "",
       R"~({"page": n, "x": pt, "y": pt, "toX"?: pt, "toY"?: pt, "reach"?: pt} (a click in page points, 0-based page, on a selection area of a table in the caret's story: just above a column selects the column, left of a row the row, along a cell's left edge inside it the cell, the move handle past the top-left corner the table; with toX/toY (a drag) every column, row or cell from there to that point. `reach` (default 3) is the column borders' resize reach, which the cell areas keep clear of.))~",
       nullptr, table_select_at, false});
  out.push_back({"table.insertAt", "Insert Row or Column by Clicking", "Table Layout › Rows & Columns", "",
                 R"~({"page": n, "x": pt, "y": pt, "reach"?: pt} (a click on a table's insert button: left of a row border adds a row there, above a column border a column; the new row or column is selected, as in Word))~",
                 nullptr, table_insert_at, true});
  out.push_back({"table.moveDrag", "Move Table by Dragging", "Table Layout › Table", "",
                 R"~({"page": n, "x": pt, "y": pt, "toX": pt, "toY": pt, "reach"?: pt} (a drag from the move handle past a table's top-left corner: the table floats where it's dropped, the text wrapping around it; tables in the main text only))~",
                 nullptr, table_move_drag, true});
  out.push_back(
      {"table.fitColumn", "AutoFit Column by Double-Clicking", "Table Layout › Cell Size", "",
       R"~({"page": n, "x": pt, "y": pt, "reach"?: pt} (a double-click on a column border: the column left of it fits its contents and the columns right of it keep their widths, moving with the border, so the table narrows or widens (up to the right margin), as in Word))~",
       nullptr, table_fit_column, true});
}

}  // namespace tavix::word
