/*
 * Builds PNG and JPEG bytes in memory, passes them to the print picture decoder, and checks the
 * decoded pixels, the refusals and the downscaling. Decoded pictures hold four RGBA bytes a pixel,
 * row after row, and the shrinking test fills the same struct by hand, so it does not depend on
 * decoding.
 */
#include "sheet/pdf/pdf_picture.h"

#include <gtest/gtest.h>

#include "common/image/tests/test_jpeg.h"
#include "common/image/tests/test_png.h"

namespace tavix {
namespace {

TEST(PdfPicture, DecodesPngAndJpeg) {
  const auto png = test_png::png(3, 2, [](uint32_t x, uint32_t y) {
    return std::array<uint8_t, 4>{static_cast<uint8_t>(x * 100), static_cast<uint8_t>(y * 200), 7, 255};
  });
  auto p = decode_print_picture(png);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 3u);
  EXPECT_EQ(p->height, 2u);
  ASSERT_EQ(p->rgba.size(), 24u);
  // Pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20. The generator gives it red 2 * 100 and green
  // 1 * 200, so both are 200.
  EXPECT_EQ(p->rgba[(1 * 3 + 2) * 4 + 0], 200);
  EXPECT_EQ(p->rgba[(1 * 3 + 2) * 4 + 1], 200);

  auto j = decode_print_picture(test_jpeg::solid(16, 8, {255, 0, 0}));
  ASSERT_TRUE(j);
  EXPECT_EQ(j->width, 16u);
  EXPECT_EQ(j->height, 8u);
  // JPEG is lossy, so the colours get a tolerance; it carries no alpha, so alpha must be exactly
  // 255.
  EXPECT_GT(j->rgba[0], 240);
  EXPECT_LT(j->rgba[1], 16);
  EXPECT_EQ(j->rgba[3], 255);
}

TEST(PdfPicture, RefusesWhatItShouldNotDecode) {
  const std::vector<uint8_t> good = test_png::solid(4, 4, {1, 2, 3, 255});
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> jpeg = test_jpeg::solid(8, 8, {0, 0, 255});
  std::vector<uint8_t> jpeg_cut(jpeg.begin(), jpeg.begin() + 40);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"not a picture", {'G', 'I', 'F', '8', '9', 'a'}},
      {"truncated png", truncated},
      {"truncated jpeg", jpeg_cut},
      {"20,000 x 10 (side limit)", test_png::png_header_only(20000, 10)},
      {"10,000 x 7,000 (pixel limit)", test_png::png_header_only(10000, 7000)},
      {"zero wide", test_png::png_header_only(0, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decode_print_picture(c.bytes));
  }
  // A caller's own, smaller limits.
  EXPECT_FALSE(decode_print_picture(good, PictureLimits{3, 100}));
  // Both limits are inclusive: the side is 4 and 4 * 4 = 16 pixels.
  EXPECT_TRUE(decode_print_picture(good, PictureLimits{4, 16}));
  EXPECT_FALSE(print_picture_size_allowed(16385, 1));
  // 16384 * 3662 = 59,998,208 pixels pass; one more row makes 60,014,592 and is refused.
  EXPECT_TRUE(print_picture_size_allowed(16384, 3662));
  EXPECT_FALSE(print_picture_size_allowed(16384, 3663));
  // A caller's larger limits do not lift the built-in side limit.
  EXPECT_FALSE(print_picture_size_allowed(20000, 1, PictureLimits{100000, 1ull << 40}));
}

TEST(PdfPicture, ShrinksKeepingTheAspectRatio) {
  struct Case {
    uint32_t w, h, max_w, max_h, out_w, out_h;
  };
  // 3000 x 2 scales by 0.2, which would leave a height of 0.4, so a side never drops below 1, even
  // for a 0 x 0 box. 300 x 2 already fits and is not enlarged.
  const Case cases[] = {
      {3000, 2, 600, 600, 600, 1},  {300, 2, 600, 600, 300, 2}, {100, 50, 10, 10, 10, 5},
      {50, 100, 10, 40, 10, 20},    {7, 7, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    PrintPicture p{c.w, c.h, std::vector<uint8_t>(std::size_t{c.w} * c.h * 4, 9)};
    const PrintPicture out = shrink_picture_to_fit(std::move(p), c.max_w, c.max_h);
    EXPECT_EQ(out.width, c.out_w);
    EXPECT_EQ(out.height, c.out_h);
    EXPECT_EQ(out.rgba.size(), std::size_t{c.out_w} * c.out_h * 4);
  }
  // Transparent pixels lend no colour: half red opaque, half green clear.
  PrintPicture mixed{2, 1, {255, 0, 0, 255, 0, 255, 0, 0}};
  const PrintPicture one = shrink_picture_to_fit(std::move(mixed), 1, 1);
  // Alpha averages to 255 / 2, cut to 127, while colour is weighted by alpha and stays pure red.
  EXPECT_EQ(one.rgba, (std::vector<uint8_t>{255, 0, 0, 127}));
}

}  // namespace
}  // namespace tavix
