// The scatter, histogram, waterfall, box-and-whisker and stock plotters.
#include <algorithm>
#include <cmath>

#include "sheet/chart/detail/plot.h"
#include "sheet/core/value.h"

namespace tavix::chart {

namespace {

// Appends the primitives of five axis-based charts. Each plotter follows one path: gather the
// values and their range, derive the axis scale, draw the axes, then map values into the inner
// area the axes leave. That order is forced, because positions depend on both the scale and the
// area returned. A plotter with no values to show returns before its axes; one whose inner area is
// unusable stops just after them. Primitives are painted in the order they are added, so what must
// lie on top comes last.
constexpr std::size_t kMaxBubbles = 5000;
constexpr std::size_t kMaxOutliers = 5000;
constexpr Rgba kStockGrey{0x40, 0x40, 0x40, 255};

// Fractions run up from the bottom edge while y grows downwards: a fraction of 0.25 in an area 200
// points high lies 50 points above its lower edge.
float ypos(const PlotRect& in, const AxisScale& s, double v) {
  return in.y + in.height - float(value_fraction(v, s.min, s.max)) * in.height;
}

ValueAxis make_axis(const LayoutData& data, bool zero, double lo, double hi, std::string_view code) {
  return ValueAxis{axis_scale(zero, lo, hi), data.number_format(code)};
}

// Draws the axes of a plot with labels along the bottom and one value axis
// up the side, styled as the chart says; gives the area inside them.
PlotRect draw_labelled_axes(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot,
                            std::span<const std::string> labels, const ValueAxis& axis) {
  AxisFrame frame;
  frame.rect = plot;
  frame.labels = labels;
  frame.value = axis;
  set_axis_style(frame, chart, data);
  return draw_axes(b, frame);
}

}  // namespace

void plot_scatter(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot) {
  std::vector<std::vector<DataPoint>> points;
  points.reserve(data.series.size());
  // This list runs parallel to the series, empty ones included, and the loops below rely on the
  // shared index.
  for (const SeriesData& s : data.series) points.push_back(series_points(s));
  // The x range of every series' points, widened by each series' forecasts.
  const ValueRange all_x = points_x_range(points);
  if (!all_x.found) return;
  Extent xr{all_x.min, all_x.max};
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Forecasts extend from the series' own ends, not the overall ones. A series ending at 10 with
    // a forecast distance of 2 reaches 12 and widens nothing if another already reaches 20.
    const ValueRange own = points_x_range(std::span(&points[i], 1));
    if (!own.found) continue;
    double f = 0, bk = 0;
    for (const ChartTrendline& t : data.series[i].trendlines) {
      if (t.kind.type == TrendlineType::MovingAverage) continue;
      f = std::max(f, forecast_distance(t.forward));
      bk = std::max(bk, forecast_distance(t.backward));
    }
    xr = *fold_value_extent(false, xr, std::pair{own.max + f, own.min - bk});
  }
  const ValueRange yr = points_y_range(points);
  if (!yr.found) return;
  NumericAxis xaxis{axis_scale(false, xr.lo, xr.hi), data.number_format("General")};
  const ValueAxis yaxis = make_axis(data, false, yr.min, yr.max, data.series.empty() ? "General" : data.series[0].num_fmt);
  AxisFrame frame;
  frame.rect = plot;
  // The frame keeps a pointer to the local axis, so xaxis must stay alive until draw_axes has
  // returned.
  frame.numeric_x = &xaxis;
  frame.value = yaxis;
  set_axis_style(frame, chart, data);
  const PlotRect in = draw_axes(b, frame);
  if (!usable(in)) return;
  const AxisScale& xs = xaxis.scale;
  const AxisScale& ys = yaxis.scale;
  const float r0 = 0.12f * std::min(in.width, in.height);
  for (std::size_t si = 0; si < data.series.size(); ++si) {
    const SeriesData& s = data.series[si];
    const auto& pts = points[si];
    const std::vector<OptPoint> mapped = map_scatter_points(pts, xs, ys, in);
    if (chart.kind == ChartType::Bubble) {
      const bool sized = s.bubble_sizes && !s.bubble_sizes->empty();
      // If no size is positive smax stays 0, but bubble_list then yields nothing, so the division
      // below is not reached. Without sizes every bubble has size 1 and the full radius r0.
      double smax = 0;
      if (sized) {
        for (const auto& z : *s.bubble_sizes)
          if (z && *z > smax) smax = *z;
      } else {
        smax = 1;
      }
      std::vector<Bubble> bubbles = bubble_list(mapped, sized ? *s.bubble_sizes : OptNumbers{}, kMaxBubbles);
      // Largest first, so small bubbles are painted over big ones instead of vanishing beneath
      // them; the stable sort keeps source order among equals.
      std::stable_sort(bubbles.begin(), bubbles.end(), [](const Bubble& a, const Bubble& c) { return a.size > c.size; });
      Rgba fill = s.color;
      fill.a = 192;
      // The root makes area, not radius, follow the size: 25 against a largest of 100 gives half
      // of r0. One point is the smallest radius.
      for (const Bubble& bb : bubbles)
        b.out.emplace_back(Circle{ChartStroke{kWhite, 0.75f}, bb.at.x, bb.at.y,
                                  std::max(1.0f, float(std::sqrt(bb.size / smax)) * r0), fill});
    } else if (chart.kind == ChartType::ScatterLines || s.kind == ChartType::ScatterLines) {
      add_series_line(b.out, mapped, s.color, s.smooth ? std::optional<PlotRect>(in) : std::nullopt, 2);
      if (mapped.size() <= 500) mark_points(b.out, mapped, s.color);
    } else {
      mark_points(b.out, mapped, s.color);
    }
    if (chart.data_labels && pts.size() <= 200)
      for (std::size_t i = 0; i < pts.size(); ++i)
        if (mapped[i].present)
          push_text(b.out, chart_number_text(yaxis.format, std::nullopt, pts[i].y), kTextGrey, TextAlign::Centre,
                    TextAlign::End, mapped[i].x, mapped[i].y - 6, 9);
  }
  // Trendlines wait for a second loop so that they lie above the points of every series; their
  // notes gather in one list and are drawn last.
  std::vector<std::string> notes;
  for (std::size_t si = 0; si < data.series.size(); ++si) {
    const SeriesData& s = data.series[si];
    if (s.trendlines.empty()) continue;
    const std::vector<XY> present = present_points(points[si]);
    TrendMaps maps;
    // Positions go through two maps, data to axis fractions and fractions to canvas points, with y
    // flipped in the second. Both lambdas capture locals by reference, so maps must not outlive
    // this iteration.
    maps.normalise = [&](double x, double y) {
      return XY{(x - xs.min) / (xs.max - xs.min), (y - ys.min) / (ys.max - ys.min)};
    };
    maps.screen = [&](double fx, double fy) {
      return Point{float(in.x + fx * in.width), float(in.y + in.height - fy * in.height)};
    };
    draw_trendlines(b.out, s.trendlines, present, maps, notes, data.italian);
  }
  draw_plot_notes(b, in, notes);
}

