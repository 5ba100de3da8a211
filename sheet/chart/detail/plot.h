// Private parts of the chart layout shared by its steps: the working copy of
// the data, the primitive builder, the list builders, and every plotter.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sheet/chart/data.h"
#include "sheet/chart/detail/axis.h"
#include "sheet/chart/detail/trend.h"
#include "sheet/chart/layout.h"

namespace tavix::chart {

inline constexpr Rgba kTextGrey{0x59, 0x59, 0x59, 255};
inline constexpr Rgba kWhite{0xFF, 0xFF, 0xFF, 255};
inline constexpr Rgba kGridGrey{0xD9, 0xD9, 0xD9, 255};
inline constexpr Rgba kAxisGrey{0xBF, 0xBF, 0xBF, 255};
inline constexpr Rgba kIncrease{0x3E, 0x9B, 0x5F, 255};
inline constexpr Rgba kDecrease{0xD6, 0x4F, 0x45, 255};
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kFullTurn = 6.2831855f;
inline constexpr std::size_t kMaxPlotCategories = 20'000;

struct PlotRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// The data every layout step reads: the caller's categories and palette
// (viewed, capped) and cleaned copies of the series.
struct LayoutData {
  std::span<const std::string> categories;
  std::vector<SeriesData> series;
  std::span<const Rgba> palette;
  std::optional<Rgba> plot_fill;
  std::optional<Rgba> axis_text_color;
  bool italian = false;  // numbers in the Italian interface's form

