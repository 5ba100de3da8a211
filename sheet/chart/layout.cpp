// The layout entry: background, margin, title, legend and axis titles, then
// the layout of the chart's kind; and the text, legend and list services
// every step shares.
#include <algorithm>
#include <cmath>

#include "sheet/chart/detail/plot.h"
#include "sheet/model/chart_kinds.h"
#include "sheet/core/text.h"
#include "common/text/utf8.h"

namespace tavix::chart {

namespace {

// Turns a resolved chart into a flat list of primitives. layout_chart cleans and caps the data,
// paints the background, then passes a shrinking Region from the title to the legend to the axis
// titles; what a step uses is subtracted before the next one measures, so reordering the steps
// moves everything after them. The space left goes to the layout for the chart's kind, and the
// finished list passes through a last sanitising step. The other functions serve those layouts:
// they clean values, find ranges, build labels and map data to canvas points.
constexpr float kLegendRow = 14.4f;
constexpr float kLegendGap = 11.7f;
constexpr std::size_t kMaxLegendPoints = 20'000;
// Bounds the work in fit_text: each candidate costs a measurement, so a text that is too wide is
// tried with at most 399 characters, then fewer.
constexpr std::size_t kFitCandidates = 400;

bool finite_above(float v, float limit) { return std::isfinite(v) && v > limit; }

SwatchKind swatch_for(ChartType k) {
  switch (k) {
    case ChartType::Line:
    case ChartType::LineStacked:
    case ChartType::ScatterLines:
    case ChartType::Radar: return SwatchKind::Line;
    case ChartType::LineMarkers: return SwatchKind::LineMarker;
    case ChartType::Scatter:
    case ChartType::Bubble: return SwatchKind::Marker;
    default: return SwatchKind::Square;
  }
}

// The part of the canvas still free: left and top edges, then available width and height. Each
// step that draws at an edge shrinks it for the steps that follow.
struct Region {
  float left, top, aw, ah;
};

// Packs entries greedily into rows first and places them in a second pass, because a row can be
// centred only once its full width is known.
void horizontal_legend(const Builder& b, const std::vector<LegendEntry>& entries, Region& r, bool bottom) {
  struct Placed {
    std::size_t entry;
    float width;
  };
  std::vector<std::vector<Placed>> rows(1);
  // Rows may fill 30% of the height, but one is always allowed: with 200 points free, 60 / 14.4
  // rounds down to 4 rows; with 20 free the 0 is raised to 1.
  const std::size_t row_limit = std::max<std::size_t>(1, std::size_t(std::floor(0.3f * r.ah / kLegendRow)));
  float pos = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const float allowance = swatch_allowance(entries[i].swatch);
    float w = b.measure(entries[i].label, false, 9) + allowance;
    if (w > r.aw) w = r.aw;
    // The gap counts just between neighbours. In a width of 100, entries of 40 and 50 need 40 + 50
    // + 11.7 = 101.7, so the second starts a new row.
    const float end = pos + w + (pos > 0 ? kLegendGap : 0);
    if (pos > 0 && end > r.aw) {
      // Once the rows are used up, this entry and all later ones are left out, even a later one
      // narrow enough for the space remaining.
      if (rows.size() >= row_limit) break;
      rows.emplace_back();
      pos = w;
    } else {
      pos = end;
    }
    rows.back().push_back({i, w});
  }
  const float height = float(rows.size()) * kLegendRow;
  const float first_top = bottom ? r.top + r.ah - height : r.top;
  for (std::size_t ri = 0; ri < rows.size(); ++ri) {
    float row_width = 0;
    for (const Placed& p : rows[ri]) row_width += p.width;
    row_width += kLegendGap * float(rows[ri].size() > 0 ? rows[ri].size() - 1 : 0);
    float x = r.left + std::max(r.aw - row_width, 0.0f) * 0.5f;
    const float centre = first_top + float(ri) * kLegendRow + 7.2f;
    for (const Placed& p : rows[ri]) {
      const LegendEntry& e = entries[p.entry];
      const float allowance = swatch_allowance(e.swatch);
      push_legend_swatch(b.out, e.swatch, e.color, x, centre);
      // Half a point of slack absorbs the rounding from adding the allowance and taking it off
      // again; without it a label that fits exactly could be shortened.
      std::string label = fit_text(b, e.label, 9, std::max(p.width - allowance, 0.0f) + 0.5f);
      push_text(b.out, std::move(label), kTextGrey, TextAlign::Start, TextAlign::Centre, x + allowance, centre, 9);
      x += p.width + kLegendGap;
    }
  }
  // Height is lost in both cases, but the top edge moves only for a legend above the plot. Two
  // rows take 28.8 + 4 = 32.8 points.
  r.ah -= height + 4;
  if (!bottom) r.top += height + 4;
}

// Stacks the entries in one column as wide as the widest label with its swatch, at most 35% of the
// region, and centres it on the height. Entries beyond the rows that fit are dropped from the end.
void vertical_legend(const Builder& b, const std::vector<LegendEntry>& entries, Region& r, bool right) {
  float column = 0;
  for (const LegendEntry& e : entries)
    column = std::max(column, b.measure(e.label, false, 9) + swatch_allowance(e.swatch));
  column = std::min(column, 0.35f * r.aw);
  const std::size_t fit_rows = std::max<std::size_t>(1, std::size_t(std::floor(r.ah / kLegendRow)));
  const std::size_t n = std::min(entries.size(), fit_rows);
  const float first_top = r.top + std::max(r.ah - float(n) * kLegendRow, 0.0f) * 0.5f;
  const float x = right ? r.left + r.aw - column : r.left;
  for (std::size_t i = 0; i < n; ++i) {
    const LegendEntry& e = entries[i];
    const float centre = first_top + float(i) * kLegendRow + 7.2f;
    const float allowance = swatch_allowance(e.swatch);
    push_legend_swatch(b.out, e.swatch, e.color, x, centre);
    push_text(b.out, fit_text(b, e.label, 9, std::max(column - allowance, 0.0f) + 0.5f), kTextGrey,
              TextAlign::Start, TextAlign::Centre, x + allowance, centre, 9);
  }
  r.aw -= column + 8;
  if (!right) r.left += column + 8;
}

}  // namespace

