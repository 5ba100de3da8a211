/*
 * Turns pointer gestures into table commands while the pen or the eraser is on. A command without
 * a page sets the mode in a TablePenState. From then on table_tool_input follows the pointer frame
 * by frame and hands each finished gesture to the caller's run callback, now with a page.
 * table_tool_overlay reads the same state and changes nothing. Drag points are kept in page
 * points, so a zoom or scroll during a drag doesn't move its start; the overlay converts them back
 * to screen points.
 */
#include "word/ui/tables/table_pen.h"

#include <cmath>

#include "word/ui/canvas/canvas.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

namespace {

// The copy keeps the order of frame.boxes, so the index found serves as the page number too.
std::optional<std::size_t> table_pen_nearest(const InkFrame& frame, InkPoint p) {
  std::vector<Box> boxes;
  for (const InkPageBox& b : frame.boxes) boxes.push_back({b.left, b.top, b.right, b.bottom});
  return nearest_box(boxes, p.x, p.y);
}

// Scales a page point and adds the box's corner: x 40 at zoom 1.5 in a box starting at 100 gives
// 160. The page must be a valid index, as nothing checks it here.
InkPoint table_pen_screen(const InkFrame& frame, std::size_t page, InkPoint p) {
  const float z = ink_page_zoom(frame, page);
  return {frame.boxes[page].left + p.x * z, frame.boxes[page].top + p.y * z};
}

}  // namespace

// Arguments with a page are a finished gesture, such as table_tool_input builds, and are left to
// the engine; without one the command is a press of the mode button.
std::optional<TableToolSwitch> table_tool_command(TablePenState& state, std::string_view id, const JsonValue& args) {
  if (id != "table.draw" && id != "table.eraser") return std::nullopt;
  if (args.is_object() && args.contains("page")) return std::nullopt;
  const TableTool target = id == "table.draw" ? TableTool::pen : TableTool::eraser;
  const JsonValue& on = args.is_object() && args.contains("on") ? args["on"] : JsonValue();
  if (on.is_boolean()) {
    state.tool = on.get<bool>() ? target : TableTool::off;
  } else {
    // Without a boolean "on" the command toggles, but the other tool's button switches over:
    // table.draw with the eraser on gives the pen, not off.
    state.tool = state.tool == target ? TableTool::off : target;
  }
  // A drag begun with the former tool must not end as a gesture of the new one.
  state.drag_active = false;
  TableToolSwitch out;
  out.result = JsonValue::object();
  if (state.tool == TableTool::off) {
    out.result["tool"] = JsonValue();
    return out;
  }
  out.result["tool"] = state.tool == TableTool::pen ? "table.draw" : "table.eraser";
  out.wants_focus = true;
  out.status = std::string(state.tool == TableTool::pen
                               ? tr("Drag a rectangle to draw a table, or a line across cells to split them. Esc stops.")
                               : tr("Click a border between two cells to merge them. Esc stops."));
  return out;
}

bool table_tool_input(TablePenState& state, const TablePointerState& pointer, const InkFrame& frame,
                      const InkRun& run, std::string& status) {
  if (state.tool == TableTool::off) return false;
  if (!pointer.canvas_has_focus && pointer.escape) {
    state.tool = TableTool::off;
    state.drag_active = false;
    return true;
  }
  // Start and current begin equal, so a press without movement measures as zero travel at the
  // release.
  if (pointer.pressed && pointer.over_canvas && pointer.pos) {
    if (const auto page = table_pen_nearest(frame, *pointer.pos)) {
      state.drag_active = true;
      state.drag_page = *page;
      state.drag_start = state.drag_current = ink_to_page(frame, *page, *pointer.pos);
    }
    return true;
  }
  if (!state.drag_active) return true;
  // The page may have gone since the press; then the last good point stays. The drag keeps to its
  // first page, so both ends share one set of coordinates.
  if (pointer.pos && state.drag_page < frame.boxes.size() && ink_page_zoom(frame, state.drag_page) > 0) {
    state.drag_current = ink_to_page(frame, state.drag_page, *pointer.pos);
  }
  if (pointer.down || !pointer.released) return true;
  // Cleared before the command runs, so neither a failure nor a drag too short leaves a drag
  // behind.
  state.drag_active = false;
  JsonValue args = JsonValue::object();
  args["page"] = state.drag_page;
  std::string_view id;
  // The eraser takes the release point, so a press can slide onto the wanted border first.
  if (state.tool == TableTool::eraser) {
    id = "table.eraser";
    args["x"] = state.drag_current.x;
    args["y"] = state.drag_current.y;
  } else {
    if (std::fabs(state.drag_current.x - state.drag_start.x) < 2 &&
        std::fabs(state.drag_current.y - state.drag_start.y) < 2) {
      return true;
    }
    id = "table.draw";
    args["x0"] = state.drag_start.x;
    args["y0"] = state.drag_start.y;
    args["x1"] = state.drag_current.x;
    args["y1"] = state.drag_current.y;
  }
  // A failure leaves the mode on, so the next gesture can follow at once.
  if (auto r = run(id, args); !r) status = r.error().display();
  return true;
}

