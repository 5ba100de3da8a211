// The document chart layout: frame, title, legend, pie and doughnut slices,
// arcs, the value scale and the plot area of the axis kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/chart/detail/document_plot.h"
#include "common/chart/document_chart.h"
#include "common/chart/scale.h"

namespace tavix {
namespace {

using chart::AxisScale;
using chart::nice_axis_scale;
using Rgb = chart::Rgba;

// A chart space without shape properties: white behind everything.
const std::optional<ChartBackground> kPlainBackground = ChartBackground{Rgb{0xFF, 0xFF, 0xFF}, std::nullopt, 0.75f};

// The pointers go into `items` and keep its drawing order, so they are good only until the list is
// cleared or grows; the tests fetch them again after each new layout they check.
template <class T>
std::vector<const T*> items_of(const ChartItems& items) {
  std::vector<const T*> out;
  for (const chart::FigureItem& i : items)
    if (const T* t = std::get_if<T>(&i)) out.push_back(t);
  return out;
}

std::vector<std::string> texts(const ChartItems& items) {
  std::vector<std::string> out;
  for (const auto* t : items_of<chart::FigureText>(items)) out.push_back(t->text);
  return out;
}

// Drawing.

ChartModel pie_model(std::vector<std::optional<double>> values, bool vary) {
  ChartModel m;
  m.kind = ChartModelKind::Pie;
  ChartModelSeries s;
  s.values = std::move(values);
  // One empty colour per value: no slice has a colour of its own, so its fill has to come from the
  // palette or the series.
  s.point_colors.resize(s.values.size());
  m.series.push_back(s);
  // `values` was moved into the series above, so the count is read back from the stored copy.
  m.point_count = m.series[0].values.size();
  m.categories.resize(m.point_count);
  m.vary_colors = vary;
  // The entries differ only in red, which lets a test tell from a fill which palette index was
  // used.
  m.palette = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
  return m;
}

TEST(ChartDrawing, FrameTitleAndPie) {
  ChartModel m = pie_model({5}, true);
  m.title = "T";
  ChartItems items;
  // 100 by 60 with a margin of 6 on each side: the title is 100 - 12 = 88 wide and 14 * 1.3 = 18.2
  // high, and the plot begins another 6 below it, at 30.2.
  layout_chart(items, m, kPlainBackground, 100, 60);
  const auto shapes = items_of<chart::FigureShape>(items);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->rect, (std::array<float, 4>{0, 0, 100, 60}));
  EXPECT_EQ(shapes[0]->fill, (Rgb{255, 255, 255}));
  const auto title = items_of<chart::FigureText>(items);
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(title[0]->rect, (std::array<float, 4>{6, 6, 88, 18.2f}));
  EXPECT_TRUE(title[0]->bold);
  EXPECT_EQ(title[0]->size, 14);
  // The plot is (6, 30.2, 88, 23.8): the slice starts at its centre.
  const auto paths = items_of<chart::FigurePath>(items);
  ASSERT_EQ(paths.size(), 1u);
  // `std::get` throws if the path does not open with a Move, so this line also checks the kind of
  // the first segment.
  const auto& move = std::get<chart::FigureSeg::Move>(paths[0]->segs[0].v);
  EXPECT_FLOAT_EQ(move.x, 50);
  EXPECT_FLOAT_EQ(move.y, 30.2f + 23.8f / 2);
}

TEST(ChartDrawing, PieSlices) {
  // Only 1 and 3 are positive, so they share a total of 4: a quarter and three quarters of the
  // turn. The zero and the negative value take no slice.
  ChartModel m = pie_model({1, 0, -2, 3}, true);
  ChartItems items;
  layout_chart(items, m, kPlainBackground, 212, 212);
  auto paths = items_of<chart::FigurePath>(items);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0]->fill, (Rgb{1, 0, 0}));
  // The second path drawn is the fourth point, and it has the fourth colour: the palette goes by
  // the point's index, not by the count of slices drawn.
  EXPECT_EQ(paths[1]->fill, (Rgb{4, 0, 0}));
  // A quarter is one cubic, three quarters three.
  auto cubics = [](const chart::FigurePath* p) {
    return std::count_if(p->segs.begin(), p->segs.end(), [](const chart::FigureSeg& s) { return std::holds_alternative<chart::FigureSeg::Cubic>(s.v); });
  };
  EXPECT_EQ(cubics(paths[0]), 1);
  EXPECT_EQ(cubics(paths[1]), 3);

  // Nothing positive: no slices, but the background stays.
  m = pie_model({std::nullopt, -1, 0}, true);
  m.title = "Empty";
  m.legend = ChartLegendPos::Bottom;
  items.clear();
  layout_chart(items, m, kPlainBackground, 200, 200);
  EXPECT_TRUE(items_of<chart::FigurePath>(items).empty());
  // The title and legend do not depend on the slices. The categories have empty names, so the
  // legend shows their numbers from 1.
  EXPECT_EQ(texts(items), (std::vector<std::string>{"Empty", "1", "2", "3"}));
}

