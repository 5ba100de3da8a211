/*
 * Checks how VML shape markup and its CSS-like style strings turn into the document model: floats,
 * rotations, shape type numbers, text boxes, watermarks and scaled path points. The inputs are
 * small XML elements parsed on the spot or bare strings, and many rows sit at the edge of a rule,
 * such as a clamp, a letter case or a missing unit. The tests share no state.
 */
#include "word/docx/detail/drawingml/vml_shapes.h"

#include <gtest/gtest.h>

#include "word/docx/tests/drawing_xml_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using draw_test::parse_element;
using word::RelativeFrom;
using word::WrapKind;

word::Float vml_float(const std::string& style, const std::string& children = "") {
  XmlElement shape = parse_element("<v:shape>" + children + "</v:shape>");
  return float_from_vml_style(shape, style, true);
}

TEST(VmlShapes, StyleProperties) {
  // Names match whole and in any letter case, and values come back trimmed. An entry without a
  // colon counts as absent, and of two equal names the first wins.
  const std::string style = "position:absolute; Z-INDEX : -5 ;left:10pt;junk;top";
  expect_calls<std::string_view, std::string_view, std::optional<std::string_view>>(css_property, {
      {style, "z-index", "-5"},
      {style, "position", "absolute"},
      {style, "top", std::nullopt},
      {style, "junk", std::nullopt},
      {style, "z-inde", std::nullopt},
      {"a:1;a:2", "A", "1"},
  });
}

TEST(VmlShapes, InlineAndFloating) {
  // Without position:absolute the shape stays inline, even though it has a square wrap and a
  // negative z-index.
  word::Float f = vml_float("position:static;z-index:-1;visibility:HIDDEN", "<w10:wrap type=\"square\"/>");
  EXPECT_EQ(f.wrap, WrapKind::Inline);
  EXPECT_TRUE(f.hidden);
  EXPECT_FALSE(f.outside_cell);
  EXPECT_EQ(f.v_rel, RelativeFrom::Column);

  struct Case {
    std::string style, children;
    WrapKind wrap;
  };
  // A wrap element with a real type decides first. With none, or with type none, a negative
  // z-index means behind the text and a missing one means in front.
  const Case cases[] = {
      {"position:absolute;z-index:-1", "", WrapKind::BehindText},
      {"position:absolute;z-index:3", "", WrapKind::InFrontOfText},
      {"position:absolute", "", WrapKind::InFrontOfText},
      {"position:absolute;z-index:-1", "<w10:wrap type=\"square\"/>", WrapKind::Square},
      {"position:absolute;z-index:-1", "<w10:wrap type=\"none\"/>", WrapKind::BehindText},
      {"position:absolute", "<w10:wrap type=\"topAndBottom\"/>", WrapKind::TopAndBottom},
      {"POSITION:ABSOLUTE", "<w10:wrap type=\"through\"/>", WrapKind::Through},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style + c.children);
    f = vml_float(c.style, c.children);
    EXPECT_EQ(f.wrap, c.wrap);
    EXPECT_TRUE(f.outside_cell);
  }
}

TEST(VmlShapes, PositionsAndDistances) {
  word::Float f = vml_float(
      "position:absolute;left:10pt;margin-left:1in;margin-top:-20000;mso-position-horizontal:center;"
      "mso-position-vertical:bottom;mso-wrap-distance-left:9pt;mso-wrap-distance-right:3pt;"
      "mso-wrap-distance-top:-1pt;mso-wrap-distance-bottom:2000pt;mso-position-vertical-relative:char;"
      "mso-position-horizontal-relative:line");
  // The two horizontal offsets add up: 10pt + 1in (72pt) = 82. The bare -20000 is taken as points
  // and held at -14400.
  EXPECT_FLOAT_EQ(f.x, 82);
  EXPECT_FLOAT_EQ(f.y, -14400);
  EXPECT_EQ(f.h_align, word::FloatAlign::Center);
  EXPECT_EQ(f.v_align, word::FloatAlign::End);
  // Left 9pt and right 3pt share one field, which ends up as 9. Top and bottom are held to
  // 0..1584, so -1pt gives 0 and 2000pt gives 1584.
  EXPECT_FLOAT_EQ(f.dist, 9);
  EXPECT_EQ(f.dist_top, 0);
  EXPECT_FLOAT_EQ(f.dist_bottom, 1584);
  EXPECT_EQ(f.v_rel, RelativeFrom::Paragraph);
  EXPECT_EQ(f.h_rel, RelativeFrom::Column);
  EXPECT_FLOAT_EQ(vml_float("position:absolute;left:12").x, 12);

  struct Rel {
    std::string token;
    RelativeFrom h, v;
  };
  // Tokens must match in exact letter case, so Page falls back to column and paragraph. A token
  // may serve one axis only: top-margin-area leaves the horizontal side at its default.
  const Rel rels[] = {{"page", RelativeFrom::Page, RelativeFrom::Page},
                      {"inner-margin-area", RelativeFrom::InsideMargin, RelativeFrom::InsideMargin},
                      {"top-margin-area", RelativeFrom::Column, RelativeFrom::TopMargin},
                      {"text", RelativeFrom::Column, RelativeFrom::Paragraph},
                      {"Page", RelativeFrom::Column, RelativeFrom::Paragraph}};
  for (const Rel& r : rels) {
    SCOPED_TRACE(r.token);
    f = vml_float("position:absolute;mso-position-horizontal-relative:" + r.token +
                  ";mso-position-vertical-relative:" + r.token);
    EXPECT_EQ(f.h_rel, r.h);
    EXPECT_EQ(f.v_rel, r.v);
  }
}

