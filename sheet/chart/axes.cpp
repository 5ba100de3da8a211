// The axis frame of every chart with axes, and the line, marker and
// trendline drawing the plotters share.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "sheet/chart/detail/plot.h"
#include "sheet/numfmt/interface.h"

namespace tavix::chart {

namespace {

// Only this many category labels are measured for a margin or a label step, which bounds the work
// on long categories. A wider label further on does not count, so the drawing below passes each
// category label through fit_text.
constexpr std::size_t kMeasuredLabels = 2000;

float widest(const Builder& b, std::span<const std::string> labels, std::size_t limit, float size = 9) {
  float w = 0;
  const std::size_t n = std::min(labels.size(), limit);
  for (std::size_t i = 0; i < n; ++i) w = std::max(w, b.measure(labels[i], false, size));
  return w;
}

Polyline line(Point a, Point c, Rgba color, float width, bool dashed = false) {
  return Polyline{{a, c}, color, width, dashed};
}

// The value at which the axis line is drawn: zero when the scale spans it, otherwise the scale's
// minimum. A scale of -5 to 10 gives 0, one of 20 to 80 gives 20, and one of -80 to -20 gives -80.
double baseline(const AxisScale& s) { return s.min <= 0 && 0 <= s.max ? 0.0 : s.min; }

}  // namespace

// The finite tests reject infinite sizes; a NaN would fail the comparisons too. draw_axes still
// returns a rectangle that fails here, having drawn nothing, so its caller can make the same test.
bool usable(const PlotRect& r) {
  return std::isfinite(r.width) && std::isfinite(r.height) && r.width > 4 && r.height > 4;
}

void set_axis_style(AxisFrame& frame, const Chart& chart, const LayoutData& data) {
  frame.gridlines = chart.gridlines;
  // A size that is absent or not finite leaves the frame's own; the finite test comes first
  // because clamp would let a NaN through.
  if (chart.axis_text_size && std::isfinite(*chart.axis_text_size))
    frame.label_size = std::clamp(*chart.axis_text_size, 4.0f, 36.0f);
  if (data.axis_text_color) frame.label_color = *data.axis_text_color;
  frame.tick_marks = chart.tick_marks.value_or(false);
  frame.plot_fill = data.plot_fill;
}

// Takes the margins for the labels off the frame first, then emits the fill, the gridlines with
// their labels, and the axis lines, in that order. Returns the inner rectangle, on which the
// series have to be plotted to line up with the ticks. The horizontal form, with values along the
// bottom, is the second half.
PlotRect draw_axes(const Builder& b, const AxisFrame& f) {
  const AxisScale& vs = f.value.scale;
  const auto ticks = scale_ticks(vs.min, vs.max, vs.step);
  const auto texts = tick_texts(ticks, f.value.format, vs.step);
  const float x = f.rect.x, y = f.rect.y, width = f.rect.width, height = f.rect.height;
  const float ls = f.label_size;
  const Rgba tc = f.label_color;
  auto fill_plot = [&](const PlotRect& r) {
    if (f.plot_fill) b.out.emplace_back(Rect{std::nullopt, r.x, r.y, r.width, r.height, 0, *f.plot_fill});
  };
  // A tick 3 points long outside the plot, on the axis line.
  auto tick = [&](Point a, Point c) {
    if (f.tick_marks) b.out.emplace_back(line(a, c, kAxisGrey, 0.75f));
  };
  // Distance from the low end of the scale. Screen y grows downward, so vertical positions
  // subtract it from the bottom edge.
  auto offset = [](double v, const AxisScale& s, float len) { return float(value_fraction(v, s.min, s.max)) * len; };

  if (!f.horizontal) {
    const float vw = (texts.empty() ? 0 : widest(b, texts, texts.size(), ls)) + 6;
    std::vector<double> sec_ticks;
    std::vector<std::string> sec_texts;
    float pr = 4;
    if (f.secondary) {
      const AxisScale& ss = f.secondary->scale;
      sec_ticks = scale_ticks(ss.min, ss.max, ss.step);
      sec_texts = tick_texts(sec_ticks, f.secondary->format, ss.step);
      // A secondary axis decides the right margin alone, even when there is a numeric x axis as
      // well. The cap of 0.3 of the width keeps long labels from using up the plot.
      pr = std::min(widest(b, sec_texts, sec_texts.size(), ls) + 6, 0.3f * width);
    } else if (f.numeric_x) {
      const AxisScale& xs = f.numeric_x->scale;
      // The last x label is centred on its tick, so about half of it reaches past the plot's right
      // edge.
      pr = std::min(0.5f * b.measure(chart_number_text(f.numeric_x->format, xs.step, xs.max), false, ls), 0.2f * width);
    }
    const float c = std::min(vw, 0.4f * width);
    // At label size 9 and a height of 200 the plot starts 6.3 down and is 177.1 high, which leaves
    // 16.6 below it for the x labels. The 18.9 grows with the label size; the 6.3 and the 4 do
    // not.
    PlotRect inner{x + c, y + 6.3f, width - c - pr, height - 18.9f * (ls / 9) - 4};
    if (!usable(inner)) return inner;
    fill_plot(inner);
    const float bottom = inner.y + inner.height;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const float yt = bottom - offset(ticks[i], vs, inner.height);
      if (f.gridlines) b.out.emplace_back(line({inner.x, yt}, {inner.x + inner.width, yt}, kGridGrey, 0.75f));
      tick({inner.x - 3, yt}, {inner.x, yt});
      push_text(b.out, texts[i], tc, TextAlign::End, TextAlign::Centre, inner.x - 4, yt, ls);
    }
    if (f.secondary) {
      for (std::size_t i = 0; i < sec_ticks.size(); ++i)
        push_text(b.out, sec_texts[i], tc, TextAlign::Start, TextAlign::Centre, inner.x + inner.width + 4,
                  bottom - offset(sec_ticks[i], f.secondary->scale, inner.height), ls);
    }
    // With negative values this line lies inside the plot, while the x labels stay at its bottom
    // edge.
    const float yb = bottom - offset(baseline(vs), vs, inner.height);
    b.out.emplace_back(line({inner.x, yb}, {inner.x + inner.width, yb}, kAxisGrey, 0.75f));
    if (f.numeric_x) {
      const AxisScale& xs = f.numeric_x->scale;
      const auto xt = scale_ticks(xs.min, xs.max, xs.step);
      const auto xtexts = tick_texts(xt, f.numeric_x->format, xs.step);
      const float s = inner.width / float(xt.size());
      // Every k-th label is written so that neighbours do not overlap: 11 ticks over 220 points
      // have 20 each, and a widest label of 34 needs 40, so k is 2. The 0.001 guards the division
      // against a width of nearly zero per tick.
      const std::size_t k = std::max<std::size_t>(
          1, std::size_t(std::ceil((widest(b, xtexts, xtexts.size(), ls) + 6) / std::max(s, 0.001f))));
      for (const double v : xt) {
        const float xv = inner.x + offset(v, xs, inner.width);
        tick({xv, bottom}, {xv, bottom + 3});
      }
      for (std::size_t i = 0; i < xt.size(); i += k)
        push_text(b.out, xtexts[i], tc, TextAlign::Centre, TextAlign::Start,
                  inner.x + offset(xt[i], xs, inner.width), bottom + 3, ls);
      if (xs.min <= 0 && 0 <= xs.max) {
        const float x0 = inner.x + offset(0, xs, inner.width);
        b.out.emplace_back(line({x0, inner.y}, {x0, bottom}, kAxisGrey, 0.75f));
      }
    } else if (!f.labels.empty()) {
      const std::size_t n = f.labels.size();
      const float s = inner.width / float(n);
      const float w = widest(b, f.labels, kMeasuredLabels, ls);
      double kd = std::ceil((w + 6) / std::max(s, 0.001f));
      // Capped at n before the conversion, since a double too large for size_t has no defined
      // result. With 12 labels over 240 points and a widest of 50, 56 / 20 rounds up to 3: labels
      // 0, 3, 6 and 9 are written, each fitted into 58 points.
      std::size_t k = std::isfinite(kd) ? std::size_t(std::min<double>(kd, double(n))) : n;
      // A step of zero would keep the label loop from ever advancing.
      if (k == 0) k = 1;
      // One more mark than there are labels: the marks bound the slots, and each label sits in the
      // middle of its slot.
      for (std::size_t i = 0; i <= n; ++i) tick({inner.x + float(i) * s, bottom}, {inner.x + float(i) * s, bottom + 3});
      for (std::size_t i = 0; i < n; i += k)
        push_text(b.out, fit_text(b, f.labels[i], ls, float(k) * s - 2), tc, TextAlign::Centre,
                  TextAlign::Start, inner.x + (float(i) + 0.5f) * s, bottom + 3, ls);
    }
    return inner;
  }

