// Pictures as the exports store them: in the format their media type names
// when the bytes are that format, else converted to PNG.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "src/oggetti/picture.h"

namespace tavix::exports {

// The bytes and their format as stored.
struct StoredPicture {
  std::vector<uint8_t> bytes;
  oggetti::PictureFormat format = oggetti::PictureFormat::Png;
};

// The file extension of a format: "png", "jpeg", "gif", "bmp".
std::string_view picture_extension(oggetti::PictureFormat format) noexcept;

// A picture whose media type names PNG, JPEG, GIF or BMP and whose bytes
// begin as that format is kept as it is. Any other (another media type, or
// bytes that are not what the type says) is decoded and stored as PNG; a
// picture that does not decode (a format this program cannot read, damage,
// over the size limits) is an error.
std::expected<StoredPicture, oggetti::PictureError> picture_for_export(std::span<const uint8_t> bytes,
                                                                        std::string_view mime);

// RGBA pixels (straight alpha, rows top to bottom) as PNG bytes; empty when
// the encoder fails.
std::vector<uint8_t> rgba_to_png(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

}  // namespace tavix::exports
