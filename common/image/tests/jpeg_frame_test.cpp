/*
 * Checks the walk over JPEG markers that finds a picture's size. One case is a real compressed
 * picture; the others are assembled from small hand-made segments, so that each puts one obstacle
 * before the frame header. Where no size is expected, a readable header often still follows, to
 * show that the walk stopped and did not search on.
 */
#include "common/image/jpeg_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/image/tests/test_jpeg.h"
#include "common/text/tests/expect_named_calls.h"

namespace tavix {
namespace {

using Size = std::optional<std::pair<uint32_t, uint32_t>>;

// Start of image, then `segments` as they stand.
std::vector<uint8_t> jpeg_of(std::vector<uint8_t> segments) {
  std::vector<uint8_t> b = {0xFF, 0xD8};
  b.insert(b.end(), segments.begin(), segments.end());
  return b;
}

// A baseline frame header of w x h, one component.
std::vector<uint8_t> sof0(uint16_t w, uint16_t h) {
  // Height goes before width, high byte first: a width of 300 is 0x01, 0x2C. The length 0x0B
  // counts the eleven bytes after the marker, its own two included.
  return {0xFF, 0xC0, 0x00, 0x0B, 0x08, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), 0x01, 0x01, 0x11,
          0x00};
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(JpegFrame, SizeFromTheFirstFrameHeader) {
  // Length 4 is the two length bytes and two of content, so the next marker is six bytes on.
  const std::vector<uint8_t> app0 = {0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00};
  const std::vector<uint8_t> sos = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
  // 0xC4 lies within the range of the frame markers and has to be left out by name.
  const std::vector<uint8_t> dht = {0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00};
  // Arithmetic conditioning (DAC) and the reserved JPG marker: their bytes
  // read as a frame header would give 0x1122 x 0x3344.
  const std::vector<uint8_t> dac = {0xFF, 0xCC, 0x00, 0x08, 0x00, 0x33, 0x44, 0x11, 0x22, 0x00};
  // Both segments take ten bytes, two of marker and eight by their length, so skipping them lands
  // exactly on the 2 x 3 header that follows.
  const std::vector<uint8_t> jpg = {0xFF, 0xC8, 0x00, 0x08, 0x00, 0x33, 0x44, 0x11, 0x22, 0x00};
  const auto f = [&](const auto& bytes) { return jpeg_frame_size(bytes); };
  // In the case cut short the file is eight bytes long: the marker and length can be read, but the
  // size would need eleven. With only the start of image there is no room for a marker and its
  // length, so the walk never begins.
  expect_named_calls<std::vector<uint8_t>, Size>(f, {
      {"a compressed picture", test_jpeg::grey(24, 9, 0), std::pair{24u, 9u}},
      {"after an application segment", jpeg_of(joined({app0, sof0(300, 200)})), std::pair{300u, 200u}},
      {"fill bytes between markers", jpeg_of(joined({{0xFF}, app0, {0xFF, 0xFF}, sof0(5, 7)})), std::pair{5u, 7u}},
      {"a Huffman table is not a frame", jpeg_of(joined({dht, sof0(2, 3)})), std::pair{2u, 3u}},
      {"an arithmetic conditioning segment is not a frame", jpeg_of(joined({dac, sof0(2, 3)})), std::pair{2u, 3u}},
      {"the JPG marker is not a frame", jpeg_of(joined({jpg, sof0(2, 3)})), std::pair{2u, 3u}},
      {"a zero side is given as it stands", jpeg_of(sof0(0, 4)), std::pair{0u, 4u}},
      {"scan data before any frame", jpeg_of(joined({sos, sof0(5, 7)})), std::nullopt},
      {"the image ends first", jpeg_of(joined({{0xFF, 0xD9}, sof0(5, 7)})), std::nullopt},
      {"no marker where one is due", jpeg_of(joined({{0x00}, sof0(5, 7)})), std::nullopt},
      {"a segment length under two", jpeg_of({0xFF, 0xE0, 0x00, 0x01, 0x00, 0x00}), std::nullopt},
      {"a frame header cut short", jpeg_of({0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00}), std::nullopt},
      {"only the start of image", jpeg_of({}), std::nullopt},
  });
}

}  // namespace
}  // namespace tavix