// Turns a width that is negative or not finite into 0, so one odd result from the measurer cannot
// spread NaN through the positions computed from it.
float Builder::measure(std::string_view text, bool bold, float size) const {
  const float w = measurer.measure_text(text, bold, size);
  return std::isfinite(w) && w > 0 ? w : 0.0f;
}

// Picks white or near-black text by the weighted brightness of the fill; alpha plays no part. Pure
// blue gives 0.114 * 255 = 29 and white text, pure yellow gives 226 and dark text.
Rgba label_color_on(Rgba fill) {
  const double luma = 0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b;
  return luma < 150 ? kWhite : Rgba{0x26, 0x26, 0x26, 255};
}

Rgba fallback_palette_color(std::size_t i) {
  static const Theme theme = Theme::default_theme();
  return accent_color(theme, i);
}

// Wraps around when there are more items than colours: with 6 colours, item 8 takes colour 2. The
// empty check also keeps the remainder from dividing by zero.
Rgba palette_color(const LayoutData& data, std::size_t i) {
  if (data.palette.empty()) return fallback_palette_color(i);
  return data.palette[i % data.palette.size()];
}

// Returns the text unchanged if it fits, otherwise the longest candidate prefix that fits with an
// ellipsis added. Cuts fall on character starts, so a multi-byte character is not split. An empty
// result means nothing useful fits, and push_text drops it.
std::string fit_text(const Builder& b, std::string_view text, float size, float max_width) {
  if (b.measure(text, false, size) <= max_width) return std::string(text);
  // Offsets of the first kFitCandidates character starts are all the
  // candidates can need.
  std::vector<std::size_t> starts;
  for (std::size_t pos = 0; pos < text.size() && starts.size() <= kFitCandidates;
       pos += utf8::decode(text, pos).length)
    starts.push_back(pos);
  std::size_t chars = starts.size();
  if (chars > kFitCandidates) chars = utf8::count(text);
  if (chars == 0) return {};
  // Counts down from the longest candidate. For five characters k runs 4, 3, 2, 1, 0, the whole
  // text having failed already; testing k-- > 0 lets the unsigned counter reach 0 and still stop.
  for (std::size_t k = std::min(chars - 1, kFitCandidates - 1) + 1; k-- > 0;) {
    std::string candidate(text.substr(0, k < starts.size() ? starts[k] : text.size()));
    candidate += "\u2026";
    if (b.measure(candidate, false, size) <= max_width) {
      // With k at 0 the candidate is a lone ellipsis, which says nothing, so it counts as no text.
      if (k == 0) return {};
      return candidate;
    }
  }
  return {};
}

