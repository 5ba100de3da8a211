/*
 * Checks the recognition, decoding, refusal and scaling of pictures on small files made in memory.
 * The helpers encode a PNG, lay out a BMP byte by byte, or write a PNG header with no image behind
 * it, so that a case can pair bytes with the result it expects. Most tests go through
 * decode_picture, which covers the format check, the size check and the decoder together. The size
 * read from the header and the media type are tested directly.
 */
#include "src/oggetti/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/image/png_encode.h"
#include "common/image/tests/test_jpeg.h"

namespace tavix::oggetti {
namespace {

// A PNG of w x h pixels, each (r, g, b, 255).
std::vector<uint8_t> png_of(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> pixels(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
    pixels[i + 3] = 255;
  }
  std::vector<uint8_t> out = encode_png(pixels, w, h);
  // An expectation and not an assertion, because a function that returns a value cannot use the
  // fatal form; the calling test goes on and is marked as failed.
  EXPECT_FALSE(out.empty());
  return out;
}

// The classic 1 x 1 GIF: one red pixel from a two-colour global table.
const std::vector<uint8_t> kRedGif = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,  // screen 1x1, global table of 2
    0xFF, 0, 0, 0, 0, 0,                                   // red, black
    0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,                       // image descriptor
    2, 2, 0x44, 0x01, 0,                                   // LZW: code size 2, one sub-block
    0x3B};

// A 2 x 2 bottom-up 24-bit BMP: bottom row blue, green; top row red, white.
std::vector<uint8_t> bmp_2x2() {
  // 14 + 40 bytes of headers, then two rows of 8: 2 pixels take 6 bytes, padded to a multiple of
  // 4.
  std::vector<uint8_t> b(54 + 16, 0);
  // Writes the low byte first, the order in which le32 reads the fields.
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  // The pixel rows begin right after the two headers.
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  // A positive height, so the first stored row is the bottom one; a negative value would turn the
  // picture over.
  put32(22, 2);
  b[26] = 1;
  b[28] = 24;
  // Blue comes first in a pixel: {255, 0, 0} is blue and {0, 0, 255} red. The last two bytes of a
  // row are padding.
  const uint8_t rows[2][8] = {{255, 0, 0, 0, 255, 0, 0, 0}, {0, 0, 255, 255, 255, 255, 0, 0}};  // BGR, padded
  std::memcpy(b.data() + 54, rows[0], 8);
  std::memcpy(b.data() + 62, rows[1], 8);
  return b;
}

// The caller must keep x and y inside the picture; the index is not checked.
std::vector<uint8_t> pixel(const DecodedPicture& p, uint32_t x, uint32_t y) {
  const uint8_t* px = p.rgba.data() + (std::size_t{y} * p.width + x) * 4;
  return {px[0], px[1], px[2], px[3]};
}

// The limit of 8192 is far above these sizes, so the pixels come straight from the decoder without
// scaling.
TEST(Picture, EachReadFormatDecodesToStraightRgba) {
  auto png = decode_picture(png_of(3, 2, 10, 20, 30), 8192);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->format, PictureFormat::Png);
  EXPECT_EQ(png->width, 3u);
  EXPECT_EQ(png->height, 2u);
  EXPECT_EQ(pixel(*png, 2, 1), (std::vector<uint8_t>{10, 20, 30, 255}));

  auto jpeg = decode_picture(test_jpeg::grey(16, 8, 200), 8192);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->format, PictureFormat::Jpeg);
  EXPECT_EQ(jpeg->width, 16u);
  // JPEG is lossy, so the grey may be off by up to 2; the alpha must still be exactly 255.
  EXPECT_NEAR(pixel(*jpeg, 5, 5)[0], 200, 2);
  EXPECT_EQ(pixel(*jpeg, 5, 5)[3], 255);

  auto gif = decode_picture(kRedGif, 8192);
  ASSERT_TRUE(gif) << static_cast<int>(gif.error());
  EXPECT_EQ(gif->format, PictureFormat::Gif);
  EXPECT_EQ(pixel(*gif, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));

  auto bmp = decode_picture(bmp_2x2(), 8192);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->format, PictureFormat::Bmp);
  // Red at the top left, although it is stored in the second row, shows that the rows were turned
  // over and blue and red put in RGBA order.
  EXPECT_EQ(pixel(*bmp, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));      // top left red
  EXPECT_EQ(pixel(*bmp, 1, 0), (std::vector<uint8_t>{255, 255, 255, 255}));  // top right white
  EXPECT_EQ(pixel(*bmp, 0, 1), (std::vector<uint8_t>{0, 0, 255, 255}));      // bottom left blue
}

