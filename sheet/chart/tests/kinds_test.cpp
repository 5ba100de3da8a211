/*
 * Checks the chart kinds that have no value axis of columns or lines: pie, doughnut, sunburst,
 * radar, funnel and treemap. Each test fills the layout data by hand, calls one layout function
 * with a plot box, and then picks the drawn shapes out of the shared output by type. The boxes and
 * values are chosen so that the expected geometry can be worked out by hand. Output accumulates
 * between calls, so a test that lays out again after drawing something clears it first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sheet/chart/tests/chart_fixtures.h"

namespace tavix::chart {
namespace {

using namespace testing;

constexpr float kPi = 3.14159265f;

// The builder is made from the output and the measurer, so both must be declared before it. What a
// layout function draws through b is then read from out.
struct KindFixture : ::testing::Test {
  ChartLayout out;
  FixedMeasurer m;
  Builder b{out, m};
  LayoutData d;
};

TEST_F(KindFixture, PieAnglesColoursAndAbsoluteValues) {
  d.series.push_back(series("S", {1.0, 1.0, 2.0}));
  layout_pie(b, chart_of(ChartType::Pie), d, {0, 0, 200, 200});
  auto s = all_of<Sector>(out);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_FLOAT_EQ(s[0].start, 0);
  // The total is 4, so the slices take a quarter, a quarter and a half of the turn, starting at 0,
  // pi / 2 and pi.
  EXPECT_NEAR(s[1].start, kPi / 2, 1e-5);
  EXPECT_NEAR(s[2].start, kPi, 1e-5);
  // The bound is a full turn as a float; rounding while the angles add up must not push the last
  // slice past it.
  EXPECT_LE(s[2].end, 6.2831855f);
  EXPECT_EQ(s[0].fill, d.series[0].color);
  EXPECT_EQ(s[1].fill, fallback_palette_color(1));
  EXPECT_EQ(s[0].inner, 0);

  out.clear();
  d.series[0].values = {1.0, -3.0, 0.0, 2.0};
  layout_pie(b, chart_of(ChartType::Pie), d, {0, 0, 200, 200});
  s = all_of<Sector>(out);
  ASSERT_EQ(s.size(), 3u);  // the zero leaves no sector
  // Slices use absolute values: 1 + 3 + 0 + 2 = 6, so the -3 takes 3/6 of the circle.
  EXPECT_NEAR(s[1].end - s[1].start, 3 * 2 * kPi / 6, 1e-5);
  EXPECT_FLOAT_EQ(s[2].start, s[1].end);  // and no gap
}

TEST_F(KindFixture, PieOfNothingDrawsNothing) {
  d.series.push_back(series("S", {-0.0, std::nullopt, 0.0}));
  layout_pie(b, chart_of(ChartType::Pie), d, {0, 0, 200, 200});
  EXPECT_TRUE(out.empty());
  d.series[0].values = {1.0};
  layout_pie(b, chart_of(ChartType::Pie), d, {0, 0, 3, 3});  // R below 2
  EXPECT_TRUE(out.empty());
}

TEST_F(KindFixture, DoughnutAndPieLabelRadius) {
  d.series.push_back(series("S", {1.0, 1.0}));
  Chart c = chart_of(ChartType::Doughnut);
  c.data_labels = true;
  // The radius is 0.46 of the box's side, hence this size. The doughnut's hole is half of that,
  // 50, and its labels sit midway across the ring at 75; a pie's labels sit at 65.
  const float side = 100 / 0.46f;  // R = 100
  layout_pie(b, c, d, {0, 0, side, side});
  auto s = all_of<Sector>(out);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NEAR(s[0].outer, 100, 1e-3);
  EXPECT_NEAR(s[0].inner, 50, 1e-3);
  auto t = all_of<Text>(out);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(std::hypot(t[0].x - side / 2, t[0].y - side / 2), 75, 1e-3);
  out.clear();
  c.kind = ChartType::Pie;
  layout_pie(b, c, d, {0, 0, side, side});
  t = all_of<Text>(out);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(std::hypot(t[0].x - side / 2, t[0].y - side / 2), 65, 1e-3);
}

TEST_F(KindFixture, PieLabelsStopAbove200Values) {
  Chart c = chart_of(ChartType::Pie);
  c.data_labels = true;
  for (std::size_t n : {200u, 201u}) {
    out.clear();
    d.series.assign(1, series("S", std::vector<std::optional<double>>(n, 1.0)));
    // At 201 values even this slice goes unlabelled, which shows that the count decides and not a
    // lack of room.
    d.series[0].values[0] = 1000.0;  // one big slice that has room for its label
    layout_pie(b, c, d, {0, 0, 400, 400});
    EXPECT_EQ(all_of<Text>(out).empty(), n == 201) << n;
  }
}

TEST_F(KindFixture, SunburstLabelsCategoriesWithNumbersPastThem) {
  const std::vector<std::string> cats{"a", "b"};
  d.categories = cats;
  d.series.push_back(series("S", {1.0, 1.0, 1.0}));
  layout_pie(b, chart_of(ChartType::Sunburst), d, {0, 0, 300, 300});
  // The third value has no category, so its position stands in as the label.
  EXPECT_EQ(texts_of(out), (std::vector<std::string>{"a", "b", "3"}));
}

TEST_F(KindFixture, HugePieCappedAt20000Sectors) {
  d.series.push_back(series("S", std::vector<std::optional<double>>(100'000, 1.0)));
  layout_pie(b, chart_of(ChartType::Pie), d, {0, 0, 1000, 1000});
  EXPECT_EQ(all_of<Sector>(out).size(), 20'000u);
}

TEST_F(KindFixture, RadarRadiusSpokesAndRings) {
  d.series.push_back(series("S", {1.0, 2.0, std::nullopt, 4.0, 5.0}));
  Chart c = chart_of(ChartType::Radar);
  m.per_char = 5;  // labels "1".."5": 5 wide
  layout_radar(b, c, d, {0, 0, 300, 300});
  auto lines = all_of<Polyline>(out);
  // five spokes then the series; no rings without gridlines
  ASSERT_EQ(lines.size(), 6u);
  // The height loses 37.2 and the width loses 8 plus a label's 5 on both sides. That leaves 262.8
  // and 274, so the height decides and the radius is 131.4.
  const float r = std::min(300 - 37.2f, 300 - 2 * (8 + 5.0f)) * 0.5f;
  EXPECT_NEAR(lines[0].points[1].y, 150 - r, 1e-3);
  EXPECT_NEAR(lines[1].points[1].x, 150 + r * std::sin(2 * kPi / 5), 1e-3);
  // the missing value sits at the centre
  EXPECT_NEAR(lines[5].points[2].x, 150, 1e-3);
  EXPECT_NEAR(lines[5].points[2].y, 150, 1e-3);
  // Five values make six points because the outline returns to its first one.
  EXPECT_EQ(lines[5].points.size(), 6u);
  const auto texts = all_of<Text>(out);
  // spoke at 0 (label above the disc) and 3 o'clock alignments
  bool top_label = false;
  for (const auto& t : texts)
    if (t.text == "1") top_label = t.h_align == TextAlign::Centre && t.v_align == TextAlign::End;
  EXPECT_TRUE(top_label);

  out.clear();
  c.gridlines = true;
  d.series[0].values = {1.0, 2.0};
  layout_radar(b, c, d, {0, 0, 300, 300});
  bool circle = false;
  // With only two values a ring can't be a polygon, so it is drawn as a circle of 48 segments,
  // whose 49th point closes it.
  for (const auto& l : all_of<Polyline>(out)) circle |= l.points.size() == 49;
  EXPECT_TRUE(circle);
}

TEST_F(KindFixture, RadarThinsSpokes) {
  d.series.push_back(series("S", std::vector<std::optional<double>>(150, 1.0)));
  m.per_char = 0.5f;
  layout_radar(b, chart_of(ChartType::Radar), d, {0, 0, 600, 600});
  // stride ceil(150 / 72) = 3: 50 spokes, never more than 72
  EXPECT_EQ(all_of<Polyline>(out).size(), 50u + 1);
  d.series[0].values.assign(5000, 1.0);
  out.clear();
  layout_radar(b, chart_of(ChartType::Radar), d, {0, 0, 600, 600});
  EXPECT_EQ(all_of<Polyline>(out).back().points.size(), 1001u);  // 1,000 axes, closed
}

TEST_F(KindFixture, FunnelBarsAndLabels) {
  d.series.push_back(series("S", {10.0, 5.0, 0.0}));
  layout_funnel(b, chart_of(ChartType::Funnel), d, {0, 0, 300, 90});
  const auto rects = all_of<Rect>(out);
  ASSERT_EQ(rects.size(), 2u);
  // The label column takes 13 of the 300, leaving 287 for the bars. The 10 fills it and the 5 gets
  // 143.5, centred on the same axis.
  const float c = 5 + 8;  // widest label "1" + 8
  const float W = 300 - c;
  EXPECT_NEAR(rects[0].width, W, 1e-3);
  EXPECT_NEAR(rects[1].width, W / 2, 1e-3);
  EXPECT_NEAR(rects[1].x + rects[1].width / 2, c + W / 2, 1e-3);
  // The zero has no bar but still keeps its text.
  EXPECT_EQ(all_of<Text>(out).size(), 3u);

  out.clear();
  d.series[0].values.assign(100, 1.0);
  layout_funnel(b, chart_of(ChartType::Funnel), d, {0, 0, 300, 500});
  EXPECT_EQ(all_of<Rect>(out).size(), 100u);
  // A hundred rows in a height of 500 leave 5 for each, and no text is drawn.
  EXPECT_TRUE(all_of<Text>(out).empty());
}

TEST_F(KindFixture, TreemapSquarified) {
  d.series.push_back(series("S", {6.0, 6.0, 4.0, 3.0, 2.0, 2.0, 1.0}));
  // The values add up to 24, the area of the 6 by 4 box, so each value equals its tile's area and
  // a 6 can be 3 by 2.
  layout_treemap(b, chart_of(ChartType::Treemap), d, {0, 0, 6, 4});
  const auto rects = all_of<Rect>(out);
  ASSERT_EQ(rects.size(), 7u);
  // the two 6s form a column on the left: 3 wide, 2 high each
  EXPECT_NEAR(rects[0].x, 0, 1e-4);
  EXPECT_NEAR(rects[0].width, 3, 1e-4);
  EXPECT_NEAR(rects[0].height, 2, 1e-4);
  EXPECT_NEAR(rects[1].y, 2, 1e-4);
  float area = 0;
  for (const auto& r : rects) area += r.width * r.height;
  EXPECT_NEAR(area, 24, 1e-3);
}

TEST_F(KindFixture, TreemapOrderAndNothingToShow) {
  d.series.push_back(series("S", {3.0, 1.0, 3.0}));
  const std::vector<std::string> cats{"first", "mid", "last"};
  d.categories = cats;
  layout_treemap(b, chart_of(ChartType::Treemap), d, {0, 0, 400, 300});
  const auto t = texts_of(out);
  ASSERT_GE(t.size(), 2u);
  // Tiles go from the largest value down, and equal values keep their source order, so both 3s
  // come before the 1.
  EXPECT_EQ(t[0], "first");
  EXPECT_EQ(t[1], "last");
  out.clear();
  d.series[0].values = {-1.0, 0.0, std::nullopt};
  layout_treemap(b, chart_of(ChartType::Treemap), d, {0, 0, 400, 300});
  EXPECT_TRUE(out.empty());
  d.series[0].values.assign(50'000, 1.0);
  layout_treemap(b, chart_of(ChartType::Treemap), d, {0, 0, 400, 300});
  EXPECT_EQ(all_of<Rect>(out).size(), 5000u);
}

}  // namespace
}  // namespace tavix::chart
