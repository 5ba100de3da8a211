/*
 * Checks the PNG, JPEG and GIF decoders together, and the size check they share. Good pictures are
 * compared by size and pixels; bad or oversized ones go through one table that names the decoder,
 * the limits and the reason expected. The PNG and JPEG bytes come mostly from test helpers, the
 * GIF bytes from the one below, and a PNG with a false size is put together here so that a huge
 * picture costs only a few bytes.
 */
#include "common/image/image_decode.h"

#include <gtest/gtest.h>

#include "common/image/tests/test_jpeg.h"
#include "common/image/tests/test_png.h"

namespace tavix {
namespace {

// Each limit can be broken alone: 20,000 x 10 is over the side with few pixels, and 10,000 x 7,000
// is 70 million pixels with both sides allowed.
constexpr ImageLimits kRoomy{16384, 60'000'000};

// A PNG whose header claims w x h, followed by a few bytes of picture data:
// enough for the header to be read, far too little for the picture.
std::vector<uint8_t> png_claiming(uint32_t w, uint32_t h) {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  test_png::chunk(out, "IHDR", test_png::ihdr(w, h));
  // Some picture data must follow the header, because libpng reads up to it before giving the
  // size. Without it the same oversized header comes back as Damaged, as a case below expects.
  test_png::chunk(out, "IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF});
  test_png::chunk(out, "IEND", {});
  return out;
}

// A GIF of one 1 x 1 frame at the screen's corner, index 0 (red) of a
// two-colour global table; `transparent` adds a control block making
// index 0 transparent.
std::vector<uint8_t> gif(uint8_t screen_width, uint8_t screen_height, bool transparent = false) {
  std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', screen_width, 0, screen_height, 0, 0x80, 0, 0,
                            0xFF, 0, 0, 0, 0, 0};
  // The control block applies to the frame after it, so it is added first.
  if (transparent) b.insert(b.end(), {0x21, 0xF9, 0x04, 0x01, 0, 0, 0, 0});
  b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B});
  return b;
}

