// 8-bit RGBA or RGB pixels written as a PNG file's bytes, through libpng.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavix {

// The PNG of `width` x `height` pixels, rows top to bottom, four bytes a
// pixel (straight alpha) or three when `alpha` is false. Empty when a side
// is zero, the pixels are not that many bytes, or libpng refuses them.
std::vector<uint8_t> encode_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                bool alpha = true);

}  // namespace tavix
