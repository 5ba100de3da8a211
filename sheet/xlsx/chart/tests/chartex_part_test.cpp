// The chart-extension part with its hidden chart names, and the constant
// chart-style and colour-style parts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sheet/model/sheet.h"
#include "sheet/xlsx/chart/chart_internal.h"
#include "sheet/xlsx/chart/chart_parts.h"
#include "sheet/xlsx/chart_part.h"
#include "sheet/xlsx/chart/tests/chart_test_util.h"
#include "common/package/tests/package_entries.h"

namespace tavix {
namespace {

using test::count;
using test::parse;
using test::xml_fault;

// "Sheet1": labels in A1:A3, numbers 5, -2, 3 in B1:B3, a row of labels in
// B5:D5.
Workbook waterfall_workbook() {
  // Cells are addressed by zero-based row and column, so row 4 here is row 5 of the sheet. Row 4
  // of the sheet stays empty, which a later test uses to get an empty cell at the end of B1:B4.
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  s.name = "Sheet1";
  const char* labels[] = {"start", "drop", "end"};
  const double values[] = {5, -2, 3};
  for (uint32_t r = 0; r < 3; ++r) {
    s.put_value(r, 0, Value::text_from_str(labels[r]));
    s.put_value(r, 1, Value::number(values[r]));
  }
  // Columns 1 to 3 are B to D, holding h1, h2 and h3. This is the data that lies along a row, for
  // the tests of the direction written with a name.
  for (uint32_t c = 1; c <= 3; ++c) s.put_value(4, c, Value::text_from_str("h" + std::to_string(c)));
  return wb;
}

// The texts are formulas as the model holds them, without a leading equals sign. A name that is
// plain text therefore comes with its own double quotes inside the string, while a reference such
// as Sheet1!$A$1 comes bare.
Series series_of(std::string values, std::optional<std::string> categories = std::nullopt,
                 std::optional<std::string> name = std::nullopt) {
  return Series{.name = std::move(name), .categories = std::move(categories), .values = std::move(values)};
}

// Pins the whole part character by character, so any change in element order, attributes or
// escaping shows up here. The other tests of the writer look for fragments or compare two of its
// outputs.
TEST(ChartexPart, ExactTextOfAWaterfall) {
  const Workbook wb = waterfall_workbook();
  Chart chart;
  // 26 is 1A in hex and appears as 0000001A at the start of the last group of uniqueId; the four
  // digits after it are the series index, 0000 here.
  chart.id = 26;
  chart.kind = ChartType::Waterfall;
  chart.title = "Cash <flow>";
  chart.legend = LegendPosition::Bottom;
  chart.gridlines = true;
  chart.data_labels = true;
  chart.y_title = "EUR";
  chart.series.push_back(series_of("Sheet1!$B$1:$B$3", "Sheet1!$A$1:$A$3", "\"Flow\""));
  // The list already holds one entry, as if another chart had been written before. Numbering goes
  // on from the list's size, so this chart's first name is _xlchart.v1.1 and not v1.0.
  std::vector<std::string> names{"earlier"};
  const std::string muted = "<a:schemeClr val=\"tx1\"><a:lumMod val=\"25000\"/><a:lumOff val=\"75000\"/></a:schemeClr>";
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<cx:chartSpace xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chartData>"
      "<cx:data id=\"0\"><cx:strDim type=\"cat\"><cx:f>_xlchart.v1.1</cx:f></cx:strDim>"
      "<cx:numDim type=\"val\"><cx:f>_xlchart.v1.2</cx:f></cx:numDim></cx:data></cx:chartData><cx:chart>"
      "<cx:title pos=\"t\" align=\"ctr\" overlay=\"0\"><cx:tx><cx:txData><cx:v>Cash &lt;flow&gt;</cx:v></cx:txData>"
      "</cx:tx></cx:title><cx:plotArea><cx:plotAreaRegion>"
      "<cx:series layoutId=\"waterfall\" uniqueId=\"{00000000-0000-0000-0000-0000001A0000}\">"
      "<cx:tx><cx:txData><cx:v>Flow</cx:v></cx:txData></cx:tx>"
      "<cx:spPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></cx:spPr>"
      "<cx:dataPt idx=\"1\"><cx:spPr><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></cx:spPr></cx:dataPt>"
      "<cx:dataLabels><cx:visibility seriesName=\"0\" categoryName=\"0\" value=\"1\"/></cx:dataLabels>"
      "<cx:dataId val=\"0\"/></cx:series></cx:plotAreaRegion>"
      "<cx:axis id=\"0\"><cx:catScaling gapWidth=\"0.5\"/><cx:tickLabels/></cx:axis>"
      "<cx:axis id=\"1\"><cx:valScaling/><cx:title><cx:tx><cx:txData><cx:v>EUR</cx:v></cx:txData></cx:tx></cx:title>"
      "<cx:majorGridlines><cx:spPr><a:ln w=\"9525\"><a:solidFill>" +
      muted +
      "</a:solidFill></a:ln></cx:spPr></cx:majorGridlines><cx:tickLabels/></cx:axis></cx:plotArea>"
      "<cx:legend pos=\"b\" align=\"ctr\" overlay=\"0\"/></cx:chart><cx:spPr><a:solidFill><a:schemeClr val=\"bg1\"/>"
      "</a:solidFill><a:ln w=\"9525\"><a:solidFill>" +
      muted + "</a:solidFill></a:ln></cx:spPr></cx:chartSpace>";
  EXPECT_EQ(write_chartex_part(wb, 0, chart, names), expected);
  // The writer appends what it referred to, categories before values, and leaves the earlier entry
  // alone. The quoted series name is written as text and adds no entry.
  EXPECT_EQ(names, (std::vector<std::string>{"earlier", "Sheet1!$A$1:$A$3", "Sheet1!$B$1:$B$3"}));
}

// For a package without the workbook the part carries each range's values
// itself (an empty cell left out of its level) and a referenced series name
// as its text only; everything else is the part that refers to names.
TEST(ChartexPart, ValuesWrittenIntoThePartForAPackageWithoutTheWorkbook) {
  const Workbook wb = waterfall_workbook();
  Chart chart;
  chart.id = 3;
  chart.kind = ChartType::Waterfall;
  chart.title = "Cassa";
  // B4 is empty, so the values level must state four points but hold only three. The series name
  // refers to A1, whose text is "start".
  chart.series.push_back(series_of("Sheet1!$B$1:$B$4", "Sheet1!$A$1:$A$3", "Sheet1!$A$1"));
  std::vector<std::string> names;
  const std::string named = write_chartex_part(wb, 0, chart, names);
  // Categories, values and the series name take numbers 0, 1 and 2. The replacements below rely on
  // those numbers, hence the ASSERT.
  ASSERT_EQ(names.size(), 3u);
  std::string expected = named;
  // Changes the first occurrence of a piece in the expected text. A failed ASSERT inside a lambda
  // leaves only the lambda, so the test runs on and the final comparison fails as well.
  const auto replace = [&](std::string_view from, std::string_view to) {
    const std::size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("<cx:f>_xlchart.v1.0</cx:f>",
          R"(<cx:lvl ptCount="3"><cx:pt idx="0">start</cx:pt><cx:pt idx="1">drop</cx:pt><cx:pt idx="2">end</cx:pt></cx:lvl>)");
  replace("<cx:f>_xlchart.v1.1</cx:f>",
          R"(<cx:lvl ptCount="4" formatCode="General"><cx:pt idx="0">5</cx:pt><cx:pt idx="1">-2</cx:pt><cx:pt idx="2">3</cx:pt></cx:lvl>)");
  // The name's formula element goes without a substitute; the cell text in the cx:v beside it
  // remains as the series name.
  replace("<cx:f>_xlchart.v1.2</cx:f>", "");
  // Calling without a list of names selects the form that carries its own values. It has nowhere
  // to record names, so no _xlchart reference may be left in the text.
  const std::string literal = write_chartex_part(wb, 0, chart);
  EXPECT_EQ(literal, expected);
  EXPECT_EQ(literal.find("_xlchart"), std::string::npos);
  (void)parse(literal);
}

TEST(ChartexPart, UniqueIdsAndDataPoints) {
  const Workbook wb = waterfall_workbook();
  Chart chart;
  chart.id = 26;
  chart.kind = ChartType::Funnel;
  // The data are array constants, so four series can be made without needing any cells.
  for (int i = 0; i < 4; ++i) chart.series.push_back(series_of("{1}"));
  std::vector<std::string> names;
  const std::string funnel = write_chartex_part(wb, 0, chart, names);
  // The last four hex digits are the zero-based series index: 0003 is the fourth series. That
  // series also takes accent4 and refers to data id 3, as the next check shows.
  EXPECT_NE(funnel.find("uniqueId=\"{00000000-0000-0000-0000-0000001A0003}\""), std::string::npos);
  EXPECT_NE(funnel.find("<cx:spPr><a:solidFill><a:schemeClr val=\"accent4\"/></a:solidFill></cx:spPr><cx:dataId "
                        "val=\"3\"/>"),
            std::string::npos);
  // A funnel has one axis; treemaps and sunbursts none.
  EXPECT_EQ(count(funnel, "<cx:axis "), 1u);
  // The largest 32-bit id must fill its eight digits without spilling into the series digits. With
  // 0x1235 series the last index is 0x1234, which tests all four digits of the index.
  chart.id = 0xFFFFFFFF;
  chart.series.resize(0x1235, series_of("{1}"));
  EXPECT_NE(write_chartex_part(wb, 0, chart, names).find("{00000000-0000-0000-0000-FFFFFFFF1234}"), std::string::npos);

  // A waterfall of 5, -2, 3: one point, the drop, in the next series' accent.
  Chart waterfall;
  waterfall.kind = ChartType::Waterfall;
  // The first series only shifts the second to index 1. That series would fill with accent2, so
  // its drop takes accent3; the 9 is not negative and gets no point.
  waterfall.series = {series_of("{9}"), series_of("Sheet1!B1:B3")};
  const std::string w = write_chartex_part(wb, 0, waterfall, names);
  EXPECT_EQ(count(w, "<cx:dataPt "), 1u);
  EXPECT_NE(w.find("<cx:dataPt idx=\"1\"><cx:spPr><a:solidFill><a:schemeClr val=\"accent3\"/>"), std::string::npos);

  // Treemap and sunburst points each take their own accent, cycling after
  // six, unless the series has a colour of its own.
  Workbook big;
  // Eight values are two more than there are accents, so the cycle has to start again: point 6,
  // the seventh, is accent1 because 6 modulo 6 is 0.
  for (uint32_t r = 0; r < 8; ++r) big.sheet_mut(0)->put_value(r, 0, Value::number(r + 1));
  for (ChartType kind : {ChartType::Treemap, ChartType::Sunburst}) {
    Chart tree;
    tree.kind = kind;
    tree.series = {series_of("A1:A8")};
    const std::string t = write_chartex_part(big, 0, tree, names);
    EXPECT_EQ(count(t, "<cx:dataPt "), 8u);
    EXPECT_NE(t.find("<cx:dataPt idx=\"6\"><cx:spPr><a:solidFill><a:schemeClr val=\"accent1\"/>"), std::string::npos);
    EXPECT_EQ(count(t, "<cx:axis "), 0u);
    EXPECT_NE(t.find("<cx:numDim type=\"size\">"), std::string::npos);
    // A colour set on the series replaces the per-point accents entirely: the count of data points
    // falls from eight to none and the one fill is on the series itself.
    tree.series[0].color = Color::from_rgb(0x102030);
    const std::string coloured = write_chartex_part(big, 0, tree, names);
    EXPECT_EQ(count(coloured, "<cx:dataPt "), 0u);
    EXPECT_NE(coloured.find("<cx:spPr><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill></cx:spPr>"),
              std::string::npos);
  }
  // Past 10,000 values no more points are written.
  Workbook huge;
  // Every value is negative, so each one the writer looks at would earn a drop point. The count of
  // points then shows exactly where it stops, with 500 values left over.
  for (uint32_t r = 0; r < 10'500; ++r) huge.sheet_mut(0)->put_value(r, 0, Value::number(-1));
  Chart many;
  many.kind = ChartType::Waterfall;
  // A whole column is used as the range, so the limit is met by the 10,500 filled rows and not by
  // the way the range is written.
  many.series = {series_of("A:A")};
  EXPECT_EQ(count(write_chartex_part(huge, 0, many, names), "<cx:dataPt "), 10'000u);
}

TEST(ChartexPart, ChartNamesAcrossCharts) {
  const Workbook wb = waterfall_workbook();
  Chart chart;
  chart.kind = ChartType::Waterfall;
  // The second series uses shorter ranges than the first, so the four recorded formulas differ and
  // their order can be checked.
  chart.series = {series_of("Sheet1!$B$1:$B$3", "Sheet1!$A$1:$A$3", "\"One\""),
                  series_of("Sheet1!$B$1:$B$2", "Sheet1!$A$1:$A$2", "\"Two\"")};
  std::vector<std::string> names;
  const std::string first = write_chartex_part(wb, 0, chart, names);
  // The same chart is written again into the same list. Its ranges are recorded a second time and
  // not shared with the first run, so its numbers are 4 to 7.
  const std::string second = write_chartex_part(wb, 0, chart, names);
  for (int n = 0; n < 4; ++n) {
    EXPECT_NE(first.find("<cx:f>_xlchart.v1." + std::to_string(n) + "</cx:f>"), std::string::npos) << n;
    EXPECT_NE(second.find("<cx:f>_xlchart.v1." + std::to_string(n + 4) + "</cx:f>"), std::string::npos) << n;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Sheet1!$A$1:$A$3", "Sheet1!$B$1:$B$3", "Sheet1!$A$1:$A$2",
                                             "Sheet1!$B$1:$B$2", "Sheet1!$A$1:$A$3", "Sheet1!$B$1:$B$3",
                                             "Sheet1!$A$1:$A$2", "Sheet1!$B$1:$B$2"}));

  // Names that are references come after all the data, with the cell's text.
  chart.series[0].name = "Sheet1!$A$2";
  // Z99 is an empty cell: the name is still recorded and referred to, but its cached text is
  // empty.
  chart.series[1].name = "Sheet1!$Z$99";
  names.clear();
  const std::string named = write_chartex_part(wb, 0, chart, names);
  // Two series with categories and values give entries 0 to 3, and the two referenced names follow
  // as 4 and 5. The indexing below needs all six.
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[4], "Sheet1!$A$2");
  EXPECT_EQ(names[5], "Sheet1!$Z$99");
  EXPECT_NE(named.find("<cx:tx><cx:txData><cx:f>_xlchart.v1.4</cx:f><cx:v>drop</cx:v></cx:txData></cx:tx>"),
            std::string::npos);
  EXPECT_NE(named.find("<cx:tx><cx:txData><cx:f>_xlchart.v1.5</cx:f><cx:v></cx:v></cx:txData></cx:tx>"),
            std::string::npos);

  // A histogram never writes categories.
  chart.kind = ChartType::Histogram;
  // The list is emptied so that its final size counts this write alone: two values ranges and two
  // name references, with nothing for the categories the series still carry.
  names.clear();
  const std::string histogram = write_chartex_part(wb, 0, chart, names);
  EXPECT_EQ(histogram.find("strDim"), std::string::npos);
  EXPECT_NE(histogram.find("<cx:layoutPr><cx:binning intervalClosed=\"r\"/></cx:layoutPr>"), std::string::npos);
  EXPECT_NE(histogram.find("layoutId=\"clusteredColumn\""), std::string::npos);
  EXPECT_EQ(names.size(), 4u);
}

// The row direction is expected for a range that spans several columns of one row. A column, a
// single cell, a range on an unknown sheet and an array constant all get the plain form without a
// dir attribute.
TEST(ChartexPart, RowDirectionOfNames) {
  const Workbook wb = waterfall_workbook();
  struct Case {
    std::string_view formula;
    bool row;
  };
  for (const Case& c : std::vector<Case>{{"B5:D5", true},
                                         {"Sheet1!$B$5:$D$5", true},
                                         {"B1:B5", false},
                                         {"B1", false},
                                         {"1:1", true},
                                         {"A:A", false},
                                         {"Missing!B5:D5", false},
                                         {"{1,2,3}", false}}) {
    // A fresh list for each case keeps the number at 0, so one expected text serves them all.
    std::vector<std::string> names;
    const std::string f = chartex_name_formula(wb, 0, c.formula, names);
    EXPECT_EQ(f, c.row ? "<cx:f dir=\"row\">_xlchart.v1.0</cx:f>" : "<cx:f>_xlchart.v1.0</cx:f>") << c.formula;
    // The formula is recorded exactly as given, without adding a sheet name or dollar signs, even
    // where the sheet does not exist.
    EXPECT_EQ(names, std::vector<std::string>{std::string(c.formula)});
  }
  // With true as the second argument the colour is used twice, for the fill and for an outline.
  // The box-and-whisker case in the next test expects this same shape.
  EXPECT_EQ(chartex_series_sppr("<x/>", true),
            "<cx:spPr><a:solidFill><x/></a:solidFill><a:ln w=\"9525\"><a:solidFill><x/></a:solidFill></a:ln></cx:spPr>");
}

// Checks the fragments that tell one layout from another, such as the gap width: 0 for a
// histogram, 0.06 for a funnel and 1 for box-and-whisker.
TEST(ChartexPart, LayoutsOfEachKind) {
  const Workbook wb;
  struct Case {
    ChartType kind;
    std::vector<std::string_view> present;
  };
  const std::vector<Case> cases{
      {ChartType::Histogram, {"layoutId=\"clusteredColumn\"", "<cx:catScaling gapWidth=\"0\"/>", "<cx:axis id=\"1\">"}},
      {ChartType::Funnel, {"layoutId=\"funnel\"", "<cx:catScaling gapWidth=\"0.06\"/>"}},
      {ChartType::Treemap, {"<cx:layoutPr><cx:parentLabelLayout val=\"overlapping\"/></cx:layoutPr>"}},
      {ChartType::Sunburst, {"layoutId=\"sunburst\""}},
      {ChartType::BoxWhisker,
       {"<cx:catScaling gapWidth=\"1\"/>",
        "<cx:spPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill><a:ln w=\"9525\"><a:solidFill><a:schemeClr "
        "val=\"accent1\"/></a:solidFill></a:ln></cx:spPr>",
        "<cx:layoutPr><cx:visibility meanLine=\"0\" meanMarker=\"1\" nonoutliers=\"0\" outliers=\"1\"/><cx:statistics "
        "quartileMethod=\"exclusive\"/></cx:layoutPr></cx:series>"}},
  };
  for (const Case& c : cases) {
    Chart chart;
    chart.kind = c.kind;
    chart.x_title = "X";
    // Array constants supply the data, so an empty workbook is enough for every kind.
    chart.series = {series_of("{1,2}", "{\"a\",\"b\"}", "Plain")};
    std::vector<std::string> names;
    const std::string part = write_chartex_part(wb, 0, chart, names);
    EXPECT_EQ(xml_fault(part), "");
    // On a failure both the fragment sought and the whole part are printed, since one loop covers
    // all the kinds.
    for (std::string_view p : c.present) EXPECT_NE(part.find(p), std::string::npos) << p << "\n" << part;
  }
}

TEST(ChartStyleParts, ConstantTexts) {
  const std::string style = write_chart_style_part();
  EXPECT_EQ(xml_fault(style), "");
  // A second call must give the same text, so nothing in the part may vary from one call to the
  // next.
  EXPECT_EQ(style, write_chart_style_part());
  // Searching backwards from position 0 can match only at the start, so this is a prefix check:
  // the result is 0 or npos.
  EXPECT_EQ(style.rfind(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cs:chartStyle "
                "xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" id=\"201\"><cs:axisTitle><cs:lnRef "
                "idx=\"0\"/><cs:fillRef idx=\"0\"/><cs:effectRef idx=\"0\"/><cs:fontRef idx=\"minor\"><a:schemeClr "
                "val=\"tx1\"/></cs:fontRef></cs:axisTitle><cs:categoryAxis>",
                0),
            0u);
  // Thirty style entries share this same run of four references; adding, dropping or restyling one
  // of them changes the count.
  EXPECT_EQ(count(style, "<cs:lnRef idx=\"0\"/><cs:fillRef idx=\"0\"/><cs:effectRef idx=\"0\"/><cs:fontRef "
                         "idx=\"minor\"><a:schemeClr val=\"tx1\"/></cs:fontRef>"),
            30u);
  // The marker layout is an element of its own and has to stand between the marker and wireframe
  // entries.
  EXPECT_NE(style.find("</cs:dataPointMarker><cs:dataPointMarkerLayout symbol=\"circle\" size=\"5\"/>"
                       "<cs:dataPointWireframe>"),
            std::string::npos);
  EXPECT_TRUE(style.ends_with("</cs:wall></cs:chartStyle>"));

  EXPECT_EQ(write_color_style_part(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cs:colorStyle "
            "xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" meth=\"cycle\" id=\"10\">"
            "<a:schemeClr val=\"accent1\"/><a:schemeClr val=\"accent2\"/><a:schemeClr val=\"accent3\"/>"
            "<a:schemeClr val=\"accent4\"/><a:schemeClr val=\"accent5\"/><a:schemeClr val=\"accent6\"/>"
            "<cs:variation/></cs:colorStyle>");
}

// ---------------------------------------------------------------------------
// Reading

std::optional<Chart> read(std::string_view inside) {
  return read_chartex_part(parse("<cx:chartSpace xmlns:cx=\"cx\" xmlns:a=\"a\">" + std::string(inside) +
                                 "</cx:chartSpace>"));
}

// The first four fragments each stop one level deeper: no chart, no plot area, no plot region, no
// series. Then come an unknown layout, a funnel beside a series without a layout, which refuses
// the whole chart, and a lone paretoLine, which leaves no series to show.
TEST(ChartexPart, ReaderRefusesWhatItCannotShow) {
  for (std::string_view inside :
       {"", "<cx:chart/>", "<cx:chart><cx:plotArea/></cx:chart>",
        "<cx:chart><cx:plotArea><cx:plotAreaRegion/></cx:plotArea></cx:chart>",
        "<cx:chart><cx:plotArea><cx:plotAreaRegion><cx:series layoutId=\"regionMap\"/></cx:plotAreaRegion></cx:plotArea>"
        "</cx:chart>",
        "<cx:chart><cx:plotArea><cx:plotAreaRegion><cx:series layoutId=\"funnel\"/><cx:series/></cx:plotAreaRegion>"
        "</cx:plotArea></cx:chart>",
        "<cx:chart><cx:plotArea><cx:plotAreaRegion><cx:series layoutId=\"paretoLine\"/></cx:plotAreaRegion>"
        "</cx:plotArea></cx:chart>"}) {
    EXPECT_FALSE(read(inside)) << inside;
  }
}

// One part packed with irregular input: data records and axes out of order, a dimension to prefer
// over an earlier one, a dropped series, mixed layouts, a repeated axis and a data id that matches
// nothing.
TEST(ChartexPart, ReaderTakesDataNamesColoursAndAxes) {
  const auto chart = read(
      "<cx:chartData>"
      "<cx:data id=\"1\"><cx:numDim type=\"x\"><cx:f>B1:B2</cx:f></cx:numDim><cx:strDim type=\"cat\"><cx:f> "
      "=Sheet1!$A$2:$A$5 </cx:f></cx:strDim><cx:numDim type=\"val\"><cx:f>_xlfn.XLOOKUP(1,A1:A2,B1:B2)</cx:f>"
      "</cx:numDim></cx:data>"
      "<cx:data id=\"0\"><cx:strDim><cx:f>C1</cx:f></cx:strDim><cx:numDim type=\"size\"/></cx:data>"
      "</cx:chartData>"
      "<cx:chart><cx:title><cx:tx><cx:rich><a:p><a:r><a:t>Line 1</a:t></a:r></a:p><a:p><a:r><a:t>Line 2</a:t></a:r>"
      "</a:p></cx:rich></cx:tx></cx:title><cx:plotArea><cx:plotAreaRegion>"
      "<cx:series layoutId=\"paretoLine\"><cx:dataId val=\"0\"/></cx:series>"
      "<cx:series layoutId=\"boxWhisker\"><cx:tx><cx:txData><cx:f>=Sheet1!B1</cx:f><cx:v>cached</cx:v></cx:txData>"
      "</cx:tx><cx:spPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></cx:spPr><cx:dataId val=\"1\"/>"
      "</cx:series>"
      "<cx:series layoutId=\"funnel\"><cx:tx><cx:txData><cx:v>Plain</cx:v></cx:txData></cx:tx><cx:spPr><a:solidFill>"
      "<a:schemeClr val=\"accent1\"/></a:solidFill></cx:spPr><cx:dataLabels><cx:visibility value=\"1\"/></cx:dataLabels>"
      "<cx:dataId val=\"0\"/></cx:series>"
      "<cx:series layoutId=\"funnel\"><cx:spPr><a:solidFill><a:srgbClr val=\"ABCDEF\"/></a:solidFill></cx:spPr>"
      "<cx:dataId val=\"7\"/></cx:series>"
      "</cx:plotAreaRegion>"
      "<cx:axis id=\"1\"><cx:title><cx:tx><cx:txData><cx:v>Y</cx:v></cx:txData></cx:tx></cx:title></cx:axis>"
      "<cx:axis id=\"0\"><cx:majorGridlines/><cx:title><cx:tx><cx:txData><cx:v>X</cx:v></cx:txData></cx:tx></cx:title>"
      "</cx:axis><cx:axis id=\"0\"><cx:title><cx:tx><cx:txData><cx:v>X2</cx:v></cx:txData></cx:tx></cx:title></cx:axis>"
      "</cx:plotArea><cx:legend pos=\"tr\"/></cx:chart>");
  ASSERT_TRUE(chart);
  // The paretoLine series comes first but does not count. The next one sets the kind, and the two
  // funnels after it do not change it.
  EXPECT_EQ(chart->kind, ChartType::BoxWhisker);
  // Each paragraph of a rich title becomes a line, joined by a newline.
  EXPECT_EQ(chart->title, "Line 1\nLine 2");
  EXPECT_EQ(chart->legend, LegendPosition::Right);
  EXPECT_TRUE(chart->gridlines);
  EXPECT_TRUE(chart->data_labels);
  // Axes are told apart by id, not by position: id 0 gives the x title although id 1 is written
  // first. Where id 0 occurs twice the first title, X, is kept over X2.
  EXPECT_EQ(chart->x_title, "X");
  EXPECT_EQ(chart->y_title, "Y");
  EXPECT_EQ(chart->style, 2u);
  // Four series are in the part; the paretoLine is dropped, so the indexes below count only the
  // three that are kept.
  ASSERT_EQ(chart->series.size(), 3u);
  // A formula wins over the cached text beside it, and its leading equals sign is removed.
  EXPECT_EQ(chart->series[0].name, "Sheet1!B1");
  // The "cat" dimension is taken although a dimension of type "x" stands before it. The blanks
  // around the formula and its equals sign are stripped.
  EXPECT_EQ(chart->series[0].categories, "Sheet1!$A$2:$A$5");
  EXPECT_EQ(chart->series[0].values, "XLOOKUP(1,A1:A2,B1:B2)");
  EXPECT_EQ(chart->series[0].color, std::nullopt);  // accent1 is the first series' own
  EXPECT_EQ(chart->series[1].name, "Plain");
  EXPECT_EQ(chart->series[1].categories, std::nullopt);  // a dimension without a type never matches
  // The size dimension has no formula, so the values are empty text; the series is kept all the
  // same. The last series, whose data id 7 has no record, ends up the same way.
  EXPECT_EQ(chart->series[1].values, "");
  EXPECT_EQ(chart->series[1].color, Color::from_theme(4));  // accent1 is not the second series' own
  EXPECT_EQ(chart->series[2].values, "");
  EXPECT_EQ(chart->series[2].color, Color::from_rgb(0xABCDEF));

  // A missing legend reads as None, whereas a legend element without a position reads as Right.
  for (const auto& [legend, expected] : std::vector<std::pair<std::string_view, LegendPosition>>{
           {"", LegendPosition::None}, {"<cx:legend/>", LegendPosition::Right}, {"<cx:legend pos=\"l\"/>", LegendPosition::Left},
           {"<cx:legend pos=\"t\"/>", LegendPosition::Top}, {"<cx:legend pos=\"b\"/>", LegendPosition::Bottom}}) {
    // The series has no dataId and there is no chart data at all, yet the chart is accepted: a
    // known layout is enough.
    const auto c = read("<cx:chart><cx:plotArea><cx:plotAreaRegion><cx:series layoutId=\"sunburst\"/></cx:plotAreaRegion>"
                        "</cx:plotArea>" + std::string(legend) + "</cx:chart>");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->legend, expected) << legend;
    EXPECT_EQ(c->kind, ChartType::Sunburst);
  }
}

TEST(ChartexPart, DataRecordsAndDimensions) {
  const SheetXmlElement data = parse(
      "<cx:data id=\" 3\"><cx:numDim type=\"x\"><cx:f>=Sheet1!$A$2:$A$5</cx:f></cx:numDim><cx:strDim type=\"cat\">"
      "<cx:f>B1:B4</cx:f></cx:strDim><cx:numDim type=\"val\"/><cx:numDim type=\"y\"><cx:f>C1:C4</cx:f></cx:numDim>"
      "</cx:data>");
  const ChartDataEntry entry = read_chartex_data(data);
  // The id is kept as written, with its leading blank, and not turned into a number.
  EXPECT_EQ(entry.id, " 3");
  EXPECT_EQ(entry.categories, "B1:B4");
  EXPECT_EQ(entry.values, std::nullopt);  // the first value dimension has no formula
  // Without a "cat" dimension one of type "x" serves as the categories. The elements carry no
  // prefix here, so matching goes by local name, and a missing id reads as empty text.
  const ChartDataEntry numbers = read_chartex_data(parse("<data><numDim type=\"x\"><f>=Sheet1!$A$2:$A$5</f></numDim></data>"));
  EXPECT_EQ(numbers.id, "");
  EXPECT_EQ(numbers.categories, "Sheet1!$A$2:$A$5");
  // Both stacked function prefixes are removed, not just the outer one.
  EXPECT_EQ(read_dim_formula(parse("<numDim><f>_xlfn._xlws.SORT(A1:A3)</f></numDim>")), "SORT(A1:A3)");
  EXPECT_EQ(read_dim_formula(parse("<numDim><lvl/></numDim>")), std::nullopt);
}

// Every kind written and read back: the data come back as the chart names.
// A new chart's placeholder title is no title of the chart's: none is
// written (issue 137), so none reads back; the part is then written the
// same again.
TEST(ChartexPart, APlaceholderTitleIsNotWritten) {
  const Workbook wb = waterfall_workbook();
  Chart chart;
  chart.kind = ChartType::BoxWhisker;
  chart.title = "Titolo del grafico";
  chart.title_placeholder = true;
  chart.series.push_back(series_of("Sheet1!$B$1:$B$3"));
  chart.series.push_back(series_of("{1,2,3}"));
  std::vector<std::string> names;
  const std::string part = write_chartex_part(wb, 0, chart, names);
  EXPECT_EQ(part.find("<cx:title"), std::string::npos) << part;
  EXPECT_EQ(part.find("Titolo"), std::string::npos);
  const std::optional<Chart> back = read_chartex_part(parse(part));
  ASSERT_TRUE(back);
  // A missing title must stay missing; the reader may not put in a default text of its own.
  EXPECT_NE(back->title.value_or(""), "Chart Title");
  EXPECT_FALSE(back->title_placeholder.value_or(false));
  // The chart read back now holds chart names as its values. Writing it into an empty list numbers
  // them from 0 again, so the two texts can be equal.
  std::vector<std::string> again;
  EXPECT_EQ(write_chartex_part(wb, 0, *back, again), part);
}

TEST(ChartexPart, RoundTripOfEveryKind) {
  const Workbook wb = waterfall_workbook();
  // A fixed seed gives the same charts on each run, so a failure can be repeated. Taking
  // remainders of the raw generator output avoids the standard distributions, whose results may
  // differ between libraries.
  std::mt19937 rng(34);
  const std::vector<std::string> values{"Sheet1!$B$1:$B$3", "{1,2,3}", "B1:B3"};
  for (ChartType kind : {ChartType::Histogram, ChartType::Waterfall, ChartType::Funnel, ChartType::Treemap,
                         ChartType::Sunburst, ChartType::BoxWhisker}) {
    for (int round = 0; round < 20; ++round) {
      Chart chart;
      chart.id = uint32_t(rng());
      chart.kind = kind;
      // The cast relies on the five legend positions having the values 0 to 4.
      chart.legend = LegendPosition(rng() % 5);
      chart.data_labels = rng() % 2;
      chart.gridlines = rng() % 2;
      if (rng() % 2) chart.title = "Title & co";
      if (rng() % 2) chart.x_title = "Months";
      if (rng() % 2) chart.y_title = "Money";
      const std::size_t n = 1 + rng() % 4;
      for (std::size_t i = 0; i < n; ++i) {
        Series s = series_of(values[rng() % values.size()]);
        if (rng() % 2) s.categories = "Sheet1!$A$1:$A$3";
        // The three outcomes are no name, a reference and a quoted text. They differ in numbering:
        // only the reference takes a chart name.
        switch (rng() % 3) {
          case 0: break;
          case 1: s.name = "Sheet1!$A$1"; break;
          default: s.name = "\"Series one\""; break;
        }
        switch (rng() % 3) {
          case 0: break;
          case 1: s.color = Color::from_rgb(uint32_t(rng() & 0xFFFFFF)); break;
          // Theme index 4 is accent1, so series i gets the accent after its own default: series 0
          // gets 5, accent2. An explicit theme colour is thus never the one the series would have
          // had anyway.
          default: s.color = Color::from_theme(uint8_t(4 + (i + 1) % 6)); break;
        }
        chart.series.push_back(std::move(s));
      }
      std::vector<std::string> names;
      const std::string part = write_chartex_part(wb, 0, chart, names);
      ASSERT_EQ(xml_fault(part), "") << part;
      // The only newline is the one after the XML declaration; titles and names must not bring in
      // others.
      ASSERT_EQ(count(part, "\n"), 1u);
      const std::optional<Chart> back = read_chartex_part(parse(part));
      ASSERT_TRUE(back) << part;

      // What the reader gives: the chart names in place of the data.
      Chart expected = chart;
      // The reader does not recover the chart id, and it reports style 2, so both are set to those
      // values before comparing.
      expected.id = 0;
      expected.style = 2;
      const bool has_axes = kind != ChartType::Treemap && kind != ChartType::Sunburst;
      // Treemaps and sunbursts are written without axes, so axis titles and gridlines have nowhere
      // to go and are lost on the way back.
      if (!has_axes) {
        expected.x_title.reset();
        expected.y_title.reset();
        expected.gridlines = false;
      }
      // A funnel has the category axis only. Its x title survives, but the y title and the
      // gridlines belong to the value axis.
      if (kind == ChartType::Funnel) {
        expected.y_title.reset();
        expected.gridlines = false;
      }
      // Repeats the writer's numbering. With two series of which only the first has categories,
      // the categories are 0, the values 1 and 2, and referenced names start at 3.
      std::size_t next = 0;
      auto name_of = [](std::size_t n) { return "_xlchart.v1." + std::to_string(n); };
      for (Series& s : expected.series) {
        // Theme colours are written resolved.
        if (s.color && s.color->kind == ColorKind::Theme) {
          // Resolves the colour against the workbook's theme and packs the channels as red, green,
          // blue: 10, 20 and 30 in hex become 102030.
          const Rgb8 rgb = *s.color->to_rgb(wb.theme);
          s.color = Color::from_rgb(uint32_t(rgb.r) << 16 | uint32_t(rgb.g) << 8 | rgb.b);
        }
        if (s.categories && kind != ChartType::Histogram) {
          s.categories = name_of(next++);
        } else {
          s.categories.reset();
        }
        s.values = name_of(next++);
      }
      // A separate loop, because referenced names are numbered after the data of all the series.
      for (Series& s : expected.series) {
        // The order of these two steps matters. A reference becomes _xlchart text, which the next
        // line passes over; were the quotes stripped first, a plain text would look like a
        // reference and take a number.
        if (s.name && s.name->front() != '"') s.name = name_of(next++);
        if (s.name && s.name->front() == '"') s.name = s.name->substr(1, s.name->size() - 2);
      }
      // The writer may record no entry beyond those counted here.
      EXPECT_EQ(names.size(), next);
      ASSERT_EQ(*back, expected) << part;
    }
  }
}

}  // namespace
}  // namespace tavix
