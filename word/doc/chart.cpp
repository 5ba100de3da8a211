/*
 * Reads chart type and legend names, builds starter charts and brings a ChartSpec within its
 * limits. `normalize` does the main work: it settles one point count for the whole chart, makes
 * the label list and every value list that long, and passes the texts through `clean_chart_text`.
 */
#include "word/doc/chart.h"

#include "word/doc/detail/text_util.h"

#include <algorithm>
#include <cmath>

namespace tavix::word {

// The index of the matching name is cast to the enum, so names and enumerators must stand in the
// same order.
std::optional<ChartKind> chart_kind_parse(std::string_view text) {
  const std::string_view t = detail::trim_ws(text);
  for (std::size_t i = 0; i < EnumNames<ChartKind>::names.size(); ++i)
    if (detail::ascii_iequal(t, EnumNames<ChartKind>::names[i])) return static_cast<ChartKind>(i);
  return std::nullopt;
}

std::optional<LegendPos> parse_legend_position(std::string_view text) {
  const std::string_view t = detail::trim_ws(text);
  for (std::size_t i = 0; i < EnumNames<LegendPos>::names.size(); ++i)
    if (detail::ascii_iequal(t, EnumNames<LegendPos>::names[i])) return static_cast<LegendPos>(i);
  return std::nullopt;
}

std::string clean_chart_text(std::string_view text) {
  const std::string_view head = detail::first_chars(text, 1020);
  std::string s;
  s.reserve(head.size());
  for (std::size_t i = 0; i < head.size();) {
    const auto d = utf8::decode(head, i);
    const char32_t c = d.code;
    // One control character becomes one space, so words stay apart; bytes that do not decode are
    // copied unchanged.
    if (d.valid && (c <= 0x1F || (c >= 0x7F && c <= 0x9F))) s += ' ';
    else s.append(head.substr(i, d.length));
    i += d.length;
  }
  std::string_view t = detail::trim_ws(s);
  // Cutting after the leading trim gives the full 255 characters to real text; the cut may fall
  // just after a space, hence the second end trim.
  t = detail::first_chars(t, 255);
  return std::string(detail::trim_end_ws(t));
}

ChartSpec ChartSpec::sample(ChartKind kind) {
  ChartSpec c;
  c.kind = kind;
  c.legend = LegendPos::Bottom;
  const auto series = [](const char* name, std::initializer_list<double> v) {
    ChartSeries s;
    s.name = name;
    for (double x : v) s.values.emplace_back(x);
    return s;
  };
  switch (kind) {
    case ChartKind::Pie:
    case ChartKind::Doughnut:
      c.categories = {"North", "East", "South", "West"};
      c.series = {series("Share", {38, 24, 21, 17})};
      break;
    case ChartKind::Scatter:
      c.categories = {"1", "2", "3", "4"};
      c.series = {series("Series 1", {2.1, 3.4, 3.0, 4.6}), series("Series 2", {1.2, 1.9, 2.8, 3.1})};
      break;
    default:
      c.categories = {"Q1", "Q2", "Q3", "Q4"};
      c.series = {series("Series 1", {3.2, 4.1, 3.6, 5.0}), series("Series 2", {2.0, 2.7, 3.9, 3.3}),
                  series("Series 3", {1.5, 2.2, 2.4, 3.8})};
      break;
  }
  return c;
}

void ChartSpec::normalize() {
  if (series.size() > CHART_MAX_SERIES) series.resize(CHART_MAX_SERIES);
  std::size_t longest = 0;
  for (const auto& s : series) longest = std::max(longest, s.values.size());
  const std::size_t p = std::min(std::max(longest, categories.size()), CHART_MAX_POINTS);
  // The value budget limits the series: 4000 points leave 100000 / 4000 = 25 series, while 392
  // points still allow 255. The test for p == 0 avoids a division by zero.
  const std::size_t s_max = p == 0 ? CHART_MAX_SERIES : std::min(CHART_MAX_VALUES / p, CHART_MAX_SERIES);
  if (series.size() > s_max) series.resize(s_max);
  if (categories.size() > p) categories.resize(p);
  for (auto& c : categories) c = clean_chart_text(c);
  categories.resize(p);
  for (auto& s : series) {
    s.name = clean_chart_text(s.name);
    if (s.values.size() > p) s.values.resize(p);
    // NaN and infinities become gaps; a NaN would also make the spec unequal to itself.
    for (auto& v : s.values)
      if (v && !std::isfinite(*v)) v.reset();
    s.values.resize(p);
  }
  if (title) {
    std::string t = clean_chart_text(*title);
    if (t.empty()) title.reset();
    else title = std::move(t);
  }
}

}  // namespace tavix::word