TEST(ChartDrawing, DoughnutRadiiAndLabels) {
  ChartModel m = pie_model({1}, false);
  m.kind = ChartModelKind::Doughnut;
  m.doughnut_hole = 0.5f;
  m.font_size = 10;
  m.series[0].show_values = true;
  m.series[0].label_values = {1};
  ChartItems items;
  // 212 less two margins of 6 leaves a plot of 200 centred on 106; the outer radius is 98, and the
  // hole of 0.5 makes the inner one 49.
  layout_chart(items, m, kPlainBackground, 212, 212);
  const auto paths = items_of<chart::FigurePath>(items);
  ASSERT_EQ(paths.size(), 1u);
  const auto& start = std::get<chart::FigureSeg::Move>(paths[0]->segs.front().v);
  EXPECT_FLOAT_EQ(start.x, 106);
  EXPECT_FLOAT_EQ(start.y, 106 - 98);
  // Segment 0 is the Move and 1 to 4 are the cubics of the full outer turn, so segment 5 is the
  // Line that steps in to the hole's edge.
  const auto* inner = std::get_if<chart::FigureSeg::Line>(&paths[0]->segs[5].v);
  ASSERT_TRUE(inner);
  EXPECT_NEAR(inner->y, 106 - 49, 1e-3);
  const auto labels = items_of<chart::FigureText>(items);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->color, (Rgb{255, 255, 255}));
  // Centred on the label radius at the middle of the whole turn (straight down).
  EXPECT_NEAR(labels[0]->rect[1] + labels[0]->rect[3] / 2, 106 + 73.5, 1e-3);
}

TEST(ChartDrawing, Arcs) {
  struct Case {
    float sweep;
    std::size_t cubics;
  };
  const double pi = std::numbers::pi;
  // One cubic is spent on each quarter turn begun: 350 degrees is 3.9 quarters and takes four. A
  // sweep of zero still yields one.
  for (const Case& c : {Case{float(pi / 2), 1}, Case{float(2 * pi), 4}, Case{float(350 * pi / 180), 4}, Case{0, 1}}) {
    SCOPED_TRACE(c.sweep);
    std::vector<chart::FigureSeg> segs;
    append_arc(segs, 0, 0, 10, 0, c.sweep);
    // The size counts segments of every kind, so an arc that added a Move of its own would fail
    // here; the caller has to place the starting point.
    EXPECT_EQ(segs.size(), c.cubics);
  }
  std::vector<chart::FigureSeg> segs;
  append_arc(segs, 0, 0, 10, 0, float(pi / 2));
  // Angle 0 points straight up and the sweep runs clockwise with y growing downwards, so this
  // quarter goes from (0, -10) to (10, 0).
  const auto& q = std::get<chart::FigureSeg::Cubic>(segs[0].v);
  EXPECT_NEAR(q.x, 10, 1e-4);
  EXPECT_NEAR(q.y, 0, 1e-4);
  // 0.55228 times the radius is the usual control distance for a quarter circle drawn as one
  // cubic. The first control point lies level with the start, hence y1 = -10.
  EXPECT_NEAR(q.x1, 5.5228, 1e-3);
  EXPECT_NEAR(q.y1, -10, 1e-4);
}