void push_text(ChartLayout& out, std::string text, Rgba color, TextAlign h, TextAlign v, float x, float y,
               float size) {
  if (text.empty()) return;
  Text t;
  t.text = std::move(text);
  t.x = x;
  t.y = y;
  t.size = size;
  t.color = color;
  t.h_align = h;
  t.v_align = v;
  out.emplace_back(std::move(t));
}

// The swatch's width plus 4 points of space: 7.2 + 4 for the square, 14.4 + 4 for the others. It
// has to change together with the sizes in push_legend_swatch, or labels and swatches may overlap.
float swatch_allowance(SwatchKind kind) { return kind == SwatchKind::Square ? 11.2f : 18.4f; }

void push_legend_swatch(ChartLayout& out, SwatchKind kind, Rgba color, float x, float y) {
  switch (kind) {
    case SwatchKind::Square: out.emplace_back(Rect{std::nullopt, x, y - 3.6f, 7.2f, 7.2f, 0, color}); break;
    case SwatchKind::Line:
    case SwatchKind::LineMarker:
      out.emplace_back(Polyline{{{x, y}, {x + 14.4f, y}}, color, 2, false});
      if (kind == SwatchKind::LineMarker) out.emplace_back(Circle{std::nullopt, x + 7.2f, y, 2.52f, color});
      break;
    case SwatchKind::Marker: out.emplace_back(Circle{std::nullopt, x + 7.2f, y, 2.88f, color}); break;
  }
}

// Chooses what the legend explains: data points for the pie family, fixed bar roles for a
// waterfall, nothing for four kinds, and series followed by trendlines for the rest. An empty list
// makes layout_chart reserve no space.
std::vector<LegendEntry> legend_entries(const Chart& chart, const LayoutData& data) {
  std::vector<LegendEntry> out;
  if (chart.legend == LegendPosition::None) return out;
  switch (chart.kind) {
    case ChartType::Pie:
    case ChartType::Doughnut:
    case ChartType::Treemap:
    case ChartType::Sunburst: {
      if (data.series.empty()) return out;
      const SeriesData& s = data.series.front();
      const std::size_t n = std::min(s.values.size(), kMaxLegendPoints);
      out.reserve(n);
      for (std::size_t i = 0; i < n; ++i)
        out.push_back({category_label(data.categories, i), i == 0 ? s.color : palette_color(data, i),
                       SwatchKind::Square});
      return out;
    }
    case ChartType::Histogram:
    case ChartType::Funnel:
    case ChartType::Stock:
    // Box-and-whisker charts name their series along the category axis.
    case ChartType::BoxWhisker: return out;
    // plot_waterfall fills its bars with these same colours, the total taking the series colour,
    // so both places have to change together.
    case ChartType::Waterfall:
      if (data.series.empty()) return out;
      out.push_back({"Increase", kIncrease, SwatchKind::Square});
      out.push_back({"Decrease", kDecrease, SwatchKind::Square});
      out.push_back({"Total", data.series.front().color, SwatchKind::Square});
      return out;
    default: break;
  }
  const bool combo = chart.kind == ChartType::Combo;
  // The kind used for a series' swatch and trendline check. Outside a combo chart it is the
  // chart's kind, whatever the series says; inside one, a series itself marked Combo counts as a
  // line.
  auto own_kind = [&](const SeriesData& s) {
    if (!combo) return chart.kind;
    return s.kind == ChartType::Combo ? ChartType::Line : s.kind;
  };
  for (const SeriesData& s : data.series) out.push_back({s.name, s.color, swatch_for(own_kind(s))});
  for (const SeriesData& s : data.series) {
    if (!chart_kind_has_trendlines(own_kind(s))) continue;
    const std::size_t n = std::min<std::size_t>(s.trendlines.size(), kMaxTrendlines);
    for (std::size_t t = 0; t < n; ++t) {
      const ChartTrendline& tl = s.trendlines[t];
      out.push_back({tl.name ? *tl.name : trendline_label(tl.kind, s.name), tl.rgba, SwatchKind::Line});
    }
  }
  return out;
}

