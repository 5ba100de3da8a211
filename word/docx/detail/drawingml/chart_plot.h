// The plot area of bar, line, area and scatter charts: value scale and
// ticks, category or X labels, gridlines, axis lines, the plot border, the
// series and their data labels, appended in a fixed order.
#pragma once

#include <optional>

#include "word/docx/detail/drawingml/chart_drawing.h"
#include "word/docx/detail/drawingml/chart_part.h"

namespace tavix {

struct AxisScale {
  double min = 0, max = 1, step = 0.2;
  friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

AxisScale nice_axis_scale(double data_min, double data_max, bool include_zero, std::optional<double> fixed_min,
                          std::optional<double> fixed_max);

void draw_plot_area(ChartItems& items, const ChartModel& chart, const ChartRect& plot);

}  // namespace tavix
