// Helpers of the layout dialogs' starting states: the separator character
// of Convert Text to Table, and the position object the manual hyphenation
// walk hands to the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

// "tab" gives TAB, "comma" ",", "other" the first character of `other`
// ("-" when it is empty); any other separator splits by paragraph only.
std::optional<char32_t> text_separator_char(std::string_view separator, std::string_view other);
// A copy of `position` (an empty object when it is not an object) with
// its "off" set to `offset`.
tavix::JsonValue position_with_offset(const tavix::JsonValue& position, std::uint64_t offset);

}  // namespace tavix::word::ui
