/*
 * Handles the mouse on tables in the page and paints the feedback for it, the selection's boxes
 * and the table marks on the rulers. table_mouse_input turns a press into a TableDrag held in the
 * editor, and later frames follow it and run table commands until the button is released.
 * paint_table_feedback reads that same drag, or looks up what is under the pointer when there is
 * none. The ruler functions depend on a separate state, the editor's border drag, and count it
 * only when it belongs to the caret's table on the page being drawn.
 */
#include "word/ui/tables/table_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "word/doc/numbers_in_text.h"
#include "word/engine/table_pen.h"
#include "word/geom/length.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/dashes.h"
#include "word/ui/tables/table_pointer.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/objects/object_view.h"

namespace tavix::word::ui {

using tavix::word::TableClick;
using tavix::word::TableClickKind;

namespace {

constexpr ImU32 kWhite = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
constexpr ImU32 kBlack = IM_COL32(0x00, 0x00, 0x00, 0xFF);
constexpr ImU32 kDarkGrey = IM_COL32(0x33, 0x33, 0x33, 0xFF);

struct FeedbackColours {
  ImU32 text, text_secondary, accent;
};

FeedbackColours feedback_colours(bool dark) {
  if (dark) return {IM_COL32(0xEE, 0xEE, 0xEE, 0xFF), IM_COL32(0xC8, 0xC8, 0xC8, 0xFF), IM_COL32(0x7A, 0x93, 0xF0, 0xFF)};
  return {IM_COL32(0x24, 0x24, 0x24, 0xFF), IM_COL32(0x61, 0x61, 0x61, 0xFF), IM_COL32(0x3B, 0x5B, 0xDB, 0xFF)};
}

PointerShape shape_of(TableClickKind kind) {
  switch (kind) {
    case TableClickKind::MoveHandle: return PointerShape::move;
    case TableClickKind::RowInsertButton:
    case TableClickKind::ColumnInsertButton: return PointerShape::arrow;
    default: return PointerShape::hidden;  // the page draws an arrow instead
  }
}

// The areas where a press selects at once and a held drag extends the selection. The insert
// buttons act on the press alone, and the move handle waits for the release.
bool is_selection_area(TableClickKind kind) {
  return kind == TableClickKind::ColumnArea || kind == TableClickKind::RowArea || kind == TableClickKind::CellArea;
}

// Runs one of the click commands; scrolling to the caret stays off. A
// failure goes to the status line unless `quiet`.
void run_table_command(Editor& editor, std::string_view id, JsonValue args, bool quiet = false) {
  // The flag must be set for the whole of the command and cleared straight after it, or later
  // commands that have nothing to do with the table would run under it too.
  editor.canvas.table_drag_active = true;
  const CommandAnswer answer = editor.run_command(id, std::move(args));
  editor.canvas.table_drag_active = false;
  if (!answer && !quiet) editor.set_status_owned(answer.error());
}

// The point is in page points, and reach goes along so that the command can search with the same
// tolerance that the pointer test used here.
JsonValue press_args(const TableDrag& d) {
  return JsonValue{{"page", d.page}, {"x", d.press.first}, {"y", d.press.second}, {"reach", d.reach}};
}

// Sends the original press together with the current point, so each command describes the whole
// gesture and does not build on the one before.
JsonValue drag_args(const TableDrag& d) {
  JsonValue args = press_args(d);
  args["toX"] = d.current.first;
  args["toY"] = d.current.second;
  return args;
}

// Maps page points to the screen: with the page's left edge at 40 and a scale of 1.5, x = 100
// lands at 190.
ImVec2 on_screen(const Box& page, float s, float x, float y) { return ImVec2(page.x0 + x * s, page.y0 + y * s); }
ImVec2 on_screen(const Box& page, float s, std::pair<float, float> p) { return on_screen(page, s, p.first, p.second); }

// A closed path of 1-wide dashes 3 long with gaps of 3, the dash pattern
// running on round the corners.
void dashed_outline(Painter& painter, std::span<const ImVec2> corners, ImU32 colour) {
  // front() on an empty span is undefined, so this guard has to come before the path is closed
  // with its first corner.
  if (corners.empty()) return;
  std::vector<ImVec2> path(corners.begin(), corners.end());
  path.push_back(corners.front());
  for (const auto& [a, b] : dashes_along(path, 3, 3)) painter.line(a, b, colour, 1);
}

}  // namespace

bool table_mouse_allowed(const Editor& editor) { return table_pointer_free(editor) && !editor.object_drag; }

bool table_mouse_input(Editor& editor, const CanvasFrame& frame, std::span<const Box> pages,
                       const tavix::word::DocumentLayout& layout, float zoom, PointerShape& shape) {
  const PointerFrame& p = frame.pointer;
  // The drag is taken out of the editor first, so every return below ends the gesture unless it
  // puts the drag back. That is why the branches for a held button move it back before they
  // return.
  std::optional<TableDrag> drag = std::exchange(editor.table_drag, std::nullopt);
  if (drag) {
    shape = shape_of(drag->hit.kind);
    table_drag_follow(drag->current, p, pages, layout, drag->page, zoom);
    if (drag->hit.kind != TableClickKind::MoveHandle) {
      if (p.down) {
        // A held pointer that has not moved sends nothing. last_sent starts at the press point,
        // which the press itself has already selected. Failures stay quiet here because the
        // command can run on every frame of the drag.
        if (drag->current != drag->last_sent) {
          drag->last_sent = drag->current;
          run_table_command(editor, "table.selectAt", drag_args(*drag), true);
        }
        editor.table_drag = std::move(drag);
        return true;
      }
      // A double click on a cell's strip selects its row.
      if (drag->hit.kind == TableClickKind::CellArea && p.released && p.click_count == 2)
        run_table_command(editor, "table.selectRow", JsonValue::object());
      return true;
    }
    // Returning without storing the drag again cancels the move, and no command has run yet that
    // would need undoing. The frame still counts as taken.
    if (table_escape_pressed(frame)) return true;
    if (p.down) {
      editor.table_drag = std::move(drag);
      return true;
    }
    const bool moved = table_drag_moved(drag->press, drag->current);
    const auto& g = drag->hit.geometry;
    // Only a table that sits directly in the body can be moved: a path of one index, such as {4},
    // qualifies, while a nested table has a longer path and falls back to selecting.
    const bool movable = g.story.is_body() && g.path.size() == 1;
    // A click on the handle (or a table that can't move) selects the table.
    run_table_command(editor, moved && movable ? "table.moveDrag" : "table.selectAt", drag_args(*drag));
    return true;
  }
  if (!table_mouse_allowed(editor) || !p.pos || !p.hovered || !frame.rect.contains(p.pos->first, p.pos->second))
    return false;
  const auto under = table_pointer_at(pages, layout, zoom, *p.pos);
  if (!under) return false;
  auto hit = tavix::word::find_table_click(layout, editor.session->document(), editor.session->selection().focus.story,
                                           under->page, under->at.first, under->at.second, under->reach);
  if (!hit) return false;
  // Hovering sets the pointer shape but does not take the pointer: without a press the function
  // returns false, so the caller sees the frame as free.
  shape = shape_of(hit->kind);
  if (!p.pressed) return false;
  editor.canvas.has_focus = true;
  editor.canvas.menu_open = false;
  // Press, current and last sent point all start out equal, so a release without movement reads as
  // a click. hit is moved from here, and the code below must use d.hit.
  TableDrag d{std::move(*hit), under->page, under->at, under->at, under->at, under->reach};
  // An insert happens on the press and stores no drag, so holding the button down cannot insert a
  // second row or column.
  if (d.hit.kind == TableClickKind::RowInsertButton || d.hit.kind == TableClickKind::ColumnInsertButton) {
    run_table_command(editor, "table.insertAt", press_args(d));
    return true;
  }
  if (is_selection_area(d.hit.kind)) run_table_command(editor, "table.selectAt", press_args(d));
  editor.table_drag = std::move(d);
  return true;
}

// The sizes follow the width of r: a handle 20 wide has arms of 6.8 and arrow heads of 3.4. The
// border is inset by half a pixel so that its stroke of 1 stays inside r.
void paint_table_move_handle(Painter& painter, const Rect& r, ImU32 line, ImU32 border) {
  painter.fill_rect(r, kWhite, 1);
  painter.stroke_rect(Rect{ImVec2(r.min.x + 0.5f, r.min.y + 0.5f), ImVec2(r.max.x - 0.5f, r.max.y - 0.5f)}, border, 1, 1);
  const ImVec2 c((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  const float arm = 0.34f * (r.max.x - r.min.x), head = 0.5f * arm;
  painter.line(ImVec2(c.x - arm, c.y), ImVec2(c.x + arm, c.y), line, 1);
  painter.line(ImVec2(c.x, c.y - arm), ImVec2(c.x, c.y + arm), line, 1);
  // One head at each end: (direction x, direction y).
  const std::pair<float, float> ends[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& [dx, dy] : ends) {
    const ImVec2 tip(c.x + dx * arm, c.y + dy * arm);
    const ImVec2 base(tip.x - dx * head, tip.y - dy * head);
    // The base corners lie at right angles to the arm: for the direction (1, 0) they are head
    // above and head below the base point. One formula thus serves all four ends.
    const ImVec2 tri[3] = {tip, ImVec2(base.x - dy * head, base.y + dx * head), ImVec2(base.x + dy * head, base.y - dx * head)};
    painter.fill_polygon(tri, line);
  }
}

// Draws the stem and the border line first, because the white disc has to cover the stretch of
// stem inside it before the plus is drawn on top.
void paint_table_insert_button(Painter& painter, ImU32 colour, ImVec2 centre, ImVec2 from, ImVec2 to, float scale) {
  painter.line(centre, from, colour, 1);
  painter.line(from, to, colour, 2);
  // The radius follows the zoom within limits: scale 1 gives 4.5, scale 0.5 would give 2.25 and is
  // raised to 4, and scale 3 would give 13.5 and is cut to 12.
  const float r = std::clamp(4.5f * scale, 4.0f, 12.0f);
  constexpr int kSides = 24;
  ImVec2 circle[kSides];
  for (int k = 0; k < kSides; ++k) {
    const float a = 2 * std::numbers::pi_v<float> * float(k) / kSides;
    circle[k] = ImVec2(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
  }
  painter.fill_polygon(circle, kWhite);
  for (int k = 0; k < kSides; ++k) painter.line(circle[k], circle[(k + 1) % kSides], colour, 1);
  painter.line(ImVec2(centre.x - 0.55f * r, centre.y), ImVec2(centre.x + 0.55f * r, centre.y), colour, 1.5f);
  painter.line(ImVec2(centre.x, centre.y - 0.55f * r), ImVec2(centre.x, centre.y + 0.55f * r), colour, 1.5f);
}

void paint_table_select_arrow(Painter& painter, TableClickKind kind, bool dark, ImVec2 tip) {
  // The arrow is modelled pointing up with its tip at the origin. Half a turn makes it point down
  // into a column, and an eighth of a turn makes it point up and to the right, towards a row or
  // cell.
  const float theta = kind == TableClickKind::ColumnArea ? std::numbers::pi_v<float> : std::numbers::pi_v<float> / 4;
  const float cs = std::cos(theta), sn = std::sin(theta);
  // Rotates about the tip, which stays exactly on the pointer. With the half turn, the shaft end
  // at v = 13 lands 13 pixels above the tip.
  auto at = [&](float u, float v) { return ImVec2(tip.x + u * cs - v * sn, tip.y + u * sn + v * cs); };
  ImU32 fill = kWhite, outline = kBlack;
  if (kind == TableClickKind::ColumnArea || kind == TableClickKind::CellArea) {
    fill = dark ? kWhite : kBlack;
    outline = dark ? kDarkGrey : kWhite;
  }
  const ImVec2 head[3] = {at(0, 0), at(5.5f, 6.5f), at(-5.5f, 6.5f)};
  const ImVec2 shaft[4] = {at(2, 6.5f), at(2, 13), at(-2, 13), at(-2, 6.5f)};
  painter.fill_polygon(head, fill);
  painter.fill_polygon(shaft, fill);
  // The outline is traced once around head and shaft together, so no line crosses the arrow where
  // the two filled pieces meet.
  const ImVec2 edge[7] = {at(0, 0), at(5.5f, 6.5f), at(2, 6.5f), at(2, 13), at(-2, 13), at(-2, 6.5f), at(-5.5f, 6.5f)};
  for (int k = 0; k < 7; ++k) painter.line(edge[k], edge[(k + 1) % 7], outline, 1);
}

void paint_table_feedback(const Editor& editor, Painter& painter, std::span<const Box> pages,
                          const tavix::word::DocumentLayout& layout, float zoom, const PointerFrame& pointer) {
  const bool dark = editor.session->view().dark_mode;
  const FeedbackColours colours = feedback_colours(dark);
  if (const auto& drag = editor.table_drag) {
    // The arrow keeps the kind it had at the press, even when the pointer has since moved over
    // another area or off the table.
    if (drag->hit.kind != TableClickKind::MoveHandle) {
      if (pointer.pos) paint_table_select_arrow(painter, drag->hit.kind, dark, ImVec2(pointer.pos->first, pointer.pos->second));
      return;
    }
    // The layout may have fewer pages than when the drag began, so the index is checked before it
    // is used on pages.
    if (drag->page >= pages.size()) return;
    const float s = table_page_scale(pages, layout, drag->page, zoom);
    const auto& g = drag->hit.geometry;
    // The target is worked out from the distance dragged since the press, not from the pointer
    // itself, so the place where the handle was grabbed does not matter.
    const auto [tx, ty] = tavix::word::table_drag_target(layout.pages, drag->page, g, drag->current.first - drag->press.first,
                                                         drag->current.second - drag->press.second);
    const float w = g.edges.empty() ? 0 : g.edges.back() - g.edges.front(), h = g.bottom() - g.top();
    const ImVec2 a = on_screen(pages[drag->page], s, tx, ty), b = on_screen(pages[drag->page], s, tx + w, ty + h);
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const ImVec2 corners[4] = {ImVec2(x0, y0), ImVec2(x1, y0), ImVec2(x1, y1), ImVec2(x0, y1)};
    dashed_outline(painter, corners, colours.text);
    return;
  }
  if (!table_mouse_allowed(editor) || !pointer.pos || !pointer.hovered) return;
  const auto under = table_pointer_at(pages, layout, zoom, *pointer.pos);
  if (!under) return;
  const std::size_t i = under->page;
  const auto [x, y] = under->at;
  const float s = table_page_scale(pages, layout, i, zoom), reach = under->reach;
  const Box& page = pages[i];
  const auto& doc = editor.session->document();
  const auto story = editor.session->selection().focus.story;
  // The handle shows whenever a table is under the pointer, even if no click area is. The second
  // lookup below then decides between the insert button and the arrow, and adds nothing when the
  // pointer is on the handle itself.
  if (const auto g = tavix::word::table_under_pointer(layout, doc, story, i, x, y, reach)) {
    const tavix::word::TableRect h = g->move_handle_rect();
    paint_table_move_handle(painter, Rect{on_screen(page, s, h.x, h.y), on_screen(page, s, h.x + h.width, h.y + h.height)},
                            colours.text, colours.text_secondary);
  }
  const auto hit = tavix::word::find_table_click(layout, doc, story, i, x, y, reach);
  if (!hit) return;
  if (const auto line = hit->insert_indicator()) {
    paint_table_insert_button(painter, colours.accent, on_screen(page, s, line->button), on_screen(page, s, line->from),
                              on_screen(page, s, line->to), s);
  } else if (hit->kind != TableClickKind::MoveHandle) {
    paint_table_select_arrow(painter, hit->kind, dark, ImVec2(pointer.pos->first, pointer.pos->second));
  }
}

std::vector<tavix::word::HighlightRect> selection_paint_rects(const tavix::word::Session& session,
                                                              const tavix::word::DocumentLayout& layout) {
  if (session.selection().collapsed()) return {};
  const auto& rect = session.cell_rect();
  // The stored cell rectangle counts only while its anchor and focus still equal the selection's.
  // Once the selection has changed by other means the rectangle is out of date, and the ordinary
  // highlight is used.
  if (rect && rect->anchor == session.selection().anchor && rect->focus == session.selection().focus) {
    // A cell rectangle: the boxes of the cells its ranges lie in.
    const std::size_t depth = rect->table_path.size();
    std::set<std::pair<std::uint32_t, std::uint32_t>> cells;
    for (const auto& range : rect->ranges) {
      const IndexPath& p = range.first.path;
      // A path inside a cell is the table's path, then row, cell and at least one index more. For
      // the table {4}, the path {4, 2, 0, 1} has the required 4 entries and gives row 2, cell 0.
      // The size test must come first, as it keeps std::equal and the two lookups in range.
      if (p.size() >= depth + 3 && std::equal(rect->table_path.begin(), rect->table_path.end(), p.begin()))
        cells.emplace(p[depth], p[depth + 1]);
    }
    std::vector<tavix::word::HighlightRect> out;
    // Every page is searched, since a table can run over several of them. The set holds each cell
    // once, however many ranges lie in it.
    for (std::uint64_t page = 0; page < layout.pages.size(); ++page)
      for (const auto& box : tavix::word::page_table_cells(layout, session.document(), page))
        if (box.story == rect->story && box.table == rect->table_path && cells.contains({box.row, box.cell}))
          out.push_back({page, {box.x, box.y, box.width, box.height}});
    return out;
  }
  const auto [a, b] = session.selection().ordered();
  return tavix::word::selection_highlight_rects(layout, session.document(), a, b);
}

namespace {

// The border drag under way when it belongs to the caret's table on `page`.
const TableBorderDrag* dragged_table_grid(const Editor& editor, std::uint64_t page) {
  const auto& drag = editor.table_border_drag;
  if (!drag || drag->page != page) return nullptr;
  const Pos& caret = editor.session->selection().focus;
  const auto cell = tavix::word::path_enclosing_cell(caret.path);
  if (!cell || cell->table != drag->hit.geometry.path || !(caret.story == drag->hit.geometry.story)) return nullptr;
  return &*drag;
}

std::vector<RowMarker> row_markers_of(const tavix::word::TablePageGeometry& g) {
  std::vector<RowMarker> out;
  for (const auto& row : g.rows) {
    float x = g.edges.empty() ? 0 : g.edges.front();
    // The marker's x is the middle of the row's first cell: edges {72, 172, 300} with boundaries
    // {0, 1} give 122. Rows without two usable boundaries keep the table's left edge.
    if (row.boundaries.size() >= 2 && row.boundaries[1] < g.edges.size() && row.boundaries[0] < g.edges.size())
      x = (g.edges[row.boundaries[0]] + g.edges[row.boundaries[1]]) / 2;
    out.push_back({row.row, x, row.bottom, row.bottom - row.top});
  }
  // table_ruler_marks pairs markers with preview lines by index, so they must run from top to
  // bottom.
  std::stable_sort(out.begin(), out.end(), [](const RowMarker& a, const RowMarker& b) { return a.y < b.y; });
  return out;
}

// A short measure on a plate centred at `centre`.
void measure_plate(Painter& painter, const TableRulerFrame& f, ImVec2 centre, std::string_view text) {
  const ImVec2 size = painter.text_size(text);
  const Rect plate{ImVec2(centre.x - size.x / 2 - 3, centre.y - size.y / 2 - 1),
                   ImVec2(centre.x + size.x / 2 + 3, centre.y + size.y / 2 + 1)};
  painter.fill_rect(plate, f.fill, 2);
  painter.stroke_rect(plate, f.line, 1, 2);
  painter.text(ImVec2(plate.min.x + 3, plate.min.y + 1), text, f.text);
}

std::string length_text(const Editor& editor, float points) {
  const auto language = editor.session->citation_language();
  const char separator = tavix::word::decimal_separator_for_language(
      language ? std::optional<std::string_view>(*language) : std::nullopt);
  return tavix::word::format_length_label(tavix::word::LengthUnit(editor.session->units()), separator, points);
}

bool inside(const Rect& r, std::pair<float, float> p) {
  return p.first >= r.min.x && p.first <= r.max.x && p.second >= r.min.y && p.second <= r.max.y;
}

}  // namespace

std::vector<RowMarker> table_row_markers(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                         std::uint64_t page) {
  const auto g = caret_table_on_page(editor, layout, page);
  return g ? row_markers_of(*g) : std::vector<RowMarker>{};
}

// The drag has to be on a column border of the caret's table on this page. A true result also
// means that dragged_table_grid is not null for the same page, which table_ruler_marks relies on.
bool ruler_shows_column_widths(const Editor& editor, bool alt, std::uint64_t page) {
  const TableBorderDrag* drag = dragged_table_grid(editor, page);
  return alt && drag && drag->hit.kind == tavix::word::TableHitKind::ColumnBorder;
}

std::vector<ColumnLabelSpan> column_label_spans(std::span<const std::pair<float, float>> columns,
                                                const std::function<float(float)>& border_at) {
  std::vector<ColumnLabelSpan> out;
  out.reserve(columns.size());
  for (const auto& [start, width] : columns) {
    // Both borders are mapped separately, so a column can shift and change width at once: for (72,
    // 100), places of 72 and 190 give centre 131 and extent 118.
    const float e = border_at(start), g = border_at(start + width);
    out.push_back({(e + g) / 2, g - e});
  }
  return out;
}

std::optional<std::string> table_ruler_marks(Editor& editor, Painter& painter,
                                             const tavix::word::DocumentLayout& layout, const TableRulerFrame& f) {
  std::vector<RowMarker> markers = table_row_markers(editor, layout, f.index);
  const TableBorderDrag* drag = dragged_table_grid(editor, f.index);
  const bool row_drag = drag && drag->hit.kind == tavix::word::TableHitKind::RowBorder;
  float top = 0;
  if (row_drag) {
    // The markers follow the lines where the drag would leave them.
    const TablePreviewLines preview = previewed_table_lines(*drag);
    // During a row drag the markers come from the geometry stored with the drag, the same one the
    // preview is made from, so that rows and lines match.
    markers = row_markers_of(drag->hit.geometry);
    top = preview.lines.front();
    for (std::size_t k = 0; k < markers.size() && k + 1 < preview.lines.size(); ++k) {
      markers[k].y = preview.lines[k + 1];
      markers[k].height = preview.lines[k + 1] - preview.lines[k];
    }
  }
  const float x0 = f.vband.min.x, s = f.scale;
  painter.push_clip(Rect{ImVec2(f.vband.min.x - 1, f.vband.min.y - 1), ImVec2(f.vband.max.x + 1, f.vband.max.y + 1)});
  for (const RowMarker& m : markers) {
    const float y = f.page.y0 + m.y * s;
    const Rect grip{ImVec2(x0 + 4, y - 3.5f), ImVec2(x0 + 19, y + 3.5f)};
    painter.fill_rect(grip, f.fill);
    painter.stroke_rect(grip, f.line);
    const float cx = (grip.min.x + grip.max.x) / 2;
    for (float d : {-3.f, 0.f, 3.f}) painter.line(ImVec2(cx + d, y - 1.5f), ImVec2(cx + d, y + 1.5f), f.line, 1);
  }
  // The clip ends here because the height plates are drawn to the right of the band and would
  // otherwise be cut away.
  painter.pop_clip();
  // The heights beside the markers while a row line moves, the widths
  // between the column markers while Alt is held on a column line.
  if (row_drag) {
    float above = top;
    for (const RowMarker& m : markers) {
      // The plate sits halfway between the previous line and this one. With lines at 100 and 140,
      // a page top of 20 and a scale of 2, that is 20 + 120 * 2 = 260.
      const float mid = f.page.y0 + (above + m.y) / 2 * s;
      const ImVec2 size = painter.text_size(length_text(editor, m.height));
      measure_plate(painter, f, ImVec2(f.vband.max.x + 4 + size.x / 2, mid), length_text(editor, m.height));
      above = m.y;
    }
  }
  if (ruler_shows_column_widths(editor, f.alt, f.index)) {
    // Each column's width over it, where the drag would leave its borders.
    const tavix::word::TablePageGeometry& table = drag->hit.geometry;
    // The columns are listed at their old borders, and table_border_at translates each of those
    // into the shown position, so the labels follow the drag while the geometry stays as it was.
    const std::vector<float> shown = previewed_table_lines(*drag).edges;
    std::vector<std::pair<float, float>> columns;
    for (std::size_t k = 1; k < table.edges.size(); ++k)
      columns.emplace_back(table.edges[k - 1], table.edges[k] - table.edges[k - 1]);
    painter.push_clip(Rect{ImVec2(f.hband.min.x - 1, f.hband.min.y - 1), ImVec2(f.hband.max.x + 1, f.hband.max.y + 1)});
    for (const ColumnLabelSpan& span :
         column_label_spans(columns, [&](float x) { return table_border_at(table, shown, x); }))
      measure_plate(painter, f, ImVec2(f.page.x0 + span.centre * s, (f.hband.min.y + f.hband.max.y) / 2),
                    length_text(editor, span.extent));
    painter.pop_clip();
  }
  // While a border drag is on there is neither hover text nor a new start, so a drag cannot be
  // replaced halfway.
  if (!f.at || drag) return std::nullopt;
  for (const RowMarker& m : markers) {
    const float y = f.page.y0 + m.y * s;
    // The sensitive strip spans the whole band and 4 pixels either side of the line, a little more
    // than the painted grip. Where strips overlap, the upper marker wins.
    if (!inside(Rect{ImVec2(f.vband.min.x, y - 4), ImVec2(f.vband.max.x, y + 4)}, *f.at)) continue;
    if (f.pressed && f.free) {
      (void)start_ruler_border_drag(editor, layout, f.index, m.x, m.y);
      return std::nullopt;
    }
    return std::string(tr("Table Row Height"));
  }
  return std::nullopt;
}

}  // namespace tavix::word::ui
