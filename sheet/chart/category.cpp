// The category plotter: columns, bars, lines and areas, stacked or not, and
// combined charts whose series bring their own kinds.
#include <algorithm>
#include <cmath>

#include "sheet/chart/detail/plot.h"
#include "sheet/model/chart_kinds.h"

namespace tavix::chart {

namespace {

// Plots series over shared category slots in one pass from data to primitives. Each series first
// gets a plan with its kind, class, axis and stacked points; the plans then set the value axes,
// and the axes with any trendline forecast set the frame and slot width. Drawing needs the inner
// rectangle that draw_axes returns, so it comes after all of this. Areas go first, then bars,
// lines and trendlines, so that thinner shapes stay visible over filled ones.
enum class PlotClass : uint8_t { ClusteredBar, StackedBar, PercentBar, Line, StackedLine, Area, StackedArea };

PlotClass class_of(ChartType k) {
  switch (k) {
    case ChartType::ColumnStacked:
    case ChartType::BarStacked: return PlotClass::StackedBar;
    case ChartType::ColumnStacked100:
    case ChartType::BarStacked100: return PlotClass::PercentBar;
    case ChartType::Line:
    case ChartType::LineMarkers:
    case ChartType::Scatter:
    case ChartType::ScatterLines:
    case ChartType::Radar:
    case ChartType::Stock: return PlotClass::Line;
    case ChartType::LineStacked: return PlotClass::StackedLine;
    case ChartType::Area: return PlotClass::Area;
    case ChartType::AreaStacked: return PlotClass::StackedArea;
    default: return PlotClass::ClusteredBar;
  }
}

bool is_bar(PlotClass c) {
  return c == PlotClass::ClusteredBar || c == PlotClass::StackedBar || c == PlotClass::PercentBar;
}
bool is_line(PlotClass c) { return c == PlotClass::Line || c == PlotClass::StackedLine; }
bool is_area(PlotClass c) { return c == PlotClass::Area || c == PlotClass::StackedArea; }
bool is_stacking(PlotClass c) {
  return c == PlotClass::StackedBar || c == PlotClass::PercentBar || c == PlotClass::StackedLine ||
         c == PlotClass::StackedArea;
}

// The decisions made for one series, kept at the same index as its SeriesData. Later passes read
// the class, axis and points from here and go back to the data only for colour, format, own values
// and trendlines.
struct SeriesPlan {
  ChartType kind;
  PlotClass cls;
  int axis = 0;
  // Position of the bar within its category, counted from 0. It is assigned only to bar classes,
  // and stacked series share one.
  std::size_t slot = 0;
  std::vector<StackedPoint> points;
};

double clamp300(double v) { return std::clamp(v, -1e300, 1e300); }

}  // namespace

void plot_category_chart(const Builder& b, const Chart& chart, const LayoutData& data, PlotRect plot,
                         bool horizontal) {
  std::size_t n = data.categories.size();
  for (const SeriesData& s : data.series) n = std::max(n, s.values.size());
  // The longest of the category list and the series sets the count, so a series with more values
  // than labels is still plotted, up to the category cap.
  n = std::min(n, kMaxPlotCategories);
  if (n == 0) return;

  const bool combo_vertical = chart.kind == ChartType::Combo && !horizontal;
  // When all series ask for the secondary axis there is nothing left for the primary one, so they
  // are all moved to the primary axis and no second axis is drawn.
  const bool all_secondary = std::all_of(data.series.begin(), data.series.end(),
                                         [](const SeriesData& s) { return s.secondary; });
  std::vector<SeriesPlan> plans(data.series.size());
  bool has_second = false;
  for (std::size_t i = 0; i < data.series.size(); ++i) {
    const SeriesData& s = data.series[i];
    SeriesPlan& p = plans[i];
    // Series keep their own kinds only in a vertical combined chart, where one still marked Combo
    // falls back to a line. Otherwise the chart's kind overrides them.
    p.kind = combo_vertical ? (s.kind == ChartType::Combo ? ChartType::Line : s.kind) : chart.kind;
    p.cls = class_of(p.kind);
    p.axis = !horizontal && s.secondary && !all_secondary ? 1 : 0;
    has_second |= p.axis == 1;
  }

  // Percent totals and stacking.
  std::vector<double> totals[2] = {std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
  // Totals are needed in full before any share can be stacked. They add absolute values, so 3 and
  // -1 make a total of 4 and shares of 0.75 and -0.25.
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (plans[i].cls != PlotClass::PercentBar) continue;
    const auto& vals = data.series[i].values;
    for (std::size_t c = 0; c < std::min(n, vals.size()); ++c)
      if (vals[c]) totals[plans[i].axis][c] += std::abs(*vals[c]);
  }
  // Running sums for one stacking class on one axis, an entry per category. Bars keep positive and
  // negative sums apart; stacked lines and areas use only the positive list.
  struct Accumulator {
    int axis;
    PlotClass cls;
    std::vector<double> pos, neg;
  };
  std::vector<Accumulator> accs;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    SeriesPlan& p = plans[i];
    const auto& vals = data.series[i].values;
    p.points.resize(n);
    // The pointer is looked up afresh for each series because a push_back into accs may move the
    // entries.
    Accumulator* acc = nullptr;
    if (is_stacking(p.cls)) {
      for (auto& a : accs)
        if (a.axis == p.axis && a.cls == p.cls) acc = &a;
      if (!acc) {
        accs.push_back({p.axis, p.cls, std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)});
        acc = &accs.back();
      }
    }
    for (std::size_t c = 0; c < n; ++c) {
      const std::optional<double> v = c < vals.size() ? vals[c] : std::nullopt;
      StackedPoint& sp = p.points[c];
      // A missing value counts as zero here and the point stays present, so the line or area runs
      // on at the height of the series below instead of breaking.
      if (p.cls == PlotClass::StackedLine || p.cls == PlotClass::StackedArea) {
        sp.base = acc->pos[c];
        sp.top = clamp300(sp.base + (v ? *v : 0));
        acc->pos[c] = sp.top;
        sp.present = true;
      } else if (p.cls == PlotClass::StackedBar || p.cls == PlotClass::PercentBar) {
        if (!v) continue;
        double value = *v;
        if (p.cls == PlotClass::PercentBar) {
          const double total = totals[p.axis][c];
          value = total > 0 ? value / total : 0;
        }
        // Values of either sign grow away from zero on their own side. Stacking 3, -2 and 4 gives
        // bars from 0 to 3, 0 to -2 and 3 to 7.
        double& sum = value >= 0 ? acc->pos[c] : acc->neg[c];
        sp.base = sum;
        sp.top = clamp300(sum + value);
        sum = sp.top;
        sp.present = true;
      } else {
        sp.present = bool(v);
        sp.top = v ? *v : 0;
      }
    }
  }

  // Value axes.
  ValueAxis axes[2];
  std::vector<bool> on_second(plans.size());
  for (std::size_t i = 0; i < plans.size(); ++i) on_second[i] = plans[i].axis == 1;
  // Each axis is scaled from its own series alone. The first series found on it supplies the
  // number format, and a single bar or area is enough to set the zero flag for the whole axis.
  for (int a = 0; a < (has_second ? 2 : 1); ++a) {
    std::optional<Extent> ext;
    bool all_percent = true, zero = false, any = false;
    std::string code;
    for (std::size_t i : flag_indexes(on_second, a == 1, 0, plans.size())) {
      if (!any) code = data.series[i].num_fmt;
      any = true;
      all_percent &= plans[i].cls == PlotClass::PercentBar;
      zero |= !is_line(plans[i].cls);
      const ValueRange r = stacked_range(std::span(&plans[i].points, 1), is_line(plans[i].cls));
      if (r.found) ext = fold_value_extent(false, ext, std::pair{r.min, r.max});
    }
    const double lo = ext ? ext->lo : 0, hi = ext ? ext->hi : 0;
    if (any && all_percent) {
      // A purely percent axis has fixed ends instead of fitted ones: 0 to 1 for positive shares,
      // -1 to 0 for negative shares and -1 to 1 for both. With no data at all it is 0 to 1.
      axes[a].scale = {lo < -1e-9 ? -1.0 : 0.0, (lo >= -1e-9 || hi > 1e-9) ? 1.0 : 0.0, 0.2};
      axes[a].format = data.number_format("0%");
    } else {
      axes[a].scale = axis_scale(zero, lo, hi);
      axes[a].format = data.number_format(code);
    }
  }

  // Category slots, with room for trendline forecasts.
  double forward = 0;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (!chart_kind_has_trendlines(plans[i].kind)) continue;
    for (const ChartTrendline& t : data.series[i].trendlines)
      if (t.kind.type != TrendlineType::MovingAverage) forward = std::max(forward, forecast_distance(t.forward));
  }
  // Forecasts need empty slots after the data. Five categories with a forward distance of 1.5 give
  // seven slots, and the category cap holds here too. From here on, n counts data and s counts
  // slots.
  const std::size_t s = std::min<std::size_t>(n + std::size_t(std::ceil(forward)), kMaxPlotCategories);
  const auto labels = slot_labels(data.categories, n, 0, s);

  AxisFrame frame;
  frame.rect = plot;
  frame.labels = labels;
  frame.value = axes[0];
  frame.secondary = has_second ? &axes[1] : nullptr;
  frame.horizontal = horizontal;
  set_axis_style(frame, chart, data);
  const PlotRect in = draw_axes(b, frame);
  if (!usable(in)) return;
  const float x0 = in.x, y0 = in.y, w = in.width, h = in.height;

  const float band = (horizontal ? h : w) / float(s);
  auto centre = [&](std::size_t i) {
    // Horizontal charts count categories from the bottom up, while y grows downwards, hence the
    // subtraction from the lower edge.
    return horizontal ? y0 + h - (float(i) + 0.5f) * band : x0 + (float(i) + 0.5f) * band;
  };
  auto position = [&](double v, const ValueAxis& ax) {
    const float t = float(value_fraction(v, ax.scale.min, ax.scale.max));
    return horizontal ? x0 + t * w : y0 + h - t * h;
  };
  // Bar slots: each clustered series its own, stacked series of one class
  // on one axis together.
  struct SlotKey {
    int axis;
    PlotClass cls;
    std::size_t owner;
  };
  std::vector<SlotKey> slots;
  constexpr std::size_t kNone = SIZE_MAX;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (!is_bar(plans[i].cls)) continue;
    // The series index in the key keeps clustered series apart; stacked ones all carry kNone, so
    // those of the same class and axis compare equal and share a slot.
    const SlotKey key{plans[i].axis, plans[i].cls, plans[i].cls == PlotClass::ClusteredBar ? i : kNone};
    auto it = std::find_if(slots.begin(), slots.end(), [&](const SlotKey& k) {
      return k.axis == key.axis && k.cls == key.cls && k.owner == key.owner;
    });
    // For a new key the iterator is at the end, so the difference equals the index that the
    // push_back below will fill. The slot must be taken before that call, which can invalidate the
    // iterator.
    plans[i].slot = std::size_t(it - slots.begin());
    if (it == slots.end()) slots.push_back(key);
  }
  const float m = float(std::max<std::size_t>(slots.size(), 1));
  // The gap between categories is one and a half bars wide. A band of 35 with two slots gives bars
  // of 10, a half group of 10 and 15 left over.
  const float bw = band / (1.5f + m);
  const float g = m * bw / 2;
  const bool labels_on = chart.data_labels && n <= 200;
  auto axis_of = [&](std::size_t i) -> const ValueAxis& { return plans[i].axis == 1 && has_second ? axes[1] : axes[0]; };
  auto label_text = [&](std::size_t i, double v) {
    return chart_number_text(data.number_format(data.series[i].num_fmt), std::nullopt, v);
  };
  // Labels show the series' own value, not the running sum or percent share held in the stacked
  // point.
  auto own_value = [&](std::size_t i, std::size_t c) -> std::optional<double> {
    const auto& vals = data.series[i].values;
    return c < vals.size() ? vals[c] : std::nullopt;
  };
  auto place = [](float c, float v, bool horiz) { return horiz ? Point{v, c} : Point{c, v}; };

  // Areas first, then bars, then lines. Bars are one primitive each: room
  // for them is made once rather than by repeated growth.
  std::size_t bar_series = 0;
  for (const SeriesPlan& p : plans) bar_series += is_bar(p.cls);
  b.out.reserve(b.out.size() + bar_series * n + 2 * plans.size() + 16);
  // Area labels wait here until all the areas are out, since a later polygon would otherwise cover
  // the labels of an earlier one.
  std::vector<Text> queued;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (!is_area(plans[i].cls)) continue;
    const ValueAxis& ax = axis_of(i);
    std::vector<Point> tops, bases;
    tops.reserve(n);
    bases.reserve(n);
    for (std::size_t c = 0; c < n; ++c) {
      const StackedPoint& sp = plans[i].points[c];
      const float cc = centre(c);
      tops.push_back(place(cc, position(sp.present ? sp.top : 0, ax), horizontal));
      bases.push_back(place(cc, position(sp.present ? sp.base : 0, ax), horizontal));
      if (labels_on && sp.present)
        if (auto v = own_value(i, c)) {
          Point p = tops.back();
          Text t;
          t.text = label_text(i, *v);
          t.x = p.x;
          t.y = p.y - 5;
          t.color = kTextGrey;
          t.h_align = TextAlign::Centre;
          t.v_align = TextAlign::End;
          queued.push_back(std::move(t));
        }
    }
    // A single category gives one top and one base point, which enclose nothing. Each is stretched
    // to 0.3 of a band on both sides of the centre so that the area becomes a visible block.
    if (n == 1) {
      auto widen = [&](std::vector<Point>& l) {
        const Point p = l[0];
        const float d = 0.3f * band;
        l = horizontal ? std::vector<Point>{{p.x, p.y + d}, {p.x, p.y - d}}
                       : std::vector<Point>{{p.x - d, p.y}, {p.x + d, p.y}};
      };
      widen(tops);
      widen(bases);
    }
    tops = thin_polyline(std::move(tops), 4000);
    bases = thin_polyline(std::move(bases), 4000);
    std::vector<Point> outline = std::move(tops);
    // The bases are appended in reverse so the outline runs along the top and back along the
    // bottom. In forward order the polygon would cross itself.
    outline.insert(outline.end(), bases.rbegin(), bases.rend());
    if (outline.size() >= 3) b.out.emplace_back(Polygon{std::move(outline), std::nullopt, data.series[i].color});
  }
  for (Text& t : queued)
    if (!t.text.empty()) b.out.emplace_back(std::move(t));

  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (!is_bar(plans[i].cls)) continue;
    const ValueAxis& ax = axis_of(i);
    const Rgba color = data.series[i].color;
    const float k = float(plans[i].slot);
    for (std::size_t c = 0; c < n; ++c) {
      const StackedPoint& sp = plans[i].points[c];
      if (!sp.present) continue;
      const float pb = position(sp.base, ax), pt = position(sp.top, ax);
      // The top lies on either side of the base depending on sign and orientation, so the smaller
      // coordinate and an absolute length keep the rectangle's size from going negative.
      const float lo = std::min(pb, pt), len = std::abs(pt - pb);
      const float cc = centre(c);
      Rect r;
      r.fill = color;
      if (!horizontal) r = Rect{std::nullopt, cc - g + k * bw, lo, bw, len, 0, color};
      else r = Rect{std::nullopt, lo, cc + g - (k + 1) * bw, len, bw, 0, color};
      b.out.emplace_back(r);
      if (!labels_on) continue;
      const auto v = own_value(i, c);
      if (!v) continue;
      std::string text = label_text(i, *v);
      // A stacked bar may have a neighbour at either end, so its label sits in the middle in a
      // colour chosen against the fill. A clustered bar has its label beyond the end, on the side
      // given by the value's sign.
      if (plans[i].cls != PlotClass::ClusteredBar) {
        push_text(b.out, std::move(text), label_color_on(color), TextAlign::Centre, TextAlign::Centre,
                  r.x + r.width / 2, r.y + r.height / 2, 9);
      } else if (!horizontal) {
        const bool up = *v >= 0;
        push_text(b.out, std::move(text), kTextGrey, TextAlign::Centre, up ? TextAlign::End : TextAlign::Start,
                  r.x + bw / 2, up ? lo - 2 : lo + len + 2, 9);
      } else {
        const bool right = *v >= 0;
        push_text(b.out, std::move(text), kTextGrey, right ? TextAlign::Start : TextAlign::End, TextAlign::Centre,
                  right ? std::max(pb, pt) + 3 : lo - 3, r.y + bw / 2, 9);
      }
    }
  }

  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (!is_line(plans[i].cls)) continue;
    const ValueAxis& ax = axis_of(i);
    const Rgba color = data.series[i].color;
    std::vector<OptPoint> pts = map_category_points(plans[i].points, 0, horizontal, in, band, ax.scale);
    // Horizontal charts trade the two coordinates before anything is drawn, so the line, markers
    // and labels below all work in screen positions.
    if (horizontal)
      for (OptPoint& p : pts) std::swap(p.x, p.y);
    add_series_line(b.out, pts, color, data.series[i].smooth ? std::optional<PlotRect>(in) : std::nullopt, 2.25f);
    if (plans[i].kind == ChartType::LineMarkers && band >= 3) mark_points(b.out, pts, color);
    if (labels_on)
      for (std::size_t c = 0; c < n; ++c)
        if (pts[c].present)
          if (auto v = own_value(i, c))
            push_text(b.out, label_text(i, *v), kTextGrey, TextAlign::Centre, TextAlign::End, pts[c].x,
                      pts[c].y - 5, 9);
  }

  std::vector<std::string> notes;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const SeriesData& sd = data.series[i];
    if (sd.trendlines.empty() || !chart_kind_has_trendlines(plans[i].kind)) continue;
    const std::vector<XY> points = index_points(sd.values, n);
    const ValueAxis& ax = axis_of(i);
    const double span = ax.scale.max - ax.scale.min;
    TrendMaps maps;
    // Category numbers count from 1 here, so subtracting a half lands on the slot centre: with
    // four slots, category 1 maps to 0.125, the same place as centre(0). Dividing by s and not n
    // leaves the forecast slots inside the 0 to 1 range.
    maps.normalise = [&](double c, double v) { return XY{(c - 0.5) / double(s), (v - ax.scale.min) / span}; };
    maps.screen = [&](double fc, double fv) {
      return horizontal ? Point{float(x0 + fv * w), float(y0 + h - fc * h)}
                        : Point{float(x0 + fc * w), float(y0 + h - fv * h)};
    };
    draw_trendlines(b.out, sd.trendlines, points, maps, notes, data.italian);
  }
  // The notes of all series are gathered first and drawn in one call, after the trendlines.
  draw_plot_notes(b, in, notes);
}

}  // namespace tavix::chart
