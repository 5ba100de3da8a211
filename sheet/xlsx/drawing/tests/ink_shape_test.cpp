/*
 * Tests both directions of the ink form: write_ink_shape_xml turns a list of points into a custom
 * path, and read_ink_shape_xml takes little besides that form and turns it back into an ink shape.
 * The tests start from a valid stroke, alter one property or one piece of XML at a time, and check
 * whether it still passes as ink. The width travels in the red byte of the fill and becomes the
 * line width at 9525 EMU to the pixel. What doesn't fit the form gives an empty result and is not
 * repaired.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sheet/model/ink.h"
#include "sheet/xlsx/drawing/ink_shape.h"
#include "common/package/tests/package_entries.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {
namespace {

// Points are x,y pairs in pixels, parted by semicolons. A width of nullopt leaves the fill unset,
// which is a case of its own: the line is then drawn 2 wide.
Shape stroke(std::string points, std::optional<double> width = 2, float w = 100, float h = 50) {
  Shape s;
  s.kind = ShapeType::Ink;
  s.anchor.cell = {3, 2};
  s.anchor.dx = 4;
  s.anchor.dy = 5;
  s.anchor.width = w;
  s.anchor.height = h;
  s.anchor.mode = AnchorMode::Absolute;
  if (width) s.fill = ink_width_fill(*width);
  s.line = Color::from_rgb(0x1F5FC9);
  s.text = std::move(points);
  return s;
}

// The coordinates wrap round at 100 and 50, so they stay inside the default box however many
// points are asked for.
std::string points_of(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ';';
    out += std::to_string(i % 100) + ".0," + std::to_string(i % 50) + ".5";
  }
  return out;
}

// The written element inside the namespaces the drawing part binds.
SheetXmlElement parsed(const std::string& sp) {
  const std::string doc =
      "<r xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + sp + "</r>";
  EXPECT_EQ(test::xml_fault(doc), "");
  auto root = parse_sheet_xml_tree(doc);
  EXPECT_TRUE(root.has_value());
  // After a failed parse the caller gets an empty element and goes on; the failure itself is
  // already reported above.
  return root && !root->children.empty() ? root->children.front() : SheetXmlElement{};
}

TEST(InkShapeXml, WritesTheFixedForm) {
  const auto xml = write_ink_shape_xml(stroke("0.0,0.0;12.5,3.0;20.0,-8.5"), Theme::default_theme(), 7);
  ASSERT_TRUE(xml);
  // The cell and the offsets 4 and 5 don't show up in the transform. 12.5 pixels are 119062.5 EMU,
  // written as 119063, and -8.5 gives -80963: halves round away from zero, and a point outside the
  // box is kept.
  EXPECT_EQ(*xml,
            "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"7\" name=\"Ink 7\"/><xdr:cNvSpPr/>"
            "</xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" cy=\"476250\"/></a:xfrm>"
            "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:pathLst><a:path w=\"952500\" h=\"476250\" "
            "fill=\"none\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"119063\" y=\"28575\"/>"
            "</a:lnTo><a:lnTo><a:pt x=\"190500\" y=\"-80963\"/></a:lnTo></a:path></a:pathLst></a:custGeom>"
            "<a:noFill/><a:ln w=\"19050\" cap=\"flat\"><a:solidFill><a:srgbClr val=\"1F5FC9\"></a:srgbClr>"
            "</a:solidFill><a:miter/></a:ln></xdr:spPr></xdr:sp>");
}

TEST(InkShapeXml, WhatTheFormCanHold) {
  struct Case {
    const char* what;
    Shape shape;
    bool ink;
    std::string has;  // a piece the written text must hold
  };
  Shape not_ink = stroke("0.0,0.0;1.0,1.0");
  not_ink.kind = ShapeType::Rectangle;
  Shape theme_fill = stroke("0.0,0.0;1.0,1.0");
  theme_fill.fill = Color::from_theme(4);
  Shape coloured_fill = stroke("0.0,0.0;1.0,1.0");
  // Red 2 alone would be a valid width, but green and blue must be 0 for the fill to count as one.
  coloured_fill.fill = Color::from_rgb(0x020304);
  Shape zero_width = stroke("0.0,0.0;1.0,1.0");
  zero_width.fill = Color::from_rgb(0);
  Shape too_wide = stroke("0.0,0.0;1.0,1.0");
  // Puts a width of 41 straight into the red byte, one past the largest that is accepted.
  too_wide.fill = Color::from_rgb(41u << 16);
  Shape auto_line = stroke("0.0,0.0;1.0,1.0");
  auto_line.line = Color::automatic();
  Shape theme_line = stroke("0.0,0.0;1.0,1.0");
  theme_line.line = Color::from_theme(4);
  Shape nan_corner = stroke("0.0,0.0;1.0,1.0");
  nan_corner.anchor.dx = std::nanf("");
  const Case cases[] = {
      {"two points", stroke(points_of(2)), true, "<a:lnTo>"},
      {"20,000 points", stroke(points_of(20000)), true, "<a:lnTo>"},
      {"one point", stroke(points_of(1)), false, ""},
      {"20,001 points", stroke(points_of(20001)), false, ""},
      {"empty list", stroke(""), false, ""},
      {"trailing semicolon", stroke("0.0,0.0;1.0,1.0;"), false, ""},
      {"a piece that does not read", stroke("0.0,0.0;x,1.0;2.0,2.0"), false, ""},
      {"a coordinate past 10,000,000", stroke("0.0,0.0;10000001.0,1.0"), false, ""},
      {"width 9 is translucent", stroke("0.0,0.0;1.0,1.0", 9), true, "<a:srgbClr val=\"1F5FC9\"><a:alpha val=\"45000\"/></a:srgbClr>"},
      {"width 8 is opaque", stroke("0.0,0.0;1.0,1.0", 8), true, "<a:srgbClr val=\"1F5FC9\"></a:srgbClr>"},
      {"width 40", stroke("0.0,0.0;1.0,1.0", 40), true, "<a:ln w=\"381000\""},
      {"stored width 0 draws 1", zero_width, true, "<a:ln w=\"9525\""},
      {"no fill draws 2", stroke("0.0,0.0;1.0,1.0", std::nullopt), true, "<a:ln w=\"19050\""},
      {"width 41", too_wide, false, ""},
      {"a fill of its own", coloured_fill, false, ""},
      {"a theme fill", theme_fill, false, ""},
      {"not ink", not_ink, false, ""},
      {"line without a colour", auto_line, false, ""},
      {"theme line colour resolves", theme_line, true, "<a:srgbClr val=\"156082\">"},
      {"zero width box", stroke("0.0,0.0;1.0,1.0", 2, 0, 5), false, ""},
      {"box past 10,000,000", stroke("0.0,0.0;1.0,1.0", 2, 2e7f, 5), false, ""},
      {"corner not finite", nan_corner, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto xml = write_ink_shape_xml(c.shape, Theme::default_theme(), 2);
    // Ends the test at the first case that goes the wrong way, before the optional is looked into.
    ASSERT_EQ(xml.has_value(), c.ink);
    if (xml) {
      EXPECT_NE(xml->find(c.has), std::string::npos) << *xml;
    }
  }
}

TEST(InkShapeXml, WrittenStrokesReadBack) {
  // Both ends of the width range, and both sides of the step between 8 and 9 where the line turns
  // translucent.
  for (const double width : {1.0, 8.0, 9.0, 40.0}) {
    for (const std::string& points : {std::string("0.0,0.0;12.5,3.0;20.0,8.5;99.9,49.9"), points_of(20000)}) {
      SCOPED_TRACE(width);
      const Shape s = stroke(points, width, 100, 50);
      const auto xml = write_ink_shape_xml(s, Theme::default_theme(), 2);
      ASSERT_TRUE(xml);
      // The XML doesn't hold the cell or the offsets, so the reader is given the anchor and the
      // stroke comes back with it.
      const auto back = read_ink_shape_xml(parsed(*xml), s.anchor);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->kind, ShapeType::Ink);
      EXPECT_EQ(back->anchor, s.anchor);
      EXPECT_EQ(back->fill, s.fill);
      // Widths 9 and 40 are written with an alpha, yet the colour comes back unchanged, as the
      // opacity follows from the width.
      EXPECT_EQ(back->line, s.line);
      EXPECT_EQ(back->text, s.text);  // one decimal survives the EMU rounding
      EXPECT_EQ(back->format, ShapeFormat{});
    }
  }
}

TEST(InkShapeXml, AnythingElseIsAnOrdinaryShape) {
  const Shape s = stroke("0.0,0.0;12.5,3.0", 9);
  const std::string good = *write_ink_shape_xml(s, Theme::default_theme(), 2);
  // Replaces the first match. A piece that isn't found fails the test, since the case would
  // otherwise run on unchanged XML.
  auto changed = [&](std::string_view from, std::string_view to) {
    std::string out = good;
    const auto at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
  };
  // The unchanged stroke must be accepted first, so that a refusal below can only come from the
  // one change made.
  ASSERT_TRUE(read_ink_shape_xml(parsed(good), s.anchor));
  struct Case {
    const char* what;
    std::string xml;
    Anchor anchor;
  };
  Anchor wider = s.anchor;
  // 0.01 pixels is about 95 EMU and too far off. The 0.0005 used below is about 5 EMU and still
  // accepted.
  wider.width += 0.01f;
  Anchor within = s.anchor;
  within.width += 0.0005f;
  const Case cases[] = {
      {"rotated", changed("<a:xfrm>", "<a:xfrm rot=\"5400000\">"), s.anchor},
      {"size off the anchor", good, wider},
      {"a text box", changed("<xdr:cNvSpPr/>", "<xdr:cNvSpPr txBox=\"1\"/>"), s.anchor},
      {"width not a multiple of 9525", changed("<a:ln w=\"85725\"", "<a:ln w=\"85726\""), s.anchor},
      {"width 9 without its opacity", changed("<a:alpha val=\"45000\"/>", ""), s.anchor},
      {"another opacity", changed("val=\"45000\"", "val=\"50000\""), s.anchor},
      {"a fill", changed("<a:noFill/>", "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"), s.anchor},
      {"a macro", changed("macro=\"\"", "macro=\"Run\""), s.anchor},
      {"an extra attribute", changed("<xdr:sp ", "<xdr:sp hidden=\"1\" "), s.anchor},
      {"an extra child", changed("</xdr:sp>", "<xdr:txBody/></xdr:sp>"), s.anchor},
      {"round caps", changed("cap=\"flat\"", "cap=\"rnd\""), s.anchor},
      {"a closed path", changed("</a:path>", "<a:close/></a:path>"), s.anchor},
      {"a line that starts with lnTo", changed("<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>",
                                               "<a:lnTo><a:pt x=\"0\" y=\"0\"/></a:lnTo>"), s.anchor},
      {"a filled path", changed("fill=\"none\"", "fill=\"norm\""), s.anchor},
      {"a colour that does not read", changed("val=\"1F5FC9\"", "val=\"zz\""), s.anchor},
      {"a point that is not an integer", changed("x=\"119063\"", "x=\"1.5\""), s.anchor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(read_ink_shape_xml(parsed(c.xml), c.anchor));
  }
  EXPECT_TRUE(read_ink_shape_xml(parsed(good), within)) << "inside the size tolerance";
  // Extra attributes on the line are not refused outright: these two, with these values, still
  // leave it an ink stroke.
  EXPECT_TRUE(read_ink_shape_xml(parsed(changed("cap=\"flat\"", "cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"")), s.anchor));
}

}  // namespace
}  // namespace tavix
