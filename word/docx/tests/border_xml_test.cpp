/*
 * Exercises the border, shading and theme colour code in both directions: fragments of
 * WordprocessingML are parsed and read into model values, and model values are written and
 * compared with exact text. Reading cases run through expect_results tables that pair an input
 * fragment with its expected value. The tests fix the defaults for missing or unreadable
 * attributes, the limits on widths and spacing, and the order in which competing colour attributes
 * are tried. Theme colours depend on a ReadContext, which one test changes step by step, so its
 * later expectations rest on the earlier edits.
 */
#include "word/docx/detail/wml/border_xml.h"

#include <gtest/gtest.h>

#include <cmath>

#include "word/docx/tests/element_xml_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using test::parse_fragment;
using word::Border;
using word::BorderStyle;
using word::Rgb;

// Sizes are eighths of a point, so 12 reads as 1.5, while 200 would be 25 points and is held at
// 12. Spacing stays within 0 to 31. Style names are case-sensitive: "NIL" is not nil and falls
// back to a single line. An unreadable size gives the 0.5 point default.
TEST(BorderXml, ReadsOneLine) {
  expect_results<std::string, Border>([](const std::string& xml) { return read_border(parse_fragment(xml)); }, {
      {"<w:top/>", {BorderStyle::Single, 0.5f, std::nullopt, 0}},
      {"<w:top w:val=\"none\" w:sz=\"4\"/>", {BorderStyle::None, 0.5f, std::nullopt, 0}},
      {"<w:top w:val=\"double\" w:sz=\"200\" w:space=\"40\" w:color=\"#ff0000\"/>",
      {BorderStyle::Double, 12, Rgb{255, 0, 0}, 31}},
      {"<w:top w:val=\"Single\" w:sz=\"x\" w:space=\"-3\" w:color=\"auto\"/>", {BorderStyle::Single, 0.5f, std::nullopt, 0}},
      {"<w:top w:val=\"NIL\" w:sz=\"1.5pt\"/>", {BorderStyle::Single, 1.5f, std::nullopt, 0}},
      {"<w:top w:val=\"dashSmallGap\" w:sz=\"12\"/>", {BorderStyle::Dashed, 1.5f, std::nullopt, 0}},
      {"<w:top w:val=\"doubleWave\"/>", {BorderStyle::Wave, 0.5f, std::nullopt, 0}},
  });
}

// The writer applies the same limits as the reader: 200 points becomes 12, written as 96 eighths,
// and spacing 40 becomes 31.
TEST(BorderXml, WritesClampedLinesAndReadsThemBack) {
  std::string out;
  write_border(out, "w:top", {BorderStyle::None, 200, std::nullopt, 40});
  EXPECT_EQ(out, "<w:top w:val=\"nil\" w:sz=\"96\" w:space=\"31\" w:color=\"auto\"/>");
  out.clear();
  // A NaN width must come out as 0, since it has no integer form, and spacing 2.5 is rounded to 3.
  // Reading back therefore gives the limited values, not the ones passed in.
  write_border(out, "w:bdr", {BorderStyle::DotDash, NAN, Rgb{0xAB, 0xCD, 0xEF}, 2.5f});
  EXPECT_EQ(out, "<w:bdr w:val=\"dotDash\" w:sz=\"0\" w:space=\"3\" w:color=\"ABCDEF\"/>");
  const Border back = read_border(parse_fragment(out));
  EXPECT_EQ(back, (Border{BorderStyle::DotDash, 0, Rgb{0xAB, 0xCD, 0xEF}, 3}));
}

// The start and end names fill the left and right sides. Both w:start and w:left are present here
// and the double line of w:left is the one kept. The inside-horizontal line shares the `between`
// field with paragraph borders, so the writer must be told which name that field takes.
TEST(BorderXml, SetsUseLocalNamesAndTheCallersFifthName) {
  const word::Borders b = read_borders(parse_fragment(
      "<w:tcBorders><w:start w:val=\"single\"/><w:left w:val=\"double\"/><w:end/><w:insideH/><w:insideV "
      "w:val=\"thick\"/><w:foo/></w:tcBorders>"));
  ASSERT_TRUE(b.left && b.right && b.between && b.inside_v);
  EXPECT_EQ(b.left->style, BorderStyle::Double);
  EXPECT_FALSE(b.top);
  std::string cell;
  write_borders(cell, "w:tcBorders", b, "w:insideH");
  EXPECT_EQ(cell,
            "<w:tcBorders><w:left w:val=\"double\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
            "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
            "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
            "<w:insideV w:val=\"thick\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/></w:tcBorders>");
  // A paragraph's inside-vertical line is read but has no name to be written under.
  std::string para;
  write_borders(para, "w:pBdr", b, "w:between");
  EXPECT_EQ(para.find("insideV"), std::string::npos);
  EXPECT_NE(para.find("<w:between "), std::string::npos);
  std::string page;
  // Without a fifth name and without any lines the element is still written, because its
  // attributes carry settings of their own.
  write_borders(page, "w:pgBorders", word::Borders{}, std::nullopt, {{"w:offsetFrom", "text"}});
  EXPECT_EQ(page, "<w:pgBorders w:offsetFrom=\"text\"></w:pgBorders>");
}

