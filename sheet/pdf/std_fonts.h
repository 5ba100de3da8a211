// The twelve standard Type 1 fonts every PDF reader provides, the choice of
// a family from a cell's font name, and text measurement with the fonts'
// published metrics. Nothing is ever embedded, so the measured widths are
// the widths any reader draws.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavix {

enum class FontFamily : uint8_t { Helvetica = 0, Times = 1, Courier = 2 };

// 4 × family + (bold ? 1 : 0) + (italic ? 2 : 0); 0-11.
using StdFont = uint8_t;
inline constexpr int kStdFontCount = 12;

constexpr StdFont std_font(FontFamily family, bool bold, bool italic) noexcept {
  return static_cast<StdFont>(4 * static_cast<int>(family) + (bold ? 1 : 0) + (italic ? 2 : 0));
}

// The base font name written into the PDF ("Helvetica-BoldOblique", ...);
// an index past 11 is read as 11.
std::string_view std_font_base_name(StdFont font) noexcept;

// The family for a font name as a cell style stores it: monospaced names
// give Courier, serif names Times (unless they also say "sans"), the rest
// Helvetica. Case of ASCII letters does not matter.
FontFamily font_family_for(std::string_view name) noexcept;

// The character whose width stands in for `cp` when the font tables have no
// entry for it (accented letters as their base letter, typographic quotes
// as straight ones, ...); 0 when there is none.
char32_t width_fallback_char(char32_t cp) noexcept;

// Advance width in points of UTF-8 `text` set in `font` at `size` points.
// A byte that starts no well-formed character counts as one unknown
// character.
float text_width(StdFont font, std::string_view text, float size) noexcept;

// The same for a single character, in thousandths of the font size.
uint32_t char_width_units(StdFont font, char32_t cp) noexcept;

}  // namespace tavix