TEST(VmlShapes, Rotations) {
  struct Case {
    std::string style;
    float angle;
    bool h, v;
  };
  // The fd unit is 1/65536 of a degree, so 5898240fd is 90, and -90 becomes 270. A rotation that
  // is no number gives 0 and does not stop the flip from being read.
  const Case cases[] = {{"rotation:90", 90, false, false},   {"rotation:5898240fd", 90, false, false},
                        {"rotation:-90", 270, false, false}, {"flip:x", 0, true, false},
                        {"flip:y x", 0, true, true},        {"rotation:abc;flip:y", 0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const word::Rotation r = rotation_from_vml_style(c.style);
    EXPECT_FLOAT_EQ(r.angle, c.angle);
    EXPECT_EQ(r.flip_h, c.h);
    EXPECT_EQ(r.flip_v, c.v);
  }
  const word::Float f = vml_float("rotation:45;flip:x");
  EXPECT_FLOAT_EQ(f.rot, 45);
  EXPECT_TRUE(f.flip_h);
}

TEST(VmlShapes, TypeNumbers) {
  // The number is sought on the shape, then on its shapetype, then in the type id. The -3 makes
  // the second source fail, so the -1 row falls through to the id and gives 136.
  XmlElement type = parse_element("<v:shapetype o:spt=\"-3\"/>");
  EXPECT_EQ(vml_shape_type_number(parse_element("<v:shape o:spt=\"202\"/>"), nullptr, ""), 202u);
  EXPECT_EQ(vml_shape_type_number(parse_element("<v:shape o:spt=\" +75 \"/>"), nullptr, ""), 75u);
  EXPECT_EQ(vml_shape_type_number(parse_element("<v:shape o:spt=\"-1\"/>"), &type, "_x0000_t136"), 136u);
  XmlElement good_type = parse_element("<v:shapetype o:spt=\"12\"/>");
  EXPECT_EQ(vml_shape_type_number(parse_element("<v:shape/>"), &good_type, "_x0000_t136"), 12u);
  EXPECT_FALSE(vml_shape_type_number(parse_element("<v:shape o:spt=\"4294967296\"/>"), nullptr, "_x0000_"));
  EXPECT_EQ(vml_shape_type_number(parse_element("<v:shape/>"), nullptr, "_x0000_t4294967295"), 4294967295u);
}

TEST(VmlShapes, TextboxSearch) {
  XmlElement pict = parse_element(
      "<w:pict><v:group><v:shape><v:textbox/><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape>"
      "</v:group><v:textbox><w:txbxContent/></v:textbox></w:pict>");
  // The first v:textbox has no content and is passed over. The nested one holds one paragraph and
  // the outer one none, so the child count tells which was returned.
  const auto found = find_vml_textbox(pict, 0);
  ASSERT_TRUE(found);
  ASSERT_TRUE(found->content);
  EXPECT_EQ(found->content->children.size(), 1u);  // the nested one, found first
  EXPECT_FALSE(find_vml_textbox(pict, 257));
}

TEST(VmlShapes, Watermarks) {
  const std::string centred = "position:absolute;mso-position-horizontal:center;mso-position-vertical:CENTER";
  auto mark = read_vml_watermark(
      parse_element("<v:shape style=\"" + centred + "\"><v:textpath string=\"CONFIDENTIAL\"/></v:shape>"));
  ASSERT_TRUE(mark);
  word::Watermark expected = word::Watermark::default_draft();
  expected.text = "CONFIDENTIAL";
  expected.diagonal = false;
  expected.semitransparent = false;
  EXPECT_EQ(*mark, expected);

  // The style does not centre this shape, so its id is what qualifies it. Rotation 315 makes it
  // diagonal and opacity .5 semitransparent; the font name loses its quotes but the text keeps its
  // spaces.
  mark = read_vml_watermark(parse_element(
      "<v:shape id=\"PowerPlusWaterMarkObject12345\" fillcolor=\"#ff0000\" style=\"rotation:315\">"
      "<v:fill opacity=\".5\"/><v:textpath style=\"font-family:&quot;Courier New&quot;\" string=\" Bozza \"/>"
      "</v:shape>"));
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->text, " Bozza ");
  EXPECT_EQ(mark->font, "Courier New");
  EXPECT_EQ(mark->color, (word::Rgb{255, 0, 0}));
  EXPECT_TRUE(mark->diagonal);
  EXPECT_TRUE(mark->semitransparent);

  // Of the two on values tried, f rejects the mark and off does not.
  EXPECT_FALSE(read_vml_watermark(
      parse_element("<v:shape style=\"" + centred + "\"><v:textpath on=\"f\" string=\"X\"/></v:shape>")));
  EXPECT_TRUE(read_vml_watermark(
      parse_element("<v:shape style=\"" + centred + "\"><v:textpath on=\"off\" string=\"X\"/></v:shape>")));
  EXPECT_FALSE(read_vml_watermark(
      parse_element("<v:shape style=\"" + centred + "\"><v:textpath string=\"  \"/></v:shape>")));
  EXPECT_FALSE(read_vml_watermark(
      parse_element("<v:shape style=\"position:absolute\"><v:textpath string=\"X\"/></v:shape>")));
  // The text keeps its first 200 characters.
  mark = read_vml_watermark(parse_element("<v:shape style=\"" + centred + "\"><v:textpath string=\"" +
                                          std::string(300, 'w') + "\"/></v:shape>"));
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->text.size(), 200u);
}

