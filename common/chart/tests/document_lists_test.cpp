// Lists and series routines of the document chart layout: present and
// non-negative values, ticks, legend names and colours, and data values
// mapped into the plot.
#include <gtest/gtest.h>

#include <cmath>

#include "common/chart/detail/value_lists.h"
#include "common/chart/document_chart.h"
#include "common/chart/scale.h"

namespace tavix {
namespace {

using Rgb = chart::Rgba;

TEST(DocumentChartLists, PresentAndNonNegativeValues) {
  const std::vector<OptionalValues> series{{1.0, std::nullopt}, {std::nullopt, 3.0}};
  // Missing values are skipped and the rest are joined in series order, so a position in the
  // result no longer tells the series or category.
  EXPECT_EQ(present_series_values(series), (std::vector<double>{1, 3}));
  const std::vector<std::optional<double>> raw{std::nullopt, -2.0, 0.5};
  // Here the length is kept: a missing or negative value becomes 0, so each index still matches
  // its point.
  EXPECT_EQ(non_negative_values(raw), (std::vector<double>{0, 0, 0.5}));
}

TEST(DocumentChartLists, AxisTicks) {
  const auto tenths = chart::axis_tick_values(0, 0.1, 0.3, 3);
  ASSERT_EQ(tenths.size(), 4u);
  // 3 * 0.1 is slightly above 0.3 in binary; the 1e-9 allowance at the maximum is what keeps this
  // last tick.
  EXPECT_EQ(tenths[3], 0.30000000000000004);
  // The count limits the ticks before the maximum does: k = 0..20 gives 21 values and stops far
  // short of 100.
  const auto capped = chart::axis_tick_values(0, 1, 100, 20);
  ASSERT_EQ(capped.size(), 21u);
  EXPECT_EQ(capped.back(), 20);
  // The tick at 3 would pass 2.5 and is dropped, not moved to the maximum.
  EXPECT_EQ(chart::axis_tick_values(0, 1, 2.5, 5), (std::vector<double>{0, 1, 2}));
}

TEST(DocumentChartLists, LegendNamesAndColours) {
  const std::vector<Rgb> palette{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  ChartModel chart;
  chart.series.resize(1);
  chart.vary_colors = true;
  const std::vector<std::string> labels(7);
  const auto entries = legend_entries_from_categories(labels, chart, palette);
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0].text, "1");
  EXPECT_EQ(entries[6].text, "7");
  EXPECT_EQ(entries[4].color, (Rgb{0, 0, 0}));  // past the four-entry palette
  EXPECT_EQ(entries[5].color, (Rgb{0, 0, 0}));
  // Colours repeat after six entries whatever the palette's length: index 6 wraps to 0, while 4
  // and 5 find no entry in this palette of four and turn black.
  EXPECT_EQ(entries[6].color, (Rgb{1, 0, 0}));

  chart.series[0].point_colors = {std::nullopt, Rgb{9, 9, 9}};
  chart.series[0].color = Rgb{7, 7, 7};
  // With varied colours off, a point's own colour comes first and the series colour fills in for a
  // point without one.
  chart.vary_colors = false;
  const std::vector<std::string> two{"a", ""};
  const auto by_point = legend_entries_from_categories(two, chart, palette);
  EXPECT_EQ(by_point[0].color, (Rgb{7, 7, 7}));
  EXPECT_EQ(by_point[1].color, (Rgb{9, 9, 9}));
  // With neither a series nor a palette to ask, the entry is still made, in black.
  EXPECT_EQ(legend_entries_from_categories(two, ChartModel{}, {})[0].color, (Rgb{0, 0, 0}));

  std::vector<ChartModelSeries> series(7);
  series[1].name = "Beta";
  const auto named = legend_entries_from_series(series, chart, palette);
  EXPECT_EQ(named[1].text, "Beta");
  EXPECT_EQ(named[6].text, "Series 7");
  EXPECT_EQ(named[6].color, (Rgb{1, 0, 0}));

  // A pie without a palette of its own draws its legend in black.
  ChartModel pie;
  pie.kind = ChartModelKind::Pie;
  pie.vary_colors = true;
  pie.categories = {"x", "y"};
  EXPECT_EQ(legend_entries(pie)[1].color, (Rgb{0, 0, 0}));

  std::vector<LegendEntry> fit{{"short", {}}, {"a label far too long", {}}};
  fit_legend_labels(fit, 100, 9);  // 40 points at 4.95 a character: 8
  EXPECT_EQ(fit[0].text, "short");
  // The ellipsis counts as one of the eight characters, so seven of the label remain.
  EXPECT_EQ(fit[1].text, "a label\u2026");
}

TEST(DocumentChartLists, PlotPoints) {
  PlotFrame f;
  f.left = 10;
  f.top = 20;
  f.width = 100;
  f.height = 50;
  f.value_min = 0;
  f.value_max = 10;
  f.category_count = 1;
  f.spread_to_edges = true;
  std::vector<double> totals(2, 0);
  const std::vector<std::optional<double>> top{10.0, std::nullopt};
  // `stacked` is false, so `totals` is neither read nor changed by this call.
  auto p = category_plot_points(top, 0, 2, totals, false, f);
  EXPECT_EQ(p[0], (PlotPoint{true, 60, 20}));  // half the width, at the top
  EXPECT_FALSE(p[1].valid);
  f.horizontal = true;
  // 20 lies beyond the maximum of 10 and is clamped to the plot's right edge, 10 + 100 = 110.
  EXPECT_EQ(category_plot_points(std::vector<std::optional<double>>{20.0}, 0, 1, totals, false, f)[0].value, 110);

  f.horizontal = false;
  f.spread_to_edges = false;
  f.category_count = 2;
  std::vector<double> stack(2, 0);
  // The first series is run only for its effect on `stack`, which becomes 2. The second must get
  // the same vector to be placed at 2 + 3 = 5.
  category_plot_points(std::vector<std::optional<double>>{2.0}, 0, 1, stack, true, f);
  const auto second = category_plot_points(std::vector<std::optional<double>>{3.0}, 0, 1, stack, true, f);
  EXPECT_EQ(stack[0], 5);
  // The first of two categories is centred in its half, 10 + 0.5 * 100 / 2 = 35; the total 5 is
  // half of the range, 20 + 50 - 25 = 45.
  EXPECT_EQ(second[0], (PlotPoint{true, 35, 45}));

  f.x_kind = 1;
  f.x_min = 0;
  f.x_max = 4;
  const std::vector<std::optional<double>> xs{1.0, 2.0}, ys{5.0, std::nullopt};
  const auto s = scatter_plot_points(xs, ys, 0, 3, f);
  ASSERT_EQ(s.size(), 3u);
  // x runs on its own range here: 1 of 0..4 is a quarter of the width, 10 + 25 = 35.
  EXPECT_EQ(s[0], (PlotPoint{true, 35, 45}));
  EXPECT_FALSE(s[1].valid);
  // Index 2 is past the end of both lists, yet it gets an invalid entry, so the result has one
  // point for each index asked for.
  EXPECT_FALSE(s[2].valid);
}

}  // namespace
}  // namespace tavix