// A solid pattern takes its foreground colour, while a clear one takes the fill and ignores
// w:color. A known theme fill wins over w:fill; the unknown name accent9 falls back to it.
TEST(BorderXml, ShadingPicksOneFill) {
  const ReadContext ctx = test::theme_context();
  expect_results<std::string, std::optional<Rgb>>(
      [&](const std::string& xml) { return read_shading(ctx, parse_fragment(xml)); }, {
      {"<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/>", std::nullopt},
      {"<w:shd w:val=\"solid\" w:color=\"FF0000\" w:fill=\"auto\"/>", Rgb{255, 0, 0}},
      {"<w:shd w:val=\"clear\" w:fill=\"00ff00\"/>", Rgb{0, 255, 0}},
      {"<w:shd w:val=\"clear\" w:color=\"FF0000\"/>", std::nullopt},
      {"<w:shd w:themeFill=\"accent1\" w:fill=\"00FF00\"/>", Rgb{0x15, 0x60, 0x82}},
      {"<w:shd w:themeFill=\"accent9\" w:fill=\"00FF00\"/>", Rgb{0, 255, 0}},
      {"<w:shd w:val=\"solid\" w:themeColor=\"dark2\"/>", Rgb{0x0E, 0x28, 0x41}},
  });
  std::string out;
  write_shading(out, {1, 2, 3});
  EXPECT_EQ(out, "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"010203\"/>");
}

TEST(BorderXml, ThemeColoursTintShadeAndMapping) {
  ReadContext ctx = test::theme_context();
  const auto resolve = [&](const std::string& attrs) {
    return resolve_theme_color(ctx, parse_fragment("<w:color " + attrs + "/>"), "w:themeColor", "w:themeTint",
                               "w:themeShade");
  };
  // The fraction is the share of the original colour that is kept: tint FF leaves it as it is,
  // tint 00 gives white and shade 00 gives black.
  EXPECT_EQ(resolve("w:themeColor=\"accent2\" w:themeTint=\"FF\""), (Rgb{0xE9, 0x71, 0x32}));
  EXPECT_EQ(resolve("w:themeColor=\"accent2\" w:themeTint=\"00\""), (Rgb{255, 255, 255}));
  EXPECT_EQ(resolve("w:themeColor=\"accent2\" w:themeShade=\"00\""), (Rgb{0, 0, 0}));
  EXPECT_EQ(resolve("w:themeColor=\"Accent2\""), std::nullopt);
  EXPECT_EQ(resolve("w:themeColor=\"text1\""), (Rgb{0, 0, 0}));
  // Tint "99" (0.6) of a mid grey lightens it: 1 - 0.6 + 0.502 * 0.6.
  ctx.theme_colors[0] = {128, 128, 128};
  EXPECT_EQ(resolve("w:themeColor=\"dark1\" w:themeTint=\"99\""), (Rgb{179, 179, 179}));
  // Every entry but the first points at slot 0, so once this map is set accent1 resolves to the
  // grey in slot 0 rather than to its own slot. That is why it still resolves after the list is
  // cut to two colours.
  std::array<std::uint8_t, 12> map{};
  map.fill(0);
  map[0] = 1;  // text 1 -> light 1
  ctx.color_map = map;
  EXPECT_EQ(resolve("w:themeColor=\"text1\""), (Rgb{255, 255, 255}));
  ctx.theme_colors.resize(2);
  EXPECT_EQ(resolve("w:themeColor=\"accent1\""), (Rgb{128, 128, 128}));  // mapped to slot 0
  ctx.color_map.reset();
  EXPECT_EQ(resolve("w:themeColor=\"accent1\""), std::nullopt);  // slot 4 is past the list
}

// The value is hexadecimal over 255, so "80" is 128 / 255. Surrounding spaces, a plus sign and
// leading zeros are accepted; "100" is 256, above the range, and gives none rather than being
// limited to 1.
TEST(BorderXml, ThemeFractions) {
  const auto tint = [](const std::string& value) {
    return parse_theme_fraction(parse_fragment("<w:color w:themeTint=\"" + value + "\"/>"), "w:themeTint");
  };
  expect_results<std::string, std::optional<double>>(tint, {
      {"FF", 1.0},     {"00", 0.0},         {"+80", 128 / 255.0}, {"00FF", 1.0},
      {"100", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},  {"-1", std::nullopt},
      {" 7f ", 127 / 255.0}, {"g0", std::nullopt}});
}

// The loop walks the enumerators by number, so its bound has to follow the enum if a highlight is
// added.
TEST(BorderXml, HighlightNamesBothWays) {
  for (std::uint8_t i = 0; i < 17; ++i) {
    const auto h = static_cast<word::Highlight>(i);
    EXPECT_EQ(word::highlight_from_docx_name(word::highlight_docx_name(h)), h);
  }
  EXPECT_EQ(word::highlight_docx_name(word::Highlight::BrightGreen), "green");
  EXPECT_EQ(word::highlight_docx_name(word::Highlight::Gray25), "lightGray");
}

}  // namespace
}  // namespace tavix