// --- list builders

OptNumbers sanitize_values(const OptNumbers& values, std::size_t limit) {
  const std::size_t n = std::min(values.size(), limit);
  OptNumbers out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& v = values[i];
    // NaN and infinity become gaps in place, so values stay in line with their categories. The
    // limit of 1e300 leaves headroom below the largest double, about 1.8e308, so adding or
    // subtracting two values stays finite.
    if (v && std::isfinite(*v)) out[i] = std::clamp(*v, -1e300, 1e300);
  }
  return out;
}

std::vector<SeriesData> copy_layout_series(const std::vector<SeriesData>& series, std::size_t count) {
  std::vector<SeriesData> out;
  const std::size_t n = std::min(series.size(), count);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const SeriesData& s = series[i];
    SeriesData c;
    c.name = s.name;
    c.num_fmt = s.num_fmt;
    c.color = s.color;
    c.secondary = s.secondary;
    c.smooth = s.smooth;
    c.kind = s.kind;
    c.values = sanitize_values(s.values, kMaxValues);
    // An unset list stays unset, since series_points reads that as the sign to number the points
    // 1, 2, 3; an empty list would instead make every point absent.
    if (s.x_values) c.x_values = sanitize_values(*s.x_values, kMaxValues);
    if (s.bubble_sizes) c.bubble_sizes = sanitize_values(*s.bubble_sizes, kMaxValues);
    c.trendlines.assign(s.trendlines.begin(),
                        s.trendlines.begin() + std::ptrdiff_t(std::min<std::size_t>(s.trendlines.size(), kMaxTrendlines)));
    out.push_back(std::move(c));
  }
  return out;
}

std::string category_label(std::span<const std::string> categories, std::size_t i) {
  return i < categories.size() ? categories[i] : std::to_string(i + 1);
}

std::vector<std::string> category_labels(std::span<const std::string> categories, std::size_t a, std::size_t b) {
  std::vector<std::string> out;
  out.reserve(b > a ? b - a : 0);
  for (std::size_t i = a; i < b; ++i) out.push_back(category_label(categories, i));
  return out;
}

// Slots from n on are padding and get an empty text rather than a number: with n = 3, a = 0 and b
// = 5, the last two labels are blank.
std::vector<std::string> slot_labels(std::span<const std::string> categories, std::size_t n, std::size_t a,
                                     std::size_t b) {
  std::vector<std::string> out;
  out.reserve(b > a ? b - a : 0);
  for (std::size_t i = a; i < b; ++i) out.push_back(i < n ? category_label(categories, i) : std::string());
  return out;
}

std::vector<std::string> tick_texts(const std::vector<double>& ticks, const ChartNumberFormat& format, double step) {
  std::vector<std::string> out;
  out.reserve(ticks.size());
  for (double t : ticks) out.push_back(chart_number_text(format, step, t));
  return out;
}

