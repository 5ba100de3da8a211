/*
 * Checks how shape names, DrawingML paint and VML text turn into the values of the word model. The
 * small readers are fed one spelling at a time, and unreadable input is expected to give an empty
 * optional, not a guessed value. XML goes through parse_ok, which wraps a fragment in a root that
 * declares the a: prefix, so a test can write only the elements it cares about. The paint table
 * goes through paint_of, which also parses with parse_ok and hands properties and style to
 * shape_fill_and_line as separate elements.
 */
#include "word/docx/detail/drawingml/shapes.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using word::ShapeKind;

// The wrapper root lets a fragment hold several siblings or nothing and still be one well formed
// tree. A parse failure is recorded without stopping the test, and the empty element returned then
// makes the later checks fail on their own.
XmlElement parse_ok(const std::string& xml) {
  auto r = parse_xml_tree("<x xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + xml + "</x>");
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return r ? std::move(*r) : XmlElement{};
}

TEST(Shapes, KindsFromPresetsAndVmlTypes) {
  // DrawingML spells this preset roundRect, so the capital R shows that the lookup does not depend
  // on the case of that letter.
  EXPECT_EQ(shape_kind_from_preset("RoundRect"), ShapeKind::Rectangle);
  EXPECT_EQ(shape_kind_from_preset("star6"), ShapeKind::Star);
  EXPECT_EQ(shape_kind_from_preset("flowChartExtract"), ShapeKind::Triangle);
  EXPECT_EQ(shape_kind_from_preset("bentConnector3"), ShapeKind::ElbowConnector);
  expect_results<std::int64_t, std::optional<ShapeKind>>(shape_kind_from_vml_type, {
      {1, ShapeKind::Rectangle},
      {7, ShapeKind::Rectangle},
      {202, ShapeKind::TextBox},
      {32, ShapeKind::Line},
      {187, ShapeKind::Star},
  });
  // Numbers right beside accepted ones are refused, such as 201 and 203 around 202 or 31 below 32,
  // so kinds go by exact number and not by range.
  for (const int64_t none : {0, 75, 150, 201, 203, 24, 31}) EXPECT_FALSE(shape_kind_from_vml_type(none)) << none;
}

TEST(Shapes, DashesAndOpacity) {
  auto dash = line_dash_of(parse_ok("<a:custDash><a:ds d=\"300000\" sp=\"100000\"/></a:custDash>"));
  ASSERT_TRUE(dash);
  EXPECT_EQ(dash->kind, word::LineDashKind::Custom);
  EXPECT_EQ(dash->stops, (std::vector<word::DashStop>{{300000, 100000}}));
  // The percent form must land in the same unit as the plain one: 300% is 300 x 1000 = 300000.
  dash = line_dash_of(parse_ok("<a:custDash><a:ds d=\"300%\" sp=\"100000\"/></a:custDash>"));
  ASSERT_TRUE(dash);
  EXPECT_EQ(dash->stops, (std::vector<word::DashStop>{{300000, 100000}}));
  // One unreadable stop makes the whole custom dash fail, and the preset that follows it is not
  // taken as a fallback.
  EXPECT_FALSE(line_dash_of(parse_ok("<a:custDash><a:ds d=\"x\"/></a:custDash><a:prstDash val=\"dash\"/>")));
  EXPECT_EQ(line_dash_of(parse_ok("<a:prstDash val=\"lgDashDot\"/>"))->kind, word::LineDashKind::LongDashDot);
  // A solid line is expressed as no dash at all, so callers need no separate kind for it.
  EXPECT_FALSE(line_dash_of(parse_ok("<a:prstDash val=\"solid\"/>")));
  const auto alpha = [](std::string v) {
    return solid_fill_opacity(parse_ok("<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"" + v +
                                       "\"/></a:srgbClr></a:solidFill>"));
  };
  // Alpha counts in thousandths of a percent: 50000 / 100000 is 0.5. Values outside 0 to 100000
  // are held to the ends, and a missing fill counts as fully opaque.
  EXPECT_EQ(alpha("50000"), 0.5f);
  EXPECT_EQ(alpha("150000"), 1.0f);
  EXPECT_EQ(alpha("-5"), 0.0f);
  EXPECT_EQ(solid_fill_opacity(parse_ok("")), 1.0f);
}

TEST(Shapes, VmlColoursPercentagesAndInkNames) {
  const word::Rgb red{255, 0, 0};
  for (const char* text : {"#ff0000", "red", "#f00", "rgb(255, 0, 0)", "rgb(100%,0%,0%)", "rgba(255,0,0,0.5)", " red "}) {
    EXPECT_EQ(parse_vml_colour(text), red) << text;
  }
  // A bad component must fail the whole colour; skipping it would leave two numbers for three
  // channels.
  EXPECT_FALSE(parse_vml_colour("rgb(255,x,0)"));
  EXPECT_EQ(parse_vml_colour("#ffc000 [7]"), (word::Rgb{0xFF, 0xC0, 0x00}));
  // Plain numbers are already thousandths of a percent, while "50%" is multiplied by 1000.
  // 4294967296 is one more than 32 bits can hold and has to fail instead of wrapping round to 0.
  expect_results<std::string_view, std::optional<std::uint32_t>>(parse_drawing_percentage, {
      {" 50% ", 50000u},
      {"50000", 50000u},
      {"-1%", std::nullopt},
      {"+", std::nullopt},
      {"4294967296", std::nullopt},
  });
  EXPECT_EQ(ink_tool_from_drawing_name("Ink pen 1 #3"), word::InkTool::Pen);
  EXPECT_EQ(ink_index_from_drawing_name("Ink pen 1 #3"), 3u);
  EXPECT_EQ(ink_tool_from_drawing_name("Ink Highlighter 2"), word::InkTool::Highlighter);
  EXPECT_FALSE(ink_index_from_drawing_name("Ink pen"));
  EXPECT_FALSE(ink_tool_from_drawing_name("ink pen 1 #3"));
  // Marks without a number behind them are passed over until "#+12", whose plus sign is accepted.
  EXPECT_EQ(ink_index_from_drawing_name("Ink pen 1 # #- #x #+12"), 12u);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Properties and style as children of the parsed root: "p" and "s".
ShapePaint paint_of(const std::string& props, const std::string& style) {
  const XmlElement root = parse_ok("<p>" + props + "</p><s>" + style + "</s>");
  const XmlElement* p = root.child("p");
  const XmlElement* s = root.child("s");
  // An empty string stands for a missing element and becomes a null pointer, although the parsed
  // root holds both children either way.
  return shape_fill_and_line(props.empty() ? nullptr : p, style.empty() ? nullptr : s, {});
}

TEST(ShapePaint, OwnPaintFirstThenStyleReferencesAboveIndexZero) {
  const std::string red = "<a:srgbClr val=\"FF0000\"/>", green = "<a:srgbClr val=\"00FF00\"/>";
  // Line and fill references carry different colours, so a result shows which of the two it came
  // from.
  const std::string refs0 = "<a:lnRef idx=\"0\">" + green + "</a:lnRef><a:fillRef idx=\"0\">" + red + "</a:fillRef>";
  const std::string refs2 = "<a:lnRef idx=\"2\">" + green + "</a:lnRef><a:fillRef idx=\"2\">" + red + "</a:fillRef>";
  const word::Rgb r{255, 0, 0}, g{0, 255, 0};
  struct Case {
    const char* name;
    std::string props, style;
    ShapePaint paint;
  };
  // Each expected paint is fill, line and width in points. A width of 12700 EMU is 1 pt, and
  // 12700000 would be 1000 pt but is held to 100. Without an own width the reference index
  // decides, here 0.5 for 1, 1.0 for 2 and 1.5 for 7, and with neither it is 0.75. Own paint that
  // yields no colour, such as a picture or noFill, still keeps the style's fill out.
  const Case cases[] = {
      {"references of index 0 paint nothing", "<a:prstGeom prst=\"rect\"/>", refs0, {}},
      {"references of index 2", "<a:prstGeom prst=\"rect\"/>", refs2, {r, g, 1.0f}},
      {"a picture fill is no colour", "<a:blipFill/>", refs2, {std::nullopt, g, 1.0f}},
      {"no fill beats a solid fill", "<a:solidFill>" + green + "</a:solidFill><a:noFill/>", refs2, {std::nullopt, g, 1.0f}},
      {"own line, reference width", "<a:ln><a:solidFill>" + red + "</a:solidFill></a:ln>", refs2, {r, r, 1.0f}},
      {"own line without width or reference", "<a:ln><a:solidFill>" + red + "</a:solidFill></a:ln>", "", {std::nullopt, r, 0.75f}},
      {"own width", "<a:ln w=\"12700\"><a:solidFill>" + red + "</a:solidFill></a:ln>", "", {std::nullopt, r, 1.0f}},
      {"width clamped", "<a:ln w=\"12700000\"><a:solidFill>" + red + "</a:solidFill></a:ln>", "", {std::nullopt, r, 100.0f}},
      {"line reference 7", "", "<a:lnRef idx=\"7\">" + green + "</a:lnRef>", {std::nullopt, g, 1.5f}},
      {"an empty line takes the reference", "<a:ln/>", "<a:lnRef idx=\"1\">" + green + "</a:lnRef>", {std::nullopt, g, 0.5f}},
      {"no line", "<a:ln w=\"25400\"><a:noFill/></a:ln>", refs2, {r, std::nullopt, 2.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paint_of(c.props, c.style), c.paint);
  }
}

}  // namespace
}  // namespace tavix
