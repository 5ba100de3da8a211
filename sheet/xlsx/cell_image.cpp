/*
 * Tells PNG from JPEG by the leading bytes and reads the pixel size from the header without
 * decoding the picture. PNG keeps the size at a fixed place, while JPEG needs a walk over its
 * segments up to the frame header. Both results pass the same size limits, and a failure at any
 * step gives no value.
 */
#include "sheet/xlsx/detail/cell_image.h"

namespace tavix {
namespace {

uint32_t big_endian(std::string_view b, std::size_t at, std::size_t width) {
  uint32_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::optional<CellImageKind> within_limits(CellImageKind kind) {
  if (kind.width < 1 || kind.height < 1 || kind.width > kMaxCellImageSide || kind.height > kMaxCellImageSide)
    return std::nullopt;
  // Multiplied in 64 bits, since two 32-bit sides can overflow 32.
  if (uint64_t(kind.width) * kind.height > kMaxCellImagePixels) return std::nullopt;
  return kind;
}

// C4, C8 and CC lie in the same range but do not start a frame.
bool is_start_of_frame(unsigned char m) {
  return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF);
}

std::optional<CellImageKind> sniff_jpeg(std::string_view b) {
  std::size_t i = 2;
  while (i < b.size()) {
    if (static_cast<unsigned char>(b[i]) != 0xFF) return std::nullopt;
    while (i < b.size() && static_cast<unsigned char>(b[i]) == 0xFF) ++i;  // fill bytes
    if (i >= b.size()) return std::nullopt;
    const auto marker = static_cast<unsigned char>(b[i++]);
    // These markers stand alone, with no length field to skip.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    // The image ended or its scan began before a frame header gave the size.
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    if (i + 2 > b.size()) return std::nullopt;
    const uint32_t length = big_endian(b, i, 2);
    // The length counts its own two bytes, so less than 2 is malformed.
    if (length < 2 || i + length > b.size()) return std::nullopt;
    if (is_start_of_frame(marker) && length >= 8) {
      // Length, sample precision, then height and width.
      return within_limits({"image/jpeg", "jpeg", big_endian(b, i + 5, 2), big_endian(b, i + 3, 2)});
    }
    i += length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<CellImageKind> sniff_cell_image(std::string_view b) {
  static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
  static constexpr std::string_view kIhdr{"\0\0\0\x0dIHDR", 8};
  // More than 32 bytes means the 8-byte signature and the whole 25-byte IHDR chunk are present.
  if (b.size() > 32 && b.starts_with(kPng) && b.substr(8, 8) == kIhdr)
    return within_limits({"image/png", "png", big_endian(b, 16, 4), big_endian(b, 20, 4)});
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8)
    return sniff_jpeg(b);
  return std::nullopt;
}

}  // namespace tavix
