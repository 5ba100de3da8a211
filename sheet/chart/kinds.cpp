// The kinds the layout entry lays out itself: the pie family, radar, funnel
// and treemap.
#include <algorithm>
#include <cmath>

#include "sheet/chart/detail/plot.h"
#include "sheet/core/value.h"

namespace tavix::chart {

namespace {

// A pie reads only this many leading values. Those past it stay out of the total too, so the drawn
// shares still add up to a full turn.
constexpr std::size_t kMaxSectors = 20'000;
constexpr std::size_t kMaxRadarAxes = 1000;
// Thins the spokes and their labels only; rings and series lines keep up to kMaxRadarAxes corners.
constexpr std::size_t kMaxSpokes = 72;
constexpr std::size_t kMaxTiles = 5000;

float measure_or_zero(const Builder& b, std::string_view t, float size) { return b.measure(t, false, size); }

}  // namespace

void layout_pie(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect r) {
  const SeriesData& s = data.series.front();
  const std::vector<double> values = abs_values(s.values, kMaxSectors);
  const std::size_t count = values.size();
  double total = 0;
  for (const double v : values) total += v;
  // Finite values can still overflow when summed; an infinite total would make the shares
  // meaningless, and a zero one would divide by zero.
  if (!std::isfinite(total) || !(total > 0)) return;
  const float R = std::min(r.width, r.height) * 0.5f * 0.92f;
  if (!(R >= 2)) return;
  const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
  const float hole = chart.kind == ChartType::Doughnut ? 0.5f : chart.kind == ChartType::Sunburst ? 0.2f : 0.0f;
  const float inner = hole * R;
  // Labels sit midway across the ring, or at 0.65 of the radius without a hole. With R = 100 that
  // is 75 for a doughnut, 60 for a sunburst and 65 for a pie.
  const float label_r = inner > 0 ? (R + inner) * 0.5f : 0.65f * R;
  const float ring = R - inner;
  const ChartNumberFormat fmt = data.number_format(s.num_fmt);
  const bool may_label = s.values.size() <= 200;
  const bool sunburst = chart.kind == ChartType::Sunburst;
  // Labels wait here until the sectors are appended, so no later sector follows a label in the
  // output and covers it.
  std::vector<Text> pending;
  float angle = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float sweep = float(values[i] / total) * kFullTurn;
    // A sliver is not drawn but still advances the angle, which keeps the later sectors in place.
    if (!(sweep > 0.0001f)) {
      angle += sweep;
      continue;
    }
    const Rgba color = i == 0 ? s.color : palette_color(data, i);
    b.out.emplace_back(
        Sector{ChartStroke{kWhite, 1.5f}, cx, cy, R, inner, angle, std::min(angle + sweep, kFullTurn), color});
    std::string label;
    if (may_label) {
      // A sunburst names its categories whether or not data labels are on; the other kinds write
      // the signed number, since `values` holds magnitudes.
      if (sunburst) label = category_label(data.categories, i);
      else if (chart.data_labels) label = chart_number_text(fmt, std::nullopt, s.values[i] ? *s.values[i] : 0);
    }
    if (!label.empty()) {
      const float w = measure_or_zero(b, label, 9);
      const float arc = sweep * label_r;
      // The arc at the label radius must hold the text's height of 9, and the arc or the ring
      // depth its width. In a pie with R = 100, a sweep of 0.1 gives an arc of 6.5 and no label;
      // 0.2 gives 13, and the text may be up to 100 wide.
      if (arc >= 9 && std::max(arc, ring) >= w) {
        const float a = angle + sweep / 2;
        Text t;
        t.text = std::move(label);
        t.x = cx + std::sin(a) * label_r;
        t.y = cy - std::cos(a) * label_r;
        t.color = label_color_on(color);
        t.h_align = TextAlign::Centre;
        t.v_align = TextAlign::Centre;
        pending.push_back(std::move(t));
      }
    }
    angle += sweep;
  }
  for (Text& t : pending) b.out.emplace_back(std::move(t));
}

