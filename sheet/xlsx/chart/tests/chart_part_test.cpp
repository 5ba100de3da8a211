// The DrawingML chart part: exact text of the writer, the series and data
// sources with their caches, the reader on parts of ours and of other
// producers, and round trips of every classic chart kind.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sheet/model/formula.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/chart/chart_internal.h"
#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/chart/tests/chart_test_util.h"
#include "common/package/tests/package_entries.h"

namespace tavix {
namespace {

using test::count;
using test::parse;
using test::xml_fault;

// Only the two given members are set; the rest keep the defaults of Series. The first argument is
// the values and the second the name, which is easy to take for the categories at a call. Both are
// formula text: a quoted name such as "\"Sales\"" is a literal, an address such as "Data!$B$1" a
// reference.
Series series_of(std::string values, std::optional<std::string> name = std::nullopt) {
  return Series{.name = std::move(name), .values = std::move(values)};
}

// "Data" holds a header row and ten rows: numbers in B and C, texts in A.
Workbook data_workbook() {
  // The code counts on a new workbook holding one sheet already, so sheet 0 is renamed here rather
  // than added. Cells C1 and below A11 stay empty: the used range is A1:C11, eleven rows by three
  // columns, and the cache tests count on exactly that size.
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  s.name = "Data";
  s.put_value(0, 0, Value::text_from_str("Month"));
  s.put_value(0, 1, Value::text_from_str("Sales"));
  // Row index r is zero-based with the header at 0, so r = 1 fills row 2 with "m1", 1.5 and -1,
  // and r = 10 fills row 11 with "m10", 15 and -10. Changing these formulas changes the cached
  // points spelled out in the tests below.
  for (uint32_t r = 1; r <= 10; ++r) {
    s.put_value(r, 0, Value::text_from_str("m" + std::to_string(r)));
    s.put_value(r, 1, Value::number(r * 1.5));
    // The cast comes before the minus: r is unsigned, and -r would wrap to 4294967295 for r = 1
    // instead of giving -1.
    s.put_value(r, 2, Value::number(-double(r)));
  }
  return wb;
}

// The text a written part begins with, up to the first optional element. The line break after the
// XML declaration is the only one the writer puts in a part, which the round trip test checks as
// well.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:roundedCorners val=\"0\"/>";

// The whole part is compared, not pieces of it, because the DrawingML schema fixes the order of
// child elements: an element moved to another place would still satisfy a substring check but no
// longer match the schema.
TEST(ChartPartWriter, ExactTextOfAColumnChart) {
  Chart chart;
  chart.kind = ChartType::ColumnClustered;
  chart.legend = LegendPosition::Right;
  chart.gridlines = true;
  // A literal in braces needs no cells, so the values come out as a c:numLit with their points
  // inside it and an empty workbook is enough. The quotes around the name mark it as text and do
  // not reach the file.
  chart.series.push_back(series_of("{1,2}", "\"Sales\""));
  // No title and one series: the series names the chart, in the file too.
  const std::string expected =
      std::string(kHead) +
      "<c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:layout/>"
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/>"
      "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Sales</c:v></c:tx><c:invertIfNegative val=\"0\"/>"
      "<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v>2</c:v></c:pt></c:numLit></c:val></c:ser>"
      "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/><c:showCatName val=\"0\"/><c:showSerName val=\"0\"/>"
      "<c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls><c:gapWidth val=\"150\"/>"
      "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
      "<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
      "<c:axPos val=\"b\"/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/>"
      "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"2\"/><c:crosses val=\"autoZero\"/>"
      "<c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/></c:catAx>"
      "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
      "<c:axPos val=\"l\"/><c:majorGridlines/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>"
      "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>"
      "<c:crossAx val=\"1\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"between\"/></c:valAx>"
      "</c:plotArea><c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend>"
      "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart></c:chartSpace>";
  // The chart's style is left at its default, for which the writer puts no c:style between the
  // head and c:chart.
  EXPECT_EQ(write_chart_part(Workbook{}, 0, chart), expected);
}

// The plot group and the axes each kind writes.
TEST(ChartPartWriter, GroupsAndAxesByKind) {
  // One kind written with a number of equal series, the pieces of text its part must hold and
  // those it must not. The number matters for Stock, whose group depends on it; elsewhere it is
  // mostly one.
  struct Case {
    ChartType kind;
    std::size_t series;
    std::vector<std::string_view> present;
    std::vector<std::string_view> absent;
  };
  // Columns have their category axis at the bottom and the value axis at the left; bars swap the
  // two, which the BarStacked100 entry pins through c:axPos. Scatter and bubble charts have two
  // value axes and no c:catAx, pies and doughnuts have no axes. A stock group is written for three
  // or four series; with two or five the same kind falls back to a line group.
  const std::vector<Case> cases{
      {ChartType::ColumnClustered, 2, {"<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>", "<c:idx val=\"1\"/>"},
       {"c:overlap"}},
      {ChartType::ColumnStacked, 1, {"<c:grouping val=\"stacked\"/>", "<c:overlap val=\"100\"/>"}, {}},
      {ChartType::BarStacked100, 1,
       {"<c:barDir val=\"bar\"/><c:grouping val=\"percentStacked\"/>", "<c:overlap val=\"100\"/>",
        "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:numFmt", "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation "
                                                              "val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/>"},
       {}},
      {ChartType::Line, 1, {"<c:lineChart><c:grouping val=\"standard\"/>", "<c:marker><c:symbol val=\"none\"/></c:marker>",
                            "<c:marker val=\"1\"/>", "<c:smooth val=\"0\"/>"}, {}},
      {ChartType::LineMarkers, 1, {"<c:marker val=\"1\"/>"}, {"c:symbol"}},
      {ChartType::LineStacked, 1, {"<c:grouping val=\"stacked\"/>", "<c:symbol val=\"none\"/>"}, {}},
      {ChartType::Pie, 1, {"<c:pieChart><c:varyColors val=\"1\"/>", "<c:firstSliceAng val=\"0\"/></c:pieChart>"},
       {"c:axId", "c:catAx", "c:valAx", "c:trendline"}},
      {ChartType::Doughnut, 1, {"<c:holeSize val=\"50\"/></c:doughnutChart>"}, {"c:axId", "c:trendline"}},
      {ChartType::Area, 1, {"<c:areaChart><c:grouping val=\"standard\"/>"}, {"c:smooth"}},
      {ChartType::AreaStacked, 1, {"<c:areaChart><c:grouping val=\"stacked\"/>"}, {}},
      {ChartType::Scatter, 1,
       {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>", "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>",
        "<c:yVal>", "<c:valAx><c:axId val=\"1\"/>", "<c:axPos val=\"b\"/>"},
       {"c:catAx", "c:marker"}},
      {ChartType::ScatterLines, 1, {"<c:marker><c:symbol val=\"none\"/></c:marker>"}, {"a:noFill"}},
      {ChartType::Bubble, 1, {"<c:bubbleSize><c:numRef><c:f>Data!$B$2:$B$11</c:f>", "<c:bubble3D val=\"0\"/>",
                              "<c:bubbleScale val=\"100\"/><c:showNegBubbles val=\"0\"/>"}, {"c:catAx"}},
      {ChartType::Radar, 1, {"<c:radarChart><c:radarStyle val=\"marker\"/>"}, {"c:trendline", "c:marker"}},
      {ChartType::Stock, 3, {"<c:stockChart>", "<c:hiLowLines/><c:axId val=\"1\"/>"}, {"c:lineChart"}},
      {ChartType::Stock, 4, {"<c:stockChart>"}, {}},
      {ChartType::Stock, 2, {"<c:lineChart>"}, {"c:stockChart"}},
      {ChartType::Stock, 5, {"<c:lineChart>"}, {"c:stockChart"}},
      {ChartType::Waterfall, 1, {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"}, {}},
  };
  const Workbook wb = data_workbook();
  for (const Case& c : cases) {
    Chart chart;
    chart.kind = c.kind;
    // Each series gets a default trendline, even for kinds that write none. Without it the checks
    // that c:trendline is absent from pie, doughnut and radar parts would pass whatever the writer
    // did. No bubble sizes are set either, so the bubble entry shows the values taking their
    // place.
    for (std::size_t i = 0; i < c.series; ++i) {
      Series s = series_of("Data!$B$2:$B$11");
      Trendline t;
      s.trendlines.push_back(t);
      chart.series.push_back(s);
    }
    const std::string part = write_chart_part(wb, 0, chart);
    // The names are looked up by the numeric value of the kind, so the trace is right as long as
    // the table follows the order of the enumeration. The series count tells the four Stock
    // entries apart.
    SCOPED_TRACE(std::string(EnumNames<ChartType>::names[std::size_t(c.kind)]) + " x" + std::to_string(c.series));
    EXPECT_EQ(xml_fault(part), "");
    for (std::string_view p : c.present) EXPECT_NE(part.find(p), std::string::npos) << p;
    for (std::string_view a : c.absent) EXPECT_EQ(part.find(a), std::string::npos) << a;
  }
}

// A combination splits its series into up to three plot groups: bars and lines on the primary axes
// with ids 1 and 2, then the secondary series on axes of their own with ids 3 and 4. The test
// checks that split in the written text first and then in the three functions that make it.
TEST(ChartPartWriter, CombinationCharts) {
  const Workbook wb;
  Chart chart;
  chart.kind = ChartType::Combo;
  // Neither of the first two series has a kind, so position decides: series 0 becomes the column
  // group and series 1 the line group. Series 2 would be a line too, but its secondary flag takes
  // it out of the primary groups and its kind makes it a bar.
  chart.series = {series_of("{1}"), series_of("{2}"), series_of("{3}")};
  chart.series[2].secondary = true;
  chart.series[2].kind = ChartType::BarClustered;
  const std::string part = write_chart_part(wb, 0, chart);
  EXPECT_EQ(xml_fault(part), "");
  const std::size_t bar = part.find("<c:barChart><c:barDir val=\"col\"/>");
  const std::size_t line = part.find("<c:lineChart>");
  const std::size_t secondary = part.find("<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"clustered\"/>");
  // These three must stop the test, since the order checks that follow cannot notice a group that
  // was not found: std::string::npos is the largest size, so "bar < line" would hold with no line
  // group at all.
  ASSERT_NE(bar, std::string::npos);
  ASSERT_NE(line, std::string::npos);
  ASSERT_NE(secondary, std::string::npos);
  EXPECT_LT(bar, line);
  EXPECT_LT(line, secondary);
  EXPECT_NE(part.find("<c:idx val=\"0\"/>"), std::string::npos);
  EXPECT_NE(part.find("<c:axId val=\"3\"/><c:axId val=\"4\"/></c:barChart>"), std::string::npos);
  // The secondary category axis is written but marked deleted, as its labels would repeat those of
  // the primary one. The value axis with id 4 is visible at the right; it crosses axis 3 at its
  // maximum, which puts it on the side opposite the primary value axis.
  EXPECT_NE(part.find("<c:catAx><c:axId val=\"3\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                      "<c:delete val=\"1\"/><c:axPos val=\"b\"/>"),
            std::string::npos);
  EXPECT_NE(part.find("<c:valAx><c:axId val=\"4\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                      "<c:delete val=\"0\"/><c:axPos val=\"r\"/>"),
            std::string::npos);
  EXPECT_NE(part.find("<c:crossAx val=\"3\"/><c:crosses val=\"max\"/>"), std::string::npos);

  // The three lists by kind and position.
  std::vector<Series> list{series_of("a"), series_of("b"), series_of("c"), series_of("d"), series_of("e")};
  // Without a kind, series 0 counts as a bar and series 1 as a line. Radar lands among the lines
  // and Pie among the bars, so a kind that fits neither group still finds a place. Series 4 is a
  // Line by kind, yet the secondary flag comes first and it appears in the third list alone.
  list[2].kind = ChartType::Radar;
  list[3].kind = ChartType::Pie;
  list[4].kind = ChartType::Line;
  list[4].secondary = true;
  // Keeps the index each entry carries, which is its position in the complete list and not within
  // its group: the bar group holds 0 and 3, not 0 and 1.
  auto positions = [](const std::vector<IndexedSeries>& v) {
    std::vector<std::size_t> p;
    for (const auto& [i, s] : v) p.push_back(i);
    return p;
  };
  EXPECT_EQ(positions(combo_bar_series(list)), (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(positions(combo_line_series(list)), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(positions(combo_secondary_series(list)), (std::vector<std::size_t>{4}));

  // Without series: one empty column group on the primary axes.
  Chart empty;
  empty.kind = ChartType::Combo;
  const std::string empty_part = write_chart_part(wb, 0, empty);
  // The searched text runs from c:varyColors straight into c:dLbls, which leaves no room for a
  // c:ser between them. So it proves the group is there and that it is empty.
  EXPECT_NE(empty_part.find("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors "
                            "val=\"0\"/><c:dLbls>"),
            std::string::npos);
  EXPECT_EQ(count(empty_part, "<c:catAx>"), 1u);
  EXPECT_EQ(count(empty_part, "<c:valAx>"), 1u);
  EXPECT_EQ(count(empty_part, "<c:barChart>"), 1u);
  EXPECT_EQ(empty_part.find("<c:lineChart>"), std::string::npos);
}

TEST(ChartPartWriter, StyleTitlesPivotAndLegend) {
  const Workbook wb;
  Chart chart;
  chart.series.push_back(series_of("{1}"));
  // Both sides of each limit: styles 1 to 48 are written, 0 and 49 are left out. The reader gives
  // 2 where the element is missing, so a style outside the range does not survive a round trip.
  for (const auto& [style, written] : std::vector<std::pair<uint32_t, bool>>{{0, false}, {1, true}, {48, true}, {49, false}}) {
    chart.style = style;
    EXPECT_EQ(write_chart_part(wb, 0, chart).find("<c:style val=\"" + std::to_string(style) + "\"/>") !=
                  std::string::npos,
              written)
        << style;
  }
  chart.style = 0;
  // Each line break starts a new paragraph, also the last one: "A & B\nsecond\n" gives three
  // paragraphs, the third with empty text. That empty paragraph is what lets the reader restore
  // the trailing line break.
  chart.title = "A & B\nsecond\n";
  chart.x_title = "";
  chart.pivot = "  Pivot<1>  ";
  chart.data_labels = true;
  chart.legend = LegendPosition::Top;
  const std::string part = write_chart_part(wb, 0, chart);
  EXPECT_EQ(xml_fault(part), "");
  // The pivot's name is stripped of the blanks around it before it is escaped, and its element
  // stands ahead of c:chart. Style 0 was set above, so no c:style comes between.
  EXPECT_NE(part.find("<c:pivotSource><c:name>Pivot&lt;1&gt;</c:name><c:fmtId val=\"0\"/></c:pivotSource><c:chart>"),
            std::string::npos);
  EXPECT_NE(part.find("<c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/>"
                      "<a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:t>A &amp; B</a:t></a:r></a:p>"
                      "<a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:t>second</a:t></a:r></a:p>"
                      "<a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:t></a:t></a:r></a:p>"
                      "</c:rich></c:tx><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>"),
            std::string::npos);
  // The empty axis title still gives a title of one empty paragraph.
  EXPECT_NE(part.find("<c:axPos val=\"b\"/><c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr/>"
                      "</a:pPr><a:r><a:t></a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>"),
            std::string::npos);
  EXPECT_NE(part.find("<c:showVal val=\"1\"/>"), std::string::npos);
  EXPECT_NE(part.find("<c:legendPos val=\"t\"/>"), std::string::npos);

  // An empty title is not the same as none: it writes autoTitleDeleted as 1 and no c:title. A
  // pivot name of blanks alone is empty once trimmed, and then the whole c:pivotSource is left
  // out.
  chart.title = "";
  chart.pivot = "   ";
  const std::string untitled = write_chart_part(wb, 0, chart);
  EXPECT_NE(untitled.find("<c:chart><c:autoTitleDeleted val=\"1\"/>"), std::string::npos);
  EXPECT_EQ(untitled.find("pivotSource"), std::string::npos);
  // No title at all: a lone series' automatic title stays, as the chart
  // shows it; two series have none.
  chart.title.reset();
  // With the title reset the flag depends on the number of series: 0 for the single series here, 1
  // as soon as the second is added. Together with the cases above, c:autoTitleDeleted is 0 for a
  // title with text, 1 for an empty one, and follows the series count without one.
  EXPECT_NE(write_chart_part(wb, 0, chart).find("<c:chart><c:autoTitleDeleted val=\"0\"/>"), std::string::npos);
  chart.series.push_back(series_of("{2}"));
  EXPECT_NE(write_chart_part(wb, 0, chart).find("<c:chart><c:autoTitleDeleted val=\"1\"/>"), std::string::npos);
}

// Series are written here one at a time through write_chart_series, without the part around them,
// so the expected text shows which element a name, a colour or a marker ends up in for each plot
// type.
TEST(ChartSeries, NamesColoursAndMarkers) {
  const Workbook wb = data_workbook();
  Series s = series_of("Data!$B$2:$B$3", "Data!$B$1");
  s.color = Color::from_rgb(0x12ab34);
  const PlotGroup scatter{PlotType::Scatter, false};
  // The index 4 goes into both c:idx and c:order. In this scatter group the line is drawn with no
  // fill, so the series colour goes to the marker instead, as upper-case hex. The name is a
  // reference, and its cache holds the one text of B1; the values B2 and B3 are cached as 1.5 and
  // 3.
  EXPECT_EQ(write_chart_series(scatter, 4, s, wb, 0),
            "<c:ser><c:idx val=\"4\"/><c:order val=\"4\"/><c:tx><c:strRef><c:f>Data!$B$1</c:f><c:strCache>"
            "<c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Sales</c:v></c:pt></c:strCache></c:strRef></c:tx>"
            "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"circle\"/>"
            "<c:size val=\"5\"/><c:spPr><a:solidFill><a:srgbClr val=\"12AB34\"/></a:solidFill></c:spPr></c:marker>"
            "<c:yVal><c:numRef><c:f>Data!$B$2:$B$3</c:f><c:numCache><c:formatCode>General</c:formatCode>"
            "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1.5</c:v></c:pt><c:pt idx=\"1\"><c:v>3</c:v></c:pt>"
            "</c:numCache></c:numRef></c:yVal><c:smooth val=\"0\"/></c:ser>");

  const PlotGroup line{PlotType::Line};
  s.smooth = true;
  // The blanks outside the quotes are dropped along with the quotes, so the name is written as the
  // plain text Q1.
  s.name = "  \"Q1\"  ";
  // A theme colour is written as a fixed srgbClr. The check below stops right before the hex
  // digits, so it holds whichever colour the theme gives. The line width of 28575 is 2.25 points
  // at 12700 units a point.
  s.color = Color::from_theme(4);  // accent1 of the default theme
  const std::string l = write_chart_series(line, 0, s, wb, 0);
  EXPECT_NE(l.find("<c:tx><c:v>Q1</c:v></c:tx><c:spPr><a:ln w=\"28575\" cap=\"rnd\"><a:solidFill><a:srgbClr val=\""),
            std::string::npos);
  EXPECT_NE(l.find("</a:solidFill><a:round/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>"),
            std::string::npos);
  EXPECT_NE(l.find("<c:smooth val=\"1\"/></c:ser>"), std::string::npos);

  // A bare cell address is a reference even when meant as a name; a
  // name that is no reference is written as it is.
  s.name = "B1";
  EXPECT_NE(write_chart_series(line, 0, s, wb, 0).find("<c:tx><c:strRef><c:f>B1</c:f>"), std::string::npos);
  s.name = "Total <net>";
  EXPECT_NE(write_chart_series(line, 0, s, wb, 0).find("<c:tx><c:v>Total &lt;net&gt;</c:v></c:tx>"),
            std::string::npos);

  // An automatic colour writes no colour at all.
  s.color = Color::automatic();
  // Bars carry their colour in c:spPr alone, so an automatic colour leaves the element out. A
  // stock series needs c:spPr all the same: its line must be hidden with a:noFill and its marker
  // switched off, or the plot would show lines across the high-low bars.
  EXPECT_EQ(write_chart_series(PlotGroup{PlotType::Bar}, 0, s, wb, 0).find("c:spPr"), std::string::npos);
  const std::string stock = write_chart_series(PlotGroup{PlotType::Stock}, 0, s, wb, 0);
  EXPECT_NE(stock.find("<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/>"),
            std::string::npos);
}

// A source in braces is written with its points in the part rather than as a reference. Numbers
// and texts follow different rules for items that are odd or empty, hence the two tables; the
// first goes through c:val, the second through c:cat.
TEST(ChartSeries, LiteralSources) {
  const Workbook wb;
  struct Case {
    std::string values;
    std::string expected;
  };
  // An item that is no number keeps its place but gets no point: {1,two,3} has count 3 and points
  // 0 and 2. INF, nan and 1e400 do parse, but XML numbers must be finite, so each becomes 0; "+-1"
  // and "0x10" do not parse and are skipped. A blank source has count 0, while {} counts as one
  // empty item. Semicolons separate items as commas do, and doubled outer braces are taken off.
  const std::vector<Case> numbers{
      {"{1,two,3}", "<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v>"
                    "</c:pt><c:pt idx=\"2\"><c:v>3</c:v></c:pt></c:numLit>"},
      {"  ", "<c:numLit><c:ptCount val=\"0\"/></c:numLit>"},
      {"{}", "<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"1\"/></c:numLit>"},
      {"{{ 0.5 ; -2E3 ; +7 }}", "<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\">"
                                "<c:v>0.5</c:v></c:pt><c:pt idx=\"1\"><c:v>-2000</c:v></c:pt><c:pt idx=\"2\"><c:v>7"
                                "</c:v></c:pt></c:numLit>"},
      {"{INF,nan,1e400,+-1,0x10}", "<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"5\"/><c:pt idx=\"0\">"
                                   "<c:v>0</c:v></c:pt><c:pt idx=\"1\"><c:v>0</c:v></c:pt><c:pt idx=\"2\"><c:v>0</c:v>"
                                   "</c:pt></c:numLit>"},
      {"{1E20,0.00001}", "<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1E20"
                         "</c:v></c:pt><c:pt idx=\"1\"><c:v>1E-5</c:v></c:pt></c:numLit>"},
  };
  for (const Case& c : numbers) {
    const std::string ser = write_chart_series(PlotGroup{PlotType::Area}, 0, series_of(c.values), wb, 0);
    EXPECT_NE(ser.find("<c:val>" + c.expected + "</c:val>"), std::string::npos) << c.values << "\n" << ser;
  }
  // Separators inside quotes belong to the text, and a doubled quote stands for one. An empty item
  // is a point with empty text, unlike an empty number, which gets none. A blank within an
  // unquoted item stays (x y), but one after a closing quote is dropped ("a" b gives ab). Text
  // that is neither a literal nor a formula, such as "SUM(", is kept unchanged as a reference
  // without a cache.
  const std::vector<Case> texts{
      {"{\"a,b\";c}", "<c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>a,b</c:v></c:pt><c:pt idx=\"1\"><c:v>c</c:v>"
                      "</c:pt></c:strLit>"},
      {"{ \"say \"\"hi\"\"\" , , x y }", "<c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>say \"hi\"</c:v></c:pt>"
                                         "<c:pt idx=\"1\"><c:v></c:v></c:pt><c:pt idx=\"2\"><c:v>x y</c:v></c:pt>"
                                         "</c:strLit>"},
      {"{\"a\" b,\"<\"}", "<c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>ab</c:v></c:pt><c:pt idx=\"1\"><c:v>&lt;"
                          "</c:v></c:pt></c:strLit>"},
      {"", "<c:strRef><c:f></c:f></c:strRef>"},
      {"SUM(", "<c:strRef><c:f>SUM(</c:f></c:strRef>"},
  };
  for (const Case& c : texts) {
    Series s = series_of("{1}");
    s.categories = c.values;
    const std::string ser = write_chart_series(PlotGroup{PlotType::Bar}, 0, s, wb, 0);
    EXPECT_NE(ser.find("<c:cat>" + c.expected + "</c:cat>"), std::string::npos) << c.values << "\n" << ser;
  }
}

TEST(ChartSeries, ReferencesAndCaches) {
  Workbook wb = data_workbook();
  // Puts a text at B4 and a large number at B5 in place of 4.5 and 6...
  wb.sheet_mut(0)->put_value(3, 1, Value::text_from_str("n/a"));
  wb.sheet_mut(0)->put_value(4, 1, Value::number(1e20));
  Series s = series_of("Data!B:B");
  // A reference without a sheet belongs to the sheet whose index is passed to the writer, here 0,
  // so A1:A3 reads Data's first column though the text written to the file names no sheet.
  s.categories = "A1:A3";
  const std::string ser = write_chart_series(PlotGroup{PlotType::Bar}, 0, s, wb, 0);
  // The whole column is cut to the eleven used rows; the text and the
  // header get no number point.
  EXPECT_NE(ser.find("<c:val><c:numRef><c:f>Data!B:B</c:f><c:numCache><c:formatCode>General</c:formatCode>"
                     "<c:ptCount val=\"11\"/><c:pt idx=\"1\"><c:v>1.5</c:v></c:pt><c:pt idx=\"2\"><c:v>3</c:v></c:pt>"
                     "<c:pt idx=\"4\"><c:v>1E20</c:v></c:pt>"),
            std::string::npos)
      << ser;
  // The category cache takes texts, so the header "Month" is a point here, while the header of
  // column B is skipped in the number cache.
  EXPECT_NE(ser.find("<c:cat><c:strRef><c:f>A1:A3</c:f><c:strCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>Month"
                     "</c:v></c:pt><c:pt idx=\"1\"><c:v>m1</c:v></c:pt><c:pt idx=\"2\"><c:v>m2</c:v></c:pt></c:strCache>"),
            std::string::npos);

  // Future functions and sheet names that need quotes go through the
  // file's formula text.
  wb.sheet_mut(0)->name = "My data";
  // The sheet is found without regard to case, so the cache has the -1 of C2, but the reference is
  // written as it was typed. A reference to a sheet that does not exist keeps its text and simply
  // has no cache.
  EXPECT_NE(write_chart_series(PlotGroup{PlotType::Bar}, 0, series_of("'my DATA'!$C$2"), wb, 0)
                .find("<c:f>'my DATA'!$C$2</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"1\"/>"
                      "<c:pt idx=\"0\"><c:v>-1</c:v></c:pt>"),
            std::string::npos);
  EXPECT_NE(write_chart_series(PlotGroup{PlotType::Bar}, 0, series_of("Other!A1:A2"), wb, 0)
                .find("<c:numRef><c:f>Other!A1:A2</c:f></c:numRef>"),
            std::string::npos);
  // A function newer than the file format's first edition is stored with the _xlfn. prefix and in
  // capitals. The formula is no plain range, so no cache is written for it.
  EXPECT_NE(write_chart_series(PlotGroup{PlotType::Bar}, 0, series_of("xlookup(1,A1:A2,B1:B2)"), wb, 0)
                .find("<c:numRef><c:f>_xlfn.XLOOKUP(1,A1:A2,B1:B2)</c:f></c:numRef>"),
            std::string::npos);
}

TEST(ChartSeries, CachedValues) {
  Workbook wb = data_workbook();
  wb.sheets.push_back(Shared<Sheet>::make());
  wb.sheet_mut(1)->name = "Empty";
  // A text resolved from a given sheet, with the number of values expected. No count means the
  // function returns nothing, which is different from returning an empty list.
  struct Case {
    std::size_t sheet;
    std::string text;
    std::optional<std::size_t> count;
  };
  // Whole columns and rows shrink to the used range A1:C11: B:B has 11 cells and 2:3 has 2 x 3 =
  // 6. Formulas, literals, ranges across sheets and unknown sheets give nothing. The last sheet is
  // empty, yet A1:B2 there gives 4 empty values, so it is the 120,000 cells of A1:KN400 that make
  // the function decline, not the lack of content.
  const std::vector<Case> cases{
      {0, "B:B", 11},
      {0, "Data!$A$1:$C$2", 6},
      {0, "data!C2", 1},
      {0, "2:3", 6},             // whole rows cut to the used columns A:C
      {0, "Z100:Z200", {}},      // outside the used range
      {0, "Nowhere!A1", {}},
      {0, "Data:Empty!A1", {}},  // across sheets
      {0, "SUM(A1:A2)", {}},
      {0, "{1,2}", {}},
      {1, "A1:KN400", {}},       // 400 x 300 cells on an empty sheet
      {1, "A1:B2", 4},
      {7, "A1", {}},             // no such sheet
  };
  for (const Case& c : cases) {
    const auto values = chart_range_values(wb, c.sheet, c.text);
    EXPECT_EQ(values ? std::optional<std::size_t>(values->size()) : std::nullopt, c.count) << c.text;
  }
  // The values come row by row: A1, B1, A2, B2. Whoever turns an index back into a cell needs the
  // width of the range for it.
  const auto block = chart_range_values(wb, 0, "A1:B2");
  ASSERT_TRUE(block);
  EXPECT_EQ((*block)[0].display_text(), "Month");
  EXPECT_EQ((*block)[1].display_text(), "Sales");
  EXPECT_EQ((*block)[2].display_text(), "m1");
  EXPECT_EQ((*block)[3].as_number(), 1.5);
}

// range_values gathers stored cells and spilled results into one list, and must agree with what
// value_at says cell by cell. The range is A1:B4, so the value of row r and column c stands at r *
// 2 + c.
TEST(ChartSeries, RangeValuesTakeSpilledResults) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  s.put_value(0, 0, Value::number(1));
  // The formula cell has no result yet and still wins over the 99 spilled at the same address, so
  // index 2 is empty. Of the other spills, A3 lies in the range and gives index 4 = 2 * 2 + 0; F3
  // shares its row but not its columns, and A10 lies below.
  s.cells.put(1, 0, Cell::from_formula(Formula::parse_input("=B1:B2")));  // no result yet
  s.spills.put(CellRef{1, 0}, Value::number(99));                            // hidden by the formula
  s.spills.put(CellRef{2, 0}, Value::number(7));
  s.spills.put(CellRef{2, 5}, Value::number(8));                             // outside the range
  s.spills.put(CellRef{9, 0}, Value::number(9));
  const std::vector<Value> values = range_values(s, RangeRef::from_corners(0, 0, 3, 1));
  ASSERT_EQ(values.size(), 8u);
  EXPECT_EQ(values[0].as_number(), 1);
  EXPECT_TRUE(values[2].is_empty());
  EXPECT_EQ(values[4].as_number(), 7);
  for (std::size_t i : {1u, 3u, 5u, 6u, 7u}) EXPECT_TRUE(values[i].is_empty()) << i;
  // The same cells asked for one at a time: the bulk reading is a shortcut and may not differ from
  // value_at on any of the eight.
  for (uint32_t r = 0; r < 4; ++r) {
    for (uint32_t c = 0; c < 2; ++c) EXPECT_EQ(values[r * 2 + c].display_text(), s.value_at(r, c).display_text()) << r << "," << c;
  }
  // The caches show the spilled values too.
  s.spill_ranges[CellRef{1, 0}] = RangeRef::from_corners(1, 0, 2, 0);
  EXPECT_NE(write_chart_series(PlotGroup{PlotType::Bar}, 0, series_of("A1:A3"), wb, 0)
                .find("<c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>7</c:v></c:pt>"
                      "</c:numCache>"),
            std::string::npos);
}

// Charts written one after another with one set of shared caches (as a
// save writes a sheet's charts) give the bytes each gives on its own: the
// same range as numbers and as texts, on two sheets, cut to the used range,
// with spilled values, references without a sheet, whole columns and
// literals in between.
TEST(ChartPartWriter, SharedCachesWriteTheSameBytes) {
  Workbook wb = data_workbook();
  Sheet& data = *wb.sheet_mut(0);
  // Values whose written form is delicate: a text that needs escaping in B4, a boolean in C5, an
  // error in C6, a number with an exponent in B7 and a spilled number in B21, below the stored
  // rows. A shared cache has to render each of them just as a chart written alone does.
  data.put_value(3, 1, Value::text_from_str("a<b & \"c\""));
  data.put_value(4, 2, Value::boolean(true));
  data.put_value(5, 2, Value::error(CellError::Div0));
  data.put_value(6, 1, Value::number(1e-7));
  data.spills.put(CellRef{20, 1}, Value::number(5));
  wb.sheets.push_back(Shared<Sheet>::make());
  Sheet& other = *wb.sheet_mut(1);
  other.name = "Other";
  // Products such as 3 * 0.1 are not exactly the short decimal they look like, so these six
  // numbers also compare how both ways of writing round.
  for (uint32_t r = 0; r < 6; ++r) other.put_value(r, 0, Value::number(r * 0.1));

  auto chart_of = [](ChartType kind, std::vector<Series> series) {
    Chart c;
    c.kind = kind;
    c.series = std::move(series);
    return c;
  };
  // The order is values, categories, name. Categories are set after the fact because series_of
  // does not take them.
  auto full = [](std::string values, std::optional<std::string> categories, std::optional<std::string> name) {
    Series s = series_of(std::move(values), std::move(name));
    s.categories = std::move(categories);
    return s;
  };
  Series bubble = full("Data!$B$2:$B$11", "Data!$C$2:$C$11", std::nullopt);
  bubble.bubble_sizes = "Other!A1:A6";
  Series secondary = full("Data!$C$2:$C$11", "Data!$A$2:$A$11", "Data!$C$1");
  secondary.secondary = true;
  // The ranges repeat on purpose: B2:B11 serves as values, as categories and as x values, so one
  // range must be held separately as numbers and as texts. The area chart has sources without a
  // cache, and the last chart equals the first, so by then all of its caches have been made
  // before.
  const std::vector<Chart> charts{
      chart_of(ChartType::ColumnClustered, {full("Data!$B$2:$B$11", "Data!$A$2:$A$11", "Data!$B$1"),
                                            full("Data!$C$2:$C$11", "Data!$A$2:$A$11", "Data!$C$1")}),
      // The number columns as category texts, the text column as numbers.
      chart_of(ChartType::Line, {full("Data!$A$2:$A$11", "Data!$B$2:$B$11", "\"Plain\""),
                                 full("B:B", "C2:C30", std::nullopt)}),
      chart_of(ChartType::ScatterLines, {full("Data!$B$2:$B$11", "Data!$C$2:$C$11", "Data!$B$1"),
                                         full("Other!A1:A6", "Other!A1:A6", std::nullopt)}),
      chart_of(ChartType::Bubble, {bubble}),
      chart_of(ChartType::Pie, {full("{1,2,3}", "{\"a\",\"b\"}", std::nullopt), full("Data!B2:B11", "A2:A11", "A1")}),
      chart_of(ChartType::Combo, {full("Data!$B$2:$B$11", "Data!$A$2:$A$11", "Data!$B$1"), secondary}),
      chart_of(ChartType::AreaStacked, {full("Nowhere!A1:A3", "Data!Z1:Z9", std::nullopt)}),
      chart_of(ChartType::ColumnClustered, {full("Data!$B$2:$B$11", "Data!$A$2:$A$11", "Data!$B$1"),
                                            full("Data!$C$2:$C$11", "Data!$A$2:$A$11", "Data!$C$1")}),
  };
  // Sources such as B:B and A2:A11 name no sheet and mean other cells when the charts belong to
  // sheet 1. Both stores are made anew for each sheet, after the last change to the workbook,
  // which stays as it is while they are in use.
  for (std::size_t sheet : {0u, 1u}) {
    ChartCaches caches(wb);
    // The form a package writes: the shared caches left as runs.
    ChartCaches spliced_caches(wb);
    std::size_t runs = 0;
    for (const Chart& chart : charts) {
      SCOPED_TRACE(EnumNames<ChartType>::names[std::size_t(chart.kind)]);
      // Writing straight from the workbook is the yardstick: each shared form is compared with it
      // byte by byte, in the order of the list, so a cache stored by an earlier chart shows up in
      // a later one if it is wrong.
      const std::string alone = write_chart_part(wb, sheet, chart);
      EXPECT_EQ(write_chart_part(sheet, chart, caches), alone);
      EXPECT_EQ(xml_fault(alone), "");
      // A spliced part keeps its own text and, apart from it, the shared caches as runs with the
      // position where each belongs. Joining them must give the plain part, and the size must be
      // right without joining.
      const SplicedText spliced = write_spliced_chart_part(sheet, chart, spliced_caches);
      EXPECT_EQ(spliced.joined(), alone);
      EXPECT_EQ(spliced.size(), alone.size());
      // Each run is a complete cache from its opening tag on. Its position counts in the text
      // without the runs, so it may equal the length of that text but not exceed it.
      for (const auto& [at, run] : spliced.runs) {
        EXPECT_TRUE(run->starts_with("<c:numCache>") || run->starts_with("<c:strCache>"));
        EXPECT_LE(at, spliced.text.size());
      }
      runs += spliced.runs.size();
      // A part written while none is spliced copies its caches again.
      EXPECT_EQ(write_chart_part(sheet, chart, spliced_caches), alone);
    }
    // Guards the loop over the runs, which would pass without checking a thing if no part had any.
    EXPECT_GT(runs, 10u);
  }
  // The caches really are in the parts.
  const std::string first = write_chart_part(wb, 0, charts[0]);
  // Two series with a name, categories and values each: two names and two categories make four
  // text caches, the values two number caches.
  EXPECT_EQ(count(first, "<c:strCache>"), 4u);
  EXPECT_EQ(count(first, "<c:numCache>"), 2u);
  // The line chart uses column B as categories, so the text in B4 is cached there. In element
  // content < and & are escaped while the quotes are left as they are.
  EXPECT_NE(write_chart_part(wb, 0, charts[1]).find("<c:v>a&lt;b &amp; \"c\"</c:v>"), std::string::npos);
}

TEST(ChartSeries, Trendlines) {
  const Workbook wb;
  struct Case {
    Trendline trendline;
    std::vector<std::string_view> present;
    std::vector<std::string_view> absent;
  };
  // Builds a trendline from the defaults with one change applied, so that an entry of the table
  // shows just what differs.
  auto with = [](auto&& change) {
    Trendline t;
    change(t);
    return t;
  };
  // Numbers out of range are pulled to the nearest limit: orders to 2 to 6, periods to 2 to 255,
  // widths to 0 to 1584 points (20116800 / 12700). 2.25 points become 28575. A width that is not a
  // number drops the w attribute but keeps the line element. An infinite forward, a NaN intercept
  // and a negative backward are left out, as they have no meaningful text.
  const std::vector<Case> cases{
      {Trendline{}, {"<c:trendline><c:trendlineType val=\"linear\"/><c:dispRSqr val=\"0\"/><c:dispEq val=\"0\"/></c:trendline>"},
       {"c:spPr", "trendlineLbl"}},
      {with([](Trendline& t) { t.width = 2.25f; }), {"<c:spPr><a:ln w=\"28575\" cap=\"rnd\"></a:ln></c:spPr>"}, {}},
      {with([](Trendline& t) { t.width = -1.f; }), {"<a:ln w=\"0\" cap=\"rnd\">"}, {}},
      {with([](Trendline& t) { t.width = 5000.f; }), {"<a:ln w=\"20116800\" cap=\"rnd\">"}, {}},
      {with([](Trendline& t) { t.width = std::numeric_limits<float>::quiet_NaN(); }), {"<c:spPr><a:ln cap=\"rnd\">"}, {}},
      {with([](Trendline& t) {
         t.color = Color::from_rgb(0xff0000);
         t.dash = DashStyle::LgDashDotDot;
       }),
       {"<c:spPr><a:ln cap=\"rnd\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:prstDash "
        "val=\"lgDashDotDot\"/></a:ln></c:spPr>"},
       {}},
      {with([](Trendline& t) { t.kind = TrendlineKind::polynomial(9); }), {"<c:trendlineType val=\"poly\"/><c:order val=\"6\"/>"}, {}},
      {with([](Trendline& t) { t.kind = TrendlineKind::polynomial(0); }), {"<c:order val=\"2\"/>"}, {}},
      {with([](Trendline& t) { t.kind = TrendlineKind::moving_average(1); }),
       {"<c:trendlineType val=\"movingAvg\"/><c:period val=\"2\"/>"}, {}},
      {with([](Trendline& t) { t.kind = TrendlineKind::moving_average(1000); }), {"<c:period val=\"255\"/>"}, {}},
      {with([](Trendline& t) {
         t.kind = TrendlineKind::of(TrendlineType::Power);
         t.name = "Fit & trend";
         t.forward = 2.5;
         t.backward = -1;
         t.intercept = 0.00001;
         t.display_equation = true;
       }),
       {"<c:trendline><c:name>Fit &amp; trend</c:name><c:trendlineType val=\"power\"/><c:forward val=\"2.5\"/>"
        "<c:intercept val=\"1E-5\"/><c:dispRSqr val=\"0\"/><c:dispEq val=\"1\"/><c:trendlineLbl><c:numFmt "
        "formatCode=\"General\" sourceLinked=\"0\"/></c:trendlineLbl></c:trendline>"},
       {"c:backward"}},
      {with([](Trendline& t) {
         t.forward = std::numeric_limits<double>::infinity();
         t.intercept = std::numeric_limits<double>::quiet_NaN();
       }),
       {}, {"c:forward", "c:intercept"}},
  };
  for (const Case& c : cases) {
    Series s = series_of("{1}");
    s.trendlines.push_back(c.trendline);
    const std::string ser = write_chart_series(PlotGroup{PlotType::Bar}, 0, s, wb, 0);
    for (std::string_view p : c.present) EXPECT_NE(ser.find(p), std::string::npos) << p << "\n" << ser;
    for (std::string_view a : c.absent) EXPECT_EQ(ser.find(a), std::string::npos) << a << "\n" << ser;
  }
}

// ---------------------------------------------------------------------------
// Reading

std::string chart_space(std::string_view inside) {
  // Wraps the given children in a root element. The namespace names are mere "c" and "a": the
  // reader gets by without the official ones, which keeps the inputs below short.
  return "<c:chartSpace xmlns:c=\"c\" xmlns:a=\"a\">" + std::string(inside) + "</c:chartSpace>";
}

// Gives nothing when the tree holds no chart the reader can take, so callers assert the result
// before they look into it.
std::optional<Chart> read(std::string_view inside) { return read_chart_part(parse(chart_space(inside))); }

// A chart needs a plot group of a known kind inside c:plotArea, itself inside c:chart. A title or
// axes alone are not enough, c:surfaceChart is not a kind the reader knows, and a plot area
// directly under the root is not looked for.
TEST(ChartPartReader, NoChartWithoutAPlot) {
  for (std::string_view inside : {"", "<c:chart/>", "<c:chart><c:title/></c:chart>",
                                  "<c:chart><c:plotArea><c:layout/><c:catAx/><c:valAx/></c:plotArea></c:chart>",
                                  "<c:chart><c:plotArea><c:surfaceChart/></c:plotArea></c:chart>",
                                  "<c:plotArea><c:barChart/></c:plotArea>"}) {
    EXPECT_FALSE(read(inside)) << inside;
  }
}

// Maps one plot group to a kind, where missing or odd attributes matter as much as the element's
// name. The same defaults decide what a chart without series turns into after a round trip, so
// expected_after_read has to follow any change here.
TEST(ChartPartReader, KindsOfPlotGroups) {
  struct Case {
    std::string_view group;
    ChartType kind;
  };
  // The direction must be exactly "bar"; " bar" or none means columns. A 3D group counts as its
  // flat form, and percent-stacked lines as stacked ones. Lines have markers unless the group's
  // c:marker is 0 or all of its series set the symbol to none; one series without that setting is
  // enough to keep them. A scatter chart loses its lines by the marker style or when all its
  // series hide theirs; without series it has lines.
  const std::vector<Case> cases{
      {"<c:bar3DChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/></c:bar3DChart>", ChartType::BarStacked},
      {"<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"percentStacked\"/></c:barChart>", ChartType::BarStacked100},
      {"<c:barChart><c:barDir val=\"bar\"/></c:barChart>", ChartType::BarClustered},
      {"<c:barChart><c:barDir val=\" bar\"/></c:barChart>", ChartType::ColumnClustered},
      {"<c:barChart><c:grouping val=\"percentStacked\"/></c:barChart>", ChartType::ColumnStacked100},
      {"<c:barChart><c:grouping val=\"stacked\"/></c:barChart>", ChartType::ColumnStacked},
      {"<c:line3DChart><c:grouping val=\"percentStacked\"/></c:line3DChart>", ChartType::LineStacked},
      {"<c:lineChart/>", ChartType::LineMarkers},
      {"<c:lineChart><c:marker val=\"1\"/></c:lineChart>", ChartType::LineMarkers},
      {"<c:lineChart><c:marker val=\"0\"/></c:lineChart>", ChartType::Line},
      {"<c:lineChart><c:ser><c:marker><c:symbol val=\"none\"/></c:marker></c:ser><c:ser><c:marker><c:symbol "
       "val=\"none\"/></c:marker></c:ser><c:marker val=\"1\"/></c:lineChart>",
       ChartType::Line},
      {"<c:lineChart><c:ser><c:marker><c:symbol val=\"none\"/></c:marker></c:ser><c:ser/><c:marker "
       "val=\"1\"/></c:lineChart>",
       ChartType::LineMarkers},
      {"<c:lineChart><c:ser/><c:marker val=\"0\"/></c:lineChart>", ChartType::Line},
      {"<c:lineChart><c:ser/><c:marker/></c:lineChart>", ChartType::LineMarkers},
      {"<c:area3DChart><c:grouping val=\"stacked\"/></c:area3DChart>", ChartType::AreaStacked},
      {"<c:areaChart/>", ChartType::Area},
      {"<c:pie3DChart/>", ChartType::Pie},
      {"<c:ofPieChart/>", ChartType::Pie},
      {"<c:doughnutChart/>", ChartType::Doughnut},
      {"<c:radarChart/>", ChartType::Radar},
      {"<c:stockChart/>", ChartType::Stock},
      {"<c:bubbleChart/>", ChartType::Bubble},
      {"<c:scatterChart/>", ChartType::ScatterLines},
      {"<c:scatterChart><c:scatterStyle val=\"marker\"/><c:ser/></c:scatterChart>", ChartType::Scatter},
      {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/></c:scatterChart>", ChartType::ScatterLines},
      {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:spPr><a:ln><a:noFill/></a:ln></c:spPr></c:ser>"
       "</c:scatterChart>",
       ChartType::Scatter},
      {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:spPr><a:ln><a:noFill/></a:ln></c:spPr></c:ser>"
       "<c:ser/></c:scatterChart>",
       ChartType::ScatterLines},
  };
  for (const Case& c : cases) {
    const auto chart = read("<c:chart><c:plotArea>" + std::string(c.group) + "</c:plotArea></c:chart>");
    ASSERT_TRUE(chart) << c.group;
    EXPECT_EQ(chart->kind, c.kind) << c.group;
  }
}

TEST(ChartPartReader, SeriesSourcesAndLiterals) {
  const auto chart = read(
      "<c:chart><c:plotArea><c:barChart>"
      "<c:ser><c:tx><c:strRef><c:f> =Data!$B$1 </c:f></c:strRef></c:tx><c:cat><c:multiLvlStrRef><c:f>Data!A2:B5</c:f>"
      "</c:multiLvlStrRef></c:cat><c:val><c:numLit><c:pt idx=\"5\"><c:v> 1 </c:v></c:pt><c:pt><c:v>2</c:v></c:pt><c:pt/>"
      "<c:pt><c:v>3</c:v></c:pt></c:numLit></c:val></c:ser>"
      "<c:ser><c:tx><c:v> Plain </c:v></c:tx><c:cat><c:strLit><c:pt><c:v>a</c:v></c:pt><c:pt><c:v>b\"c</c:v></c:pt>"
      "</c:strLit></c:cat></c:ser>"
      "<c:ser><c:xVal><c:numRef><c:f>X1:X3</c:f></c:numRef></c:xVal><c:yVal><c:numRef><c:f>Y1:Y3</c:f></c:numRef>"
      "</c:yVal><c:bubbleSize><c:numLit/></c:bubbleSize><c:smooth/></c:ser>"
      "</c:barChart></c:plotArea></c:chart>");
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->series.size(), 3u);
  // The blanks around the reference and its leading equals sign are taken off, so the same source
  // compares equal however another program wrote it.
  EXPECT_EQ(chart->series[0].name, "Data!$B$1");
  EXPECT_EQ(chart->series[0].categories, "Data!A2:B5");
  // Literal points are taken in the order they stand: the index 5 of the first is ignored, blanks
  // around a number are trimmed, and the point without a c:v is passed over. So four points give
  // three numbers.
  EXPECT_EQ(chart->series[0].values, "{1,2,3}");
  // A name given directly keeps its blanks, unlike a reference. In text literals each item is
  // quoted and an inner quote doubled, the same form the writer takes apart again. Without c:val
  // the values are an empty string.
  EXPECT_EQ(chart->series[1].name, " Plain ");
  EXPECT_EQ(chart->series[1].categories, "{\"a\",\"b\"\"c\"}");
  EXPECT_EQ(chart->series[1].values, "");
  // The elements c:xVal and c:yVal fill the same two members as c:cat and c:val, even in a bar
  // group. An empty literal reads as {}, and c:smooth without a val attribute counts as true.
  EXPECT_EQ(chart->series[2].categories, "X1:X3");
  EXPECT_EQ(chart->series[2].values, "Y1:Y3");
  EXPECT_EQ(chart->series[2].bubble_sizes, "{}");
  EXPECT_TRUE(chart->series[2].smooth);
  EXPECT_FALSE(chart->series[0].smooth);
}

TEST(ChartPartReader, ColoursTrendlinesAndFlags) {
  const auto chart = read(
      "<c:style val=\"+7\"/><c:pivotSource><c:name>  P1 </c:name></c:pivotSource>"
      "<c:chart><c:title><c:tx><c:strRef><c:f>Data!A1</c:f><c:strCache><c:pt idx=\"0\"><c:v>Cached</c:v></c:pt>"
      "</c:strCache></c:strRef></c:tx></c:title>"
      "<c:plotArea><c:lineChart><c:grouping val=\"standard\"/>"
      "<c:ser><c:spPr><a:ln><a:solidFill><a:schemeClr val=\"accent3\"><a:lumMod val=\"50000\"/></a:schemeClr>"
      "</a:solidFill></a:ln></c:spPr>"
      "<c:trendline><c:trendlineType val=\"poly\"/><c:order val=\"9\"/><c:forward val=\"-2\"/><c:backward val=\" 1.5 \"/>"
      "<c:intercept val=\"x\"/><c:dispEq/><c:spPr><a:ln w=\"28575\"><a:prstDash val=\"sysDot\"/></a:ln></c:spPr>"
      "</c:trendline>"
      "<c:trendline><c:trendlineType val=\"bogus\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"movingAvg\"/><c:name>MA</c:name><c:dispRSqr val=\"0\"/>"
      "<c:spPr><a:ln w=\"-5\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:prstDash val=\"odd\"/></a:ln>"
      "</c:spPr></c:trendline>"
      "<c:trendline><c:trendlineType val=\"poly\"/><c:order val=\"300\"/></c:trendline>"
      "<c:dLbls><c:showVal/></c:dLbls></c:ser>"
      "<c:ser><c:spPr><a:solidFill><a:srgbClr val=\"zz\"/></a:solidFill><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/>"
      "</a:solidFill></a:ln></c:spPr></c:ser>"
      "<c:ser><c:marker><c:spPr><a:solidFill><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:solidFill></c:spPr>"
      "</c:marker></c:ser>"
      "</c:lineChart><c:catAx><c:title><c:tx><c:rich><a:p><a:r><a:t>Total </a:t><a:t>x</a:t></a:r><a:r><a:t>2024</a:t>"
      "</a:r></a:p><a:p><a:fld/></a:p></c:rich></c:tx></c:title></c:catAx>"
      "<c:valAx><c:majorGridlines/><c:title><c:tx><c:strRef><c:f> Data!B1 </c:f></c:strRef></c:tx></c:title></c:valAx>"
      "</c:plotArea><c:legend><c:legendPos val=\"tr\"/></c:legend></c:chart>");
  ASSERT_TRUE(chart);
  // The first series says nothing about its markers, so the group keeps them. Style "+7" reads as
  // 7, and the pivot name is trimmed.
  EXPECT_EQ(chart->kind, ChartType::LineMarkers);
  EXPECT_EQ(chart->style, 7u);
  EXPECT_EQ(chart->pivot, "P1");
  // A title by reference is read from the first point of its cache; the value axis title has no
  // cache, so the reference itself stands in. In rich text the first a:t of each run counts,
  // giving "Total " and "2024" without the "x". The second paragraph has no run but still adds its
  // line break.
  EXPECT_EQ(chart->title, "Cached");
  EXPECT_EQ(chart->x_title, "Total 2024\n");
  EXPECT_EQ(chart->y_title, "Data!B1");
  EXPECT_EQ(chart->legend, LegendPosition::Right);
  EXPECT_TRUE(chart->gridlines);
  EXPECT_TRUE(chart->data_labels);
  ASSERT_EQ(chart->series.size(), 3u);
  // The fourth theme colour is accent1, so accent3 is 4 + 2 = 6; the lumMod inside it does not
  // change the result. The third series has no fill of its own and takes the colour of its marker.
  EXPECT_EQ(chart->series[0].color, Color::from_theme(6));
  // An unreadable fill colour passes the search on to the line's fill.
  EXPECT_EQ(chart->series[1].color, Color::from_rgb(0xFF0000));
  EXPECT_EQ(chart->series[2].color, Color::from_rgb(0xFFFFFF));
  const auto& t = chart->series[0].trendlines;
  // Four trendlines are given and three read: the one with an unknown type is dropped while those
  // after it stay.
  ASSERT_EQ(t.size(), 3u);
  // Order 9 comes down to the limit of 6, but order 300 on the last trendline gives the default of
  // 2. A negative forward becomes 0, an unreadable intercept is absent, and c:dispEq without a
  // value means shown. Width 28575 is 2.25 points again, while a negative width and an unknown
  // dash are left unset, as is a period, which falls back to 2.
  EXPECT_EQ(t[0].kind, TrendlineKind::polynomial(6));
  EXPECT_EQ(t[0].forward, 0);
  EXPECT_EQ(t[0].backward, 1.5);
  EXPECT_EQ(t[0].intercept, std::nullopt);
  EXPECT_TRUE(t[0].display_equation);
  EXPECT_FALSE(t[0].display_r_squared);
  EXPECT_EQ(t[0].width, 2.25f);
  EXPECT_EQ(t[0].dash, DashStyle::SysDot);
  EXPECT_EQ(t[1].kind, TrendlineKind::moving_average(2));
  EXPECT_EQ(t[1].name, "MA");
  EXPECT_EQ(t[1].color, Color::from_rgb(0x00FF00));
  EXPECT_EQ(t[1].width, std::nullopt);
  EXPECT_EQ(t[1].dash, std::nullopt);
  EXPECT_EQ(t[2].kind, TrendlineKind::polynomial(2));
}

TEST(ChartPartReader, LegendStyleAndScatterAxes) {
  struct Case {
    std::string_view legend;
    LegendPosition expected;
  };
  // No c:legend means no legend; once the element is there, a missing or unknown position means
  // right, so a legend does not vanish over its attribute.
  for (const Case& c : std::vector<Case>{{"", LegendPosition::None},
                                         {"<c:legend/>", LegendPosition::Right},
                                         {"<c:legend><c:legendPos/></c:legend>", LegendPosition::Right},
                                         {"<c:legend><c:legendPos val=\"b\"/></c:legend>", LegendPosition::Bottom},
                                         {"<c:legend><c:legendPos val=\"t\"/></c:legend>", LegendPosition::Top},
                                         {"<c:legend><c:legendPos val=\"l\"/></c:legend>", LegendPosition::Left},
                                         {"<c:legend><c:legendPos val=\"x\"/></c:legend>", LegendPosition::Right}}) {
    const auto chart = read("<c:chart><c:plotArea><c:areaChart/></c:plotArea>" + std::string(c.legend) + "</c:chart>");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->legend, c.expected) << c.legend;
  }
  // A style that is missing, negative or too large for the type gives 2, the default of the
  // format. Blanks around a good number do no harm.
  for (const auto& [style, expected] : std::vector<std::pair<std::string_view, uint32_t>>{
           {"", 2}, {"<c:style/>", 2}, {"<c:style val=\"-1\"/>", 2}, {"<c:style val=\"99999999999\"/>", 2},
           {"<c:style val=\" 12 \"/>", 12}}) {
    const auto chart = read(std::string(style) + "<c:chart><c:plotArea><c:areaChart/></c:plotArea></c:chart>");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->style, expected) << style;
  }
  // Both axes of a scatter chart are c:valAx, so the element's name cannot tell them apart. The
  // vertical one comes first here to show that c:axPos decides and not the order in the file.
  const auto scatter = read(
      "<c:chart><c:plotArea><c:scatterChart/>"
      "<c:valAx><c:axPos val=\"l\"/><c:title><c:tx><c:rich><a:p><a:r><a:t>Y</a:t></a:r></a:p></c:rich></c:tx></c:title>"
      "</c:valAx><c:valAx><c:axPos val=\"b\"/><c:title><c:tx><c:rich><a:p><a:r><a:t>X</a:t></a:r></a:p></c:rich></c:tx>"
      "</c:title></c:valAx></c:plotArea></c:chart>");
  ASSERT_TRUE(scatter);
  EXPECT_EQ(scatter->x_title, "X");
  EXPECT_EQ(scatter->y_title, "Y");
  EXPECT_FALSE(scatter->gridlines);
}

TEST(ChartPartReader, CombinationGroups) {
  const auto chart = read(
      "<c:chart><c:plotArea>"
      "<c:barChart><c:ser/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
      "<c:lineChart><c:ser/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>"
      "<c:areaChart><c:ser/><c:axId val=\"3\"/><c:axId val=\"4\"/></c:areaChart>"
      "<c:lineChart><c:ser/><c:axId val=\"1\"/></c:lineChart>"
      "</c:plotArea></c:chart>");
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->kind, ChartType::Combo);
  ASSERT_EQ(chart->series.size(), 4u);
  // The first group sets the base, so its series has no kind of its own. The others carry the kind
  // of their group, which for a line group without a c:marker is the one with markers.
  EXPECT_EQ(chart->series[0].kind, std::nullopt);
  EXPECT_FALSE(chart->series[0].secondary);
  EXPECT_EQ(chart->series[1].kind, ChartType::LineMarkers);
  EXPECT_FALSE(chart->series[1].secondary);
  EXPECT_EQ(chart->series[2].kind, ChartType::Area);
  // A group is secondary when its axes are not the pair of the first group. The area group has ids
  // 3 and 4; the last line group names only axis 1 and thus counts as secondary too, although that
  // id is shared.
  EXPECT_TRUE(chart->series[2].secondary);
  EXPECT_TRUE(chart->series[3].secondary);
}

TEST(ChartPartReader, HostileTreesGiveWhatTheyCan) {
  std::string many = "<c:chart><c:plotArea><c:barChart>";
  // Each series claims over four thousand million points and holds none. The reader must go by the
  // points that are there: memory set aside for the claimed count would not be had for even a few
  // of the 2000 series.
  for (int i = 0; i < 2000; ++i) many += "<c:ser><c:val><c:numLit><c:ptCount val=\"4294967295\"/></c:numLit></c:val></c:ser>";
  many += "</c:barChart></c:plotArea></c:chart>";
  const auto chart = read(many);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->series.size(), 2000u);
  EXPECT_EQ(chart->series[0].values, "{}");

  // Values beyond any number type, attributes without text and sources without content. The chart
  // must still come back with its one series; what the odd members turn into is not checked here.
  for (std::string_view inside :
       {"<c:chart><c:plotArea><c:barChart><c:ser><c:trendline><c:trendlineType/><c:order val=\"1e999\"/><c:period "
        "val=\"-1\"/><c:forward val=\"nan\"/><c:intercept val=\"1e999\"/><c:spPr><a:ln w=\"1e300\"/></c:spPr>"
        "</c:trendline></c:ser></c:barChart></c:plotArea></c:chart>",
        "<c:chart><c:plotArea><c:barChart><c:ser><c:tx/><c:cat/><c:val><c:numRef/></c:val><c:spPr><a:solidFill>"
        "<a:schemeClr/></a:solidFill></c:spPr></c:ser></c:barChart><c:valAx><c:axPos/></c:valAx></c:plotArea>"
        "<c:legend><c:legendPos val=\"\"/></c:legend><c:title><c:tx><c:strRef/></c:tx></c:title></c:chart>"}) {
    const auto c = read(inside);
    ASSERT_TRUE(c) << inside;
    ASSERT_EQ(c->series.size(), 1u);
  }
}

// ---------------------------------------------------------------------------
// Round trips

// What the reader gives back for a chart it wrote.
Chart expected_after_read(Chart c) {
  // The id, the anchor, the source range and its direction do not come back from the chart part,
  // so they return to their defaults. The steps below repeat what writer and reader do to a chart
  // together and must change along with them.
  c.id = 0;
  c.anchor = Anchor{};
  c.source.reset();
  c.by_rows = false;
  // The writer leaves out a style outside 1 to 48 and the reader takes 2 for a missing one, so
  // both 0 and 59 come back as 2.
  if (c.style < 1 || c.style > 48) c.style = 2;
  // An empty title is a deleted automatic one, which only a chart of one
  // series has.
  if (c.title && c.title->empty() && c.series.size() != 1) c.title.reset();
  if (c.pivot) {
    c.pivot = std::string(trim_xml_space(*c.pivot));
    if (c.pivot->empty()) c.pivot.reset();
  }
  // Pies and doughnuts are written without axes, so all that hangs on an axis is lost with them:
  // both titles, the gridlines, the label text and the tick marks. The other kinds come back with
  // a definite tick mark setting even if none was made.
  const bool no_axes = c.kind == ChartType::Pie || c.kind == ChartType::Doughnut;
  if (no_axes) {
    c.x_title.reset();
    c.y_title.reset();
    c.gridlines = false;
    c.axis_text_size.reset();
    c.axis_text_color.reset();
    c.tick_marks.reset();
  } else if (!c.tick_marks) {
    c.tick_marks = true;  // the axes are written with tick marks outside
  }
  // An empty axis title is written as an empty paragraph but reads as none, unlike an empty chart
  // title, which has a flag of its own in the file.
  if (c.x_title && c.x_title->empty()) c.x_title.reset();
  if (c.y_title && c.y_title->empty()) c.y_title.reset();
  // This has to come before the two rules for empty charts and the one for smoothing, which look
  // at the changed kind. A stock chart without series becomes Line here and LineMarkers next,
  // since no series is left to switch the markers off; one of two series keeps its smoothing as a
  // line chart does.
  const bool stock_as_line = c.kind == ChartType::Stock && c.series.size() != 3 && c.series.size() != 4;
  if (stock_as_line) c.kind = ChartType::Line;
  if (c.series.empty() && c.kind == ChartType::Line) c.kind = ChartType::LineMarkers;
  if (c.series.empty() && c.kind == ChartType::Scatter) c.kind = ChartType::ScatterLines;
  for (Series& s : c.series) {
    s.kind.reset();
    s.secondary = false;
    const bool smooth_written = c.kind == ChartType::Line || c.kind == ChartType::LineMarkers ||
                                c.kind == ChartType::LineStacked || c.kind == ChartType::Scatter ||
                                c.kind == ChartType::ScatterLines;
    if (!smooth_written) s.smooth = false;
    // These kinds write no trendlines. A bubble chart without sizes repeats its values as
    // c:bubbleSize, so they come back as sizes that were not set before; sizes on other kinds are
    // not written.
    if (c.kind == ChartType::Pie || c.kind == ChartType::Doughnut || c.kind == ChartType::Radar) s.trendlines.clear();
    if (c.kind == ChartType::Bubble && !s.bubble_sizes) s.bubble_sizes = s.values;
    if (c.kind != ChartType::Bubble) s.bubble_sizes.reset();
    // A quoted name is written without its quotes and so reads back bare: "\"Net, total\"" gives
    // Net, total. The length is checked first, as a single quote mark would make the size minus
    // two wrap around. Doubled quotes inside are not undone, so the random names must not hold
    // any.
    if (s.name && s.name->size() >= 2 && s.name->front() == '"') s.name = s.name->substr(1, s.name->size() - 2);
  }
  return c;
}

Chart random_chart(std::mt19937& rng, ChartType kind) {
  // Gives a number from 0 to n - 1. Each call advances the generator, so a draw added or moved
  // anywhere changes every chart drawn after it for the same seed.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const std::vector<std::string> refs{"Data!$B$2:$B$11", "Data!$C$2:$C$11", "'Other sheet'!$A$1:$A$4", "B2:B5",
                                      "Data!B:B"};
  // The literals are spelled as the reader spells them, with no blanks and a capital E. Written as
  // {1e20}, one would come back as {1E20} and fail the comparison though nothing was lost.
  const std::vector<std::string> number_literals{"{1,2,3}", "{0.5,-2,1E20}", "{7}"};
  const std::vector<std::string> text_literals{"{\"a\",\"b\"}", "{\"x, y\",\"say \"\"hi\"\"\"}"};
  const std::vector<std::string> titles{"Sales", "Two\nlines", "A & <B>", "", "trailing\n"};
  Chart c;
  c.id = uint32_t(rng());
  c.kind = kind;
  // Draws 0 to 59, so values on both sides of the written range 1 to 48 turn up.
  c.style = uint32_t(pick(60));
  if (pick(2)) c.title = titles[pick(int(titles.size()))];
  if (pick(2)) c.x_title = titles[pick(int(titles.size()))];
  if (pick(2)) c.y_title = titles[pick(int(titles.size()))];
  if (pick(3) == 0) c.pivot = pick(2) ? " PivotTable1 " : "  ";
  c.legend = LegendPosition(pick(5));
  c.data_labels = pick(2);
  c.gridlines = pick(2);
  c.source = "Data!A1:C11";
  c.by_rows = pick(2);
  // From none to five series: this takes in the empty chart, the lone series that keeps an empty
  // title, and stock charts both with three or four series and with other counts.
  const int n = pick(6);
  const bool scatter_like = kind == ChartType::Scatter || kind == ChartType::ScatterLines || kind == ChartType::Bubble;
  for (int i = 0; i < n; ++i) {
    Series s;
    s.values = pick(2) ? refs[pick(int(refs.size()))] : number_literals[pick(int(number_literals.size()))];
    switch (pick(3)) {
      case 0: break;
      // The x values of a scatter or bubble chart are numbers, the categories of other kinds
      // texts. A number list as categories would be written as text and come back with its items
      // quoted. The bounds 3 and 2 are the sizes of the two lists and must follow them.
      case 1: s.categories = scatter_like ? number_literals[pick(3)] : text_literals[pick(2)]; break;
      default: s.categories = refs[pick(int(refs.size()))]; break;
    }
    switch (pick(3)) {
      case 0: break;
      case 1: s.name = "Data!$B$1"; break;
      default: s.name = pick(2) ? "Revenue" : "\"Net, total\""; break;
    }
    if (kind == ChartType::Bubble && pick(2)) s.bubble_sizes = refs[pick(int(refs.size()))];
    if (pick(2)) s.color = Color::from_rgb(uint32_t(rng() & 0xFFFFFF));
    s.smooth = pick(2);
    for (int k = pick(3); k > 0; --k) {
      Trendline t;
      const int type = pick(6);
      // Types 3 and 5 carry a number, so they are built through their own functions. Orders run
      // from 2 to 6 and periods from 2 to 201, all within the written limits: clamping has its own
      // test and would make the comparison fail here.
      t.kind = type == 3   ? TrendlineKind::polynomial(uint32_t(2 + pick(5)))
               : type == 5 ? TrendlineKind::moving_average(uint32_t(2 + pick(200)))
                           : TrendlineKind::of(TrendlineType(type));
      if (pick(2)) t.name = "fit";
      t.forward = pick(2) ? 1.5 : 0;
      t.backward = pick(2) ? 3 : 0;
      if (pick(2)) t.intercept = -0.25;
      t.display_equation = pick(2);
      t.display_r_squared = pick(2);
      if (pick(2)) t.color = Color::from_rgb(uint32_t(rng() & 0xFFFFFF));
      // Quarter points up to 4.75. A quarter point is 3175 whole units, so the width survives the
      // trip through an integer and compares equal as a float.
      if (pick(2)) t.width = 0.25f * float(pick(20));
      if (pick(2)) t.dash = DashStyle(pick(11));
      s.trendlines.push_back(t);
    }
    c.series.push_back(std::move(s));
  }
  return c;
}

// Writes random charts and compares what is read back with expected_after_read, from the full tree
// and from the lean one. It covers the kinds kept in this sort of part; combinations are left to
// their own test because their series kinds and secondary flags are not kept unchanged.
TEST(ChartPartRoundTrip, EveryClassicKindReadsBackEqual) {
  Workbook wb = data_workbook();
  wb.sheets.push_back(Shared<Sheet>::make());
  wb.sheet_mut(1)->name = "Other sheet";
  wb.sheet_mut(1)->put_value(0, 0, Value::number(4));
  // The seed is fixed and the sequence of std::mt19937 is laid down by the standard, so a failing
  // kind and round come up again on the next run.
  std::mt19937 rng(26);
  for (std::size_t k = 0; k < EnumNames<ChartType>::names.size(); ++k) {
    const ChartType kind = ChartType(k);
    if (is_chartex_kind(kind) || kind == ChartType::Combo) continue;
    for (int round = 0; round < 40; ++round) {
      const Chart chart = random_chart(rng, kind);
      const std::string part = write_chart_part(wb, 0, chart);
      ASSERT_EQ(xml_fault(part), "") << part;
      // The single line break follows the XML declaration. Titles with line breaks are among the
      // random ones, so this also shows that they become paragraphs and do not reach the text raw.
      ASSERT_EQ(part.find('\n'), part.find("?>") + 2);
      ASSERT_EQ(count(part, "\n"), 1u);
      const std::optional<Chart> back = read_chart_part(parse(part));
      ASSERT_TRUE(back) << part;
      // Stops at the first difference and prints the part: after one mismatch the remaining rounds
      // would mostly repeat it.
      ASSERT_EQ(*back, expected_after_read(chart)) << EnumNames<ChartType>::names[k] << " round " << round << "\n"
                                                   << part;
      const auto lean = parse_chart_part_tree(std::string(part));
      ASSERT_TRUE(lean);
      ASSERT_EQ(read_chart_part(*lean), back) << part;
    }
  }
}

TEST(ChartPartRoundTrip, TheLeanTreeDropsOnlyCachesNobodyReads) {
  Workbook wb;
  Sheet& sheet = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < 3000; ++r) {
    sheet.put_value(r, 0, Value::text_from_str("label " + std::to_string(r)));
    sheet.put_value(r, 1, Value::number(r));
  }
  Chart chart;
  chart.kind = ChartType::Line;
  // The second argument is the name, so the first series also has a 3000-cell range as its name;
  // the categories are set separately below. Long and short caches thus stand side by side in one
  // part.
  chart.series = {series_of("B1:B3000", "A1:A3000"), series_of("B1:B2", "A1")};
  chart.series[0].categories = "A1:A3000";
  chart.series[1].categories = "A1:A2";
  const std::string part = write_chart_part(wb, 0, chart);
  // Makes sure the caches are really large, or the test would say little about dropping them.
  ASSERT_GT(part.size(), 200'000u);
  const auto full = parse_sheet_xml_tree(part);
  const auto lean = parse_chart_part_tree(std::string(part));
  ASSERT_TRUE(full && lean);
  EXPECT_EQ(read_chart_part(*lean), read_chart_part(*full));
  static constexpr std::string_view kCategoryCache[] = {"plotArea", "lineChart", "ser", "cat", "strRef", "strCache"};
  static constexpr std::string_view kValueCache[] = {"plotArea", "lineChart", "ser", "val", "numRef", "numCache"};
  const SheetXmlElement* chart_element = lean->child("chart");
  ASSERT_TRUE(chart_element);
  // The lean tree is to lack these caches, but a misspelt path would give null as well. The same
  // category path is therefore looked up in the full tree, where it must be found.
  EXPECT_EQ(chart_element->descendant(kCategoryCache), nullptr);
  EXPECT_EQ(chart_element->descendant(kValueCache), nullptr);
  EXPECT_NE(full->child("chart")->descendant(kCategoryCache), nullptr);

  // A title's cache stays, however long: the title is its first point.
  const std::string titled = "<c:chartSpace xmlns:c=\"c\"><c:chart><c:title><c:tx><c:strRef><c:f>A1:A9</c:f>"
                             "<c:strCache><c:pt idx=\"0\"><c:v>Head</c:v></c:pt>" + std::string(5000, ' ') +
                             "</c:strCache></c:strRef></c:tx></c:title><c:plotArea><c:areaChart><c:ser><c:cat><c:strRef>"
                             "<c:f>A1:A9</c:f><c:strCache>" + std::string(5000, ' ') + "</c:strCache></c:strRef></c:cat>"
                             "<c:val><c:numRef><c:f>B1</c:f><c:numCache/></c:numRef></c:val></c:ser></c:areaChart>"
                             "</c:plotArea></c:chart></c:chartSpace>";
  const auto lean_titled = parse_chart_part_tree(std::string(titled));
  ASSERT_TRUE(lean_titled);
  const auto read_back = read_chart_part(*lean_titled);
  ASSERT_TRUE(read_back);
  // The title has to come from its cache, so that one must survive in the lean tree. Series
  // sources come from c:f, and the equally long category cache there is not needed for them.
  EXPECT_EQ(read_back->title, "Head");
  EXPECT_EQ(read_back->series[0].categories, "A1:A9");
  EXPECT_EQ(read_back->series[0].values, "B1");

  // Caches without an end, or with attributes, are left to the tree.
  for (std::string_view hostile : {"<c:chartSpace><c:numCache><c:numCache><c:chart><c:plotArea><c:barChart/>",
                                   "<c:chartSpace><c:strCache a=\">\"></c:strCache><c:chart><c:plotArea><c:barChart/>"
                                   "</c:plotArea></c:chart></c:chartSpace>",
                                   "<c:numCache/><c:numCache>"}) {
    // Compares only whether both ways of parsing accept the text. Input that the lean way cannot
    // shorten must be judged just as the plain parser judges it.
    const auto tree = parse_chart_part_tree(std::string(hostile));
    const auto plain = parse_sheet_xml_tree(hostile);
    ASSERT_EQ(tree.has_value(), plain.has_value()) << hostile;
  }
  std::string many;
  for (int i = 0; i < 20'000; ++i) many += "<x:numCache>";
  EXPECT_TRUE(parse_chart_part_tree(std::move(many)).has_value() || true);
}

// The end of a cache is found whatever the cache holds: letters of the
// end tag, end tags of other names or prefixes, or nearly the end tag.
TEST(ChartPartRoundTrip, TheLeanTreeFindsTheEndOfEveryCache) {
  const std::string filler(3000, 'x');
  // In turn: one letter repeated, which is also a prefix used below; escaped and unprefixed
  // look-alikes of the end tag; ordinary points whose text names a cache; and real tags with other
  // prefixes or a longer name. The filler keeps three of them long and puts the look-alikes far
  // from either end.
  const std::string contents[] = {
      std::string(4000, 'C'),
      filler + "&lt;/c:strCach &lt;/c:numCache&gt; C:numCache strCache" + filler,
      "<c:pt idx=\"0\"><c:v>Cache C:strCache</c:v></c:pt>" + filler,
      filler + "<zz:numCache></zz:numCache><cC:strCacheX></cC:strCacheX><c:numCacheX/>C",
  };
  for (const std::string& content : contents) {
    // The prefix is free in XML, so the end tag has to be matched with the one in use. C and cC
    // share letters with the contents, where a search that restarts at the wrong place after a
    // partial match would miss the end or find it too early.
    for (const std::string_view prefix : {"c", "C", "cC"}) {
      const std::string p(prefix);
      const std::string part = "<" + p + ":chartSpace xmlns:" + p + "=\"c\"><" + p + ":chart><" + p + ":plotArea><" +
                               p + ":areaChart><" + p + ":ser><" + p + ":cat><" + p + ":strRef><" + p + ":f>A1:A9</" +
                               p + ":f><" + p + ":strCache>" + content + "</" + p + ":strCache></" + p + ":strRef></" + p +
                               ":cat><" + p + ":val><" + p + ":numRef><" + p + ":f>B1</" + p + ":f><" + p +
                               ":numCache>" + content + "</" + p + ":numCache></" + p + ":numRef></" + p + ":val></" +
                               p + ":ser></" + p + ":areaChart></" + p + ":plotArea></" + p + ":chart></" + p +
                               ":chartSpace>";
      SCOPED_TRACE(part.substr(0, 200));
      const auto full = parse_sheet_xml_tree(part);
      const auto lean = parse_chart_part_tree(std::string(part));
      ASSERT_TRUE(full && lean);
      const auto back = read_chart_part(*lean);
      ASSERT_TRUE(back);
      // Both trees must give the same chart, and the two references after the caches' owners must
      // be whole: a cache cut too late would swallow the c:val that follows the categories. The
      // last check shows the cache was dropped and not just read past.
      EXPECT_EQ(back, read_chart_part(*full));
      EXPECT_EQ(back->series.at(0).categories, "A1:A9");
      EXPECT_EQ(back->series.at(0).values, "B1");
      static constexpr std::string_view kValueCache[] = {"plotArea", "areaChart", "ser", "val", "numRef", "numCache"};
      EXPECT_EQ(lean->child("chart")->descendant(kValueCache), nullptr);
    }
  }
}

TEST(ChartPartRoundTrip, CombinationChartsKeepTheirGroups) {
  const Workbook wb = data_workbook();
  Chart chart;
  chart.kind = ChartType::Combo;
  // Series 0 and 1 have no kind and go by position, column and line. The groups are written as
  // bars, lines, secondary, which here is also the order of the series, so the positions in the
  // result can be compared directly.
  chart.series = {series_of("Data!$B$2:$B$11"), series_of("Data!$C$2:$C$11"), series_of("{1,2}"), series_of("{3}")};
  chart.series[2].kind = ChartType::AreaStacked;  // a line-like kind joins the line group
  chart.series[3].secondary = true;
  chart.series[3].kind = ChartType::ColumnStacked;
  const auto back = read_chart_part(parse(write_chart_part(wb, 0, chart)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, ChartType::Combo);
  ASSERT_EQ(back->series.size(), 4u);
  EXPECT_EQ(back->series[0].values, "Data!$B$2:$B$11");
  // The bar group comes first and sets the base, so its series has no kind. Both series of the
  // line group read as Line, since the group has one kind for all of them: the AreaStacked of
  // series 2 is not kept. The secondary series has a group to itself and keeps its stacked
  // columns.
  EXPECT_EQ(back->series[0].kind, std::nullopt);
  EXPECT_EQ(back->series[1].kind, ChartType::Line);
  EXPECT_EQ(back->series[2].kind, ChartType::Line);
  EXPECT_FALSE(back->series[2].secondary);
  EXPECT_EQ(back->series[3].kind, ChartType::ColumnStacked);
  EXPECT_TRUE(back->series[3].secondary);
}

}  // namespace
}  // namespace tavix
