// The plot area of document bar, line, area and scatter charts.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/chart/detail/document_plot.h"
#include "common/chart/detail/estimated_text.h"
#include "common/chart/detail/value_lists.h"
#include "common/chart/number_texts.h"
#include "common/chart/scale.h"

namespace tavix {

namespace {

using chart::AxisScale;
using chart::axis_tick_values;
using chart::nice_axis_scale;
using chart::FigureAlign;
using PathSeg = chart::FigureSeg;
using Rgb = chart::Rgba;

constexpr Rgb kGridColor{0xD9, 0xD9, 0xD9};
// Caps the step count that tick_values asks for, so a very small step on a wide range cannot
// produce an unbounded number of ticks and labels.
constexpr std::size_t kMaxTicks = 20;

struct Tick {
  double value = 0;
  std::string label;
};

void push_stroked(ChartItems& items, std::vector<PathSeg> segs, Rgb stroke, float width) {
  chart::FigurePath p;
  p.segs = std::move(segs);
  p.stroke = stroke;
  p.stroke_width = width;
  items.push_back({std::move(p)});
}

void push_rule(ChartItems& items, float x0, float y0, float x1, float y1, Rgb color) {
  push_stroked(items, {{PathSeg::Move{x0, y0}}, {PathSeg::Line{x1, y1}}}, color, kChartRuleWidth);
}

// Counts the whole steps between the scale's ends. The 1e-9 makes up for division that lands just
// short: 0.3 / 0.1 gives 2.9999999999999996 in doubles, which would floor to 2 instead of 3. A NaN
// or negative quotient gives 0, and the cap is applied before the cast because converting an
// out-of-range double to an integer is undefined.
std::vector<double> tick_values(const AxisScale& s) {
  const double raw = std::floor((s.max - s.min) / s.step + 1e-9);
  const std::size_t n = raw > 0 ? std::size_t(std::min(raw, double(kMaxTicks))) : 0;
  return axis_tick_values(s.min, s.step, s.max, n);
}

// Percent stacking counts as stacked too: it takes the same running-sum paths and differs only in
// the axis limits. Values are not divided by a category total here, so a percent chart's values
// are taken as shares of 1.
bool stacked(const ChartModel& c) { return c.grouping != ChartGrouping::Standard; }

// One value list of each series (its values or its X values).
std::vector<OptionalValues> series_lists(const ChartModel& c, OptionalValues ChartModelSeries::* list) {
  std::vector<OptionalValues> out;
  out.reserve(c.series.size());
  for (const ChartModelSeries& s : c.series) out.push_back(s.*list);
  return out;
}

bool has_present(const std::vector<std::optional<double>>& values) {
  return std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
}

// The palette is indexed even when the series has its own colour, because the argument of value_or
// is evaluated first. The model must therefore carry its six accents; series index 6 starts again
// at the first one.
Rgb series_colour(const ChartModel& c, std::size_t index) {
  return c.series[index].color.value_or(c.palette[index % 6]);
}

// Points joined in order; an absent point breaks the line.
void push_polyline(ChartItems& items, const std::vector<std::optional<chart::Point>>& points, Rgb color, float width) {
  // All runs share one path: points A, none, B, C become Move A, Move B, Line C. A point with gaps
  // on both sides leaves only a Move, with no segment to stroke.
  std::vector<PathSeg> segs;
  bool previous = false;
  for (const auto& p : points) {
    if (!p) {
      previous = false;
      continue;
    }
    if (previous) segs.push_back({PathSeg::Line{p->x, p->y}});
    else segs.push_back({PathSeg::Move{p->x, p->y}});
    previous = true;
  }
  if (!segs.empty()) push_stroked(items, std::move(segs), color, width);
}

}  // namespace


// Works from the outside in: the value range gives the scale and tick texts, their estimated
// widths give the label bands, and what remains of the rectangle is the plot area. Items are then
// appended back to front: gridlines, series, axis lines and border, data labels, axis labels. Data
// labels are collected while the series are drawn and appended afterwards, so that no later series
// covers them.
void draw_plot_area(ChartItems& items, const ChartModel& chart, const ChartRect& plot) {
  const std::size_t n = chart.point_count;
  // Later steps divide by n, so a chart without points stops here with nothing drawn.
  if (n == 0) return;
  const float x = plot[0], y = plot[1], w = plot[2], h = plot[3];
  const float fs = chart.font_size;
  const float lh = fs * 1.3f;
  // The horizontal flag counts for bars only; other kinds keep their categories along the bottom
  // whatever the model says.
  const bool horizontal = chart.kind == ChartModelKind::Bar && chart.horizontal;
  const bool scatter = chart.kind == ChartModelKind::Scatter;
  const ChartModelAxis& vax = chart.value_axis;
  const ChartModelAxis& cax = chart.category_axis;

  // Value range.
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  bool any = false;
  if (!stacked(chart)) {
    for (const double v : present_series_values(series_lists(chart, &ChartModelSeries::values))) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      any = true;
    }
  } else {
    // Positive and negative values are totalled apart for each category: 3, -2 and 4 give 7 and
    // -2, so the axis must span -2 to 7. Both totals start at 0, which keeps zero inside the
    // range. Stacked areas add both signs into one sum, but each partial sum lies between these
    // two totals and so fits as well.
    for (std::size_t i = 0; i < n; ++i) {
      double pos = 0, neg = 0;
      for (const ChartModelSeries& s : chart.series) {
        if (i >= s.values.size() || !s.values[i]) continue;
        any = true;
        (*s.values[i] >= 0 ? pos : neg) += *s.values[i];
      }
      lo = std::min({lo, pos, neg});
      hi = std::max({hi, pos, neg});
    }
  }
  // With no present value, or a sum that overflowed to infinity, the range collapses to 0..0 so
  // that the scale is never built from infinities.
  if (!any || !std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0;

  // Only line and scatter charts may clear this flag, and only when all values lie on one side of
  // zero and their spread is under a sixth of the largest magnitude. Values 90 to 100 spread 10 /
  // 100 = 0.1 and clear it; 50 to 100 gives 0.5 and keeps it.
  bool zero = true;
  if (chart.kind == ChartModelKind::Line || scatter) {
    if (lo > 0) zero = (hi - lo) / hi >= 1.0 / 6.0;
    else if (hi < 0) zero = (hi - lo) / std::abs(lo) >= 1.0 / 6.0;
  }
  const bool percent = chart.grouping == ChartGrouping::PercentStacked;
  const AxisScale vs = nice_axis_scale(lo, hi, zero, percent ? std::optional<double>(0.0) : vax.min,
                                       percent ? std::optional<double>(1.0) : vax.max);
  std::vector<Tick> vticks;
  for (double v : tick_values(vs)) vticks.push_back({v, format_number_code(chart.value_format, v, vs.step)});

  AxisScale xs;
  std::vector<Tick> xticks;
  if (scatter) {
    double xlo = std::numeric_limits<double>::infinity(), xhi = -std::numeric_limits<double>::infinity();
    for (const double v : present_series_values(series_lists(chart, &ChartModelSeries::x_values))) {
      xlo = std::min(xlo, v);
      xhi = std::max(xhi, v);
    }
    // Without finite X values the scale falls back to 0..1, so that the axis can still be laid
    // out.
    if (!std::isfinite(xlo) || !std::isfinite(xhi)) {
      xlo = 0;
      xhi = 1;
    }
    xs = nice_axis_scale(xlo, xhi, false, cax.min, cax.max);
    // The axis's own number format wins, then that of the first series that has one, then General.
    std::string code = "General";
    if (cax.number_format) {
      code = *cax.number_format;
    } else {
      for (const ChartModelSeries& s : chart.series)
        if (s.x_values_format) {
          code = *s.x_values_format;
          break;
        }
    }
    for (double v : tick_values(xs)) xticks.push_back({v, format_chart_value(code, v, chart.date1904, xs.step)});
  }

  // Label bands.
  float left = 0, bottom = 0, top = 0;
  // Holds one list of lines per category, empty until filled. The drawing loops index it up to n,
  // so it must keep n entries; hence the resize after each wrap, which leaves categories without a
  // label blank.
  std::vector<std::vector<std::string>> wrapped(n);
  const std::span<const std::string> shown_categories =
      std::span<const std::string>(chart.categories).first(std::min(n, chart.categories.size()));
  std::size_t label_step = 1;
  if (!horizontal) {
    if (!vax.deleted) {
      float widest = 0;
      for (const Tick& t : vticks) widest = std::max(widest, estimated_text_width(t.label, fs));
      // The 4 points are the gap between the tick texts and the plot; the text boxes are later
      // drawn left - 4 wide.
      left = 4 + widest;
    }
    // The floor of 1 keeps the slot width positive when the labels use up the whole frame, since
    // this runs before the size check below and the width is divided by later.
    const float cw = std::max(w - left, 1.0f) / float(n);
    std::size_t max_lines = 0;
    float widest_line = 0;
    if (!cax.deleted && !scatter) {
      wrapped = wrap_axis_labels(shown_categories, cw, fs);
      wrapped.resize(n);
      for (const auto& lines : wrapped) {
        max_lines = std::max(max_lines, lines.size());
        for (const std::string& l : lines) widest_line = std::max(widest_line, estimated_text_width(l, fs));
      }
    }
    if (!cax.deleted) bottom = scatter ? lh + 4 : float(max_lines) * lh + 4;
    // Tick texts are centred on their value, so the topmost one reaches half a line above the
    // plot.
    top = vax.deleted ? 0.0f : lh * 0.5f;
    if (!scatter) {
      // Labels are thinned when the widest line is still broader than its slot: a 50 point line in
      // 20 point slots gives ceil(2.5) = 3, so every third label is drawn.
      const double s = std::ceil(double(widest_line) / double(cw));
      // The step must be at least 1 or the label loop would not advance. The upper limit keeps the
      // cast in range.
      label_step = s > 1 ? std::size_t(std::min(s, 1e9)) : 1;
    }
  } else {
    if (!cax.deleted) {
      float widest = 0;
      for (const std::string& c : chart.categories) widest = std::max(widest, estimated_text_width(c, fs));
      // Category names take at most 40 percent of the width; longer ones are wrapped to the band
      // that is left.
      left = 4 + std::min(widest, 0.4f * w);
      wrapped = wrap_axis_labels(shown_categories, left - 4, fs);
      wrapped.resize(n);
    }
    bottom = vax.deleted ? 0.0f : lh + 4;
  }

  const float px = x + left, py = y + top, pw = w - left, ph = h - top - bottom;
  // Nothing has been appended yet, so a frame too small for its labels draws no plot at all.
  if (pw < 1 || ph < 1) return;

  // Values outside the axis are pinned to its edge: on a 0 to 10 axis, 12 is drawn at 10. This
  // also keeps shapes inside the plot area.
  auto fraction = [](double v, const AxisScale& s) {
    return float(std::clamp((v - s.min) / (s.max - s.min), 0.0, 1.0));
  };
  // Y grows downwards, so the fraction is taken off the bottom edge.
  auto ypos = [&](double v) { return py + ph - fraction(v, vs) * ph; };
  auto xpos = [&](double v) { return px + fraction(v, vs) * pw; };
  // Returns an offset from px, not a coordinate. With 5 categories over 100 points, mid_cat puts
  // them at 0, 25, 50, 75 and 100, edge to edge; otherwise they sit mid-slot at 10, 30, 50, 70 and
  // 90. A single category is centred either way, which avoids dividing by n - 1 = 0.
  auto centre = [&](std::size_t i) -> float {
    if (vax.mid_cat) return n > 1 ? float(i) * pw / float(n - 1) : pw / 2;
    return (float(i) + 0.5f) * pw / float(n);
  };

  if (vax.major_gridlines) {
    for (const Tick& t : vticks) {
      if (horizontal) push_rule(items, xpos(t.value), py, xpos(t.value), py + ph, kGridColor);
      else push_rule(items, px, ypos(t.value), px + pw, ypos(t.value), kGridColor);
    }
  }

  std::vector<DataLabel> labels;
  const std::size_t count = chart.series.size();
  // Where the points of a series land: the plot area and the value scale.
  const auto plot_frame = [&] {
    PlotFrame frame;
    frame.left = px;
    frame.top = py;
    frame.width = pw;
    frame.height = ph;
    frame.value_min = vs.min;
    frame.value_max = vs.max;
    return frame;
  };
  switch (chart.kind) {
    case ChartModelKind::Bar: {
      const std::size_t slots = stacked(chart) ? 1 : std::max<std::size_t>(count, 1);
      const float o = stacked(chart) ? 0.0f : chart.overlap;
      const float cl = (horizontal ? ph : pw) / float(std::max<std::size_t>(n, 1));
      const float fslots = float(slots);
      // Gap and overlap are measured in bar widths, so the slot length is divided by the widths it
      // must hold. With a slot of 70, two series, gap 1.5 and overlap 0, a bar is 70 / 3.5 = 20
      // wide and g leaves 15 on each side.
      const float bw = cl / (chart.gap_width + fslots - (fslots - 1) * o);
      const float g = (cl - (fslots - (fslots - 1) * o) * bw) / 2;
      std::vector<double> pos_sum(n, 0.0), neg_sum(n, 0.0);
      for (std::size_t si = 0; si < count; ++si) {
        const ChartModelSeries& s = chart.series[si];
        // A series with no values draws nothing but keeps its slot, because slots counts every
        // series; its neighbours do not shift.
        if (!has_present(s.values)) continue;
        std::size_t slot = stacked(chart) ? 0 : si;
        // Offsets run downwards, so the order is reversed to put the first series lowest in its
        // band, in keeping with the categories, which also start at the bottom.
        if (horizontal) slot = slots - 1 - slot;
        const float so = float(slot) * bw * (1 - o);
        for (std::size_t i = 0; i < n && i < s.values.size(); ++i) {
          if (!s.values[i]) continue;
          const double v = *s.values[i];
          // Bars grow from zero. When the axis does not reach zero, the clamp in fraction moves
          // this end to the nearer plot edge.
          double base = 0, tip = v;
          if (stacked(chart)) {
            // Each sign has its own pile: 3, -2 and 4 are drawn as 0 to 3, 0 to -2 and 3 to 7. The
            // reference stores the new tip for the next series.
            double& run = v >= 0 ? pos_sum[i] : neg_sum[i];
            base = run;
            tip = base + v;
            run = tip;
          }
          float x0, x1, y0, y1, e;
          if (!horizontal) {
            e = px + float(i) * pw / float(n) + g + so;
            x0 = e;
            x1 = e + bw;
            // Ordering the ends keeps y0 above y1 for either sign. The label placement below
            // relies on it: a positive bar's tip is y0, a negative one's is y1.
            y0 = std::min(ypos(base), ypos(tip));
            y1 = std::max(ypos(base), ypos(tip));
          } else {
            e = py + ph - float(i + 1) * ph / float(n) + g + so;
            y0 = e;
            y1 = e + bw;
            x0 = std::min(xpos(base), xpos(tip));
            x1 = std::max(xpos(base), xpos(tip));
          }
          Rgb fill = series_colour(chart, si);
          if (i < s.point_colors.size() && s.point_colors[i]) fill = *s.point_colors[i];
          push_filled_path(items,
                           {{PathSeg::Move{x0, y0}}, {PathSeg::Line{x1, y0}}, {PathSeg::Line{x1, y1}},
                            {PathSeg::Line{x0, y1}}, {PathSeg::Close{}}},
                           fill);
          if (auto text = data_label_text(s, i)) {
            DataLabel l{std::move(*text), 0, 0, stacked(chart)};
            if (!horizontal) {
              l.x = e + bw / 2;
              l.y = stacked(chart) ? (y0 + y1) / 2 : (v >= 0 ? y0 : y1);
            } else {
              l.y = e + bw / 2;
              l.x = stacked(chart) ? (x0 + x1) / 2 : (v >= 0 ? x1 : x0);
            }
            labels.push_back(std::move(l));
          }
        }
      }
      break;
    }
    case ChartModelKind::Line: {
      // Declared outside the series loop so that what one series leaves in it reaches the next
      // when lines are stacked.
      std::vector<double> run(n, 0.0);
      PlotFrame frame = plot_frame();
      frame.category_count = n;
      frame.spread_to_edges = vax.mid_cat;
      for (std::size_t si = 0; si < count; ++si) {
        const ChartModelSeries& s = chart.series[si];
        if (!has_present(s.values)) continue;
        // Points start absent and only valid ones are filled in, so a missing value becomes a
        // break in the line.
        std::vector<std::optional<chart::Point>> pts(n);
        const auto plotted = category_plot_points(s.values, 0, std::min(n, s.values.size()), run, stacked(chart), frame);
        for (std::size_t i = 0; i < plotted.size(); ++i) {
          if (!plotted[i].valid) continue;
          pts[i] = chart::Point{plotted[i].category, plotted[i].value};
          if (auto text = data_label_text(s, i)) labels.push_back({std::move(*text), pts[i]->x, pts[i]->y, false});
        }
        push_polyline(items, pts, series_colour(chart, si), s.line_width);
      }
      break;
    }
    case ChartModelKind::Area: {
      std::vector<double> base(n, 0.0);
      for (std::size_t si = 0; si < count; ++si) {
        const ChartModelSeries& s = chart.series[si];
        if (!has_present(s.values)) continue;
        std::vector<double> tip(n);
        // A missing value counts as zero, so the area drops to its base there, whereas a line
        // would break.
        for (std::size_t i = 0; i < n; ++i)
          tip[i] = (i < s.values.size() && s.values[i] ? *s.values[i] : 0.0) + base[i];
        std::vector<PathSeg> segs;
        for (std::size_t i = 0; i < n; ++i) {
          const float cx = px + centre(i), cy = ypos(tip[i]);
          if (i == 0) segs.push_back({PathSeg::Move{cx, cy}});
          else segs.push_back({PathSeg::Line{cx, cy}});
        }
        // The outline goes along the tips from left to right and returns along the base from right
        // to left. Testing before decrementing lets the unsigned index reach 0 without wrapping.
        for (std::size_t k = n; k-- > 0;) segs.push_back({PathSeg::Line{px + centre(k), ypos(base[k])}});
        segs.push_back({PathSeg::Close{}});
        push_filled_path(items, std::move(segs), series_colour(chart, si));
        for (std::size_t i = 0; i < n; ++i)
          if (auto text = data_label_text(s, i))
            labels.push_back({std::move(*text), px + centre(i), ypos((tip[i] + base[i]) / 2), true});
        // Only stacked areas pass their tips on as the next base; otherwise each area starts from
        // zero. The move must stay after the labels, which still read tip.
        if (stacked(chart)) base = std::move(tip);
      }
      break;
    }
    case ChartModelKind::Scatter: {
      for (std::size_t si = 0; si < count; ++si) {
        const ChartModelSeries& s = chart.series[si];
        // A point needs both coordinates, so the surplus of the longer list is dropped.
        const std::size_t m = std::min(s.x_values.size(), s.values.size());
        PlotFrame frame = plot_frame();
        frame.x_kind = 1;
        frame.x_min = xs.min;
        frame.x_max = xs.max;
        const auto plotted = scatter_plot_points(s.x_values, s.values, 0, m, frame);
        std::vector<std::optional<chart::Point>> pts(m);
        for (std::size_t i = 0; i < m; ++i) {
          if (!plotted[i].valid) continue;
          pts[i] = chart::Point{plotted[i].category, plotted[i].value};
          // The label is raised by 3, the radius of a marker, so that it starts from the marker's
          // top edge.
          if (auto text = data_label_text(s, i)) labels.push_back({std::move(*text), pts[i]->x, pts[i]->y - 3, false});
        }
        const Rgb colour = series_colour(chart, si);
        // A series gets either its line or its markers, never both.
        if (s.line_visible) {
          push_polyline(items, pts, colour, s.line_width);
        } else {
          for (const auto& p : pts) {
            if (!p) continue;
            chart::FigureShape marker;
            marker.rect = {p->x - 3, p->y - 3, 6, 6};
            marker.ellipse = true;
            marker.fill = colour;
            marker.stroke_width = 0;
            items.push_back({marker});
          }
        }
      }
      break;
    }
    case ChartModelKind::Pie:
    case ChartModelKind::Doughnut: break;
  }

  // Drawn after the series so that bars and areas do not cover it. The line follows the plot's
  // edge, not the zero value, even when there are negative values.
  if (!cax.deleted && cax.line_visible) {
    if (horizontal) push_rule(items, px, py, px, py + ph, kChartLineGrey);
    else push_rule(items, px, py + ph, px + pw, py + ph, kChartLineGrey);
  }
  if (chart.plot_border) {
    push_stroked(items,
                 {{PathSeg::Move{px, py}}, {PathSeg::Line{px + pw, py}}, {PathSeg::Line{px + pw, py + ph}},
                  {PathSeg::Line{px, py + ph}}, {PathSeg::Close{}}},
                 *chart.plot_border, kChartRuleWidth);
  }
  if (!vax.deleted && vax.line_visible) {
    if (horizontal) push_rule(items, px, py + ph, px + pw, py + ph, kChartLineGrey);
    else push_rule(items, px, py, px, py + ph, kChartLineGrey);
  }
  push_data_labels(items, labels, horizontal, fs);

  if (!vax.deleted) {
    for (const Tick& t : vticks) {
      if (!horizontal) {
        push_text_item(items, {x, ypos(t.value) - lh / 2, left - 4, lh}, t.label, FigureAlign::Right, false, fs);
      } else {
        // The box is 4 points wider than the estimated text and centred on the tick, so it may
        // reach past the plot's sides at the first and last tick.
        const float tw = estimated_text_width(t.label, fs) + 4;
        push_text_item(items, {xpos(t.value) - tw / 2, py + ph + 2, tw, lh}, t.label, FigureAlign::Center, false,
                       fs);
      }
    }
  }
  if (!cax.deleted) {
    if (scatter) {
      for (const Tick& t : xticks) {
        const float tw = estimated_text_width(t.label, fs) + 4;
        const float tx = px + fraction(t.value, xs) * pw;
        push_text_item(items, {tx - tw / 2, py + ph + 2, tw, lh}, t.label, FigureAlign::Center, false, fs);
      }
    } else if (!horizontal) {
      const float cw = pw / float(std::max<std::size_t>(n, 1));
      for (std::size_t i = 0; i < n; i += label_step)
        for (std::size_t j = 0; j < wrapped[i].size(); ++j)
          push_text_item(items, {px + centre(i) - cw / 2, py + ph + 2 + float(j) * lh, cw, lh}, wrapped[i][j],
                         FigureAlign::Center, false, fs);
    } else {
      const float band = ph / float(std::max<std::size_t>(n, 1));
      for (std::size_t i = 0; i < n; ++i) {
        // The lines are centred as a block in the band: two lines of height 12 start 12 above its
        // middle. Category 0 takes the lowest band, matching the bars.
        const float k = float(wrapped[i].size());
        for (std::size_t j = 0; j < wrapped[i].size(); ++j)
          push_text_item(items,
                         {x, py + ph - float(i + 1) * band + band / 2 + float(j) * lh - k * lh / 2, left - 4, lh},
                         wrapped[i][j], FigureAlign::Right, false, fs);
      }
    }
  }
}

}  // namespace tavix