  // Categories go up the left side here. A numeric x axis gets only the bare 6 points, as this
  // half writes no labels for it.
  const float vc = f.numeric_x ? 6 : (f.labels.empty() ? 6 : widest(b, f.labels, kMeasuredLabels, ls) + 6);
  const float c = std::min(vc, 0.35f * width);
  const float last = texts.empty() ? 0 : 0.5f * b.measure(texts.back(), false, ls);
  const float pr = std::min(last, 0.2f * width) + 2;
  PlotRect inner{x + c, y + 2, width - c - pr, height - 12.6f * (ls / 9) - 6};
  if (!usable(inner)) return inner;
  fill_plot(inner);
  const float bottom = inner.y + inner.height;
  // Only the tick texts are thinned by k; gridlines and tick marks are drawn for every tick.
  const float per_tick = inner.width / float(std::max<std::size_t>(ticks.size(), 1));
  const double kd = std::ceil((widest(b, texts, texts.size(), ls) + 6) / std::max(per_tick, 0.001f));
  const std::size_t k = std::max<std::size_t>(1, std::isfinite(kd) ? std::size_t(std::min(kd, 1e6)) : 1);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const float xt = inner.x + offset(ticks[i], vs, inner.width);
    if (f.gridlines) b.out.emplace_back(line({xt, inner.y}, {xt, bottom}, kGridGrey, 0.75f));
    tick({xt, bottom}, {xt, bottom + 3});
    if (i % k == 0) push_text(b.out, texts[i], tc, TextAlign::Centre, TextAlign::Start, xt, bottom + 3, ls);
  }
  const float xb = inner.x + offset(baseline(vs), vs, inner.width);
  b.out.emplace_back(line({xb, inner.y}, {xb, bottom}, kAxisGrey, 0.75f));
  if (!f.numeric_x && !f.labels.empty()) {
    const std::size_t n = f.labels.size();
    const float s = inner.height / float(n);
    // Stacked labels collide by height, not width: at size 9 a line takes 12.6 points, so slots of
    // 5 points give a step of 3. The first category is at the bottom.
    const double kd2 = std::ceil(12.6f * (ls / 9) / std::max(s, 0.001f));
    const std::size_t k2 = std::max<std::size_t>(1, std::min<std::size_t>(std::size_t(std::min(kd2, 1e9)), n));
    for (std::size_t i = 0; i <= n; ++i) tick({inner.x - 3, bottom - float(i) * s}, {inner.x, bottom - float(i) * s});
    for (std::size_t i = 0; i < n; i += k2)
      push_text(b.out, fit_text(b, f.labels[i], ls, c - 6), tc, TextAlign::End, TextAlign::Centre,
                inner.x - 4, bottom - (float(i) + 0.5f) * s, ls);
  }
  return inner;
}