TableToolOverlay table_tool_overlay(const TablePenState& state, Session& s, const InkFrame& frame,
                                    std::optional<InkPoint> pointer, std::uint32_t error_color,
                                    std::uint32_t accent_color, std::uint32_t secondary_color) {
  TableToolOverlay out;
  if (state.tool == TableTool::off) return out;
  const auto layout = s.layout();
  if (state.tool == TableTool::eraser && pointer && !frame.boxes.empty()) {
    // Dereferencing relies on the test above that there are boxes.
    const std::size_t page = *table_pen_nearest(frame, *pointer);
    const InkPoint p = ink_to_page(frame, page, *pointer);
    if (const auto b = find_cell_border(*layout, s.document(), page, p.x, p.y)) {
      // A border has one fixed coordinate and a span: a vertical one at 120 from 40 to 60 runs
      // from (120, 40) to (120, 60).
      const InkPoint a = b->vertical ? InkPoint{b->at, b->from} : InkPoint{b->from, b->at};
      const InkPoint e = b->vertical ? InkPoint{b->at, b->to} : InkPoint{b->to, b->at};
      out.lines.push_back({{table_pen_screen(frame, page, a), table_pen_screen(frame, page, e)}, error_color, 3});
    }
  }
  if (state.tool == TableTool::pen && state.drag_active && state.drag_page < frame.boxes.size()) {
    const std::size_t page = state.drag_page;
    const InkPoint s0 = state.drag_start, s1 = state.drag_current;
    // Classified from the same two points the release sends to table.draw.
    const PenStroke k = classify_pen_stroke(*layout, s.document(), page, s0.x, s0.y, s1.x, s1.y);
    const auto rect = [&](float x0, float y0, float x1, float y1, std::uint32_t color, float width, bool dashed) {
      const InkPoint a = table_pen_screen(frame, page, {x0, y0}), b = table_pen_screen(frame, page, {x1, y1});
      out.lines.push_back({{a, {b.x, a.y}, b, {a.x, b.y}, a}, color, width, dashed, true, 5});
    };
    switch (k.kind) {
      case PenStroke::Kind::Rectangle: rect(k.x, k.y, k.x + k.width, k.y + k.height, accent_color, 1.5f, false); break;
      case PenStroke::Kind::VerticalLine:
        out.lines.push_back({{table_pen_screen(frame, page, {k.at, k.from}), table_pen_screen(frame, page, {k.at, k.to})},
                             accent_color, 1.5f});
        break;
      case PenStroke::Kind::HorizontalLine:
        out.lines.push_back({{table_pen_screen(frame, page, {k.from, k.at}), table_pen_screen(frame, page, {k.to, k.at})},
                             accent_color, 1.5f});
        break;
      // The dashed outline is a hint and blocks nothing: the release still sends such a drag once
      // it is long enough.
      case PenStroke::Kind::Unusable: rect(s0.x, s0.y, s1.x, s1.y, secondary_color, 1, true); break;
    }
  }
  if (pointer) {
    for (const InkPageBox& b : frame.boxes) {
      if (pointer->x >= b.left && pointer->x <= b.right && pointer->y >= b.top && pointer->y <= b.bottom) {
        out.icon = std::pair{InkPoint{pointer->x + 8, pointer->y + 6}, state.tool == TableTool::eraser};
        break;
      }
    }
  }
  return out;
}

}  // namespace tavix::word::ui
