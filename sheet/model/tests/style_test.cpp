/*
 * Checks the style table, colour arithmetic, the default theme and enum names. The table tests
 * centre on interning: equal styles share one id, an id is a position in the table, and the index
 * must agree with the stored styles, which expect_index_ok verifies. The colour tests run tables
 * of inputs through theme lookup, tinting, hex output and hex parsing. The default values checked
 * near the end matter to the table tests too, since bold_style and the one-field variants start
 * from a default Style.
 */
#include "sheet/model/style.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavix {
namespace {

// error() may be read only when the check failed, hence the conditional in the message.
void expect_index_ok(const StyleTable& t) {
  const auto ok = t.check_index();
  EXPECT_TRUE(ok.has_value()) << (ok ? "" : ok.error());
}

Style bold_style() {
  Style s;
  s.font.bold = true;
  return s;
}

// A new table already holds the default style at id 0, so the first style that differs gets 1.
// Interning an equal style again returns the old id and leaves the size alone.
TEST(StyleTable, NewTableInternsDefaultAsZeroAndEqualStylesOnce) {
  StyleTable t;
  EXPECT_EQ(t.size(), 1u);
  EXPECT_EQ(t.intern(Style{}), 0u);
  EXPECT_EQ(t.size(), 1u);
  EXPECT_EQ(t.intern(bold_style()), 1u);
  EXPECT_EQ(t.intern(bold_style()), 1u);
  EXPECT_EQ(t.size(), 2u);
  EXPECT_TRUE(t.get(1).font.bold);
  expect_index_ok(t);
}

TEST(StyleTable, EveryFieldTakesPartInEquality) {
  // Each style differs from the default in one field; all must get ids of
  // their own, and interning them again must find them.
  std::vector<Style> variants;
  // Each change is applied to a fresh default, so a variant differs from the default in that
  // change alone.
  auto add = [&](auto change) {
    Style s;
    change(s);
    variants.push_back(s);
  };
  add([](Style& s) { s.font.name = "Arial"; });
  add([](Style& s) { s.font.size = 12; });
  add([](Style& s) { s.font.italic = true; });
  add([](Style& s) { s.font.underline = Underline::Double; });
  add([](Style& s) { s.font.strike = true; });
  add([](Style& s) { s.font.color = Color::from_rgb(0xFF0000); });
  add([](Style& s) { s.font.color = Color::from_theme(4, 0); });
  add([](Style& s) { s.font.color = Color::from_theme(4, 200); });
  add([](Style& s) { s.font.vert = FontVert::Subscript; });
  add([](Style& s) { s.fill.pattern = FillPattern::Solid; });
  add([](Style& s) { s.fill.bg = Color::from_rgb(1); });
  add([](Style& s) { s.borders.diag_up.style = BorderLineStyle::Thin; });
  add([](Style& s) { s.borders.left.color = Color::from_rgb(2); });
  add([](Style& s) { s.align.h = HAlign::Center; });
  add([](Style& s) { s.align.v = VAlign::Top; });
  add([](Style& s) { s.align.wrap = true; });
  add([](Style& s) { s.align.shrink = true; });
  add([](Style& s) { s.align.indent = 2; });
  add([](Style& s) { s.align.rotation = -45; });
  add([](Style& s) { s.num_fmt = shared_str_from("0.00"); });
  add([](Style& s) { s.protection.locked = false; });
  add([](Style& s) { s.protection.hidden = true; });

  StyleTable t;
  // Ids start at 1 because the default holds 0. If equality ignored a field, its variant would be
  // taken for the default or an earlier variant and get a smaller id than expected.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.intern(variants[i]), i + 1);
  }
  // The second pass must find the same ids again; a lookup that missed would append a copy and
  // return a new id.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.intern(variants[i]), i + 1);
  }
  expect_index_ok(t);
}

TEST(StyleTable, FormatCodesCompareByTextNotBlock) {
  Style a, b;
  a.num_fmt = shared_str_from("#,##0.00");
  b.num_fmt = shared_str_from("#,##0.00");
  // The test means something only if the two codes lie in separate blocks; otherwise comparing
  // pointers would pass as well.
  ASSERT_FALSE(a.num_fmt.same_block(b.num_fmt));
  EXPECT_EQ(a, b);
  // Equal styles need equal hashes, or a lookup by hash could miss the stored one and add a
  // duplicate.
  EXPECT_EQ(StyleHash{}(a), StyleHash{}(b));
  StyleTable t;
  EXPECT_EQ(t.intern(a), t.intern(b));

  // Copying a style shares the code instead of copying it.
  Style c = a;
  EXPECT_TRUE(c.num_fmt.same_block(a.num_fmt));
}

