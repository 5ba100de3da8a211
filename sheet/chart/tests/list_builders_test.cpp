// The value, point, label and geometry lists the plotters build from.
#include <gtest/gtest.h>

#include <cmath>

#include "sheet/chart/tests/chart_fixtures.h"

namespace tavix::chart {
namespace {

TEST(ListBuilders, ValueAndPointLists) {
  const OptNumbers values = {-3.0, std::nullopt, 2.0, 0.0};
  // The second argument limits how many values are read. A missing value becomes 0 and keeps its
  // place, so positions still match the categories.
  EXPECT_EQ(abs_values(values, 3), (std::vector<double>{3, 0, 2}));
  SeriesData s;
  s.values = values;
  // Reads the half-open range from 2 up to 6. Indexes 4 and 5 are past the end of the series and
  // give 0, so the result has the full length of the range.
  EXPECT_EQ(series_abs_values(s, 2, 6), (std::vector<double>{2, 0, 0, 0}));
  // Negative, missing and zero values are dropped, and the pair keeps the original index 2 so that
  // the item can still be matched to its category.
  const auto items = positive_items(values, 10);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], (std::pair<std::size_t, double>{2, 2.0}));
  // x is the position counted from 1. The missing second value is skipped but not closed up, so x
  // jumps from 1 to 3.
  const std::vector<XY> indexed = index_points(values, 3);
  ASSERT_EQ(indexed.size(), 2u);
  EXPECT_EQ(indexed[0].x, 1);
  EXPECT_EQ(indexed[1].x, 3);
  EXPECT_EQ(indexed[1].y, 2);
  const std::vector<XY> present = present_points({{true, 1, 2}, {false, 5, 5}, {true, 3, 4}});
  ASSERT_EQ(present.size(), 2u);
  EXPECT_EQ(present[1].x, 3);
}

TEST(ListBuilders, BubblesTakeSizesAboveZero) {
  const std::vector<OptPoint> mapped = {{true, 1, 1}, {true, 2, 2}, {true, 3, 3}, {false, 4, 4}};
  // Only the first point passes: the second has a negative size, the third has none and the fourth
  // is absent.
  const auto sized = bubble_list(mapped, {2.0, -1.0, std::nullopt}, 10);
  ASSERT_EQ(sized.size(), 1u);
  EXPECT_EQ(sized[0].size, 2);
  // With no size list at all, each present point gets size 1; this differs from a list with a
  // missing entry, which drops the point.
  const auto plain = bubble_list(mapped, {}, 10);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[2].size, 1);
  EXPECT_EQ(bubble_list(mapped, {}, 2).size(), 2u);
}

TEST(ListBuilders, BinLabelsAndSeriesNames) {
  // The first bin is closed at both ends so that the minimum belongs to it. Later bins are open
  // below, so a value on an edge, such as 10, falls under one label only.
  const auto labels = bin_labels(0, 10, {10, 20}, chart_number_format("General"), 0, 3);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0], "[0, 10]");
  EXPECT_EQ(labels[1], "(10, 20]");
  EXPECT_EQ(labels[2], "(20, 20]");  // past the upper edges: the lower edge again
  std::vector<SeriesData> series(2);
  series[0].name = "North";
  series[1].name = "South";
  EXPECT_EQ(series_names(series), (std::vector<std::string>{"North", "South"}));
}

TEST(ListBuilders, StackedRange) {
  const std::vector<std::vector<StackedPoint>> lists = {{{true, -2, 5}, {false, -100, 100}}, {{true, 1, 7}}};
  // The absent point spans -100 to 100 and must not widen the range. With false, both the base and
  // the top of each point count.
  const ValueRange both = stacked_range(lists, false);
  EXPECT_TRUE(both.found);
  EXPECT_EQ(both.min, -2);
  EXPECT_EQ(both.max, 7);
  // With true only the tops 5 and 7 count, so the base of -2 no longer sets the minimum.
  const ValueRange tops = stacked_range(lists, true);
  EXPECT_EQ(tops.min, 5);
  // With no points found stays false, so it has to be checked before min and max are used.
  EXPECT_FALSE(stacked_range({}, false).found);
}

