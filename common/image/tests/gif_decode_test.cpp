/*
 * Checks the GIF decoder on tiny files built byte by byte: what pixels come out, and which reason
 * a refusal carries. The helper varies only the screen size and the transparency, so the frame
 * stays one pixel and any further screen shows what is left unpainted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/image/image_decode.h"

namespace tavix {
namespace {

constexpr ImageLimits kRoomy{16384, 60'000'000};

// A GIF of one 1 x 1 frame at the screen's corner, index 0 (red) of a
// two-colour global table; `transparent` adds a control block making
// index 0 transparent.
std::vector<uint8_t> gif(uint8_t screen_width, uint8_t screen_height, bool transparent = false) {
  // Each side is given as its low byte with a zero high byte after it, so the helper reaches 255
  // at most.
  std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', screen_width, 0, screen_height, 0, 0x80, 0, 0,
                            0xFF, 0, 0, 0, 0, 0};
  // The control block has to come before the frame it applies to.
  if (transparent) b.insert(b.end(), {0x21, 0xF9, 0x04, 0x01, 0, 0, 0, 0});
  b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B});
  return b;
}

TEST(GifDecode, TheFirstFrameOverTheScreen) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t width, height;
    std::vector<uint8_t> rgba;
  };
  const Case cases[] = {
      {"one red pixel", gif(1, 1), 1, 1, {255, 0, 0, 255}},
      {"the screen beyond the frame stays clear", gif(2, 1), 2, 1, {255, 0, 0, 255, 0, 0, 0, 0}},
      {"the transparent index stays clear", gif(1, 1, true), 1, 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = decode_gif_rgba(c.bytes, kRoomy);
    // Stops the test here on a failure, since reading the picture out of an error is undefined.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width, c.width);
    EXPECT_EQ(got->height, c.height);
    EXPECT_EQ(got->rgba, c.rgba);
  }
}

TEST(GifDecode, RefusalsComeWithTheirReason) {
  // Header and colour table take 19 bytes, so the cut at 20 below keeps just the first byte of the
  // frame.
  const std::vector<uint8_t> whole = gif(1, 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ImageLimits limits;
    ImageDecodeError error;
  };
  // A zero side is reported as TooLarge, because the size check refuses it along with the sides
  // over the limit. The 4 x 4 screen has 16 pixels, one more than the 15 allowed, while its sides
  // fit.
  const Case cases[] = {
      {"empty", {}, kRoomy, ImageDecodeError::Damaged},
      {"not a gif", {'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kRoomy, ImageDecodeError::Damaged},
      {"cut inside the frame", {whole.begin(), whole.begin() + 20}, kRoomy, ImageDecodeError::Damaged},
      {"an empty screen", gif(0, 1), kRoomy, ImageDecodeError::TooLarge},
      // The screen is checked before any frame is read.
      {"a screen over the caller's side", gif(4, 1), ImageLimits{3, 100}, ImageDecodeError::TooLarge},
      {"a screen over the caller's pixels", gif(4, 4), ImageLimits{100, 15}, ImageDecodeError::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = decode_gif_rgba(c.bytes, c.limits);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.error);
  }
  // The limits are inclusive: sides of 4 and 16 pixels just fit.
  EXPECT_TRUE(decode_gif_rgba(gif(4, 4), ImageLimits{4, 16}));
}

}  // namespace
}  // namespace tavix
