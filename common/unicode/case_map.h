// Full case mappings: one character may become several ("ß" upper is
// "SS").
#pragma once

#include <string>
#include <string_view>

namespace tavix {

// `c` upper- or lower-cased, appended to `out` in UTF-8; the character
// itself when the mapping fails.
void append_full_case(std::string& out, char32_t c, bool upper);

// The whole text lower-cased in context (a final sigma becomes "ς") by the
// rules of ICU's default locale; ill-formed bytes read as U+FFFD.
std::string locale_lower(std::string_view text);

}  // namespace tavix
