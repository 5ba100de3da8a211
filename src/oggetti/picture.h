// Pictures from files and documents: the format guessed from the content
// and the picture decoded to 8-bit RGBA (straight alpha) for a texture.
//
// The bytes may come from any opened document, so the pixel size is read
// from the header and checked before anything is allocated: a picture above
// 16,384 pixels a side or 128 megapixels is refused, as is one whose header
// or data is damaged. Nothing here throws or aborts on bad bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tavix::oggetti {

enum class PictureFormat : uint8_t { Png, Jpeg, Gif, Bmp };

// The limits checked before decoding.
inline constexpr uint32_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = 128ull * 1000 * 1000;

struct PixelSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct DecodedPicture {
  PictureFormat format = PictureFormat::Png;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
};

enum class PictureError : uint8_t {
  NotAPicture,  // no format this program reads
  TooLarge,     // over the side or pixel limit
  Damaged,      // a known format that does not decode
};

// The format by the leading bytes.
std::optional<PictureFormat> detect_picture_format(std::span<const uint8_t> bytes) noexcept;

// The pixel size from the header alone (no decoding).
std::optional<PixelSize> picture_pixel_size(std::span<const uint8_t> bytes);

// The media type a figure stores: JPEG, GIF and BMP their own, PNG (and
// anything else) "image/png".
std::string_view picture_mime(PictureFormat format) noexcept;

// The largest texture side for a toolkit maximum: clamped to 256..8192.
uint32_t texture_side_limit(uint32_t toolkit_max) noexcept;

// Decodes the picture; when it is wider or taller than `max_side` it is
// scaled down (linear filtering) to fit a square of that side, keeping its
// proportions.
std::expected<DecodedPicture, PictureError> decode_picture(std::span<const uint8_t> bytes, uint32_t max_side);

// Scales an RGBA image to `width` x `height` with linear filtering.
std::vector<uint8_t> scale_rgba(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h, uint32_t width,
                                uint32_t height);

}  // namespace tavix::oggetti
