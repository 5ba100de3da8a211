#include "word/docx/detail/drawingml/chart_lists.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "word/docx/detail/drawingml/chart_text_fit.h"
#include "word/docx/detail/drawingml/chart_xml.h"

namespace tavix {

namespace {

// A finite number in plain decimal syntax, no spaces around it.
std::optional<double> finite_number(std::string_view text) { return parse_chart_number(text); }

// "val" as an unsigned decimal with an optional "+"; 0 for anything else.
std::uint64_t point_count_value(const XmlElement& element) {
  const XmlElement* count = element.find("c:ptCount");
  const auto val = count ? count->attr("val") : std::nullopt;
  if (!val) return 0;
  std::string_view t = *val;
  if (t.starts_with('+')) t.remove_prefix(1);
  std::uint64_t n = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return 0;
  return n;
}

float clamp01(double t) { return float(std::clamp(t, 0.0, 1.0)); }

}  // namespace

std::optional<OptionalValues> parse_cached_values(std::span<const std::string> texts) {
  OptionalValues out;
  out.reserve(texts.size());
  for (const std::string& t : texts) {
    if (t.empty()) {
      out.emplace_back();
      continue;
    }
    const auto v = finite_number(t);
    if (!v) return std::nullopt;
    out.emplace_back(*v);
  }
  return out;
}

OptionalValues parse_optional_values(std::span<const std::string> texts) {
  OptionalValues out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(t.empty() ? std::nullopt : finite_number(t));
  return out;
}

OptionalValues category_numbers(std::size_t n) {
  OptionalValues out;
  out.reserve(n);
  for (std::size_t k = 1; k <= n; ++k) out.emplace_back(double(k));
  return out;
}

std::vector<double> axis_tick_values(double minimum, double step, double maximum, std::size_t h) {
  std::vector<double> out;
  for (std::size_t k = 0; k <= h; ++k) {
    const double v = minimum + double(k) * step;
    if (v <= maximum + 1e-9) out.push_back(v);
  }
  return out;
}

std::vector<double> present_series_values(std::span<const OptionalValues> series) {
  std::vector<double> out;
  for (const OptionalValues& s : series)
    for (const auto& v : s)
      if (v) out.push_back(*v);
  return out;
}

std::vector<std::size_t> missing_point_indices(std::span<const std::optional<std::string>> points) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!points[i]) out.push_back(i);
  return out;
}

std::vector<std::vector<std::string>> wrap_axis_labels(std::span<const std::string> labels, float width, float size) {
  std::vector<std::vector<std::string>> out;
  out.reserve(labels.size());
  for (const std::string& l : labels) out.push_back(wrap_label_lines(l, width, size));
  return out;
}

std::vector<double> non_negative_values(std::span<const std::optional<double>> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const auto& v : values) out.push_back(v && *v > 0 ? *v : 0.0);
  return out;
}

std::uint64_t max_point_count(std::span<const XmlElement* const> elements, std::uint64_t start) {
  std::uint64_t best = start;
  for (const XmlElement* e : elements)
    if (e) best = std::max(best, point_count_value(*e));
  return best;
}

std::vector<std::pair<std::string, OptionalValues>> read_series_caches(std::span<const XmlElement* const> series,
                                                                      bool y_values) {
  std::vector<std::pair<std::string, OptionalValues>> out;
  for (const XmlElement* s : series) {
    std::string name;
    if (const XmlElement* tx = s ? s->child("c:tx") : nullptr)
      if (const XmlElement* v = tx->child("c:v")) name = v->text();
    OptionalValues values;
    if (const XmlElement* val = s ? s->child(y_values ? "c:yVal" : "c:val") : nullptr)
      values = parse_optional_values(read_point_texts(*val));
    out.emplace_back(std::move(name), std::move(values));
  }
  return out;
}

std::vector<PlotPoint> scatter_plot_points(std::span<const std::optional<double>> x,
                                           std::span<const std::optional<double>> y, std::size_t from,
                                           std::size_t to, const PlotFrame& f) {
  std::vector<PlotPoint> out;
  for (std::size_t i = from; i < to; ++i) {
    const bool valid = i < x.size() && i < y.size() && x[i] && y[i];
    if (!valid) {
      out.push_back({});
      continue;
    }
    PlotPoint p{true, f.left, 0};
    if (f.x_kind == 1) p.category = f.left + clamp01((*x[i] - f.x_min) / (f.x_max - f.x_min)) * f.width;
    const float ty = clamp01((*y[i] - f.value_min) / (f.value_max - f.value_min));
    p.value = f.horizontal ? f.left + ty * f.width : f.top + f.height - ty * f.height;
    out.push_back(p);
  }
  return out;
}

std::vector<PlotPoint> category_plot_points(std::span<const std::optional<double>> values, std::size_t from,
                                            std::size_t to, std::vector<double>& totals, bool stacked,
                                            const PlotFrame& f) {
  std::vector<PlotPoint> out;
  const std::uint64_t n = f.category_count;
  for (std::size_t i = from; i < to; ++i) {
    if (i >= values.size() || !values[i]) {
      out.push_back({});
      continue;
    }
    double v = *values[i];
    if (stacked && i < totals.size()) {
      v += totals[i];
      totals[i] = v;
    }
    float c = 0;
    if (f.spread_to_edges)
      c = n >= 2 ? f.width * float(i) / float(n - 1) : 0.5f * f.width;
    else
      c = (float(i) + 0.5f) * (f.horizontal ? f.height : f.width) / float(std::max<std::uint64_t>(n, 1));
    const float t = clamp01((v - f.value_min) / (f.value_max - f.value_min));
    out.push_back({true, f.left + c, f.horizontal ? f.left + t * f.width : f.top + f.height - t * f.height});
  }
  return out;
}

}  // namespace tavix
