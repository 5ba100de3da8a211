/*
 * Checks how a wp:anchor element becomes a word::Float, how alt text is read and written, and how
 * fills, line dashes and object labels are written. The anchor tests build markup from strings,
 * parse it, pass it to read_anchor_float and compare the fields that come back. Offsets and
 * distances are given in EMU, 12700 to the point, and are expected in points. The writing tests
 * compare exact strings and empty the output string before they use it again. Alt text is also
 * taken the whole way round, from value to markup and back.
 */
#include "word/docx/detail/drawingml/drawing_anchor_xml.h"

#include <gtest/gtest.h>

#include "word/doc/wrap.h"
#include "word/docx/detail/drawingml/drawing_fill_xml.h"
#include "word/docx/tests/drawing_xml_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using draw_test::parse_element;
using word::FloatAlign;
using word::RelativeFrom;
using word::WrapKind;
using word::WrapText;

// Both strings go into the markup unchanged, so a caller must quote attribute values and escape
// text itself.
word::Float anchor(const std::string& attrs, const std::string& children) {
  return read_anchor_float(parse_element("<wp:anchor " + attrs + ">" + children + "</wp:anchor>"));
}

TEST(DrawingAnchor, DefaultsWithoutChildren) {
  const word::Float f = anchor("", "");
  EXPECT_EQ(f.wrap, WrapKind::Square);
  EXPECT_EQ(f.wrap_text, WrapText::BothSides);
  EXPECT_EQ(f.h_rel, RelativeFrom::Column);
  // Without a positionV the vertical frame is Column as well. Paragraph comes only from a
  // positionV whose relativeFrom is not usable, as the Positions test shows.
  EXPECT_EQ(f.v_rel, RelativeFrom::Column);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 0);
  EXPECT_FALSE(f.h_align);
  EXPECT_FALSE(f.wrap_polygon);
  EXPECT_FALSE(f.outside_cell);
}

TEST(DrawingAnchor, WrapKinds) {
  struct Case {
    std::string attrs, children;
    WrapKind wrap;
    WrapText text;
  };
  // The off values of behindDoc are matched by case: "false", "off" and "0" put the drawing in
  // front, while "False" counts as on. Of several wraps the last one sets the kind.
  // wrapTopAndBottom carries no wrapText, so the Left of the wrapTight before it stays. An unknown
  // wrapText such as "Left" gives BothSides.
  const Case cases[] = {
      {"behindDoc=\"1\"", "<wp:wrapNone/>", WrapKind::BehindText, WrapText::BothSides},
      {"behindDoc=\"False\"", "<wp:wrapNone/>", WrapKind::BehindText, WrapText::BothSides},
      {"behindDoc=\"false\"", "<wp:wrapNone/>", WrapKind::InFrontOfText, WrapText::BothSides},
      {"behindDoc=\"off\"", "<wp:wrapNone/>", WrapKind::InFrontOfText, WrapText::BothSides},
      {"behindDoc=\"0\"", "<wp:wrapNone/>", WrapKind::InFrontOfText, WrapText::BothSides},
      {"", "<wp:wrapNone/>", WrapKind::InFrontOfText, WrapText::BothSides},
      {"", "<wp:wrapTight wrapText=\"left\"/><wp:wrapSquare wrapText=\"bothSides\"/>", WrapKind::Square,
       WrapText::BothSides},
      {"", "<wp:wrapSquare wrapText=\"largest\"/>", WrapKind::Square, WrapText::Largest},
      {"", "<wp:wrapThrough wrapText=\"right\"/>", WrapKind::Through, WrapText::Right},
      {"", "<wp:wrapSquare wrapText=\"Left\"/>", WrapKind::Square, WrapText::BothSides},
      {"", "<wp:wrapTight wrapText=\"left\"/><wp:wrapTopAndBottom/>", WrapKind::TopAndBottom, WrapText::Left},
      // The fallback branch of markup compatibility is read, never a choice.
      {"",
       "<mc:AlternateContent><mc:Choice Requires=\"wp14\"><wp:wrapTight/></mc:Choice>"
       "<mc:Fallback><wp:wrapTopAndBottom/></mc:Fallback></mc:AlternateContent>",
       WrapKind::TopAndBottom, WrapText::BothSides},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs + c.children);
    const word::Float f = anchor(c.attrs, c.children);
    EXPECT_EQ(f.wrap, c.wrap);
    EXPECT_EQ(f.wrap_text, c.text);
  }
}