void layout_radar(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect r) {
  // The longest list sets the number of axes, so categories without values and values without
  // categories both get one.
  std::size_t big = data.categories.size();
  for (const SeriesData& s : data.series) big = std::max(big, s.values.size());
  if (big == 0) return;
  const std::size_t n = std::min(big, kMaxRadarAxes);
  const auto labels = category_labels(data.categories, 0, n);
  float lw = 0;
  for (const auto& l : labels) lw = std::max(lw, measure_or_zero(b, l, 9));
  lw = std::min(lw, 0.2f * r.width);
  // Leaves 37.2 of height for the labels above and below, and the label width plus 8 on each side.
  // A 400 by 300 region with lw = 40 gives min(262.8, 304) / 2 = 131.4.
  const float radius = std::max(std::min(r.height - 37.2f, r.width - 2 * (8 + lw)) * 0.5f, 0.0f);
  if (!(radius >= 5)) return;
  const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
  const Point centre{cx, cy};
  const ValueRange vr = values_range(data.series);
  const AxisScale sc = axis_scale(true, vr.found ? vr.min : 0, vr.found ? vr.max : 0);
  const auto ticks = scale_ticks(sc.min, sc.max, sc.step);
  const ChartNumberFormat fmt = data.number_format(data.series.front().num_fmt);
  const float spacing = radius / float(std::max<std::size_t>(ticks.size() - 1, 1));
  // Labels every k-th tick so that the texts stay at least 11.7 apart: a spacing of 5 gives
  // ceil(2.34) = 3. The 0.001 floor avoids dividing by zero.
  const std::size_t k = std::max<std::size_t>(1, std::size_t(std::ceil(11.7f / std::max(spacing, 0.001f))));
  for (std::size_t j = 0; j < ticks.size(); ++j) {
    const float rho = float(value_fraction(ticks[j], sc.min, sc.max)) * radius;
    if (rho > 0.5f && chart.gridlines) {
      std::vector<Point> ring;
      // One or two axes cannot form a polygon, so their rings are circles. The polygon needs its
      // first point repeated to close, while the circle's points 0 to 48 already end where they
      // began.
      if (n >= 3) {
        ring = ring_points(0, n, n, rho, centre);
        ring.push_back(ring.front());
      } else {
        ring = circle_points(0, 48, rho, centre);
      }
      if (ring.size() >= 2) b.out.emplace_back(Polyline{std::move(ring), kGridGrey, 0.75f, false});
    }
    if (j % k == 0)
      push_text(b.out, chart_number_text(fmt, sc.step, ticks[j]), kTextGrey, TextAlign::End, TextAlign::Centre,
                cx - 3, cy - rho, 8.1f);
  }
  // Rounds up so that at most 72 spokes remain: 72 axes give a stride of 1, 100 give 2 and so 50
  // spokes.
  const std::size_t q = std::max<std::size_t>(1, (n + kMaxSpokes - 1) / kMaxSpokes);
  const float fit_w = std::max(lw, 20.0f);
  for (std::size_t i = 0; i < n; i += q) {
    const float a = float(i) / float(n) * kFullTurn;
    const float sa = std::sin(a), ca = std::cos(a);
    b.out.emplace_back(Polyline{{{cx, cy}, {cx + radius * sa, cy - radius * ca}}, kGridGrey, 0.75f, false});
    // Anchors each label on the side facing the chart so that its text runs outwards. Within 0.1
    // of an axis direction it is centred instead: the top label is centred across and ends above
    // its spoke.
    const TextAlign h = sa > 0.1f ? TextAlign::Start : sa < -0.1f ? TextAlign::End : TextAlign::Centre;
    const TextAlign v = ca > 0.1f ? TextAlign::End : ca < -0.1f ? TextAlign::Start : TextAlign::Centre;
    push_text(b.out, fit_text(b, labels[i], 9, fit_w), kTextGrey, h, v, cx + (radius + 6) * sa,
              cy - (radius + 6) * ca, 9);
  }
  for (const SeriesData& s : data.series) {
    std::vector<Point> pts = radar_points(s, 0, n, n, sc.min, sc.max, radius, centre);
    if (pts.empty()) continue;
    pts.push_back(pts.front());
    b.out.emplace_back(Polyline{std::move(pts), s.color, 2, false});
  }
}