void plot_histogram(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot) {
  if (data.series.empty()) return;
  const SeriesData& s = data.series.front();
  const std::vector<double> sample = present_values(s.values);
  if (sample.empty()) return;
  double lo = sample[0], hi = sample[0];
  for (double v : sample) lo = std::min(lo, v), hi = std::max(hi, v);
  const double span = hi - lo;
  // The number of bins is the root of the sample size, rounded up: 30 values give 6. Equal values
  // have no span to divide and share one bin of width 1.
  std::size_t k = 1;
  if (std::isfinite(span) && span > 0)
    k = std::clamp<std::size_t>(std::size_t(std::ceil(std::sqrt(double(sample.size())))), 1, 100);
  const double bw = span > 0 ? span / double(k) : 1;
  std::vector<double> edges;
  for (std::size_t j = 0; j + 1 < k; ++j) edges.push_back(lo + double(j + 1) * bw);
  // The edges are upper edges and must ascend for the search below. From 0 to 10 in 4 bins they
  // are 2.5, 5, 7.5 and 10; using hi for the last keeps rounding from leaving the largest value
  // outside.
  edges.push_back(std::max(hi, lo + double(k - 1) * bw));
  std::vector<uint64_t> counts(k, 0);
  for (double v : sample) {
    // Finds the first edge not below v, so a value equal to an edge falls in the bin that ends
    // there: with edges 2.5, 5, 7.5 and 10, the value 5 goes to bin 1.
    const std::size_t bin = std::size_t(std::lower_bound(edges.begin(), edges.end(), v) - edges.begin());
    ++counts[std::min(bin, k - 1)];
  }
  const uint64_t most = *std::max_element(counts.begin(), counts.end());
  const ValueAxis axis = make_axis(data, true, 0, double(most), "General");
  const ChartNumberFormat fmt = data.number_format(s.num_fmt);
  const std::vector<std::string> labels = bin_labels(lo, bw, edges, fmt, 0, k);
  const PlotRect in = draw_labelled_axes(b, chart, data, plot, labels, axis);
  if (!usable(in)) return;
  const float band = in.width / float(k);
  for (std::size_t j = 0; j < k; ++j) {
    const float t = float(value_fraction(double(counts[j]), axis.scale.min, axis.scale.max));
    const float top = in.y + in.height - t * in.height;
    b.out.emplace_back(Rect{ChartStroke{kWhite, 0.75f}, in.x + float(j) * band, top, band, t * in.height, 0, s.color});
    if (chart.data_labels)
      push_text(b.out, std::to_string(counts[j]), kTextGrey, TextAlign::Centre, TextAlign::End,
                in.x + float(j) * band + band / 2, top - 2, 9);
  }
}

