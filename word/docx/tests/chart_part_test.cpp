#include "word/docx/detail/drawingml/chart_part.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "word/doc/inline_object.h"
#include "word/docx/detail/drawingml/chart_drawing.h"
#include "word/docx/detail/drawingml/chart_plot.h"
#include "word/docx/tests/drawing_xml_fixture.h"

namespace tavix {
namespace {

using draw_test::parse_element;
using word::GraphicItem;
using word::PathSeg;
using word::Rgb;

std::string num(double v) {
  std::string s = std::to_string(v);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string cache(const std::vector<std::optional<double>>& values, const std::string& tag = "c:numCache") {
  std::string out = "<" + tag + "><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i]) out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + num(*values[i]) + "</c:v></c:pt>";
  return out + "</" + tag + ">";
}

std::string series(const std::vector<std::optional<double>>& values, const std::string& name = "",
                   const std::string& extra = "") {
  std::string out = "<c:ser>";
  if (!name.empty()) out += "<c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>" + name + "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
  out += "<c:val><c:numRef><c:f>Sheet1!$B$2</c:f>" + cache(values) + "</c:numRef></c:val>" + extra + "</c:ser>";
  return out;
}

XmlElement chart_space(const std::string& plot, const std::string& chart_extra = "", const std::string& root_extra = "") {
  return parse_element("<c:chartSpace>" + root_extra + "<c:chart>" + chart_extra + "<c:plotArea><c:layout/>" + plot +
                       "</c:plotArea></c:chart></c:chartSpace>");
}

ChartModel model_of(const XmlElement& root, std::span<const Rgb> theme = {}) {
  ChartPartRead r = read_chart_model(root, theme);
  EXPECT_TRUE(r.model);
  return r.model ? std::move(*r.model) : ChartModel{};
}

template <class T>
std::vector<const T*> items_of(const ChartItems& items) {
  std::vector<const T*> out;
  for (const GraphicItem& i : items)
    if (const T* t = std::get_if<T>(&i.v)) out.push_back(t);
  return out;
}

std::vector<std::string> texts(const ChartItems& items) {
  std::vector<std::string> out;
  for (const auto* t : items_of<GraphicItem::Text>(items)) out.push_back(t->text);
  return out;
}

TEST(ChartPart, KindsAndEmptyDrawings) {
  const std::string bars = "<c:barChart>" + series({1, 2}) + "</c:barChart>";
  EXPECT_EQ(model_of(chart_space(bars + "<c:lineChart>" + series({3}) + "</c:lineChart>")).kind, ChartModelKind::Bar);
  EXPECT_EQ(model_of(chart_space("<c:lineChart>" + series({3}) + "</c:lineChart>" + bars)).kind, ChartModelKind::Line);

  const XmlElement no_series = chart_space("<c:pieChart><c:varyColors/></c:pieChart><c:radarChart/>");
  const ChartPartRead read = read_chart_model(no_series, {});
  EXPECT_FALSE(read.model);
  EXPECT_FALSE(read.unsupported);
  EXPECT_TRUE(draw_chart_part(no_series, {}, 100, 100).empty());

  EXPECT_TRUE(draw_chart_part(chart_space(bars), {}, 0, 100).empty());
  EXPECT_TRUE(draw_chart_part(chart_space(bars), {}, 100, std::nanf("")).empty());
  EXPECT_TRUE(draw_chart_part(parse_element("<c:chartSpace/>"), {}, 100, 100).empty());
  EXPECT_TRUE(draw_chart_part(parse_element("<c:chartSpace><c:chart/></c:chartSpace>"), {}, 100, 100).empty());
  EXPECT_TRUE(draw_chart_part(chart_space("<c:valAx/>"), {}, 100, 100).empty());
  EXPECT_FALSE(draw_chart_part(chart_space(bars), {}, 100, 100).empty());
}

TEST(ChartPart, CachePoints) {
  XmlElement c = parse_element(
      "<c:numCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"5\"><c:v> 6 </c:v></c:pt>"
      "<c:pt idx=\"-1\"><c:v>9</c:v></c:pt><c:pt idx=\"x\"><c:v>9</c:v></c:pt><c:pt idx=\"2\"/></c:numCache>");
  auto pts = read_cache_points(c, 10000);
  ASSERT_EQ(pts.size(), 6u);
  EXPECT_EQ(pts[0], "1");
  EXPECT_EQ(pts[5], " 6 ");
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(pts[std::size_t(i)]) << i;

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
  EXPECT_EQ(m.series[0].values, (std::vector<std::optional<double>>(3)));
  EXPECT_EQ(m.series[1].values, (std::vector<std::optional<double>>{std::nullopt, std::nullopt, 2.5}));
  EXPECT_EQ(m.point_count, 3u);
}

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
  const ReadSeries rs =
      read_chart_series(*root.child("c:chart")->child("c:plotArea")->child("c:barChart"), ChartModelKind::Bar, {});
  ASSERT_EQ(rs.series.size(), 11u);
  EXPECT_EQ(rs.series[0].values.size(), 10000u);
  EXPECT_TRUE(rs.series[10].values.empty());
}

TEST(ChartPart, GroupingAndPercentStacking) {
  ChartModel m = model_of(chart_space("<c:pieChart><c:grouping val=\"percentStacked\"/>" + series({1, 2}) + "</c:pieChart>"));
  EXPECT_EQ(m.grouping, ChartGrouping::Standard);
  EXPECT_TRUE(m.vary_colors);

  m = model_of(chart_space("<c:barChart><c:grouping val=\"percentStacked\"/>" +
                           series({1, 0, std::nullopt}, "", "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>") +
                           series({-3, std::nullopt, std::nullopt}) + "</c:barChart>"));
  EXPECT_EQ(m.grouping, ChartGrouping::PercentStacked);
  EXPECT_EQ(m.series[0].values, (std::vector<std::optional<double>>{0.25, 0.0, std::nullopt}));
  EXPECT_EQ(m.series[1].values, (std::vector<std::optional<double>>{-0.75, std::nullopt, std::nullopt}));
  EXPECT_EQ(m.series[0].label_values, (std::vector<std::optional<double>>{1, 0, std::nullopt}));
  EXPECT_TRUE(m.series[0].show_values);
  EXPECT_FALSE(m.series[1].show_values);
  EXPECT_EQ(m.value_format, "0%");

  m = model_of(chart_space("<c:areaChart><c:grouping val=\"Stacked\"/>" + series({1}) + "</c:areaChart>"));
  EXPECT_EQ(m.grouping, ChartGrouping::Standard);
}

TEST(ChartPart, LabelsSettings) {
  struct Case {
    std::string chart_labels, series_labels;
    bool shown;
  };
  const Case cases[] = {
      {"", "", false},
      {"<c:dLbls><c:showVal val=\"1\"/></c:dLbls>", "", true},
      {"<c:dLbls><c:showVal val=\"1\"/></c:dLbls>", "<c:dLbls><c:delete val=\"1\"/></c:dLbls>", false},
      {"<c:dLbls><c:showVal val=\"0\"/></c:dLbls>", "<c:dLbls><c:showVal/></c:dLbls>", true},
      {"<c:dLbls><c:showVal val=\" true \"/></c:dLbls>", "<c:dLbls/>", true},
      {"<c:dLbls><c:showVal val=\"1\"/></c:dLbls>", "<c:dLbls><c:showCatName val=\"1\"/></c:dLbls>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart_labels + c.series_labels);
    const ChartModel m = model_of(chart_space("<c:lineChart>" + series({5}, "", c.series_labels) + c.chart_labels + "</c:lineChart>"));
    EXPECT_EQ(m.series[0].show_values, c.shown);
  }
}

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
  EXPECT_EQ(m.legend, word::LegendPos::Top);

  m = model_of(chart_space("<c:barChart><c:barDir val=\"bar\"/>" + series({1}) + "</c:barChart>", "<c:legend/>"));
  EXPECT_EQ(m.legend, word::LegendPos::Right);
  EXPECT_TRUE(m.horizontal);
  EXPECT_FALSE(m.vary_colors);
  EXPECT_FLOAT_EQ(m.gap_width, 1.5f);

  const std::vector<Rgb> theme{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}};
  m = model_of(chart_space("<c:lineChart>" + series({1}) + "</c:lineChart>"), theme);
  EXPECT_EQ(m.palette, (std::vector<Rgb>{{4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {0x0F, 0x9E, 0xD5}, {0xA0, 0x2B, 0x93},
                                        {0x4E, 0xA7, 0x2E}}));
  EXPECT_FALSE(m.legend);
  m = model_of(chart_space("<c:lineChart>" + series({1}) + "</c:lineChart>"));
  EXPECT_EQ(m.palette[0], (Rgb{0x15, 0x60, 0x82}));
}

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
  EXPECT_EQ(m.series[0].color, (Rgb{9, 8, 7}));
  EXPECT_FLOAT_EQ(m.series[0].line_width, 3);
  EXPECT_TRUE(m.series[0].line_visible);
  EXPECT_EQ(m.series[0].point_colors,
            (std::vector<std::optional<Rgb>>{std::nullopt, Rgb{0, 255, 0}, std::nullopt}));
  EXPECT_EQ(m.series[1].color, (Rgb{0x12, 0x34, 0x56}));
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
  EXPECT_EQ(m.category_axis.max, 9);
  EXPECT_EQ(m.value_axis.max, 7);
  EXPECT_EQ(m.series[0].x_values, (std::vector<std::optional<double>>{1, 2}));

