// `draw.inkToShape`: an ink stroke becomes the plain shape it was drawn as,
// in place (same id, box, outline and place in the shape list).
//
// Recognition, all in 32-bit floats: a stroke whose ends lie a quarter of
// its box's longer side apart or more is open, a line. A closed one is a
// rectangle when it passes near three or four corners of its box, a
// triangle when it passes near the top middle and both bottom corners, and
// an ellipse otherwise. "Near" is a tolerance of 15 % of the shorter side,
// never below 15 % of 8 units, so small scribbles are not judged by a
// hair's breadth.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "sheet/engine/cmd/draw.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/params.h"
#include "common/json/enum_names.h"

namespace tavix {

namespace {

float distance(InkPoint a, InkPoint b) noexcept { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

ShapeType recognise_ink_kind(std::span<const InkPoint> points, float width, float height) noexcept {
  const float w = std::max(width, 1.0f), h = std::max(height, 1.0f);
  if (points.empty()) return ShapeType::Line;
  if (!(distance(points.front(), points.back()) < 0.25f * std::max(w, h))) return ShapeType::Line;

  std::vector<std::pair<float, float>> stroke;
  stroke.reserve(points.size());
  for (const InkPoint& p : points) stroke.emplace_back(p.x, p.y);
  // Every target is tried against the whole stroke.
  const auto hit = [&](InkPoint target) {
    auto next = stroke.cbegin();
    return stroke_passes_near(next, stroke.cend(), {target.x, target.y}, w, h);
  };
  const bool top_left = hit({0, 0}), top_right = hit({w, 0});
  const bool bottom_left = hit({0, h}), bottom_right = hit({w, h});
  const int corners = top_left + top_right + bottom_left + bottom_right;
  if (corners >= 3) return ShapeType::Rectangle;
  if (bottom_left && bottom_right && hit({w / 2, 0})) return ShapeType::Triangle;
  return ShapeType::Ellipse;
}

CommandResult ink_to_shape_command(EngineState& state, const JsonValue& params) {
  // Only a non-negative integer names a stroke; -1, 2.5 or a text mean "the
  // last one".
  const std::optional<uint32_t> id = param_u32(params, "id");
  return run_active_sheet_edit(state, [&](EditSession& session, std::size_t sheet_index,
                                          const Sheet& shared) -> CommandResult {
    // Found on the shared sheet first: a refused call copies nothing.
    const std::size_t at =
        shape_position(shared.shapes, id, [](const Shape& s) { return s.kind == ShapeType::Ink; });
    if (at == shared.shapes.size()) return invalid_params("draw.inkToShape", "no ink stroke to convert");

    Shape& shape = session.sheet_mut(sheet_index)->shapes[at];
    const std::vector<InkPoint> points = parse_ink_points(shape.text);
    shape.kind = recognise_ink_kind(points, shape.anchor.width, shape.anchor.height);
    // The stroke width kept in the fill is no colour: a line takes its
    // outline colour as fill, a closed shape none.
    shape.fill = shape.kind == ShapeType::Line ? shape.line : Color::automatic();
    shape.text.clear();
    JsonValue out = JsonValue::object();
    out["kind"] = std::string(enum_name(shape.kind));
    return out;
  });
}

}  // namespace tavix
