// The frame of a drawn chart: background, title, legend, pie and doughnut
// slices, the placeholder of kinds that are not drawn, and the item
// builders the plot drawing shares.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/drawing.h"
#include "word/docx/detail/drawingml/chart_part.h"
#include "word/docx/xml_tree.h"

namespace tavix {

using ChartItems = std::vector<word::GraphicItem>;
using ChartRect = std::array<float, 4>;  // x, y, width, height

struct LegendEntry {
  std::string text;
  word::Rgb color;
};

struct DataLabel {
  std::string text;
  float x = 0, y = 0;
  bool inside = false;
};

inline constexpr word::Rgb CHART_TEXT_COLOR{0x59, 0x59, 0x59};

void push_chart_background(ChartItems& items, const XmlElement& chart_space, std::span<const word::Rgb> theme_colors,
                           float width, float height);
void push_text_item(ChartItems& items, const ChartRect& rect, std::string_view text, word::GraphicTextAlign align,
                    bool bold, float size);
void push_filled_path(ChartItems& items, std::vector<word::PathSeg> segs, word::Rgb color);
// Cubic segments along a circular arc; radians clockwise from 12 o'clock.
void append_arc(std::vector<word::PathSeg>& segs, float cx, float cy, float r, float from, float to);
void push_data_labels(ChartItems& items, std::span<const DataLabel> labels, bool beside, float size);

// The whole layout of a read chart in a width x height frame.
void layout_chart(ChartItems& items, const ChartModel& chart, const XmlElement& chart_space,
                  std::span<const word::Rgb> theme_colors, float width, float height);
// The framed placeholder naming a chart-type element that is not drawn.
void draw_chart_placeholder(ChartItems& items, const XmlElement& chart_space, const XmlElement& chart_type,
                            std::span<const word::Rgb> theme_colors, float width, float height);
// "3-D bar chart", ..., "Chart".
std::string_view chart_display_name(std::string_view element_name);

// One entry per category label: the label or its number from 1, coloured
// by the first series' point colour, the palette (colours varied by point),
// the first series' colour, or the first palette colour.
std::vector<LegendEntry> legend_entries_from_categories(std::span<const std::string> labels, const ChartModel& chart,
                                                        std::span<const word::Rgb> palette);
// One entry per series: its name or "Series n", its colour or palette entry
// n mod 6 (black past a short palette).
std::vector<LegendEntry> legend_entries_from_series(std::span<const ChartModelSeries> series, const ChartModel& chart,
                                                    std::span<const word::Rgb> palette);
// Each label cut to 0.4 x the legend width.
void fit_legend_labels(std::vector<LegendEntry>& entries, float legend_width, float font_size);
// The entries the chart's legend shows, in drawing order.
std::vector<LegendEntry> legend_entries(const ChartModel& chart);

}  // namespace tavix
