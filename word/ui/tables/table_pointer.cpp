/*
 * Carries the drag of a table line from the press to the command that applies it. The drag lives
 * in editor.table_border_drag, started by a press on the page or on a ruler marker, and
 * table_pointer_input updates it each frame until a release or Escape ends it. Meanwhile the
 * document stays as it is: the preview is computed from the stored drag and painted over the page.
 * Positions are kept in page points and scaled by table_page_scale when a screen length is needed.
 */
#include "word/ui/tables/table_pointer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/tables/detail/table_resize_math.h"
#include "word/ui/editor.h"
#include "word/ui/tables/table_view.h"

namespace tavix::word::ui {

namespace {

// The switch has no default, so a compiler can warn about a kind added later; the arrow covers
// values outside it.
PointerShape shape_of(tavix::word::TableHitKind kind) {
  switch (kind) {
    case tavix::word::TableHitKind::ColumnBorder: return PointerShape::resize_columns;
    case tavix::word::TableHitKind::RowBorder: return PointerShape::resize_rows;
    case tavix::word::TableHitKind::ResizeHandle: return PointerShape::resize_corner;
  }
  return PointerShape::arrow;
}

// Ctrl wins. Otherwise Shift and a ruler start cancel each other: on the page Shift gives
// ThisColumn, from the ruler its absence does. The arguments sent at the release follow the same
// rule, and the two must change together or the preview will differ from the result.
tavix::word::ResizeMode drag_mode(const TableBorderDrag& d) {
  if (d.ctrl) return tavix::word::ResizeMode::Proportional;
  return d.shift != d.from_ruler ? tavix::word::ResizeMode::ThisColumn : tavix::word::ResizeMode::NextColumn;
}

}  // namespace

bool table_escape_pressed(const CanvasFrame& frame) {
  for (const KeyEvent& e : frame.keys)
    if (const auto* k = std::get_if<KeyPress>(&e); k != nullptr && k->pressed && k->key == Key::Escape) return true;
  return false;
}

// A box whose page isn't in the layout still gets a point, worked out with a page width of 0.
std::optional<std::pair<float, float>> table_page_point(std::span<const Box> pages,
                                                       const tavix::word::DocumentLayout& layout, std::size_t i,
                                                       float zoom, float x, float y) {
  if (i >= pages.size()) return std::nullopt;
  const float width = i < layout.pages.size() ? layout.pages[i].width : 0;
  const PagePoint at = to_page_point(pages[i], width, zoom, i, x, y);
  return std::pair{at.x, at.y};
}

void table_drag_follow(std::pair<float, float>& current, const PointerFrame& pointer, std::span<const Box> pages,
                       const tavix::word::DocumentLayout& layout, std::size_t i, float zoom) {
  if (pointer.pos)
    if (auto at = table_page_point(pages, layout, i, zoom, pointer.pos->first, pointer.pos->second)) current = *at;
}

// One direction is enough: (0.1, 0.5) is a move, (0.4, 0.4) still a click, though its diagonal is
// longer than half a point.
bool table_drag_moved(std::pair<float, float> from, std::pair<float, float> to) {
  return std::fabs(to.first - from.first) >= 0.5f || std::fabs(to.second - from.second) >= 0.5f;
}

std::optional<TablePointerAt> table_pointer_at(std::span<const Box> pages, const tavix::word::DocumentLayout& layout,
                                              float zoom, std::pair<float, float> screen) {
  const auto at = locate_in_boxes(pages, page_sizes(layout), zoom, screen.first, screen.second);
  if (!at || at->page >= layout.pages.size()) return std::nullopt;
  // The reach shrinks as the page grows, to stay the same on screen: at scale 2 it is 2 page
  // points.
  return TablePointerAt{at->page, {at->x, at->y}, 4 / table_page_scale(pages, layout, at->page, zoom)};
}

// The box's real width comes first: 900 pixels over 600 points gives 1.5, whatever `zoom` says.
// The result is finite and above zero in each case, so callers can divide by it.
float table_page_scale(std::span<const Box> pages, const tavix::word::DocumentLayout& layout, std::size_t i,
                       float zoom) {
  if (i < pages.size() && i < layout.pages.size() && layout.pages[i].width > 0) {
    const float s = pages[i].width() / layout.pages[i].width;
    if (std::isfinite(s) && s > 0) return s;
  }
  return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0f;
}

// A stored border drag counts as busy, so neither the page nor the ruler can start a second one
// over it.
bool table_pointer_free(const Editor& editor) {
  const Canvas& c = editor.canvas;
  return !editor.table_border_drag && !c.selecting && !c.unit_drag && !c.column_drag &&
         c.table_pen == TablePen::off && !editor.dialog &&
         editor.session->view().draw.mode.tool == tavix::word::DrawTool::Select;
}

bool table_border_drag_allowed(const Editor& editor) { return table_pointer_free(editor) && !editor.table_drag; }

// The path alone doesn't identify the table: the story must match too, as paths are compared
// within one story.
std::optional<tavix::word::TablePageGeometry> caret_table_on_page(const Editor& editor,
                                                                  const tavix::word::DocumentLayout& layout,
                                                                  std::uint64_t page) {
  const Pos& caret = editor.session->selection().focus;
  const auto cell = tavix::word::path_enclosing_cell(caret.path);
  if (!cell || page >= layout.pages.size()) return std::nullopt;
  for (auto& g : tavix::word::tables_on_page(layout, editor.session->document(), page))
    if (g.path == cell->table && g.story == caret.story) return std::move(g);
  return std::nullopt;
}

// Merged cells can leave a column line out of some rows, so each line is looked up row by row and
// marked halfway down the first that has it: a row from 100 to 120 gives y 110. The line really
// passes there, so start_ruler_border_drag can find it at that point. A line that no row on the
// page has gets no marker.
std::vector<ColumnMarker> table_column_markers(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                               std::uint64_t page) {
  std::vector<ColumnMarker> out;
  const auto g = caret_table_on_page(editor, layout, page);
  if (!g) return out;
  for (std::uint64_t k = 0; k < g->edges.size(); ++k) {
    for (const auto& row : g->rows) {
      if (std::find(row.boundaries.begin(), row.boundaries.end(), k) == row.boundaries.end()) continue;
      out.push_back({k, g->edges[k], (row.top + row.bottom) / 2});
      break;
    }
  }
  return out;
}

std::optional<std::pair<float, float>> start_ruler_border_drag(Editor& editor,
                                                               const tavix::word::DocumentLayout& layout,
                                                               std::uint64_t page, float x, float y) {
  if (!table_border_drag_allowed(editor)) return std::nullopt;
  // A reach of 1 point is enough, since a marker's point lies on the line itself.
  auto hit = tavix::word::table_border_hit(layout, editor.session->document(), page, x, y, 1);
  if (!hit) return std::nullopt;
  editor.table_border_drag = TableBorderDrag{std::move(*hit), page, {x, y}, {x, y}, true};
  return std::pair{x, y};
}

// A drag in progress is handled first and takes the pointer, even outside the canvas. Without one,
// the frame is tested for a line under the pointer and a press on it.
bool table_pointer_input(Editor& editor, const CanvasFrame& frame, std::span<const Box> pages,
                         const tavix::word::DocumentLayout& layout, float zoom, PointerShape& shape) {
  const PointerFrame& p = frame.pointer;
  // Taken out of the editor at once, so each way out ends the drag except the one that puts it
  // back while the button is down. The commands below therefore run with no border drag stored.
  std::optional<TableBorderDrag> drag = std::exchange(editor.table_border_drag, std::nullopt);
  if (drag) {
    shape = shape_of(drag->hit.kind);
    table_drag_follow(drag->current, p, pages, layout, drag->page, zoom);
    // Read anew in each frame, so pressing or letting go of a key in mid-drag changes the preview
    // at once.
    drag->ctrl = p.mods.primary || p.mods.ctrl;
    drag->shift = p.mods.shift;
    // Comes before the button test, so Escape drops the drag even while the button is held, and no
    // command runs.
    if (table_escape_pressed(frame)) return true;
    if (p.down) {
      editor.table_border_drag = std::move(drag);
      return true;
    }
    const float s = table_page_scale(pages, layout, drag->page, zoom);
    // The command gets the press point and a reach, not the stored hit, so it has to find the line
    // again from these.
    JsonValue args{{"page", drag->page}, {"x", drag->start.first}, {"y", drag->start.second}, {"reach", 4 / s}};
    const bool moved = table_drag_moved(drag->start, drag->current);
    std::optional<CommandAnswer> answer;
    editor.canvas.table_drag_active = true;
    // A release without movement resizes nothing. Only a double click on a column line does
    // something, and any other click leaves `answer` empty.
    if (!moved) {
      if (p.click_count == 2 && drag->hit.kind == tavix::word::TableHitKind::ColumnBorder)
        answer = editor.run_command("table.fitColumn", args);
    } else {
      const bool ctrl = p.mods.primary || p.mods.ctrl;
      args["toX"] = drag->current.first;
      args["toY"] = drag->current.second;
      args["ctrl"] = ctrl;
      // Sent already resolved, not as the key's state: a ruler drag without Shift sends true, one
      // with Shift sends false, and Ctrl makes it false in both.
      args["shift"] = !ctrl && (p.mods.shift != drag->from_ruler);
      answer = editor.run_command("table.resizeDrag", args);
    }
    editor.canvas.table_drag_active = false;
    if (answer && !*answer) editor.set_status_owned(answer->error());
    return true;
  }
  // These limits apply to a new drag only; one already begun has been handled above.
  if (!p.pos || !p.hovered || !frame.rect.contains(p.pos->first, p.pos->second) || !table_border_drag_allowed(editor))
    return false;
  const auto under = table_pointer_at(pages, layout, zoom, *p.pos);
  if (!under) return false;
  auto hit = tavix::word::table_border_hit(layout, editor.session->document(), under->page, under->at.first,
                                           under->at.second, under->reach);
  if (!hit) return false;
  shape = shape_of(hit->kind);
  // Hovering changes the pointer's shape but doesn't take the pointer, so other handlers still see
  // the frame.
  if (!p.pressed) return false;
  // A column line pressed beside selected cells moves in those cells only.
  tavix::word::limit_hit_to_selection(*hit, *editor.session, under->at.second);
  editor.table_border_drag = TableBorderDrag{std::move(*hit), under->page, under->at, under->at, false};
  return true;
}

float table_border_at(const tavix::word::TablePageGeometry& table, std::span<const float> shown, float x) {
  // Borders are matched by index, so unequal counts would read the wrong entry or go past the end.
  // With borders at 72, 172 and 272 shown at 72, 190 and 272, an x of 172.3 gives 190.
  if (shown.size() != table.edges.size()) return x;
  for (std::size_t k = 0; k < table.edges.size(); ++k)
    if (std::fabs(table.edges[k] - x) <= 0.5f) return shown[k];
  return x;
}

// Copies the hit's geometry into the form compute_table_resize takes, then turns the sizes it
// returns into line positions. Nothing in the editor or the document changes, so it can run in
// each frame.
TablePreviewLines previewed_table_lines(const TableBorderDrag& drag) {
  const auto& g = drag.hit.geometry;
  TableDragGeometry geometry;
  geometry.borders = g.edges;
  for (const auto& row : g.rows) geometry.rows.push_back({row.row, row.top, row.bottom});
  switch (drag.hit.kind) {
    case tavix::word::TableHitKind::ColumnBorder: geometry.part = TableDragGeometry::Part::ColumnBorder; break;
    case tavix::word::TableHitKind::RowBorder: geometry.part = TableDragGeometry::Part::RowBottom; break;
    case tavix::word::TableHitKind::ResizeHandle: geometry.part = TableDragGeometry::Part::Corner; break;
  }
  geometry.index = drag.hit.index;
  // A line moved in the selected cells only: those rows keep cells of their own.
  for (const auto& limited : g.limited_rows) {
    // Boundaries index g.edges, so a row with one out of range is left out before its widths are
    // read.
    if (limited.boundaries.empty() ||
        std::any_of(limited.boundaries.begin(), limited.boundaries.end(), [&](std::uint64_t b) { return b >= g.edges.size(); }))
      continue;
    // Widths are the gaps between neighbouring boundaries: with edges 72, 172, 272 and 372,
    // boundaries 0, 2 and 3 give 200 and 100.
    TableDragOwnCells own{limited.row, {}};
    for (std::size_t k = 1; k < limited.boundaries.size(); ++k)
      own.widths.push_back(g.edges[limited.boundaries[k]] - g.edges[limited.boundaries[k - 1]]);
    geometry.own_cells.push_back(std::move(own));
  }
  // The movement is measured from the press, not from the last frame, so repeated previews don't
  // add up.
  const TableResize r = compute_table_resize(geometry, drag_mode(drag), drag.current.first - drag.start.first,
                                             drag.current.second - drag.start.second);
  const tavix::word::TableDragPlan plan{r.row_heights, r.row_cell_widths, r.column_widths, r.indent_shift};
  TablePreviewLines out;
  // One entry per grid edge in the same order, as table_border_at needs to match them by index.
  for (std::uint64_t k = 0; k < g.edges.size(); ++k) out.edges.push_back(tavix::word::border_x_in_row(g, plan, false, 0, k));
  // Filled in the order of g.rows, so entry i belongs between lines i and i + 1. Left empty
  // without limited rows, which tells the painter to draw full-height lines.
  if (!g.limited_rows.empty())
    for (const auto& band : g.rows) {
      std::vector<float> xs;
      for (std::uint64_t b : band.boundaries) xs.push_back(tavix::word::border_x_in_row(g, plan, true, band.row, b));
      out.band_edges.push_back(std::move(xs));
    }
  // Row lines from the new heights.
  float y = g.rows.empty() ? 0 : g.rows.front().top;
  // Pushed even without rows, so `lines` is never empty and the painter can take its front and
  // back.
  out.lines.push_back(y);
  for (const auto& row : g.rows) {
    float height = row.bottom - row.top;
    for (const auto& [id, h] : r.row_heights)
      if (id == row.row) height = h;
    // Heights add up from the top, so a taller row pushes those below it down: from 100, rows of
    // 20 and 30 with the first dragged to 35 give lines at 100, 135 and 165.
    out.lines.push_back(y += height);
  }
  return out;
}

void paint_table_pointer(const Editor& editor, Painter& painter, std::span<const Box> pages,
                         const tavix::word::DocumentLayout& layout, float zoom) {
  const auto& drag = editor.table_border_drag;
  // The page may have gone since the drag began; its box is needed to place the lines.
  if (!drag || drag->page >= pages.size()) return;
  const TablePreviewLines preview = previewed_table_lines(*drag);
  const std::vector<float>& edges = preview.edges;
  const std::vector<float>& lines = preview.lines;
  const Box& b = pages[drag->page];
  const float s = table_page_scale(pages, layout, drag->page, zoom);
  const ImU32 colour = IM_COL32(0x3B, 0x5B, 0xDB, 0xFF);
  const float top = b.y0 + lines.front() * s, bottom = b.y0 + lines.back() * s;
  // Without column edges both ends fall on the page's left side, and the row lines have no length.
  const float left = edges.empty() ? b.x0 : b.x0 + edges.front() * s;
  const float right = edges.empty() ? b.x0 : b.x0 + edges.back() * s;
  if (preview.band_edges.empty()) {
    for (float x : edges) painter.line(ImVec2(b.x0 + x * s, top), ImVec2(b.x0 + x * s, bottom), colour, 1);
  } else {
    // Each row's own cell lines, between its lines as previewed.
    for (std::size_t i = 0; i < preview.band_edges.size() && i + 1 < lines.size(); ++i)
      for (float x : preview.band_edges[i])
        painter.line(ImVec2(b.x0 + x * s, b.y0 + lines[i] * s), ImVec2(b.x0 + x * s, b.y0 + lines[i + 1] * s), colour, 1);
  }
  // Row lines run the table's full width, also when the column lines differ from row to row.
  for (float ly : lines) painter.line(ImVec2(left, b.y0 + ly * s), ImVec2(right, b.y0 + ly * s), colour, 1);
}

}  // namespace tavix::word::ui
