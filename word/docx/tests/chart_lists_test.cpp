// Value lists and series routines of embedded charts: cached texts as
// numbers, ticks, legend names and colours, and data values mapped into
// the plot.
#include <gtest/gtest.h>

#include <cmath>

#include "word/docx/detail/drawingml/chart_drawing.h"
#include "word/docx/detail/drawingml/chart_lists.h"
#include "drawing_xml_fixture.h"

namespace tavix {
namespace {

using draw_test::parse_element;
using word::Rgb;

TEST(ChartLists, CachedTextsAsValues) {
  struct Case {
    std::vector<std::string> texts;
    std::optional<OptionalValues> strict;  // none: the whole list fails
    OptionalValues lenient;
  };
  const Case cases[] = {
      {{"1", "", "2.5e3"}, OptionalValues{1.0, std::nullopt, 2500.0}, {1.0, std::nullopt, 2500.0}},
      {{"1", "n/a"}, std::nullopt, {1.0, std::nullopt}},
      {{"inf"}, std::nullopt, {std::nullopt}},
      {{"NaN", ""}, std::nullopt, {std::nullopt, std::nullopt}},
      {{" 1"}, std::nullopt, {std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.front());
    EXPECT_EQ(parse_cached_values(c.texts), c.strict);
    EXPECT_EQ(parse_optional_values(c.texts), c.lenient);
  }
  EXPECT_EQ(category_numbers(3), (OptionalValues{1.0, 2.0, 3.0}));
  EXPECT_TRUE(category_numbers(0).empty());

  const std::vector<OptionalValues> series{{1.0, std::nullopt}, {std::nullopt, 3.0}};
  EXPECT_EQ(present_series_values(series), (std::vector<double>{1, 3}));
  const std::vector<std::optional<std::string>> points{"1", std::nullopt, "", std::nullopt};
  EXPECT_EQ(missing_point_indices(points), (std::vector<std::size_t>{1, 3}));
  const std::vector<std::optional<double>> raw{std::nullopt, -2.0, 0.5};
  EXPECT_EQ(non_negative_values(raw), (std::vector<double>{0, 0, 0.5}));
}

TEST(ChartLists, AxisTicks) {
  const auto tenths = axis_tick_values(0, 0.1, 0.3, 3);
  ASSERT_EQ(tenths.size(), 4u);
  EXPECT_EQ(tenths[3], 0.30000000000000004);
  const auto capped = axis_tick_values(0, 1, 100, 20);
  ASSERT_EQ(capped.size(), 21u);
  EXPECT_EQ(capped.back(), 20);
  EXPECT_EQ(axis_tick_values(0, 1, 2.5, 5), (std::vector<double>{0, 1, 2}));
}

TEST(ChartLists, PointCountsAndSeriesCaches) {
  struct Case {
    const char* val;
    std::uint64_t count;
  };
  const Case cases[] = {{"+12", 12}, {"-3", 0}, {"12a", 0}, {"", 0}, {"+", 0}, {"99999999999999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.val);
    const XmlElement e = parse_element(std::string("<c:ser><c:val><c:numRef><c:numCache><c:ptCount val=\"") + c.val +
                                       "\"/></c:numCache></c:numRef></c:val></c:ser>");
    const XmlElement* list[] = {&e};
    EXPECT_EQ(max_point_count(list, 0), c.count);
    EXPECT_EQ(max_point_count(list, 5), std::max<std::uint64_t>(5, c.count));
  }

  const XmlElement named = parse_element(
      "<c:ser><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>deep</c:v></c:pt></c:strCache></c:strRef></c:tx>"
      "<c:val><c:numLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1.5</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v></c:v></c:pt><c:pt idx=\"2\"><c:v>abc</c:v></c:pt></c:numLit></c:val>"
      "<c:yVal><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt></c:numLit></c:yVal></c:ser>");
  const XmlElement direct = parse_element("<c:ser><c:tx><c:v>Sales</c:v></c:tx></c:ser>");
  const XmlElement* list[] = {&named, &direct};
  const auto caches = read_series_caches(list, false);
  ASSERT_EQ(caches.size(), 2u);
  EXPECT_EQ(caches[0].first, "");  // the name is only a direct c:tx/c:v
  EXPECT_EQ(caches[0].second, (OptionalValues{1.5, std::nullopt, std::nullopt}));
  EXPECT_EQ(caches[1].first, "Sales");
  EXPECT_TRUE(caches[1].second.empty());
  EXPECT_EQ(read_series_caches(list, true)[0].second, (OptionalValues{7.0}));
}

TEST(ChartLists, LegendNamesAndColours) {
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
  EXPECT_EQ(entries[6].color, (Rgb{1, 0, 0}));

  chart.series[0].point_colors = {std::nullopt, Rgb{9, 9, 9}};
  chart.series[0].color = Rgb{7, 7, 7};
  chart.vary_colors = false;
  const std::vector<std::string> two{"a", ""};
  const auto by_point = legend_entries_from_categories(two, chart, palette);
  EXPECT_EQ(by_point[0].color, (Rgb{7, 7, 7}));
  EXPECT_EQ(by_point[1].color, (Rgb{9, 9, 9}));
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
  EXPECT_EQ(fit[1].text, "a label\u2026");
}

TEST(ChartLists, PlotPoints) {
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
  auto p = category_plot_points(top, 0, 2, totals, false, f);
  EXPECT_EQ(p[0], (PlotPoint{true, 60, 20}));  // half the width, at the top
  EXPECT_FALSE(p[1].valid);
  f.horizontal = true;
  EXPECT_EQ(category_plot_points(std::vector<std::optional<double>>{20.0}, 0, 1, totals, false, f)[0].value, 110);

  f.horizontal = false;
  f.spread_to_edges = false;
  f.category_count = 2;
  std::vector<double> stack(2, 0);
  category_plot_points(std::vector<std::optional<double>>{2.0}, 0, 1, stack, true, f);
  const auto second = category_plot_points(std::vector<std::optional<double>>{3.0}, 0, 1, stack, true, f);
  EXPECT_EQ(stack[0], 5);
  EXPECT_EQ(second[0], (PlotPoint{true, 35, 45}));

  f.x_kind = 1;
  f.x_min = 0;
  f.x_max = 4;
  const std::vector<std::optional<double>> xs{1.0, 2.0}, ys{5.0, std::nullopt};
  const auto s = scatter_plot_points(xs, ys, 0, 3, f);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (PlotPoint{true, 35, 45}));
  EXPECT_FALSE(s[1].valid);
  EXPECT_FALSE(s[2].valid);
}

}  // namespace
}  // namespace tavix
