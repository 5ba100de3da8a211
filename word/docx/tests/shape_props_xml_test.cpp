/*
 * Checks the reading and writing of DrawingML shape properties: position and rotation, colours,
 * effects, preset guides, text warps and custom geometry. Tests parse a fragment or fill a record
 * by hand, then compare fields or exact XML, and several pass the written text back through the
 * reader. Most numbers follow from three units: 12700 EMU to a point, 60000 steps to a degree and
 * 1000 steps to a percent.
 */
#include "word/docx/detail/drawingml/shape_props_xml.h"

#include <gtest/gtest.h>

#include "word/docx/tests/drawing_xml_fixture.h"

namespace tavix {
namespace {

using draw_test::parse_element;

TEST(ShapeProps, TransformReading) {
  // The a:xfrm is preferred, so x is 12700 / 12700 = 1 and the 99999 of the w14 one is ignored. A
  // negative extent becomes 0, a value with a unit such as "1pt" is understood, and the missing y
  // of a:chOff counts as 0.
  XmlElement sp = parse_element(
      "<wps:spPr><a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"12700\" y=\"-25400\"/><a:ext cx=\"-5\" cy=\"1pt\"/>"
      "<a:chOff x=\"1\"/></a:xfrm><w14:xfrm><a:off x=\"99999\"/></w14:xfrm></wps:spPr>");
  XfrmBox box = read_xfrm(&sp);
  EXPECT_FLOAT_EQ(box.x, 1);
  EXPECT_FLOAT_EQ(box.y, -2);
  EXPECT_EQ(box.cx, 0);
  EXPECT_FLOAT_EQ(box.cy, 1);
  ASSERT_TRUE(box.ch_off);
  EXPECT_EQ(box.ch_off->second, 0);
  EXPECT_FALSE(box.ch_ext);

  // Without an a:xfrm the w14 one is used: 25400 / 12700 = 2.
  sp = parse_element("<wps:spPr><w14:xfrm><a:off x=\"25400\" y=\"0\"/></w14:xfrm></wps:spPr>");
  EXPECT_FLOAT_EQ(read_xfrm(&sp).x, 2);
  EXPECT_EQ(read_xfrm(nullptr), XfrmBox{});

  struct Case {
    std::string rot;
    float degrees;
  };
  // Angles are brought into one turn, so -90 becomes 270 and a full turn becomes 0. A fraction or
  // other unreadable text gives 0 but still yields a rotation record.
  const Case cases[] = {{"5400000", 90}, {"-5400000", 270}, {"21600000", 0}, {"5400000.5", 0}, {"x", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rot);
    const auto r = read_xfrm_rotation(parse_element("<a:xfrm rot=\"" + c.rot + "\"/>"));
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->angle, c.degrees);
  }
  // The rotation reader accepts the enclosing element as well as the a:xfrm itself. "False" with a
  // capital does not switch a flip off, while "off" does.
  const auto flipped = read_xfrm_rotation(parse_element("<wps:spPr><a:xfrm flipV=\"False\" flipH=\"off\"/></wps:spPr>"));
  ASSERT_TRUE(flipped);
  EXPECT_TRUE(flipped->flip_v);
  EXPECT_FALSE(flipped->flip_h);
  // Unlike read_xfrm, this reader does not fall back on w14:xfrm.
  EXPECT_FALSE(read_xfrm_rotation(parse_element("<wps:spPr><w14:xfrm rot=\"60000\"/></wps:spPr>")));
}

TEST(ShapeProps, TransformWriting) {
  struct Case {
    word::Rotation rotation;
    std::string xml;
  };
  // A rotation of 0 and one of 360 both write no attribute. -90 is first turned into 270, and 270
  // * 60000 is 16200000.
  const Case cases[] = {
      {word::Rotation::make(false, false, 90), "<a:xfrm rot=\"5400000\"/>"},
      {word::Rotation::make(false, false, 360), "<a:xfrm/>"},
      {word::Rotation::make(false, false, 0), "<a:xfrm/>"},
      {word::Rotation::make(true, false, 0), "<a:xfrm flipH=\"1\"/>"},
      {word::Rotation::make(true, true, -90), "<a:xfrm rot=\"16200000\" flipH=\"1\" flipV=\"1\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    std::string out;
    write_xfrm_rotation_only(out, c.rotation);
    EXPECT_EQ(out, c.xml);
  }
  std::string out;
  // Offsets may be negative, but extents may not, so -3 becomes 0. NaN is written as 0, and 20000
  // is held to 14400 points, which is 182880000 EMU.
  write_xfrm(out, word::Rotation{}, -1, std::numeric_limits<float>::quiet_NaN(), 20000, -3);
  EXPECT_EQ(out, "<a:xfrm><a:off x=\"-12700\" y=\"0\"/><a:ext cx=\"182880000\" cy=\"0\"/></a:xfrm>");
  // Written and read back.
  XmlElement back = parse_element("<wps:spPr>" + out + "</wps:spPr>");
  const XfrmBox box = read_xfrm(&back);
  EXPECT_FLOAT_EQ(box.x, -1);
  EXPECT_FLOAT_EQ(box.cx, 14400);
}

TEST(ShapeProps, Colours) {
  // Alpha is opacity and the record holds transparency, so 40000 is 40 percent opaque and reads as
  // 60.
  DrawingColor c = read_drawing_color(
      parse_element("<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/></a:srgbClr></a:solidFill>").children);
  EXPECT_EQ(c.color, (word::Rgb{255, 0, 0}));
  EXPECT_FLOAT_EQ(c.transparency, 60);
  // The first colour element decides. A scheme colour gives no colour here, and the a:srgbClr
  // after it is not used instead, yet the transparency is still taken from the scheme colour.
  c = read_drawing_color(
      parse_element("<a:solidFill><a:schemeClr val=\"accent1\"><a:alpha val=\"50000\"/></a:schemeClr>"
                    "<a:srgbClr val=\"FF0000\"/></a:solidFill>").children);
  EXPECT_FALSE(c.color);
  EXPECT_FLOAT_EQ(c.transparency, 50);
  // Preset names are resolved from a limited set: grey is known, red is not.
  c = read_drawing_color(parse_element("<x><a:prstClr val=\"grey\"/></x>").children);
  EXPECT_EQ(c.color, (word::Rgb{0x80, 0x80, 0x80}));
  c = read_drawing_color(parse_element("<x><a:prstClr val=\"red\"/></x>").children);
  EXPECT_FALSE(c.color);
  // A system colour is taken from the last value stored with it.
  c = read_drawing_color(parse_element("<x><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></x>").children);
  EXPECT_EQ(c.color, (word::Rgb{255, 255, 255}));

  struct Case {
    float transparency;
    std::string alpha;
  };
  // The written alpha is (100 - transparency) * 1000, with transparency first held between 0 and
  // 100.
  const Case cases[] = {{60, "40000"}, {0, "100000"}, {150, "0"}, {-5, "100000"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.transparency);
    std::string out;
    write_srgb_color(out, {255, 0, 0}, k.transparency);
    EXPECT_EQ(out, "<a:srgbClr val=\"FF0000\"><a:alpha val=\"" + k.alpha + "\"/></a:srgbClr>");
  }
}

TEST(ShapeProps, EffectsReadAndWritten) {
  word::ShapeEffects fx = read_effect_list(parse_element(
      "<a:effectLst><a:glow rad=\"63500\"><a:schemeClr val=\"accent2\"/></a:glow>"
      "<a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"2700000\"><a:schemeClr val=\"tx1\"/></a:outerShdw>"
      "<a:softEdge rad=\"12700\"/></a:effectLst>"));
  ASSERT_TRUE(fx.glow && fx.shadow && fx.soft_edge);
  // The glow's scheme colour ends up as a fixed RGB value and the shadow's as black, so both can
  // be written back as a:srgbClr.
  EXPECT_EQ(fx.glow->color, (word::Rgb{0x15, 0x60, 0x82}));
  EXPECT_FLOAT_EQ(fx.glow->size, 5);
  EXPECT_EQ(fx.shadow->color, (word::Rgb{0, 0, 0}));
  // The attribute is missing in the input, and missing means that the shadow turns with the shape.
  EXPECT_TRUE(fx.shadow->rot_with_shape);
  // 2700000 / 60000 is 45 degrees.
  EXPECT_FLOAT_EQ(fx.shadow->angle, 45);
  EXPECT_FLOAT_EQ(fx.shadow->blur, 4);
  EXPECT_FLOAT_EQ(fx.shadow->distance, 3);
  EXPECT_FLOAT_EQ(*fx.soft_edge, 1);

  std::string out;
  write_effect_list(out, fx);
  EXPECT_EQ(out,
            "<a:effectLst><a:glow rad=\"63500\"><a:srgbClr val=\"156082\"><a:alpha val=\"100000\"/></a:srgbClr>"
            "</a:glow><a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"2700000\" algn=\"tl\" rotWithShape=\"1\">"
            "<a:srgbClr val=\"000000\"><a:alpha val=\"100000\"/></a:srgbClr></a:outerShdw><a:softEdge rad=\"12700\"/>"
            "</a:effectLst>");
  EXPECT_EQ(read_effect_list(parse_element(out)), fx);

  // A glow of size 0 and nothing else writes nothing.
  out.clear();
  word::ShapeEffects glow_only;
  glow_only.glow = word::Glow{{1, 2, 3}, 0, 0};
  write_effect_list(out, glow_only);
  EXPECT_EQ(out, "");
  // Nor does a glow or soft edge too small for one EMU (it would read back as none).
  glow_only.glow->size = 0.00003f;
  // 0.00001 * 12700 is about 0.13 EMU and the glow's 0.00003 gives about 0.38, so both round to 0.
  glow_only.soft_edge = 0.00001f;
  write_effect_list(out, glow_only);
  EXPECT_EQ(out, "");

  struct Align {
    float angle;
    std::string algn;
  };
  // The alignment names the side opposite to the one the shadow falls on. At 0 degrees it falls to
  // the right and is anchored at "l", at 90 it falls downwards and is anchored at "t", and 45
  // gives the corner "tl".
  for (const Align& a : {Align{45, "tl"}, Align{90, "t"}, Align{180, "r"}, Align{0, "l"}, Align{270, "b"}}) {
    SCOPED_TRACE(a.angle);
    word::ShapeEffects s;
    s.shadow = word::Shadow{{0, 0, 0}, 0, 0, 3, a.angle, false};
    out.clear();
    write_effect_list(out, s);
    EXPECT_NE(out.find("algn=\"" + a.algn + "\""), std::string::npos) << out;
  }
  // A shadow without measurements is still a shadow; unlike a glow, it does not need a size.
  fx = read_effect_list(parse_element("<a:effectLst><a:outerShdw rotWithShape=\"off\"/></a:effectLst>"));
  ASSERT_TRUE(fx.shadow);
  EXPECT_FALSE(fx.shadow->rot_with_shape);
}

TEST(ShapeProps, GuidesAndWarps) {
  struct Case {
    std::string fmla;
    std::optional<int64_t> value;
  };
  // Only "val" followed by one whole number is accepted, with an optional sign and extra spaces. A
  // missing digit, a fraction, another operator or a number too large for 64 bits gives no value.
  const Case cases[] = {{"val 50000", 50000}, {"val -25000", -25000}, {"val +7", 7}, {" val  3 ", 3},
                        {"val", std::nullopt}, {"val -", std::nullopt}, {"val 1.5", std::nullopt},
                        {"*/ 1 2 3", std::nullopt}, {"val 99999999999999999999", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fmla);
    // A second guide of the same name follows with the value 1. The first one decides even when it
    // is unreadable, so the bad cases must give nothing and not 1.
    XmlElement geom = parse_element("<a:prstGeom><a:avLst><a:gd name=\"adj\" fmla=\"" + c.fmla +
                                    "\"/><a:gd name=\"adj\" fmla=\"val 1\"/></a:avLst></a:prstGeom>");
    EXPECT_EQ(avlst_guide_value(geom, "adj"), c.value);
  }

  std::string gds;
  // Nine numbered guides and one more exceed the limit of eight, so reading stops at adj7.
  for (int i = 0; i < 9; ++i) gds += "<a:gd name=\"adj" + std::to_string(i) + "\" fmla=\"val " + std::to_string(i) + "\"/>";
  gds += "<a:gd name=\"a-b\" fmla=\"val 1\"/>";
  auto warp = read_text_warp(parse_element("<a:prstTxWarp prst=\"textArchUp\"><a:avLst>" + gds + "</a:avLst></a:prstTxWarp>"));
  ASSERT_TRUE(warp);
  EXPECT_EQ(warp->adj.size(), 8u);
  EXPECT_EQ(warp->adj.back().first, "adj7");
  EXPECT_FALSE(read_text_warp(parse_element("<a:prstTxWarp prst=\"bogus\"/>")));

  std::string out;
  write_text_warp(out, *warp);
  EXPECT_EQ(read_text_warp(parse_element(out)), warp);
  out.clear();
  // A warp without adjustments still writes its empty a:avLst.
  write_text_warp(out, *word::TextWarp::from_preset("textPlain"));
  EXPECT_EQ(out, "<a:prstTxWarp prst=\"textPlain\"><a:avLst/></a:prstTxWarp>");
}

TEST(ShapeProps, CustomGeometry) {
  // The first path is open and has a single point, so the writer adds a line back to that same
  // point and marks it as unfilled. The second is closed and gets a:close. The negative height
  // passed in is written as 0.
  word::Freeform f;
  f.paths.push_back({{{1, 2}}, false});
  f.paths.push_back({{{0, 0}, {10, 0}, {10, 10}}, true});
  std::string out;
  write_custom_geometry(out, f, 20, -4);
  EXPECT_EQ(out,
            "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
            "<a:path w=\"254000\" h=\"0\" fill=\"none\"><a:moveTo><a:pt x=\"12700\" y=\"25400\"/></a:moveTo>"
            "<a:lnTo><a:pt x=\"12700\" y=\"25400\"/></a:lnTo></a:path>"
            "<a:path w=\"254000\" h=\"0\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"127000\" "
            "y=\"0\"/></a:lnTo><a:lnTo><a:pt x=\"127000\" y=\"127000\"/></a:lnTo><a:close/></a:path>"
            "</a:pathLst></a:custGeom>");
  // Ink strokes are never filled, closed or not.
  f.ink = word::InkTool::Pen;
  out.clear();
  write_custom_geometry(out, f, 20, 20);
  // The closed path used to end its tag right after the height. That text being gone shows that
  // the fill attribute is now present.
  EXPECT_EQ(out.find("<a:path w=\"254000\" h=\"254000\">"), std::string::npos);

  // 300 paths of 6000 points write 256 paths of 5000 points.
  word::Freeform big;
  big.w = 1;
  big.h = 1;
  big.paths.assign(300, word::FreePath{std::vector<word::Point>(6000, word::Point{0, 0}), false});
  out.clear();
  write_custom_geometry(out, big, 1, 1);
  std::size_t paths = 0, moves = 0, lines = 0;
  // The space after the tag name keeps the enclosing a:pathLst from being counted.
  for (std::size_t at = out.find("<a:path "); at != std::string::npos; at = out.find("<a:path ", at + 1)) ++paths;
  for (std::size_t at = out.find("<a:moveTo>"); at != std::string::npos; at = out.find("<a:moveTo>", at + 1)) ++moves;
  for (std::size_t at = out.find("<a:lnTo>"); at != std::string::npos; at = out.find("<a:lnTo>", at + 1)) ++lines;
  EXPECT_EQ(paths, 256u);
  EXPECT_EQ(moves, 256u);
  // The first point of each path goes into a:moveTo, so 5000 points leave 4999 lines.
  EXPECT_EQ(lines, 256u * 4999u);
}

}  // namespace
}  // namespace tavix