// --- lines

std::vector<Point> thin_polyline(std::vector<Point> points, std::size_t target) {
  // Longer lines are reduced by screen column: neighbouring points whose x has the same whole part
  // keep their first, lowest, highest and last, so narrow peaks survive. The target is no strict
  // limit, as up to four times as many points may come back.
  if (points.size() <= target) return points;
  std::vector<Point> out;
  out.reserve(std::min(points.size(), 4 * target + 8));
  std::size_t i = 0;
  const std::size_t n = points.size();
  while (i < n) {
    const float col = std::floor(points[i].x);
    std::size_t j = i + 1;
    if (!std::isnan(col))
      while (j < n && std::floor(points[j].x) == col) ++j;
    std::size_t lo = i, hi = i;
    for (std::size_t k = i + 1; k < j; ++k) {
      if (points[k].y < points[lo].y) lo = k;
      if (points[k].y > points[hi].y) hi = k;
    }
    // Sorting the indices restores the drawing order, and equal ones are written once. For y
    // values 3, 8, 2 at indices 0 to 2 this holds 0, 2, 1, 2 and gives points 0, 1, 2.
    std::size_t idx[4] = {i, lo, hi, j - 1};
    std::sort(idx, idx + 4);
    for (int k = 0; k < 4; ++k)
      if (k == 0 || idx[k] != idx[k - 1]) out.push_back(points[idx[k]]);
    i = j;
  }
  // Reached when the points spread over very many columns or x jumps back and forth. Plain
  // striding then brings the count to about twice the target or less: 10,000 points with a target
  // of 2,000 give k = 3. The last point is added back if the stride missed it.
  if (out.size() > 4 * target) {
    const std::size_t k = out.size() / (2 * target) + 1;
    std::vector<Point> kept;
    kept.reserve(out.size() / k + 2);
    for (std::size_t j = 0; j < out.size(); j += k) kept.push_back(out[j]);
    if (!(kept.back() == out.back())) kept.push_back(out.back());
    return kept;
  }
  return out;
}

