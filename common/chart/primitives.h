// The drawing primitives every chart layout hands out: a flat list for a
// canvas measured in points, painted in order (each primitive over the ones
// before), with the final pass that keeps every list paintable.
//
// Geometry is in points, origin top-left, y growing downwards; a sector's
// angles are radians from 12 o'clock, clockwise. After the final pass every
// coordinate, size and angle is finite and inside the canvas 0..width x
// 0..height and no shape is degenerate (no empty rectangle, no polyline of
// one point, no empty text), so painters need no checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavix::chart {

// Not premultiplied; alpha 255 is opaque.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct ChartStroke {
  Rgba color;
  float width = 1;
  friend bool operator==(const ChartStroke&, const ChartStroke&) = default;
};

// Where the anchor sits on the text: the fraction 0, 0.5 or 1 of its width
// (horizontally) or height (vertically), along the text's rotated axes.
enum class TextAlign : uint8_t { Start, Centre, End };

struct Point {
  float x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  std::optional<ChartStroke> outline;
  float x = 0, y = 0, width = 0, height = 0;
  float radius = 0;
  std::optional<Rgba> fill;
};

// Dashed lines are drawn as dashes 4 long with gaps 3 long, in chart points.
struct Polyline {
  std::vector<Point> points;
  Rgba color;
  float width = 1;
  bool dashed = false;
};

struct Polygon {  // closed implicitly
  std::vector<Point> points;
  std::optional<ChartStroke> outline;
  Rgba fill;
};

struct Sector {  // a ring segment when inner > 0
  std::optional<ChartStroke> outline;
  float cx = 0, cy = 0, outer = 0, inner = 0, start = 0, end = 0;
  Rgba fill;
};

struct Circle {
  std::optional<ChartStroke> outline;
  float cx = 0, cy = 0, radius = 0;
  std::optional<Rgba> fill;
};

// One line of text; `rotation` in radians turns it about its anchor
// (-pi/2 reads bottom to top).
struct Text {
  std::string text;
  float x = 0, y = 0;
  float size = 9;
  Rgba color;
  float rotation = 0;
  bool bold = false;
  TextAlign h_align = TextAlign::Start;
  TextAlign v_align = TextAlign::Start;
};

using ChartPrimitive = std::variant<Rect, Polyline, Polygon, Sector, Circle, Text>;
using ChartLayout = std::vector<ChartPrimitive>;

// The caller's text metrics: the advance width in points of one line in the
// regular (or bold) face at `size` points. A result that is not finite or is
// negative counts as 0.
class TextMeasurer {
public:
  virtual ~TextMeasurer() = default;
  virtual float measure_text(std::string_view text, bool bold, float size) const = 0;
};

// The primitive kept (clamped into the canvas) or nothing; the final pass of
// both layouts.
std::optional<ChartPrimitive> sanitize_primitive(ChartPrimitive primitive, float width, float height);
ChartLayout sanitize_chart_primitives(ChartLayout primitives, float width, float height);

}  // namespace tavix::chart
