// Small helpers that the pivot-table readers and writers share: references
// written with or without "$", the word characters of names a source may be
// given by, and whether a source cell holds anything.
#pragma once

#include "sheet/core/ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

class Sheet;

// `text` without any "$" ("$A$1:$C$9" -> "A1:C9").
std::string strip_dollar_signs(std::string_view text);

// parse_range_ref over a text the caller gives up.
std::optional<RangeRef> parse_owned_range_ref(std::string&& text);

// True when some character is neither a Unicode letter or number nor "."
// or "_" (false for the empty text).
bool contains_non_word_char(std::string_view text);

// False for the empty text; else true when the first character is an ASCII
// letter, "_", or a Unicode alphabetic character from U+00AA on.
bool starts_like_name(std::string_view text);

// A name a pivot cache may refer to its source by: a word that starts like
// a name and does not read as a cell reference ("Sales", not "AB12").
bool is_plain_source_name(std::string_view text);

// True when the cell shows a value (stored, or spilled by a dynamic array).
bool cell_has_value(const Sheet& sheet, uint32_t row, uint32_t col);

}  // namespace tavix
