// Charts of word-processing documents drawn as static vector pictures: a
// chart read from its part (ChartModel) laid out at the frame's size into a
// Figure: background, title and legend, then the pie or doughnut slices, the
// plot of the axis kinds, or a framed placeholder for a kind that is not
// drawn. The reader of the chart part fills the model; the document layer
// turns the figure into its own drawing items one for one.
//
//   layout_chart -> frame, title, legend (document_chart.cpp)
//                -> pie and doughnut slices, or the plot area (document_plot.cpp)
//
// Texts are never measured with fonts: n characters at size s are
// n x s x 0.55 wide and a line 1.3 x s high. Coordinates are points from
// the frame's top left. Nothing fails; the work is bounded by the model's
// sizes, which the reader caps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/chart/path_segment.h"
#include "common/chart/primitives.h"

namespace tavix::chart {

// The pieces of a drawn figure: rectangles and ellipses, paths of straight
// and cubic segments (FigureSeg, in path_segment.h), and one-line texts
// placed in a box.
using FigureBox = std::array<float, 4>;  // x, y, width, height

struct FigureShape {
  FigureBox rect{};
  bool ellipse = false;  // else a rectangle
  std::optional<Rgba> fill;
  std::optional<Rgba> stroke;
  float stroke_width = 0;
  friend bool operator==(const FigureShape&, const FigureShape&) = default;
};

struct FigurePath {
  std::vector<FigureSeg> segs;
  std::optional<Rgba> fill;    // none: not filled
  std::optional<Rgba> stroke;  // none: not stroked
  float stroke_width = 0;
  friend bool operator==(const FigurePath&, const FigurePath&) = default;
};

enum class FigureAlign : uint8_t { Left, Center, Right };

struct FigureText {
  FigureBox rect{};
  std::string text;
  float size = 0;
  Rgba color;
  bool bold = false;
  FigureAlign align = FigureAlign::Left;
  friend bool operator==(const FigureText&, const FigureText&) = default;
};

using FigureItem = std::variant<FigureShape, FigurePath, FigureText>;
using Figure = std::vector<FigureItem>;

}  // namespace tavix::chart

namespace tavix {

using OptionalValues = std::vector<std::optional<double>>;

enum class ChartModelKind : std::uint8_t { Bar, Line, Area, Pie, Doughnut, Scatter };
enum class ChartGrouping : std::uint8_t { Standard, Stacked, PercentStacked };
// In the order of the document model's legend positions.
enum class ChartLegendPos : std::uint8_t { Right, Left, Top, Bottom };

struct ChartModelAxis {
  std::optional<double> min;
  std::optional<double> max;
  std::optional<std::string> number_format;
  bool deleted = false;
  bool major_gridlines = false;
  bool line_visible = false;
  bool mid_cat = false;
};

struct ChartModelSeries {
  std::string name;
  std::vector<std::optional<double>> values;
  std::vector<std::optional<double>> x_values;
  std::vector<std::optional<chart::Rgba>> point_colors;
  std::vector<std::optional<double>> label_values;
  std::optional<std::string> values_format;
  std::optional<std::string> x_values_format;
  std::optional<chart::Rgba> color;
  float line_width = 2.25f;
  bool line_visible = true;
  bool show_values = false;
};

struct ChartModel {
  ChartModelAxis category_axis;
  ChartModelAxis value_axis;
  std::vector<std::string> categories;
  std::vector<ChartModelSeries> series;
  std::vector<chart::Rgba> palette;  // six accents
  std::string value_format = "General";
  std::optional<std::string> title;
  double first_slice_angle = 0;
  std::size_t point_count = 0;
  std::optional<chart::Rgba> plot_border;
  float gap_width = 1.5f;
  float overlap = 0;
  float doughnut_hole = 0.5f;
  float font_size = 9;
  bool horizontal = false;
  bool vary_colors = false;
  bool date1904 = false;
  ChartGrouping grouping = ChartGrouping::Standard;
  std::optional<ChartLegendPos> legend;
  ChartModelKind kind = ChartModelKind::Bar;
};

using ChartItems = chart::Figure;
using ChartRect = std::array<float, 4>;  // x, y, width, height

// The chart space's own rectangle behind everything; none draws nothing.
struct ChartBackground {
  std::optional<chart::Rgba> fill;
  std::optional<chart::Rgba> stroke;
  float stroke_width = 0.75f;
};

struct LegendEntry {
  std::string text;
  chart::Rgba color;
};

inline constexpr chart::Rgba CHART_TEXT_COLOR{0x59, 0x59, 0x59};

// The whole layout of a read chart in a width x height frame.
void layout_chart(ChartItems& items, const ChartModel& chart, const std::optional<ChartBackground>& background,
                  float width, float height);
// The framed placeholder naming a chart-type element that is not drawn,
// under the chart's title when it has one.
void draw_chart_placeholder(ChartItems& items, const std::optional<ChartBackground>& background,
                            const std::optional<std::string>& title, float font_size, std::string_view element_name,
                            float width, float height);
// "3-D bar chart", ..., "Chart".
std::string_view chart_display_name(std::string_view element_name);

// One entry per category label: the label or its number from 1, coloured
// by the first series' point colour, the palette (colours varied by point),
// the first series' colour, or the first palette colour.
std::vector<LegendEntry> legend_entries_from_categories(std::span<const std::string> labels, const ChartModel& chart,
                                                        std::span<const chart::Rgba> palette);
// One entry per series: its name or "Series n", its colour or palette entry
// n mod 6 (black past a short palette).
std::vector<LegendEntry> legend_entries_from_series(std::span<const ChartModelSeries> series, const ChartModel& chart,
                                                    std::span<const chart::Rgba> palette);
// Each label cut to 0.4 x the legend width.
void fit_legend_labels(std::vector<LegendEntry>& entries, float legend_width, float font_size);
// The entries the chart's legend shows, in drawing order.
std::vector<LegendEntry> legend_entries(const ChartModel& chart);

}  // namespace tavix
