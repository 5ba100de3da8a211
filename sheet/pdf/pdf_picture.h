// Pictures for printed pages: a PNG or JPEG decoded to 8-bit RGBA, and
// shrunk to fit the pixels a page needs.
//
// The bytes come from opened documents, so the decoder checks the size its
// own header reading gives before it allocates anything (a header that
// another reader saw differently cannot slip past): more than 16,384
// pixels a side or more than 60,000,000 pixels is refused, so no picture
// costs more than 240 MB of pixels. Nothing here throws or aborts on bad
// bytes; a failure is none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavix {

inline constexpr uint32_t kPrintPictureMaxSide = 16384;
inline constexpr uint64_t kPrintPictureMaxPixels = 60'000'000;

// The largest picture a caller accepts; the defaults are the most any
// caller may ask for.
struct PictureLimits {
  uint32_t max_side = kPrintPictureMaxSide;
  uint64_t max_pixels = kPrintPictureMaxPixels;
};

struct PrintPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom, straight alpha
};

// True when a picture of that size may be decoded: sides from 1 to the
// limit, pixels at most the limit (and never beyond the defaults).
bool print_picture_size_allowed(uint64_t width, uint64_t height, PictureLimits limits = {}) noexcept;

// A PNG or JPEG (told by its first bytes); none for anything else, a
// damaged picture or one over the limits.
std::optional<PrintPicture> decode_print_picture(std::span<const uint8_t> bytes, PictureLimits limits = {});

// The picture brought inside max_width x max_height keeping its aspect
// ratio (each side at least 1), by averaging the source pixels each target
// pixel covers; returned unchanged when it already fits.
PrintPicture shrink_picture_to_fit(PrintPicture picture, uint32_t max_width, uint32_t max_height);

}  // namespace tavix
