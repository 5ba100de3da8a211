/*
 * Text helpers for pivot sources. A word counts as a plain source name only when its first
 * character can start a name, no character falls outside the word set, and the whole does not
 * parse as a cell reference. The functions keep no state between calls.
 */
#include "sheet/xlsx/pivot/pivot_refs.h"

#include <unicode/uchar.h>

#include "common/text/utf8.h"
#include "sheet/formula/tokenizer.h"
#include "sheet/model/sheet.h"

namespace tavix {

std::string strip_dollar_signs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t start = 0;;) {
    const std::size_t sign = text.find('$', start);
    // When no further "$" is found, the rest of the text is appended before the return, so a text
    // without the sign comes back unchanged.
    out.append(text.substr(start, sign == std::string_view::npos ? std::string_view::npos : sign - start));
    if (sign == std::string_view::npos) return out;
    start = sign + 1;
  }
}

std::optional<RangeRef> parse_owned_range_ref(std::string&& text) {
  const std::string owned = std::move(text);
  return parse_range_ref(owned);
}

bool contains_non_word_char(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    i += d.length;
    if (d.code == '.' || d.code == '_') continue;
    // A byte that starts no character is no letter.
    if (!d.valid || !is_unicode_alphanumeric(d.code)) return true;
  }
  return false;
}

bool starts_like_name(std::string_view text) {
  if (text.empty()) return false;
  const utf8::Decoded d = utf8::decode(text, 0);
  if (!d.valid) return false;
  const char32_t c = d.code;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return true;
  // Digits and "." fail here, though contains_non_word_char accepts both further into a word.
  return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_plain_source_name(std::string_view text) {
  return starts_like_name(text) && !contains_non_word_char(text) && !parse_cell_ref(text);
}

bool cell_has_value(const Sheet& sheet, uint32_t row, uint32_t col) { return !sheet.value_at(row, col).is_empty(); }

}  // namespace tavix
