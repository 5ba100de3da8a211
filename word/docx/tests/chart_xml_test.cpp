/*
 * Pins the XML text that write_chart_xml gives for a ChartSpec and checks that read_chart_xml
 * turns that text back into an equal spec. Most tests build a spec, write it, parse the text with
 * parsed and compare the result with the spec or with exact pieces of XML. The rest hand the
 * reader altered charts, oversized charts or small fragments, to fix what it refuses and how it
 * fills gaps. The written form is thus a contract: a change in the writer's output has to be
 * matched in the reader and in the strings here.
 */
#include "word/docx/detail/drawingml/chart_xml.h"
#include "word/docx/tests/replaced_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using word::ChartKind;
using word::ChartSpec;

// Neither value has a number text that the reader takes, so both stand for a missing point below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A text that does not parse fails the test but does not stop it: the caller gets an empty element
// instead of the content of an empty optional.
XmlElement parsed(const std::string& text) {
  auto root = parse_xml_tree(text);
  EXPECT_TRUE(root.has_value());
  return root ? *root : XmlElement{};
}

// One spec with the awkward inputs together: an empty category, markup characters, quotes in a
// series name, a series without a name, a missing value and a number too large for plain integer
// types. It holds no NaN, since NaN is unequal to itself and would break the whole-spec
// comparison.
ChartSpec spec_of(ChartKind kind) {
  ChartSpec s;
  s.kind = kind;
  s.categories = {"A", "", "C <&>"};
  s.series = {{"Vendite \"2024\"", {1.5, std::nullopt, -2.0}}, {"", {0.1, 3.0, 1e21}}};
  return s;
}

// The list is kept by hand, so a kind added to the enum is tested only once it is added here too.
const ChartKind kKinds[] = {ChartKind::Column, ChartKind::ColumnStacked, ChartKind::Bar,
                            ChartKind::BarStacked, ChartKind::Line, ChartKind::Area,
                            ChartKind::Pie, ChartKind::Doughnut, ChartKind::Scatter};

TEST(ChartXml, EveryKindRoundTrips) {
  for (ChartKind kind : kKinds)
    for (int variant = 0; variant < 4; ++variant) {
      ChartSpec s = spec_of(kind);
      // Scatter takes its categories as x values. Numbers with a gap use the numeric list;
      // ScatterXValues covers the text form.
      if (kind == ChartKind::Scatter) s.categories = {"1", "", "2.5"};
      // Bit 0 of the variant sets a title: empty in variant 1, with characters that need escaping
      // in variant 3. Bit 1 adds a legend and data labels, so the four variants cover both options
      // alone, together and absent.
      if (variant & 1) s.title = variant == 1 ? "" : "Titolo & <co>";
      if (variant & 2) {
        s.legend = word::LegendPos(variant % 4);
        s.data_labels = true;
      }
      SCOPED_TRACE(std::string(word::enum_name(kind)) + " " + std::to_string(variant));
      const std::string text = write_chart_xml(s);
      EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<c:chartSpace "));
      const auto back = read_chart_xml(parsed(text));
      // Has to end the test here, because the next lines dereference the result.
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, s);
      // Writing the spec that was read must give the same bytes, so nothing in the text may depend
      // on more than the spec holds.
      EXPECT_EQ(write_chart_xml(*back), text);
    }
}

