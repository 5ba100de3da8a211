// The chart family's readers of JSON arguments, the graphic a chart
// record is drawn into, and its availability rule (word/engine/charts.cpp,
// cmd/charts.cpp).
//
// Chart texts (categories, series names) read from any JSON value: null is
// the empty text, a string itself, anything else its compact JSON text;
// each is then cleaned (`clean_chart_text`). Series values are JSON
// numbers or decimal texts; everything else, and every value that is not
// finite, is a gap.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/chart.h"
#include "word/doc/document.h"
#include "word/doc/drawing.h"
#include "word/engine/command.h"

namespace tavix::word {

inline constexpr std::string_view kChartTypeList = "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter";
inline constexpr std::string_view kChartDataSignature =
    R"({"categories": [string], "series": [{"name": string, "values": [number|null]}]})";

std::string chart_text_from_json(const JsonValue& value);
std::optional<double> chart_value_from_json(const JsonValue& value);
// The first `most` elements of the array as series; the first element
// whose "values" is neither null nor an array fails the whole read with
// "`values`: an array of numbers (null for none)".
std::expected<std::vector<ChartSeries>, std::string> chart_series_from_json(const JsonValue& elements,
                                                                            std::size_t most);

// The optional chart type of "type" (missing or null: none).
std::expected<std::optional<ChartKind>, SessionError> chart_type_param(const JsonValue& args);

// The "categories" and "series" of a data object, each when present.
struct ChartDataArgs {
  std::optional<std::vector<std::string>> categories;
  std::optional<std::vector<ChartSeries>> series;
};
std::expected<ChartDataArgs, SessionError> read_chart_data(const JsonValue& data);

// A chart graphic holding the normalised record, drawn at w x h.
Graphic build_chart_graphic(ChartSpec spec, std::span<const Rgb> theme_colors, float w, float h);
// Draws a chart object anew at its own size; other objects stay as they are.
void refresh_chart_graphic(InlineObject& object, std::span<const Rgb> theme_colors);

// The five commands that change the selected chart need one: none, or why not.
std::optional<std::string_view> chart_selection_available(const Session& s);

}  // namespace tavix::word