TEST(DrawingAnchor, Positions) {
  // topMargin is no horizontal frame and character is no vertical one, so each axis falls back to
  // its own default, Column and Paragraph. The offset 914400 / 12700 gives 72 points.
  word::Float f = anchor("", "<wp:positionH relativeFrom=\"topMargin\"><wp:posOffset>914400</wp:posOffset></wp:positionH>"
                             "<wp:positionV relativeFrom=\"character\"><wp:posOffset>-20000000000</wp:posOffset></wp:positionV>");
  EXPECT_EQ(f.h_rel, RelativeFrom::Column);
  EXPECT_EQ(f.v_rel, RelativeFrom::Paragraph);
  EXPECT_FLOAT_EQ(f.x, 72);
  // The offset would be about -1574803 points and is held at -14400.
  EXPECT_FLOAT_EQ(f.y, -14400);

  // The spaces around the align word are ignored. An alignment does not displace an offset given
  // with it: both are kept, here Center and 12700 / 12700 = 1 point.
  f = anchor("", "<wp:positionH relativeFrom=\"page\"><wp:align> center </wp:align><wp:posOffset>12700</wp:posOffset>"
                 "</wp:positionH>");
  EXPECT_EQ(f.h_rel, RelativeFrom::Page);
  EXPECT_EQ(f.h_align, FloatAlign::Center);
  EXPECT_FLOAT_EQ(f.x, 1);
  EXPECT_EQ(f.v_rel, RelativeFrom::Column);  // no positionV
  EXPECT_EQ(f.y, 0);

  // An offset that is not a number reads as 0, while one with a unit is converted, so 1in is 72
  // points. The vertical position may come before the horizontal one.
  f = anchor("", "<wp:positionV relativeFrom=\"line\"><wp:posOffset>abc</wp:posOffset></wp:positionV>"
                 "<wp:positionH relativeFrom=\"insideMargin\"><wp:posOffset>1in</wp:posOffset></wp:positionH>");
  EXPECT_EQ(f.v_rel, RelativeFrom::Line);
  EXPECT_EQ(f.y, 0);
  EXPECT_EQ(f.h_rel, RelativeFrom::InsideMargin);
  EXPECT_FLOAT_EQ(f.x, 72);
}

TEST(DrawingAnchor, AlignTokens) {
  // Both axes share one set of values, so top and left are both Start. The words are matched by
  // case, and an unknown or empty word gives no alignment.
  expect_results<std::string_view, std::optional<FloatAlign>>(parse_float_align, {
      {"top", FloatAlign::Start}, {"left", FloatAlign::Start}, {"bottom", FloatAlign::End},
      {"outside", FloatAlign::Outside}, {"Center", std::nullopt}, {"", std::nullopt},
  });
}

TEST(DrawingAnchor, DistancesAndCells) {
  // The two side distances end in one value, here the larger: 114300 is 9 points and 228600 is 18.
  // A negative distance becomes 0, and 100000000, about 7874 points, is held at 1584.
  word::Float f = anchor("distL=\"114300\" distR=\"228600\" distT=\"-5\" distB=\"100000000\" layoutInCell=\"0\"", "");
  EXPECT_FLOAT_EQ(f.dist, 18);
  EXPECT_EQ(f.dist_top, 0);
  EXPECT_FLOAT_EQ(f.dist_bottom, 1584);
  EXPECT_TRUE(f.outside_cell);
  // As with behindDoc, "False" is not an off value, so the drawing stays in the cell.
  for (const char* v : {"1", "False", "true"}) {
    SCOPED_TRACE(v);
    EXPECT_FALSE(anchor(std::string("layoutInCell=\"") + v + "\"", "").outside_cell);
  }
}

std::string polygon(const std::string& attrs, const std::string& points) {
  return "<wp:wrapTight><wp:wrapPolygon " + attrs + ">" + points + "</wp:wrapPolygon></wp:wrapTight>";
}

// The first point becomes wp:start and the others wp:lineTo, in list order. No closing point is
// added, so a test that wants one lists it.
std::string pts(std::initializer_list<std::pair<int, int>> list) {
  std::string out;
  bool first = true;
  for (auto [x, y] : list) {
    out += std::string(first ? "<wp:start" : "<wp:lineTo") + " x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\"/>";
    first = false;
  }
  return out;
}

