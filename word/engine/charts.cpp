/*
 * Turns JSON chart arguments into series, categories and a chart kind, and turns a finished chart
 * description into a graphic. Text and numbers are read leniently one by one, while a wrong
 * container shape or an unknown type is reported as an error. The builder keeps two views of a
 * chart: the drawing made from the normalized description, and that description stored beside it
 * for later edits. Refreshing an existing chart goes through the same builder.
 */
#include <charconv>
#include <cmath>

#include "word/docx/graphic_drawing.h"
#include "word/engine/detail/charts.h"
#include "word/engine/detail/objects.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

bool chart_is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, digits with an optional point (digits on at least one
// side), an optional exponent; the whole text.
std::optional<double> chart_decimal_text(std::string_view t) {
  // The grammar is checked by hand first, because from_chars would also take words such as "inf"
  // and stop quietly at trailing text.
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && chart_is_digit(t[i])) ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && chart_is_digit(t[i])) ++i, ++digits;
  }
  // ".5" and "5." pass with one digit each; "." and "-" have none and fail.
  if (digits == 0) return std::nullopt;
  bool negative_exponent = false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) negative_exponent = t[i] == '-', ++i;
    std::size_t exp_digits = 0;
    while (i < n && chart_is_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  std::string_view number = t;
  // from_chars rejects a leading plus. The text can't be empty here, since at least one digit was
  // counted.
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  // This error code does not tell too large from too small, so the exponent's sign decides:
  // "1e999" gives no value and "-1e-999" gives -0.0.
  if (r.ec == std::errc::result_out_of_range) {
    if (!negative_exponent) return std::nullopt;  // too large: not finite
    return number.front() == '-' ? -0.0 : 0.0;   // too small: zero
  }
  if (r.ec != std::errc() || r.ptr != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

SessionError chart_series_shape_error() {
  return SessionError::bad_params("`series`: " + std::string(kChartDataSignature));
}

}  // namespace

// Null becomes empty text. Other values that are not strings use their compact JSON form, so 12
// reads as "12" and true as "true"; the replace handler keeps invalid UTF-8 from throwing.
std::string chart_text_from_json(const JsonValue& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return clean_chart_text(value.get_ref<const std::string&>());
  return clean_chart_text(value.dump(-1, ' ', false, JsonValue::error_handler_t::replace));
}

// Accepts numbers and numeric strings, so " 2.5 " gives 2.5. Everything else, null included, is no
// value rather than an error.
std::optional<double> chart_value_from_json(const JsonValue& value) {
  if (value.is_number()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
  }
  if (value.is_string()) return chart_decimal_text(trim_unicode_space(value.get_ref<const std::string&>()));
  return std::nullopt;
}

std::expected<std::vector<ChartSeries>, std::string> chart_series_from_json(const JsonValue& elements,
                                                                            std::size_t most) {
  return read_array_prefix<ChartSeries, std::string>(
      elements, most, [](const JsonValue& e) -> std::expected<ChartSeries, std::string> {
        ChartSeries series;
        // An element that is not an object still yields an empty series, so the series after it
        // keep their positions.
        if (!e.is_object()) return series;
        if (auto it = e.find("name"); it != e.end()) series.name = chart_text_from_json(*it);
        if (auto it = e.find("values"); it != e.end() && !it->is_null()) {
          if (!it->is_array()) return std::unexpected(std::string("`values`: an array of numbers (null for none)"));
          const std::size_t points = std::min(CHART_MAX_POINTS, it->size());
          series.values.reserve(points);
          // Unreadable entries are stored as missing points instead of being skipped, which keeps
          // each later value at its own index.
          for (std::size_t k = 0; k < points; ++k) series.values.push_back(chart_value_from_json((*it)[k]));
        }
        return series;
      });
}

// Null is a success holding no kind, so the caller can tell "not given" from an unknown name,
// which is an error.
std::expected<std::optional<ChartKind>, SessionError> chart_type_param(const JsonValue& args) {
  const JsonValue& v = arg(args, "type");
  if (v.is_null()) return std::optional<ChartKind>();
  if (!v.is_string()) return std::unexpected(SessionError::bad_params("`type`: " + std::string(kChartTypeList)));
  const std::string& text = v.get_ref<const std::string&>();
  if (auto kind = chart_kind_parse(text)) return std::optional<ChartKind>(*kind);
  return std::unexpected(
      SessionError::bad_params("unknown chart type `" + text + "`: " + std::string(kChartTypeList)));
}

// A key that is absent leaves its field at the default. A key that is present must hold an array:
// unlike `values` inside a series, null is refused here.
std::expected<ChartDataArgs, SessionError> read_chart_data(const JsonValue& data) {
  ChartDataArgs out;
  if (!data.is_object()) return out;
  if (auto it = data.find("categories"); it != data.end()) {
    if (!it->is_array()) return std::unexpected(SessionError::bad_params("`categories`: an array of strings"));
    std::vector<std::string> categories;
    // Entries past CHART_MAX_POINTS are dropped without an error.
    const std::size_t count = std::min(CHART_MAX_POINTS, it->size());
    categories.reserve(count);
    for (std::size_t i = 0; i < count; ++i) categories.push_back(chart_text_from_json((*it)[i]));
    out.categories = std::move(categories);
  }
  if (auto it = data.find("series"); it != data.end()) {
    if (!it->is_array()) return std::unexpected(chart_series_shape_error());
    auto series = chart_series_from_json(*it, CHART_MAX_SERIES);
    if (!series) return std::unexpected(SessionError::bad_params(series.error()));
    out.series = std::move(*series);
  }
  return out;
}

Graphic build_chart_graphic(ChartSpec spec, std::span<const Rgb> theme_colors, float w, float h) {
  // The drawing shows the cleaned title (none when it cleans to nothing);
  // the stored title is the one given, spaces and the empty text included.
  std::optional<std::string> title = spec.title;
  // Must run after the title was copied and before drawing, because it changes the spec in place.
  spec.normalize();
  Graphic g;
  g.kind = GraphicKind::Chart;
  g.w = w;
  g.h = h;
  g.items = chart_drawing(spec, theme_colors, w, h);
  // Restored only once the items are drawn, so a title of blanks can draw as none and still be
  // stored as given.
  spec.title = std::move(title);
  g.chart = SharedBox<ChartSpec>::make(std::move(spec));
  return g;
}

// Passes the same builder that new charts use, so both are drawn by the same rules.
void refresh_chart_graphic(InlineObject& object, std::span<const Rgb> theme_colors) {
  refresh_graphic_from(object, &Graphic::chart, theme_colors, build_chart_graphic);
}

std::optional<std::string_view> chart_selection_available(const Session& s) {
  return editable_graphic_available(s, &Graphic::chart, GraphicKind::Chart, "select a chart first",
                                    "this chart was made in another program: Pennavelo shows it but can't edit it");
}

}  // namespace tavix::word
