// The chart layout: one chart, resolved against its workbook (data.h), turned
// into a flat list of drawing primitives for a canvas measured in points.
//
// Order of a drawing: build_chart_data -> layout_chart -> the caller paints
// the list in order (each primitive over the ones before). Nothing is cached
// between drawings.
//
// Invariants of every list handed out here (layout_chart, layout_sparkline):
// every coordinate, size and angle is finite and inside the canvas
// 0..width x 0..height, no shape is degenerate (no empty rectangle, no
// polyline of one point, no empty text), so painters need no checks.
// Geometry is in points, origin top-left, y growing downwards; a sector's
// angles are radians from 12 o'clock, clockwise.
//
// Layout is pure and reports nothing: texts that do not fit are shortened
// with "…" or dropped, regions that are used up are skipped, and every list
// built from user data is capped, so hostile records stay bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sheet/chart/data.h"
#include "sheet/model/objects.h"

namespace tavix::chart {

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

// The chart laid out on a canvas of width x height points. An unusable
// canvas (not finite, below 1 or above 10,000,000) gives an empty list.
ChartLayout layout_chart(const Chart& chart, const ChartData& data, const TextMeasurer& measurer, float width,
                         float height);

// A sparkline in a cell box of width x height points; `values` are the
// source's numbers (absent entries are gaps). An unusable box or no present
// value gives an empty list.
ChartLayout layout_sparkline(SparklineKind kind, const std::vector<std::optional<double>>& values, Rgba color,
                             bool markers, float width, float height);

// The primitive kept (clamped into the canvas) or nothing; the final pass of
// both layouts.
std::optional<ChartPrimitive> sanitize_primitive(ChartPrimitive primitive, float width, float height);
ChartLayout sanitize_chart_primitives(ChartLayout primitives, float width, float height);

}  // namespace tavix::chart
