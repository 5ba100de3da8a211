// Pictures the RTF writer cannot embed as they are (GIF, BMP) turned into
// PNG: decoded to 8-bit RGBA within 67,108,864 pixels (512 MiB at eight
// bytes a pixel) and encoded again. PNG bytes come back unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavix::formats {

inline constexpr std::uint64_t kRtfMaxPicturePixels = 67'108'864;

// None for a format it does not decode (JPEG, WebP, SVG, metafiles), damaged
// bytes or a picture over the limit.
std::optional<std::vector<std::uint8_t>> picture_as_png(std::span<const std::uint8_t> bytes);

}  // namespace tavix::formats
