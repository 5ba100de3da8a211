/*
 * Keeps the current drawing tool and pen settings in the engine state, and turns finished strokes
 * into ink shapes on the active sheet. The pen, eraser and lasso commands only change that state.
 * ink_stroke_command filters the incoming points, computes their box, takes colour and width from
 * the parameters or the pen, and passes the finished shape to add_sheet_shape, which appends it
 * within a sheet edit. draw_catalog ties the command ids to their handlers.
 */
#include "sheet/engine/cmd/draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr std::string_view kPen = "pen";
constexpr std::string_view kEraser = "eraser";
constexpr uint32_t kDefaultInkColor = 0x1F5FC9;

// Switches `tool` on (true), off (false) or over (absent).
void switch_tool(EngineState& state, std::string_view tool, std::optional<bool> on) {
  // Without an explicit flag the tool toggles: asking for the pen while it is active clears
  // ink_tool, and asking while the eraser is active switches to the pen. An empty ink_tool means
  // no tool.
  const bool want = on.value_or(state.ink_tool != tool);
  state.ink_tool = want ? std::string(tool) : std::string();
}

// A JSON number as a 32-bit float, when it is one that a float holds:
// a coordinate beyond the float range would be written as "inf", which no
// reader takes back.
std::optional<float> finite_float(const JsonValue& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // Written as a negated "within range" test so that NaN, for which every ordered comparison is
  // false, is rejected along with values such as 1e39.
  if (!(std::abs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

// The usable points of `points`, in order, at most kMaxInkPoints.
std::vector<InkPoint> stroke_points(const JsonValue* points) {
  std::vector<InkPoint> kept;
  if (points == nullptr || !points->is_array()) return kept;
  for (const JsonValue& p : *points) {
    // The cap applies to points kept, so malformed entries skipped below do not use it up. Entries
    // after the second in a point are ignored.
    if (kept.size() == kMaxInkPoints) break;
    if (!p.is_array() || p.size() < 2) continue;
    const auto x = finite_float(p[0]), y = finite_float(p[1]);
    if (x && y) kept.push_back(InkPoint{*x, *y});
  }
  return kept;
}

}  // namespace

CommandResult add_sheet_shape(EngineState& state, Shape shape, std::size_t sheet) {
  // The id is copied first because the edit moves the shape into the sheet. For the same reason
  // the callback can append this shape only once.
  const uint32_t id = shape.id;
  return run_sheet_edit(state, sheet, [&](EditSession&, Sheet& target) -> CommandResult {
    target.shapes.push_back(std::move(shape));
    JsonValue out = JsonValue::object();
    out["shape"] = id;
    return out;
  });
}

CommandResult pen_command(EngineState& state, const JsonValue& params) {
  switch_tool(state, kPen, param_bool(params, "on"));
  if (auto color = param_str(params, "color")) state.pen_color = std::string(*color);
  // The clamp keeps the stored width between 0.5 and 40: a request for 100 stores 40, and one for
  // 0 stores 0.5.
  if (auto width = param_number(params, "width")) state.pen_width = static_cast<float>(std::clamp(*width, 0.5, 40.0));
  JsonValue out = JsonValue::object();
  out["tool"] = state.ink_tool;
  out["color"] = state.pen_color;
  out["width"] = static_cast<double>(state.pen_width);
  return out;
}

CommandResult eraser_command(EngineState& state, const JsonValue& params) {
  switch_tool(state, kEraser, param_bool(params, "on"));
  JsonValue out = JsonValue::object();
  out["tool"] = state.ink_tool;
  return out;
}

// Lasso has no tool name of its own; clearing ink_tool is all it does, whichever tool was active.
CommandResult lasso_command(EngineState& state, const JsonValue&) {
  state.ink_tool.clear();
  return JsonValue();
}

CommandResult ink_stroke_command(EngineState& state, const JsonValue& params) {
  const std::vector<InkPoint> points = stroke_points(param_value(params, "points"));
  // The count is taken after filtering, so a request with two points of which one is malformed is
  // refused.
  if (points.size() < 2) return invalid_params("draw.stroke", "a stroke needs at least two points");

  double min_x = points[0].x, min_y = points[0].y, max_x = min_x, max_y = min_y;
  for (const InkPoint& p : points) {
    min_x = std::min<double>(min_x, p.x);
    min_y = std::min<double>(min_y, p.y);
    max_x = std::max<double>(max_x, p.x);
    max_y = std::max<double>(max_y, p.y);
  }
  // A stroke never starts left of or above the sheet's origin, and a dot
  // or a straight stroke still has a box of at least 1 unit a side.
  const double left = std::max(min_x, 0.0), top = std::max(min_y, 0.0);
  // Sizes are measured from the clamped corner. Points (-5,10) and (20,10) give left 0, width 20
  // rather than 25, and height 1. A stroke wholly left of the origin would give a negative width,
  // which the minimum of 1 replaces.
  const double width = std::max(max_x - left, 1.0), height = std::max(max_y - top, 1.0);

  std::string color_text;
  if (auto c = param_str(params, "color")) {
    color_text = std::string(*c);
  } else if (!state.pen_color.empty()) {
    color_text = state.pen_color;
  } else {
    color_text = "#1F5FC9";
  }
  float stroke_width = 2;
  if (auto w = param_number(params, "width")) {
    stroke_width = static_cast<float>(*w);
  } else if (state.pen_width > 0) {
    stroke_width = state.pen_width;
  }

  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& workbook = *window->workbook;
  const Sheet* sheet = workbook.sheet(workbook.active_sheet);
  if (sheet == nullptr) return no_workbook();

  Shape shape;
  shape.kind = ShapeType::Ink;
  shape.anchor.cell.row = sheet->row_at_offset(top);
  shape.anchor.cell.col = sheet->column_at_offset(left);
  // dx and dy are what remains after the anchor cell's own offset, so the cell must be set first.
  // With left at 70 and a column starting at 64, dx is 6.
  shape.anchor.dx = static_cast<float>(left - sheet->column_offset(shape.anchor.cell.col));
  shape.anchor.dy = static_cast<float>(top - sheet->row_offset(shape.anchor.cell.row));
  shape.anchor.width = static_cast<float>(width);
  shape.anchor.height = static_cast<float>(height);
  shape.anchor.mode = AnchorMode::Absolute;
  std::vector<std::pair<double, double>> coordinates;
  coordinates.reserve(points.size());
  for (const InkPoint& p : points) coordinates.emplace_back(p.x, p.y);
  for (const std::string& text : point_texts(coordinates, {left, top})) {
    // The separator goes in before every text but the first, so the stored string has no trailing
    // semicolon.
    if (!shape.text.empty()) shape.text += ';';
    shape.text += text;
  }
  shape.id = workbook.next_object_id();
  shape.fill = ink_width_fill(stroke_width);
  // A colour text that does not parse falls back to the default ink colour instead of failing the
  // stroke.
  shape.line = Color::from_rgb(parse_rgb_hex(color_text).value_or(kDefaultInkColor));
  return add_sheet_shape(state, std::move(shape), workbook.active_sheet);
}

// Every record carries the same requires_workbook check, passed as W.
std::vector<CommandRecord> draw_catalog() {
  const AvailabilityCheck W = requires_workbook;
  const std::optional<std::string_view> none;
  const std::vector<std::string_view> tools{"Draw", "Tools"};
  return {
      command_record(none, "draw.pen", "Pen", tools, "{on?: bool, color?: hex, width?: 2}", W, pen_command, true,
                     false),
      command_record(none, "draw.eraser", "Eraser", tools, "{on?: bool}", W, eraser_command, true, false),
      command_record(none, "draw.lasso", "Lasso Select", tools,
                     "{} (selects ink by dragging; same as Select Objects)", W, lasso_command, true, false),
      command_record(none, "draw.stroke", "Ink Stroke", {},
                     "{points: [[x,y],\u2026] in sheet points, color?: hex, width?: 2}", W, ink_stroke_command, true,
                     true),
      command_record(none, "draw.inkToShape", "Ink to Shape", {"Draw", "Convert"},
                     "{id?} converts an ink stroke (default: the last) into a rectangle, ellipse, triangle or line", W,
                     ink_to_shape_command, true, true),
  };
}

}  // namespace tavix
