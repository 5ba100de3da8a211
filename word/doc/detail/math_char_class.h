// Unicode character classes the equation formats ask about.
#pragma once

#include <unicode/uchar.h>

namespace tavix::word::detail {

// A-Z or a-z.
inline bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

// The Unicode property Alphabetic.
inline bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }

// A numeric general category: Nd, Nl or No.
inline bool is_numeric(char32_t c) {
  auto t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

}  // namespace tavix::word::detail
