// A chart placed in a document: type, category labels, data series, title,
// legend and data labels, brought within fixed bounds before it is stored or
// written (255 series, 4000 points, 100000 values, cleaned texts of at most
// 255 characters, never an empty title).
#pragma once

#include "word/doc/enum_names.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::word {

enum class ChartKind : std::uint8_t {
  Column, ColumnStacked, Bar, BarStacked, Line, Area, Pie, Doughnut, Scatter
};
TAVIX_WORD_ENUM_NAMES(ChartKind, "column", "columnStacked", "bar", "barStacked", "line", "area",
                      "pie", "doughnut", "scatter");
// Trimmed, ASCII case ignored.
std::optional<ChartKind> chart_kind_parse(std::string_view text);

enum class LegendPos : std::uint8_t { Right, Left, Top, Bottom };
TAVIX_WORD_ENUM_NAMES(LegendPos, "right", "left", "top", "bottom");
std::optional<LegendPos> parse_legend_position(std::string_view text);

inline constexpr std::size_t CHART_MAX_SERIES = 255;
inline constexpr std::size_t CHART_MAX_POINTS = 4000;
inline constexpr std::size_t CHART_MAX_VALUES = 100000;

struct ChartSeries {
  std::string name;
  std::vector<std::optional<double>> values;  // unset: a gap
  friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

struct ChartSpec {
  ChartKind kind = ChartKind::Column;
  std::vector<std::string> categories;
  std::vector<ChartSeries> series;
  std::optional<std::string> title;
  std::optional<LegendPos> legend;
  bool data_labels = false;
  friend bool operator==(const ChartSpec&, const ChartSpec&) = default;

  static ChartSpec sample(ChartKind kind);
  void normalize();
  static ChartSpec normalized(ChartSpec c) {
    c.normalize();
    return c;
  }
};

// At most 1020 characters read, control characters as spaces, trimmed, at
// most 255 characters, trimmed at the end again.
std::string clean_chart_text(std::string_view text);

}  // namespace tavix::word