  m = model_of(chart_space(scatter + "<c:valAx><c:scaling><c:min val=\"-1\"/></c:scaling></c:valAx><c:valAx/>"));
  EXPECT_EQ(m.category_axis.min, -1);
  EXPECT_EQ(m.value_axis.min, -1);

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

  const ChartModel f = model_of(chart_space("<c:barChart><c:ser><c:val><c:numLit><c:formatCode>0.00</c:formatCode>"
                                            "<c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart>"));
  EXPECT_EQ(f.value_format, "0.00");
  EXPECT_EQ(f.series[0].values_format, "0.00");
  EXPECT_TRUE(f.category_axis.deleted);  // no axis element at all
}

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
  EXPECT_FLOAT_EQ(m.font_size, 24);

  struct Case {
    std::string chart_extra;
    std::optional<std::string> title;
  };
  const std::string one = "<c:barChart>" + series({1}, "Only") + "</c:barChart>";
  const Case cases[] = {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart_extra);
    EXPECT_EQ(model_of(chart_space(one, c.chart_extra)).title, c.title);
  }
  for (const std::string_view d : {"<c:date1904 val=\"0\"/>", "<c:date1904 val=\"yes\"/>", ""})
    EXPECT_FALSE(model_of(chart_space(one, "", std::string(d))).date1904) << d;
  EXPECT_TRUE(model_of(chart_space(one, "", "<c:date1904 val=\" 1 \"/>")).date1904);
  EXPECT_FLOAT_EQ(model_of(chart_space(one)).font_size, 9);
}