  ChartNumberFormat number_format(std::string_view code) const { return chart_number_format(code, italian); }
};

// Appends to the layout being built and measures through the caller.
struct Builder {
  ChartLayout& out;
  const TextMeasurer& measurer;
  float measure(std::string_view text, bool bold, float size) const;
};

Rgba label_color_on(Rgba fill);
Rgba fallback_palette_color(std::size_t i);
Rgba palette_color(const LayoutData& data, std::size_t i);  // point colours of pies, funnels, treemaps

// --- text and legend
std::string fit_text(const Builder& b, std::string_view text, float size, float max_width);
void push_text(ChartLayout& out, std::string text, Rgba color, TextAlign h, TextAlign v, float x, float y,
               float size);
enum class SwatchKind : uint8_t { Square, Line, LineMarker, Marker };
struct LegendEntry {
  std::string label;
  Rgba color;
  SwatchKind swatch = SwatchKind::Square;
};
std::vector<LegendEntry> legend_entries(const Chart& chart, const LayoutData& data);
void push_legend_swatch(ChartLayout& out, SwatchKind kind, Rgba color, float x, float y);
float swatch_allowance(SwatchKind kind);

// --- list builders
struct OptPoint {
  bool present = false;
  float x = 0, y = 0;
};
OptNumbers sanitize_values(const OptNumbers& values, std::size_t limit);
std::vector<SeriesData> copy_layout_series(const std::vector<SeriesData>& series, std::size_t count);
std::string category_label(std::span<const std::string> categories, std::size_t i);
std::vector<std::string> category_labels(std::span<const std::string> categories, std::size_t a, std::size_t b);
std::vector<std::string> slot_labels(std::span<const std::string> categories, std::size_t n, std::size_t a,
                                     std::size_t b);
std::vector<std::string> tick_texts(const std::vector<double>& ticks, const ChartNumberFormat& format, double step);
// "[" for bin 0, "(" after; then the lower edge, ", ", the upper edge (the
// lower one again past the list) and "]", as tick texts at step width / 10.
std::vector<std::string> bin_labels(double first_lower, double width, const std::vector<double>& upper_edges,
                                    const ChartNumberFormat& format, std::size_t a, std::size_t b);
std::vector<std::string> series_names(const std::vector<SeriesData>& series);
std::vector<double> present_values(const OptNumbers& values);
// (i + 1, value i) for the present entries among the first `limit`.
std::vector<XY> index_points(const OptNumbers& values, std::size_t limit);
// A category point of the category plotter, its stack's base and top.
struct StackedPoint {
  bool present = false;
  double base = 0, top = 0;
};
struct ValueRange {
  bool found = false;
  double min = 0, max = 0;
};
ValueRange values_range(const std::vector<SeriesData>& series);
// Over the present points of every list: base then top, or the top alone.
ValueRange stacked_range(std::span<const std::vector<StackedPoint>> lists, bool top_only);
// Every index of [a, b) whose flag (false past the end of `flags`) is `target`.
std::vector<std::size_t> flag_indexes(const std::vector<bool>& flags, bool target, std::size_t a, std::size_t b);
struct DataPoint {
  bool present = false;
  double x = 0, y = 0;
};
std::vector<DataPoint> series_points(const SeriesData& series);
// Over the present points of every list, x or y alone; values that are not
// numbers are skipped.
ValueRange points_x_range(std::span<const std::vector<DataPoint>> lists);
ValueRange points_y_range(std::span<const std::vector<DataPoint>> lists);
// |value| of the first `limit` entries, 0 where absent.
std::vector<double> abs_values(const OptNumbers& values, std::size_t limit);
// |value i| for i in a..b, 0 where absent or past the end.
std::vector<double> series_abs_values(const SeriesData& series, std::size_t a, std::size_t b);
// (position, value) of the first `limit` entries that are present and above 0.
std::vector<std::pair<std::size_t, double>> positive_items(const OptNumbers& values, std::size_t limit);

// (x, y) of every present point, in order.
std::vector<XY> present_points(const std::vector<DataPoint>& points);
// (position, size) of the present mapped points with a size above 0 (size
// 1 for each when there are no sizes), at most `limit`.
struct Bubble {
  Point at;
  double size = 0;
};
std::vector<Bubble> bubble_list(const std::vector<OptPoint>& mapped, const OptNumbers& sizes, std::size_t limit);

// --- plot geometry (angles from 12 o'clock, clockwise)
// Each present point at (x0 + tx·w, y0 + h − ty·h), tx and ty its value
// fractions on the two spans.
// Each present point of categories first, first + 1, ...: the category
// centre (from the bottom when horizontal) as x and the place of its top on
// the value span as y; a horizontal caller swaps the two.
std::vector<OptPoint> map_category_points(const std::vector<StackedPoint>& points, std::size_t first,
                                          bool horizontal, const PlotRect& in, float band, const AxisScale& span);
std::vector<OptPoint> map_scatter_points(const std::vector<DataPoint>& points, const AxisScale& xs,
                                         const AxisScale& ys, const PlotRect& in);
// For i in a..b: the point at angle i / n of a turn and the distance of
// value i's fraction of the scale times the radius (an absent value at the
// scale minimum, so at the centre).
std::vector<Point> radar_points(const SeriesData& series, std::size_t a, std::size_t b, std::size_t n,
                                double scale_min, double scale_max, float radius, Point centre);
// For i in a..b: the point at angle i / n of a turn and the radius.
std::vector<Point> ring_points(std::size_t a, std::size_t b, std::size_t n, float radius, Point centre);
// For m in a..=b: the point at angle m / 48 of a turn and the radius.
std::vector<Point> circle_points(std::size_t a, std::size_t b, float radius, Point centre);

// --- axis frame
struct ValueAxis {
  AxisScale scale;
  ChartNumberFormat format;
};
struct NumericAxis {
  AxisScale scale;
  ChartNumberFormat format;
};
struct AxisFrame {
  PlotRect rect;
  std::span<const std::string> labels;     // category labels, unless numeric_x
  const NumericAxis* numeric_x = nullptr;  // scatter charts
  ValueAxis value;
  const ValueAxis* secondary = nullptr;
  bool horizontal = false;
  bool gridlines = false;
  // The chart's own label text, tick marks and plot-area fill.
  float label_size = 9;
  Rgba label_color = kTextGrey;
  bool tick_marks = false;
  std::optional<Rgba> plot_fill;
};
// The frame's gridlines, label text, tick marks and fill as the chart sets them.
void set_axis_style(AxisFrame& frame, const Chart& chart, const LayoutData& data);
PlotRect draw_axes(const Builder& b, const AxisFrame& frame);
bool usable(const PlotRect& r);

// --- lines, thinning, trendlines, markers
std::vector<Point> thin_polyline(std::vector<Point> points, std::size_t target);
void add_series_line(ChartLayout& out, const std::vector<OptPoint>& points, Rgba color,
                     const std::optional<PlotRect>& smoothing, float width);
void mark_points(ChartLayout& out, const std::vector<OptPoint>& points, Rgba color);
// Maps data (x, y) to unit-square fractions, then fractions to canvas points.
struct TrendMaps {
  std::function<XY(double, double)> normalise;
  std::function<Point(double, double)> screen;
};
void draw_trendlines(ChartLayout& out, const std::vector<ChartTrendline>& trendlines, const std::vector<XY>& points,
                     const TrendMaps& maps, std::vector<std::string>& notes, bool italian = false);
void draw_plot_notes(const Builder& b, const PlotRect& rect, const std::vector<std::string>& notes);

// --- kinds laid out by the entry itself
void layout_pie(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect region);
void layout_radar(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect region);
void layout_funnel(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect region);
void layout_treemap(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect region);

// --- plotters
void plot_category_chart(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot,
                         bool horizontal);
void plot_scatter(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot);
void plot_histogram(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot);
void plot_waterfall(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot);
void layout_box_whisker(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot);
void layout_stock(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot);

}  // namespace tavix::chart
