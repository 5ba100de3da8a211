// The item builders of the document chart layout, and the plot area of
// bar, line, area and scatter charts: value scale and ticks, category or X
// labels, gridlines, axis lines, the plot border, the series and their data
// labels, appended in a fixed order.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/chart/document_chart.h"

namespace tavix {

// The thin grey line a chart's border and its axes are drawn with, and the
// width of every rule (border, axes, gridlines).
inline constexpr chart::Rgba kChartLineGrey{0xBF, 0xBF, 0xBF};
inline constexpr float kChartRuleWidth = 0.75f;

struct DataLabel {
  std::string text;
  float x = 0, y = 0;
  bool inside = false;
};

void push_text_item(ChartItems& items, const ChartRect& rect, std::string_view text, chart::FigureAlign align,
                    bool bold, float size);
void push_filled_path(ChartItems& items, std::vector<chart::FigureSeg> segs, chart::Rgba color);
// Cubic segments along a circular arc; radians clockwise from 12 o'clock.
void append_arc(std::vector<chart::FigureSeg>& segs, float cx, float cy, float r, float from, float to);
void push_data_labels(ChartItems& items, std::span<const DataLabel> labels, bool beside, float size);

void draw_plot_area(ChartItems& items, const ChartModel& chart, const ChartRect& plot);

}  // namespace tavix
