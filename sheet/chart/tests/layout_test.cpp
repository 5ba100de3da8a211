/*
 * Builds small charts in memory, lays them out with a measurer that gives every character the same
 * width, and checks the flat list of drawing items that comes back. Most tests call layout_chart
 * and then pick items out by type or text, while the text fitting and legend helpers are called
 * directly. The order of the list matters: background first, title second, plot fill before bars.
 * Several tests change one chart step by step, so a later expectation depends on the edits above
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheet/chart/tests/chart_fixtures.h"

namespace tavix::chart {
namespace {

using namespace testing;

// Each side must be a number from 1 to 10,000,000. NaN needs its own case because it compares
// false with everything, so a plain "too small or too large" test would let it through.
TEST(LayoutEntry, UnusableCanvasGivesNothing) {
  FixedMeasurer m;
  ChartData d;
  d.series.push_back(series("A", {1.0, 2.0}));
  const Chart c = chart_of(ChartType::Line);
  EXPECT_TRUE(layout_chart(c, d, m, 0.5f, 100).empty());
  EXPECT_TRUE(layout_chart(c, d, m, 10'000'001.0f, 100).empty());
  EXPECT_TRUE(layout_chart(c, d, m, 100, std::numeric_limits<float>::quiet_NaN()).empty());
  EXPECT_FALSE(layout_chart(c, d, m, 1, 1).empty());
}

TEST(LayoutEntry, BackgroundMarginAndTitle) {
  FixedMeasurer m;
  ChartData d;
  d.series.push_back(series("Only", {1.0}));
  Chart c = chart_of(ChartType::ColumnClustered);
  // The padding shows that the title is trimmed before it is drawn.
  c.title = "  Sales  ";
  auto l = layout_chart(c, d, m, 400, 300);
  ASSERT_FALSE(l.empty());
  // Items 0 and 1 are read by position, so anything inserted before the background or the title
  // breaks these checks.
  const auto* bg = std::get_if<Rect>(&l[0]);
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->width, 400);
  ASSERT_TRUE(bg->outline);
  EXPECT_EQ(bg->outline->color, (Rgba{0xD9, 0xD9, 0xD9, 255}));
  const auto* title = std::get_if<Text>(&l[1]);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text, "Sales");
  EXPECT_EQ(title->x, 200);
  EXPECT_EQ(title->y, 10);  // margin 0.04 * 300 = 12 clamped to 10
  EXPECT_EQ(title->size, 14);

  // Small chart: margin raised to 2, title size 0.12 * 30.
  l = layout_chart(c, d, m, 40, 30);
  const auto titles = all_of<Text>(l);
  ASSERT_FALSE(titles.empty());
  // 0.04 * 30 = 1.2 is under the lower limit for the margin.
  EXPECT_EQ(titles[0].y, 2);
  // 3.6 is below the smallest title size, so the expression comes out as 4.
  EXPECT_FLOAT_EQ(titles[0].size, 3.6f < 4 ? 4 : 3.6f);

  // Fallback to the one series' name; none with two series or a blank title.
  c.title.reset();
  EXPECT_EQ(texts_of(layout_chart(c, d, m, 400, 300)).front(), "Only");
  // A blank title still counts as set, so it blocks the fallback to the series name; only a reset
  // title allows it.
  c.title = "   ";
  for (const auto& t : texts_of(layout_chart(c, d, m, 400, 300))) EXPECT_NE(t, "Only");
  c.title.reset();
  d.series.push_back(series("Two", {2.0}));
  for (const auto& t : texts_of(layout_chart(c, d, m, 400, 300))) {
    EXPECT_NE(t, "Only");
    EXPECT_NE(t, "Two");
  }
}

TEST(LayoutEntry, AxisTitlesOnlyForAxisKinds) {
  FixedMeasurer m;
  ChartData d;
  d.series.push_back(series("A", {1.0, 2.0}));
  Chart c = chart_of(ChartType::Pie);
  c.x_title = "Across";
  c.y_title = "Up";
  for (const auto& t : texts_of(layout_chart(c, d, m, 300, 200))) EXPECT_NE(t, "Across");
  c.kind = ChartType::Scatter;
  const auto l = layout_chart(c, d, m, 300, 200);
  // Stays false when "Up" is not drawn at all, so the one check covers both the presence of the
  // title and its quarter turn.
  bool rotated = false;
  for (const auto& t : all_of<Text>(l))
    if (t.text == "Up") rotated = std::abs(t.rotation + 1.5707964f) < 1e-6f;
  EXPECT_TRUE(rotated);
}

TEST(FitText, EllipsisRules) {
  ChartLayout out;
  FixedMeasurer m;
  const Builder b{out, m};
  // At size 9 a character is 5 wide, so the seven letters need exactly 35: a text as wide as the
  // limit still fits.
  EXPECT_EQ(fit_text(b, "Revenue", 9, 35), "Revenue");
  EXPECT_EQ(fit_text(b, "Revenue", 9, 12), "R\u2026");   // "R…" is 10 wide, "Re…" 15
  // One letter and the ellipsis need 10, and the result is then empty, not a lone ellipsis.
  EXPECT_EQ(fit_text(b, "Revenue", 9, 9), "");
  EXPECT_EQ(fit_text(b, "W", 9, 4), "");
  // A long text is cut to at most 399 characters and the ellipsis.
  const std::string long_text(5000, 'x');
  const std::string fitted = fit_text(b, long_text, 9, 100'000);
  // 5000 * 5 = 25,000 fits into 100,000, so the character limit does not touch a text that needs
  // no cut.
  EXPECT_EQ(fitted, long_text);
  // By width alone 4799 characters and the ellipsis would fit into 24,000, so it is the character
  // limit that decides here.
  const std::string cut = fit_text(b, long_text, 9, 24'000);
  // Counted in characters, because the ellipsis alone takes three bytes in UTF-8.
  EXPECT_EQ(utf8::count(cut), 400u);
  // An empty text adds no item, so the empty result of fit_text can be pushed without a check.
  push_text(out, "", kTextGrey, TextAlign::Start, TextAlign::Start, 0, 0, 9);
  EXPECT_TRUE(out.empty());
}

TEST(Legend, EntriesByKind) {
  LayoutData d;
  d.series.push_back(series("A", {1.0, 2.0, 3.0}));
  d.series.push_back(series("B", {1.0}));
  ChartTrendline t;
  t.kind = TrendlineKind::of(TrendlineType::Linear);
  t.rgba = {1, 1, 1, 255};
  d.series[0].trendlines.push_back(t);
  Chart c = chart_of(ChartType::LineMarkers, LegendPosition::Right);
  auto e = legend_entries(c, d);
  // Two series and one trendline; the trendline comes after all the series, not next to its own.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].swatch, SwatchKind::LineMarker);
  EXPECT_EQ(e[2].label, "Linear (A)");
  EXPECT_EQ(e[2].swatch, SwatchKind::Line);
  c.kind = ChartType::ColumnStacked;
  // The trendline is still in the data, but a stacked column chart gives it no entry.
  EXPECT_EQ(legend_entries(c, d).size(), 2u);
  c.kind = ChartType::Waterfall;
  e = legend_entries(c, d);
  // A waterfall has three fixed entries that do not come from the series names.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].label, "Increase");
  EXPECT_EQ(e[2].label, "Total");
  c.kind = ChartType::Pie;
  const std::vector<std::string> cats{"x", "y"};
  d.categories = cats;
  e = legend_entries(c, d);
  // A pie has one entry for each value of the first series. With two categories for three values,
  // the last label falls back to its position counted from 1.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[2].label, "3");
  EXPECT_EQ(e[1].color, fallback_palette_color(1));
  c.legend = LegendPosition::None;
  EXPECT_TRUE(legend_entries(c, d).empty());
  EXPECT_EQ(fallback_palette_color(1), (Rgba{0xE9, 0x71, 0x32, 255}));
  // The seventh colour must not simply repeat the first.
  EXPECT_NE(fallback_palette_color(6), fallback_palette_color(0));
}

TEST(Legend, BottomRowsLimitedAndRightColumnCapped) {
  FixedMeasurer m;
  ChartData d;
  for (int i = 0; i < 60; ++i) d.series.push_back(series("Series number " + std::to_string(i), {1.0}));
  Chart c = chart_of(ChartType::ColumnClustered, LegendPosition::Bottom);
  // Margins are worked out per direction: 0.04 * 300 = 12 is clamped to 10 across and 0.04 * 200 =
  // 8 is kept down, which leaves 280 by 184.
  auto l = layout_chart(c, d, m, 300, 200);
  std::size_t swatches = 0;
  for (const auto& r : all_of<Rect>(l))
    if (std::abs(r.width - 7.2f) < 1e-4f && std::abs(r.height - 7.2f) < 1e-4f) ++swatches;
  // ah = 200 - 16 = 184 -> row limit floor(0.3 * 184 / 14.4) = 3 rows; each
  // label is 16 chars (80) + 11.2, so three entries per 280-wide row.
  EXPECT_EQ(swatches, 9u);

  c.legend = LegendPosition::Right;
  // The names grow to at least 38 characters, or 190 units, far more than the column may take.
  for (auto& s : d.series) s.name += " and a much longer tail";
  l = layout_chart(c, d, m, 300, 200);
  for (const auto& t : all_of<Text>(l)) {
    if (t.text.rfind("Series", 0) == 0) {
      // The column gets at most 0.35 * 280 = 98, so it starts no further left than 300 - 10 - 98 =
      // 192, and labels begin 11.2 later, after the swatch. The 0.01 absorbs rounding.
      EXPECT_GE(t.x, 300 - 10 - 0.35f * 280 + 11.2f - 0.01f);
    }
  }
  bool cut = false;
  for (const auto& t : texts_of(l)) cut |= t.find("\u2026") != std::string::npos;
  EXPECT_TRUE(cut);
}

// A chart that sets its plot-area fill, axis label text and tick marks is
// drawn with them; one that sets none keeps the drawing's own (9-point grey
// labels, no ticks, no fill).
TEST(LayoutAxes, TheChartsOwnFillLabelTextAndTickMarks) {
  FixedMeasurer m;
  ChartData d;
  d.categories = {"Nord", "Sud", "Est"};
  d.series.push_back(series("A", {1.0, 2.0, 3.0}));
  d.series.push_back(series("B", {2.0, 1.0, 4.0}));
  Chart c = chart_of(ChartType::ColumnClustered);
  auto count_lines = [](const ChartLayout& l) { return all_of<Polyline>(l).size(); };
  auto label = [](const ChartLayout& l, std::string_view text) -> std::optional<Text> {
    for (const Text& t : all_of<Text>(l))
      if (t.text == text) return t;
    return std::nullopt;
  };
  const ChartLayout plain = layout_chart(c, d, m, 400, 300);
  ASSERT_TRUE(label(plain, "Nord"));
  EXPECT_EQ(label(plain, "Nord")->size, 9);
  EXPECT_EQ(label(plain, "Nord")->color, (Rgba{0x59, 0x59, 0x59, 255}));
  // Makes sure the plain chart has no such rect, so the one found later can only come from
  // plot_fill.
  for (const Rect& r : all_of<Rect>(plain)) EXPECT_NE(r.fill, std::optional<Rgba>(Rgba{0xEE, 0xEE, 0xEE, 255}));

  c.axis_text_size = 12;
  c.tick_marks = true;
  d.axis_text_color = Rgba{0, 0, 0, 255};
  d.plot_fill = Rgba{0xEE, 0xEE, 0xEE, 255};
  const ChartLayout styled = layout_chart(c, d, m, 400, 300);
  ASSERT_TRUE(label(styled, "Nord"));
  EXPECT_EQ(label(styled, "Nord")->size, 12);
  EXPECT_EQ(label(styled, "Nord")->color, (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(label(styled, "0")->size, 12);  // the value axis too
  // Four category boundaries and every value tick get a tick mark.
  EXPECT_GE(count_lines(styled), count_lines(plain) + 4 + 3);
  bool filled = false;
  for (const Rect& r : all_of<Rect>(styled))
    if (r.fill == std::optional<Rgba>(Rgba{0xEE, 0xEE, 0xEE, 255})) {
      filled = true;
      // Strict bounds on both sides: the fill belongs to the plot area and must not cover the
      // whole canvas width.
      EXPECT_GT(r.x, 0);
      EXPECT_LT(r.x + r.width, 400);
    }
  EXPECT_TRUE(filled);
  // The fill is under the bars, not over them.
  std::size_t fill_at = 0, first_bar = 0;
  // Zero doubles as "not found" for first_bar, which works because index 0 is the background and
  // is skipped.
  for (std::size_t i = 0; i < styled.size(); ++i) {
    const auto* r = std::get_if<Rect>(&styled[i]);
    if (!r || !r->fill) continue;
    if (*r->fill == Rgba{0xEE, 0xEE, 0xEE, 255}) fill_at = i;
    else if (i > 0 && !first_bar && *r->fill == d.series[0].color) first_bar = i;
  }
  // If no bar is found, first_bar stays 0 and this fails too.
  EXPECT_LT(fill_at, first_bar);
}

}  // namespace
}  // namespace tavix::chart
