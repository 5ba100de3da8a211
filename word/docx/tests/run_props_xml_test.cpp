/*
 * Checks the reading and writing of run properties: small w:rPr fragments go into read_char_props,
 * and the resulting record, or the XML the writer makes from it, is compared with exact expected
 * values. Most tests go through three helpers, one that parses and reads child elements, one that
 * writes a record as child elements, and one that chains the two. Expected XML is mostly compared
 * as a whole string, so the order of elements and attributes is checked too. Tests that depend on
 * theme fonts or colours pass a ReadContext of their own.
 */
#include "word/docx/detail/wml/run_props_xml.h"

#include <gtest/gtest.h>

#include <cmath>

#include "word/doc/text_effects.h"
#include "word/docx/tests/element_xml_fixture.h"

namespace tavix {
namespace {

using test::parse_fragment;
using word::CharProps;
using word::Rgb;

// The children are spliced in as raw XML, so a test can pass several siblings, or the same element
// twice, to see which one wins.
CharProps read(const std::string& children, const ReadContext& ctx = {}) {
  return read_char_props(ctx, parse_fragment("<w:rPr>" + children + "</w:rPr>"));
}

std::string write(const CharProps& p) {
  std::string out;
  write_char_props_children(out, p);
  return out;
}

// The writer gives children without their enclosing element, so reparse is told which root they
// belong to before they are read again.
CharProps round_trip(const CharProps& p) { return read_char_props({}, test::reparse("w:rPr", write(p))); }

// Sizes are stored in points and written in half-points: "1" would be 0.5 and is raised to 1.0,
// written as 2, while "5000" would be 2500 and is capped at 1638, written as 3276. A zero or
// negative size is dropped, but a zero scale is raised to 1. A later unreadable w:sz also clears
// the valid 24 before it.
TEST(RunPropsXml, SizesAndScalesClampAndClear) {
  struct Case {
    std::string xml;
    std::optional<float> size;
    std::optional<float> scale;
    // An empty string means that the property is left out of the output altogether.
    std::string written;
  };
  const Case cases[] = {
      {"<w:sz w:val=\"0\"/>", std::nullopt, std::nullopt, ""},
      {"<w:sz w:val=\"-4\"/>", std::nullopt, std::nullopt, ""},
      {"<w:sz w:val=\"1\"/>", 1.0f, std::nullopt, "<w:sz w:val=\"2\"/>"},
      {"<w:sz w:val=\"5000\"/>", 1638.0f, std::nullopt, "<w:sz w:val=\"3276\"/>"},
      {"<w:sz w:val=\"11pt\"/>", 11.0f, std::nullopt, "<w:sz w:val=\"22\"/>"},
      {"<w:sz w:val=\"24\"/><w:sz w:val=\"x\"/>", std::nullopt, std::nullopt, ""},
      {"<w:w w:val=\"150%\"/>", std::nullopt, 150.0f, "<w:w w:val=\"150\"/>"},
      {"<w:w w:val=\"0\"/>", std::nullopt, 1.0f, "<w:w w:val=\"1\"/>"},
      {"<w:w w:val=\"1000\"/>", std::nullopt, 600.0f, "<w:w w:val=\"600\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const CharProps p = read(c.xml);
    EXPECT_EQ(p.size, c.size);
    EXPECT_EQ(p.scale, c.scale);
    EXPECT_EQ(write(p), c.written);
  }
}

// Unreadable values end differently by property: a bad colour leaves the field unset, an unknown
// underline becomes Single, and an unknown highlight becomes None.
TEST(RunPropsXml, ColoursUnderlinesAndHighlights) {
  EXPECT_EQ(read("<w:color w:val=\"AUTO\"/>").color, word::Color::automatic());
  EXPECT_FALSE(read("<w:color w:val=\"FF0000\"/><w:color w:val=\"zz\"/>").color);
  EXPECT_EQ(read("<w:color w:val=\"#00ff00\"/>").color, word::Color::of({0, 255, 0}));
  // The theme reference wins over the literal value, which alone would give black.
  EXPECT_EQ(read("<w:color w:val=\"000000\" w:themeColor=\"accent1\"/>", test::theme_context()).color,
            word::Color::of({0x15, 0x60, 0x82}));

  // The long heavy dash has no value of its own in the record. It is folded into Dash, so writing
  // gives the plain "dash" and not the name that was read.
  const CharProps dash = read("<w:u w:val=\"dashLongHeavy\"/>");
  EXPECT_EQ(dash.underline, word::Underline::Dash);
  EXPECT_EQ(write(dash), "<w:u w:val=\"dash\"/>");
  EXPECT_EQ(read("<w:u w:val=\"squiggle\"/>").underline, word::Underline::Single);
  // An automatic underline colour is held as no colour.
  const CharProps auto_colour = read("<w:u w:val=\"single\" w:color=\"auto\"/>");
  EXPECT_FALSE(auto_colour.underline_color);
  // A colour without w:val does not switch an underline on, yet it is kept and written back alone.
  const CharProps only_colour = read("<w:u w:color=\"112233\"/>");
  EXPECT_FALSE(only_colour.underline);
  EXPECT_EQ(write(only_colour), "<w:u w:color=\"112233\"/>");
  EXPECT_EQ(read("<w:u w:val=\"wavyDouble\" w:color=\"112233\"/>").underline, word::Underline::DoubleWave);

  EXPECT_EQ(read("<w:highlight w:val=\"darkCyan\"/>").highlight, word::Highlight::Teal);
  EXPECT_EQ(read("<w:highlight w:val=\"orange\"/>").highlight, word::Highlight::None);
  // A later element without a value clears the earlier red and leaves the field unset, which is
  // not the same as the explicit None above.
  EXPECT_FALSE(read("<w:highlight w:val=\"red\"/><w:highlight/>").highlight);
  // None is a value in its own right and must be written, whereas an unset highlight writes
  // nothing.
  CharProps none;
  none.highlight = word::Highlight::None;
  EXPECT_EQ(write(none), "<w:highlight w:val=\"none\"/>");
}

TEST(RunPropsXml, FontsFromThemeAttributesAndHints) {
  // Just two theme slots are filled, so a reference to another slot has to fall back on the
  // literal font name.
  ReadContext ctx;
  ctx.theme_fonts.minor_latin = "Aptos";
  ctx.theme_fonts.major_cs = "Times New Roman";
  // An East Asian name alone sets font_ea only; with the eastAsia hint the same name also becomes
  // the main font.
  const CharProps ea = read("<w:rFonts w:eastAsia=\"MS Mincho\"/>", ctx);
  EXPECT_FALSE(ea.font);
  EXPECT_EQ(ea.font_ea, "MS Mincho");
  EXPECT_EQ(read("<w:rFonts w:eastAsia=\"MS Mincho\" w:hint=\"eastAsia\"/>", ctx).font, "MS Mincho");
  // minorHAnsi finds Aptos in the theme and beats the literal Arial. majorHAnsi finds an empty
  // slot, so there Arial is used.
  EXPECT_EQ(read("<w:rFonts w:asciiTheme=\"minorHAnsi\" w:ascii=\"Arial\"/>", ctx).font, "Aptos");
  EXPECT_EQ(read("<w:rFonts w:asciiTheme=\"majorHAnsi\" w:ascii=\"Arial\"/>", ctx).font, "Arial");
  EXPECT_EQ(read("<w:rFonts w:hAnsiTheme=\"majorBidi\"/>", ctx).font, "Times New Roman");
  EXPECT_EQ(read("<w:rFonts w:cs=\"Arial\" w:hint=\"cs\"/>", ctx).font, "Arial");
  // A name of 256 characters is dropped, not shortened.
  const CharProps long_name = read("<w:rFonts w:ascii=\"A\" w:cs=\"" + std::string(256, 'x') + "\"/>", ctx);
  EXPECT_FALSE(long_name.font_cs);
  // The one main font is written twice, as w:ascii and w:hAnsi.
  CharProps all;
  all.font = "Latin";
  all.font_ea = "EA";
  all.font_cs = "CS";
  EXPECT_EQ(write(all), "<w:rFonts w:ascii=\"Latin\" w:hAnsi=\"Latin\" w:eastAsia=\"EA\" w:cs=\"CS\"/>");
}

TEST(RunPropsXml, LanguagesLayoutAndLigatures) {
  // A language tag of 64 characters is dropped. The next check shows that the w:bidi tag beside a
  // 63-character one is still read.
  EXPECT_FALSE(read("<w:lang w:val=\"" + std::string(64, 'a') + "\" w:bidi=\"ar-SA\"/>").lang);
  EXPECT_EQ(read("<w:lang w:val=\"" + std::string(63, 'a') + "\" w:bidi=\"ar-SA\"/>").lang_bidi, "ar-SA");
  // "True" with a capital leaves no layout record, while " on " with spaces around it counts as on
  // and is written as 1.
  EXPECT_FALSE(read("<w:eastAsianLayout w:combine=\"True\"/>").east_asian_layout);
  const CharProps layout = read("<w:eastAsianLayout w:id=\"-5\" w:combine=\" on \" w:combineBrackets=\"curly\"/>");
  ASSERT_TRUE(layout.east_asian_layout);
  EXPECT_EQ(write(layout), "<w:eastAsianLayout w:id=\"-5\" w:combine=\"1\" w:combineBrackets=\"curly\"/>");
  // This id does not fit in 32 bits; it is dropped instead of being clamped, and no layout
  // remains.
  EXPECT_FALSE(read("<w:eastAsianLayout w:id=\"99999999999\"/>").east_asian_layout);
  // One joined name stands for a set of flags. The name must match exactly: the same two parts in
  // the other order are not recognised.
  const CharProps lig = read("<w14:ligatures w14:val=\"standardContextual\"/>");
  ASSERT_TRUE(lig.ligatures);
  EXPECT_TRUE(lig.ligatures->standard && lig.ligatures->contextual && !lig.ligatures->historical);
  EXPECT_EQ(write(lig), "<w14:ligatures w14:val=\"standardContextual\"/>");
  EXPECT_FALSE(read("<w14:ligatures w14:val=\"contextualStandard\"/>").ligatures);
}

// The second w:b overrides the first, so bold ends as false. An explicit false is kept apart from
// unset, which is why it comes back as w:val="0" while properties that were never given do not
// appear.
TEST(RunPropsXml, FlagsLaterChildWinsAndVertAlign) {
  const CharProps p = read("<w:b/><w:b w:val=\"0\"/><w:i w:val=\"False\"/><w:imprint/><w:vanish/><w:rtl/>");
  EXPECT_EQ(p.bold, false);
  EXPECT_EQ(p.italic, false);
  EXPECT_EQ(p.engrave, true);
  EXPECT_EQ(write(p), "<w:b w:val=\"0\"/><w:i w:val=\"0\"/><w:imprint/><w:vanish/><w:rtl/>");
  // An unknown alignment becomes an explicit Baseline, but a later element without a value clears
  // the field.
  EXPECT_EQ(read("<w:vertAlign w:val=\"middle\"/>").vert_align, word::VertAlign::Baseline);
  EXPECT_FALSE(read("<w:vertAlign w:val=\"subscript\"/><w:vertAlign/>").vert_align);
  CharProps base;
  base.vert_align = word::VertAlign::Baseline;
  EXPECT_EQ(write(base), "<w:vertAlign w:val=\"baseline\"/>");
}

// A pending format change, an insertion mark and a link do not count as run formatting, so alone
// they must not produce an empty w:rPr. Once bold is set the element appears, still without any
// trace of those three.
TEST(RunPropsXml, RunPropsElementOnlyWhenSomethingBesidesRevisions) {
  CharProps change_only;
  change_only.fmt_change = word::Boxed<word::PropChange<CharProps>>::make();
  change_only.ins = 3;
  change_only.link = "x";
  std::string out;
  write_run_props(out, change_only);
  EXPECT_EQ(out, "");
  CharProps bold = change_only;
  bold.bold = true;
  write_run_props(out, bold);
  EXPECT_EQ(out, "<w:rPr><w:b/></w:rPr>");
}

// Compares whole records, so a field lost or altered on the way fails the test. The numbers have
// to survive the change of units exactly: 10.5 points is written as 21 half-points and spacing of
// -1.5 as -30 twentieths.
TEST(RunPropsXml, FullRecordRoundTrips) {
  CharProps p;
  p.style = "Emphasis";
  p.font = "Aptos";
  p.font_cs = "Arial";
  p.size = 10.5f;
  p.size_cs = 11;
  p.bold = true;
  p.italic_cs = false;
  p.underline = word::Underline::DotDotDash;
  p.underline_color = Rgb{1, 2, 3};
  p.color = word::Color::of({9, 8, 7});
  p.highlight = word::Highlight::DarkYellow;
  p.shading = Rgb{0xAA, 0xBB, 0xCC};
  p.border = word::Border{word::BorderStyle::Triple, 1.5f, Rgb{0, 0, 255}, 2};
  p.vert_align = word::VertAlign::Superscript;
  p.spacing = -1.5f;
  p.scale = 90;
  p.position = 3;
  p.kern = 8;
  p.ligatures = word::Ligatures{true, true, true, true};
  p.lang = "it-IT";
  p.lang_bidi = "he-IL";
  p.no_proof = true;
  p.cs = true;
  p.east_asian_layout = word::EastAsianLayout{7, true, word::CombineBrackets::Square, false, true};
  EXPECT_EQ(round_trip(p), p);
}

// Fields can be set to any number, so the writer has to limit them itself. Spacing of 5000 points
// would be 100000 twentieths and is cut to 31680, and a negative kern becomes 0.
TEST(RunPropsXml, OutOfRangeNumbersWriteClamped) {
  CharProps p;
  p.spacing = 5000;
  p.kern = -3;
  // NaN compares false with every number, so plain range comparisons can let it through to the
  // conversion to a whole number, which is undefined for it. Position falls back to 0 and size to
  // one point, written as 2.
  p.position = NAN;
  p.size = NAN;
  EXPECT_EQ(write(p), "<w:spacing w:val=\"31680\"/><w:kern w:val=\"0\"/><w:position w:val=\"0\"/><w:sz w:val=\"2\"/>");
}

TEST(RunPropsXml, TextEffectsAreReadFromTheW14Children) {
  ReadContext ctx;
  const CharProps glow = read("<w14:glow w14:rad=\"63500\"><w14:schemeClr w14:val=\"accent1\"/></w14:glow>", ctx);
  ASSERT_TRUE(glow.text_effects);
  ASSERT_TRUE(glow.text_effects->glow);
  // The radius is in EMU, 12700 to a point, so 63500 gives 5.
  EXPECT_FLOAT_EQ(glow.text_effects->glow->size, 5);
  // No theme colours were given, so accent1 takes a built-in default.
  EXPECT_EQ(glow.text_effects->glow->color, (word::Rgb{0x15, 0x60, 0x82}));
  // The document's theme colours are the ones the effect reader is given.
  ctx.theme_colors.assign(12, word::Rgb{1, 2, 3});
  // All twelve entries hold the same colour, so the check does not depend on which slot accent1
  // uses.
  EXPECT_EQ(read("<w14:glow w14:rad=\"63500\"><w14:schemeClr w14:val=\"accent1\"/></w14:glow>", ctx)
                .text_effects->glow->color,
            (word::Rgb{1, 2, 3}));
  // A glow without a size and w14 elements that are no effect leave no record,
  EXPECT_FALSE(read("<w14:glow/>", ctx).text_effects);
  EXPECT_FALSE(read("<w14:props3d/><w14:numForm w14:val=\"lining\"/>", ctx).text_effects);
  // and written back by the run-properties writer.
  EXPECT_EQ(write(glow), "<w14:glow w14:rad=\"63500\"><w14:srgbClr w14:val=\"156082\"/></w14:glow>");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The record has no formatting of its own, but the w:rPr must still appear because the change
// needs a parent. The old formatting comes from fmt_change and the attributes from the caller;
// when the caller passes null, the change is left out and with it the whole element.
TEST(RunPropsXml, TrackedChangeWrittenLastEvenForAnEmptyRecord) {
  CharProps p;
  CharProps old;
  old.italic = true;
  p.fmt_change = word::Boxed<word::PropChange<CharProps>>::make(word::PropChange<CharProps>{4, old});
  const XmlAttrs change{{"w:id", "4"}, {"w:author", "Bea"}};
  std::string out;
  write_run_props_with_change(out, p, &change);
  EXPECT_EQ(out, "<w:rPr><w:rPrChange w:id=\"4\" w:author=\"Bea\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr>");
  const XmlElement back = test::parse_fragment(out);
  // The nested w:rPr has the same form as an ordinary one, so the same reader recovers the old
  // properties.
  EXPECT_EQ(read_char_props({}, *back.child("w:rPrChange")->child("w:rPr")), old);
  out.clear();
  write_run_props_with_change(out, p, nullptr);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A text holding characters XML cannot carry reads as the writer would
// put it, so a run read, written and read again keeps its properties.
TEST(RunPropsXml, TextsReadAsTheyWillBeWritten) {
  XmlElement rpr = test::parse_fragment("<w:rPr><w:rStyle w:val=\"x\"/><w:rFonts w:ascii=\"x\" w:cs=\"Arial\"/></w:rPr>");
  // The values are put straight into the parsed tree because XML text could not carry them. The
  // explicit length of 6 is needed since a plain literal would end at the NUL: A, NUL, B and the
  // three bytes of U+FFFF. Only A and B remain after reading.
  rpr.children[0].element()->attributes[0].second = std::string("A\0B\xEF\xBF\xBF", 6);
  // Both characters are removed, and a font name with nothing left counts as unset, not as an
  // empty name.
  rpr.children[1].element()->attributes[0].second = std::string("\x01\x02", 2);
  // The byte 0xFF cannot occur in UTF-8. It is replaced by U+FFFD instead of being removed, so
  // this font stays set.
  rpr.children[1].element()->attributes[1].second = "\xFF";
  const CharProps p = read_char_props({}, rpr);
  EXPECT_EQ(p.style, "AB");
  EXPECT_FALSE(p.font);
  EXPECT_EQ(p.font_cs, "\xEF\xBF\xBD");
  EXPECT_EQ(read_char_props({}, test::reparse("w:rPr", [&] {
              std::string out;
              write_char_props_children(out, p);
              return out;
            }())),
            p);
}

}  // namespace
}  // namespace tavix
