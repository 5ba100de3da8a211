/*
 * Builds MATH tables byte by byte and checks what parse_math_table makes of them: which headers it
 * rejects, which values it falls back to when the constants are cut short, and where it stops
 * reading constructions. The tables mostly come from math_table, and a test then overwrites single
 * fields with put16 before parsing. The last test measures glyph ink on a generated font, then
 * looks for a math font among the installed ones.
 */
#include "word/fonts/math.h"

#include <gtest/gtest.h>

#include "word/fonts/tests/font_fixtures.h"

namespace tavix::word::fonts {
namespace {

using Bytes = std::vector<std::uint8_t>;
void u16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
// Grows the buffer with zeros when the write lies past its end, so fields can be set in any order
// and skipped ones read as zero.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2, 0);
  b[at] = std::uint8_t(v >> 8);
  b[at + 1] = std::uint8_t(v);
}

// A MATH table: header, a constants subtable of `constants_len` bytes and
// a variants subtable with one vertical construction.
Bytes math_table(std::uint16_t version, std::size_t constants_len, std::size_t variants, std::size_t parts) {
  Bytes t;
  u16(t, version);
  u16(t, 0);
  u16(t, 10);  // constants
  u16(t, 0);   // no glyph info
  u16(t, 0);   // variants, set below
  Bytes c(constants_len, 0);
  put16(c, 0, 70);
  put16(c, 2, 50);
  put16(c, 4, 1300);
  // constants[i] sits at byte 8 + 4 * i: a two-byte value, then two bytes left zero here.
  put16(c, 8, 150);  // constants[0]
  t.insert(t.end(), c.begin(), c.end());
  // With 214 bytes of constants v is 224. The offsets stored in this subtable count from v, not
  // from the start of the table.
  const std::size_t v = t.size();
  put16(t, 8, std::uint32_t(v));
  put16(t, v, 25);       // min connector overlap
  put16(t, v + 2, 12);   // vertical coverage, relative to v
  put16(t, v + 6, 1);    // one vertical glyph
  put16(t, v + 10, 30);  // its construction
  // coverage format 2: glyph 7 at index 0
  put16(t, v + 12, 2);
  put16(t, v + 14, 1);
  put16(t, v + 16, 7);
  put16(t, v + 18, 7);
  put16(t, v + 20, 0);
  // The coverage ends at v + 22 and the construction starts at v + 30, matching the offset written
  // above; the gap stays zero.
  const std::size_t k = v + 30;
  put16(t, k + 2, std::uint32_t(variants));
  for (std::size_t i = 0; i < variants; ++i) {
    put16(t, k + 4 + 4 * i, std::uint32_t(100 + i));
    put16(t, k + 6 + 4 * i, 500);
  }
  // The assembly follows the four-byte variant records: one variant puts it 8 bytes after k, 300
  // variants 1204 bytes after.
  const std::size_t a = k + 4 + 4 * variants;
  put16(t, k, std::uint32_t(a - k));
  put16(t, a + 4, std::uint32_t(parts));
  for (std::size_t i = 0; i < parts; ++i) {
    put16(t, a + 6 + 10 * i, std::uint32_t(200 + i));
    // The flags are the last two bytes of a ten-byte part, so the odd parts become extenders.
    put16(t, a + 14 + 10 * i, i % 2);
  }
  return t;
}

TEST(MathTable, HeaderAndConstants) {
  EXPECT_FALSE(parse_math_table(math_table(2, 214, 1, 1)));
  auto zero = math_table(1, 214, 1, 1);
  put16(zero, 4, 0);
  EXPECT_FALSE(parse_math_table(zero));
  EXPECT_FALSE(parse_math_table(Bytes{0, 1}));

  auto full = math_table(1, 214, 1, 1);
  // The percentage is the last field of a full 214-byte subtable, at byte 212; the 10 skips the
  // header.
  put16(full, 10 + 212, 55);
  auto m = parse_math_table(full);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->script_percent_scale_down, 70);
  EXPECT_EQ(m->delimited_sub_formula_min_height, 1300);
  EXPECT_EQ(m->constants[0], 150);
  EXPECT_EQ(m->radical_degree_bottom_raise_percent, 55);
  EXPECT_EQ(m->min_connector_overlap, 25);

  // Constants that end after 100 bytes: the table stops there.
  Bytes shortc;
  // Only six header bytes are written, so the other two offsets fall on the first four bytes of
  // the constants. Those are zero, which leaves both subtables absent.
  u16(shortc, 1);
  u16(shortc, 0);
  u16(shortc, 6);
  Bytes c(100, 0);
  // Record 20 is at byte 88, inside the 100 bytes. Record 50 would be at 208, so it reads 0, and
  // the percentage takes its default of 60.
  put16(c, 8 + 4 * 20, 33);
  shortc.insert(shortc.end(), c.begin(), c.end());
  auto s = parse_math_table(shortc);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->constants[20], 33);
  EXPECT_EQ(s->constants[50], 0);
  EXPECT_EQ(s->radical_degree_bottom_raise_percent, 60);
}

