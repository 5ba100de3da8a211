// Pictures the RTF writer cannot embed as they are (GIF, BMP) turned into
// PNG: decoded to 8-bit RGBA within 67,108,864 pixels (512 MiB at eight
// bytes a pixel) and encoded again. PNG bytes come back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "word/doc/inline_object.h"

namespace tavix::formats {

inline constexpr std::uint64_t kRtfMaxPicturePixels = 67'108'864;

// None for a format it does not decode (JPEG, WebP, SVG, metafiles), damaged
// bytes or a picture over the limit.
std::optional<std::vector<std::uint8_t>> picture_as_png(std::span<const std::uint8_t> bytes);

// What a shape is placed against, by the number of its "posrelh" (across)
// and "posrelv" (down) properties; the alignments of "posh" and "posv"
// count from 1 in the order of `word::FloatAlign` (0: by offset).
inline constexpr std::array<word::RelativeFrom, 8> kShapeAcross{
    word::RelativeFrom::Margin,     word::RelativeFrom::Page,        word::RelativeFrom::Column,
    word::RelativeFrom::Character,  word::RelativeFrom::LeftMargin,  word::RelativeFrom::RightMargin,
    word::RelativeFrom::InsideMargin, word::RelativeFrom::OutsideMargin};
inline constexpr std::array<word::RelativeFrom, 8> kShapeDown{
    word::RelativeFrom::Margin,    word::RelativeFrom::Page,         word::RelativeFrom::Paragraph,
    word::RelativeFrom::Line,      word::RelativeFrom::TopMargin,    word::RelativeFrom::BottomMargin,
    word::RelativeFrom::InsideMargin, word::RelativeFrom::OutsideMargin};
// The number of `rel` in `table`; `fallback` when it has none.
inline int shape_relative_number(word::RelativeFrom rel, const std::array<word::RelativeFrom, 8>& table, int fallback) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == rel) return static_cast<int>(i);
  return fallback;
}

}  // namespace tavix::formats
