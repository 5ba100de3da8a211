// The table click records: fitting a column to its contents by
// double-clicking its right border.
#include <algorithm>
#include <cmath>

#include "word/engine/command.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/table_geometry.h"

namespace tavix::word {

float column_fit_right_limit(const std::vector<layout::LayoutPage>& pages, const Document& doc, std::uint64_t page,
                             const TablePageGeometry& g) {
  if (page >= pages.size()) return g.edges.empty() ? 0 : g.edges.back();
  float limit = pages[page].body.x + pages[page].body.width;
  const auto outer = path_enclosing_cell(g.path.size() > 1 ? IndexPath(g.path.begin(), g.path.end() - 1) : IndexPath{});
  if (g.path.size() < 4 || !outer) return limit;
  const Table* t = doc.table_at_path(g.story, outer->table);
  if (!t) return limit;
  IndexPath cell_path = outer->table;
  cell_path.push_back(outer->row);
  cell_path.push_back(outer->cell);
  for (const layout::LayoutBlock& b : pages[page].items) {
    const auto* cell = b.as<layout::CellItem>();
    if (!cell || !(cell->story == g.story) || !(cell->path == cell_path)) continue;
    const layout::CellMargins m = layout::cell_margins_at(doc, *t, outer->row, outer->cell);
    const float margin = t->props.bidi_visual ? m[1] : m[3];
    limit = std::min(limit, cell->rect.x + cell->rect.width - margin);
    break;
  }
  return limit;
}

namespace {

CommandResult table_fit_column(Session& s, const JsonValue& args) {
  auto page = tables_cmd::pointer_page_arg(args);
  if (!page) return std::unexpected(page.error());
  auto x = tables_cmd::pointer_point_arg(args, "x");
  if (!x) return std::unexpected(x.error());
  auto y = tables_cmd::pointer_point_arg(args, "y");
  if (!y) return std::unexpected(y.error());
  const float reach = arg_points(args, "reach").value_or(3.0f);
  auto layout = s.layout();
  const auto hit = table_border_hit(*layout, s.document, *page, *x, *y, reach);
  if (!hit || hit->kind != TableHitKind::ColumnBorder) {
    return std::unexpected(SessionError::failed("there's no column border there"));
  }
  const Table* t = s.document.table_at_path(hit->geometry.story, hit->geometry.path);
  if (!t) return std::unexpected(SessionError::failed("there's no table there"));
  if (hit->index == 0) return std::unexpected(SessionError::failed("there's no column left of that border"));
  const auto content = layout::measure_table_columns(s.document, *t);
  const std::size_t column = static_cast<std::size_t>(hit->index - 1);
  if (column >= content.size()) return std::unexpected(SessionError::failed("there's no such column"));
  const auto widths = hit->geometry.column_widths();
  const float w = column < widths.size() ? widths[column] : 0;
  const float limit = column_fit_right_limit(layout->pages, s.document, *page, hit->geometry);
  const float last = hit->geometry.edges.empty() ? 0 : hit->geometry.edges.back();
  const float room = w + std::max(limit - last, 0.0f);
  const float target = std::min(content[column].max, std::max(room, content[column].min));
  const TableDragPlan plan = plan_table_drag(*hit, *t, ResizeMode::ThisColumn, target - w, 0);
  if (!plan.grid_widths) return s.selection_value();
  auto mut = s.document.table_at_or_err(hit->geometry.story, hit->geometry.path);
  if (!mut) return std::unexpected(SessionError::from_edit(mut.error()));
  set_column_widths(**mut, *plan.grid_widths);
  if (auto r = touch_table_at_hit(s, *hit); !r) return std::unexpected(r.error());
  return s.selection_value();
}

}  // namespace

void register_table_click_commands(std::vector<CommandSpec>& out) {
  out.push_back(
      {"table.fitColumn", "AutoFit Column by Double-Clicking", "Table Layout › Cell Size", "",
       R"~({"page": n, "x": pt, "y": pt, "reach"?: pt} (a double-click on a column border: the column left of it fits its contents and the columns right of it keep their widths, moving with the border, so the table narrows or widens (up to the right margin), as in Word))~",
       nullptr, table_fit_column, true});
}

}  // namespace tavix::word
