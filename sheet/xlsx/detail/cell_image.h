// The kind and size of a picture placed in a cell, read from its first
// bytes: PNG or JPEG only, each side 1 to 8192 pixels, at most 16 million
// pixels. Anything else is not a cell picture this program stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavix {

inline constexpr uint32_t kMaxCellImageSide = 8192;
inline constexpr uint64_t kMaxCellImagePixels = 16'000'000;

struct CellImageKind {
  std::string_view mime;       // "image/png" or "image/jpeg"
  std::string_view extension;  // "png" or "jpeg"
  uint32_t width = 0;
  uint32_t height = 0;
};

std::optional<CellImageKind> sniff_cell_image(std::string_view bytes);

}  // namespace tavix
