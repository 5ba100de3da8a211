// Chart parts (c:chartSpace) shown as static vector drawings: the part is
// read into a ChartModel (kinds, grouping, axes, categories, series,
// palette, title, legend, sizes), then laid out at the frame's size into
// GraphicItems: background, title and legend, then the pie or doughnut
// slices, the plot of the axis kinds, or a framed placeholder for a kind
// that is not drawn.
//
//   draw_chart_part -> read_chart_model -> layout (chart_drawing.h)
//                                           -> draw_plot_area (chart_plot.h)
//
// Nothing in a chart part is an error: what is missing takes its default,
// and the work is bounded for any input (256 series, 10,000 points a
// series, 100,000 points a chart, 10,000 categories, 200 characters a
// name, title or category label). Coordinates are points from the frame's
// top left. Texts are never measured with fonts: n characters at size s
// are n x s x 0.55 wide and a line 1.3 x s high.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/chart.h"
#include "word/doc/drawing.h"
#include "word/docx/xml_tree.h"

namespace tavix {

enum class ChartModelKind : std::uint8_t { Bar, Line, Area, Pie, Doughnut, Scatter };
enum class ChartGrouping : std::uint8_t { Standard, Stacked, PercentStacked };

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
  std::vector<std::optional<word::Rgb>> point_colors;
  std::vector<std::optional<double>> label_values;
  std::optional<std::string> values_format;
  std::optional<std::string> x_values_format;
  std::optional<word::Rgb> color;
  float line_width = 2.25f;
  bool line_visible = true;
  bool show_values = false;
};

struct ChartModel {
  ChartModelAxis category_axis;
  ChartModelAxis value_axis;
  std::vector<std::string> categories;
  std::vector<ChartModelSeries> series;
  std::vector<word::Rgb> palette;  // six accents
  std::string value_format = "General";
  std::optional<std::string> title;
  double first_slice_angle = 0;
  std::size_t point_count = 0;
  std::optional<word::Rgb> plot_border;
  float gap_width = 1.5f;
  float overlap = 0;
  float doughnut_hole = 0.5f;
  float font_size = 9;
  bool horizontal = false;
  bool vary_colors = false;
  bool date1904 = false;
  ChartGrouping grouping = ChartGrouping::Standard;
  std::optional<word::LegendPos> legend;
  ChartModelKind kind = ChartModelKind::Bar;
};

inline constexpr std::size_t CHART_PART_MAX_SERIES = 256;
inline constexpr std::size_t CHART_PART_SERIES_POINTS = 10'000;
inline constexpr std::size_t CHART_PART_TOTAL_POINTS = 100'000;
inline constexpr std::size_t CHART_PART_MAX_CATEGORIES = 10'000;
inline constexpr std::size_t CHART_PART_MAX_TEXT = 200;

// The chart drawn into a width x height frame, in drawing order; empty for
// an unusable frame or a part that holds no drawable chart.
std::vector<word::GraphicItem> draw_chart_part(const XmlElement& chart_space, std::span<const word::Rgb> theme_colors,
                                               float width, float height);

// The result of reading: a model for the kinds that are drawn; for a
// chart-type element that is not, its element name (placeholder); or
// nothing at all.
struct ChartPartRead {
  std::optional<ChartModel> model;
  const XmlElement* unsupported = nullptr;
};
ChartPartRead read_chart_model(const XmlElement& chart_space, std::span<const word::Rgb> theme_colors);

// Pieces of the reading the placeholder and the tests use.
enum class ShowValues : std::uint8_t { Unset, Shown, Hidden };
ShowValues read_show_values(const XmlElement* labels);
struct ReadSeries {
  std::vector<ChartModelSeries> series;
  std::vector<ShowValues> labels;  // each series' own label setting
};
ReadSeries read_chart_series(const XmlElement& chart_type, ChartModelKind kind,
                             std::span<const word::Rgb> theme_colors);
// Entries of a c:numCache/c:strCache/literal: texts, none where absent.
std::vector<std::optional<std::string>> read_cache_points(const XmlElement& cache, std::size_t limit);
ChartModelAxis read_chart_axis(const XmlElement* axis);
std::optional<std::string> read_chart_title(const XmlElement& chart, std::span<const ChartModelSeries> series);
float read_chart_font_size(const XmlElement& chart_space);

}  // namespace tavix