TEST(ChartXml, WrittenForms) {
  ChartSpec s = spec_of(ChartKind::Column);
  // Four values against three categories: each list carries its own count, 4 and 3. The missing
  // value and the NaN both lose their points, so only idx 0 and idx 3 remain, and -0.0 is written
  // as 0 without its sign.
  s.series[0].values = {1.5, std::nullopt, kNaN, -0.0};
  const std::string text = write_chart_xml(s);
  // The string is searched as one piece, so it also fixes the element order. The empty category at
  // idx 1 has no point though ptCount still says 3, and the unnamed second series goes from
  // c:order straight to c:invertIfNegative, without a c:tx.
  EXPECT_NE(text.find("<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Vendite &quot;2024&quot;</c:v></c:tx>"
                      "<c:invertIfNegative val=\"0\"/><c:cat><c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>A</c:v>"
                      "</c:pt><c:pt idx=\"2\"><c:v>C &lt;&amp;&gt;</c:v></c:pt></c:strLit></c:cat><c:val><c:numLit>"
                      "<c:formatCode>General</c:formatCode><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>1.5</c:v></c:pt>"
                      "<c:pt idx=\"3\"><c:v>0</c:v></c:pt></c:numLit></c:val></c:ser>"
                      "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:invertIfNegative"),
            std::string::npos)
      << text;
  // The spec has no title, and the chart says so outright.
  EXPECT_NE(text.find("<c:autoTitleDeleted val=\"1\"/>"), std::string::npos);
  // The 1e21 of the second series is written out in digits, never with an exponent.
  EXPECT_NE(text.find("<c:v>1000000000000000000000</c:v>"), std::string::npos);
  // In a column chart the categories lie at the bottom and the values at the left, and only the
  // value axis is followed by gridlines here. The two axis ids are fixed and must match those
  // named inside the chart element.
  EXPECT_NE(text.find("<c:catAx><c:axId val=\"500000001\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                      "<c:delete val=\"0\"/><c:axPos val=\"b\"/>"),
            std::string::npos);
  EXPECT_NE(text.find("<c:valAx><c:axId val=\"500000002\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                      "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines/>"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart><c:spPr><a:solidFill>"
                             "<a:schemeClr val=\"bg1\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr></c:chartSpace>"));

  // A title carries its size, so other readers do not pick one of their own.
  ChartSpec titled = spec_of(ChartKind::Column);
  titled.title = "Vendite";
  EXPECT_NE(write_chart_xml(titled).find("<c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1400\" b=\"0\"/>"
                                         "</a:pPr><a:r><a:rPr sz=\"1400\" b=\"0\"/><a:t>Vendite</a:t></a:r></a:p>"),
            std::string::npos);

  // Stacked bars need the full overlap, or the series would stand beside each other instead of in
  // one bar.
  const std::string bar = write_chart_xml(spec_of(ChartKind::BarStacked));
  EXPECT_NE(bar.find("<c:gapWidth val=\"150\"/><c:overlap val=\"100\"/><c:axId val=\"500000001\"/>"), std::string::npos);
  // The left axis is followed by tick marks and not by gridlines, which marks it as the category
  // axis: in bar charts the axes swap sides, yet c:catAx is still written first.
  EXPECT_NE(bar.find("<c:axPos val=\"l\"/><c:majorTickMark"), std::string::npos);
  EXPECT_LT(bar.find("<c:catAx>"), bar.find("<c:valAx>"));
  const std::string pie = write_chart_xml(spec_of(ChartKind::Doughnut));
  // A doughnut has no axes, so no axis id may appear anywhere in its text.
  EXPECT_EQ(pie.find("c:axId"), std::string::npos);
  EXPECT_NE(pie.find("<c:varyColors val=\"1\"/>"), std::string::npos);
  EXPECT_NE(pie.find("<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart>"), std::string::npos);

  ChartSpec empty;
  empty.kind = ChartKind::Line;
  empty.data_labels = true;
  const std::string none = write_chart_xml(empty);
  // Without series the data labels follow c:varyColors directly, and the chart still gets its
  // marker flag and both axes. Such an empty chart must also be readable.
  EXPECT_NE(none.find("<c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/><c:dLbls>"), std::string::npos);
  EXPECT_NE(none.find("</c:dLbls><c:marker val=\"1\"/><c:axId val=\"500000001\"/><c:axId val=\"500000002\"/></c:lineChart>"
                      "<c:catAx>"),
            std::string::npos);
  EXPECT_TRUE(read_chart_xml(parsed(none)).has_value());
}

TEST(ChartXml, MissingAndNonFiniteValuesComeBackMissing) {
  ChartSpec s = spec_of(ChartKind::Line);
  // The points are left out but the count stays 4, so the 2.0 keeps its place at index 3. Only the
  // values are compared, because the missing entries that come back differ from the NaN and
  // infinities that went in.
  s.series[0].values = {kNaN, kInf, -kInf, 2.0};
  const auto back = read_chart_xml(parsed(write_chart_xml(s)));
  ASSERT_TRUE(back.has_value());
  const std::vector<std::optional<double>> expected{std::nullopt, std::nullopt, std::nullopt, 2.0};
  EXPECT_EQ(back->series[0].values, expected);
}