TEST(StyleTable, AutoColoursIgnoreUnusedPayload) {
  // An automatic colour has no use for rgb or tint, so styles that differ only there must intern
  // as one.
  Color a = Color::automatic();
  Color b = Color::automatic();
  b.rgb = 0x123456;  // leftover payload of damaged data
  b.tint = 7;
  EXPECT_EQ(a, b);
  Style s1, s2;
  s1.font.color = a;
  s2.font.color = b;
  StyleTable t;
  EXPECT_EQ(t.intern(s1), t.intern(s2));
  // Rgb compares all 32 bits, alpha included.
  EXPECT_NE(Color::from_rgb(0x00123456), Color::from_rgb(0xFF123456));
}

// Plain float comparison is wrong for NaN, which never equals itself, so each intern of a NaN size
// would add a style. Hashing the raw bits would be wrong for zero, as 0.0 and -0.0 are equal but
// differ in the sign bit. The final size of 3 is the default, one NaN style and one zero style.
TEST(StyleTable, FontSizeCanonicalBitsKeepNanAndSignedZeroInterningOnce) {
  StyleTable t;
  Style nan1;
  nan1.font.size = std::numeric_limits<float>::quiet_NaN();
  Style nan2;
  nan2.font.size = -std::numeric_limits<float>::quiet_NaN();  // another NaN bit pattern
  const StyleId id = t.intern(nan1);
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(t.intern(nan1), id);
  EXPECT_EQ(t.intern(nan2), id);
  EXPECT_EQ(t.size(), 2u);

  Style pz, nz;
  pz.font.size = 0.0f;
  nz.font.size = -0.0f;
  const StyleId z = t.intern(pz);
  EXPECT_EQ(t.intern(nz), z);
  EXPECT_EQ(t.size(), 3u);
  expect_index_ok(t);
}

TEST(StyleTable, GetFallsBackToStyleZeroOrBuiltInDefault) {
  StyleTable t;
  Style big;
  big.font.size = 20;
  StyleTable custom = StyleTable::with_default(big);
  EXPECT_EQ(custom.get(0).font.size, 20.0f);
  // Addresses are compared, not values, to show that an id out of range gives style 0 itself and
  // not a copy.
  EXPECT_EQ(&custom.get(1), &custom.get(0));  // id equal to the length
  EXPECT_EQ(&custom.get(0xFFFFFFFFu), &custom.get(0));

  const StyleTable empty = StyleTable::from_styles({});
  EXPECT_EQ(empty.get(0), Style{});
  EXPECT_EQ(empty.get(5), Style{});
  // Two separate tables give the same address, so the built-in default belongs to neither and
  // outlives the temporary table used here.
  EXPECT_EQ(&empty.get(0), &StyleTable::from_styles({}).get(3));  // built once
  expect_index_ok(empty);
}

TEST(StyleTable, StoredTableWithDuplicatesInternsToLastOccurrence) {
  Style a = bold_style();
  Style b;
  b.font.italic = true;
  // Duplicates in a stored table stay in place, because dropping one would shift the ids after it.
  // Both a and the first entry are equal, and interning gives the later position, 2.
  StyleTable t = StyleTable::from_styles({a, b, a});
  EXPECT_FALSE(t.index_built());
  expect_index_ok(t);  // an unbuilt index is a valid state
  EXPECT_EQ(t.intern(a), 2u);
  EXPECT_EQ(t.intern(b), 1u);
  // Still 3: interning found both styles in a table whose index had not been built, and appended
  // nothing.
  EXPECT_EQ(t.size(), 3u);
  expect_index_ok(t);

  // Building the index explicitly must give the same answer as leaving it to intern.
  StyleTable r = StyleTable::from_styles({a, b, a});
  r.rebuild_index();
  EXPECT_TRUE(r.index_built());
  expect_index_ok(r);
  EXPECT_EQ(r.intern(a), 2u);

  // Interning into an empty stored table starts it at id 0.
  StyleTable e = StyleTable::from_styles({});
  // A stored table gets no default style added, so b takes id 0 here, where a new table would have
  // given it 1.
  EXPECT_EQ(e.intern(b), 0u);
  expect_index_ok(e);
}

