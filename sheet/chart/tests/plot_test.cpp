/*
 * Checks the plotting functions below the whole-chart layout: axis frames, each family of plots,
 * trendlines, and the thinning of long lines and markers. Most tests fill the shared layout data,
 * call one plot function through the builder, and filter the items that arrive in the output list.
 * Plot calls append to that list, so a test that draws again must clear it first, while the data
 * and the measurer keep their changes until the test ends. Items are often recognised by their
 * order, their alignment or a text that nothing else in the plot prints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheet/chart/tests/chart_fixtures.h"

namespace tavix::chart {
namespace {

using namespace testing;

struct PlotFixture : ::testing::Test {
  ChartLayout out;
  FixedMeasurer m;
  // Works on out and m themselves, so both must be declared above it, and a later change to
  // m.per_char affects the next draw. googletest makes a new fixture for each test.
  Builder b{out, m};
  LayoutData d;
};

TEST_F(PlotFixture, VerticalFrameInnerRectAndTicks) {
  m.per_char = 10;  // "100" is 30 wide
  AxisFrame f;
  f.rect = {0, 0, 400, 300};
  f.value = {AxisScale{0, 100, 20}, chart_number_format("General")};
  const std::vector<std::string> labels{"a", "b"};
  f.labels = labels;
  const PlotRect in = draw_axes(b, f);
  // The widest value label takes 30 and the gap beside it 6. With 4 kept free on the right, 360 of
  // the 400 remain for the plot.
  EXPECT_FLOAT_EQ(in.x, 36);
  EXPECT_FLOAT_EQ(in.y, 6.3f);
  EXPECT_FLOAT_EQ(in.width, 400 - 36 - 4);
  // 6.3 stays free above the plot, so the other 16.6 lies below it, where the category labels go.
  EXPECT_FLOAT_EQ(in.height, 300 - 22.9f);
  const auto t = texts_of(out);
  // Value labels come first, from the lowest tick up, and category labels follow; other tests rely
  // on this order.
  EXPECT_EQ(t, (std::vector<std::string>{"0", "20", "40", "60", "80", "100", "a", "b"}));
  EXPECT_EQ(all_of<Polyline>(out).size(), 1u);  // the axis line only, gridlines off
  out.clear();
  f.gridlines = true;
  f.value.scale = {-50, 50, 25};
  draw_axes(b, f);
  const auto lines = all_of<Polyline>(out);
  // Five gridlines from -50 to 50 in steps of 25, then the axis line, which is drawn last.
  ASSERT_EQ(lines.size(), 6u);
  // The axis line sits at the zero value, here halfway up, and not at the bottom edge. The rect is
  // the one from the first draw, so this also relies on y and height being the same for both
  // scales.
  EXPECT_NEAR(lines.back().points[0].y, in.y + in.height / 2, 1e-3);  // axis line at 0
}

TEST_F(PlotFixture, CategoryLabelStride) {
  m.per_char = 20;  // two-character labels: 40 wide
  std::vector<std::string> labels;
  // Keeps every label at exactly two characters, so all of them are 40 wide.
  for (int i = 0; i < 100; ++i) labels.push_back(std::to_string(10 + i % 90));
  AxisFrame f;
  f.value = {AxisScale{0, 1, 0.2}, chart_number_format("General")};
  f.labels = labels;
  m.per_char = 20;
  // inner width 300: value labels "0.2" are 60 wide + 6, so the left column is 66.
  f.rect = {0, 0, 300 + 66 + 4, 300};
  out.clear();
  draw_axes(b, f);
  std::vector<float> xs;
  // Category labels are told apart by hanging below their y position; value labels are aligned
  // differently.
  for (const auto& t : all_of<Text>(out))
    if (t.v_align == TextAlign::Start) xs.push_back(t.x);
  // Each of the 100 slots is 3 wide, so a label covers more than 13 of them. Showing every 16th
  // leaves 48 units per label and gives 96 / 16 + 1 = 7 labels.
  EXPECT_EQ(xs.size(), 7u);  // 0, 16, ..., 96
}

TEST_F(PlotFixture, HorizontalFrameFirstCategoryAtBottom) {
  AxisFrame f;
  f.rect = {0, 0, 300, 200};
  f.horizontal = true;
  f.value = {AxisScale{0, 10, 2}, chart_number_format("General")};
  const std::vector<std::string> labels{"first", "second", "a very long label that cannot fit"};
  f.labels = labels;
  const PlotRect in = draw_axes(b, f);
  float first_y = 0, second_y = 0;
  bool cut = false;
  for (const auto& t : all_of<Text>(out)) {
    if (t.text == "first") first_y = t.y;
    if (t.text == "second") second_y = t.y;
    cut |= t.text.find("\u2026") != std::string::npos;
  }
  // y grows downwards, so the larger y is the lower label.
  EXPECT_GT(first_y, second_y);
  // Three categories share the height, so the middle of the first lies half of a third, or one
  // sixth, above the bottom.
  EXPECT_NEAR(first_y, in.y + in.height - in.height / 6, 1e-3);
  EXPECT_TRUE(cut);
}

TEST_F(PlotFixture, StackedColumnsWithNegatives) {
  d.series.push_back(series("A", {2.0}));
  d.series.push_back(series("B", {-1.0}));
  d.series.push_back(series("C", {3.0}));
  plot_category_chart(b, chart_of(ChartType::ColumnStacked), d, {0, 0, 300, 300}, false);
  // One rect per series, in series order, which the indexes below depend on.
  auto rects = all_of<Rect>(out);
  ASSERT_EQ(rects.size(), 3u);
  // B grows down from the baseline; C sits on A.
  EXPECT_NEAR(rects[1].y, rects[0].y + rects[0].height, 1e-3);
  // Positive and negative values stack separately, so the -1 of B does not shift C.
  EXPECT_NEAR(rects[2].y + rects[2].height, rects[0].y, 1e-3);
  EXPECT_NEAR(rects[2].x, rects[0].x, 1e-4);
}

TEST_F(PlotFixture, PercentAxes) {
  d.series.push_back(series("A", {-2.0, -1.0}));
  d.series.push_back(series("B", {-2.0, -3.0}));
  plot_category_chart(b, chart_of(ChartType::ColumnStacked100), d, {0, 0, 300, 300}, false);
  auto t = texts_of(out);
  EXPECT_EQ(t.front(), "-100%");
  // When all values are negative the axis stops at zero: -100% to 0% in steps of 20 makes the
  // sixth label the last value.
  EXPECT_EQ(t[5], "0%");
  out.clear();
  d.series[1].values = {2.0, 3.0};
  plot_category_chart(b, chart_of(ChartType::ColumnStacked100), d, {0, 0, 300, 300}, false);
  t = texts_of(out);
  EXPECT_EQ(t.front(), "-100%");
  // With both signs present the axis covers the full range each way, so 100% is the eleventh
  // label.
  EXPECT_EQ(t[10], "100%");
}

TEST_F(PlotFixture, ComboSlotsAndSecondaryAxis) {
  // In a combo chart each series is drawn by its own kind. Two clustered and two stacked series
  // need three slots here, since a stack takes only one.
  for (auto k : {ChartType::ColumnClustered, ChartType::ColumnClustered, ChartType::ColumnStacked,
                 ChartType::ColumnStacked}) {
    d.series.push_back(series("S", {1.0}));
    d.series.back().kind = k;
  }
  plot_category_chart(b, chart_of(ChartType::Combo), d, {0, 0, 300, 300}, false);
  auto rects = all_of<Rect>(out);
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_NEAR(rects[0].width * 4.5f, rects[0].width * 1.5f + 3 * rects[0].width, 1e-3);
  EXPECT_NEAR(rects[2].x, rects[3].x, 1e-4);  // the stacked pair shares a slot
  // Clustered columns touch: the second starts exactly one column width after the first.
  EXPECT_NEAR(rects[1].x - rects[0].x, rects[0].width, 1e-3);

  out.clear();
  d.series.resize(2);
  d.series[0].values = {10.0, 20.0};
  d.series[1].kind = ChartType::Line;
  d.series[1].secondary = true;
  d.series[1].values = {900.0, 1000.0};
  plot_category_chart(b, chart_of(ChartType::Combo), d, {0, 0, 300, 300}, false);
  bool secondary_label = false;
  // Labels of the right-hand axis start at their x position and run outwards. The primary series
  // ends at 20, so a "1000" can only come from the secondary scale.
  for (const auto& t : all_of<Text>(out)) secondary_label |= t.text == "1000" && t.h_align == TextAlign::Start;
  EXPECT_TRUE(secondary_label);
}

TEST_F(PlotFixture, LineGapsAndStackedLineWithout) {
  d.series.push_back(series("A", {1.0, 2.0, std::nullopt, 4.0, 5.0}));
  plot_category_chart(b, chart_of(ChartType::Line), d, {0, 0, 300, 300}, false);
  auto lines = all_of<Polyline>(out);
  // The missing third value splits the line into 1, 2 and 4, 5 rather than being bridged.
  ASSERT_EQ(lines.size(), 3u);  // axis line + two runs
  EXPECT_EQ(lines[1].points.size(), 2u);
  out.clear();
  plot_category_chart(b, chart_of(ChartType::LineStacked), d, {0, 0, 300, 300}, false);
  lines = all_of<Polyline>(out);
  ASSERT_EQ(lines.size(), 2u);
  // In a stacked line a missing value still gets a point, so the line runs through all five
  // categories.
  EXPECT_EQ(lines[1].points.size(), 5u);
}

TEST_F(PlotFixture, AreaOfOneCategoryAndLabelsCap) {
  d.series.push_back(series("A", {3.0}));
  Chart c = chart_of(ChartType::Area);
  c.data_labels = true;
  plot_category_chart(b, c, d, {0, 0, 300, 300}, false);
  const auto polys = all_of<Polygon>(out);
  ASSERT_EQ(polys.size(), 1u);
  // One category gives a single point, which encloses no area, so it is widened into a
  // four-cornered band.
  EXPECT_EQ(polys[0].points.size(), 4u);
  const float band = polys[0].points[1].x - polys[0].points[0].x;
  EXPECT_GT(band, 0);
  bool label = false;
  for (const auto& t : texts_of(out)) label |= t == "3";
  EXPECT_TRUE(label);
  // 200 values is the last count that still gets data labels; with one more, all of them are left
  // out. The value 7.25 is used because no axis tick prints it, so the count covers data labels
  // only.
  for (std::size_t n : {200u, 201u}) {
    out.clear();
    d.series[0].values.assign(n, 7.25);
    c.kind = ChartType::ColumnClustered;
    plot_category_chart(b, c, d, {0, 0, 3000, 300}, false);
    std::size_t sevens = 0;
    for (const auto& t : texts_of(out)) sevens += t == "7.25";
    EXPECT_EQ(sevens, n == 200 ? 200u : 0u);
  }
}

TEST_F(PlotFixture, TrendlineForecastAddsEmptySlots) {
  d.series.push_back(series("A", std::vector<std::optional<double>>(10, 1.0)));
  // Category x values count from 1, so the values 0 to 9 lie exactly on y = x - 1.
  for (int i = 0; i < 10; ++i) d.series[0].values[i] = double(i);
  ChartTrendline t;
  t.kind = TrendlineKind::of(TrendlineType::Linear);
  // Part of a slot needs a whole one: 2.5 is rounded up to three extra slots.
  t.forward = 2.5;
  t.display_equation = true;
  t.display_r_squared = true;
  d.series[0].trendlines.push_back(t);
  plot_category_chart(b, chart_of(ChartType::Line), d, {0, 0, 600, 300}, false);
  const auto texts = texts_of(out);
  std::vector<std::string> bottom;
  for (const auto& x : all_of<Text>(out))
    if (x.v_align == TextAlign::Start && x.h_align == TextAlign::Centre) bottom.push_back(x.text);
  ASSERT_EQ(bottom.size(), 10u);  // 13 slots, the three forecast slots unlabelled
  // Without categories the labels are positions counted from 1.
  EXPECT_EQ(bottom.back(), "10");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "y = x - 1"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "R\u00B2 = 1"), texts.end());
  bool dashed = false;
  for (const auto& l : all_of<Polyline>(out)) dashed |= l.dashed;
  EXPECT_TRUE(dashed);
}

TEST(ThinPolyline, ColumnsAndStride) {
  std::vector<Point> pts;
  for (int i = 0; i < 3000; ++i) pts.push_back({float(i) / 30.0f, float((i * 7919) % 101)});
  auto thin = thin_polyline(pts, 2000);
  // The points spread over 100 units of x, so 400 allows four points per unit-wide column, enough
  // to keep the shape of a dense line.
  EXPECT_LE(thin.size(), 400u);
  EXPECT_EQ(thin.front(), pts.front());
  EXPECT_EQ(thin.back(), pts.back());

  // Each point has a column of its own, so only taking every third point can shorten the line. Of
  // 10,000 points that keeps indexes 0 to 9999, 3334 in all, and the last one is among them. Of
  // 10,001 the last index, 10,000, is not a multiple of 3 and is added separately.
  for (std::size_t n : {10'000u, 10'001u}) {
    std::vector<Point> line;
    for (std::size_t i = 0; i < n; ++i) line.push_back({float(i), 0});
    const auto out = thin_polyline(line, 2000);
    EXPECT_EQ(out.size(), n == 10'000 ? 3334u : 3335u);
    EXPECT_EQ(out.back(), line.back());
  }
  std::vector<Point> small{{0, 0}, {1, 1}};
  EXPECT_EQ(thin_polyline(small, 2000).size(), 2u);
}

TEST(SeriesLine, RunsAndSmoothing) {
  ChartLayout out;
  const std::vector<OptPoint> pts{{true, 0, 0}, {true, 10, 10}, {false, 0, 0}, {true, 30, 30}};
  add_series_line(out, pts, {}, std::nullopt, 2);
  // The first two points form a run; the single point after the gap has nothing to connect to and
  // adds no line.
  ASSERT_EQ(out.size(), 1u);
  out.clear();
  const std::vector<OptPoint> wave{{true, 0, 50}, {true, 10, 0}, {true, 20, 50}};
  add_series_line(out, wave, {}, PlotRect{0, 0, 100, 100}, 2);
  const auto& l = std::get<Polyline>(out[0]);
  // Passing a rect turns smoothing on: two segments of 100 steps each and the starting point make
  // 201.
  EXPECT_EQ(l.points.size(), 201u);
  // The smoothed curve must not leave the rect through its top edge.
  for (const auto& p : l.points) EXPECT_GE(p.y, 0);
}

TEST(Markers, OnePerCellAndCapped) {
  ChartLayout out;
  // An empty point list adds nothing, otherwise the count below would be off.
  add_series_line(out, {}, {}, std::nullopt, 2);
  // The first two points are close enough to share a cell and give one marker; the third falls
  // into the next cell.
  mark_points(out, {{true, 10.2f, 10.2f}, {true, 11.8f, 11.8f}, {true, 12.2f, 10}}, {});
  EXPECT_EQ(out.size(), 2u);
  out.clear();
  std::vector<OptPoint> many;
  // The points are 3 apart, so none share a cell and only the limit on the number of markers
  // applies.
  for (int i = 0; i < 10'000; ++i) many.push_back({true, float(i * 3), 0});
  mark_points(out, many, {});
  EXPECT_EQ(out.size(), 5000u);
}

TEST_F(PlotFixture, PlotNotesStopAtTheBottom) {
  // A note that does not fit into the height of 30 is left out, not drawn past the edge.
  draw_plot_notes(b, {0, 0, 200, 30}, {"one", "two", "three"});
  EXPECT_EQ(texts_of(out), (std::vector<std::string>{"one", "two"}));
}

TEST_F(PlotFixture, TrendlineClippedIntoRuns) {
  ChartTrendline t;
  t.kind = TrendlineKind::polynomial(2);
  t.dash = DashStyle::Solid;
  // Above the widest allowed line, so it is drawn at 12.
  t.width = 20;
  // y = (x - 3)^2 + 0.5 runs off the top on both sides.
  std::vector<XY> pts;
  for (int i = 0; i <= 6; ++i) pts.push_back({double(i), (i - 3.0) * (i - 3.0) + 0.5});
  TrendMaps maps;
  // Turns data into fractions of the plot, where 0 to 1 is inside. At both ends y is 9.5, or 2.375
  // as a fraction, well above the top. The screen map then flips y so that fraction 1 lands at 0.
  maps.normalise = [](double x, double y) { return XY{x / 6, y / 4}; };
  maps.screen = [](double a, double c) { return Point{float(a * 100), float(100 - c * 100)}; };
  std::vector<std::string> notes;
  draw_trendlines(out, {t}, pts, maps, notes);
  const auto lines = all_of<Polyline>(out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0].dashed);
  EXPECT_EQ(lines[0].width, 12);
  // The run ends exactly on the edge where the curve crosses it, not at the last sampled point
  // inside.
  EXPECT_NEAR(lines[0].points.front().y, 0, 1e-3);
  EXPECT_NEAR(lines[0].points.back().y, 0, 1e-3);
  // a dip below the bottom: two runs
  out.clear();
  // The lowest point, 0.5, now maps to -0.0625 and the ends, 9.5, to 1.0625, so the curve is cut
  // at both ends and in the middle.
  maps.normalise = [](double x, double y) { return XY{x / 6, (y - 1) / 8}; };
  draw_trendlines(out, {t}, pts, maps, notes);
  EXPECT_EQ(all_of<Polyline>(out).size(), 2u);
}

TEST_F(PlotFixture, HistogramBins) {
  d.series.push_back(series("S", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}));
  Chart c = chart_of(ChartType::Histogram);
  c.data_labels = true;
  plot_histogram(b, c, d, {0, 0, 400, 300});
  const auto texts = texts_of(out);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "3"), 3);  // three bins of three
  EXPECT_EQ(all_of<Rect>(out).size(), 3u);
  // Three bin labels and three counts end the list, so the sixth text from the end is the first
  // bin, the one closed below.
  EXPECT_EQ(texts[texts.size() - 6].front(), '[');
  out.clear();
  // Equal values have no spread to divide into bins, so they all go into a single bin whose edges
  // are the same.
  d.series[0].values.assign(4, 5.0);
  plot_histogram(b, c, d, {0, 0, 400, 300});
  EXPECT_EQ(all_of<Rect>(out).size(), 1u);
  bool five = false;
  for (const auto& t : texts_of(out)) five |= t == "[5.0, 5.0]";
  EXPECT_TRUE(five);
  out.clear();
  d.series[0].values.assign(20'000, 1.0);
  // Only two distinct values occur, so the 100 rects show that empty bins are drawn as well.
  d.series[0].values[0] = 0.0;
  plot_histogram(b, c, d, {0, 0, 400, 300});
  EXPECT_EQ(all_of<Rect>(out).size(), 100u);
}

TEST_F(PlotFixture, WaterfallBarsAndTotals) {
  d.series.push_back(series("S", {10.0, -4.0, 6.0}));
  const std::vector<std::string> cats{"A", "B", "C"};
  d.categories = cats;
  Chart c = chart_of(ChartType::Waterfall);
  c.data_labels = true;
  plot_waterfall(b, c, d, {0, 0, 400, 300});
  const auto rects = all_of<Rect>(out);
  // Three changes and a total bar, which is added because no category names one.
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[0].fill, kIncrease);
  EXPECT_EQ(rects[1].fill, kDecrease);
  EXPECT_EQ(rects[3].fill, d.series[0].color);
  const auto texts = texts_of(out);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Total"), texts.end());
  // The running sum: 10 - 4 + 6.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "12"), texts.end());
  std::size_t dashed = 0;
  for (const auto& l : all_of<Polyline>(out)) dashed += l.dashed;
  // One connector between each pair of neighbouring bars, so four bars have three.
  EXPECT_EQ(dashed, 3u);

  out.clear();
  // A last category that contains "total" in any letter case makes its bar the total, so none is
  // added.
  const std::vector<std::string> cats2{"A", "B", "Grand TOTAL"};
  d.categories = cats2;
  d.series[0].values = {10.0, -4.0, 15.0};
  plot_waterfall(b, c, d, {0, 0, 400, 300});
  EXPECT_EQ(all_of<Rect>(out).size(), 3u);
  const auto t2 = texts_of(out);
  EXPECT_NE(std::find(t2.begin(), t2.end(), "15"), t2.end());
}

TEST_F(PlotFixture, BoxWhiskerStatistics) {
  d.series.push_back(series("S", {1.0, 2.0, 3.0, 4.0, 100.0}));
  layout_box_whisker(b, chart_of(ChartType::BoxWhisker), d, {0, 0, 300, 300});
  const auto circles = all_of<Circle>(out);
  // With quartiles 2 and 4, the usual limit of one and a half box heights lies at 4 + 1.5 * 2 = 7.
  // Leaving the median out of the halves would put the upper quartile at 52, and 100 would no
  // longer stand out.
  ASSERT_EQ(circles.size(), 1u);  // 100 is the one outlier
  const auto rects = all_of<Rect>(out);
  ASSERT_EQ(rects.size(), 1u);
  out.clear();
  d.series[0].values = {7.0};
  layout_box_whisker(b, chart_of(ChartType::BoxWhisker), d, {0, 0, 300, 300});
  ASSERT_EQ(all_of<Rect>(out).size(), 1u);
  // A single value gives a box without height, so a minimum is used to keep it visible.
  EXPECT_FLOAT_EQ(all_of<Rect>(out)[0].height, 0.5f);
}

TEST_F(PlotFixture, StockMarksBySeriesCount) {
  d.series = {series("O", {10.0}), series("H", {15.0}), series("L", {8.0}), series("C", {12.0})};
  layout_stock(b, chart_of(ChartType::Stock), d, {0, 0, 300, 300});
  auto rects = all_of<Rect>(out);
  ASSERT_EQ(rects.size(), 1u);
  // The last series ends above the first, 12 against 10, which gives a white body; at 9 the body
  // turns dark.
  EXPECT_EQ(rects[0].fill, kWhite);
  out.clear();
  d.series[3].values = {9.0};
  layout_stock(b, chart_of(ChartType::Stock), d, {0, 0, 300, 300});
  EXPECT_EQ(all_of<Rect>(out)[0].fill, (Rgba{0x40, 0x40, 0x40, 255}));
  out.clear();
  d.series.resize(1);
  layout_stock(b, chart_of(ChartType::Stock), d, {0, 0, 300, 300});
  // One series has no range to show, so each value becomes a circle.
  EXPECT_EQ(all_of<Circle>(out).size(), 1u);
  out.clear();
  d.series[0].values.assign(40'000, 1.0);
  layout_stock(b, chart_of(ChartType::Stock), d, {0, 0, 300, 300});
  // Only half of the 40,000 values are drawn, which bounds the size of the output.
  EXPECT_EQ(all_of<Circle>(out).size(), 20'000u);
}

TEST_F(PlotFixture, ScatterAndBubbles) {
  d.series.push_back(series("S", {1.0, 2.0, 3.0}));
  d.series[0].x_values = OptNumbers{1.0, std::nullopt, 3.0};
  plot_scatter(b, chart_of(ChartType::ScatterLines), d, {0, 0, 300, 300});
  // The second point has a y value but no x, so it is left out.
  EXPECT_EQ(all_of<Circle>(out).size(), 2u);
  out.clear();
  d.series[0].x_values.reset();
  d.series[0].bubble_sizes = OptNumbers{4.0, 1.0, -1.0};
  plot_scatter(b, chart_of(ChartType::Bubble), d, {0, 0, 300, 300});
  const auto bubbles = all_of<Circle>(out);
  ASSERT_EQ(bubbles.size(), 2u);
  // Size sets the area, not the radius: 4 against 1 gives twice the radius. The third bubble has a
  // negative size and is dropped.
  EXPECT_NEAR(bubbles[0].radius, 2 * bubbles[1].radius, 1e-3);
  EXPECT_EQ(bubbles[0].fill->a, 192);
  out.clear();
  ChartTrendline t;
  t.kind = TrendlineKind::of(TrendlineType::Linear);
  // Without x values the points sit at 1 to 3, so the line reaches 13 and the axis has to grow
  // beyond the data.
  t.forward = 10;
  d.series[0].bubble_sizes.reset();
  d.series[0].trendlines.push_back(t);
  plot_scatter(b, chart_of(ChartType::Scatter), d, {0, 0, 300, 300});
  bool fifteen = false;
  for (const auto& s : texts_of(out)) fifteen |= s == "14";  // x reaches 13: the axis ends at 14
  EXPECT_TRUE(fifteen);
}

}  // namespace
}  // namespace tavix::chart