// The first bin is closed on both sides and later ones are open at the lower edge, matching how
// plot_histogram puts a value that lies on an edge into the lower bin.
std::vector<std::string> bin_labels(double first_lower, double width, const std::vector<double>& upper_edges,
                                    const ChartNumberFormat& format, std::size_t a, std::size_t b) {
  std::vector<std::string> out;
  out.reserve(b > a ? b - a : 0);
  for (std::size_t i = a; i < b; ++i) {
    const double lower = first_lower + double(i) * width;
    const double upper = i < upper_edges.size() ? upper_edges[i] : lower;
    // A decimal comma would run into the comma between the edges.
    out.push_back(std::string(i == 0 ? "[" : "(") + chart_number_text(format, width / 10, lower) +
                  (format.italian ? "; " : ", ") +
                  chart_number_text(format, width / 10, upper) + "]");
  }
  return out;
}

std::vector<std::string> series_names(const std::vector<SeriesData>& series) {
  std::vector<std::string> out;
  out.reserve(series.size());
  for (const SeriesData& s : series) out.push_back(s.name);
  return out;
}

// x is the value's place counted from 1, gaps included: 5, gap, 7 gives (1, 5) and (3, 7).
std::vector<XY> index_points(const OptNumbers& values, std::size_t limit) {
  std::vector<XY> out;
  const std::size_t n = std::min(values.size(), limit);
  for (std::size_t i = 0; i < n; ++i)
    if (values[i]) out.push_back({double(i + 1), *values[i]});
  return out;
}

std::vector<double> present_values(const OptNumbers& values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const auto& v : values)
    if (v) out.push_back(*v);
  return out;
}

ValueRange values_range(const std::vector<SeriesData>& series) {
  ValueRange r;
  for (const SeriesData& s : series)
    for (const auto& v : s.values) {
      if (!v) continue;
      if (!r.found) {
        r = {true, *v, *v};
        continue;
      }
      if (*v < r.min) r.min = *v;
      if (*v > r.max) r.max = *v;
    }
  return r;
}

ValueRange stacked_range(std::span<const std::vector<StackedPoint>> lists, bool top_only) {
  std::optional<Extent> ext;
  for (const auto& list : lists)
    for (const StackedPoint& p : list)
      if (p.present) ext = fold_value_extent(top_only, ext, std::pair{p.base, p.top});
  return ext ? ValueRange{true, ext->lo, ext->hi} : ValueRange{};
}

namespace {

template <class Coordinate>
ValueRange points_range(std::span<const std::vector<DataPoint>> lists, Coordinate coordinate) {
  ValueRange r;
  for (const auto& list : lists)
    for (const DataPoint& p : list) {
      if (!p.present) continue;
      const double v = coordinate(p);
      // std::min and std::max keep a NaN given as their first argument, so a NaN taken as the
      // first value would stay in the range for good.
      if (std::isnan(v)) continue;
      if (!r.found) r = {true, v, v};
      r.min = std::min(r.min, v);
      r.max = std::max(r.max, v);
    }
  return r;
}

}  // namespace

ValueRange points_x_range(std::span<const std::vector<DataPoint>> lists) {
  return points_range(lists, [](const DataPoint& p) { return p.x; });
}

ValueRange points_y_range(std::span<const std::vector<DataPoint>> lists) {
  return points_range(lists, [](const DataPoint& p) { return p.y; });
}

// Indexes past the end of flags count as false. With flags {true, false}, target false and the
// range 0 to 4, the result is 1, 2 and 3.
std::vector<std::size_t> flag_indexes(const std::vector<bool>& flags, bool target, std::size_t a, std::size_t b) {
  std::vector<std::size_t> out;
  for (std::size_t i = a; i < b; ++i)
    if ((i < flags.size() && flags[i]) == target) out.push_back(i);
  return out;
}

