/*
 * Checks the drawing primitives that chart and sparkline layout produce. The first tests give
 * sanitize_primitive and layout_sparkline small inputs whose results can be worked out by hand.
 * The HostileCharts tests then push oversized, non-finite and negative data through layout_chart
 * and look mainly at counts and bounds instead of exact positions. Both halves meet where the
 * primitives laid out from huge data go back through sanitize_primitive and must all be kept.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "sheet/chart/tests/chart_fixtures.h"

namespace tavix::chart {
namespace {

using namespace testing;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Sanitize, PrimitivesKeptClampedOrDropped) {
  // The box runs from x = -10 to 20, so cutting it at the left edge leaves x = 0 and width 20. The
  // radius of 100 falls to 5, half the height of 10.
  auto rect = sanitize_primitive(Rect{ChartStroke{{}, 80}, -10, 5, 30, 10, 100, std::nullopt}, 100, 100);
  ASSERT_TRUE(rect);
  const auto& r = std::get<Rect>(*rect);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.width, 20);
  EXPECT_EQ(r.outline->width, 50);
  EXPECT_EQ(r.radius, 5);
  // A negative height means the box extends upwards from y: 50 - 20 = 30 becomes the top and the
  // height turns positive.
  const auto flipped = sanitize_primitive(Rect{std::nullopt, 10, 50, 10, -20, 0, std::nullopt}, 100, 100);
  EXPECT_EQ(std::get<Rect>(*flipped).y, 30);
  EXPECT_EQ(std::get<Rect>(*flipped).height, 20);
  EXPECT_FALSE(sanitize_primitive(Rect{std::nullopt, 10, 50, 10, 0, 0, std::nullopt}, 100, 100));
  EXPECT_FALSE(sanitize_primitive(Rect{std::nullopt, kNaN, 50, 10, 5, 0, std::nullopt}, 100, 100));
  // An unusable outline or radius costs only that detail, while the NaN position above costs the
  // whole box.
  const auto no_outline = sanitize_primitive(Rect{ChartStroke{{}, 0}, 1, 1, 5, 5, kNaN, std::nullopt}, 100, 100);
  EXPECT_FALSE(std::get<Rect>(*no_outline).outline);
  EXPECT_EQ(std::get<Rect>(*no_outline).radius, 0);

  const auto circle = sanitize_primitive(Circle{std::nullopt, 4, 50, 10, std::nullopt}, 100, 100);
  EXPECT_EQ(std::get<Circle>(*circle).radius, 4);
  EXPECT_FALSE(sanitize_primitive(Circle{std::nullopt, 0, 50, 10, std::nullopt}, 100, 100));

  const auto line = sanitize_primitive(Polyline{{{0, 0}, {10, 1e6f}}, {}, 100, false}, 300, 300);
  EXPECT_EQ(std::get<Polyline>(*line).points[1].y, 300);
  EXPECT_EQ(std::get<Polyline>(*line).width, 50);
  // One NaN point drops the whole line, even though two finite points would be left to join.
  EXPECT_FALSE(sanitize_primitive(Polyline{{{0, 0}, {kNaN, 1}, {3, 3}}, {}, 1, false}, 300, 300));
  EXPECT_FALSE(sanitize_primitive(Polyline{{{0, 0}}, {}, 1, false}, 300, 300));
  EXPECT_FALSE(sanitize_primitive(Polygon{{{0, 0}, {1, 1}}, std::nullopt, {}}, 300, 300));

  Text t;
  t.text = "x";
  t.size = 0.5f;
  EXPECT_EQ(std::get<Text>(*sanitize_primitive(t, 10, 10)).size, 1);
  t.text.clear();
  EXPECT_FALSE(sanitize_primitive(t, 10, 10));

  // The centre lies 10 above the bottom edge of a canvas 60 high, so the outer radius shrinks to
  // 10 and the inner one is held to it.
  const auto sector = sanitize_primitive(Sector{std::nullopt, 50, 50, 80, 100, 0, 1, {}}, 100, 60);
  EXPECT_EQ(std::get<Sector>(*sector).outer, 10);
  EXPECT_EQ(std::get<Sector>(*sector).inner, 10);
  EXPECT_FALSE(sanitize_primitive(Sector{std::nullopt, 50, 50, 80, 0, 0, INFINITY, {}}, 100, 100));
}

TEST(Sparkline, ColumnsWinLossAndLines) {
  // The positions fit four slots of 9 inside a margin of 2, with each bar 0.9 into its slot. The
  // missing third value draws nothing but keeps its slot, so the last bar starts at 2 + 27 + 0.9 =
  // 29.9.
  auto col = layout_sparkline(SparklineKind::Column, {3.0, -1.0, std::nullopt, 2.0}, {1, 2, 3, 255}, false, 40, 20);
  auto bars = all_of<Rect>(col);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_NEAR(bars[0].x, 2.9f, 1e-4);
  EXPECT_NEAR(bars[1].x, 11.9f, 1e-4);
  EXPECT_NEAR(bars[2].x, 29.9f, 1e-4);
  // Values from -1 to 3 share a height of 16, or 4 per unit, so zero lies at 2 + 3 * 4 = 14, where
  // the negative bar starts.
  EXPECT_NEAR(bars[1].y, 14, 1e-4);
  EXPECT_EQ(bars[1].fill, kDecrease);

  bars = all_of<Rect>(layout_sparkline(SparklineKind::Column, {0.0, 0.0}, {}, false, 40, 20));
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_FLOAT_EQ(bars[0].height, 0.5f);

  // Only the sign counts: 5 and -2 get bars of equal height that meet at one edge, and zero gets
  // none.
  bars = all_of<Rect>(layout_sparkline(SparklineKind::WinLoss, {5.0, 0.0, -2.0}, {}, false, 40, 20));
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_FLOAT_EQ(bars[0].height, bars[1].height);
  EXPECT_FLOAT_EQ(bars[0].y + bars[0].height, bars[1].y);

  EXPECT_TRUE(layout_sparkline(SparklineKind::Line, {1.0}, {}, false, 0.5f, 20).empty());
  EXPECT_TRUE(layout_sparkline(SparklineKind::Line, {std::nullopt, NAN}, {}, false, 40, 20).empty());

  // The gap splits the line, and the lone 1.0 before it has no neighbour to join, so one polyline
  // of two points remains.
  auto l = layout_sparkline(SparklineKind::Line, {1.0, std::nullopt, 2.0, 3.0}, {}, false, 40, 20);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(std::get<Polyline>(l[0]).points.size(), 2u);

  l = layout_sparkline(SparklineKind::Line, {4.0}, {}, false, 40, 20);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_FLOAT_EQ(std::get<Circle>(l[0]).cx, 20);
  EXPECT_FLOAT_EQ(std::get<Circle>(l[0]).cy, 10);

  l = layout_sparkline(SparklineKind::Line, {2.0, 2.0, 2.0}, {}, false, 40, 20);
  EXPECT_FLOAT_EQ(std::get<Polyline>(l[0]).points[0].y, 10);

  // Long inputs are thinned: 600 markers match every second of 1200 values, and 1667 points match
  // every third of 5000, rounded up.
  std::vector<std::optional<double>> many(1200, 1.0);
  l = layout_sparkline(SparklineKind::Line, many, {}, true, 400, 20);
  EXPECT_EQ(all_of<Circle>(l).size(), 600u);
  many.assign(5000, 1.0);
  l = layout_sparkline(SparklineKind::Line, many, {}, false, 400, 20);
  EXPECT_EQ(std::get<Polyline>(l[0]).points.size(), 1667u);
}

// Hostile records stay inside the caps and finish quickly.
TEST(HostileCharts, CapsOnBothSides) {
  FixedMeasurer m;
  for (std::size_t count : {255u, 256u, 10'000u}) {
    ChartData d;
    for (std::size_t i = 0; i < count; ++i) d.series.push_back(series("S" + std::to_string(i), {double(i)}));
    Chart c = chart_of(ChartType::ColumnClustered, LegendPosition::Right);
    const auto l = layout_chart(c, d, m, 2000, 20000);
    std::size_t bars = 0;
    // Rects 7.2 wide are left out of the count, with a tolerance because the width is a float. The
    // 1 in the limit leaves room for one further Rect that is not a bar.
    for (const auto& r : all_of<Rect>(l)) bars += r.width > 0 && std::abs(r.width - 7.2f) > 1e-3f;
    EXPECT_LE(bars, 1 + 255u) << count;
  }
  // 20 trendlines per series: at most 16 drawn and listed.
  ChartData d;
  d.series.push_back(series("S", {1.0, 2.0, 3.0}));
  ChartTrendline t;
  t.kind = TrendlineKind::of(TrendlineType::Linear);
  t.dash = DashStyle::Solid;
  // Set directly on the series, the list does not pass through resolve_trendlines, so the limit
  // has to hold in layout_chart as well.
  d.series[0].trendlines.assign(20, t);
  Chart c = chart_of(ChartType::Line, LegendPosition::Right);
  const auto l = layout_chart(c, d, m, 400, 3000);
  std::size_t listed = 0;
  for (const auto& s : texts_of(l)) listed += s == "Linear (S)";
  EXPECT_EQ(listed, 16u);
}

TEST(HostileCharts, HugeAndBrokenDataStayBounded) {
  FixedMeasurer m;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::optional<double>> huge(300'000);
  // Multiples of 7 become NaN, other multiples of 11 become -1e308, and the rest cycle through 0
  // to 999: index 77 is NaN, 22 is -1e308 and 1013 is 13.
  for (std::size_t i = 0; i < huge.size(); ++i)
    huge[i] = i % 7 == 0 ? std::optional<double>(nan) : i % 11 == 0 ? std::optional<double>(-1e308) : double(i % 1000);
  ChartData d;
  d.series.push_back(series("A", huge));
  d.series.push_back(series("B", {-5.0, nan, INFINITY, -1.0}));
  d.series[0].x_values = huge;
  d.series[0].bubble_sizes = huge;
  ChartTrendline t;
  t.kind = TrendlineKind::polynomial(6);
  t.forward = 1e300;
  t.backward = -INFINITY;
  t.display_equation = true;
  d.series[0].trendlines.assign(30, t);
  d.categories.assign(200'000, "category");
  // Kinds are taken by number from 0 to 24, so a kind numbered higher would not be reached; the
  // trace tells which one failed.
  for (int k = 0; k < 25; ++k) {
    const auto kind = ChartType(k);
    SCOPED_TRACE(k);
    Chart c = chart_of(kind, LegendPosition::Bottom);
    c.data_labels = true;
    c.gridlines = true;
    c.title = std::string(10'000, 'T');
    const auto l = layout_chart(c, d, m, 800, 600);
    ASSERT_FALSE(l.empty());
    EXPECT_LT(l.size(), 200'000u);
    // Points are summed separately because a short primitive list could still carry enormous
    // polylines.
    std::size_t points = 0;
    for (const auto& p : l)
      if (auto* pl = std::get_if<Polyline>(&p)) points += pl->points.size();
    EXPECT_LT(points, 2'000'000u);
    // the painters' contract
    for (const auto& p : l) EXPECT_TRUE(sanitize_primitive(p, 800, 600));
  }
  // Zero-size plot areas: only the background and what fits.
  d.series.assign(1, series("A", {1.0, 2.0}));
  d.categories.clear();
  for (int k = 0; k < 25; ++k) {
    Chart c = chart_of(ChartType(k), LegendPosition::Right);
    c.x_title = "x";
    c.y_title = "y";
    EXPECT_FALSE(layout_chart(c, d, m, 1, 1).empty());
    EXPECT_FALSE(layout_chart(c, d, m, 9, 9).empty());
  }
}

TEST(HostileCharts, LogKindsAndNegativePies) {
  FixedMeasurer m;
  ChartData d;
  d.series.push_back(series("A", {-1.0, -2.0, -3.0}));
  // Negative y values leave nothing to fit for the kinds that take ln y.
  for (auto k : {TrendlineType::Power, TrendlineType::Exponential}) {
    ChartTrendline t;
    t.kind = TrendlineKind::of(k);
    t.display_r_squared = true;
    d.series[0].trendlines = {t};
    // fit_trendline skips each point here because y is not positive, so there is no fit and no R²
    // text to show.
    const auto l = layout_chart(chart_of(ChartType::Scatter), d, m, 300, 200);
    for (const auto& s : texts_of(l)) EXPECT_EQ(s.find("R\u00B2"), std::string::npos);
  }
  d.series[0].trendlines.clear();
  // Negative values still get a sector each instead of being left out.
  const auto pie = layout_chart(chart_of(ChartType::Pie), d, m, 300, 200);
  EXPECT_EQ(all_of<Sector>(pie).size(), 3u);
}

}  // namespace
}  // namespace tavix::chart