void layout_funnel(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect r) {
  const SeriesData& s = data.series.front();
  const std::size_t n = std::min(std::max(data.categories.size(), s.values.size()), kMaxPlotCategories);
  if (n == 0) return;
  const std::vector<double> values = series_abs_values(s, 0, n);
  double largest = 0;
  for (const double v : values) largest = std::max(largest, v);
  if (!(largest > 0)) return;
  const auto labels = category_labels(data.categories, 0, n);
  float c = 8;
  if (!labels.empty()) {
    float w = 0;
    // Measuring stops after 2000 labels to bound the cost; a wider one further on is shortened to
    // the column when drawn.
    for (std::size_t i = 0; i < std::min<std::size_t>(labels.size(), 2000); ++i)
      w = std::max(w, measure_or_zero(b, labels[i], 9));
    c = w + 8;
  }
  c = std::min(c, 0.35f * r.width);
  const float W = r.width - c, x0 = r.x + c;
  if (!std::isfinite(W) || !(W > 4)) return;
  const float band = r.height / float(n);
  const float h = 0.85f * band;
  const ChartNumberFormat fmt = data.number_format(s.num_fmt);
  for (std::size_t i = 0; i < n; ++i) {
    const float yi = r.y + float(i) * band + (band - h) / 2;
    const float wi = float(values[i] / largest * W);
    if (wi > 0) b.out.emplace_back(Rect{std::nullopt, x0 + (W - wi) / 2, yi, wi, h, 0, s.color});
    // Bands too low for a line of text keep their bars and lose both texts.
    if (band >= 8.1f) {
      if (chart.data_labels) {
        // The bar's width comes from the magnitude but the label from the signed value: -50 beside
        // a largest value of 100 gives a half-width bar labelled from -50.
        const double signed_value = i < s.values.size() && s.values[i] ? *s.values[i] : 0;
        std::string text = chart_number_text(fmt, std::nullopt, signed_value);
        const float tw = measure_or_zero(b, text, 9);
        // A text that does not fit inside its bar with 4 to spare spills onto the background, so
        // it takes the grey instead of the colour chosen against the bar.
        const Rgba color = wi >= std::max(tw, 0.0f) + 4 ? label_color_on(s.color) : kTextGrey;
        push_text(b.out, std::move(text), color, TextAlign::Centre, TextAlign::Centre, x0 + W / 2, yi + h / 2, 9);
      }
      push_text(b.out, fit_text(b, labels[i], 9, c - 8), kTextGrey, TextAlign::End, TextAlign::Centre, x0 - 6,
                yi + h / 2, 9);
    }
  }
}

namespace {

struct Tile {
  std::size_t index;
  double value;  // unscaled
  float x, y, w, h;
};

// The part of the region not yet tiled; layout_row cuts a strip off its left or top for each
// finished row.
struct Remaining {
  float x, y, w, h;
};

// The worst aspect ratio of a row of areas with sum s, smallest mn and
// largest mx along a side of length `side`.
double worst(double s, double mn, double mx, double side) {
  if (!(side > 0) || !(s > 0)) return INFINITY;
  // The first ratio is the strip's thickness over the smallest tile's length, the second the
  // largest tile's length over the thickness. Areas 6 and 6 along a side of 4 make a strip 3 thick
  // with tiles 2 long, so the result is 1.5.
  return std::max(s * s / (side * side * mn), side * side * mx / (s * s));
}

// Stacks the row along the shorter side of `rem`, with a thickness that makes the strip's area
// equal the row's sum, then shrinks `rem`. In a 6 by 4 rectangle, areas 6 and 6 become two tiles 3
// wide and 2 high, leaving 3 by 4.
void layout_row(const std::vector<std::pair<std::size_t, double>>& row, Remaining& rem,
                std::vector<std::pair<std::size_t, Tile>>& tiles) {
  double s = 0;
  for (const auto& it : row) s += it.second;
  if (!(s > 0)) return;
  if (rem.w >= rem.h) {
    const float t = float(s / std::max<double>(rem.h, 0.000001));
    float y = rem.y;
    for (const auto& [k, area] : row) {
      const float hh = float(area / std::max<double>(t, 0.000001));
      tiles.push_back({k, Tile{0, 0, rem.x, y, t, hh}});
      y += hh;
    }
    rem.x += t;
    rem.w = std::max(rem.w - t, 0.0f);
  } else {
    const float t = float(s / std::max<double>(rem.w, 0.000001));
    float x = rem.x;
    for (const auto& [k, area] : row) {
      const float ww = float(area / std::max<double>(t, 0.000001));
      tiles.push_back({k, Tile{0, 0, x, rem.y, ww, t}});
      x += ww;
    }
    rem.y += t;
    rem.h = std::max(rem.h - t, 0.0f);
  }
}

}  // namespace

