/*
 * Pins down the text that the drawing writer produces for pictures, charts and shapes, mostly by
 * comparing exact XML. A fixture holds one sheet and one theme and sends lists of items through
 * write_drawing_part, running each result through xml_fault before a test looks at it; anchors and
 * transforms are also tested directly. The expected numbers are EMU at 9525 to the pixel, so a box
 * 10 wide has an extent of 95250. The last tests need no sheet: they cover the choice of a
 * picture's extension and content type, and the rounding in to_emu.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet/model/ink.h"
#include "sheet/xlsx/drawing/drawing_writer.h"
#include "common/package/tests/package_entries.h"

namespace tavix {
namespace {

// The offsets into the cell keep their defaults; a test that needs them sets dx and dy afterwards.
Anchor at(uint32_t row, uint32_t col, float w, float h, AnchorMode mode = AnchorMode::MoveAndSize) {
  return Anchor{.cell = {row, col}, .width = w, .height = h, .mode = mode};
}

// The text between the first `open` at or after `from` and the next `close`.
std::string between(const std::string& text, std::string_view open, std::string_view close, std::size_t from = 0) {
  // A missing marker and an empty stretch between markers both give an empty string, so a
  // comparison with real text fails in either case.
  const auto a = text.find(open, from);
  if (a == std::string::npos) return "";
  const auto b = text.find(close, a + open.size());
  return b == std::string::npos ? "" : text.substr(a + open.size(), b - a - open.size());
}

// Steps on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
std::size_t count(const std::string& text, std::string_view piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Googletest builds a new fixture for each test, so a column widened on the sheet in one test
// leaves the others with the default geometry.
class DrawingWriter_ : public ::testing::Test {
 protected:
  Sheet sheet{"S"};
  Theme theme = Theme::default_theme();

  std::string write(const std::vector<DrawingItem>& items) {
    std::string part = write_drawing_part(sheet, theme, items);
    // EXPECT, because ASSERT can't be used in a function that returns a value. A faulty part is
    // reported and still handed to the caller's own checks.
    EXPECT_EQ(test::xml_fault(part), "");
    return part;
  }
};

// Ids and names come from the place in the list, counted across all kinds: index i gets id i + 2
// and the number i + 1 in its name. The chart at index 2 is therefore id 4 and "Chart 3", though
// it is the only chart.
TEST_F(DrawingWriter_, NumbersObjectsByTheirPlaceInTheList) {
  Image p1, p2;
  p1.anchor = p2.anchor = at(0, 0, 10, 10);
  // The tab has to be written as a character reference, because an XML reader turns a literal tab
  // in an attribute into a space.
  p1.alt = "a \"quoted\"\ttab & <b>";
  Chart c;
  c.anchor = at(1, 1, 10, 10);
  Shape s;
  s.anchor = at(2, 2, 10, 10);
  // Must not reach the output: the shape is fourth in the list and gets id 5.
  s.id = 99;
  const std::string part = write({{&p1, "rId1"}, {&p2, "rId2"}, {&c, "rId3"}, {&s, ""}});
  EXPECT_TRUE(part.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xdr:wsDr "));
  EXPECT_NE(part.find("<xdr:cNvPr id=\"2\" name=\"Picture 1\" descr=\"a &quot;quoted&quot;&#9;tab &amp; &lt;b&gt;\"/>"),
            std::string::npos);
  EXPECT_NE(part.find("<xdr:cNvPr id=\"3\" name=\"Picture 2\" descr=\"\"/>"), std::string::npos);
  EXPECT_NE(part.find("<xdr:cNvPr id=\"4\" name=\"Chart 3\"/>"), std::string::npos);
  EXPECT_NE(part.find("<xdr:cNvPr id=\"5\" name=\"Shape 4\"/>"), std::string::npos);
  EXPECT_NE(part.find("<a:blip r:embed=\"rId2\"/>"), std::string::npos);
  EXPECT_NE(part.find("<c:chart r:id=\"rId3\"/>"), std::string::npos);
  EXPECT_EQ(count(part, "<xdr:clientData/></xdr:twoCellAnchor>"), 4u);
  EXPECT_TRUE(part.ends_with("</xdr:wsDr>"));

  // Alone in the list, the same shape is id 2 and "Shape 1", so neither number sticks to the
  // object.
  const std::string only_shape = write({{&s, ""}});
  EXPECT_NE(only_shape.find("<xdr:cNvPr id=\"2\" name=\"Shape 1\"/>"), std::string::npos);
}

TEST_F(DrawingWriter_, AnchorsFollowTheSheetGeometry) {
  LineInfo wide;
  wide.size = 100;
  // Only column 1 is widened. Column 0 keeps its default 64 pixels and the rows their 20, which
  // the last case shows by ending exactly at the corner of cell (1, 1).
  sheet.cols[1] = wide;
  struct Case {
    const char* what;
    Anchor anchor;
    std::string open;
  };
  // Starts 80 pixels into the 100-wide column 1 and is 30 wide, so the right edge at 110 falls 10
  // pixels into column 2: colOff 95250. Vertically 5 + 10 = 15 stays inside row 2, giving 142875.
  Anchor offset = at(2, 1, 30, 10, AnchorMode::MoveOnly);
  offset.dx = 80;
  offset.dy = 5;
  // The start corner is clamped to offset 0 in column 1, but the end corner uses the real offset:
  // 10 pixels left of column 1 is 54 into column 0, and 54 × 9525 = 514350. The width of -5 adds
  // nothing, and the NaN offset counts as 0.
  Anchor negative = at(0, 1, -5, -1, AnchorMode::Absolute);
  negative.dx = -10;
  negative.dy = std::nanf("");
  const Case cases[] = {
      {"move only is still a two-cell anchor", offset,
       "<xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>762000</xdr:colOff>"
       "<xdr:row>2</xdr:row><xdr:rowOff>47625</xdr:rowOff></xdr:from><xdr:to><xdr:col>2</xdr:col>"
       "<xdr:colOff>95250</xdr:colOff><xdr:row>2</xdr:row><xdr:rowOff>142875</xdr:rowOff></xdr:to>"},
      {"negative sizes count as 0, a negative offset still moves", negative,
       "<xdr:twoCellAnchor editAs=\"absolute\"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>"
       "<xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>0</xdr:col>"
       "<xdr:colOff>514350</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"},
      {"move and size has no editAs", at(0, 0, 64, 20),
       "<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>"
       "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>"
       "<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The closing tag is the same for the three modes; only editAs in the opening tag tells them
    // apart.
    const auto [open, close] = write_drawing_anchor(sheet, c.anchor);
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(close, "</xdr:twoCellAnchor>");
  }
  // Negative sizes become 0 here as well. In the next check 1.5 pixels are 14287.5 EMU, rounded up
  // to 14288, and a height too large for 64 bits stops at the largest int64 value.
  EXPECT_EQ(format_xfrm("a:xfrm", negative), "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm>");
  EXPECT_EQ(format_xfrm("xdr:xfrm", at(0, 0, 1.5f, 2e30f)),
            "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"14288\" cy=\"9223372036854775807\"/></xdr:xfrm>");
}

// These kinds go inside an AlternateContent block: a reader that understands the namespace named
// in Requires takes the Choice, another takes the Fallback. The prefix depends on the kind, cx1
// for the histogram and cx2 for the funnel.
TEST_F(DrawingWriter_, ChartExtensionKindsGetAnAlternateContentBlock) {
  Chart funnel, histogram;
  funnel.kind = ChartType::Funnel;
  histogram.kind = ChartType::Histogram;
  funnel.anchor = histogram.anchor = at(0, 0, 10, 20);
  const std::string part = write({{&histogram, "rId1"}, {&funnel, "rId2"}});
  const std::string xfrm = "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"95250\" cy=\"190500\"/></xdr:xfrm>";
  EXPECT_NE(part.find(
                "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                "<mc:Choice xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\" "
                "Requires=\"cx1\"><xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" "
                "name=\"Chart 1\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>" + xfrm +
                "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">"
                "<cx:chart xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"rId1\"/>"
                "</a:graphicData></a:graphic></xdr:graphicFrame></mc:Choice><mc:Fallback>"),
            std::string::npos)
      << part;
  EXPECT_NE(part.find("<mc:Choice xmlns:cx2=\"http://schemas.microsoft.com/office/drawing/2015/10/21/chartex\" "
                      "Requires=\"cx2\">"),
            std::string::npos);
  EXPECT_EQ(count(part, "<a:t>This chart type can't be shown by this application.</a:t>"), 2u);
}

// Each case compares everything after the cNvPr element, so a change in element order fails too.
// The schema fixes that order: geometry, fill, outline, then the text body.
TEST_F(DrawingWriter_, ShapesWithTheirOutlineFillAndText) {
  struct Case {
    const char* what;
    Shape shape;
    std::string body;  // from cNvSpPr to the end of the shape
  };
  Shape box;
  // With no anchor set, a text box gets anchor "t", while the icon and the refused ink below leave
  // the attribute out.
  box.kind = ShapeType::TextBox;
  // Each line break starts a new paragraph, so this makes four: "a", empty, "b", empty. An empty
  // one holds endParaRPr in place of a run.
  box.text = "a\n\nb\n";
  Shape arrow;
  // Arrow and Line share the preset geometry "line". The arrow adds a tailEnd and falls back to
  // black.
  arrow.kind = ShapeType::Arrow;
  Shape line;
  line.kind = ShapeType::Line;
  Shape no_line;
  no_line.kind = ShapeType::Ellipse;
  no_line.format.no_line = true;
  no_line.line = Color::from_rgb(0x00FF00);
  no_line.fill = Color::from_theme(4);
  Shape formatted;
  formatted.kind = ShapeType::RoundedRectangle;
  formatted.line = Color::from_rgb(0x123456);
  // The carriage return becomes a character reference, since an XML reader would turn a literal
  // one into a line feed. It doesn't start a new paragraph.
  formatted.text = "x<y\r";
  // sz counts hundredths of a point, and the size is first raised to 1 point: 0.5 gives 100, not
  // 50.
  formatted.format.font_size = 0.5f;
  formatted.format.bold = formatted.format.italic = true;
  formatted.format.font = "A \"B\"";
  formatted.format.text_color = Color::from_rgb(0xFF0000);
  // The width of 200 is written as 1270000 EMU, which is 100 points.
  formatted.format.text_outline = TextOutline{Color::from_rgb(0x0000FF), 200};
  formatted.format.align = ShapeTextAlign::Right;
  formatted.format.anchor = ShapeTextAnchor::Bottom;
  Shape big;
  big.kind = ShapeType::Triangle;
  big.text = "t";
  big.format.font_size = 5000;
  big.format.align = ShapeTextAlign::Center;
  big.format.anchor = ShapeTextAnchor::Middle;
  Shape nan_size;
  nan_size.kind = ShapeType::Icon;
  nan_size.text = "n";
  nan_size.format.font_size = std::nanf("");
  Shape refused_ink;  // one point: no stroke, a plain rectangle with its fill and text
  refused_ink.kind = ShapeType::Ink;
  refused_ink.text = "1.0,1.0";
  // The stroke width sits in the red byte of the fill, so once the shape is written as a rectangle
  // it shows up as the colour 030000.
  refused_ink.fill = ink_width_fill(3);
  refused_ink.line = Color::from_rgb(0x1F5FC9);
  // The shapes keep their default anchor, whose size is 0 by 0.
  const std::string geom = "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm>";
  const Case cases[] = {
      {"text box", box,
       "<xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr><xdr:spPr>" + geom +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr wrap=\"square\" "
           "rtlCol=\"0\" anchor=\"t\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>a</a:t></a:r></a:p><a:p>"
           "<a:endParaRPr lang=\"en-US\"/></a:p><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>b</a:t></a:r></a:p><a:p>"
           "<a:endParaRPr lang=\"en-US\"/></a:p></xdr:txBody></xdr:sp>"},
      {"arrow without a colour is black", arrow,
       "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + geom +
           "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"9525\"><a:solidFill><a:srgbClr "
           "val=\"000000\"/></a:solidFill><a:tailEnd type=\"triangle\"/></a:ln></xdr:spPr></xdr:sp>"},
      {"line without a colour has no outline", line,
       "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + geom + "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>"},
      {"no line wins over a line colour", no_line,
       "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + geom +
           "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"156082\"/>"
           "</a:solidFill><a:ln><a:noFill/></a:ln></xdr:spPr></xdr:sp>"},
      {"run format", formatted,
       "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + geom +
           "<a:prstGeom prst=\"roundRect\"><a:avLst/></a:prstGeom><a:ln w=\"9525\"><a:solidFill><a:srgbClr "
           "val=\"123456\"/></a:solidFill></a:ln></xdr:spPr><xdr:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\" "
           "anchor=\"b\"/><a:lstStyle/><a:p><a:pPr algn=\"r\"/><a:r><a:rPr lang=\"en-US\" sz=\"100\" b=\"1\" "
           "i=\"1\"><a:ln w=\"1270000\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln><a:solidFill>"
           "<a:srgbClr val=\"FF0000\"/></a:solidFill><a:latin typeface=\"A &quot;B&quot;\"/></a:rPr>"
           "<a:t>x&lt;y&#13;</a:t></a:r></a:p></xdr:txBody></xdr:sp>"},
      {"font size 5000 is 4000", big,
       "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + geom +
           "<a:prstGeom prst=\"triangle\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr wrap=\"square\" "
           "rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr lang=\"en-US\" "
           "sz=\"400000\"/><a:t>t</a:t></a:r></a:p></xdr:txBody></xdr:sp>"},
      {"a NaN size is left out", nan_size,
       "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + geom +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr wrap=\"square\" "
           "rtlCol=\"0\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>n</a:t></a:r></a:p></xdr:txBody></xdr:sp>"},
      {"refused ink", refused_ink,
       "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + geom +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"030000\"/></a:solidFill>"
           "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"1F5FC9\"/></a:solidFill></a:ln></xdr:spPr><xdr:txBody>"
           "<a:bodyPr wrap=\"square\" rtlCol=\"0\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>1.0,1.0</a:t>"
           "</a:r></a:p></xdr:txBody></xdr:sp>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string part = write({{&c.shape, ""}});
    EXPECT_EQ(between(part, "<xdr:cNvPr id=\"2\" name=\"Shape 1\"/>", "<xdr:clientData/>"), c.body);
  }
}

TEST_F(DrawingWriter_, InkStrokesGoInTheInkForm) {
  Shape ink;
  ink.kind = ShapeType::Ink;
  ink.anchor = at(0, 0, 10, 10, AnchorMode::Absolute);
  ink.text = "0.0,0.0;5.0,5.0";
  ink.fill = ink_width_fill(2);
  ink.line = Color::from_rgb(0x102030);
  Shape after;
  const std::string part = write({{&after, ""}, {&ink, ""}});
  // Ink is numbered by its id, not its place: second in the list gives id 3 and "Ink 3", where
  // another shape would be "Shape 2".
  EXPECT_NE(part.find("<xdr:cNvPr id=\"3\" name=\"Ink 3\"/>"), std::string::npos);
  EXPECT_NE(part.find("<a:custGeom>"), std::string::npos);
}

// A known MIME type decides, whatever its case and whatever the bytes are: IMAGE/JPEG with PNG
// data stays jpeg. An unknown or missing type falls back to the signature at the start of the
// data, and png is the last resort.
TEST(PictureFiles, ExtensionsAndContentTypes) {
  const std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 1}, jpeg{0xFF, 0xD8}, gif{'G', 'I', 'F', '8', '9'}, other{1, 2, 3};
  struct Case {
    std::string_view mime;
    std::vector<uint8_t> data;
    std::string_view extension;
    std::string_view content_type;
  };
  const Case cases[] = {
      {"image/png", other, "png", "image/png"},       {"IMAGE/JPEG", png, "jpeg", "image/jpeg"},
      {"image/jpg", {}, "jpeg", "image/jpeg"},        {"image/gif", {}, "gif", "image/gif"},
      {"image/bmp", {}, "bmp", "image/bmp"},          {"image/tiff", {}, "tiff", "image/tiff"},
      {"image/webp", {}, "webp", "image/webp"},       {"image/x-emf", {}, "emf", "image/x-emf"},
      {"image/x-wmf", {}, "wmf", "image/x-wmf"},      {"image/svg+xml", {}, "svg", "image/svg+xml"},
      {"image/heic", png, "png", "image/png"},        {"", jpeg, "jpeg", "image/jpeg"},
      {"application/x", gif, "gif", "image/gif"},     {"image/heic", {}, "png", "image/png"},
      {"image/heic", {0x89, 'P', 'N'}, "png", "image/png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mime);
    const std::string_view extension = picture_extension(c.mime, c.data);
    EXPECT_EQ(extension, c.extension);
    EXPECT_EQ(media_content_type(extension), c.content_type);
  }
  // Extensions are matched in lower case; one that isn't known gets the PNG type.
  EXPECT_EQ(media_content_type("JPEG"), "image/png");
}

TEST(PictureFiles, EmuRounding) {
  EXPECT_EQ(to_emu(1.5), 14288);
  EXPECT_EQ(to_emu(-3), 0);
  EXPECT_EQ(to_emu(std::nan("")), 0);
  EXPECT_EQ(to_emu(1e300), INT64_MAX);
}

}  // namespace
}  // namespace tavix