TEST(DrawingAnchor, WrapPolygons) {
  // This outline runs along the full 0 to 21600 box and says no more than a plain rectangle. It is
  // therefore dropped unless it is marked as edited, and a repeated first point at the end makes
  // no difference.
  const std::string square = pts({{0, 0}, {21600, 0}, {21600, 21600}, {0, 21600}});
  EXPECT_FALSE(anchor("", polygon("", square)).wrap_polygon);
  EXPECT_TRUE(anchor("", polygon("edited=\"1\"", square)).wrap_polygon);
  EXPECT_FALSE(anchor("", polygon("", pts({{0, 0}, {21600, 0}, {21600, 21600}, {0, 21600}, {0, 0}}))).wrap_polygon);

  // The last point repeats the first but stays here, since two points would be too few for a
  // polygon.
  word::Float f = anchor("", polygon("", pts({{5, 5}, {100, 5}, {5, 5}})));
  ASSERT_TRUE(f.wrap_polygon);
  EXPECT_EQ(f.wrap_polygon->points.size(), 3u);

  // Coordinates are held within 86400 either way, which is four times 21600. The polygon is kept
  // without the edited mark because it is not the full box.
  f = anchor("", polygon("edited=\"false\"", pts({{100000, -90000}, {0, 0}, {10, 0}, {0, 10}})));
  ASSERT_TRUE(f.wrap_polygon);
  EXPECT_FALSE(f.wrap_polygon->edited);
  EXPECT_EQ(f.wrap_polygon->points[0], (word::WrapPoint{86400, -86400}));

  // Points with a bad coordinate are skipped: two remain, too few.
  EXPECT_FALSE(anchor("", polygon("", pts({{1, 1}, {2, 2}}) + "<wp:lineTo x=\"a\" y=\"1\"/>")).wrap_polygon);
  // A later wrap without a polygon clears the earlier one.
  EXPECT_FALSE(anchor("", polygon("edited=\"1\"", square) + "<wp:wrapThrough/>").wrap_polygon);
}

TEST(DrawingAnchor, PolygonLimits) {
  // 1026 points: only the first 1025 are looked at; the last of them is
  // the first again and goes; 1024 remain.
  std::string p = "<wp:start x=\"0\" y=\"0\"/>";
  // With the start this makes 1024 points, so the closing point below is the 1025th and {7, 7} the
  // 1026th.
  for (int i = 1; i < 1024; ++i) p += "<wp:lineTo x=\"" + std::to_string(i) + "\" y=\"1\"/>";
  p += "<wp:lineTo x=\"0\" y=\"0\"/><wp:lineTo x=\"7\" y=\"7\"/>";
  word::Float f = anchor("", polygon("", p));
  ASSERT_TRUE(f.wrap_polygon);
  EXPECT_EQ(f.wrap_polygon->points.size(), 1024u);
  // The last point is the loop's own, so {7, 7} does not move up into the place of the dropped
  // closing point.
  EXPECT_EQ(f.wrap_polygon->points.back(), (word::WrapPoint{1023, 1}));
  // 1100 distinct points keep 1024.
  std::string q = "<wp:start x=\"0\" y=\"0\"/>";
  // With y at 2 no later point equals the start, so there is no closing point to drop and the cut
  // falls at 1024 exactly.
  for (int i = 1; i < 1100; ++i) q += "<wp:lineTo x=\"" + std::to_string(i) + "\" y=\"2\"/>";
  f = anchor("", polygon("", q));
  ASSERT_TRUE(f.wrap_polygon);
  EXPECT_EQ(f.wrap_polygon->points.size(), 1024u);
}

TEST(DrawingAnchor, AltTextReadAndWritten) {
  // A null element is allowed and gives the default alt text.
  word::AltText alt = read_alt_text(nullptr);
  EXPECT_EQ(alt, word::AltText{});

  XmlElement pr = parse_element("<wp:docPr id=\"1\" name=\"P\" title=\"T\"/>");
  alt = read_alt_text(&pr);
  // Without a descr the title also serves as the text.
  EXPECT_EQ(alt.text, "T");
  EXPECT_EQ(alt.title, "T");
  std::string out;
  // Text equal to the title is written without a descr, so markup that had only a title comes back
  // unchanged.
  write_doc_pr(out, "wp:docPr", "1", "P", alt.text, alt, false);
  EXPECT_EQ(out, "<wp:docPr id=\"1\" name=\"P\" title=\"T\"/>");

  out.clear();
  // With no title to stand in for it, an empty text is still written as descr="", while the empty
  // title is left out.
  write_doc_pr(out, "wp:docPr", "2", "Q", "", word::AltText{}, true);
  EXPECT_EQ(out, "<wp:docPr id=\"2\" name=\"Q\" descr=\"\" hidden=\"1\"/>");

  pr = parse_element("<wp:docPr id=\"1\" name=\"P\" descr=\"a&amp;b\" title=\"T\"/>");
  alt = read_alt_text(&pr);
  EXPECT_EQ(alt.text, "a&b");
  out.clear();
  write_doc_pr(out, "pic:cNvPr", "1", "P", alt.text, alt, false);
  EXPECT_EQ(out, "<pic:cNvPr id=\"1\" name=\"P\" descr=\"a&amp;b\" title=\"T\"/>");

  // Long texts keep their first 10000 characters.
  const std::string long_title(10005, 'x');
  pr = parse_element("<wp:docPr title=\"" + long_title + "\"/>");
  EXPECT_EQ(read_alt_text(&pr).title.size(), 10000u);
}