// Drawing.

ChartModel pie_model(std::vector<std::optional<double>> values, bool vary) {
  ChartModel m;
  m.kind = ChartModelKind::Pie;
  ChartModelSeries s;
  s.values = std::move(values);
  s.point_colors.resize(s.values.size());
  m.series.push_back(s);
  m.point_count = m.series[0].values.size();
  m.categories.resize(m.point_count);
  m.vary_colors = vary;
  m.palette = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
  return m;
}

TEST(ChartDrawing, FrameTitleAndPie) {
  ChartModel m = pie_model({5}, true);
  m.title = "T";
  const XmlElement root = parse_element("<c:chartSpace/>");
  ChartItems items;
  layout_chart(items, m, root, {}, 100, 60);
  const auto shapes = items_of<GraphicItem::Shape>(items);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->rect, (std::array<float, 4>{0, 0, 100, 60}));
  EXPECT_EQ(shapes[0]->fill, (Rgb{255, 255, 255}));
  const auto title = items_of<GraphicItem::Text>(items);
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(title[0]->rect, (std::array<float, 4>{6, 6, 88, 18.2f}));
  EXPECT_TRUE(title[0]->bold);
  EXPECT_EQ(title[0]->size, 14);
  // The plot is (6, 30.2, 88, 23.8): the slice starts at its centre.
  const auto paths = items_of<GraphicItem::Path>(items);
  ASSERT_EQ(paths.size(), 1u);
  const auto& move = std::get<PathSeg::Move>(paths[0]->segs[0].v);
  EXPECT_FLOAT_EQ(move.x, 50);
  EXPECT_FLOAT_EQ(move.y, 30.2f + 23.8f / 2);
}

