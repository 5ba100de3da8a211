// PNG, JPEG and GIF pictures decoded to 8-bit RGBA (straight alpha), through
// libpng, libjpeg-turbo and giflib.
//
// The bytes come from opened documents, so the pixel size the decoder's own
// header reading gives is checked against the caller's limits before the
// pixels are allocated: a header that another reader saw differently cannot
// slip past. Nothing here throws or aborts on bad bytes; a failure comes
// back as its reason.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace tavix {

// The largest picture a caller accepts.
struct ImageLimits {
  uint32_t max_side = 0;
  uint64_t max_pixels = 0;
};

struct RgbaImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
};

enum class ImageDecodeError : uint8_t {
  TooLarge,  // the header's size is over the limits (or zero)
  Damaged,   // the header or the data does not decode
};

// True when both sides are from 1 to the side limit and the pixels at most
// the pixel limit.
bool image_size_within(uint64_t width, uint64_t height, ImageLimits limits) noexcept;

std::expected<RgbaImage, ImageDecodeError> decode_png_rgba(std::span<const uint8_t> bytes, ImageLimits limits);
std::expected<RgbaImage, ImageDecodeError> decode_jpeg_rgba(std::span<const uint8_t> bytes, ImageLimits limits);
// The first frame over the logical screen (the size checked), clear where
// the frame does not paint or paints the transparent index.
std::expected<RgbaImage, ImageDecodeError> decode_gif_rgba(std::span<const uint8_t> bytes, ImageLimits limits);

}  // namespace tavix