TEST(StyleTable, CopiesAreIndependentAndKeepTheirIndex) {
  StyleTable t;
  t.intern(bold_style());
  StyleTable copy = t;
  Style italic;
  italic.font.italic = true;
  // The copy adds italic as id 2 while t keeps its two styles; t then gives the same id from its
  // own index.
  EXPECT_EQ(copy.intern(italic), 2u);
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(t.intern(italic), 2u);
  expect_index_ok(t);
  expect_index_ok(copy);
}

TEST(StyleTable, SharedTableCopiesOnWrite) {
  Shared<StyleTable> a = Shared<StyleTable>::make();
  Shared<StyleTable> b = a;
  EXPECT_FALSE(a.unique());
  // The block is shared at this point, so make_mut gives b its own copy before the change. a keeps
  // the old block with one style.
  b.make_mut().intern(bold_style());
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->size(), 1u);
  EXPECT_EQ(b->size(), 2u);
}

TEST(Color, ToHex) {
  const Theme th = Theme::default_theme();
  struct Case {
    Color c;
    std::optional<std::string> hex;
  };
  // Theme tints are in thousandths: -500 is -0.5, which takes white from 255 to 127.5, rounded to
  // 128 or 0x80. The theme has 12 colours, so index 12 is the first past its end and starts from
  // black.
  const Case cases[] = {
      {Color::from_rgb(0x1F4E79), "#1F4E79"},
      {Color::from_rgb(0xAB1F4E79), "#1F4E79"},  // alpha bits ignored
      {Color::automatic(), std::nullopt},
      {Color::from_theme(4, 0), "#156082"},
      {Color::from_theme(0, 0), "#FFFFFF"},
      {Color::from_theme(11, 0), "#96607D"},
      {Color::from_theme(12, 0), "#000000"},
      {Color::from_theme(255, 0), "#000000"},
      {Color::from_theme(12, 1000), "#FFFFFF"},  // black past the table is still tinted
      {Color::from_theme(0, -1000), "#000000"},
      {Color::from_theme(0, -500), "#808080"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex.value_or("none"));
    EXPECT_EQ(c.c.to_hex(th), c.hex);
  }
  EXPECT_EQ(Color::from_rgb(0x010203).to_rgb(th), (Rgb8{1, 2, 3}));
  EXPECT_EQ(Color::automatic().to_rgb(th), std::nullopt);
}

TEST(Color, ApplyTint) {
  struct Case {
    Rgb8 in;
    double t;
    Rgb8 out;
  };
  // The tint acts on lightness: a negative t scales it by 1 + t, a positive one moves it towards 1
  // by that share. Red at -0.25 goes from L 0.5 to 0.375, so its channel is 2 * 0.375 * 255 =
  // 191.25, stored as 191. Blue at 0.5 goes to L 0.75, which lifts red and green to 127.5, stored
  // as 128.
  const Case cases[] = {
      {{255, 255, 255}, -0.5, {128, 128, 128}},  // 127.5 rounds away from zero
      {{0, 0, 0}, 0.4, {102, 102, 102}},
      {{0x15, 0x60, 0x82}, 0.0, {0x15, 0x60, 0x82}},
      {{0x15, 0x60, 0x82}, 1.0, {255, 255, 255}},
      {{0x15, 0x60, 0x82}, -1.0, {0, 0, 0}},
      // Lighter 40% of accent 1: L 0.296 -> 0.578, hue and saturation kept.
      {{0x15, 0x60, 0x82}, 0.4, {0x46, 0xB1, 0xE1}},
      {{255, 0, 0}, -0.25, {191, 0, 0}},
      {{0, 0, 255}, 0.5, {128, 128, 255}},
      {{0, 255, 0}, 0.5, {128, 255, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b) << " t=" << c.t);
    const Rgb8 got = apply_tint(c.in, c.t);
    // Compared as int so that a failure prints numbers; bytes would print as characters.
    EXPECT_EQ(int(got.r), int(c.out.r));
    EXPECT_EQ(int(got.g), int(c.out.g));
    EXPECT_EQ(int(got.b), int(c.out.b));
  }
  // Tints past -1..1 clamp the lightness instead of leaving the byte range
  // (a float-to-byte overflow would be undefined behaviour).
  EXPECT_EQ(apply_tint({10, 200, 30}, 5.0), (Rgb8{255, 255, 255}));
  EXPECT_EQ(apply_tint({10, 200, 30}, -5.0), (Rgb8{0, 0, 0}));
}