// An absent point ends the current run, so gaps stay open instead of being bridged. A run of a
// single point draws no line.
void add_series_line(ChartLayout& out, const std::vector<OptPoint>& points, Rgba color,
                     const std::optional<PlotRect>& smoothing, float width) {
  std::vector<Point> run;
  auto finish = [&] {
    if (run.size() >= 2) {
      std::vector<Point> pts = thin_polyline(std::move(run), 2000);
      const std::size_t c = pts.size();
      if (!smoothing || c == 2) {
        out.emplace_back(Polyline{std::move(pts), color, width, false});
      } else {
        // Steps per segment, chosen to hold the curve near 4,000 points: 100 points get 40 steps
        // each, 3 points get the maximum of 100. Above 4,000 points one step remains, which joins
        // the points by straight lines.
        const std::size_t n = c > 4000 ? 1 : std::min<std::size_t>(4000 / c, 100);
        const PlotRect& box = *smoothing;
        const float x0 = std::min(box.x, box.x + box.width), x1 = std::max(box.x, box.x + box.width);
        const float y0 = std::min(box.y, box.y + box.height), y1 = std::max(box.y, box.y + box.height);
        std::vector<Point> curve;
        curve.reserve((c - 1) * n + 1);
        auto emit = [&](float x, float y) {
          // The curve can overshoot between points, so it is held inside the box.
          curve.push_back({std::min(std::max(x, x0), x1), std::min(std::max(y, y0), y1)});
        };
        // A Catmull-Rom spline: each segment runs from p1 to p2 and takes its direction from the
        // neighbours, with the end points doubled where one is missing. At t = 0 it gives p1
        // exactly; t never reaches 1, so the last point is emitted after the loop.
        for (std::size_t i = 0; i + 1 < c; ++i) {
          const Point& p0 = pts[i == 0 ? 0 : i - 1];
          const Point& p1 = pts[i];
          const Point& p2 = pts[i + 1];
          const Point& p3 = pts[std::min(i + 2, c - 1)];
          for (std::size_t j = 0; j < n; ++j) {
            const float t = float(j) / float(n), t2 = t * t, t3 = t2 * t;
            auto cr = [&](float a, float b0, float c0, float d) {
              return 0.5f * (2 * b0 + (c0 - a) * t + (2 * a - 5 * b0 + 4 * c0 - d) * t2 + (-a + 3 * b0 - 3 * c0 + d) * t3);
            };
            emit(cr(p0.x, p1.x, p2.x, p3.x), cr(p0.y, p1.y, p2.y, p3.y));
          }
        }
        emit(pts.back().x, pts.back().y);
        out.emplace_back(Polyline{std::move(curve), color, width, false});
      }
    }
    // The vector may have been moved from; clearing it makes it usable for the next run.
    run.clear();
  };
  for (const OptPoint& p : points) {
    if (p.present) run.push_back({p.x, p.y});
    else finish();
  }
  finish();
}