void layout_treemap(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect r) {
  const SeriesData& s = data.series.front();
  std::vector<std::pair<std::size_t, double>> items = positive_items(s.values, kMaxTiles);
  // Largest first, so the big tiles are placed while the most room is left; equal values keep
  // their sheet order.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& c) { return a.second > c.second; });
  double total = 0;
  for (const auto& it : items) total += it.second;
  const double area = double(r.width) * double(r.height);
  if (!(area > 0) || !(total > 0)) return;
  std::vector<std::pair<std::size_t, double>> scaled;  // (position in items, area)
  // Scales the values so that the areas sum to the region's: 3 and 1 in 100 by 40 become 3000 and
  // 1000.
  for (std::size_t k = 0; k < items.size(); ++k) scaled.emplace_back(k, items[k].second * area / total);

  Remaining rem{r.x, r.y, r.width, r.height};
  std::vector<std::pair<std::size_t, Tile>> tiles;
  std::vector<std::pair<std::size_t, double>> row;
  // The row's sum, smallest and largest area, kept as it grows, so each
  // item costs two ratio comparisons.
  double rs = 0, rmin = INFINITY, rmax = -INFINITY;
  // k advances only when an item joins a row. After a row is closed the same item is tried again
  // in the smaller rectangle, where the empty row takes it unconditionally, so the loop ends.
  for (std::size_t k = 0; k < scaled.size();) {
    const double a = scaled[k].second;
    if (!row.empty()) {
      const double side = std::min(rem.w, rem.h);
      const double now = worst(rs, rmin, rmax, side);
      const double next = worst(rs + a, std::min(rmin, a), std::max(rmax, a), side);
      // Ties let the item join. The negated form also closes the row when a ratio is not a number.
      if (!(next <= now)) {
        layout_row(row, rem, tiles);
        row.clear();
        rs = 0, rmin = INFINITY, rmax = -INFINITY;
        continue;
      }
    }
    row.push_back(scaled[k]);
    rs += a, rmin = std::min(rmin, a), rmax = std::max(rmax, a);
    ++k;
  }
  if (!row.empty()) layout_row(row, rem, tiles);

  const ChartNumberFormat fmt = data.number_format(s.num_fmt);
  for (const auto& [k, t] : tiles) {
    // Back to the point's position before sorting, so colour and category label still belong to
    // the right value.
    const std::size_t index = items[k].first;
    const Rgba color = index == 0 ? s.color : palette_color(data, index);
    b.out.emplace_back(Rect{ChartStroke{kWhite, 1.5f}, t.x, t.y, t.w, t.h, 0, color});
    if (t.w > 24 && t.h > 14.4f) {
      const Rgba tc = label_color_on(color);
      push_text(b.out, fit_text(b, category_label(data.categories, index), 9, t.w - 8), tc, TextAlign::Start,
                TextAlign::Start, t.x + 4, t.y + 4, 9);
      // The value goes 12.6 below the category label, so it needs a taller tile than the label
      // alone.
      if (t.h > 28.8f && chart.data_labels)
        push_text(b.out, fit_text(b, chart_number_text(fmt, std::nullopt, items[k].second), 9, t.w - 8), tc,
                  TextAlign::Start, TextAlign::Start, t.x + 4, t.y + 16.6f, 9);
    }
  }
}

}  // namespace tavix::chart