// Gives one point per value, absent ones included, so an index stays valid in the lists mapped
// from this one. With x values a point needs both numbers; without them x is the place counted
// from 1.
std::vector<DataPoint> series_points(const SeriesData& s) {
  std::vector<DataPoint> out(s.values.size());
  for (std::size_t i = 0; i < s.values.size(); ++i) {
    const auto& v = s.values[i];
    DataPoint& p = out[i];
    p.y = v ? *v : 0;
    if (s.x_values) {
      const bool has_x = i < s.x_values->size() && (*s.x_values)[i];
      p.x = has_x ? *(*s.x_values)[i] : 0;
      p.present = v && has_x;
    } else {
      p.x = double(i + 1);
      p.present = bool(v);
    }
  }
  return out;
}

std::vector<double> abs_values(const OptNumbers& values, std::size_t limit) {
  const std::size_t n = std::min(values.size(), limit);
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = values[i] ? std::abs(*values[i]) : 0;
  return out;
}

std::vector<double> series_abs_values(const SeriesData& s, std::size_t a, std::size_t b) {
  std::vector<double> out;
  out.reserve(b > a ? b - a : 0);
  for (std::size_t i = a; i < b; ++i) out.push_back(i < s.values.size() && s.values[i] ? std::abs(*s.values[i]) : 0);
  return out;
}

// The index travels with each value because filtering breaks the match with categories and
// colours.
std::vector<std::pair<std::size_t, double>> positive_items(const OptNumbers& values, std::size_t limit) {
  std::vector<std::pair<std::size_t, double>> out;
  const std::size_t n = std::min(values.size(), limit);
  for (std::size_t i = 0; i < n; ++i)
    if (values[i] && *values[i] > 0) out.emplace_back(i, *values[i]);
  return out;
}

std::vector<XY> present_points(const std::vector<DataPoint>& points) {
  std::vector<XY> out;
  for (const DataPoint& p : points)
    if (p.present) out.push_back({p.x, p.y});
  return out;
}

// An empty sizes list gives every present point size 1; otherwise a point whose size is missing,
// zero or negative is left out. The limit counts bubbles produced, not points looked at.
std::vector<Bubble> bubble_list(const std::vector<OptPoint>& mapped, const OptNumbers& sizes, std::size_t limit) {
  std::vector<Bubble> out;
  for (std::size_t i = 0; i < mapped.size() && out.size() < limit; ++i) {
    if (!mapped[i].present) continue;
    const Point at{mapped[i].x, mapped[i].y};
    if (sizes.empty()) out.push_back({at, 1});
    else if (i < sizes.size() && sizes[i] && *sizes[i] > 0) out.push_back({at, *sizes[i]});
  }
  return out;
}

// --- plot geometry

std::vector<OptPoint> map_category_points(const std::vector<StackedPoint>& points, std::size_t first,
                                          bool horizontal, const PlotRect& in, float band, const AxisScale& span) {
  // Slot centres lie at (i + 0.5) * band: slot 2 with a band of 20 sits 50 points in. Horizontal
  // charts count slots from the bottom edge up, vertical ones from the left. Absent points keep a
  // default entry so indexes still match.
  std::vector<OptPoint> out(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (!points[k].present) continue;
    const float i = float(first + k);
    const float t = float(value_fraction(points[k].top, span.min, span.max));
    out[k] = horizontal ? OptPoint{true, in.y + in.height - (i + 0.5f) * band, in.x + t * in.width}
                        : OptPoint{true, in.x + (i + 0.5f) * band, in.y + in.height - t * in.height};
  }
  return out;
}

std::vector<OptPoint> map_scatter_points(const std::vector<DataPoint>& points, const AxisScale& xs,
                                         const AxisScale& ys, const PlotRect& in) {
  std::vector<OptPoint> out(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!points[i].present) continue;
    out[i] = {true, in.x + float(value_fraction(points[i].x, xs.min, xs.max)) * in.width,
              in.y + in.height - float(value_fraction(points[i].y, ys.min, ys.max)) * in.height};
  }
  return out;
}

