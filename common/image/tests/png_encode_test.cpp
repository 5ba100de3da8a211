/*
 * Round-trips small pictures through encode_png and decode_png_rgba, comparing size and every
 * byte, and checks that encode_png answers with an empty vector when size and channels do not
 * account for exactly the bytes given.
 */
#include "common/image/png_encode.h"

#include <gtest/gtest.h>

#include "common/image/image_decode.h"

namespace tavix {
namespace {

constexpr ImageLimits kRoomy{16384, 60'000'000};

TEST(PngEncode, DecodesBackToTheSamePixels) {
  std::vector<uint8_t> rgba;
  for (uint32_t i = 0; i < 3 * 2; ++i) {
    const auto v = static_cast<uint8_t>(i * 40);
    // Even pixels are fully transparent, so pixel 0 (0, 255, 7, 0) must keep its colour although
    // it is invisible.
    rgba.insert(rgba.end(), {v, static_cast<uint8_t>(255 - v), 7, static_cast<uint8_t>(i % 2 ? 255 : 0)});
  }
  const std::vector<uint8_t> png = encode_png(rgba, 3, 2);
  ASSERT_FALSE(png.empty());
  auto back = decode_png_rgba(png, kRoomy);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3u);
  EXPECT_EQ(back->height, 2u);
  EXPECT_EQ(back->rgba, rgba);

  // Without an alpha channel every pixel comes back opaque.
  const std::vector<uint8_t> rgb{1, 2, 3, 4, 5, 6};
  auto opaque = decode_png_rgba(encode_png(rgb, 2, 1, false), kRoomy);
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(PngEncode, RefusesASizeThePixelsDoNotFill) {
  const std::vector<uint8_t> four(4 * 4, 9);
  struct Case {
    uint32_t w, h;
    bool alpha;
  };
  // The 16 bytes are too few for 4 x 2 RGBA (32) and too many for 2 x 1 RGBA (8) or 4 x 1 RGB
  // (12).
  for (const Case c : {Case{0, 4, true}, Case{4, 0, true}, Case{4, 2, true}, Case{2, 1, true}, Case{4, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.alpha ? " rgba" : " rgb"));
    EXPECT_TRUE(encode_png(four, c.w, c.h, c.alpha).empty());
  }
  EXPECT_FALSE(encode_png(four, 2, 2).empty());
}

}  // namespace
}  // namespace tavix