TEST(ChartDrawing, Legends) {
  ChartModel m;
  m.kind = ChartModelKind::Line;
  m.palette = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
  // The series hold no values, so the plot area draws nothing and `texts` returns the legend
  // labels alone.
  for (int i = 0; i < 5; ++i) m.series.push_back({});
  m.series[1].name = "Beta";
  m.series[1].color = Rgb{9, 9, 9};
  m.legend = ChartLegendPos::Right;
  const auto entries = legend_entries(m);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].text, "Series 1");
  EXPECT_EQ(entries[1].text, "Beta");
  EXPECT_EQ(entries[1].color, (Rgb{9, 9, 9}));
  // An unnamed colour falls back to the palette entry at the series' own index; the colour set on
  // series 1 does not shift the later ones.
  EXPECT_EQ(entries[4].color, (Rgb{5, 0, 0}));

  // Plot height 40 at size 9 (line 11.7): three entries.
  ChartItems items;
  layout_chart(items, m, kPlainBackground, 300, 52);
  EXPECT_EQ(texts(items), (std::vector<std::string>{"Series 1", "Beta", "Series 3"}));

  // Three short entries share one centred row at the bottom of a wide plot.
  m.series.resize(3);
  m.legend = ChartLegendPos::Bottom;
  items.clear();
  layout_chart(items, m, kPlainBackground, 412, 200);
  auto t = items_of<chart::FigureText>(items);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->rect[1], t[2]->rect[1]);
  const float w1 = 8 * 9 * 0.55f, w2 = 4 * 9 * 0.55f, w3 = w1;
  // Each text has 11 points in front of it, and two gaps of 10 separate the three entries: 39.6 +
  // 19.8 + 39.6 + 33 + 20 = 152.
  const float total = (w1 + 11) + (w2 + 11) + (w3 + 11) + 20;
  // The row of 152 is centred in the 400 between the margins, so it starts at 6 + 124 = 130 and
  // the first text at 141.
  EXPECT_NEAR(t[0]->rect[0] - 11, 6 + (400 - total) / 2, 1e-3);

  // Entries that do not fit three rows are dropped.
  m.series.assign(40, ChartModelSeries{});
  items.clear();
  layout_chart(items, m, kPlainBackground, 112, 400);
  const auto rows = items_of<chart::FigureText>(items);
  EXPECT_GT(rows.size(), 0u);
  // Just the bounds are checked: something must remain, and six would mean two entries in each of
  // the three rows.
  EXPECT_LE(rows.size(), 6u);

  // Stacked column legends at the side list series from the top down.
  m.kind = ChartModelKind::Bar;
  m.grouping = ChartGrouping::Stacked;
  m.legend = ChartLegendPos::Left;
  m.series.assign(2, ChartModelSeries{});
  EXPECT_EQ(legend_entries(m)[0].text, "Series 2");
  // Only the position changes between the two checks, so the reversed order belongs to the side
  // legend; across the top the model's order stays.
  m.legend = ChartLegendPos::Top;
  EXPECT_EQ(legend_entries(m)[0].text, "Series 1");
}

