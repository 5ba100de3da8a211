/*
 * Checks colour glyphs from palette lookup up to a finished image: colour and gradient stop
 * resolution, the recorder's command limit and push/pop balance, embedded bitmaps, and a layered
 * glyph read from COLR and CPAL tables. The faces come from fixture fonts built in memory, so no
 * installed font matters. The early tests drive the recorder directly, and the last one goes
 * through color_glyph and inspects the commands it returns.
 */
#include "word/fonts/color.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "word/fonts/tests/font_fixtures.h"

namespace tavix::word::fonts {
namespace {

using Palette = std::vector<std::array<std::uint8_t, 4>>;

// The result is dereferenced at once, so the fixture must describe a face that loads.
FacePtr fixture_face(const test::FixtureFont& f) {
  auto bytes = test::build_font(f);
  return *make_font_face(FontData::shared(bytes), 0, "C", "Regular", "C", {});
}

TEST(ColorGlyphs, ColourResolution) {
  auto face = fixture_face(test::simple_font("C", "Regular"));
  ColorGlyphRecorder r(*face, Palette{{10, 20, 30, 255}});
  auto fg = r.resolve(0xFFFF, 0.5f);
  EXPECT_TRUE(fg.foreground);
  EXPECT_EQ(fg.alpha, 0.5f);
  // Alpha is clamped to 1, and NaN also counts as opaque.
  EXPECT_EQ(r.resolve(0xFFFF, 2.0f).alpha, 1.0f);
  EXPECT_EQ(r.resolve(0xFFFF, std::numeric_limits<float>::quiet_NaN()).alpha, 1.0f);
  auto c = r.resolve(0, 0.5f);
  // Palette alpha 255 times 0.5 is 127.5, which rounds up to 128.
  EXPECT_EQ(c.a, 128);
  EXPECT_EQ(c.r, 10);
  EXPECT_EQ(r.resolve(5, 1.0f), GlyphColor{});  // beyond the palette: transparent

  auto stops = resolve_color_stops({{0.5f, 0, 1}, {std::numeric_limits<float>::quiet_NaN(), 0, 1}, {0.0f, 0xFFFF, 1}},
                                   Palette{{1, 2, 3, 4}});
  // The stop with a NaN offset is dropped. The others keep their given order: 0.5 stays ahead of
  // 0.0, as nothing sorts them here.
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].offset, 0.5f);
}

TEST(ColorGlyphs, RecordingLimitsAndBalance) {
  auto face = fixture_face(test::simple_font("C", "Regular"));
  {
    ColorGlyphRecorder r(*face, {});
    for (std::size_t i = 0; i < MAX_COLOR_COMMANDS; ++i) r.fill_solid(0, 1);
    EXPECT_FALSE(r.overflow);
    EXPECT_EQ(r.commands.size(), MAX_COLOR_COMMANDS);
    // Exactly the limit fits. One command more sets overflow, and finishing then gives nothing.
    r.pop_layer();
    EXPECT_TRUE(r.overflow);
    EXPECT_FALSE(finish_color_commands(std::move(r)));
  }
  {
    ColorGlyphRecorder r(*face, {});
    r.push_clip_box(0, 0, 1, 1);
    r.pop_layer();  // kinds are not matched, only depth
    EXPECT_TRUE(finish_color_commands(std::move(r)));
  }
  {
    ColorGlyphRecorder r(*face, {});
    // Pushes and pops are equal in number here, but the depth would fall below zero first, so the
    // recording is refused.
    r.pop_transform();
    r.push_transform({1, 0, 0, 1, 0, 0});
    EXPECT_FALSE(finish_color_commands(std::move(r)));
  }
  {
    ColorGlyphRecorder r(*face, {});
    EXPECT_TRUE(finish_color_commands(std::move(r)));
  }
  {
    ColorGlyphRecorder r(*face, {});
    r.fill_glyph(1, std::nullopt, 0, 1);
    ASSERT_EQ(r.commands.size(), 3u);
    // Glyph 1 of the fixture is a square with its top edge at y 700. A flipped outline would end
    // its lines at -700.
    const auto& clip = r.commands[0].clip;
    bool up = false;
    for (const auto& e : clip)
      if (e.kind == PathElement::LineTo && e.v[1] == 700) up = true;  // y upward again
    EXPECT_TRUE(up);
  }
}

