/*
 * Reads Word's w14 text effects (glow, shadow, fill, reflection and outline) into one TextEffects
 * record and checks both its fields and the markup written from it. Lengths are in EMU at 12700
 * per point, angles in 60000ths of a degree and percentages in thousandths. Some limits apply
 * while reading and others just while writing, so a field can hold more than its markup shows.
 * Defaults for absent attributes and colours are checked the same way.
 */
#include "word/docx/detail/wml/text_effects_xml.h"

#include <gtest/gtest.h>

#include "word/docx/tests/drawing_xml_fixture.h"

namespace tavix {
namespace {

using draw_test::parse_element;
using draw_test::parse_wrapped;
using word::Rgb;

// Every element is read into the same record, so a later effect of the same kind acts on what an
// earlier one left. Text nodes are skipped, and an element that the reader does not recognise
// fails the test.
word::TextEffects read_all(const std::string& xml, std::span<const Rgb> theme = {}) {
  word::TextEffects fx;
  for (const XmlNode& n : parse_wrapped(xml).children)
    if (const XmlElement* e = n.element()) {
      EXPECT_TRUE(read_text_effect(*e, theme, fx)) << e->name;
    }
  return fx;
}

std::string written(const word::TextEffects& fx) {
  std::string out;
  write_text_effects(out, fx);
  return out;
}

TEST(TextEffectsXml, GlowWithBuiltinTheme) {
  // 63500 EMU is 5 points. With an empty theme list the scheme name resolves to a built-in colour,
  // and the writer emits that resolved colour, so the link to the theme is not kept.
  const word::TextEffects fx = read_all("<w14:glow w14:rad=\"63500\"><w14:schemeClr w14:val=\"accent2\"/></w14:glow>");
  ASSERT_TRUE(fx.glow);
  EXPECT_FLOAT_EQ(fx.glow->size, 5);
  EXPECT_EQ(fx.glow->color, (Rgb{0xE9, 0x71, 0x32}));
  EXPECT_EQ(fx.glow->transparency, 0);
  EXPECT_EQ(written(fx), "<w14:glow w14:rad=\"63500\"><w14:srgbClr w14:val=\"E97132\"/></w14:glow>");

  // A radius of 0 and a missing radius both mean no glow.
  EXPECT_FALSE(read_all("<w14:glow w14:rad=\"0\"/>").glow);
  EXPECT_FALSE(read_all("<w14:glow/>").glow);
  // A glow below one EMU is read but not written: it would read back as none.
  const word::TextEffects tiny = read_all("<w14:glow w14:rad=\"0.3\"/>");
  ASSERT_TRUE(tiny.glow);
  EXPECT_EQ(written(tiny), "");
  // A later glow of size 0 clears an earlier one.
  EXPECT_FALSE(read_all("<w14:glow w14:rad=\"63500\"/><w14:glow/>").glow);
  // 200 points is capped at 150 on reading, which is 1905000 EMU. With no colour given, the
  // transparency becomes 60, not the 0 that an explicit colour without alpha gets.
  const word::TextEffects big = read_all("<w14:glow w14:rad=\"200pt\"/>");
  ASSERT_TRUE(big.glow);
  EXPECT_FLOAT_EQ(big.glow->size, 150);
  EXPECT_FLOAT_EQ(big.glow->transparency, 60);
  EXPECT_NE(written(big).find("w14:rad=\"1905000\""), std::string::npos);

  // A theme list that has the entry wins over the built-in colour.
  const std::vector<Rgb> theme(12, Rgb{1, 2, 3});
  EXPECT_EQ(read_all("<w14:glow w14:rad=\"1pt\"><w14:schemeClr w14:val=\"accent2\"/></w14:glow>", theme).glow->color,
            (Rgb{1, 2, 3}));
}

TEST(TextEffectsXml, ShadowAngles) {
  struct Case {
    std::string dir;
    float angle;
  };
  // Angles are brought into one turn: -5400000 is -90 degrees and becomes 270, and 27000000 is 450
  // degrees and becomes 90.
  for (const Case& c : {Case{"w14:dir=\"-5400000\"", 270}, Case{"w14:dir=\"27000000\"", 90}, Case{"", 0}}) {
    SCOPED_TRACE(c.dir);
    const word::TextEffects fx = read_all("<w14:shadow " + c.dir + " w14:sx=\"50\"/>");
    ASSERT_TRUE(fx.shadow);
    EXPECT_FLOAT_EQ(fx.shadow->angle, c.angle);
    EXPECT_FALSE(fx.shadow->rot_with_shape);
    EXPECT_FLOAT_EQ(fx.shadow->transparency, 60);
    EXPECT_EQ(fx.shadow->color, (Rgb{0, 0, 0}));
  }
  // A bare shadow still writes each attribute with its default, and black at 60% transparency as
  // its colour.
  EXPECT_EQ(written(read_all("<w14:shadow/>")),
            "<w14:shadow w14:blurRad=\"0\" w14:dist=\"0\" w14:dir=\"0\" w14:sx=\"100000\" w14:sy=\"100000\" "
            "w14:kx=\"0\" w14:ky=\"0\" w14:algn=\"ctr\"><w14:srgbClr w14:val=\"000000\"><w14:alpha "
            "w14:val=\"60000\"/></w14:srgbClr></w14:shadow>");
}

TEST(TextEffectsXml, ColoursAndAlpha) {
  const word::TextEffects fx =
      read_all("<w14:textFill><w14:solidFill><w14:srgbClr w14:val=\"336699\"><w14:alpha w14:val=\"60000\"/>"
               "</w14:srgbClr></w14:solidFill></w14:textFill>");
  ASSERT_TRUE(fx.fill);
  // The alpha value is taken as transparency, not opacity: 60000 is stored as 60 and written back
  // unchanged.
  EXPECT_EQ(*fx.fill, word::TextFill::solid({0x33, 0x66, 0x99}, 60));
  EXPECT_EQ(written(fx),
            "<w14:textFill><w14:solidFill><w14:srgbClr w14:val=\"336699\"><w14:alpha w14:val=\"60000\"/>"
            "</w14:srgbClr></w14:solidFill></w14:textFill>");

  // Colour changes apply in document order. White times 0.75 plus 0.25 is white again; with the
  // offset first, the sum is held at 1 and then scaled, giving 255 times 0.75, or 191.
  const XmlElement white = parse_element(
      "<x><w14:srgbClr w14:val=\"FFFFFF\"><w14:lumMod w14:val=\"75000\"/><w14:lumOff w14:val=\"25000\"/>"
      "</w14:srgbClr></x>");
  EXPECT_EQ(read_w14_color(white.children, {})->first, (Rgb{255, 255, 255}));
  const XmlElement grey = parse_element(
      "<x><w14:srgbClr w14:val=\"FFFFFF\"><w14:lumOff w14:val=\"25000\"/><w14:lumMod w14:val=\"75000\"/>"
      "</w14:srgbClr></x>");
  EXPECT_EQ(read_w14_color(grey.children, {})->first, (Rgb{191, 191, 191}));
  // A colour without a value and an unknown scheme name both give no result, so a caller must test
  // before using it.
  EXPECT_FALSE(read_w14_color(parse_element("<x><w14:srgbClr/></x>").children, {}));
  EXPECT_FALSE(read_w14_color(parse_element("<x><w14:schemeClr w14:val=\"accent9\"/></x>").children, {}));
  // The fill element without a usable colour leaves the fill unset.
  EXPECT_FALSE(read_all("<w14:textFill><w14:solidFill/></w14:textFill>").fill);
}

TEST(TextEffectsXml, Reflection) {
  const word::TextEffects fx = read_all("<w14:reflection w14:endPos=\"90000\"/>");
  ASSERT_TRUE(fx.reflection);
  // The 90 comes from endPos, 90000 thousandths; the other three numbers are defaults for
  // attributes that are absent.
  EXPECT_EQ(*fx.reflection, (word::Reflection{50, 90, 0, 0}));
  const std::string out = written(fx);
  EXPECT_NE(out.find("w14:stA=\"50000\""), std::string::npos);
  EXPECT_NE(out.find("w14:endPos=\"90000\""), std::string::npos);
  EXPECT_EQ(read_all(out).reflection, fx.reflection);
  // A distance read up to 2000 points is written clamped to 100.
  const word::TextEffects far = read_all("<w14:reflection w14:dist=\"300pt\"/>");
  EXPECT_FLOAT_EQ(far.reflection->distance, 300);
  // 1270000 EMU is the 100 points of the write limit, while the record still holds 300.
  EXPECT_NE(written(far).find("w14:dist=\"1270000\""), std::string::npos);
}

TEST(TextEffectsXml, Gradients) {
  std::string stops;
  // Stops are listed from position 100 down to 0, so the eleventh, at 0, is the one cut off.
  // Padding the counter to two digits keeps each colour at six digits.
  for (int i = 10; i >= 0; --i)
    stops += "<w14:gs w14:pos=\"" + std::to_string(i * 10000) + "\"><w14:srgbClr w14:val=\"0000" +
             (i < 10 ? "0" + std::to_string(i) : std::to_string(i)) + "\"/></w14:gs>";
  word::TextEffects fx =
      read_all("<w14:textFill><w14:gradFill><w14:gsLst>" + stops + "</w14:gsLst></w14:gradFill></w14:textFill>");
  ASSERT_TRUE(fx.fill);
  const auto* g = std::get_if<word::TextFill::Gradient>(&fx.fill->v);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->stops.size(), 10u);  // the first ten as listed: positions 100 down to 10
  // Sorting happens after the cut to ten: sorting first would have kept position 0 and dropped
  // 100.
  EXPECT_FLOAT_EQ(g->stops.front().pos, 10);
  EXPECT_FLOAT_EQ(g->stops.back().pos, 100);
  // No direction was given, so the angle defaults to 90 degrees, written as 5400000.
  EXPECT_FLOAT_EQ(g->angle, 90);
  const std::string out = written(fx);
  EXPECT_LT(out.find("w14:pos=\"10000\""), out.find("w14:pos=\"100000\""));
  EXPECT_NE(out.find("<w14:lin w14:ang=\"5400000\" w14:scaled=\"0\"/>"), std::string::npos);
  EXPECT_EQ(read_all(out).fill, fx.fill);

