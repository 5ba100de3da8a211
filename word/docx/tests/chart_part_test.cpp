/*
 * Builds small chart parts as XML strings and checks them at two levels: the ChartModel that
 * read_chart_model makes from them and the graphic items that draw_chart_part produces. The
 * helpers nest: cache makes a point list, series wraps it in a c:ser, chart_space puts the plot
 * into a whole part, and model_of reads the result. Reading tests cover limits, defaults,
 * inheritance of settings and fallback colours; the drawing tests look at item kinds, texts and
 * extents rather than exact geometry.
 */
#include "word/docx/detail/drawingml/chart_part.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "word/doc/inline_object.h"
#include "word/docx/tests/drawing_xml_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using draw_test::parse_element;
using word::GraphicItem;
using word::PathSeg;
using word::Rgb;
using Items = std::vector<GraphicItem>;

// std::to_string writes six decimals, so 2.5 arrives as "2.500000" and 3 as "3.000000". The point
// stops the stripping of zeros, which keeps 100 from turning into 1. Values finer than a millionth
// are lost.
std::string num(double v) {
  std::string s = std::to_string(v);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// Gaps are counted in c:ptCount but get no c:pt: {1, none, 3} gives a count of 3 and points 0 and
// 2. Readers must therefore place points by index, not by order.
std::string cache(const std::vector<std::optional<double>>& values, const std::string& tag = "c:numCache") {
  std::string out = "<" + tag + "><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i]) out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + num(*values[i]) + "</c:v></c:pt>";
  return out + "</" + tag + ">";
}

// The name goes in as a cached reference, and an empty name leaves c:tx out altogether. `extra` is
// placed after the values, inside the same c:ser.
std::string series(const std::vector<std::optional<double>>& values, const std::string& name = "",
                   const std::string& extra = "") {
  std::string out = "<c:ser>";
  if (!name.empty()) out += "<c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>" + name + "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
  out += "<c:val><c:numRef><c:f>Sheet1!$B$2</c:f>" + cache(values) + "</c:numRef></c:val>" + extra + "</c:ser>";
  return out;
}

// There are three places to insert XML: `root_extra` before c:chart for part-wide settings,
// `chart_extra` before c:plotArea for title and legend, and `plot` inside the plot area for charts
// and axes.
XmlElement chart_space(const std::string& plot, const std::string& chart_extra = "", const std::string& root_extra = "") {
  return parse_element("<c:chartSpace>" + root_extra + "<c:chart>" + chart_extra + "<c:plotArea><c:layout/>" + plot +
                       "</c:plotArea></c:chart></c:chartSpace>");
}

// A failed read is recorded and an empty model returned, so the test goes on without dereferencing
// an empty optional. Callers that index series rely on the read having succeeded.
ChartModel model_of(const XmlElement& root, std::span<const Rgb> theme = {}) {
  ChartPartRead r = read_chart_model(root, theme);
  EXPECT_TRUE(r.model);
  return r.model ? std::move(*r.model) : ChartModel{};
}

// The pointers refer into `items`, so that vector must stay alive and unchanged while they are
// used.
template <class T>
std::vector<const T*> items_of(const Items& items) {
  std::vector<const T*> out;
  for (const GraphicItem& i : items)
    if (const T* t = std::get_if<T>(&i.v)) out.push_back(t);
  return out;
}

std::vector<std::string> texts(const Items& items) {
  std::vector<std::string> out;
  for (const auto* t : items_of<GraphicItem::Text>(items)) out.push_back(t->text);
  return out;
}

// With two charts in one plot area the first decides the kind.
TEST(ChartPart, KindsAndEmptyDrawings) {
  const std::string bars = "<c:barChart>" + series({1, 2}) + "</c:barChart>";
  EXPECT_EQ(model_of(chart_space(bars + "<c:lineChart>" + series({3}) + "</c:lineChart>")).kind, ChartModelKind::Bar);
  EXPECT_EQ(model_of(chart_space("<c:lineChart>" + series({3}) + "</c:lineChart>" + bars)).kind, ChartModelKind::Line);

  // Chart elements without series give neither a model nor an unsupported mark, and so draw
  // nothing. This differs from a chart type that is recognised but not drawn, which gets a
  // placeholder.
  const XmlElement no_series = chart_space("<c:pieChart><c:varyColors/></c:pieChart><c:radarChart/>");
  const ChartPartRead read = read_chart_model(no_series, {});
  EXPECT_FALSE(read.model);
  EXPECT_FALSE(read.unsupported);
  EXPECT_TRUE(draw_chart_part(no_series, {}, 100, 100).empty());

  // A zero or NaN side must end in an empty drawing instead of reaching the layout arithmetic.
  EXPECT_TRUE(draw_chart_part(chart_space(bars), {}, 0, 100).empty());
  EXPECT_TRUE(draw_chart_part(chart_space(bars), {}, 100, std::nanf("")).empty());
  EXPECT_TRUE(draw_chart_part(parse_element("<c:chartSpace/>"), {}, 100, 100).empty());
  EXPECT_TRUE(draw_chart_part(parse_element("<c:chartSpace><c:chart/></c:chartSpace>"), {}, 100, 100).empty());
  EXPECT_TRUE(draw_chart_part(chart_space("<c:valAx/>"), {}, 100, 100).empty());
  EXPECT_FALSE(draw_chart_part(chart_space(bars), {}, 100, 100).empty());
}

// Index 5 lies past the stated count of 3, so the list grows to six entries. Points with a
// negative or non-numeric index are dropped, and one without c:v stays a gap. The text is kept
// with its spaces.
TEST(ChartPart, CachePoints) {
  XmlElement c = parse_element(
      "<c:numCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"5\"><c:v> 6 </c:v></c:pt>"
      "<c:pt idx=\"-1\"><c:v>9</c:v></c:pt><c:pt idx=\"x\"><c:v>9</c:v></c:pt><c:pt idx=\"2\"/></c:numCache>");
  auto pts = read_cache_points(c, 10000);
  ASSERT_EQ(pts.size(), 6u);
  EXPECT_EQ(pts[0], "1");
  EXPECT_EQ(pts[5], " 6 ");
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(pts[std::size_t(i)]) << i;

  // The limit holds for both the stated count and the indices: 50000 is cut to 10000, index 9999
  // is the last one kept and index 10000 is dropped.
  c = parse_element("<c:numCache><c:ptCount val=\"50000\"/><c:pt idx=\"10000\"><c:v>1</c:v></c:pt>"
                    "<c:pt idx=\"9999\"><c:v>2</c:v></c:pt></c:numCache>");
  pts = read_cache_points(c, 10000);
  EXPECT_EQ(pts.size(), 10000u);
  EXPECT_EQ(pts.back(), "2");
  EXPECT_TRUE(read_cache_points(c, 0).empty());

  // A formula without a cache gives no values; text that is no number gives gaps.
  const ChartModel m = model_of(chart_space(
      "<c:barChart><c:ser><c:val><c:numRef><c:f>Sheet1!A1</c:f></c:numRef></c:val></c:ser>"
      "<c:ser><c:val><c:numLit><c:pt idx=\"0\"><c:v>x</c:v></c:pt><c:pt idx=\"1\"><c:v>inf</c:v></c:pt>"
      "<c:pt idx=\"2\"><c:v>2.5</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart>"));
  ASSERT_EQ(m.series.size(), 2u);
  // The series without a cache is padded to the point count of 3 taken from its neighbour, so all
  // series can be walked by the same index.
  EXPECT_EQ(m.series[0].values, (std::vector<std::optional<double>>(3)));
  EXPECT_EQ(m.series[1].values, (std::vector<std::optional<double>>{std::nullopt, std::nullopt, 2.5}));
  EXPECT_EQ(m.point_count, 3u);
}

// Twelve series of 10,000 points would make 120,000 values; the model keeps ten series, 100,000
// values.
TEST(ChartPart, SeriesAndPointLimits) {
  std::vector<std::optional<double>> many(10000, 1.0);
  std::string plot = "<c:barChart>";
  for (int i = 0; i < 12; ++i) plot += series(many);
  plot += "</c:barChart>";
  ChartModel m = model_of(chart_space(plot));
  EXPECT_EQ(m.point_count, 10000u);
  EXPECT_EQ(m.series.size(), 10u);

  // 300 series are cut to 256.
  plot = "<c:lineChart>";
  for (int i = 0; i < 300; ++i) plot += series({1, 2});
  plot += "</c:lineChart>";
  m = model_of(chart_space(plot));
  EXPECT_EQ(m.series.size(), 256u);

  // The budget: after ten full series the eleventh reads nothing but stays.
  std::vector<std::optional<double>> big(20000, 2.0);
  plot = "<c:barChart>";
  for (int i = 0; i < 11; ++i) plot += series(big);
  plot += "</c:barChart>";
  const XmlElement root = chart_space(plot);
  // Calls the series reader directly, since it still returns the eleventh series, with no values.
  // Each series of 20,000 points has already been cut to 10,000 here.
  const ReadSeries rs =
      read_chart_series(*root.child("c:chart")->child("c:plotArea")->child("c:barChart"), ChartModelKind::Bar, {});
  ASSERT_EQ(rs.series.size(), 11u);
  EXPECT_EQ(rs.series[0].values.size(), 10000u);
  EXPECT_TRUE(rs.series[10].values.empty());
}

// Grouping has no meaning for a pie, so the reader leaves it at standard whatever the part says.
TEST(ChartPart, GroupingAndPercentStacking) {
  ChartModel m = model_of(chart_space("<c:pieChart><c:grouping val=\"percentStacked\"/>" + series({1, 2}) + "</c:pieChart>"));
  EXPECT_EQ(m.grouping, ChartGrouping::Standard);
  EXPECT_TRUE(m.vary_colors);

  // Shares are taken of the sum of absolute values: 1 and -3 sum to 4, giving 0.25 and -0.75. At
  // the second point the sum is 0, and the share must be 0 rather than the result of a division by
  // zero. Gaps stay gaps.
  m = model_of(chart_space("<c:barChart><c:grouping val=\"percentStacked\"/>" +
                           series({1, 0, std::nullopt}, "", "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>") +
                           series({-3, std::nullopt, std::nullopt}) + "</c:barChart>"));
  EXPECT_EQ(m.grouping, ChartGrouping::PercentStacked);
  EXPECT_EQ(m.series[0].values, (std::vector<std::optional<double>>{0.25, 0.0, std::nullopt}));
  EXPECT_EQ(m.series[1].values, (std::vector<std::optional<double>>{-0.75, std::nullopt, std::nullopt}));
  // Labels keep the numbers from before the scaling, so they show 1 and not 0.25.
  EXPECT_EQ(m.series[0].label_values, (std::vector<std::optional<double>>{1, 0, std::nullopt}));
  EXPECT_TRUE(m.series[0].show_values);
  EXPECT_FALSE(m.series[1].show_values);
  EXPECT_EQ(m.value_format, "0%");

  // Grouping names are case-sensitive, so "Stacked" falls back to standard.
  m = model_of(chart_space("<c:areaChart><c:grouping val=\"Stacked\"/>" + series({1}) + "</c:areaChart>"));
  EXPECT_EQ(m.grouping, ChartGrouping::Standard);
}

// A series setting overrides the chart's, but only where it says something: an empty c:dLbls, or
// one that names just another label part, inherits the chart's showVal. A c:delete switches the
// labels off, and showVal without a val counts as true.
TEST(ChartPart, LabelsSettings) {
  const auto shown = [](const std::string& chart_labels, const std::string& series_labels) {
    const ChartModel m = model_of(chart_space("<c:lineChart>" + series({5}, "", series_labels) + chart_labels + "</c:lineChart>"));
    return m.series[0].show_values;
  };
  expect_calls<std::string, std::string, bool>(shown, {
      {"", "", false},
      {"<c:dLbls><c:showVal val=\"1\"/></c:dLbls>", "", true},
      {"<c:dLbls><c:showVal val=\"1\"/></c:dLbls>", "<c:dLbls><c:delete val=\"1\"/></c:dLbls>", false},
      {"<c:dLbls><c:showVal val=\"0\"/></c:dLbls>", "<c:dLbls><c:showVal/></c:dLbls>", true},
      {"<c:dLbls><c:showVal val=\" true \"/></c:dLbls>", "<c:dLbls/>", true},
      {"<c:dLbls><c:showVal val=\"1\"/></c:dLbls>", "<c:dLbls><c:showCatName val=\"1\"/></c:dLbls>", true},
  });
}

// Percentages become fractions and are held in range: gap 900 becomes 5, hole 5 becomes 0.1 and
// overlap -150 becomes -1. The angle -30 is limited to 0, not wrapped to 330.
TEST(ChartPart, ParametersLegendAndPalette) {
  ChartModel m = model_of(chart_space(
      "<c:doughnutChart><c:varyColors val=\"0\"/>" + series({1}) +
          "<c:gapWidth val=\"900\"/><c:holeSize val=\"5\"/><c:firstSliceAng val=\"-30\"/><c:overlap val=\"-150\"/>"
          "</c:doughnutChart>",
      "<c:legend><c:legendPos val=\"tr\"/></c:legend>"));
  EXPECT_FLOAT_EQ(m.gap_width, 5);
  EXPECT_FLOAT_EQ(m.doughnut_hole, 0.1f);
  EXPECT_EQ(m.first_slice_angle, 0);
  EXPECT_FLOAT_EQ(m.overlap, -1);
  EXPECT_FALSE(m.vary_colors);
  EXPECT_EQ(m.legend, ChartLegendPos::Top);

  // These are the defaults: a legend without a position stands on the right, the gap is 150
  // percent, and a bar chart does not vary its colours by point.
  m = model_of(chart_space("<c:barChart><c:barDir val=\"bar\"/>" + series({1}) + "</c:barChart>", "<c:legend/>"));
  EXPECT_EQ(m.legend, ChartLegendPos::Right);
  EXPECT_TRUE(m.horizontal);
  EXPECT_FALSE(m.vary_colors);
  EXPECT_FLOAT_EQ(m.gap_width, 1.5f);

  // The series palette starts at theme slot 4. This theme ends at slot 6, so three colours come
  // from it and the remaining three from the built-in palette.
  const std::vector<Rgb> theme{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}};
  m = model_of(chart_space("<c:lineChart>" + series({1}) + "</c:lineChart>"), theme);
  EXPECT_EQ(m.palette, (std::vector<chart::Rgba>{{4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {0x0F, 0x9E, 0xD5}, {0xA0, 0x2B, 0x93},
                                        {0x4E, 0xA7, 0x2E}}));
  EXPECT_FALSE(m.legend);
  m = model_of(chart_space("<c:lineChart>" + series({1}) + "</c:lineChart>"));
  EXPECT_EQ(m.palette[0], (chart::Rgba{0x15, 0x60, 0x82}));
}

// Series A has no fill, so its colour comes from its line, where accent1 is theme slot 4. Series
// B's line is hidden and its colour comes from the marker fill.
TEST(ChartPart, SeriesColoursAndPointColours) {
  const std::vector<Rgb> theme{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {9, 8, 7}};
  const ChartModel m = model_of(
      chart_space("<c:barChart>" +
                  series({1, 2, 3}, "A",
                         "<c:spPr><a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:ln>"
                         "</c:spPr><c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
                         "</c:spPr></c:dPt><c:dPt><c:idx val=\"7\"/></c:dPt>") +
                  series({1}, "B", "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:spPr><a:solidFill>"
                                   "<a:srgbClr val=\"123456\"/></a:solidFill></c:spPr></c:marker>") +
                  "</c:barChart>"),
      theme);
  EXPECT_EQ(m.series[0].color, (chart::Rgba{9, 8, 7}));
  // Line widths are in EMU, 12700 to a point, so 38100 is 3 points. Series B states no width and
  // gets 2.25.
  EXPECT_FLOAT_EQ(m.series[0].line_width, 3);
  EXPECT_TRUE(m.series[0].line_visible);
  // The colour list is as long as the point list, so the c:dPt for index 7 has no place in it and
  // is dropped.
  EXPECT_EQ(m.series[0].point_colors,
            (std::vector<std::optional<chart::Rgba>>{std::nullopt, chart::Rgba{0, 255, 0}, std::nullopt}));
  EXPECT_EQ(m.series[1].color, (chart::Rgba{0x12, 0x34, 0x56}));
  EXPECT_FALSE(m.series[1].line_visible);
  EXPECT_FLOAT_EQ(m.series[1].line_width, 2.25f);
  EXPECT_EQ(m.series[1].name, "B");
  EXPECT_EQ(m.series[1].values.size(), 3u);  // padded to the point count
}

TEST(ChartPart, ScatterAxes) {
  const std::string scatter = "<c:scatterChart><c:ser><c:yVal>" + cache({1, 2}) + "</c:yVal></c:ser></c:scatterChart>";
  ChartModel m = model_of(chart_space(
      scatter + "<c:valAx><c:axPos val=\"b\"/><c:scaling><c:max val=\"9\"/></c:scaling></c:valAx>"
                "<c:valAx><c:axPos val=\"b\"/><c:scaling><c:max val=\"7\"/></c:scaling></c:valAx>"));
  // Both axes claim the bottom but differ in their maximum, so the first is taken as X and the
  // second as Y.
  EXPECT_EQ(m.category_axis.max, 9);
  EXPECT_EQ(m.value_axis.max, 7);
  // Without c:xVal the points are numbered from 1.
  EXPECT_EQ(m.series[0].x_values, (std::vector<std::optional<double>>{1, 2}));

  // Neither axis has a position here, and the first one's minimum ends up on both X and Y.
  m = model_of(chart_space(scatter + "<c:valAx><c:scaling><c:min val=\"-1\"/></c:scaling></c:valAx><c:valAx/>"));
  EXPECT_EQ(m.category_axis.min, -1);
  EXPECT_EQ(m.value_axis.min, -1);

  // The position outranks the order: the left axis comes first in the part yet becomes Y, and the
  // top one becomes X.
  m = model_of(chart_space(scatter + "<c:valAx><c:axPos val=\"l\"/><c:delete val=\"1\"/></c:valAx>"
                                     "<c:valAx><c:axPos val=\"t\"/><c:majorGridlines/></c:valAx>"));
  EXPECT_TRUE(m.value_axis.deleted);
  EXPECT_FALSE(m.category_axis.deleted);
  EXPECT_TRUE(m.category_axis.major_gridlines);

  // Identical axes both at the bottom: the Y axis is missing.
  m = model_of(chart_space(scatter + "<c:valAx><c:axPos val=\"b\"/></c:valAx><c:valAx><c:axPos val=\"b\"/></c:valAx>"));
  EXPECT_TRUE(m.value_axis.deleted);
  EXPECT_FALSE(m.value_axis.line_visible);
}

// A date axis fills the category axis. A source-linked format is not kept on the axis, and as the
// cache names none either, the value format is General. Unlike showVal, a c:delete without a val
// does not count as true.
TEST(ChartPart, AxesAndFormats) {
  const ChartModel m = model_of(chart_space(
      "<c:lineChart>" + series({1}) + "</c:lineChart>"
      "<c:dateAx><c:numFmt formatCode=\"d/m\" sourceLinked=\"0\"/><c:spPr><a:ln><a:noFill/></a:ln></c:spPr></c:dateAx>"
      "<c:valAx><c:numFmt formatCode=\"0.0\" sourceLinked=\"1\"/><c:crossBetween val=\"midCat\"/>"
      "<c:scaling><c:min val=\"x\"/></c:scaling><c:delete/></c:valAx>"));
  EXPECT_EQ(m.category_axis.number_format, "d/m");
  EXPECT_FALSE(m.category_axis.line_visible);
  EXPECT_FALSE(m.value_axis.number_format);
  EXPECT_TRUE(m.value_axis.mid_cat);
  EXPECT_FALSE(m.value_axis.min);
  EXPECT_FALSE(m.value_axis.deleted);
  EXPECT_TRUE(m.value_axis.line_visible);
  EXPECT_EQ(m.value_format, "General");

  // Without an axis format the values take the format code stored with the series data.
  const ChartModel f = model_of(chart_space("<c:barChart><c:ser><c:val><c:numLit><c:formatCode>0.00</c:formatCode>"
                                            "<c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart>"));
  EXPECT_EQ(f.value_format, "0.00");
  EXPECT_EQ(f.series[0].values_format, "0.00");
  EXPECT_TRUE(f.category_axis.deleted);  // no axis element at all
}

// With the 1904 date system, serial 43830 is 1 January 2024; the 1900 system would put it about
// four years earlier. The category that is not a number keeps its text, and a third, empty one is
// added to match the three values.
TEST(ChartPart, CategoriesTitlesDatesAndSizes) {
  const std::string cats = "<c:cat><c:numRef><c:numCache><c:formatCode>d/m/yyyy</c:formatCode>"
                           "<c:pt idx=\"0\"><c:v>43830</c:v></c:pt><c:pt idx=\"1\"><c:v>x</c:v></c:pt>"
                           "</c:numCache></c:numRef></c:cat>";
  ChartModel m = model_of(chart_space(
      "<c:barChart><c:ser><c:tx><c:v> Sales </c:v></c:tx>" + cats + "<c:val>" + cache({1, 2, 3}) + "</c:val></c:ser></c:barChart>",
      "<c:title/>", "<c:date1904/><c:txPr><a:p><a:pPr><a:defRPr sz=\"3000\"/></a:pPr></a:p></c:txPr>"));
  EXPECT_TRUE(m.date1904);
  EXPECT_EQ(m.categories, (std::vector<std::string>{"1/1/2024", "x", ""}));
  EXPECT_EQ(m.title, "Sales");  // automatic
  // Font sizes are in hundredths of a point, so 3000 means 30 and is held at 24.
  EXPECT_FLOAT_EQ(m.font_size, 24);

  const std::string one = "<c:barChart>" + series({1}, "Only") + "</c:barChart>";
  // An empty c:title asks for an automatic title, taken from the single series' name. Only an
  // explicit val of 1 on autoTitleDeleted suppresses it, and the paragraphs of a rich title are
  // joined without a separator.
  expect_results<std::string, std::optional<std::string>>(
      [&](const std::string& chart_extra) { return model_of(chart_space(one, chart_extra)).title; }, {
      {"", std::nullopt},
      {"<c:title/>", "Only"},
      {"<c:autoTitleDeleted val=\"1\"/><c:title/>", std::nullopt},
      {"<c:autoTitleDeleted/><c:title/>", "Only"},
      {"<c:title><c:tx><c:rich><a:p><a:r><a:t>Big</a:t></a:r></a:p><a:p><a:r><a:t>Title</a:t></a:r></a:p>"
       "</c:rich></c:tx></c:title>",
       "BigTitle"},
      {"<c:title><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>Ref</c:v></c:pt></c:strCache></c:strRef></c:tx>"
       "</c:title>",
       "Ref"},
  });
  for (const std::string_view d : {"<c:date1904 val=\"0\"/>", "<c:date1904 val=\"yes\"/>", ""})
    EXPECT_FALSE(model_of(chart_space(one, "", std::string(d))).date1904) << d;
  EXPECT_TRUE(model_of(chart_space(one, "", "<c:date1904 val=\" 1 \"/>")).date1904);
  EXPECT_FLOAT_EQ(model_of(chart_space(one)).font_size, 9);
}

// An unsupported chart type still draws its title, together with a grey frame and a text naming
// the type. A type name that is not known falls back to "Chart".
TEST(ChartDrawing, PlaceholderAndBackground) {
  const XmlElement root = chart_space("<c:ofPieChart>" + series({1, 2}, "Mix") + "</c:ofPieChart>", "<c:title/>");
  const Items items = draw_chart_part(root, {}, 300, 200);
  EXPECT_EQ(texts(items), (std::vector<std::string>{"Mix", "Pie of pie chart (not supported yet)"}));
  const auto shapes = items_of<GraphicItem::Shape>(items);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[1]->stroke, (Rgb{0xBF, 0xBF, 0xBF}));
  EXPECT_FALSE(shapes[1]->fill);
  EXPECT_EQ(chart_display_name("c:surface3DChart"), "Surface chart");
  EXPECT_EQ(chart_display_name("c:fancyChart"), "Chart");

  // No fill and no line means there is no background at all; a line alone is enough to have one.
  // Its width of 1000 points is held at 20.
  EXPECT_FALSE(read_chart_background(parse_element("<c:chartSpace><c:spPr><a:noFill/></c:spPr></c:chartSpace>"), {}));
  const auto b = read_chart_background(
      parse_element("<c:chartSpace><c:spPr><a:noFill/><a:ln w=\"1000pt\"><a:solidFill>"
                    "<a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></c:spPr></c:chartSpace>"),
      {});
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->fill);
  EXPECT_EQ(b->stroke, (chart::Rgba{0, 255, 0}));
  EXPECT_EQ(b->stroke_width, 20);
}