// Draws one circle per cell of 2 by 2 points, at the first point that falls into it, so dense
// series do not stack thousands of markers on one spot.
void mark_points(ChartLayout& out, const std::vector<OptPoint>& points, Rgba color) {
  std::unordered_set<uint64_t> cells;
  auto cell_of = [](float v) -> int32_t {
    if (std::isnan(v)) return 0;
    const float h = v / 2;
    // Converting a float outside the range of int32_t is undefined, so the extremes and NaN are
    // handled before the cast. The cast truncates toward zero, so the cell at zero is twice as
    // wide, from above -2 to below 2.
    if (h >= 2147483647.0f) return INT32_MAX;
    if (h <= -2147483648.0f) return INT32_MIN;
    return int32_t(h);
  };
  for (const OptPoint& p : points) {
    if (!p.present) continue;
    if (cells.size() >= 5000) break;
    // The inner cast to uint32_t keeps a negative y from being sign-extended over the x half of
    // the key.
    const uint64_t key = (uint64_t(uint32_t(cell_of(p.x))) << 32) | uint32_t(cell_of(p.y));
    if (cells.insert(key).second) out.emplace_back(Circle{ChartStroke{kWhite, 0.75f}, p.x, p.y, 3.5f, color});
  }
}

// --- trendlines

