/*
 * Checks the pixel operations on small pictures built in memory, then the commands that apply them
 * to a picture in a document. `filled` and `pixel` build and read row-major RGBA data, and
 * `Pixels` stores such a picture as a PNG, inserts it and selects it. The commands store their
 * result under a media name and keep a link to the original, so the later tests follow which image
 * each command starts from. Their calls build on each other and their order matters.
 */
#include <gtest/gtest.h>

#include "word/engine/detail/pictures.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

// Gives four bytes per pixel in the order red, green, blue, alpha, so `rgba` holds w * h * 4
// bytes.
PictureImage filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  PictureImage image{w, h, {}};
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) image.rgba.insert(image.rgba.end(), px.begin(), px.end());
  return image;
}

// Does no range check, so `x` and `y` must lie inside the picture. In a picture 7 wide, pixel (3,
// 1) starts at byte (1 * 7 + 3) * 4 = 40.
std::array<std::uint8_t, 4> pixel(const PictureImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// A session with one selected picture whose media is a real PNG.
struct Pixels : ObjectDoc {
  Pos pic;
  std::string original;
  // Shown at 100 x 80 whatever its pixel size, which lets a test tell a change of pixels from a
  // change of display size.
  explicit Pixels(const PictureImage& image) : ObjectDoc("abc") {
    auto png = encode_picture_png(image);
    EXPECT_TRUE(png);
    original = s.state().document.add_media(*png, "png");
    pic = add(at(0, 1), test::picture_object(original, 100, 80));
    select(pic);
  }
  // Read afresh each time because a command may point the picture at another stored item.
  std::string media() const { return as<InlineObject::Image>(pic).media; }
  // Decodes what the picture shows now, not the original. If that fails the error is recorded and
  // an empty picture returned, which has no pixels to read.
  PictureImage image() const {
    auto decoded = decode_picture_for_edit(*s.document().media.at(media()));
    EXPECT_TRUE(decoded) << (decoded ? "" : decoded.error());
    return decoded ? *decoded : PictureImage{};
  }
};

TEST(PicturePixels, ColourModesOfSinglePixels) {
  struct Case {
    PictureColorMode mode;
    float saturation;
    std::array<std::uint8_t, 4> in, want;
  };
  // Results are cut down to whole numbers: white in sepia gives about 238.9 for blue and is
  // expected as 238. Alpha passes through unchanged, hence the odd values 200 and 9. Saturation 1
  // leaves a colour alone, and saturation 0 gives the same 76 for pure red as grayscale does.
  const Case cases[] = {
      {PictureColorMode::sepia, 1, {255, 255, 255, 255}, {255, 255, 238, 255}},
      {PictureColorMode::black_and_white, 1, {255, 255, 255, 200}, {255, 255, 255, 200}},
      {PictureColorMode::washout, 1, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {PictureColorMode::washout, 1, {0, 0, 0, 255}, {165, 165, 165, 255}},
      {PictureColorMode::tint, 1, {0, 0, 0, 255}, {23, 36, 87, 255}},
      {PictureColorMode::grayscale, 1, {255, 0, 0, 9}, {76, 76, 76, 9}},
      {PictureColorMode::saturation, 1, {10, 200, 30, 255}, {10, 200, 30, 255}},
      {PictureColorMode::saturation, 0, {255, 0, 0, 255}, {76, 76, 76, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.saturation);
    PictureImage image = filled(1, 1, c.in);
    recolor_picture(image, c.mode, c.saturation);
    EXPECT_EQ(pixel(image, 0, 0), c.want);
  }
  // Mode names are case-sensitive, and one that is not known falls back to `saturation`.
  EXPECT_EQ(picture_color_mode("Sepia"), PictureColorMode::saturation);
}

TEST(PicturePixels, BackgroundRemovalStopsAtOtherColours) {
  // White border, a black ring, white inside it.
  PictureImage image = filled(7, 7, {255, 255, 255, 255});
  // Draws the four sides of a square from 1 to 5. That leaves a white border one pixel wide
  // outside and a 3 x 3 white area inside. The byte count is passed explicitly because the colour
  // itself contains zero bytes.
  for (std::uint32_t i = 1; i <= 5; ++i) {
    for (std::uint32_t j : {1u, 5u}) {
      std::memcpy(image.rgba.data() + (static_cast<std::size_t>(j) * 7 + i) * 4, "\0\0\0\xff", 4);
      std::memcpy(image.rgba.data() + (static_cast<std::size_t>(i) * 7 + j) * 4, "\0\0\0\xff", 4);
    }
  }
  PictureImage removed = image;
  // The fill spreads inwards from the edge of the picture through similar colours. The inner white
  // matches just as well but cannot be reached past the ring, so it must stay opaque.
  remove_picture_background(removed, 30);
  EXPECT_EQ(pixel(removed, 0, 0)[3], 0);
  EXPECT_EQ(pixel(removed, 6, 3)[3], 0);
  EXPECT_EQ(pixel(removed, 1, 1)[3], 255);  // the ring
  EXPECT_EQ(pixel(removed, 3, 3)[3], 255);  // enclosed white stays
  PictureImage kept = image;
  // With a negative tolerance not even an identical colour matches, so nothing is removed.
  remove_picture_background(kept, -1);
  EXPECT_EQ(kept, image);
  // A single pixel is its own edge and is removed as background.
  PictureImage one = filled(1, 1, {3, 4, 5, 255});
  remove_picture_background(one, 30);
  EXPECT_EQ(pixel(one, 0, 0)[3], 0);
}

TEST(PicturePixels, CorrectionsAndEffects) {
  PictureImage image = filled(4, 4, {100, 50, 200, 255});
  PictureImage bright = image;
  correct_picture(bright, 250, 0, 0);  // as 100
  EXPECT_EQ(pixel(bright, 0, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  PictureImage darker = image;
  // Takes half the range, 127, off each colour channel: 200 becomes 73, while 100 and 50 stop at
  // 0. Alpha is left alone.
  correct_picture(darker, -50, 0, 0);
  EXPECT_EQ(pixel(darker, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 73, 255}));
  PictureImage flat = image;
  correct_picture(flat, 0, -100, 0);
  EXPECT_EQ(pixel(flat, 2, 2), (std::array<std::uint8_t, 4>{127, 127, 127, 127}));
  // A uniform picture stays itself under blur and sharpen.
  for (const char* effect : {"blur", "sharpen", "pixelate", "sepia"}) {
    SCOPED_TRACE(effect);
    PictureImage e = image;
    // "sepia" is a colour mode and not an effect. Applied here it would change this colour, so the
    // equality shows that an unknown effect name leaves the picture as it is.
    apply_picture_effect(e, effect);
    EXPECT_EQ(e, image);
  }
  PictureImage inv = image;
  // Each colour channel becomes 255 minus itself, so 100 gives 155; alpha is not inverted.
  apply_picture_effect(inv, "invert");
  EXPECT_EQ(pixel(inv, 1, 1), (std::array<std::uint8_t, 4>{155, 205, 55, 255}));
  PictureImage poster = image;
  // The values fit four bands of 64 mapped to steps of 85: 100 lies in band 1 and gives 85, 50 in
  // band 0 gives 0, 200 in band 3 gives 255. Rounding to the nearest step would give 85 for 50 and
  // 170 for 200 instead.
  apply_picture_effect(poster, "posterize");
  EXPECT_EQ(pixel(poster, 1, 1), (std::array<std::uint8_t, 4>{85, 0, 255, 255}));
}

TEST(PicturePixels, BlurSpreadsAnEdgeSymmetrically) {
  PictureImage image = filled(41, 1, {0, 0, 0, 255});
  // One white pixel in the middle of a black row. Positions 17 and 23 are equally far from it and
  // must match, while position 0 is 20 pixels away, too far for a blur of 3 to reach.
  std::memcpy(image.rgba.data() + 20 * 4, "\xff\xff\xff\xff", 4);
  blur_picture(image, 3);
  EXPECT_LT(pixel(image, 20, 0)[0], 255);
  EXPECT_GT(pixel(image, 20, 0)[0], pixel(image, 23, 0)[0]);
  EXPECT_EQ(pixel(image, 17, 0)[0], pixel(image, 23, 0)[0]);
  EXPECT_EQ(pixel(image, 0, 0)[0], 0);
}

// Sharpening is the blur above with each channel's difference from it
// added once more where it passes 2: checked against that rule on noisy
// pictures of several shapes (one row, one column, wider than high) and radii.
TEST(PicturePixels, SharpenAddsTheDifferenceFromTheBlurOnceMore) {
  // The last row has a sigma larger than the picture itself, so the blur has to cope with reaching
  // past both edges.
  const struct {
    std::uint32_t w, h;
    float sigma;
  } cases[] = {{1, 1, 2}, {37, 1, 2}, {1, 29, 2}, {61, 23, 2}, {40, 40, 0.3f}, {50, 17, 5}, {9, 9, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " sigma " + std::to_string(c.sigma));
    PictureImage image = filled(c.w, c.h, {0, 0, 0, 255});
    // The noise comes from a fixed formula seeded by the shape, so a failing case fails the same
    // way on each run. Alpha bytes get noise too and are held to the same rule.
    std::uint32_t seed = 12345 + c.w * 31 + c.h;
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      // Takes higher bits of the seed because the lowest bits of such a generator repeat after a
      // few steps.
      image.rgba[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    PictureImage blurred = image;
    blur_picture(blurred, c.sigma);
    std::vector<std::uint8_t> expected(image.rgba.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // Signed arithmetic, since the difference can be negative. A value of 100 over a blur of 90
      // becomes 110, over 98 it stays 100, and 250 over 240 is clamped from 260 to 255.
      const int v = image.rgba[i], d = v - blurred.rgba[i];
      expected[i] = static_cast<std::uint8_t>(d > 2 || d < -2 ? std::clamp(v + d, 0, 255) : v);
    }
    sharpen_picture(image, c.sigma);
    EXPECT_EQ(image.rgba, expected);
  }
}

TEST(PicturePixels, FramesStylesAndCompressionSizes) {
  struct Case {
    const char* style;
    std::uint32_t w, h;
  };
  // e = max(4, 200 / 40) = 5
  for (const Case& c : {Case{"simpleFrame", 210, 110}, Case{"unknown", 210, 110}, Case{"thickFrame", 224, 124},
                        Case{"shadow", 210, 110}, Case{"rounded", 200, 100}, Case{"softEdge", 200, 100}}) {
    SCOPED_TRACE(c.style);
    // With e = 5 the simple frame adds 5 on each side, 200 + 10 = 210, and an unknown style gives
    // the same size. The thick frame adds 12 on each side. Rounded and soft edges work within the
    // picture and leave its size alone.
    PictureImage image = filled(200, 100, {10, 20, 30, 255});
    apply_picture_style(image, c.style);
    EXPECT_EQ(image.width, c.w);
    EXPECT_EQ(image.height, c.h);
  }
  PictureImage rounded = filled(200, 100, {10, 20, 30, 255});
  apply_picture_style(rounded, "rounded");
  EXPECT_EQ(pixel(rounded, 0, 0)[3], 0);
  EXPECT_EQ(pixel(rounded, 100, 50)[3], 255);

  PictureImage big = filled(400, 100, {1, 2, 3, 255});
  // The longer side is brought down to the limit and the other follows: 400 to 32 is a factor of
  // 12.5, and 100 / 12.5 = 8.
  compress_picture(big, 32);
  EXPECT_EQ(big.width, 32u);
  EXPECT_EQ(big.height, 8u);
  EXPECT_EQ(pixel(big, 5, 5), (std::array<std::uint8_t, 4>{1, 2, 3, 255}));
  PictureImage small = filled(20, 10, {1, 2, 3, 255});
  // A picture already within the limit is not enlarged to it.
  compress_picture(small, 32);
  EXPECT_EQ(small.width, 20u);
}

TEST(PicturePixels, TooLargeIsRefusedFromTheHeader) {
  // The bytes hold a header and no pixels, so getting the size error rather than a decoding error
  // shows that the size is checked first. 10000 x 8001 is one row over the limit of 80 million
  // pixels.
  EXPECT_EQ(decode_picture_for_edit(test::png_header_bytes(10000, 8001)).error(), "picture is too large to edit");
  // 10000 x 8000 passes the size check; this header alone then does not decode.
  const auto at_limit = decode_picture_for_edit(test::png_header_bytes(10000, 8000));
  ASSERT_FALSE(at_limit);
  EXPECT_TRUE(at_limit.error().starts_with("can't decode the picture: ")) << at_limit.error();
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 5, 0, 0, 0, 0};
  EXPECT_TRUE(decode_picture_for_edit(gif).error().starts_with("can't decode the picture: "));
  // A round trip through the encoder keeps every pixel.
  PictureImage image = filled(3, 2, {1, 2, 3, 4});
  // Byte 5 is the green of the second pixel, so the pixels are not all alike. The low alpha of 4
  // also checks that colours survive in nearly transparent pixels.
  image.rgba[5] = 200;
  auto png = encode_picture_png(image);
  ASSERT_TRUE(png);
  EXPECT_EQ(*decode_picture_for_edit(*png), image);
}

TEST(PictureColorCommands, StartFromTheOriginalAndRememberIt) {
  Pixels p(filled(2, 2, {200, 100, 50, 255}));
  p.ok("picture.color");  // grayscale
  const std::string grey = p.media();
  EXPECT_NE(grey, p.original);
  // The new item is linked straight to the original, which is where the next colour command finds
  // its starting pixels.
  EXPECT_EQ(p.s.state().picture_originals.at(grey), p.original);
  // Red from the original is 0.393 * 200 + 0.769 * 100 + 0.189 * 50 = 164.95, cut to 164. Starting
  // from the grey picture, 124 in each channel, would give 167.
  p.ok("picture.color", R"({"mode": "sepia"})");
  EXPECT_EQ(pixel(p.image(), 0, 0), (std::array<std::uint8_t, 4>{164, 146, 114, 255}));  // not of the grey
  EXPECT_EQ(p.s.state().picture_originals.at(p.media()), p.original);
  // Transparency from the original drops the colour mode.
  p.ok("picture.transparency", R"({"percent": 150})");
  EXPECT_EQ(pixel(p.image(), 1, 1), (std::array<std::uint8_t, 4>{200, 100, 50, 0}));
  // Without a percentage it uses 50, and half of 255 is cut down to 127.
  p.ok("picture.transparency");
  EXPECT_EQ(pixel(p.image(), 1, 1)[3], 127);
  p.ok("picture.transparency", R"({"percent": 0})");
  EXPECT_EQ(p.media(), p.original);  // the same bytes: the original item itself
  // Icon colour starts from the current picture; reset goes back.
  p.ok("picture.removeBackground");
  EXPECT_EQ(pixel(p.image(), 0, 0)[3], 0);
  // Replaces the colour but keeps alpha. The alpha of 0 left by the background removal shows that
  // this command did not go back to the opaque original.
  p.ok("picture.iconColor", R"({"color": "#FF0000"})");
  EXPECT_EQ(pixel(p.image(), 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 0}));
  // Two commands deep, the reset still lands on the first image and not on the one before.
  p.ok("picture.reset");
  EXPECT_EQ(p.media(), p.original);
}

TEST(PictureColorCommands, BadInputChangesNothing) {
  Pixels p(filled(2, 2, {0, 0, 0, 255}));
  // Counted before the oversized picture is added, so the check further down expects exactly one
  // more item.
  const std::size_t media = p.s.document().media.size();
  EXPECT_EQ(p.fails("picture.iconColor", R"({"color": "red"})"), "bad parameters: `color` (RRGGBB) is required");
  // A picture too large to edit.
  const std::string huge = p.s.state().document.add_media(test::png_header_bytes(10000, 8001), "png");
  {
    // Points the picture at the oversized item directly, without a command that could refuse it.
    auto para = p.s.state().document.paragraph_at_or_err(p.pic);
    (*para)->object_at_mut(1)->as<InlineObject::Image>()->media = huge;
  }
  for (const char* id : {"picture.color", "picture.corrections", "picture.effects", "picture.compress", "picture.style"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(p.fails(id), "picture is too large to edit");
    EXPECT_EQ(p.media(), huge);
  }
  EXPECT_EQ(p.s.document().media.size(), media + 1);
  {
    // A name with no stored item behind it must end in an error and not in a lookup that throws.
    auto para = p.s.state().document.paragraph_at_or_err(p.pic);
    (*para)->object_at_mut(1)->as<InlineObject::Image>()->media = "gone.png";
  }
  EXPECT_EQ(p.fails("picture.color"), "picture data missing");
}

TEST(PictureLooks, EffectsStylesAndBordersReRenderFromTheirBase) {
  PictureImage image = filled(40, 20, {0, 0, 0, 255});
  // One white pixel at column 20, row 10. A plain black picture would look the same blurred, and
  // the checks on the effect would prove nothing.
  std::memcpy(image.rgba.data() + (10 * 40 + 20) * 4, "\xff\xff\xff\xff", 4);
  Pixels p(image);
  p.ok("picture.effects");  // blur
  const std::string blurred = p.media();
  p.ok("picture.effects", R"({"effect": "blur"})");
  // The second blur starts from the same base as the first, so it yields the same bytes and shares
  // the stored item.
  EXPECT_EQ(p.media(), blurred);  // not blurred twice
  const std::size_t media = p.s.document().media.size();
  p.ok("picture.effects", R"({"effect": "none"})");
  EXPECT_EQ(p.media(), p.original);
  EXPECT_EQ(p.s.document().media.size(), media);  // nothing new stored

  // A border after a style keeps the style; a style after a border drops it.
  p.ok("picture.style", R"({"style": "simpleFrame"})");  // e = 4
  // The frame adds 4 on each side: 40 + 8 = 48.
  EXPECT_EQ(p.image().width, 48u);
  // A width of 0 is raised to one pixel and an unreadable colour becomes black, giving 48 + 2 =
  // 50. The border lies outside the white frame, which therefore starts at (1, 1).
  p.ok("picture.border", R"({"width": 0, "color": "zz"})");  // 1 px, black
  EXPECT_EQ(p.image().width, 50u);
  EXPECT_EQ(pixel(p.image(), 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(p.image(), 1, 1), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  p.ok("picture.style", R"({"style": "simpleFrame"})");
  EXPECT_EQ(p.image().width, 48u);
  p.ok("picture.border", R"({"width": -3})");
  // A width of -3 comes out as four pixels a side, 48 + 8 = 56, unlike the 0 above.
  EXPECT_EQ(p.image().width, 56u);
  // An effect on top keeps style and border; "none" re-renders them alone.
  p.ok("picture.effects", R"({"effect": "invert"})");
  // The effect is applied to the base picture before frame and border are drawn, so the border
  // stays black. Those two take up 8 pixels, which makes (10, 10) the base pixel (2, 2), black
  // turned white.
  EXPECT_EQ(pixel(p.image(), 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(p.image(), 10, 10), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  p.ok("picture.effects", R"({"effect": "none"})");
  EXPECT_EQ(pixel(p.image(), 10, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  // Compression works on the current pixels; the display size stays.
  p.ok("picture.compress", R"({"maxPixels": 10})");
  EXPECT_EQ(p.image().width, 32u);
  EXPECT_FLOAT_EQ(p.as<InlineObject::Image>(p.pic).w, 100);
}

TEST(PictureLooks, ALookCountsOnlyForTheVeryBytesItMade) {
  // An 8 x 8 picture framed by 4 on each side is 16 wide; applying the same style again would
  // normally render from the unframed base and stay at 16.
  Pixels p(filled(8, 8, {9, 9, 9, 255}));
  p.ok("picture.style", R"({"style": "simpleFrame"})");
  const std::string framed = p.media();
  // The same name now holds other bytes (the file was read again).
  auto copy = *p.s.document().media.at(framed);
  // The contents are equal but the stored object is a new one, so the remembered look is matched
  // by the identity of the bytes and not by name or content. The framed picture then counts as a
  // new base.
  p.s.state().document.media[framed] = std::make_shared<const std::vector<std::uint8_t>>(copy);
  p.ok("picture.style", R"({"style": "simpleFrame"})");
  EXPECT_EQ(p.image().width, 24u);  // framed again: 16 + 2 * 4
}

}  // namespace
}  // namespace tavix::word