TEST(ChartPlot, WholeChartsDrawn) {
  // A readable chart of each kind draws in the frame and nothing lies outside it.
  const std::vector<std::string> plots = {
      "<c:barChart><c:grouping val=\"stacked\"/>" + series({1, -2, 3}, "A") + series({2, 2, std::nullopt}, "B") +
          "</c:barChart><c:catAx/><c:valAx><c:majorGridlines/></c:valAx>",
      "<c:areaChart>" + series({1, 2, 3}) + series({3, 2, 1}) + "<c:dLbls><c:showVal val=\"1\"/></c:dLbls></c:areaChart>"
          "<c:catAx/><c:valAx/>",
      "<c:scatterChart><c:ser><c:xVal>" + cache({1, 5, 9}) + "</c:xVal><c:yVal>" + cache({2, 4, 8}) +
          "</c:yVal></c:ser></c:scatterChart><c:valAx><c:axPos val=\"b\"/></c:valAx><c:valAx/>",
      "<c:pieChart>" + series({1, 2, 3}) + "</c:pieChart>",
  };
  for (const std::string& p : plots) {
    SCOPED_TRACE(p);
    const Items items = draw_chart_part(chart_space(p, "<c:legend/>"), {}, 320, 200);
    ASSERT_FALSE(items.empty());
    // The frame is 320 points wide, and 3 points on either side are allowed for shapes that
    // overhang the edge. Only the horizontal extent of shape items is tested, not paths, texts or
    // heights.
    for (const auto* s : items_of<GraphicItem::Shape>(items)) {
      EXPECT_GE(s->rect[0], -3);
      EXPECT_LE(s->rect[0] + s->rect[2], 323);
    }
  }
}

}  // namespace
}  // namespace tavix
