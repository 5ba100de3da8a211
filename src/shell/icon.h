// The window icon: PNG bytes built into the program, decoded at start.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tavix {

// 8-bit RGBA, rows top to bottom, straight (not premultiplied) alpha.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// Decodes any PNG into 8-bit RGBA. Pictures larger than 16,384 pixels a side
// or 128 megapixels are refused before their pixels are decoded.
std::expected<RgbaImage, std::string> decode_png_rgba(std::span<const unsigned char> png);

// The window icon: the 32 x 32 logo of the built-in pictures.
std::span<const unsigned char> builtin_icon_png();

}  // namespace tavix