TEST(ChartXml, ScatterXValues) {
  ChartSpec s;
  s.kind = ChartKind::Scatter;
  s.series = {{"s", {1.0, 2.0, 3.0}}};
  s.categories = {"1", "", "2.5"};
  std::string t = write_chart_xml(s);
  // The list is numeric when every non-empty category reads as a number. The empty one at index 1
  // is a gap, so the points are idx 0 and idx 2 of 3.
  EXPECT_NE(t.find("<c:xVal><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v>"
                   "</c:pt><c:pt idx=\"2\"><c:v>2.5</c:v></c:pt></c:numLit></c:xVal>"),
            std::string::npos);
  EXPECT_NE(t.find("<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>"), std::string::npos);
  // A single text that is not a number turns the whole list into strings: 1 is then written as
  // text beside x.
  s.categories = {"1", "x"};
  t = write_chart_xml(s);
  EXPECT_NE(t.find("<c:xVal><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>x</c:v>"),
            std::string::npos);
  EXPECT_TRUE(read_chart_xml(parsed(t)).has_value());
  // Without categories the x list is still written, as a numeric list with a count of 0.
  s.categories = {};
  t = write_chart_xml(s);
  EXPECT_NE(t.find("<c:xVal><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"0\"/></c:numLit>"),
            std::string::npos);
  EXPECT_NE(write_chart_xml(s).find("<c:axPos val=\"b\"/><c:majorTickMark"), std::string::npos);
}

