// Chart parts as LibreOffice Calc writes them (tools/make-chart-fixtures):
// the reader takes their kinds, series, references, colours, trendlines
// and titles, through the whole tree and through the lean one alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files/tests/file_bytes.h"
#include "sheet/xlsx/chart/chart_parts.h"

namespace tavix {
namespace {

std::string fixture(std::string_view name) {
  const std::string path = std::string(TAVIX_XLSX_FIXTURES) + "/../../chart/tests/fixtures/" + std::string(name);
  std::string bytes = test::file_bytes(path);
  EXPECT_FALSE(bytes.empty()) << path;
  return bytes;
}

// The chart a part's text holds, none when it does not parse or read.
std::optional<Chart> chart_of_xml(const std::string& xml) {
  const auto tree = parse_chart_part_tree(std::string(xml));
  return tree ? read_chart_part(*tree) : std::nullopt;
}

TEST(ChartFixtures, LibreOfficeChartsReadBack) {
  struct Case {
    std::string_view file;
    ChartType kind;
    std::size_t series;
    bool categories_from_column_a;
  };
  const std::vector<Case> cases{
      {"libreoffice_column.xml", ChartType::ColumnClustered, 2, true},
      {"libreoffice_bar_stacked.xml", ChartType::BarStacked, 2, true},
      {"libreoffice_line_markers.xml", ChartType::LineMarkers, 2, true},
      {"libreoffice_area_stacked.xml", ChartType::AreaStacked, 2, true},
      {"libreoffice_pie.xml", ChartType::Pie, 1, true},
      {"libreoffice_doughnut.xml", ChartType::Doughnut, 1, true},
      {"libreoffice_radar.xml", ChartType::Radar, 2, true},
      {"libreoffice_scatter_lines.xml", ChartType::Scatter, 2, false},  // saved with its lines hidden
      {"libreoffice_bubble.xml", ChartType::Bubble, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = fixture(c.file);
    const auto whole = parse_sheet_xml_tree(bytes);
    const auto lean = parse_chart_part_tree(std::string(bytes));
    ASSERT_TRUE(whole && lean);
    const std::optional<Chart> chart = read_chart_part(*whole);
    ASSERT_TRUE(chart);
    EXPECT_EQ(read_chart_part(*lean), chart);
    EXPECT_EQ(chart->kind, c.kind);
    EXPECT_EQ(chart->title, std::string(c.file.substr(12, c.file.size() - 16)));
    EXPECT_EQ(chart->legend, LegendPosition::Bottom);
    ASSERT_EQ(chart->series.size(), c.series);
    const Series& first = chart->series[0];
    EXPECT_EQ(first.name, "Data!$B$1");
    EXPECT_EQ(first.categories, c.categories_from_column_a ? "Data!$A$2:$A$6" : "Data!$D$2:$D$6");
    EXPECT_EQ(first.values, "Data!$B$2:$B$6");
    if (c.series > 1) {
      EXPECT_EQ(chart->series[1].name, "Data!$C$1");
      EXPECT_EQ(chart->series[1].values, "Data!$C$2:$C$6");
      EXPECT_FALSE(chart->series[1].secondary);
      EXPECT_EQ(chart->series[1].kind, std::nullopt);
    }
    if (c.kind == ChartType::Bubble) {
      EXPECT_EQ(first.bubble_sizes, "Data!$D$2:$D$6");
    }
  }
}

TEST(ChartFixtures, LibreOfficeColumnChartDetails) {
  const auto tree = parse_chart_part_tree(fixture("libreoffice_column.xml"));
  ASSERT_TRUE(tree);
  const std::optional<Chart> chart = read_chart_part(*tree);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->x_title, "Month");
  EXPECT_FALSE(chart->gridlines);  // LibreOffice saved the axis without them
  EXPECT_FALSE(chart->data_labels);
  ASSERT_EQ(chart->series.size(), 2u);
  EXPECT_EQ(chart->series[0].color, Color::from_rgb(0x1F77B4));
  ASSERT_EQ(chart->series[0].trendlines.size(), 1u);
  const Trendline& t = chart->series[0].trendlines[0];
  EXPECT_EQ(t.kind, TrendlineKind::polynomial(3));
  EXPECT_EQ(t.name, "Fit");
  EXPECT_TRUE(t.display_equation);
}

// Issue 69: a chart saved with its automatic title deleted showed its one
// series' name as a title; it shows none (an empty title), and one that
// keeps its automatic title still gets it.
TEST(ChartFixtures, ADeletedAutomaticTitleStaysDeleted) {
  for (const std::string_view deleted : {"1", "0"}) {
    SCOPED_TRACE(std::string(deleted));
    const std::string xml =
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart>"
        "<c:autoTitleDeleted val=\"" + std::string(deleted) + "\"/><c:plotArea><c:barChart>"
        "<c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:tx><c:strRef><c:f>Data!$B$1</c:f></c:strRef></c:tx>"
        "<c:val><c:numRef><c:f>Data!$B$2:$B$6</c:f></c:numRef></c:val></c:ser></c:barChart></c:plotArea>"
        "</c:chart></c:chartSpace>";
    const std::optional<Chart> chart = chart_of_xml(xml);
    ASSERT_TRUE(chart);
    if (deleted == "1")
      EXPECT_EQ(chart->title, std::optional<std::string>(""));
    else
      EXPECT_EQ(chart->title, std::nullopt);
  }
}

// The writer says what the chart shows: no title lets a lone series name
// the chart, an empty one is a deleted automatic title; both read back as
// they were.
TEST(ChartFixtures, AbsentAndEmptyTitlesReadBackAsTheyWere) {
  const Workbook wb = [] {
    Workbook w;
    w.sheet_mut(0)->name = "Data";
    return w;
  }();
  for (const std::optional<std::string>& title : {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(title ? "empty" : "absent");
    Chart chart;
    chart.title = title;
    Series s;
    s.name = "Data!$B$1";
    s.values = "Data!$B$2:$B$6";
    chart.series.push_back(s);
    const auto tree = parse_chart_part_tree(write_chart_part(wb, 0, chart));
    ASSERT_TRUE(tree);
    const std::optional<Chart> back = read_chart_part(*tree);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, title);
  }
}

// A new chart's placeholder title is no title of the chart's: the part holds
// none (issue 137: a title without text read back as "Chart Title", in
// English, here and in other programs), reads back without one and is
// written the same again. A title of the chart's own is written with its
// text, whatever it says.
TEST(ChartFixtures, APlaceholderTitleIsNotWritten) {
  const Workbook wb = [] {
    Workbook w;
    w.sheet_mut(0)->name = "Data";
    return w;
  }();
  struct Case {
    const char* what;
    std::optional<std::string> title;
    bool placeholder;
    const char* written;  // what follows <c:chart>
    std::optional<std::string> read_title;
  };
  const Case cases[] = {
      {"placeholder", "Chart Title", true, "<c:autoTitleDeleted val=\"1\"/>", std::nullopt},
      {"translated placeholder", "Titolo del grafico", true, "<c:autoTitleDeleted val=\"1\"/>", std::nullopt},
      {"typed title", "Chart Title", false, "<c:title><c:tx><c:rich>", "Chart Title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chart chart;
    chart.title = c.title;
    if (c.placeholder) chart.title_placeholder = true;
    for (const char* cells : {"Data!$B$2:$B$6", "Data!$C$2:$C$6"}) {
      Series s;
      s.values = cells;
      chart.series.push_back(s);
    }
    const std::string part = write_chart_part(wb, 0, chart);
    EXPECT_NE(part.find(std::string("<c:chart>") + c.written), std::string::npos) << part;
    EXPECT_EQ(part.find("Titolo"), std::string::npos);
    const auto tree = parse_chart_part_tree(std::string(part));
    ASSERT_TRUE(tree);
    const std::optional<Chart> back = read_chart_part(*tree);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, c.read_title);
    EXPECT_FALSE(back->title_placeholder.value_or(false));
    EXPECT_NE(write_chart_part(wb, 0, *back).find(std::string("<c:chart>") + c.written), std::string::npos);
  }
}

// Issue 69: the plot area's fill, the axes' label text and their tick marks
// came from the file nowhere. LibreOffice's column chart sets 10-point
// labels and crossing ticks and leaves the plot unfilled; a chart that
// fills its plot, colours its labels and hides its ticks reads so, and
// each survives our writer.
TEST(ChartFixtures, PlotFillAxisTextAndTickMarksReadAndWriteBack) {
  {
    const auto tree = parse_chart_part_tree(fixture("libreoffice_column.xml"));
    ASSERT_TRUE(tree);
    const std::optional<Chart> chart = read_chart_part(*tree);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->axis_text_size, 10.0f);
    EXPECT_EQ(chart->axis_text_color, std::nullopt);
    EXPECT_EQ(chart->tick_marks, true);
    EXPECT_EQ(chart->plot_fill, std::nullopt);
  }
  const std::string xml =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:barChart>"
      "<c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/>"
      "<c:val><c:numRef><c:f>Data!$B$2:$B$6</c:f></c:numRef></c:val></c:ser><c:axId val=\"1\"/>"
      "<c:axId val=\"2\"/></c:barChart>"
      "<c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:majorTickMark val=\"none\"/><c:crossAx val=\"2\"/>"
      "</c:catAx><c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:majorTickMark val=\"none\"/>"
      "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1200\"><a:solidFill><a:srgbClr val=\"1F1F1F\"/>"
      "</a:solidFill></a:defRPr></a:pPr></a:p></c:txPr><c:crossAx val=\"1\"/></c:valAx>"
      "<c:spPr><a:solidFill><a:srgbClr val=\"F2F2F2\"/></a:solidFill></c:spPr></c:plotArea></c:chart>"
      "</c:chartSpace>";
  const std::optional<Chart> chart = chart_of_xml(xml);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->plot_fill, Color::from_rgb(0xF2F2F2));
  EXPECT_EQ(chart->axis_text_size, 12.0f);
  EXPECT_EQ(chart->axis_text_color, Color::from_rgb(0x1F1F1F));
  EXPECT_EQ(chart->tick_marks, false);

  Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  const auto back_tree = parse_chart_part_tree(write_chart_part(wb, 0, *chart));
  ASSERT_TRUE(back_tree);
  const std::optional<Chart> back = read_chart_part(*back_tree);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->plot_fill, chart->plot_fill);
  EXPECT_EQ(back->axis_text_size, chart->axis_text_size);
  EXPECT_EQ(back->axis_text_color, chart->axis_text_color);
  EXPECT_EQ(back->tick_marks, false);
}

}  // namespace
}  // namespace tavix
