// The text attached to each glyph of a run and the order the glyphs are
// written in: layout's clusters when they are usable, else the glyphs
// aligned to the run's characters (or characters made from the glyphs when
// the run has no text); glyphs that go right to left are handed over left
// to right, the characters of a right-to-left cluster in their sequence.
#pragma once

#include "word/layout/display.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::word::pdf::detail {

using ByteRange = std::pair<std::uint64_t, std::uint64_t>;
// The lowest code point the face's character map gives a glyph, if any.
using GlyphCharLookup = std::function<std::optional<char32_t>(std::uint32_t glyph)>;

struct GlyphText {
  std::string text;                 // the attached text
  std::vector<ByteRange> ranges;    // per glyph, in layout order
  std::vector<std::size_t> order;   // glyph indices in writing order
};

GlyphText glyph_text_ranges(const std::vector<layout::PlacedGlyph>& glyphs, std::string_view text,
                            const std::vector<ByteRange>& clusters, const GlyphCharLookup& lookup);

}  // namespace tavix::word::pdf::detail