TEST(ChartXml, NumberTexts) {
  // Plain decimal digits at both ends of the range: 1.5e-7 becomes 0.00000015, and negative zero
  // loses its sign.
  expect_results<double, std::string_view>(chart_number_text, {
      {0.0, "0"}, {-0.0, "0"}, {2, "2"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1.5e-7, "0.00000015"},
      {1e21, "1000000000000000000000"}, {123456.789, "123456.789"}});
  // The parser takes more than the writer gives, such as a plus sign, a bare point or an exponent.
  // It must use the whole text, so spaces, a decimal comma and hex digits fail, and so does 1e999,
  // which exceeds a double.
  expect_results<std::string_view, std::optional<double>>(parse_chart_number, {
      {"1", 1.0}, {"+3", 3.0}, {"-2.5", -2.5}, {".5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0}, {"", std::nullopt},
      {" 1", std::nullopt}, {"1 ", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
      {"0x10", std::nullopt}, {"1,5", std::nullopt}});
}

// Charts this system did not write, or wrote differently, keep only their drawing.
TEST(ChartXml, ForeignChartsAreRefused) {
  const std::string good = write_chart_xml(spec_of(ChartKind::Column));
  // Keeping the meaning is not enough: 1.50 equals 1.5, and an empty point at idx 1 says the same
  // as leaving it out, yet both are refused because the writer would not give that text. The other
  // changes add or alter things the writer does not produce for this spec.
  const std::vector<std::string> cases = docx_test::each_replaced(good, {
      {"<c:v>1.5</c:v>", "<c:v>1.50</c:v>"},
      {"<c:pt idx=\"2\"><c:v>C", "<c:pt idx=\"1\"><c:v></c:v></c:pt><c:pt idx=\"2\"><c:v>C"},
      {"<c:strLit><c:ptCount val=\"3\"/>", "<c:strRef><c:f>Sheet1!A1</c:f></c:strRef><c:strLit><c:ptCount val=\"3\"/>"},
      {"<c:grouping val=\"clustered\"/>", "<c:grouping val=\"percentStacked\"/>"},
      {"<c:plotArea><c:layout/>", "<c:plotArea><c:layout/><c:radarChart/>"},
      {"<c:roundedCorners val=\"0\"/>", "<c:roundedCorners val=\"0\"/><c:style val=\"2\"/>"},
      {"<c:plotVisOnly", "<c:legend><c:legendPos val=\"tr\"/><c:overlay val=\"0\"/></c:legend><c:plotVisOnly"},
  });
  for (const std::string& c : cases) EXPECT_FALSE(read_chart_xml(parsed(c)).has_value()) << c;
  // Indentation between elements does not count.
  std::string indented = good;
  // The replacement has five characters and ends with the next opening bracket at offset 4. The
  // search resumes on that bracket, so it neither finds the same gap again nor skips the next one.
  for (std::size_t at = indented.find("><"); at != std::string::npos; at = indented.find("><", at + 4))
    indented.replace(at, 2, ">\n  <");
  EXPECT_TRUE(read_chart_xml(parsed(indented)).has_value());
}

TEST(ChartXml, PointLists) {
  struct Case {
    std::string_view literal;
    std::vector<std::string> texts;
  };
  // The count fixes the length and the points only fill it: with +3, idx 2 lands in the last slot
  // and idx 5 is dropped. A count that is negative, empty or followed by other characters gives an
  // empty list. Of two points with one index the later wins, and a point without a value leaves
  // its slot empty. References give nothing. A huge count stops at 4001, one more than a series
  // may have, so it still shows as too many.
  const Case cases[] = {
      {"<c:numLit><c:ptCount val=\"+3\"/><c:pt idx=\"2\"><c:v>7</c:v></c:pt><c:pt idx=\"5\"><c:v>9</c:v></c:pt></c:numLit>",
       {"", "", "7"}},
      {"<c:numLit><c:ptCount val=\"-3\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt></c:numLit>", {}},
      {"<c:numLit><c:ptCount val=\"3 \"/></c:numLit>", {}},
      {"<c:numLit><c:ptCount val=\"3a\"/></c:numLit>", {}},
      {"<c:numLit><c:ptCount val=\"\"/></c:numLit>", {}},
      {"<c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"1\"><c:v>a</c:v></c:pt><c:pt idx=\"1\"><c:v>b</c:v></c:pt>"
       "<c:pt idx=\"x\"><c:v>c</c:v></c:pt><c:pt idx=\"0\"/></c:strLit>",
       {"", "b"}},
      {"<c:numRef><c:numCache><c:ptCount val=\"1\"/></c:numCache></c:numRef>", {}},
      {"<c:numLit><c:ptCount val=\"99999999999\"/></c:numLit>", std::vector<std::string>(4001)},
  };
  for (const Case& c : cases) {
    // The fragments use the c prefix, so the wrapper has to declare its namespace for them to
    // parse.
    const std::string xml = "<c:val xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">" +
                            std::string(c.literal) + "</c:val>";
    EXPECT_EQ(read_point_texts(parsed(xml)), c.texts) << c.literal;
  }
}

// The bounds of the chart model hold on both sides: what the model keeps
// (255 series, 4,000 points a series, 100,000 points) is written and read
// back; more is refused by the reader before it reads a value.
TEST(ChartXml, Bounds) {
  auto chart = [](std::size_t series, std::size_t points) {
    ChartSpec s;
    s.kind = ChartKind::Line;
    s.categories.assign(points, "c");
    for (std::size_t i = 0; i < series; ++i) s.series.push_back({"s", std::vector<std::optional<double>>(points, 1.0)});
    return s;
  };
  struct Case {
    std::size_t series, points;
    bool accepted;
  };
  // Each bound is tried at and just past its edge: 255 x 392 is 99,960 points and 250 x 400
  // exactly 100,000, while 251 x 400 is 100,400. 200 x 600 fails on points per total alone, with
  // 120,000.
  const Case cases[] = {{255, 392, true}, {256, 1, false}, {1, 4000, true}, {1, 4001, false},
                        {200, 600, false}, {250, 400, true}, {251, 400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.series) + " x " + std::to_string(c.points));
    const ChartSpec s = chart(c.series, c.points);
    // The writer does not shorten an oversized spec; the refusal comes from the reader.
    const auto back = read_chart_xml(parsed(write_chart_xml(s)));
    EXPECT_EQ(back.has_value(), c.accepted);
    if (back) EXPECT_EQ(*back, s);
  }
  // The model's own normalisation keeps a chart within what the reader takes.
  ChartSpec big = chart(300, 4500);
  // This chart breaks all three bounds. Cutting it to 255 series of 4,000 points would still leave
  // 1,020,000, so normalize has to reduce the total as well.
  big.normalize();
  EXPECT_LE(big.series.size(), word::CHART_MAX_SERIES);
  EXPECT_TRUE(read_chart_xml(parsed(write_chart_xml(big))).has_value());
}

TEST(ChartXml, PreviewDrawsTheWrittenPart) {
  const std::vector<word::Rgb> theme(12, word::Rgb{10, 20, 30});
  const auto items = chart_preview_items(spec_of(ChartKind::Column), theme, 300, 200);
  EXPECT_FALSE(items.empty());
  // A width of zero gives no drawing items rather than degenerate ones.
  EXPECT_TRUE(chart_preview_items(spec_of(ChartKind::Pie), theme, 0, 200).empty());
}

TEST(ChartXml, TreeComparison) {
  const XmlElement a = parsed("<r xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" x=\"1\" y=\"2\">"
                              "<c:a>t</c:a> <c:b/></r>");
  const XmlElement b = parsed("<r y=\"2\" x=\"1\"><c:a xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">t</c:a>"
                              "<c:b xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/></r>");
  // Equal despite the attribute order, the space between elements and the place where the
  // namespace is declared. The order of child elements does count, as the next tree shows.
  EXPECT_TRUE(chart_xml_equal(a, b));
  const XmlElement c = parsed("<r x=\"1\" y=\"2\"><c:b xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>"
                              "<c:a xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">t</c:a></r>");
  EXPECT_FALSE(chart_xml_equal(a, c));
  // With 257 as the third argument even a tree compared with itself comes out unequal, so a false
  // result does not prove a difference.
  EXPECT_FALSE(chart_xml_equal(a, a, 257));
}

}  // namespace
}  // namespace tavix