TEST(Picture, MediaTypeFollowsTheDetectedFormat) {
  EXPECT_EQ(picture_mime(PictureFormat::Jpeg), "image/jpeg");
  EXPECT_EQ(picture_mime(PictureFormat::Gif), "image/gif");
  EXPECT_EQ(picture_mime(PictureFormat::Bmp), "image/bmp");
  EXPECT_EQ(picture_mime(PictureFormat::Png), "image/png");
}

// A PNG header claiming a size, with no image data after it.
std::vector<uint8_t> png_header(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // High byte first, the order in which PNG stores its size fields.
  for (uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  // The other five bytes of the header chunk, then four zero bytes in the place of its checksum.
  // The size check reads none of them.
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

// Pairs broken input with the exact error, so that unknown data, oversized pictures and damaged
// files stay distinct for the caller.
TEST(Picture, BadBytesAreRefusedWithTheirReason) {
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    PictureError error;
  };
  std::vector<uint8_t> truncated = png_of(4, 4, 1, 2, 3);
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> bad_jpeg = test_jpeg::grey(8, 8, 9);
  bad_jpeg.resize(40);
  std::vector<uint8_t> bad_bmp = bmp_2x2();
  // Leaves 6 bytes after the 54 of the headers, less than one row of 8. The header itself is
  // intact, so the row check is what refuses it.
  bad_bmp.resize(60);  // rows cut off
  const std::vector<Case> cases = {
      {"text", {'h', 'e', 'l', 'l', 'o'}, PictureError::NotAPicture},
      {"empty", {}, PictureError::NotAPicture},
      {"truncated png", truncated, PictureError::Damaged},
      {"truncated jpeg", bad_jpeg, PictureError::Damaged},
      {"truncated gif", {kRedGif.begin(), kRedGif.begin() + 20}, PictureError::Damaged},
      {"truncated bmp", bad_bmp, PictureError::Damaged},
      {"side over the limit", png_header(16385, 10), PictureError::TooLarge},
      {"too many pixels", png_header(12000, 12000), PictureError::TooLarge},
  };
  // The last two cases carry no image data: a result of TooLarge and not Damaged shows that the
  // size is judged before decoding. 16385 is one over the side limit, while 12000 x 12000 has
  // acceptable sides but 144 million pixels, above 128 million.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = decode_picture(c.bytes, 8192);
    // Must be fatal, since error() may not be called on a result that holds a picture.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
  // The limit itself is allowed past the size check (then fails as damaged).
  EXPECT_EQ(decode_picture(png_header(16384, 10), 8192).error(), PictureError::Damaged);
}

TEST(Picture, LargePicturesAreScaledToTheTextureSide) {
  // 256 / 600 is the factor for both sides, which takes 300 to 128 and keeps the proportions.
  auto p = decode_picture(png_of(600, 300, 50, 60, 70), 256);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 256u);
  EXPECT_EQ(p->height, 128u);
  EXPECT_EQ(p->rgba.size(), 256u * 128 * 4);
  // In a picture of one colour the blended neighbours are equal, so the value must survive
  // exactly, without a tolerance.
  EXPECT_EQ(pixel(*p, 100, 100), (std::vector<uint8_t>{50, 60, 70, 255}));
  // One value below the range, one inside it and one above.
  EXPECT_EQ(texture_side_limit(100), 256u);
  EXPECT_EQ(texture_side_limit(4096), 4096u);
  EXPECT_EQ(texture_side_limit(16384), 8192u);
}

TEST(Picture, PixelSizeComesFromTheHeader) {
  EXPECT_EQ(picture_pixel_size(png_of(7, 5, 0, 0, 0)), (PixelSize{7, 5}));
  EXPECT_EQ(picture_pixel_size(test_jpeg::grey(24, 9, 0)), (PixelSize{24, 9}));
  EXPECT_EQ(picture_pixel_size(kRedGif), (PixelSize{1, 1}));
  EXPECT_EQ(picture_pixel_size(bmp_2x2()), (PixelSize{2, 2}));
  // Two bytes are enough to be recognised as a BMP but not to hold a size, so the result is empty.
  EXPECT_FALSE(picture_pixel_size(std::vector<uint8_t>{'B', 'M'}));
}

}  // namespace
}  // namespace tavix::oggetti
