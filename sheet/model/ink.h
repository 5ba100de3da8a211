// Freehand ink strokes. A stroke is not a record of its own: it is a Shape
// of kind Ink whose `text` holds the point list and whose `fill` holds the
// stroke width in its red component (green and blue 0). Every reader and
// writer of shapes keeps both encodings as they are.
//
// Point list text: "x,y" pairs joined by ";", offsets from the stroke box's
// top-left corner in sheet units, each with exactly one digit after the
// decimal point: "0.0,0.0;12.5,3.0;20.0,8.5".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/model/objects.h"

namespace tavix {

struct InkPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const InkPoint&, const InkPoint&) = default;
};

// The most points one stroke keeps.
inline constexpr std::size_t kMaxInkPoints = 20000;

// The point list text of `points`, offsets taken from (left, top).
std::string format_ink_points(std::span<const InkPoint> points, double left, double top);

// The points of a point list text, in text order. A piece without "," or
// with a half that is not a plain decimal number (no spaces) is skipped; an
// empty text gives none.
std::vector<InkPoint> parse_ink_points(std::string_view text);

// The drawing width of an ink shape: the fill's red component, at least 1;
// 2 when the shape has no fill colour.
int ink_stroke_width(const Shape& shape) noexcept;

// The fill colour that stores a stroke width: clamped to 0.5..40, rounded
// with halves away from zero, as the red component.
Color ink_width_fill(double width) noexcept;

}  // namespace tavix