TEST(ImageDecode, ValidPicturesDecodeToStraightRgba) {
  // Every channel but blue depends on the position, so swapped rows, columns or channels would
  // show. The left column is fully transparent.
  const auto png = test_png::png(3, 2, [](uint32_t x, uint32_t y) {
    return std::array<uint8_t, 4>{static_cast<uint8_t>(x * 100), static_cast<uint8_t>(y * 200), 7,
                                  static_cast<uint8_t>(x == 0 ? 0 : 255)};
  });
  auto p = decode_png_rgba(png, kRoomy);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 3u);
  EXPECT_EQ(p->height, 2u);
  ASSERT_EQ(p->rgba.size(), 24u);
  // The pixel at (2, 1), the last of six: it starts at byte 20 of 24. Its red is 2 * 100 and its
  // green 1 * 200.
  const uint8_t* last = &p->rgba[(1 * 3 + 2) * 4];
  EXPECT_EQ(last[0], 200);
  EXPECT_EQ(last[1], 200);
  EXPECT_EQ(last[2], 7);
  EXPECT_EQ(last[3], 255);
  EXPECT_EQ(p->rgba[3], 0);  // transparency kept

  // JPEG is lossy, so the red is checked within bounds rather than exactly. The format has no
  // alpha, and the decoder must fill in 255.
  auto j = decode_jpeg_rgba(test_jpeg::solid(16, 8, {255, 0, 0}), kRoomy);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->width, 16u);
  EXPECT_EQ(j->height, 8u);
  ASSERT_EQ(j->rgba.size(), 16u * 8 * 4);
  EXPECT_GT(j->rgba[0], 240);
  EXPECT_LT(j->rgba[1], 16);
  EXPECT_EQ(j->rgba[3], 255);

  // A GIF is its first frame over the logical screen: clear where the frame
  // does not reach and where it paints the transparent index.
  auto g = decode_gif_rgba(gif(1, 1), kRoomy);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->rgba, (std::vector<uint8_t>{255, 0, 0, 255}));
  g = decode_gif_rgba(gif(2, 1), kRoomy);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 2u);
  EXPECT_EQ(g->height, 1u);
  // The screen is two pixels wide and the frame one, so the second pixel keeps all four bytes at
  // zero.
  EXPECT_EQ(g->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 0, 0}));
  g = decode_gif_rgba(gif(1, 1, true), kRoomy);
  ASSERT_TRUE(g);
  // A transparent pixel keeps no trace of its red either: it is never painted.
  EXPECT_EQ(g->rgba, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(ImageDecode, RefusalsComeWithTheirReason) {
  const std::vector<uint8_t> png = test_png::solid(4, 4, {1, 2, 3, 255});
  const std::vector<uint8_t> png_cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  const std::vector<uint8_t> jpeg = test_jpeg::solid(8, 8, {0, 0, 255});
  const std::vector<uint8_t> jpeg_cut(jpeg.begin(), jpeg.begin() + 40);
  // A segment of length two holds nothing but its length, and the two bytes after it start no
  // marker, so no frame is ever found.
  const std::vector<uint8_t> jpeg_garbage = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0x34};
  // Built in a lambda called at once, so that the shortened copy can be const. Twenty bytes end
  // just after the first byte of the frame.
  const std::vector<uint8_t> gif_cut = [] {
    std::vector<uint8_t> b = gif(1, 1);
    b.resize(20);
    return b;
  }();
  enum Kind { Png, Jpeg, Gif };
  struct Case {
    const char* name;
    Kind kind;
    std::vector<uint8_t> bytes;
    ImageLimits limits;
    ImageDecodeError error;
  };
  // Damaged and TooLarge are told apart by how far a decoder gets: once the header gives a size,
  // the limits are checked first, so a PNG with both a size over the limits and missing rows is
  // TooLarge. The one of 16384 x 10 is at the side limit, passes, and fails only on its data.
  const Case cases[] = {
      {"empty png", Png, {}, kRoomy, ImageDecodeError::Damaged},
      {"empty jpeg", Jpeg, {}, kRoomy, ImageDecodeError::Damaged},
      {"png cut in half", Png, png_cut, kRoomy, ImageDecodeError::Damaged},
      {"jpeg cut after 40 bytes", Jpeg, jpeg_cut, kRoomy, ImageDecodeError::Damaged},
      {"jpeg markers without a frame", Jpeg, jpeg_garbage, kRoomy, ImageDecodeError::Damaged},
      {"a jpeg read as png", Png, jpeg, kRoomy, ImageDecodeError::Damaged},
      // The size comes from the header, checked before the pixels are
      // allocated: 10,000 x 7,000 would take 280 MB.
      {"png side over the limit", Png, png_claiming(20000, 10), kRoomy, ImageDecodeError::TooLarge},
      {"png pixels over the limit", Png, png_claiming(10000, 7000), kRoomy, ImageDecodeError::TooLarge},
      {"png within the limits, data cut short", Png, png_claiming(16384, 10), kRoomy, ImageDecodeError::Damaged},
      {"png header without picture data", Png, test_png::png_header_only(20000, 10), kRoomy,
       ImageDecodeError::Damaged},
      {"valid png over a caller's smaller side", Png, png, ImageLimits{3, 100}, ImageDecodeError::TooLarge},
      {"valid png over a caller's smaller pixels", Png, png, ImageLimits{100, 15}, ImageDecodeError::TooLarge},
      {"valid jpeg over a caller's smaller side", Jpeg, jpeg, ImageLimits{7, 1000}, ImageDecodeError::TooLarge},
      {"valid jpeg over a caller's smaller pixels", Jpeg, jpeg, ImageLimits{8, 63}, ImageDecodeError::TooLarge},
      {"empty gif", Gif, {}, kRoomy, ImageDecodeError::Damaged},
      {"a png read as gif", Gif, png, kRoomy, ImageDecodeError::Damaged},
      {"gif cut inside the frame", Gif, gif_cut, kRoomy, ImageDecodeError::Damaged},
      {"gif with an empty screen", Gif, gif(0, 1), kRoomy, ImageDecodeError::TooLarge},
      // The screen is checked before any frame is read.
      {"gif screen over a caller's smaller side", Gif, gif(4, 1), ImageLimits{3, 100}, ImageDecodeError::TooLarge},
      {"gif screen over a caller's smaller pixels", Gif, gif(4, 4), ImageLimits{100, 15}, ImageDecodeError::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three decoders return the same type, which lets one expression choose among them.
    const auto got = c.kind == Png    ? decode_png_rgba(c.bytes, c.limits)
                     : c.kind == Jpeg ? decode_jpeg_rgba(c.bytes, c.limits)
                                      : decode_gif_rgba(c.bytes, c.limits);
    // Must hold before the next line, since asking a successful result for its error is undefined.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.error);
  }
  // Exactly at the limits is allowed.
  EXPECT_TRUE(decode_png_rgba(png, ImageLimits{4, 16}));
  // 8 x 8 is 64 pixels, so both limits are met exactly; 7 or 63 in the table above refuses the
  // same picture.
  EXPECT_TRUE(decode_jpeg_rgba(jpeg, ImageLimits{8, 64}));
  EXPECT_TRUE(decode_gif_rgba(gif(4, 4), ImageLimits{4, 16}));
}

TEST(ImageDecode, SizeCheck) {
  struct Case {
    uint64_t w, h;
    bool ok;
  };
  // Against a side of 100 and 5,000 pixels, 100 x 50 just fits, 100 x 51 fails on its 5,100 pixels
  // alone and 101 x 1 on its side alone. In the last case the product of 2^32 by 2^32 wraps to 0
  // in 64 bits and would pass the pixel limit, so the sides must be checked too.
  const Case cases[] = {{1, 1, true},      {0, 5, false},          {5, 0, false},          {100, 50, true},
                        {101, 1, false},   {1, 101, false},        {100, 51, false},       {50, 100, true},
                        {1ull << 40, 1, false}, {1ull << 32, 1ull << 32, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(image_size_within(c.w, c.h, ImageLimits{100, 5000}), c.ok);
  }
}

}  // namespace
}  // namespace tavix