void plot_waterfall(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot) {
  if (data.series.empty()) return;
  const SeriesData& s = data.series.front();
  const std::size_t n = std::min(std::max(s.values.size(), data.categories.size()), kMaxPlotCategories);
  if (n == 0) return;
  std::vector<std::string> labels = category_labels(data.categories, 0, n);
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i) values[i] = i < s.values.size() && s.values[i] ? *s.values[i] : 0;
  // A last label containing "total" marks that bar as the total; otherwise one is appended, and
  // its 0 is a placeholder the loop replaces with the running sum.
  const bool total_from_data = caseless_key(labels.back()).find("total") != std::string::npos;
  if (!total_from_data) {
    labels.push_back("Total");
    values.push_back(0);
  }
  enum class Kind : uint8_t { Total, Increase, Decrease };
  struct Bar {
    double base, top;
    Kind kind;
  };
  std::vector<Bar> bars;
  bars.reserve(values.size());
  double sum = 0;
  // Each bar before the total starts where the previous one ended. Changes 10, -4 and 3 give 0 to
  // 10, 10 to 6 and 6 to 9, then a total from 0 to 9.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i + 1 == values.size()) {
      // A nonzero total in the data is shown as given even if it differs from the sum; zero or a
      // gap falls back to the sum.
      const double top = total_from_data && values[i] != 0 ? values[i] : sum;
      bars.push_back({0, top, Kind::Total});
      sum = top;
    } else {
      double top = std::clamp(sum + values[i], -1e300, 1e300);
      if (!std::isfinite(top)) top = 0;
      bars.push_back({sum, top, values[i] >= 0 ? Kind::Increase : Kind::Decrease});
      sum = top;
    }
  }
  double lo = 0, hi = 0;
  bool first = true;
  for (const Bar& bar : bars)
    for (double v : {bar.base, bar.top}) {
      if (first) lo = hi = v, first = false;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
  const ValueAxis axis = make_axis(data, true, lo, hi, s.num_fmt);
  const PlotRect in = draw_labelled_axes(b, chart, data, plot, labels, axis);
  if (!usable(in)) return;
  const float band = in.width / float(bars.size());
  const float bw = band / 1.5f;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& bar = bars[i];
    const float x = in.x + (float(i) + 0.5f) * band - bw / 2;
    const float yb = ypos(in, axis.scale, bar.base), yt = ypos(in, axis.scale, bar.top);
    const Rgba fill = bar.kind == Kind::Increase ? kIncrease : bar.kind == Kind::Decrease ? kDecrease : s.color;
    // A falling bar has its top value below its base, so the upper edge is whichever y is smaller;
    // half a point of height keeps a change of 0 visible.
    b.out.emplace_back(Rect{std::nullopt, x, std::min(yt, yb), bw, std::max(std::abs(yb - yt), 0.5f), 0, fill});
    if (bars.size() <= 500 && i + 1 < bars.size())
      b.out.emplace_back(Polyline{{{x + bw, yt}, {x + band, yt}}, kAxisGrey, 0.75f, true});
    if (chart.data_labels && bars.size() <= 200) {
      // The total is labelled with its level, the other bars with their signed change: a bar from
      // 10 to 6 shows -4.
      const double shown = bar.kind == Kind::Total ? bar.top : bar.top - bar.base;
      push_text(b.out, chart_number_text(axis.format, std::nullopt, shown), kTextGrey, TextAlign::Centre,
                TextAlign::End, x + bw / 2, std::min(yt, yb) - 2, 9);
    }
  }
}