void draw_trendlines(ChartLayout& out, const std::vector<ChartTrendline>& trendlines, const std::vector<XY>& points,
                     const TrendMaps& maps, std::vector<std::string>& notes, bool italian) {
  // The equations' numbers in the interface's form, as the axes write theirs.
  auto note = [&](std::string text) { notes.push_back(italian ? swap_decimal_separators(text) : std::move(text)); };
  double xmin = 0, xmax = 0;
  bool found = false;
  for (const XY& p : points) {
    if (std::isnan(p.x)) continue;
    if (!found) xmin = xmax = p.x, found = true;
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
  }
  const std::size_t count = std::min<std::size_t>(trendlines.size(), kMaxTrendlines);
  for (std::size_t ti = 0; ti < count; ++ti) {
    const ChartTrendline& t = trendlines[ti];
    std::vector<std::optional<XY>> unit;
    if (t.kind.type == TrendlineType::MovingAverage) {
      for (const XY& p : moving_average(points, t.kind.param)) unit.push_back(maps.normalise(p.x, p.y));
    } else {
      const auto fit = fit_trendline(t, points);
      // Without a single x that is a number there is no range to sample. Moving averages do not
      // need the range and skip this test.
      if (!fit || !found) continue;
      const double left = xmin - forecast_distance(t.backward);
      const double right = xmax + forecast_distance(t.forward);
      if (t.display_equation) note(trendline_equation(*fit));
      if (t.display_r_squared) note(r_squared_text(fit->r_squared));
      unit.reserve(201);
      // 201 samples, both ends included; a sample without a finite value becomes a gap in the
      // curve.
      for (int i = 0; i <= 200; ++i) {
        const double x = left + double(i) * (right - left) / 200;
        const auto v = evaluate_fit(*fit, x);
        if (!v || !std::isfinite(*v)) unit.push_back(std::nullopt);
        else unit.push_back(maps.normalise(x, *v));
      }
    }
    const float wsrc = t.width && std::isfinite(*t.width) ? *t.width : 1.5f;
    const float width = std::clamp(wsrc, 0.25f, 12.0f);
    // Dashed unless the solid style is set explicitly.
    const bool dashed = !(t.dash && *t.dash == DashStyle::Solid);
    // Parametric clipping of every segment to the unit square; a segment
    // that leaves the square ends the run, one that comes back starts one.
    std::vector<std::vector<XY>> runs(1);
    // The last run is the one being filled. It is left in place while empty, so repeated breaks do
    // not pile up empty runs.
    auto end_run = [&] {
      if (!runs.back().empty()) runs.emplace_back();
    };
    // Finite but huge values are limited so that the differences and products below stay finite.
    auto clampc = [](double v) { return std::clamp(v, -1e9, 1e9); };
    for (std::size_t i = 0; i + 1 < unit.size(); ++i) {
      const auto& a = unit[i];
      const auto& c = unit[i + 1];
      if (!a || !c || !std::isfinite(a->x) || !std::isfinite(a->y) || !std::isfinite(c->x) || !std::isfinite(c->y)) {
        end_run();
        continue;
      }
      const XY p{clampc(a->x), clampc(a->y)}, q{clampc(c->x), clampc(c->y)};
      double t0 = 0, t1 = 1;
      const double dx = q.x - p.x, dy = q.y - p.y;
      bool visible = true;
      // Liang-Barsky clipping: each edge keeps the part of the segment where pp * t <= qq. A
      // negative pp means entering, which raises t0; a positive one means leaving, which lowers
      // t1; zero means parallel to the edge. From (-0.5, 0.5) to (0.5, 0.5) the left edge gives r
      // = 0.5, so the visible part starts at (0, 0.5).
      auto clip = [&](double pp, double qq) {
        if (pp == 0) {
          if (qq < 0) visible = false;
          return;
        }
        const double r = qq / pp;
        if (pp < 0) {
          if (r > t1) visible = false;
          else if (r > t0) t0 = r;
        } else {
          if (r < t0) visible = false;
          else if (r < t1) t1 = r;
        }
      };
      clip(-dx, p.x);
      clip(dx, 1 - p.x);
      clip(-dy, p.y);
      clip(dy, 1 - p.y);
      if (!visible) {
        end_run();
        continue;
      }
      const XY s{p.x + t0 * dx, p.y + t0 * dy}, e{p.x + t1 * dx, p.y + t1 * dy};
      if (t0 > 0) end_run();
      // Within a run the start equals the end of the previous segment, so it is added only to an
      // empty run.
      if (runs.back().empty()) runs.back().push_back(s);
      runs.back().push_back(e);
      if (t1 < 1) end_run();
    }
    for (auto& r : runs) {
      if (r.size() < 2) continue;
      std::vector<Point> pts;
      pts.reserve(r.size());
      for (const XY& u : r) pts.push_back(maps.screen(u.x, u.y));
      pts = thin_polyline(std::move(pts), 2000);
      if (pts.size() >= 2) out.emplace_back(Polyline{std::move(pts), t.rgba, width, dashed});
    }
  }
}

// Notes are stacked from the top right corner, 11.7 points each, until one would pass the bottom:
// a height of 40 holds three, the third ending at 39.1.
void draw_plot_notes(const Builder& b, const PlotRect& rect, const std::vector<std::string>& notes) {
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const float top = rect.y + 4 + float(i) * 11.7f;
    if (rect.y + rect.height < top + 11.7f) break;
    push_text(b.out, fit_text(b, notes[i], 9, rect.width - 8), kTextGrey, TextAlign::End, TextAlign::Start,
              rect.x + rect.width - 4, top, 9);
  }
}

}  // namespace tavix::chart
