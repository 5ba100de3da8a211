/*
 * Walks a JPEG's segments by their lengths up to the first frame header and reads the size from
 * it.
 */
#include "common/image/jpeg_frame.h"

namespace tavix {

namespace {

uint32_t be16(std::span<const uint8_t> b, std::size_t at) { return (uint32_t{b[at]} << 8) | b[at + 1]; }

}  // namespace

std::optional<std::pair<uint32_t, uint32_t>> jpeg_frame_size(std::span<const uint8_t> b) noexcept {
  // The two bytes of the start of image are skipped unchecked.
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return std::nullopt;
    const uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      // One byte only, since the second 0xFF may itself begin the marker.
      ++i;
      continue;
    }
    // These markers stand alone, with no length after them.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame header before the data
    const uint32_t len = be16(b, i + 2);
    // The length counts its own two bytes.
    if (len < 2) return std::nullopt;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 9 > b.size()) return std::nullopt;
      // The file holds height before width.
      return std::pair{be16(b, i + 7), be16(b, i + 5)};
    }
    i += 2 + len;
  }
  return std::nullopt;
}

}  // namespace tavix