TEST(DrawingAnchor, DecorativeFlag) {
  struct Case {
    std::string uri, inner;
    bool decorative;
  };
  const std::string uri = "{C183D7F6-B498-43B3-948B-1728B52AA6E4}";
  // The extension is found by its uri without regard to case, and the same child under another uri
  // is ignored. The flag needs an explicit on value: a missing val counts as off.
  const Case cases[] = {
      {uri, "<adec:decorative val=\"1\"/>", true},
      {"{c183d7f6-b498-43b3-948b-1728b52aa6e4}", "<adec:decorative val=\"true\"/>", true},
      {uri, "<adec:decorative/>", false},
      {uri, "<adec:decorative val=\"off\"/>", false},
      {"{00000000-0000-0000-0000-000000000000}", "<adec:decorative val=\"1\"/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri + c.inner);
    XmlElement pr = parse_element("<wp:docPr id=\"1\" name=\"P\"><a:extLst><a:ext uri=\"" + c.uri + "\">" + c.inner +
                                  "</a:ext></a:extLst></wp:docPr>");
    EXPECT_EQ(read_alt_text(&pr).decorative, c.decorative);
  }
  // Written and read back.
  word::AltText alt{"d", "t", true};
  std::string out;
  write_doc_pr(out, "wp:docPr", "3", "N", alt.text, alt, false);
  EXPECT_EQ(out,
            "<wp:docPr id=\"3\" name=\"N\" descr=\"d\" title=\"t\"><a:extLst><a:ext "
            "uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\"><adec:decorative "
            "xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\" val=\"1\"/></a:ext></a:extLst>"
            "</wp:docPr>");
  XmlElement back = parse_element(out);
  // This compares the whole value, so the text, the title and the flag must all survive the way
  // through the markup.
  EXPECT_EQ(read_alt_text(&back), alt);
}

TEST(DrawingFill, FillsDashesAndLabels) {
  std::string out;
  write_fill_color(out, std::nullopt);
  EXPECT_EQ(out, "<a:noFill/>");
  out.clear();
  // Each channel takes two uppercase hex digits, so 0x0F must keep its leading zero.
  write_fill_color(out, word::Rgb{0x12, 0xAB, 0x0F});
  EXPECT_EQ(out, "<a:solidFill><a:srgbClr val=\"12AB0F\"/></a:solidFill>");

  struct DashCase {
    word::LineDash dash;
    std::string xml;
  };
  // A default dash and a custom one without stops both write nothing, not an empty custDash
  // element.
  const DashCase dashes[] = {
      {{}, ""},
      {word::LineDash::custom({}), ""},
      {{word::LineDashKind::LongDashDotDot, {}}, "<a:prstDash val=\"lgDashDotDot\"/>"},
      {{word::LineDashKind::SystemDot, {}}, "<a:prstDash val=\"sysDot\"/>"},
      {word::LineDash::custom({{300000, 100000}, {1, 0}}),
       "<a:custDash><a:ds d=\"300000\" sp=\"100000\"/><a:ds d=\"1\" sp=\"0\"/></a:custDash>"},
  };
  for (const DashCase& c : dashes) {
    SCOPED_TRACE(c.xml);
    out.clear();
    write_line_dash(out, c.dash);
    EXPECT_EQ(out, c.xml);
  }
  out.clear();
  // Of 70 stops only 64 are written; the loop below counts them by their opening tags.
  write_line_dash(out, word::LineDash::custom(std::vector<word::DashStop>(70, {2, 3})));
  std::size_t n = 0;
  for (std::size_t at = out.find("<a:ds "); at != std::string::npos; at = out.find("<a:ds ", at + 1)) ++n;
  EXPECT_EQ(n, 64u);

  // An ink label needs both the ink kind and a known tool; otherwise the label is "Shape" and the
  // name. The number follows as "#7" only when the flag before it is true.
  expect_calls<LabelKind, std::optional<InkLabel>, std::string_view, std::string>(object_label, {
      {LabelKind::Ink, InkLabel{word::InkTool::Pencil, true, 7}, "Ink 1", "Ink Pencil Ink 1 #7"},
      {LabelKind::Ink, InkLabel{word::InkTool::Highlighter, false, 7}, "n", "Ink Highlighter n"},
      {LabelKind::Ink, InkLabel{std::nullopt, true, 7}, "n", "Shape n"},
      {LabelKind::Ink, std::nullopt, "n", "Shape n"},
      {LabelKind::Shape, InkLabel{word::InkTool::Pen, true, 1}, "n", "Shape n"},
  });
}

}  // namespace
}  // namespace tavix