namespace {

// The point at `fraction` of a turn from 12 o'clock, clockwise.
Point on_circle(float fraction, float radius, Point centre) {
  // Sine drives x and negated cosine drives y because y grows downwards: a fraction of 0.25 lands
  // directly right of the centre, 0.5 directly below.
  const float a = fraction * kFullTurn;
  return Point{centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

}  // namespace

std::vector<Point> radar_points(const SeriesData& s, std::size_t a, std::size_t b, std::size_t n, double scale_min,
                                double scale_max, float radius, Point centre) {
  std::vector<Point> out;
  out.reserve(b > a ? b - a : 0);
  for (std::size_t i = a; i < b; ++i) {
    // A missing value is placed at the scale's minimum, so the outline keeps one corner per spoke.
    const double v = i < s.values.size() && s.values[i] ? *s.values[i] : scale_min;
    const float rho = float(value_fraction(v, scale_min, scale_max)) * radius;
    out.push_back(on_circle(float(i) / float(n), rho, centre));
  }
  return out;
}

std::vector<Point> ring_points(std::size_t a, std::size_t b, std::size_t n, float radius, Point centre) {
  std::vector<Point> out;
  out.reserve(b > a ? b - a : 0);
  for (std::size_t i = a; i < b; ++i) out.push_back(on_circle(float(i) / float(n), radius, centre));
  return out;
}

// Both ends are included, unlike the half-open ranges above: 0 to 48 gives 49 points, the last
// closing the circle on the first.
std::vector<Point> circle_points(std::size_t a, std::size_t b, float radius, Point centre) {
  std::vector<Point> out;
  out.reserve(b >= a ? b - a + 1 : 0);
  for (std::size_t m = a; m <= b; ++m) out.push_back(on_circle(float(m) / 48, radius, centre));
  return out;
}

// --- the entry

ChartLayout layout_chart(const Chart& chart, const ChartData& data, const TextMeasurer& measurer, float width,
                         float height) {
  ChartLayout out;
  auto usable_size = [](float v) { return std::isfinite(v) && v >= 1 && v <= 10'000'000; };
  if (!usable_size(width) || !usable_size(height)) return out;
  LayoutData ld;
  // Categories and palette are views into the caller's data; just the series are copied, because
  // their values get cleaned.
  ld.categories = std::span<const std::string>(data.categories)
                      .first(std::min<std::size_t>(data.categories.size(), kMaxValues));
  ld.series = copy_layout_series(data.series, kMaxSeries);
  ld.palette = std::span<const Rgba>(data.palette).first(std::min<std::size_t>(data.palette.size(), kMaxValues));
  ld.plot_fill = data.plot_fill;
  ld.axis_text_color = data.axis_text_color;
  ld.italian = data.italian;
  const Builder b{out, measurer};

  out.emplace_back(Rect{ChartStroke{kGridGrey, 1}, 0, 0, width, height, 0, kWhite});
  // 4% of the shorter side, held between 2 and 10: a 400 x 200 canvas gets 8 points.
  const float m = std::clamp(0.04f * std::min(width, height), 2.0f, 10.0f);
  Region r{m, m, width - 2 * m, height - 2 * m};

  std::string title;
  // An explicit title that is blank suppresses the title altogether; the name of a lone series
  // steps in just when no title is set.
  if (chart.title) title = std::string(trim_unicode(*chart.title));
  else if (ld.series.size() == 1) title = ld.series.front().name;
  if (!title.empty()) {
    const float size = std::clamp(0.12f * height, 4.0f, 14.0f);
    push_text(out, fit_text(b, title, size, r.aw), kTextGrey, TextAlign::Centre, TextAlign::Start, 0.5f * width, m,
              size);
    // The band is reserved even if the fitted title came back empty. At size 14 it is 18.2 + 4 =
    // 22.2 points.
    const float band = size * 1.3f + 4;
    r.ah -= band;
    r.top = m + band;
  }

  const auto entries = legend_entries(chart, ld);
  if (!entries.empty() && finite_above(r.aw, 4) && finite_above(r.ah, 4)) {
    switch (chart.legend) {
      case LegendPosition::Bottom: horizontal_legend(b, entries, r, true); break;
      case LegendPosition::Top: horizontal_legend(b, entries, r, false); break;
      case LegendPosition::Left: vertical_legend(b, entries, r, false); break;
      case LegendPosition::Right: vertical_legend(b, entries, r, true); break;
      case LegendPosition::None: break;
    }
  }

  // Checked again because the legend may have used up the region. The test for series also lets
  // the layouts below read the first one.
  if (finite_above(r.aw, 4) && finite_above(r.ah, 4) && !ld.series.empty()) {
    const PlotRect region{r.left, r.top, r.aw, r.ah};
    // These kinds return to the final pass before axis titles are considered, so any axis titles
    // set on them are ignored.
    switch (chart.kind) {
      case ChartType::Pie:
      case ChartType::Doughnut:
      case ChartType::Sunburst: layout_pie(b, chart, ld, region); goto final_pass;
      case ChartType::Radar: layout_radar(b, chart, ld, region); goto final_pass;
      case ChartType::Funnel: layout_funnel(b, chart, ld, region); goto final_pass;
      case ChartType::Treemap: layout_treemap(b, chart, ld, region); goto final_pass;
      default: break;
    }
    if (chart.x_title) {
      const std::string_view t = trim_unicode(*chart.x_title);
      if (!t.empty()) {
        push_text(out, fit_text(b, t, 10, r.aw), kTextGrey, TextAlign::Centre, TextAlign::End, r.left + 0.5f * r.aw,
                  r.top + r.ah, 10);
        r.ah -= 16;
      }
    }
    if (chart.y_title) {
      const std::string_view t = trim_unicode(*chart.y_title);
      if (!t.empty()) {
        // The text is turned by a quarter, so its length is fitted to the height, which the x
        // title has already reduced.
        std::string fitted = fit_text(b, t, 10, r.ah);
        if (!fitted.empty()) {
          Text text;
          text.text = std::move(fitted);
          text.x = r.left;
          text.y = r.top + 0.5f * r.ah;
          text.size = 10;
          text.color = kTextGrey;
          text.rotation = -kHalfPi;
          text.h_align = TextAlign::Centre;
          text.v_align = TextAlign::Start;
          out.emplace_back(std::move(text));
        }
        r.aw -= 16;
        r.left += 16;
        if (!std::isfinite(r.aw)) goto final_pass;
      }
    }
    if (finite_above(r.aw, 4) && finite_above(r.ah, 4)) {
      const PlotRect plot{r.left, r.top, r.aw, r.ah};
      // Kinds not listed share the category plotter with the bar kinds; the last argument is true
      // for the three bar kinds alone.
      switch (chart.kind) {
        case ChartType::BarClustered:
        case ChartType::BarStacked:
        case ChartType::BarStacked100: plot_category_chart(b, chart, ld, plot, true); break;
        case ChartType::Scatter:
        case ChartType::ScatterLines:
        case ChartType::Bubble: plot_scatter(b, chart, ld, plot); break;
        case ChartType::Histogram: plot_histogram(b, chart, ld, plot); break;
        case ChartType::Waterfall: plot_waterfall(b, chart, ld, plot); break;
        case ChartType::BoxWhisker: layout_box_whisker(b, chart, ld, plot); break;
        case ChartType::Stock: layout_stock(b, chart, ld, plot); break;
        default: plot_category_chart(b, chart, ld, plot, false); break;
      }
    }
  }
// Charts without series or room also end here and keep their background. Since the gotos jump
// forward to this label, a variable initialised at function level between them and here would not
// compile.
final_pass:
  return sanitize_chart_primitives(std::move(out), width, height);
}

}  // namespace tavix::chart