TEST(ChartDrawing, PieSlices) {
  ChartModel m = pie_model({1, 0, -2, 3}, true);
  ChartItems items;
  layout_chart(items, m, parse_element("<c:chartSpace/>"), {}, 212, 212);
  auto paths = items_of<GraphicItem::Path>(items);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0]->fill, (Rgb{1, 0, 0}));
  EXPECT_EQ(paths[1]->fill, (Rgb{4, 0, 0}));
  // A quarter is one cubic, three quarters three.
  auto cubics = [](const GraphicItem::Path* p) {
    return std::count_if(p->segs.begin(), p->segs.end(), [](const PathSeg& s) { return std::holds_alternative<PathSeg::Cubic>(s.v); });
  };
  EXPECT_EQ(cubics(paths[0]), 1);
  EXPECT_EQ(cubics(paths[1]), 3);

  // Nothing positive: no slices, but the background stays.
  m = pie_model({std::nullopt, -1, 0}, true);
  m.title = "Empty";
  m.legend = word::LegendPos::Bottom;
  items.clear();
  layout_chart(items, m, parse_element("<c:chartSpace/>"), {}, 200, 200);
  EXPECT_TRUE(items_of<GraphicItem::Path>(items).empty());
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
  layout_chart(items, m, parse_element("<c:chartSpace/>"), {}, 212, 212);
  const auto paths = items_of<GraphicItem::Path>(items);
  ASSERT_EQ(paths.size(), 1u);
  const auto& start = std::get<PathSeg::Move>(paths[0]->segs.front().v);
  EXPECT_FLOAT_EQ(start.x, 106);
  EXPECT_FLOAT_EQ(start.y, 106 - 98);
  const auto* inner = std::get_if<PathSeg::Line>(&paths[0]->segs[5].v);
  ASSERT_TRUE(inner);
  EXPECT_NEAR(inner->y, 106 - 49, 1e-3);
  const auto labels = items_of<GraphicItem::Text>(items);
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
  for (const Case& c : {Case{float(pi / 2), 1}, Case{float(2 * pi), 4}, Case{float(350 * pi / 180), 4}, Case{0, 1}}) {
    SCOPED_TRACE(c.sweep);
    std::vector<PathSeg> segs;
    append_arc(segs, 0, 0, 10, 0, c.sweep);
    EXPECT_EQ(segs.size(), c.cubics);
  }
  std::vector<PathSeg> segs;
  append_arc(segs, 0, 0, 10, 0, float(pi / 2));
  const auto& q = std::get<PathSeg::Cubic>(segs[0].v);
  EXPECT_NEAR(q.x, 10, 1e-4);
  EXPECT_NEAR(q.y, 0, 1e-4);
  EXPECT_NEAR(q.x1, 5.5228, 1e-3);
  EXPECT_NEAR(q.y1, -10, 1e-4);
}

TEST(ChartDrawing, Legends) {
  ChartModel m;
  m.kind = ChartModelKind::Line;
  m.palette = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
  for (int i = 0; i < 5; ++i) m.series.push_back({});
  m.series[1].name = "Beta";
  m.series[1].color = Rgb{9, 9, 9};
  m.legend = word::LegendPos::Right;
  const auto entries = legend_entries(m);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].text, "Series 1");
  EXPECT_EQ(entries[1].text, "Beta");
  EXPECT_EQ(entries[1].color, (Rgb{9, 9, 9}));
  EXPECT_EQ(entries[4].color, (Rgb{5, 0, 0}));

  // Plot height 40 at size 9 (line 11.7): three entries.
  ChartItems items;
  layout_chart(items, m, parse_element("<c:chartSpace/>"), {}, 300, 52);
  EXPECT_EQ(texts(items), (std::vector<std::string>{"Series 1", "Beta", "Series 3"}));

  // Three short entries share one centred row at the bottom of a wide plot.
  m.series.resize(3);
  m.legend = word::LegendPos::Bottom;
  items.clear();
  layout_chart(items, m, parse_element("<c:chartSpace/>"), {}, 412, 200);
  auto t = items_of<GraphicItem::Text>(items);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->rect[1], t[2]->rect[1]);
  const float w1 = 8 * 9 * 0.55f, w2 = 4 * 9 * 0.55f, w3 = w1;
  const float total = (w1 + 11) + (w2 + 11) + (w3 + 11) + 20;
  EXPECT_NEAR(t[0]->rect[0] - 11, 6 + (400 - total) / 2, 1e-3);

  // Entries that do not fit three rows are dropped.
  m.series.assign(40, ChartModelSeries{});
  items.clear();
  layout_chart(items, m, parse_element("<c:chartSpace/>"), {}, 112, 400);
  const auto rows = items_of<GraphicItem::Text>(items);
  EXPECT_GT(rows.size(), 0u);
  EXPECT_LE(rows.size(), 6u);

  // Stacked column legends at the side list series from the top down.
  m.kind = ChartModelKind::Bar;
  m.grouping = ChartGrouping::Stacked;
  m.legend = word::LegendPos::Left;
  m.series.assign(2, ChartModelSeries{});
  EXPECT_EQ(legend_entries(m)[0].text, "Series 2");
  m.legend = word::LegendPos::Top;
  EXPECT_EQ(legend_entries(m)[0].text, "Series 1");
}