TEST(ChartPlot, Scales) {
  struct Case {
    double lo, hi;
    bool zero;
    std::optional<double> fmin, fmax;
    AxisScale scale;
  };
  // The columns are the data range, the zero flag, the optional fixed ends and the expected scale.
  // For 0..100 the raw step 100 / 7.5 = 13.3 becomes 20, and the end moves on to 120 so that the
  // largest value does not touch the edge. With the end fixed at 50 the raw step 6.7 becomes 10
  // and 50 is kept. Fixed ends in the wrong order, 10 and 2, give the fallback scale.
  const Case cases[] = {
      {0, 100, true, {}, {}, {0, 120, 20}},
      {100, 110, false, {}, {}, {100, 112, 2}},
      {100, 110, true, {}, {}, {0, 120, 20}},
      {3, 3, true, {}, {}, {0, 5, 1}},
      {0, 0, true, {}, {}, {0, 1.2, 0.2}},
      {0, 0.5, true, 0.0, 1.0, {0, 1, 0.2}},
      {0, 100, true, {}, 50.0, {0, 50, 10}},
      {5, 5, true, 10.0, 2.0, {0, 1, 0.2}},
      {-10, -2, true, {}, {}, {-12, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    const AxisScale s = nice_axis_scale(c.lo, c.hi, c.zero, c.fmin, c.fmax);
    // Steps such as 0.2 have no exact binary form, so the ends are compared with a tolerance.
    EXPECT_NEAR(s.min, c.scale.min, 1e-9);
    EXPECT_NEAR(s.max, c.scale.max, 1e-9);
    EXPECT_NEAR(s.step, c.scale.step, 1e-9);
  }
}

ChartModel plot_model(ChartModelKind kind, std::vector<std::vector<std::optional<double>>> values) {
  ChartModel m;
  m.kind = kind;
  m.palette = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
  for (auto& v : values) {
    ChartModelSeries s;
    s.values = std::move(v);
    // The length is taken from `s.values`, since `v` has just been moved from, and before `s`
    // itself is moved into the model.
    m.point_count = std::max(m.point_count, s.values.size());
    m.series.push_back(std::move(s));
  }
  // Shorter series are padded with missing values, so each one has `point_count` entries and an
  // index means the same category in all of them.
  for (auto& s : m.series) s.values.resize(m.point_count);
  m.categories.assign(m.point_count, "c");
  m.category_axis.line_visible = m.value_axis.line_visible = true;
  return m;
}

TEST(ChartPlot, TicksAndLabels) {
  ChartModel m = plot_model(ChartModelKind::Bar, {{0, 100}});
  ChartItems items;
  // The plot is drawn straight into the given rectangle, without the margins, title and legend of
  // `layout_chart`.
  draw_plot_area(items, m, {0, 0, 300, 200});
  std::vector<std::string> ticks;
  for (const auto* t : items_of<chart::FigureText>(items))
    if (t->align == chart::FigureAlign::Right) ticks.push_back(t->text);
  // Right alignment picks out the value labels; the category label "c" is absent from the result.
  // The texts follow the 0..120 by 20 scale of data 0..100.
  EXPECT_EQ(ticks, (std::vector<std::string>{"0", "20", "40", "60", "80", "100", "120"}));

  m = plot_model(ChartModelKind::Bar, {{0.2, 0.3}});
  m.grouping = ChartGrouping::PercentStacked;
  m.value_format = "0%";
  // Ends of -5 and 5 do not widen a percent-stacked axis: it still runs from 0 to 1 by 0.2, which
  // the format shows as 0% to 100%.
  m.value_axis.min = -5;
  m.value_axis.max = 5;
  items.clear();
  draw_plot_area(items, m, {0, 0, 300, 200});
  ticks.clear();
  for (const auto* t : items_of<chart::FigureText>(items))
    if (t->align == chart::FigureAlign::Right) ticks.push_back(t->text);
  EXPECT_EQ(ticks, (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));

  // No point: nothing; a plot too small: nothing.
  items.clear();
  draw_plot_area(items, plot_model(ChartModelKind::Line, {{}}), {0, 0, 300, 200});
  EXPECT_TRUE(items.empty());
  // This model does have a point, so the empty result comes from the height of 10 alone.
  draw_plot_area(items, plot_model(ChartModelKind::Line, {{1}}), {0, 0, 300, 10});
  EXPECT_TRUE(items.empty());
}

TEST(ChartPlot, LinesAndScatter) {
  ChartModel m = plot_model(ChartModelKind::Line, {{4}});
  m.value_axis.mid_cat = true;
  // Without axes no room is set aside for labels, so the plot takes the full 100 and positions can
  // be worked out exactly.
  m.value_axis.deleted = m.category_axis.deleted = true;
  ChartItems items;
  draw_plot_area(items, m, {0, 0, 100, 100});
  auto paths = items_of<chart::FigurePath>(items);
  ASSERT_EQ(paths.size(), 1u);
  // A single point sits at half the width, 0.5 * 100 = 50.
  EXPECT_FLOAT_EQ(std::get<chart::FigureSeg::Move>(paths[0]->segs[0].v).x, 50);

  // A gap breaks the line.
  m = plot_model(ChartModelKind::Line, {{1, std::nullopt, 3, 4}});
  items.clear();
  draw_plot_area(items, m, {0, 0, 200, 100});
  paths = items_of<chart::FigurePath>(items);
  ASSERT_FALSE(paths.empty());
  const auto& segs = paths[0]->segs;
  // Move for 1, a new Move for 3 after the gap, then a Line to 4. A gap that was bridged would
  // give a Line in second place.
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<chart::FigureSeg::Move>(segs[1].v));

  m = plot_model(ChartModelKind::Scatter, {{1, 2, 3}});
  // The third point has a y but no x, so it is left out and two markers remain.
  m.series[0].x_values = {1, 2, std::nullopt};
  m.series[0].line_visible = false;
  items.clear();
  draw_plot_area(items, m, {0, 0, 200, 100});
  const auto markers = items_of<chart::FigureShape>(items);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_TRUE(markers[0]->ellipse);
  EXPECT_EQ(markers[0]->rect[2], 6);
  // With its line shown, the same series draws no marker shapes, so markers here stand in for a
  // hidden line.
  m.series[0].line_visible = true;
  items.clear();
  draw_plot_area(items, m, {0, 0, 200, 100});
  EXPECT_TRUE(items_of<chart::FigureShape>(items).empty());
}

TEST(ChartPlot, BarsStackAndTurn) {
  // Stacked bars with mixed signs grow both ways from zero.
  ChartModel m = plot_model(ChartModelKind::Bar, {{2}, {-1}, {3}});
  m.grouping = ChartGrouping::Stacked;
  m.value_axis.deleted = m.category_axis.deleted = true;
  ChartItems items;
  draw_plot_area(items, m, {0, 0, 100, 100});
  auto bars = items_of<chart::FigurePath>(items);
  ASSERT_EQ(bars.size(), 3u);
  // A bar's path starts at its top edge, and the third segment is at the bottom edge. y grows
  // downwards, so the larger value is the lower one.
  auto top = [](const chart::FigurePath* p) { return std::get<chart::FigureSeg::Move>(p->segs[0].v).y; };
  auto bottom = [](const chart::FigurePath* p) { return std::get<chart::FigureSeg::Line>(p->segs[2].v).y; };
  EXPECT_FLOAT_EQ(bottom(bars[0]), top(bars[1]));  // the negative bar starts at zero
  EXPECT_FLOAT_EQ(top(bars[0]), bottom(bars[2]));  // the third stacks on the first

  // Horizontal: the first category at the bottom, the first series lowest.
  m = plot_model(ChartModelKind::Bar, {{1, 1}, {1, 1}});
  m.horizontal = true;
  m.value_axis.deleted = m.category_axis.deleted = true;
  items.clear();
  draw_plot_area(items, m, {0, 0, 100, 100});
  bars = items_of<chart::FigurePath>(items);
  // The bars come series by series: 0 and 1 are both categories of the first series, 2 and 3 those
  // of the second.
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_GT(top(bars[0]), top(bars[1]));  // category 0 below category 1
  EXPECT_GT(top(bars[0]), top(bars[2]));  // series 0 below series 1 in category 0
  EXPECT_LT(top(bars[2]), top(bars[0]));
}

}  // namespace
}  // namespace tavix