TEST(MathTable, ConstructionCaps) {
  // Both counts exceed the caps of 256 variants and 64 parts. The surplus is dropped and the table
  // still parses.
  auto m = parse_math_table(math_table(1, 214, 300, 70));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->vertical_constructions.count(7), 1u);
  const auto& c = m->vertical_constructions.at(7);
  EXPECT_EQ(c.variants.size(), 256u);
  EXPECT_EQ(c.variants[3].glyph, 103u);
  EXPECT_EQ(c.parts.size(), 64u);
  EXPECT_TRUE(c.parts[1].extender);
  // Thousands of glyphs sharing one large construction: the records read
  // are capped for the whole table.
  {
    const std::size_t glyphs = 5000;
    Bytes t;
    u16(t, 1);
    u16(t, 0);
    u16(t, 10);
    u16(t, 0);
    u16(t, 10 + 214);
    t.resize(10 + 214, 0);
    const std::size_t v = t.size();
    // All glyph offsets point at this k, so about 22 KB describe 5000 * 320 = 1,600,000 records.
    // The layout must keep its offsets within 16 bits; the largest, cov - v, is 11684.
    const std::size_t k = v + 10 + 2 * glyphs;       // the one construction
    const std::size_t a = k + 4 + 4 * 256;           // its assembly
    const std::size_t cov = a + 6 + 10 * 64;         // the coverage
    put16(t, v + 2, std::uint32_t(cov - v));
    put16(t, v + 6, glyphs);
    for (std::size_t i = 0; i < glyphs; ++i) put16(t, v + 10 + 2 * i, std::uint32_t(k - v));
    put16(t, k, std::uint32_t(a - k));
    put16(t, k + 2, 256);
    for (std::size_t i = 0; i < 256; ++i) put16(t, k + 4 + 4 * i, 1);
    put16(t, a + 4, 64);
    for (std::size_t i = 0; i < 64; ++i) put16(t, a + 6 + 10 * i, 2);
    put16(t, cov, 1);
    put16(t, cov + 2, glyphs);
    for (std::size_t g = 0; g < glyphs; ++g) put16(t, cov + 4 + 2 * g, std::uint32_t(g));
    auto sm = parse_math_table(t);
    ASSERT_TRUE(sm);
    std::size_t records = 0;
    for (const auto& [g, c2] : sm->vertical_constructions) records += c2.variants.size() + c2.parts.size();
    EXPECT_GE(records, MAX_MATH_CONSTRUCTION_RECORDS);
    // 320 is one full construction, 256 variants and 64 parts: the total may pass the cap by that
    // much and no more.
    EXPECT_LE(records, MAX_MATH_CONSTRUCTION_RECORDS + 320);
    EXPECT_LT(sm->vertical_constructions.size(), glyphs);
    EXPECT_EQ(sm->vertical_constructions.at(0).variants.size(), 256u);
  }
  // Truncated anywhere, the parser never reads past the end.
  auto whole = math_table(1, 214, 5, 5);
  // Results are dropped because a prefix may parse or fail; the call only has to return.
  for (std::size_t n = 0; n < whole.size(); n += 7) (void)parse_math_table({whole.data(), n});
}

TEST(MathFonts, InkBoundsAndChoice) {
  auto db = std::make_unique<FontDb>(std::vector<std::filesystem::path>{}, std::vector<std::span<const std::uint8_t>>{});
  auto bytes = test::build_font(test::simple_font("Ink", "Regular"));
  auto face = *make_font_face(FontData::shared(bytes), 0, "Ink", "Regular", "Ink", {});
  auto b = glyph_ink_bounds(*db, *face, 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, (std::array<float, 4>{100, 0, 500, 700}));
  EXPECT_FALSE(glyph_ink_bounds(*db, *face, 2));  // empty glyph
  EXPECT_FALSE(face_math_data(*face));

  // The checks above need no installed font and have already run, so a skip gives up only the
  // rest.
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf"))
    GTEST_SKIP() << "DejaVu Math TeX Gyre is not installed";
  FontDb sys(system_font_folders());
  auto mf = math_font_in(sys, "Cambria Math");
  ASSERT_TRUE(mf.math);
  EXPECT_EQ(mf.face->family, "DejaVu Math TeX Gyre");
  EXPECT_FALSE(mf.math->vertical_constructions.empty());
  EXPECT_GT(mf.math->constants[0] + mf.math->constants[1], 0);
  auto plain = math_font_in(sys, "Liberation Serif");
  EXPECT_EQ(plain.face->family, "DejaVu Math TeX Gyre");  // no MATH table there: the list goes on
}

}  // namespace
}  // namespace tavix::word::fonts