namespace {

// Interpolates linearly between neighbours. q must be sorted and not empty, since size() - 1 would
// wrap. For {1, 2, 3, 4} and p = 0.25, h is 0.75 and the result 1 + 1 * 0.75 = 1.75.
double quantile(const std::vector<double>& q, double p) {
  const double h = double(q.size() - 1) * p;
  const std::size_t k = std::size_t(std::floor(h));
  const double a = q[k];
  const double c = k + 1 < q.size() ? q[k + 1] : a;
  return a + (c - a) * (h - double(k));
}

}  // namespace

void layout_box_whisker(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot) {
  std::vector<std::vector<double>> sorted;
  std::optional<Extent> ext;
  for (const SeriesData& s : data.series) {
    sorted.push_back(present_values(s.values));
    std::stable_sort(sorted.back().begin(), sorted.back().end());
    for (double v : sorted.back()) ext = fold_value_extent(true, ext, std::pair{0.0, v});
  }
  if (!ext) return;
  const ValueAxis axis = make_axis(data, false, ext->lo, ext->hi, data.series.front().num_fmt);
  const std::vector<std::string> names = series_names(data.series);
  const PlotRect in = draw_labelled_axes(b, chart, data, plot, names, axis);
  if (!usable(in)) return;
  const float band = in.width / float(data.series.size());
  const float u = std::min(band * 0.4f, 80.0f);
  const float cap = 0.25f * u, half = 0.5f * u;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const auto& q = sorted[i];
    // An empty series draws nothing but keeps its band, so the other boxes stay above their names.
    if (q.empty()) continue;
    const Rgba color = data.series[i].color;
    const float xc = in.x + (float(i) + 0.5f) * band;
    auto y = [&](double v) { return ypos(in, axis.scale, v); };
    const double q1 = quantile(q, 0.25), med = quantile(q, 0.5), q3 = quantile(q, 0.75);
    // The fences lie 1.5 box heights beyond the quartiles: quartiles 10 and 20 give -5 and 35.
    const double iqr = q3 - q1, lf = q1 - 1.5 * iqr, uf = q3 + 1.5 * iqr;
    // Whiskers end at real values, not at the fences: the lowest at or above lf and the highest at
    // or below uf. Both scans rely on q being sorted.
    double lw = q1, uw = q3;
    for (double v : q)
      if (v >= lf) {
        lw = v;
        break;
      }
    for (std::size_t k = q.size(); k-- > 0;)
      if (q[k] <= uf) {
        uw = q[k];
        break;
      }
    double sum = 0;
    for (double v : q) sum += v;
    const double mean = sum / double(q.size());
    auto seg = [&](float ax, float ay, float bx, float by, Rgba c, float w) {
      b.out.emplace_back(Polyline{{{ax, ay}, {bx, by}}, c, w, false});
    };
    seg(xc, y(uw), xc, y(q3), color, 1.25f);
    seg(xc, y(q1), xc, y(lw), color, 1.25f);
    seg(xc - cap, y(uw), xc + cap, y(uw), color, 1.25f);
    seg(xc - cap, y(lw), xc + cap, y(lw), color, 1.25f);
    // The box comes before the white median line and mean cross, which it would otherwise cover.
    b.out.emplace_back(Rect{std::nullopt, xc - half, y(q3), u, std::max(y(q1) - y(q3), 0.5f), 0, color});
    seg(xc - half, y(med), xc + half, y(med), kWhite, 1.5f);
    const float ym = y(mean);
    seg(xc - 3, ym - 3, xc + 3, ym + 3, kWhite, 1.25f);
    seg(xc - 3, ym + 3, xc + 3, ym - 3, kWhite, 1.25f);
    std::size_t drawn = 0;
    for (double v : q) {
      if (drawn == kMaxOutliers) break;
      if (v < lf || v > uf) {
        b.out.emplace_back(Circle{ChartStroke{color, 1}, xc, y(v), 2.5f, std::nullopt});
        ++drawn;
      }
    }
  }
}

