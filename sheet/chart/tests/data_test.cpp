/*
 * Checks how the references, formulas and literals of a chart's series become the values, names,
 * colours and labels that are drawn. The tests fill the first sheet of a small workbook, then call
 * the range readers directly or build the whole chart data from it. The last tests also pass that
 * data to the layout and look for the resulting texts, using a fixed-width measurer so that no
 * real font is involved. Cells and formats must be in place before the data is built, so a test
 * that changes a cell builds it again.
 */
#include <gtest/gtest.h>

#include "sheet/chart/data.h"
#include "sheet/chart/tests/chart_fixtures.h"

namespace tavix::chart {
namespace {

// Supplies a workbook whose sheet at index 0 is the one the references call Sheet1. Rows and
// columns count from zero, so put(2, 1, ...) fills B3.
struct DataFixture : ::testing::Test {
  Workbook wb;
  Sheet& sheet() { return *wb.sheet_mut(0); }
  void put(uint32_t row, uint32_t col, Value v) { sheet().put_value(row, col, std::move(v)); }
  void style(uint32_t row, uint32_t col, std::string_view code) {
    Style s;
    s.num_fmt = SharedStr(code);
    // A cell doesn't hold its format itself: the style is interned in the workbook's table and the
    // cell is given the result.
    sheet().set_style_at(row, col, wb.styles.mut().intern(s));
  }
  Series values(std::string v) {
    Series s;
    s.values = std::move(v);
    return s;
  }
};

TEST_F(DataFixture, ValuesOfMixedCells) {
  put(0, 0, Value::number(1));
  put(1, 0, Value::text_from_str("x"));
  put(3, 0, Value::boolean(true));
  put(4, 0, Value::error(CellError::Div0));
  put(5, 0, Value::number(5));
  const auto n = read_series_numbers(wb, 0, "Sheet1!$A$1:$A$6");
  ASSERT_EQ(n.size(), 6u);
  EXPECT_EQ(n[0], 1.0);
  // Text, the empty third row, a logical and an error all read as missing, not as 0 or 1, yet each
  // keeps its place so that the later 5 stays at index 5.
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(n[std::size_t(i)]);
  EXPECT_EQ(n[5], 5.0);
}

TEST_F(DataFixture, RangesWithGapsAndSpills) {
  // A block of two columns read row by row, with empty cells
  // among the values, cut at the value limit; the same with spilled values.
  put(0, 1, Value::number(1));
  put(2, 0, Value::number(3));
  put(2, 1, Value::number(4));
  const auto read = [&](std::string_view text) {
    std::vector<std::string> out;
    for (const Value& v : read_series_values(wb, 0, text))
      out.push_back(v.is_number() ? std::to_string(int(v.as_number())) : v.is_empty() ? "-" : "?");
    return out;
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(read("A1:B4"), (Texts{"-", "1", "-", "-", "3", "4", "-", "-"}));
  EXPECT_EQ(read("B1:B3"), (Texts{"1", "-", "4"}));
  EXPECT_EQ(read("C5:C7"), (Texts{"-", "-", "-"}));
  // Spilled values are stored apart from the cells, under row and column. {1, 0} is A2, the third
  // cell when A1:B4 is read row by row, so the 9 lands at index 2.
  sheet().spills.put({1, 0}, Value::number(9));
  EXPECT_EQ(read("A1:B4"), (Texts{"-", "1", "9", "-", "3", "4", "-", "-"}));
}

TEST_F(DataFixture, UnionsFormulasAndBadSheets) {
  for (uint32_t r = 0; r < 3; ++r) put(r, 0, Value::number(r + 1));
  for (uint32_t r = 0; r < 2; ++r) put(r, 2, Value::number(10 + r));
  // Without an equals sign the union is read area by area, three values and then two, so index 3
  // is C1. With the equals sign the same text is evaluated as a formula and gives a single missing
  // value.
  auto n = read_series_numbers(wb, 0, "(Sheet1!A1:A3,Sheet1!C1:C2)");
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n[3], 10.0);
  n = read_series_numbers(wb, 0, "=(Sheet1!A1:A3,Sheet1!C1:C2)");
  ASSERT_EQ(n.size(), 1u);
  EXPECT_FALSE(n[0]);
  n = read_series_numbers(wb, 0, "=Sheet1!A1:A3*2");
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[2], 6.0);
  n = read_series_numbers(wb, 0, "{1,2,3}");
  ASSERT_EQ(n.size(), 3u);
  n = read_series_numbers(wb, 0, "Nowhere!A1:A3");
  ASSERT_EQ(n.size(), 1u);
  EXPECT_FALSE(n[0]);