TEST(VmlShapes, FractionsAndPairs) {
  // 32768f counts 65536ths, so it is 0.5. Finite numbers are held to 0..1, but infinity is refused
  // and not clamped.
  expect_results<std::string, std::optional<float>>(parse_vml_fraction, {
      {"50%", 0.5f}, {"32768f", 0.5f}, {"1.5", 1.0f}, {"-3", 0.0f},
      {" 0.25 ", 0.25f}, {"x", std::nullopt}, {"", std::nullopt}, {"inf", std::nullopt}});
  XmlElement e = parse_element("<v:shape a=\"21600,21600\" b=\"3pt, x\" c=\"12\" d=\"1in,-2\"/>");
  using Pair = std::optional<std::pair<float, float>>;
  // Each half is held to 14400, so 21600 is cut; one bad or missing half loses the whole pair.
  expect_results<std::string_view, Pair>([&](std::string_view attribute) { return parse_number_pair(e, attribute); }, {
      {"a", std::pair<float, float>{14400, 14400}},
      {"b", std::nullopt},
      {"c", std::nullopt},
      {"missing", std::nullopt},
      {"d", std::pair<float, float>{72, -2}},
  });
}

TEST(VmlShapes, PathPointMapping) {
  // The scales map 21600 units to 72 across and 36 down, so (21600, 10800) lands on (72, 18).
  // Negative points are not clipped.
  const double sx = 72.0 / 21600, sy = 36.0 / 21600;
  const std::vector<VmlPoint> in{{0, 0}, {21600, 10800}, {-2160, -21600}};
  const auto out = map_vml_points(in, 0, 0, sx, sy);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (word::Point{0, 0}));
  EXPECT_FLOAT_EQ(out[1].x, 72);
  EXPECT_FLOAT_EQ(out[1].y, 18);
  EXPECT_LT(out[2].x, 0);
  EXPECT_LT(out[2].y, 0);
  // The origin is taken off before scaling: (100 - 100) * 3 = 0 and (200 - 200) * 4 = 0.
  const auto at_origin = map_vml_points(std::vector<VmlPoint>{{100, 200}}, 100, 200, 3, 4);
  EXPECT_EQ(at_origin[0], (word::Point{0, 0}));
  EXPECT_TRUE(map_vml_points({}, 1, 1, 1, 1).empty());
}

}  // namespace
}  // namespace tavix