  // A stop without a colour is not usable, and a gradient left with no stops sets no fill at all.
  fx = read_all("<w14:textFill><w14:gradFill><w14:gsLst><w14:gs w14:pos=\"0\"/></w14:gsLst></w14:gradFill></w14:textFill>");
  EXPECT_FALSE(fx.fill);
  EXPECT_EQ(written(fx), "");
}

TEST(TextEffectsXml, Outlines) {
  // Builds an outline one point wide whose stops are coloured by their index; a single digit is
  // appended, so it suits at most ten stops.
  auto gradient_outline = [](int stops) {
    std::string gs;
    for (int i = 0; i < stops; ++i)
      gs += "<w14:gs w14:pos=\"" + std::to_string(i * 1000) + "\"><w14:srgbClr w14:val=\"00000" + std::to_string(i) +
            "\"/></w14:gs>";
    return read_all("<w14:textOutline w14:w=\"12700\"><w14:gradFill><w14:gsLst>" + gs +
                    "</w14:gsLst></w14:gradFill></w14:textOutline>");
  };
  // An outline holds one colour, so a gradient is reduced to its middle stop: both 3 and 2 stops
  // give index 1.
  EXPECT_EQ(gradient_outline(3).outline->color, (Rgb{0, 0, 1}));
  EXPECT_EQ(gradient_outline(2).outline->color, (Rgb{0, 0, 1}));
  EXPECT_FLOAT_EQ(gradient_outline(2).outline->width, 1);

  word::TextEffects fx = read_all("<w14:textOutline/>");
  EXPECT_EQ(fx.outline->color, (Rgb{0, 0, 0}));
  // No fill is not the same as no outline: the outline stays, 2 points wide, with an empty colour,
  // and reads back equal. A bare outline is black instead.
  fx = read_all("<w14:textOutline w14:w=\"25400\"><w14:noFill/></w14:textOutline>");
  EXPECT_FALSE(fx.outline->color);
  EXPECT_EQ(written(fx),
            "<w14:textOutline w14:w=\"25400\" w14:cap=\"flat\" w14:cmpd=\"sng\" w14:algn=\"ctr\"><w14:noFill/>"
            "<w14:prstDash w14:val=\"solid\"/><w14:round/></w14:textOutline>");
  EXPECT_EQ(read_all(written(fx)).outline, fx.outline);
  fx = read_all("<w14:textOutline w14:w=\"1000pt\"/>");
  // The written width is limited to 254000 EMU, which is 20 points.
  EXPECT_NE(written(fx).find("w14:w=\"254000\""), std::string::npos);
}

// The return value tells the caller whether the element was taken; for a foreign element it is
// false and the record stays empty.
TEST(TextEffectsXml, OtherElementsLeftAlone) {
  word::TextEffects fx;
  EXPECT_FALSE(read_text_effect(parse_element("<w14:ligatures w14:val=\"all\"/>"), {}, fx));
  EXPECT_FALSE(read_text_effect(parse_element("<w:b/>"), {}, fx));
  EXPECT_TRUE(fx.is_empty());
}

}  // namespace
}  // namespace tavix