void layout_stock(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot) {
  const ValueRange vr = values_range(data.series);
  if (!vr.found) return;
  std::size_t big = data.categories.size();
  for (const SeriesData& s : data.series) big = std::max(big, s.values.size());
  const std::size_t n = std::min(big, kMaxPlotCategories);
  const ValueAxis axis = make_axis(data, false, vr.min, vr.max, data.series.front().num_fmt);
  const auto labels = category_labels(data.categories, 0, n);
  const PlotRect in = draw_labelled_axes(b, chart, data, plot, labels, axis);
  if (!usable(in) || n == 0) return;
  const std::size_t sc = data.series.size();
  // Roles follow from the number of series: four or more are open, high, low, close; three are
  // high, low, close; two are high and low; one is close. Series after the fourth are not drawn,
  // yet they still count in the axis range.
  const SeriesData* open = sc >= 4 ? &data.series[0] : nullptr;
  const SeriesData* high = sc >= 4 ? &data.series[1] : sc >= 2 ? &data.series[0] : nullptr;
  const SeriesData* low = sc >= 4 ? &data.series[2] : sc >= 2 ? &data.series[1] : nullptr;
  const SeriesData* close = sc >= 4 ? &data.series[3] : sc == 3 ? &data.series[2] : sc == 1 ? &data.series[0] : nullptr;
  auto at = [](const SeriesData* s, std::size_t k) -> std::optional<double> {
    return s && k < s->values.size() ? s->values[k] : std::nullopt;
  };
  const float band = in.width / float(n);
  const float tick = std::max(0.25f * band, 1.0f);
  const float cw = std::max(0.5f * band, 1.0f);
  auto y = [&](double v) { return ypos(in, axis.scale, v); };
  for (std::size_t k = 0; k < n; ++k) {
    const float xc = in.x + (float(k) + 0.5f) * band;
    const auto h = at(high, k), l = at(low, k), c = at(close, k), o = at(open, k);
    if (h && l) b.out.emplace_back(Polyline{{{xc, y(*h)}, {xc, y(*l)}}, kStockGrey, 1.25f, false});
    // Without a close just the high-low line remains, which is all a two-series chart shows.
    if (!c) continue;
    if (o) {
      const float yo = y(*o), yc = y(*c);
      // White means the close is at or above the open, grey that it is below. The body goes over
      // the high-low line drawn before it, and a minimum height of 0.75 keeps equal prices
      // visible.
      b.out.emplace_back(Rect{ChartStroke{kStockGrey, 1}, xc - cw / 2, std::min(yo, yc), cw,
                              std::max(std::abs(yo - yc), 0.75f), 0, *c >= *o ? kWhite : kStockGrey});
    } else if (high) {
      // Reached when a high series exists but this slot has no open, as in three-series charts or
      // at a gap in the open series.
      b.out.emplace_back(Polyline{{{xc, y(*c)}, {xc + tick, y(*c)}}, kStockGrey, 1.25f, false});
    } else {
      b.out.emplace_back(Circle{std::nullopt, xc, y(*c), 2.5f, kStockGrey});
    }
  }
}

}  // namespace tavix::chart
