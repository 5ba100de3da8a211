/*
 * Feeds hand-written drawing XML to the workbook reader and checks the shapes, pictures, ids and
 * notices that come out. Small string builders nest into one another: markers and objects go into
 * an anchor, anchors into a drawing, and DrawingFixture packs that drawing with its relationships
 * and parts into a package and reads it. Since the whole reader runs, the tests look at the
 * finished sheet and not at steps in between. The two DrawingElements tests at the end skip the
 * package and call the helpers for colours and alternate content directly on small XML trees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/xlsx/drawing/drawing_reader.h"
#include "sheet/xlsx/tests/xlsx_fixture.h"
#include "sheet/xlsx/xlsx_reader.h"

namespace tavix {
namespace {

using test::XlsxFixture;

// This namespace is for the Relationship elements themselves; the types they name start with
// test::kRelNs instead.
constexpr const char* kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string relationships(const std::string& inner) {
  return std::string("<Relationships xmlns=\"") + kPackageRelNs + "\">" + inner + "</Relationships>";
}

// Takes only the last segment of the type, such as "image", and puts it behind test::kRelNs. With
// `external` set, the target is an address outside the package and not a part in it.
std::string relationship(const std::string& id, const std::string& type, const std::string& target,
                         bool external = false) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + test::kRelNs + "/" + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}

// The root declares the prefixes xdr, a, r and mc, so objects placed inside can use them without
// declaring them again.
std::string drawing(const std::string& anchors) {
  return "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">" + anchors + "</xdr:wsDr>";
}

// Column comes before row here, the reverse of Anchor. Offsets are in EMU, 9525 to the pixel, so
// 95250 reads as 10. All values are strings so that a test can pass text that is no valid number.
std::string marker(const char* tag, const std::string& col, const std::string& col_off, const std::string& row,
                   const std::string& row_off) {
  return std::string("<xdr:") + tag + "><xdr:col>" + col + "</xdr:col><xdr:colOff>" + col_off +
         "</xdr:colOff><xdr:row>" + row + "</xdr:row><xdr:rowOff>" + row_off + "</xdr:rowOff></xdr:" + tag + ">";
}

// Starts in column 1, 10 pixels in, at the top of row 1. With columns 64 wide and rows 20 high,
// the default end at column 2, row 3 gives 64 - 10 = 54 by 2 * 20 = 40. `objects` may hold several
// objects, which then share the anchor. `edit_as` is pasted into the tag and must bring its own
// leading space.
std::string two_cell(const std::string& objects, const std::string& to = marker("to", "2", "0", "3", "0"),
                     const std::string& edit_as = "") {
  return "<xdr:twoCellAnchor" + edit_as + ">" + marker("from", "1", "95250", "1", "0") + to + objects +
         "<xdr:clientData/></xdr:twoCellAnchor>";
}

// `inner` has to supply the spPr element, because the reader skips a shape without one. `nv`
// replaces the non-visual properties, which is where a text box is marked.
std::string shape(const std::string& inner, const std::string& nv = "<xdr:cNvSpPr/>") {
  return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"9\" name=\"x\"/>" + nv + "</xdr:nvSpPr>" + inner + "</xdr:sp>";
}

// `descr` is a whole attribute with its leading space, not just the alternative text.
std::string picture(const std::string& embed, const std::string& descr = "") {
  return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"p\"" + descr +
         "/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"" + embed +
         "\"/></xdr:blipFill><xdr:spPr/></xdr:pic>";
}

// One package: sheet S with its drawing, the drawing's relationships and
// further parts.
struct DrawingFixture {
  std::string anchors;
  std::string drawing_rels;  // inner Relationship elements; no part when empty
  std::vector<test::ZipEntry> parts;
  // Goes behind the sheet's data. The id must be rIdD, the one that build puts into the sheet's
  // relationships.
  std::string sheet_after = "<drawing r:id=\"rIdD\"/>";

  std::string build() const {
    XlsxFixture f;
    f.sheets = {{"S", test::sheet_xml("", sheet_after)}};
    // The test's own parts go in ahead of the entries added here, so the first of them has a fixed
    // position in the package. APictureTooLargeEndsTheRead depends on that.
    f.entries = parts;
    f.entries.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                         relationships(relationship("rIdD", "drawing", "../drawings/drawing1.xml"))});
    f.entries.push_back({"xl/drawings/drawing1.xml", drawing(anchors)});
    if (!drawing_rels.empty())
      f.entries.push_back({"xl/drawings/_rels/drawing1.xml.rels", relationships(drawing_rels)});
    return f.build();
  }

  // A failed read is reported and gives an XlsxRead without sheets; sheet() then throws instead of
  // reaching into an empty list.
  XlsxRead read() const {
    auto r = read_xlsx_workbook(build());
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().detail);
    return r ? std::move(*r) : XlsxRead{};
  }
};

// Compares the whole notice, so a changed wording or part name fails the test.
bool has_notice(const XlsxRead& r, std::string_view text) {
  return std::find(r.notices.begin(), r.notices.end(), text) != r.notices.end();
}

const Sheet& sheet(const XlsxRead& r) { return *r.workbook.sheets.at(0); }

TEST(DrawingReader, AnchorsInTheSheetsTerms) {
  struct Case {
    const char* what;
    std::string anchor;
    Anchor expected;
  };
  // Follows the field order of Anchor, row before column, while marker takes the column first.
  auto a = [](uint32_t row, uint32_t col, float dx, float dy, float w, float h, AnchorMode m) {
    return Anchor{{row, col}, dx, dy, w, h, m};
  };
  const std::string rect = shape("<xdr:spPr/>");
  // An end before the start gives size 0, never a negative one. In the hostile case column 20000
  // is held to the last one, 16383, and what is negative, too long or no number counts as 0; row
  // 2000000 is held to 1048575, so the height is 1048575 * 20 = 20971500. The absolute position is
  // turned into a cell: x is 1333500 / 9525 = 140 = 2 * 64 + 12, so column 2 with offset 12, and y
  // is 50 = 2 * 20 + 10, so row 2 with offset 10.
  const Case cases[] = {
      {"two cells", two_cell(rect), a(1, 1, 10, 0, 54, 40, AnchorMode::MoveAndSize)},
      {"without to: zero size", "<xdr:twoCellAnchor>" + marker("from", "1", "95250", "1", "0") + rect + "</xdr:twoCellAnchor>",
       a(1, 1, 10, 0, 0, 0, AnchorMode::MoveAndSize)},
      {"to before from", two_cell(rect, marker("to", "0", "0", "0", "0"), " editAs=\"twoCell\""),
       a(1, 1, 10, 0, 0, 0, AnchorMode::MoveAndSize)},
      {"one cell edit", two_cell(rect, marker("to", "1", "190500", "1", "95250"), " editAs=\"oneCell\""),
       a(1, 1, 10, 0, 10, 10, AnchorMode::MoveOnly)},
      {"absolute edit", two_cell(rect, marker("to", "1", "95250", "1", "0"), " editAs=\"absolute\""),
       a(1, 1, 10, 0, 0, 0, AnchorMode::Absolute)},
      {"hostile numbers", "<xdr:twoCellAnchor>" + marker("from", " 20000 ", "-5", "x", "99999999999999999999") +
                              marker("to", "-3", "1", "2000000", "-1") + rect + "</xdr:twoCellAnchor>",
       a(0, 16383, 0, 0, 0, 20971500, AnchorMode::MoveAndSize)},
      {"one cell anchor", "<xdr:oneCellAnchor>" + marker("from", "2", "0", "3", "9525") +
                              "<xdr:ext cx=\"190500\" cy=\"-5\"/>" + rect + "</xdr:oneCellAnchor>",
       a(3, 2, 0, 1, 20, 0, AnchorMode::MoveOnly)},
      {"absolute anchor", "<xdr:absoluteAnchor><xdr:pos x=\"1333500\" y=\"476250\"/><xdr:ext cx=\"95250\" "
                          "cy=\"95250\"/>" + rect + "</xdr:absoluteAnchor>",
       a(2, 2, 12, 10, 10, 10, AnchorMode::Absolute)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingFixture f;
    f.anchors = c.anchor;
    const XlsxRead r = f.read();
    ASSERT_EQ(sheet(r).shapes.size(), 1u);
    EXPECT_EQ(sheet(r).shapes[0].anchor, c.expected);
  }
  // A missing end only costs the size, but without a start there is no cell to hold the object, so
  // the anchor is dropped with its shape.
  DrawingFixture without_from;
  without_from.anchors = "<xdr:twoCellAnchor>" + marker("to", "1", "0", "1", "0") + rect + "</xdr:twoCellAnchor>";
  EXPECT_TRUE(sheet(without_from.read()).shapes.empty());
}

TEST(DrawingReader, PicturesAndWhatStopsThem) {
  DrawingFixture f;
  // Of the six pictures, rId1, rId2 and rId5 are read. rId3 is linked, rId4 names a part that
  // isn't there, and rId9 has no relationship at all.
  f.anchors = two_cell(picture("rId1", " descr=\"Logo &amp; tab&#9;\"") + picture("rId2")) +
              two_cell(picture("rId3") + picture("rId4") + picture("rId9") + picture("rId5"));
  f.drawing_rels = relationship("rId1", "image", "../media/IMAGE.PNG") +
                   relationship("rId2", "image", "../media/photo.jpe") +
                   relationship("rId3", "image", "https://example.com/x.png", true) +
                   relationship("rId4", "image", "../media/gone.png") +
                   relationship("rId5", "image", "../media/data.bin");
  // The types expected below show that the upper-case name is read as PNG, .jpe as JPEG, and that
  // a picture of unknown kind is kept as application/octet-stream.
  f.parts = {{"xl/media/IMAGE.PNG", "\x89PNG bytes"}, {"xl/media/photo.jpe", "\xFF\xD8"}, {"xl/media/data.bin", "?"}};
  const XlsxRead r = f.read();
  const auto& images = sheet(r).images;
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].mime, "image/png");
  EXPECT_EQ(images[0].alt, "Logo & tab\t");
  EXPECT_EQ(std::string(images[0].data.view().begin(), images[0].data.view().end()), "\x89PNG bytes");
  EXPECT_EQ(images[1].mime, "image/jpeg");
  EXPECT_EQ(images[2].mime, "application/octet-stream");
  // Skipped pictures use up no id: data.bin comes last of the six and still gets 3.
  EXPECT_EQ(images[0].id, 1u);
  EXPECT_EQ(images[1].id, 2u);
  EXPECT_EQ(images[2].id, 3u);
  EXPECT_EQ(images[0].anchor, images[1].anchor) << "one anchor may hold several objects";
  EXPECT_TRUE(has_notice(r, "a linked (not embedded) picture was skipped"));
  EXPECT_TRUE(has_notice(r, "missing picture xl/media/gone.png"));
}

TEST(DrawingReader, APictureTooLargeEndsTheRead) {
  DrawingFixture f;
  f.anchors = two_cell(picture("rId1"));
  f.drawing_rels = relationship("rId1", "image", "../media/huge.png");
  f.parts = {{"xl/media/huge.png", "\x89PNG"}};
  // Uses build and not read, because read expects success and the package is changed before it is
  // opened.
  std::string package = f.build();
  // Entries: content types, package and workbook relationships, the sheet,
  // the workbook part, then the fixture's parts in order.
  test::patch_declared_size(package, 5, 600u << 20);
  // The picture is entry 5 counted from 0, behind the five entries the package itself needs. It
  // now claims 600 MiB while holding four bytes, so the declared size alone must stop the read. A
  // missing picture costs a notice; this one fails the whole workbook.
  const auto r = read_xlsx_workbook(package);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, SpreadsheetFileErrorKind::TooLarge);
  EXPECT_NE(r.error().detail.find("xl/media/huge.png"), std::string::npos) << r.error().detail;
}

TEST(DrawingReader, FramesChartsAndAlternateContent) {
  const std::string chart_frame =
      "<xdr:graphicFrame><xdr:nvGraphicFramePr/><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdC\"/></a:graphicData></a:graphic>"
      "</xdr:graphicFrame>";
  const std::string chartex_frame =
      "<xdr:graphicFrame><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">"
      "<cx:chart xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"rIdX\"/>"
      "</a:graphicData></a:graphic></xdr:graphicFrame>";
  DrawingFixture f;
  // Seven anchors, in order: a chart whose part is missing; a choice with a frame, which is taken;
  // a first choice without a frame, which gives the fallback picture although the second choice
  // has one; a table; a chartex frame without its chart element; an unknown relationship with an
  // empty frame; and a group.
  f.anchors =
      two_cell(chart_frame) +
      two_cell("<mc:AlternateContent><mc:Choice Requires=\"cx1\">" + chartex_frame + "</mc:Choice><mc:Fallback>" +
               shape("<xdr:spPr/>") + "</mc:Fallback></mc:AlternateContent>") +
      two_cell("<mc:AlternateContent><mc:Choice Requires=\"a14\">" + shape("<xdr:spPr/>") +
               "</mc:Choice><mc:Choice>" + chart_frame + "</mc:Choice><mc:Fallback>" + picture("rIdP") +
               "</mc:Fallback></mc:AlternateContent>") +
      two_cell("<xdr:graphicFrame><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
               "<a:tbl/></a:graphicData></a:graphic></xdr:graphicFrame>") +
      two_cell("<xdr:graphicFrame><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">"
               "</a:graphicData></a:graphic></xdr:graphicFrame>") +
      two_cell("<xdr:graphicFrame><a:graphic><a:graphicData uri=\"u\"><c:chart r:id=\"rIdNone\"/></a:graphicData>"
               "</a:graphic></xdr:graphicFrame><xdr:graphicFrame/>") +
      two_cell("<xdr:grpSp>" + shape("<xdr:spPr/>") + "</xdr:grpSp>");
  f.drawing_rels = relationship("rIdC", "chart", "../charts/chart9.xml") +
                   relationship("rIdX", "chartEx", "../charts/chartEx1.xml") +
                   relationship("rIdP", "image", "../media/image1.png");
  // chart9.xml is left out to provoke the missing part notice, and the chartEx part has no plot,
  // so neither chart reaches the sheet.
  f.parts = {{"xl/charts/chartEx1.xml", "<cx:chartSpace xmlns:cx=\"x\"/>"}, {"xl/media/image1.png", "png"}};
  const XlsxRead r = f.read();
  const Sheet& s = sheet(r);
  EXPECT_TRUE(has_notice(r, "missing part xl/charts/chart9.xml"));
  EXPECT_TRUE(has_notice(r, "chart xl/charts/chartEx1.xml has no supported plot and was skipped"))
      << "the choice holding the frame is read, not its fallback";
  EXPECT_TRUE(has_notice(r, "an embedded object (SmartArt, OLE…) was skipped"));
  EXPECT_TRUE(has_notice(r, "a histogram, waterfall, treemap… chart without its chart part was skipped"));
  EXPECT_TRUE(has_notice(r, "grouped shapes are not supported and were skipped"));
  EXPECT_TRUE(s.shapes.empty()) << "neither the fallback shape nor the grouped one";
  ASSERT_EQ(s.images.size(), 1u) << "a first choice without a frame gives the fallback";
  EXPECT_TRUE(s.charts.empty());
}

TEST(DrawingReader, ShapesTheirKindsAndText) {
  struct Case {
    const char* what;
    std::string sp;
    ShapeType kind;
  };
  // `ln` is placed behind the geometry inside spPr, where the line ends that turn a line into an
  // arrow are looked up.
  auto geom = [](const std::string& prst, const std::string& ln = "") {
    return "<xdr:spPr><a:prstGeom prst=\"" + prst + "\"/>" + ln + "</xdr:spPr>";
  };
  // The text box mark beats the geometry. For lines the tail end decides, and the head end counts
  // only when there is no tail end: a tail of type none with an arrow at the head stays a plain
  // line. Geometries without a kind of their own become rectangles.
  const Case cases[] = {
      {"text box wins over the geometry", shape(geom("ellipse"), "<xdr:cNvSpPr txBox=\"1\"/>"), ShapeType::TextBox},
      {"connector with an arrow end",
       "<xdr:cxnSp><xdr:nvCxnSpPr/>" + geom("straightConnector1", "<a:ln><a:tailEnd type=\"triangle\"/></a:ln>") + "</xdr:cxnSp>",
       ShapeType::Arrow},
      {"connector with an end of type none",
       "<xdr:cxnSp>" + geom("straightConnector1", "<a:ln><a:tailEnd type=\"none\"/><a:headEnd type=\"arrow\"/></a:ln>") + "</xdr:cxnSp>",
       ShapeType::Line},
      {"head end when there is no tail end", shape(geom("line", "<a:ln><a:headEnd type=\"arrow\"/></a:ln>")), ShapeType::Arrow},
      {"right arrow", shape(geom("rightArrow")), ShapeType::Arrow},
      {"ellipse", shape(geom("ellipse")), ShapeType::Ellipse},
      {"triangle", shape(geom("triangle")), ShapeType::Triangle},
      {"rounded", shape(geom("roundRect")), ShapeType::RoundedRectangle},
      {"anything else", shape(geom("star5")), ShapeType::Rectangle},
      {"no geometry", shape("<xdr:spPr/>"), ShapeType::Rectangle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingFixture f;
    f.anchors = two_cell(c.sp);
    const XlsxRead r = f.read();
    ASSERT_EQ(sheet(r).shapes.size(), 1u);
    EXPECT_EQ(sheet(r).shapes[0].kind, c.kind);
  }

  DrawingFixture f;
  // Three anchors: a shape with conflicting and partial formatting, one whose values mostly fall
  // back to defaults, and one without spPr.
  f.anchors = two_cell(shape(
      "<xdr:spPr><a:solidFill><a:schemeClr val=\"accent3\"><a:lumMod val=\"5000\"/></a:schemeClr></a:solidFill>"
      "<a:ln><a:noFill/><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></xdr:spPr>"
      "<xdr:txBody><a:bodyPr anchor=\"ctr\"/><a:p><a:pPr algn=\"r\"/><a:r><a:t>Total </a:t></a:r><a:r><a:rPr "
      "sz=\"50\" b=\"1\" i=\"0\"><a:ln><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln><a:solidFill>"
      "<a:sysClr val=\"windowText\" lastClr=\"112233\"/></a:solidFill><a:latin typeface=\"Arial\"/></a:rPr>"
      "<a:t>2024</a:t><a:t>ignored</a:t></a:r></a:p><a:p><a:fld><a:t>f</a:t></a:fld></a:p><a:p><a:r><a:rPr "
      "sz=\"1100\"/><a:t>EUR</a:t></a:r></a:p></xdr:txBody>")) +
              two_cell(shape("<xdr:spPr/><xdr:txBody><a:bodyPr anchor=\"x\"/><a:p><a:pPr algn=\"just\"/><a:r><a:rPr "
                             "sz=\"1100\"><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>x</a:t></a:r></a:p></xdr:txBody>")) +
              "<xdr:twoCellAnchor>" + marker("from", "0", "0", "0", "0") + shape("") + "</xdr:twoCellAnchor>";
  const XlsxRead r = f.read();
  const auto& shapes = sheet(r).shapes;
  ASSERT_EQ(shapes.size(), 2u) << "a shape without spPr is skipped";
  const Shape& a = shapes[0];
  // accent3 is theme colour 6; the brightness change inside it is not applied.
  EXPECT_EQ(a.fill, Color::from_theme(6));
  // The line has both noFill and a colour. Both are kept: the colour here and the missing outline
  // in no_line.
  EXPECT_EQ(a.line, Color::from_rgb(0x00FF00));
  EXPECT_TRUE(a.format.no_line);
  // Runs are joined without a separator and paragraphs with a line break. Only the first text of a
  // run counts, so "ignored" is gone, and the paragraph holding just a field leaves an empty line.
  EXPECT_EQ(a.text, "Total 2024\n\nEUR");
  EXPECT_EQ(a.format.anchor, ShapeTextAnchor::Middle);
  EXPECT_EQ(a.format.align, ShapeTextAlign::Right);
  // Sizes are in hundredths of a point: 50 would be 0.5 and is raised to 1. The first run has no
  // properties, so the second one's apply, and the later 1100 changes nothing.
  EXPECT_EQ(a.format.font_size, 1.0f);
  EXPECT_TRUE(a.format.bold);
  EXPECT_FALSE(a.format.italic);
  EXPECT_EQ(a.format.font, "Arial");
  EXPECT_EQ(a.format.text_color, Color::from_rgb(0x112233));
  ASSERT_TRUE(a.format.text_outline);
  EXPECT_EQ(a.format.text_outline->color, Color::from_rgb(0x0000FF));
  // The outline gives no width, so it gets 0.75 points, which is one pixel of 9525 EMU.
  EXPECT_EQ(a.format.text_outline->width, 0.75f);
  const Shape& b = shapes[1];
  EXPECT_EQ(b.format.font_size, 11.0f);
  EXPECT_EQ(b.format.font, std::nullopt) << "a theme font reference";
  // An unknown anchor value falls back to the top, and justified text, just below, to the left.
  EXPECT_EQ(b.format.anchor, ShapeTextAnchor::Top);
  EXPECT_EQ(b.format.align, ShapeTextAlign::Left);
  EXPECT_TRUE(b.fill.is_auto());
}

// A drawing that is missing or broken costs its sheet the objects and adds a notice, but the rest
// of the workbook is still read.
TEST(DrawingReader, IdsRunOnAcrossSheetsAndMissingDrawings) {
  XlsxFixture f;
  const std::string two = drawing(two_cell(shape("<xdr:spPr/>") + shape("<xdr:spPr/>")));
  f.sheets = {{"A", test::sheet_xml("", "<drawing r:id=\"rIdD\"/>")},
              {"B", test::sheet_xml("", "<drawing r:id=\"rIdD\"/>")},
              {"C", test::sheet_xml("", "<drawing r:id=\"rIdD\"/><drawing r:id=\"rIdNone\"/>")},
              {"D", test::sheet_xml("", "<drawing r:id=\"rIdD\"/>")}};
  // All four sheets point to a drawing, but only parts 1, 2 and 4 are added, and the fourth is
  // malformed.
  for (int n = 1; n <= 4; ++n)
    f.entries.push_back({"xl/worksheets/_rels/sheet" + std::to_string(n) + ".xml.rels",
                         relationships(relationship("rIdD", "drawing", "../drawings/drawing" + std::to_string(n) + ".xml"))});
  f.entries.push_back({"xl/drawings/drawing1.xml", two});
  f.entries.push_back({"xl/drawings/drawing2.xml", two});
  f.entries.push_back({"xl/drawings/drawing4.xml", "<xdr:wsDr><unclosed"});
  auto r = read_xlsx_workbook(f.build());
  ASSERT_TRUE(r.has_value());
  std::vector<uint32_t> ids;
  for (const auto& s : r->workbook.sheets)
    for (const Shape& shape : s->shapes) ids.push_back(shape.id);
  // Sheet A has shapes 1 and 2, and B goes on with 3 and 4 instead of starting over.
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(has_notice(*r, "missing part xl/drawings/drawing3.xml"));
  // Only the start is compared, since the parser's own message follows the colon.
  EXPECT_TRUE(std::any_of(r->notices.begin(), r->notices.end(),
                          [](const std::string& n) { return n.starts_with("skipped xl/drawings/drawing4.xml: "); }));
}

TEST(DrawingElements, FillColours) {
  // The tree is dereferenced unchecked, so each row has to be well-formed XML.
  const auto f = [&](const auto& xml) { return read_fill_color(*parse_sheet_xml_tree(xml)); };
  // An srgbClr with a value settles the result even if it can't be parsed: "zz" gives nothing, and
  // the scheme colour behind it is not tried. Without the needed attribute the search moves on,
  // from srgbClr to sysClr and from there to schemeClr. Accents are numbered from theme colour 4,
  // so accent6 is 9. Placeholder and preset colours give nothing.
  expect_results<const char*, std::optional<Color>>(f, {
      {"<f><srgbClr val=\"FF0000\"/></f>", Color::from_rgb(0xFF0000)},
      {"<f><srgbClr val=\"zz\"/><schemeClr val=\"accent1\"/></f>", std::nullopt},
      {"<f><srgbClr/><sysClr lastClr=\"00FF00\"/></f>", Color::from_rgb(0x00FF00)},
      {"<f><sysClr val=\"window\"/><schemeClr val=\"accent6\"/></f>", Color::from_theme(9)},
      {"<f><schemeClr val=\"bg1\"/></f>", Color::from_theme(0)},
      {"<f><schemeClr val=\"tx1\"/></f>", Color::from_theme(1)},
      {"<f><schemeClr val=\"dk2\"/></f>", Color::from_theme(3)},
      {"<f><schemeClr val=\"folHlink\"/></f>", Color::from_theme(11)},
      {"<f><schemeClr val=\"phClr\"/></f>", std::nullopt},
      {"<f><prstClr val=\"red\"/></f>", std::nullopt},
  });
}

TEST(DrawingElements, AlternateContentIsFlattenedOneLevel) {
  // The first block's first choice has no graphicFrame, so pic and y from the fallback are taken,
  // whatever the second choice holds. The empty block adds nothing. The third has the frame in its
  // choice and gives graphicFrame and z. The last fallback holds another AlternateContent, which
  // is passed on unopened, as only one level is resolved.
  const auto root = parse_sheet_xml_tree(
      "<a><x/><AlternateContent><Choice><sp/></Choice><Choice><graphicFrame/></Choice><Fallback><pic/><y/>"
      "</Fallback></AlternateContent><AlternateContent/><AlternateContent><Choice><graphicFrame/><z/></Choice>"
      "<Fallback><pic/></Fallback></AlternateContent><AlternateContent><Fallback><AlternateContent/></Fallback>"
      "</AlternateContent></a>");
  ASSERT_TRUE(root);
  std::vector<std::string> names;
  for (const SheetXmlElement* e : flatten_alternate_content(root->children)) names.push_back(e->name);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "pic", "y", "graphicFrame", "z", "AlternateContent"}));
}

}  // namespace
}  // namespace tavix