  Chart c;
  c.series.push_back(values("Nowhere!A1:A3"));
  // With no cell to take a number format from, the series falls back to General.
  EXPECT_EQ(build_chart_data(wb, 0, c).series[0].num_fmt, "General");
}

TEST_F(DataFixture, WholeColumnEndsAtUsedArea) {
  for (uint32_t r = 0; r < 20; ++r) put(r, 1, Value::number(r));
  EXPECT_EQ(read_series_numbers(wb, 0, "Sheet1!B:B").size(), 20u);
  // A union can never exceed the budget of 100,000 values.
  for (uint32_t r = 0; r < 60'000; ++r) put(r, 3, Value::number(r));
  // Three times 60,000 values would be 180,000, so the cut falls inside the second area.
  EXPECT_EQ(read_series_values(wb, 0, "(D:D,D:D,D:D)").size(), 100'000u);
}

TEST_F(DataFixture, Names) {
  put(0, 0, Value::text_from_str("Q1"));
  put(0, 2, Value::number(2024));
  Chart c;
  auto named = [&](std::optional<std::string> name) {
    // The values are the same for each series, so only the name's wording can change the outcome.
    Series s = values("{1}");
    s.name = std::move(name);
    return s;
  };
  // Each series' name as written and as the chart shows it; an empty or
  // blank one is numbered by its place.
  const std::pair<std::string, std::string> names[] = {
      {"Sheet1!A1:C1", "Q1 2024"}, {"A1", "A1"}, {"\"\"", "Series3"},
      {"=A1", "Q1"},               {"\"say \"\"hi\"\"\"", "say \"hi\""}, {"   ", "Series6"},
  };
  // Without an equals sign a plain A1 stays literal text, while a reference with its sheet is
  // read. A range joins its cells with spaces and passes over the empty B1, giving "Q1 2024".
  for (const auto& name : names) c.series.push_back(named(name.first));
  const auto d = build_chart_data(wb, 0, c);
  ASSERT_EQ(d.series.size(), std::size(names));
  for (std::size_t i = 0; i < d.series.size(); ++i) {
    SCOPED_TRACE(names[i].first);
    EXPECT_EQ(d.series[i].name, names[i].second);
  }
  for (uint32_t col = 0; col < 10; ++col) put(1, col, Value::number(col));
  c.series = {named("Sheet1!A2:J2")};
  // The range holds ten numbers, but a name takes only the first eight.
  EXPECT_EQ(build_chart_data(wb, 0, c).series[0].name, "0 1 2 3 4 5 6 7");
}

TEST_F(DataFixture, KindsColoursPaletteAndCategories) {
  Chart c;
  c.kind = ChartType::Combo;
  c.series = {values("{1,2,3}"), values("{1,2,3,4,5,6,7}"), values("{1}")};
  c.series[1].color = Color::from_rgb(0x102030);
  auto d = build_chart_data(wb, 0, c);
  // In a combo chart the first series is drawn as columns and the others as lines.
  EXPECT_EQ(d.series[0].kind, ChartType::ColumnClustered);
  EXPECT_EQ(d.series[1].kind, ChartType::Line);
  EXPECT_EQ(d.series[2].kind, ChartType::Line);
  EXPECT_EQ(d.series[1].color, (Rgba{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(d.series[0].color, (Rgba{0x15, 0x60, 0x82, 255}));
  // The longest series sets the number of categories. With no labels given they are numbered from
  // 1, so index 6 reads "7".
  EXPECT_EQ(d.categories.size(), 7u);
  EXPECT_EQ(d.categories[6], "7");
  EXPECT_EQ(d.palette.size(), 7u);

  c.series.assign(300, values("{1}"));
  std::string fifty = "{1";
  for (int i = 1; i < 50; ++i) fifty += ",1";
  // Fifty points and 300 series exceed both limits: 255 series remain, and the palette stops at 36
  // colours, after which the series start again from the first one.
  c.series[0].values = fifty + "}";
  d = build_chart_data(wb, 0, c);
  EXPECT_EQ(d.series.size(), 255u);
  EXPECT_EQ(d.palette.size(), 36u);
  EXPECT_EQ(d.series[36].color, d.series[0].color);
}

TEST_F(DataFixture, CategoryLabelsUseCellFormats) {
  put(0, 0, Value::number(45000));
  put(1, 0, Value::number(45001));
  style(0, 0, "dd/mm/yyyy");
  style(1, 0, "dd/mm/yyyy");
  put(0, 1, Value::number(1));
  put(1, 1, Value::number(2));
  Chart c;
  c.kind = ChartType::Scatter;
  Series s = values("Sheet1!B1:B2");
  s.categories = "Sheet1!A1:A2";
  c.series = {s};
  auto d = build_chart_data(wb, 0, c);
  ASSERT_EQ(d.categories.size(), 2u);
  EXPECT_EQ(d.categories[0], "15/03/2023");
  // Categories serve as x values only when they are all numbers. The text put in A2 below removes
  // them for the whole series, though the labels are still there.
  ASSERT_TRUE(d.series[0].x_values);
  EXPECT_EQ((*d.series[0].x_values)[1], 45001.0);
  put(1, 0, Value::text_from_str("late"));
  d = build_chart_data(wb, 0, c);
  EXPECT_FALSE(d.series[0].x_values);
  EXPECT_EQ(d.categories[1], "late");
  // The series takes its number format from B1, the first cell of its values; B2 has no style.
  style(0, 1, "0.0%");
  d = build_chart_data(wb, 0, c);
  EXPECT_EQ(d.series[0].num_fmt, "0.0%");
}

TEST_F(DataFixture, EndToEndLayout) {
  for (uint32_t r = 0; r < 5; ++r) {
    put(r, 0, Value::text_from_str("Item " + std::to_string(r)));
    put(r, 1, Value::number(r * 10));
  }
  Chart c;
  c.kind = ChartType::ColumnClustered;
  c.legend = LegendPosition::Bottom;
  Series s = values("Sheet1!B1:B5");
  s.categories = "Sheet1!A1:A5";
  s.name = "\"Sales\"";
  c.series = {s};
  testing::FixedMeasurer m;
  const auto l = layout_chart(c, build_chart_data(wb, 0, c), m, 400, 300);
  const auto texts = testing::texts_of(l);
  // The chart sets no title, and the name of its only series is the first text drawn.
  EXPECT_EQ(texts.front(), "Sales");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Item 4"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "40"), texts.end());
}

TEST_F(DataFixture, InterfaceLanguageNumbersThroughTheLayout) {
  // A column chart over decimals with data labels, date categories and a
  // trendline's equation, and a histogram's bins: the texts as the cells show them in each interface.
  for (uint32_t r = 0; r < 3; ++r) {
    put(r, 0, Value::number(45000 + r));
    style(r, 0, "m/d/yyyy");
    put(r, 1, Value::number(0.5 * (r + 1)));
  }
  Chart c;
  c.kind = ChartType::ColumnClustered;
  c.data_labels = true;
  Series s = values("Sheet1!B1:B3");
  s.categories = "Sheet1!A1:A3";
  // The name is a formula on a numeric cell, so it too must follow the interface's decimal
  // separator.
  s.name = "=Sheet1!B1";
  Trendline trend;
  trend.kind = TrendlineKind::of(TrendlineType::Linear);
  trend.display_equation = true;
  s.trendlines = {trend};
  c.series = {s};
  Chart h;
  h.kind = ChartType::Histogram;
  h.series = {values("{0.5,0.75,1.25,1.5,2.5}")};
  struct Case {
    bool italian;
    std::vector<std::string> present, absent;
  };
  // The values 0.5, 1 and 1.5 lie on a line through the origin when x counts from 1, hence a slope
  // of 0.5 and no constant in the equation.
  const Case cases[] = {
      {false, {"0.5", "1.0", "1.5", "3/15/2023", "3/17/2023", "y = 0.5x"}, {"0,5", "15/03/2023"}},
      {true, {"0,5", "1,0", "1,5", "15/03/2023", "17/03/2023", "y = 0,5x"}, {"0.5", "1.5", "3/15/2023"}},
  };
  testing::FixedMeasurer m;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.italian ? "italian" : "english");
    const ChartData data = build_chart_data(wb, 0, c, "Series", k.italian);
    EXPECT_EQ(data.italian, k.italian);
    EXPECT_EQ(data.series[0].name, k.italian ? "0,5" : "0.5");
    const auto texts = testing::texts_of(layout_chart(c, data, m, 400, 300));
    for (const std::string& t : k.present) EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    for (const std::string& t : k.absent) EXPECT_EQ(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    const auto bins = testing::texts_of(layout_chart(h, build_chart_data(wb, 0, h, "Series", k.italian), m, 600, 300));
    const auto bin = std::find_if(bins.begin(), bins.end(), [](const std::string& t) { return t.starts_with('['); });
    // Stops the test before the iterator is dereferenced when no bin label was drawn.
    ASSERT_NE(bin, bins.end());
    // The values run from 0.5 to 2.5 and the first bin covers a third of that, ending at 0.5 +
    // 0.67 = 1.17. Italian parts the bounds with a semicolon because the comma is already its
    // decimal sign.
    EXPECT_EQ(*bin, k.italian ? "[0,50; 1,17]" : "[0.50, 1.17]");
  }
}

// A logical naming a series reads as the interface writes it: TRUE and
// FALSE in English, VERO and FALSO in Italian, also among other cells.
TEST_F(DataFixture, LogicalSeriesNamesInEachLanguage) {
  put(0, 0, Value::boolean(true));
  put(1, 0, Value::boolean(false));
  put(0, 1, Value::number(1));
  put(1, 1, Value::number(2));
  Chart c;
  c.kind = ChartType::ColumnClustered;
  Series one = values("Sheet1!B1:B2");
  one.name = "=Sheet1!A1";
  Series both = values("Sheet1!B1:B2");
  // A range of two logicals checks that each cell is translated before the texts are joined.
  both.name = "=Sheet1!A1:A2";
  c.series = {one, both};
  for (const bool italian : {false, true}) {
    SCOPED_TRACE(italian ? "italian" : "english");
    const ChartData data = build_chart_data(wb, 0, c, "Series", italian);
    ASSERT_EQ(data.series.size(), 2u);
    EXPECT_EQ(data.series[0].name, italian ? "VERO" : "TRUE");
    EXPECT_EQ(data.series[1].name, italian ? "VERO FALSO" : "TRUE FALSE");
  }
}

}  // namespace
}  // namespace tavix::chart
