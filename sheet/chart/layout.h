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

#include "common/chart/primitives.h"
#include "sheet/chart/data.h"
#include "sheet/model/objects.h"

namespace tavix::chart {

// The chart laid out on a canvas of width x height points. An unusable
// canvas (not finite, below 1 or above 10,000,000) gives an empty list.
ChartLayout layout_chart(const Chart& chart, const ChartData& data, const TextMeasurer& measurer, float width,
                         float height);

// A sparkline in a cell box of width x height points; `values` are the
// source's numbers (absent entries are gaps). An unusable box or no present
// value gives an empty list.
ChartLayout layout_sparkline(SparklineKind kind, const std::vector<std::optional<double>>& values, Rgba color,
                             bool markers, float width, float height);

}  // namespace tavix::chart
