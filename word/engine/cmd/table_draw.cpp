// The table drawing records: the pen and the eraser, and resizing a table
// by dragging a border or its corner handle.
#include <cmath>
#include <limits>

#include "word/engine/command.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/table_geometry.h"
#include "word/engine/table_pen.h"

namespace tavix::word {

namespace {

// Works in up to three passes, because the result of a drag depends on layout. The drag becomes a
// plan, and the plan is written to the table. If the left edge was moved, the table is laid out
// again and the edge corrected. If rows were resized, their laid-out heights are compared with the
// wanted ones and corrected too. The hit keeps the geometry from before the drag throughout, so
// later steps can still measure against the old edges.
CommandResult table_resize_drag(Session& s, const JsonValue& args) {
  auto stroke_args = tables_cmd::pointer_stroke_args(args, {"x", "y", "toX", "toY"});
  if (!stroke_args) return std::unexpected(stroke_args.error());
  const std::uint64_t page = stroke_args->page;
  const std::array<float, 4>& pt = stroke_args->pt;
  // Ctrl is tested first, so with both keys down the drag is proportional.
  const ResizeMode mode = arg_true(args, "ctrl")    ? ResizeMode::Proportional
                          : arg_true(args, "shift") ? ResizeMode::ThisColumn
                                                    : ResizeMode::NextColumn;
  const float reach = arg_points(args, "reach").value_or(3.0f);
  auto layout = s.layout();
  if (page >= layout->pages.size()) {
    return std::unexpected(SessionError::bad_params("no page " + std::to_string(page)));
  }
  auto hit = table_border_hit(*layout, s.state().document, page, pt[0], pt[1], reach);
  if (!hit) return std::unexpected(SessionError::failed("there's no table border or resize handle there"));
  // Has to come before the plan is made, since the plan is built from the hit and would otherwise
  // cover rows outside the selected cells.
  limit_hit_to_selection(*hit, s, pt[1]);
  const StoryRef story = hit->geometry.story;
  const IndexPath path = hit->geometry.path;
  const Table* before = s.state().document.table_at_path(story, path);
  if (!before) return std::unexpected(SessionError::failed("there's no table border or resize handle there"));
  const TableDragPlan plan = plan_table_drag(*hit, *before, mode, pt[2] - pt[0], pt[3] - pt[1]);
  // A drag that changes no width or height ends here, before the table is fetched for editing or
  // touched, so the document stays as it was.
  if (!plan.grid_widths && plan.row_widths.empty() && plan.row_heights.empty()) return s.selection_value();
  auto t = s.state().document.table_at_or_err(story, path);
  if (!t) return std::unexpected(SessionError::from_edit(t.error()));
  if (plan.grid_widths) set_column_widths(**t, *plan.grid_widths);
  for (const auto& [row, h] : plan.row_heights) {
    if (row >= (*t)->rows.size()) continue;
    RowProps& rp = (*t)->rows[row].props;
    rp.height = h;
    // An exact row stays exact. Other rows become at-least rows, so the dragged height counts but
    // taller content can still stretch the row.
    if (rp.height_rule != HeightRule::Exact) rp.height_rule = HeightRule::AtLeast;
  }
  bool moved = false;
  // `moved` records whether the table's left edge could really be shifted; the correction after
  // the next layout runs only in that case.
  if (plan.left_shift) moved = move_table_left_edge((*t)->props, *plan.left_shift).has_value();
  if (!plan.row_widths.empty()) {
    if (auto r = regrid_after_row_moves(**t, hit->geometry.edges, plan.row_widths); !r) return std::unexpected(r.error());
  }
  if (auto r = touch_table_at_hit(s, *hit); !r) return std::unexpected(r.error());
  // Checks where the edge landed. With the old left edge at 72 and a shift of -10 the target is
  // 62; if layout puts the edge at 62.4, the table is moved by a further -0.4. Differences up to
  // 0.05 pt are accepted, and the correction is made once, not repeated until it fits.
  if (moved) {
    layout = s.layout();
    const float target = (hit->geometry.edges.empty() ? 0 : hit->geometry.edges.front()) + *plan.left_shift;
    if (const auto found = table_left_on_page(layout->pages, page, hit->geometry);
        found && std::fabs(*found - target) > 0.05f) {
      auto again = s.state().document.table_at_or_err(story, path);
      if (!again) return std::unexpected(SessionError::from_edit(again.error()));
      move_table_left_edge((*again)->props, target - *found);
      if (auto r = touch_table_at_hit(s, *hit); !r) return std::unexpected(r.error());
    }
  }
  if (plan.row_heights.empty()) return s.selection_value();
  layout = s.layout();
  // Has to be measured on a fresh layout: the heights wanted are already in the table, and this
  // shows what the rows came out at.
  const auto laid = row_heights_on_page(*layout, s.state().document, page, hit->geometry);
  struct Lowered {
    std::uint64_t row;
    float h, laid_out;
  };
  std::vector<Lowered> lowered;
  for (const auto& [row, h] : plan.row_heights) {
    const auto l = std::find_if(laid.begin(), laid.end(), [row](const auto& e) { return e.first == row; });
    if (l == laid.end()) continue;
    auto table = s.state().document.table_at_or_err(story, path);
    if (!table) return std::unexpected(SessionError::from_edit(table.error()));
    if (row >= (*table)->rows.size() || (*table)->rows[row].props.height_rule == HeightRule::Auto) continue;
    // The row came out taller than asked, so the excess is taken off the stored height. With 20
    // wanted and 24 laid out, 20 - (24 - 20) = 16 is stored. The floor of 1 keeps a large excess
    // from giving a zero or negative height.
    if (l->second > h + 0.05f) {
      (*table)->rows[row].props.height = std::max(1.0f, h - (l->second - h));
      lowered.push_back({row, h, l->second});
    }
  }
  if (lowered.empty()) return s.selection_value();
  if (auto r = touch_table_at_hit(s, *hit); !r) return std::unexpected(r.error());
  layout = s.layout();
  const auto laid_again = row_heights_on_page(*layout, s.state().document, page, hit->geometry);
  auto table = s.state().document.table_at_or_err(story, path);
  if (!table) return std::unexpected(SessionError::from_edit(table.error()));
  // Decides whether lowering helped. If the row from the example is still 24 high, its content
  // holds it open, so the wanted 20 is put back in place of 16. If it shrank, the 16 stays.
  for (const Lowered& l : lowered) {
    const auto again = std::find_if(laid_again.begin(), laid_again.end(),
                                    [&l](const auto& e) { return e.first == l.row; });
    // A row that is no longer found on the page counts as not having shrunk, so it gets its wanted
    // height back.
    const float l2 = again == laid_again.end() ? l.laid_out : again->second;
    if (l2 >= l.laid_out - 0.05f && l.row < (*table)->rows.size()) (*table)->rows[l.row].props.height = l.h;
  }
  return touched_table_selection(s, *hit);
}

}  // namespace

// The null in each record stands where the records of `register_table_commands` pass their
// availability check. These commands find their table from a point on a page, not from the caret,
// so they don't depend on where the caret is.
void register_table_drawing_commands(std::vector<CommandSpec>& out) {
  out.push_back(
      {"table.draw", "Draw Table", "Insert › Tables", "",
       R"~({"page": n, "x0": pt, "y0": pt, "x1": pt, "y1": pt, "story"?: StoryRef} (a pen stroke in page points, 0-based page: a rectangle at least 12 pt each way outside any table inserts a one-cell table of that size at the paragraph under its start; a straight vertical or horizontal line inside a table splits the cells it crosses there. In the app the button turns the pen on.))~",
       nullptr, table_pen_draw, true});
  out.push_back(
      {"table.eraser", "Eraser", "Table Layout › Draw", "",
       R"~({"page": n, "x": pt, "y": pt} (removes the border between two cells within 4 pt of the point: cells that make one rectangle merge, including cells merged down the same rows; otherwise the border is hidden along the whole edge. In the app the button turns the eraser on.))~",
       nullptr, table_pen_erase, true});
  out.push_back(
      {"table.resizeDrag", "Resize Table by Dragging", "Table Layout › Cell Size", "",
       R"~({"page": n, "x": pt, "y": pt, "toX": pt, "toY": pt, "shift"?: bool, "ctrl"?: bool, "reach"?: pt} (a mouse drag in page points, 0-based page, starting on a table border or the resize handle: a column border moves (the column to its right gives or takes the difference, so the table keeps its width; with ctrl the columns right of it share it in proportion; with shift, or on the table's right edge, only the column left of it changes); the table's left edge moves a left-aligned table's indent, the first column making up the difference (a centred or right-aligned table keeps its alignment: only the first column changes); with cells of the table selected, a border of theirs moves only in their rows; a row's bottom border sets that row's height; the handle just outside the bottom-right corner scales every column and the rows on that page. `reach` (default 3) is how near the start has to be.))~",
       nullptr, table_resize_drag, true});
}

}  // namespace tavix::word
