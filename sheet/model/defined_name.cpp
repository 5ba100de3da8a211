/*
 * Tests a candidate name in three steps: its byte length, each code point, then whether the whole
 * text reads as a cell reference.
 */
#include "sheet/model/defined_name.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "sheet/core/ref.h"

namespace tavix {
namespace {

constexpr std::size_t kMaxNameBytes = 255;

bool is_alphabetic(UChar32 c) noexcept { return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) != 0; }
bool is_numeric(UChar32 c) noexcept { return u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE; }
bool ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// "R", "r12", "C", "c7", "RC", "R1C1": forms that read as R1C1 references.
bool reads_as_r1c1(std::string_view text) noexcept {
  std::size_t pos = 0;
  if (!text.empty() && (text[0] == 'R' || text[0] == 'r')) {
    // Digits are optional: "R1C1" stops at its "C" with pos 2, while "Rate" stops at "a" and falls
    // through to false.
    pos = 1;
    while (pos < text.size() && ascii_digit(text[pos])) ++pos;
    if (pos == text.size()) return true;
  }
  if (pos < text.size() && (text[pos] == 'C' || text[pos] == 'c')) {
    // all_of is true for an empty range, so a bare "C" or "RC" counts as a reference.
    return std::all_of(text.begin() + std::ptrdiff_t(pos) + 1, text.end(), ascii_digit);
  }
  return false;
}

}  // namespace

bool is_valid_defined_name(std::string_view text) {
  if (text.empty() || text.size() > kMaxNameBytes) return false;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    // Must be read before U8_NEXT, which moves i past the whole code point.
    const bool first = i == 0;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    // U8_NEXT sets a negative value for ill-formed UTF-8.
    if (c < 0) return false;
    const bool ok = first ? is_alphabetic(c) || c == '_' || c == '\\'
                          : is_alphabetic(c) || is_numeric(c) || c == '.' || c == '?' || c == '\\' || c == '_';
    if (!ok) return false;
  }
  return !parse_cell_ref(text) && !reads_as_r1c1(text);
}

}  // namespace tavix
