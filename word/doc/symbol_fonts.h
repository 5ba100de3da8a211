// The classic symbol fonts (Symbol, Wingdings, Wingdings 2, Wingdings 3,
// Webdings) store characters as code positions of the font, not as the
// Unicode characters they show: a Symbol "a" is an alpha. Their characters
// also arrive as private-use code points U+F020..U+F0FF standing for the
// positions 0x20..0xFF. These tables turn both into the Unicode characters
// with the same picture, so text can be shaped with ordinary fonts,
// searched and exported.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::word {

// Code points for the positions 0x20..0xFF; 0 where the font has no mapping.
using SymbolFontTable = std::array<std::uint32_t, 224>;

// The table of a family (trimmed of white space, ASCII case ignored, whole
// name): "Symbol" and "Symbol (PCL6)", "Wingdings", "Wingdings 2",
// "Wingdings 3", "Webdings". None for every other family.
const SymbolFontTable* symbol_font_table(std::string_view family);

bool is_symbol_font(std::string_view family);

// The Unicode character for `c` written in the family: U+F020..U+F0FF and
// U+0020..U+00FF (not the soft hyphen) map through the table; none when the
// family has no table, the position is unmapped or `c` lies elsewhere.
std::optional<char32_t> symbol_font_char(std::string_view family, char32_t c);

// The text converted character by character, unmapped characters kept; an
// unchanged copy for a family that is not a symbol font.
std::string symbol_font_text(std::string_view family, std::string_view text);

}  // namespace tavix::word