TEST(ListBuilders, PointRangesAndFlagIndexes) {
  DataPoint a, b, c, gone;
  a.present = true, a.x = 3, a.y = -1;
  b.present = true, b.x = -2, b.y = 8;
  // A present point can still have an unusable coordinate; its NaN must not spread into the x
  // range.
  c.present = true, c.x = std::nan(""), c.y = 4;
  gone.present = false, gone.x = 100, gone.y = 100;
  const std::vector<std::vector<DataPoint>> lists = {{a, gone}, {b, c}};
  const ValueRange x = points_x_range(lists), y = points_y_range(lists);
  ASSERT_TRUE(x.found);
  EXPECT_EQ(x.min, -2);
  EXPECT_EQ(x.max, 3);
  ASSERT_TRUE(y.found);
  EXPECT_EQ(y.min, -1);
  EXPECT_EQ(y.max, 8);
  // One list can be passed as a span of length 1; its absent point at 100 is still left out.
  EXPECT_EQ(points_x_range(std::span(&lists[0], 1)).max, 3);
  EXPECT_FALSE(points_y_range({}).found);
  const std::vector<std::vector<DataPoint>> absent = {{gone}};
  EXPECT_FALSE(points_x_range(absent).found);

  // Indexes past the end of the flags count as false, so 2 and 3 are included although only two
  // flags exist.
  EXPECT_EQ(flag_indexes({true, false}, false, 0, 4), (std::vector<std::size_t>{1, 2, 3}));
  // The range is half-open and starts at 1, so the true flag at 0 is not reported.
  EXPECT_EQ(flag_indexes({true, false, true}, true, 1, 3), (std::vector<std::size_t>{2}));
  EXPECT_TRUE(flag_indexes({true}, true, 2, 1).empty());
}

TEST(PlotGeometry, CategoryAndScatterPlacement) {
  const PlotRect in{10, 20, 100, 200};
  const AxisScale span{0, 10, 2};
  // On the 0 to 10 scale, 40 and -40 are fractions 4 and -4. They are held at 1.5 and -0.5, which
  // puts them at y = 220 - 300 = -80 and 220 + 100 = 320.
  const std::vector<StackedPoint> points = {{true, 0, 5}, {false, 0, 0}, {true, 0, 40}, {true, 0, -40}};
  const auto v = map_category_points(points, 0, false, in, 25, span);
  EXPECT_TRUE(v[0].present);
  EXPECT_FLOAT_EQ(v[0].x, 10 + 12.5f);
  EXPECT_FLOAT_EQ(v[0].y, 20 + 200 - 100);
  EXPECT_FALSE(v[1].present);
  EXPECT_FLOAT_EQ(v[2].y, 20 + 200 - 1.5f * 200);  // held at half a plot beyond the top
  EXPECT_FLOAT_EQ(v[3].y, 20 + 200 + 0.5f * 200);
  // Horizontal: the first category nearest the bottom, the value along x.
  const auto h = map_category_points(points, 0, true, {10, 20, 200, 100}, 25, span);
  EXPECT_FLOAT_EQ(h[0].x, 20 + 100 - 12.5f);
  EXPECT_FLOAT_EQ(h[0].y, 10 + 100);
  // The y scale runs from 0 to 0, where a plain fraction would divide by zero.
  const auto s = map_scatter_points({{true, 5, 0}, {false, 1, 1}}, span, AxisScale{0, 0, 1}, in);
  EXPECT_FLOAT_EQ(s[0].x, 60);
  EXPECT_FLOAT_EQ(s[0].y, 220);  // an empty span places at fraction 0
  EXPECT_FALSE(s[1].present);
}

TEST(PlotGeometry, CircleRingAndRadarPoints) {
  const Point centre{50, 50};
  const auto circle = circle_points(0, 48, 10, centre);
  // 48 steps give 49 points, as the start is repeated at the end to close the outline. The ends
  // are compared with a tolerance because a full turn is not exact in floating point.
  ASSERT_EQ(circle.size(), 49u);
  EXPECT_NEAR(circle.front().x, circle.back().x, 1e-4);
  EXPECT_NEAR(circle.front().y, circle.back().y, 1e-4);
  EXPECT_FLOAT_EQ(circle.front().y, 40);  // 12 o'clock
  // Here the end index is left out, so four corners give four points and the first is not
  // repeated.
  const auto ring = ring_points(0, 4, 4, 10, centre);
  ASSERT_EQ(ring.size(), 4u);
  EXPECT_NEAR(ring[1].x, 60, 1e-4);  // a quarter turn clockwise: 3 o'clock
  SeriesData s;
  s.values = {10.0, 5.0};
  // Values are scaled from 0 to 10 onto a radius of 10: the first lies on the rim at 12 o'clock
  // and the second halfway out at 3 o'clock.
  const auto radar = radar_points(s, 0, 4, 4, 0, 10, 10, centre);
  ASSERT_EQ(radar.size(), 4u);
  EXPECT_FLOAT_EQ(radar[0].y, 40);
  EXPECT_NEAR(radar[1].x, 55, 1e-4);
  // Past the series' end the vertices sit at the centre.
  EXPECT_FLOAT_EQ(radar[2].x, 50);
  EXPECT_FLOAT_EQ(radar[3].y, 50);
}

}  // namespace
}  // namespace tavix::chart