TEST(Color, ParseRgbHex) {
  const auto f = [&](const auto& text) { return parse_rgb_hex(text); };
  // After white space and leading "#" signs are removed, six bytes are read as hex, and of eight
  // the first two are dropped without a check that they are hex. One plus sign may stand in for
  // the first digit, so "+12345" reads as 0x012345. Lengths count bytes, not characters, and a cut
  // that falls inside a character gives no result.
  expect_results<std::string_view, std::optional<uint32_t>>(f, {
      {"  #1f4e79 ", 0x1F4E79},
      {"##1F4E79", 0x1F4E79},
      {"FF1F4E79", 0x1F4E79},
      {"#FF1F4E79", 0x1F4E79},
      {"\u00a01F4E79\u3000", 0x1F4E79},  // Unicode white space
      {"+12345", 0x012345},
      {"FF+12345", 0x012345},
      {"000000", 0},
      {"ffffff", 0xFFFFFF},
      {"1F4E7", std::nullopt},
      {"1F4E79A", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"GG0000", std::nullopt},
      {"-12345", std::nullopt},
      {"++1234", std::nullopt},
      {"12 345", std::nullopt},
      {"0x1234", std::nullopt},
      {"\xC3\xA9" "1234", std::nullopt},          // é plus four digits: 6 bytes, not hex
      {"F\xC3\xA9" "12345", std::nullopt},        // 8 bytes, third is a continuation byte
      {"\xC3\xA9" "123456", 0x123456},          // 8 bytes: the two-byte é is the dropped pair
  });
}

TEST(Theme, DefaultTheme) {
  const Theme t = Theme::default_theme();
  EXPECT_EQ(t.name, "Corallo");
  EXPECT_EQ(t.major_font, "Calibri");
  EXPECT_EQ(t.minor_font, "Calibri");
  // The order matters as much as the values, since Color::from_theme picks by position: index 4 is
  // 0x156082 and index 11 is 0x96607D, as the ToHex cases expect.
  const std::array<uint32_t, 12> want{0xFFFFFF, 0x000000, 0xE8E8E8, 0x0E2841, 0x156082, 0xE97132,
                                      0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E, 0x467886, 0x96607D};
  EXPECT_EQ(t.colors, want);
}

TEST(Style, DefaultValues) {
  const Style s;
  EXPECT_EQ(s.font.name, "Calibri");
  EXPECT_EQ(s.font.size, 11.0f);
  EXPECT_EQ(s.font.color, Color::automatic());
  EXPECT_EQ(s.fill.pattern, FillPattern::None);
  EXPECT_EQ(s.borders, Borders{});
  EXPECT_EQ(s.borders.top.style, BorderLineStyle::None);
  EXPECT_EQ(s.align.h, HAlign::General);
  EXPECT_EQ(s.align.v, VAlign::Bottom);
  EXPECT_EQ(s.num_fmt.view(), "General");
  EXPECT_TRUE(s.protection.locked);
  EXPECT_FALSE(s.protection.hidden);
  // A Style must not override the defaults of Font, or a bare Font{} would differ from the font of
  // a default style.
  EXPECT_EQ(Font{}, s.font);
  EXPECT_EQ(default_format_code().view(), "General");
}

TEST(EnumNames, RoundTripAndBounds) {
  EXPECT_EQ(enum_name(FillPattern::LightTrellis), "LightTrellis");
  EXPECT_EQ(enum_from_name<FillPattern>("Gray0625"), FillPattern::Gray0625);
  EXPECT_EQ(enum_from_name<FillPattern>("gray0625"), std::nullopt);
  // 200 is past the 14 line styles, and a value without a name gives an empty string.
  EXPECT_EQ(enum_name(static_cast<BorderLineStyle>(200)), "");
  EXPECT_EQ(enum_count<BorderLineStyle>(), 14u);
  EXPECT_EQ(enum_count<HAlign>(), 8u);
  // Casting each index to the enum works because the values run from 0 without gaps. Going to the
  // name and back also shows that no two patterns share a name.
  for (std::size_t i = 0; i < enum_count<FillPattern>(); ++i) {
    const auto e = static_cast<FillPattern>(i);
    EXPECT_EQ(enum_from_name<FillPattern>(enum_name(e)), e);
  }
  EXPECT_EQ(enum_name(ColorKind::Theme), "Theme");
}

}  // namespace
}  // namespace tavix