TEST(ChartDrawing, PlaceholderAndBackground) {
  const XmlElement root = chart_space("<c:ofPieChart>" + series({1, 2}, "Mix") + "</c:ofPieChart>", "<c:title/>");
  const ChartItems items = draw_chart_part(root, {}, 300, 200);
  EXPECT_EQ(texts(items), (std::vector<std::string>{"Mix", "Pie of pie chart (not supported yet)"}));
  const auto shapes = items_of<GraphicItem::Shape>(items);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[1]->stroke, (Rgb{0xBF, 0xBF, 0xBF}));
  EXPECT_FALSE(shapes[1]->fill);
  EXPECT_EQ(chart_display_name("c:surface3DChart"), "Surface chart");
  EXPECT_EQ(chart_display_name("c:fancyChart"), "Chart");

  ChartItems bg;
  push_chart_background(bg, parse_element("<c:chartSpace><c:spPr><a:noFill/></c:spPr></c:chartSpace>"), {}, 10, 10);
  EXPECT_TRUE(bg.empty());
  push_chart_background(bg,
                        parse_element("<c:chartSpace><c:spPr><a:noFill/><a:ln w=\"1000pt\"><a:solidFill>"
                                      "<a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></c:spPr></c:chartSpace>"),
                        {}, 10, 10);
  ASSERT_EQ(bg.size(), 1u);
  const auto& s = std::get<GraphicItem::Shape>(bg[0].v);
  EXPECT_FALSE(s.fill);
  EXPECT_EQ(s.stroke, (Rgb{0, 255, 0}));
  EXPECT_EQ(s.stroke_width, 20);
}

TEST(ChartPlot, Scales) {
  struct Case {
    double lo, hi;
    bool zero;
    std::optional<double> fmin, fmax;
    AxisScale scale;
  };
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
    m.point_count = std::max(m.point_count, s.values.size());
    m.series.push_back(std::move(s));
  }
  for (auto& s : m.series) s.values.resize(m.point_count);
  m.categories.assign(m.point_count, "c");
  m.category_axis.line_visible = m.value_axis.line_visible = true;
  return m;
}

TEST(ChartPlot, TicksAndLabels) {
  ChartModel m = plot_model(ChartModelKind::Bar, {{0, 100}});
  ChartItems items;
  draw_plot_area(items, m, {0, 0, 300, 200});
  std::vector<std::string> ticks;
  for (const auto* t : items_of<GraphicItem::Text>(items))
    if (t->align == word::GraphicTextAlign::Right) ticks.push_back(t->text);
  EXPECT_EQ(ticks, (std::vector<std::string>{"0", "20", "40", "60", "80", "100", "120"}));

  m = plot_model(ChartModelKind::Bar, {{0.2, 0.3}});
  m.grouping = ChartGrouping::PercentStacked;
  m.value_format = "0%";
  m.value_axis.min = -5;
  m.value_axis.max = 5;
  items.clear();
  draw_plot_area(items, m, {0, 0, 300, 200});
  ticks.clear();
  for (const auto* t : items_of<GraphicItem::Text>(items))
    if (t->align == word::GraphicTextAlign::Right) ticks.push_back(t->text);
  EXPECT_EQ(ticks, (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));

  // No point: nothing; a plot too small: nothing.
  items.clear();
  draw_plot_area(items, plot_model(ChartModelKind::Line, {{}}), {0, 0, 300, 200});
  EXPECT_TRUE(items.empty());
  draw_plot_area(items, plot_model(ChartModelKind::Line, {{1}}), {0, 0, 300, 10});
  EXPECT_TRUE(items.empty());
}