TEST(ColorGlyphs, Bitmaps) {
  EXPECT_EQ(bitmap_request_size(5000), 4096);
  // Sizes that are zero, negative or not finite fall back to 64, where a merely large one is
  // capped.
  for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(bitmap_request_size(bad), 64);
  EmbeddedBitmap b;
  b.kind = EmbeddedBitmap::Bgra;
  b.width = 2, b.height = 2;
  // Two by two pixels at four bytes each need 16 bytes. The three extra ones must not reach the
  // image.
  b.data.assign(16 + 3, 7);
  // With both sizes at 1000 the scale is 1, so the edges equal pixel counts: top is -2 from
  // inner_y, and bottom is -2 + 2 = 0.
  b.ppem_x = b.ppem_y = 1000;
  b.inner_y = 2;
  auto img = bitmap_glyph_image(b, 1000);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->bytes.size(), 16u);
  EXPECT_EQ(img->left, 0);
  EXPECT_EQ(img->top, -2);
  EXPECT_EQ(img->right, 2);
  EXPECT_EQ(img->bottom, 0);
  auto shortb = b;
  // One byte short of the 16 needed.
  shortb.data.resize(15);
  EXPECT_FALSE(bitmap_glyph_image(shortb, 1000));
  auto wide = b;
  wide.width = 2049;
  EXPECT_FALSE(bitmap_glyph_image(wide, 1000));
  auto flat = b;
  flat.height = 0;
  EXPECT_FALSE(bitmap_glyph_image(flat, 1000));
  auto mask = b;
  mask.kind = EmbeddedBitmap::Mask;
  EXPECT_FALSE(bitmap_glyph_image(mask, 1000));
  EXPECT_FALSE(bitmap_glyph_image(b, 0));
}

TEST(ColorGlyphs, LayeredGlyphFromColr) {
  auto f = test::simple_font("C", "Regular");
  // The base glyph record sits at byte 14 and the layers at 20. Both layers draw glyph 1, first
  // with palette entry 0, then with 0xFFFF, the text colour.
  std::vector<std::uint8_t> colr = {0, 0, 0, 1, 0, 0, 0, 14, 0, 0, 0, 20, 0, 2,  // header
                                    0, 1, 0, 0, 0, 2,                            // glyph 1: two layers
                                    0, 1, 0, 0, 0, 1, 0xFF, 0xFF};               // layers
  std::vector<std::uint8_t> cpal = {0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 14, 0, 0,  // header, one palette
                                    30, 20, 10, 255};                             // BGRA
  f.extra.push_back({"COLR", colr});
  f.extra.push_back({"CPAL", cpal});
  auto face = fixture_face(f);
  EXPECT_TRUE(has_color_glyphs(*face));
  EXPECT_FALSE(has_color_glyphs(*fixture_face(test::simple_font("P", "Regular"))));
  auto img = color_glyph(*face, 1, 32);
  ASSERT_TRUE(img);
  auto* cmds = std::get_if<std::vector<ColorCommand>>(&*img);
  ASSERT_TRUE(cmds);
  // Each of the two layers takes three commands, with its brush in the middle one, hence indexes 1
  // and 4.
  ASSERT_EQ(cmds->size(), 6u);
  const auto& first = std::get<SolidBrush>((*cmds)[1].brush).color;
  EXPECT_EQ(first.r, 10);
  EXPECT_EQ(first.b, 30);
  EXPECT_TRUE(std::get<SolidBrush>((*cmds)[4].brush).color.foreground);
  EXPECT_FALSE(color_glyph(*face, 2, 32));  // no colour data, no bitmaps
}

}  // namespace
}  // namespace tavix::word::fonts
