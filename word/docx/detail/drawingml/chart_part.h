// Chart parts (c:chartSpace) shown as static vector drawings: the part is
// read into a ChartModel (kinds, grouping, axes, categories, series,
// palette, title, legend, sizes), then laid out at the frame's size by the
// chart layout (common/chart/document_chart.h) and its figure taken over
// item for item as GraphicItems.
//
//   draw_chart_part -> read_chart_model -> layout_chart -> GraphicItems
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

#include "common/chart/document_chart.h"
#include "word/doc/chart.h"
#include "word/doc/drawing.h"
#include "word/docx/xml_tree.h"

namespace tavix {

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
// The chart space's background rectangle: white without "c:spPr"; none when
// its shape properties have neither fill nor line.
std::optional<ChartBackground> read_chart_background(const XmlElement& chart_space,
                                                     std::span<const word::Rgb> theme_colors);
// Appends the text of every a:t below `element`, in document order.
void collect_rich_text(const XmlElement& element, std::string& out);
// A category cache entry as its label (formatted when the source has a
// format code and the text is a number), at most 200 characters.
std::string category_label(const std::optional<std::string>& text, const std::optional<std::string>& format_code,
                           bool date1904);
// A layout figure as the document's drawing items, one for one.
std::vector<word::GraphicItem> graphic_items(const chart::Figure& figure);

}  // namespace tavix