TEST(ChartPlot, LinesAndScatter) {
  ChartModel m = plot_model(ChartModelKind::Line, {{4}});
  m.value_axis.mid_cat = true;
  m.value_axis.deleted = m.category_axis.deleted = true;
  ChartItems items;
  draw_plot_area(items, m, {0, 0, 100, 100});
  auto paths = items_of<GraphicItem::Path>(items);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_FLOAT_EQ(std::get<PathSeg::Move>(paths[0]->segs[0].v).x, 50);

  // A gap breaks the line.
  m = plot_model(ChartModelKind::Line, {{1, std::nullopt, 3, 4}});
  items.clear();
  draw_plot_area(items, m, {0, 0, 200, 100});
  paths = items_of<GraphicItem::Path>(items);
  ASSERT_FALSE(paths.empty());
  const auto& segs = paths[0]->segs;
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<PathSeg::Move>(segs[1].v));

  m = plot_model(ChartModelKind::Scatter, {{1, 2, 3}});
  m.series[0].x_values = {1, 2, std::nullopt};
  m.series[0].line_visible = false;
  items.clear();
  draw_plot_area(items, m, {0, 0, 200, 100});
  const auto markers = items_of<GraphicItem::Shape>(items);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0]->kind, word::ShapeKind::Ellipse);
  EXPECT_EQ(markers[0]->rect[2], 6);
  m.series[0].line_visible = true;
  items.clear();
  draw_plot_area(items, m, {0, 0, 200, 100});
  EXPECT_TRUE(items_of<GraphicItem::Shape>(items).empty());
}

TEST(ChartPlot, BarsStackAndTurn) {
  // Stacked bars with mixed signs grow both ways from zero.
  ChartModel m = plot_model(ChartModelKind::Bar, {{2}, {-1}, {3}});
  m.grouping = ChartGrouping::Stacked;
  m.value_axis.deleted = m.category_axis.deleted = true;
  ChartItems items;
  draw_plot_area(items, m, {0, 0, 100, 100});
  auto bars = items_of<GraphicItem::Path>(items);
  ASSERT_EQ(bars.size(), 3u);
  auto top = [](const GraphicItem::Path* p) { return std::get<PathSeg::Move>(p->segs[0].v).y; };
  auto bottom = [](const GraphicItem::Path* p) { return std::get<PathSeg::Line>(p->segs[2].v).y; };
  EXPECT_FLOAT_EQ(bottom(bars[0]), top(bars[1]));  // the negative bar starts at zero
  EXPECT_FLOAT_EQ(top(bars[0]), bottom(bars[2]));  // the third stacks on the first

  // Horizontal: the first category at the bottom, the first series lowest.
  m = plot_model(ChartModelKind::Bar, {{1, 1}, {1, 1}});
  m.horizontal = true;
  m.value_axis.deleted = m.category_axis.deleted = true;
  items.clear();
  draw_plot_area(items, m, {0, 0, 100, 100});
  bars = items_of<GraphicItem::Path>(items);
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_GT(top(bars[0]), top(bars[1]));  // category 0 below category 1
  EXPECT_GT(top(bars[0]), top(bars[2]));  // series 0 below series 1 in category 0
  EXPECT_LT(top(bars[2]), top(bars[0]));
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
    const ChartItems items = draw_chart_part(chart_space(p, "<c:legend/>"), {}, 320, 200);
    ASSERT_FALSE(items.empty());
    for (const auto* s : items_of<GraphicItem::Shape>(items)) {
      EXPECT_GE(s->rect[0], -3);
      EXPECT_LE(s->rect[0] + s->rect[2], 323);
    }
  }
}

}  // namespace
}  // namespace tavix
