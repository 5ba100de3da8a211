/*
 * Classifies characters and builds trimmed, filtered or digit-mapped text. Filters that test
 * Unicode properties walk the text through the UTF-8 decoder, while those that look only for ASCII
 * go byte by byte, since bytes of longer characters never equal ASCII ones. Trims return slices of
 * the caller's text, which must outlive them; the other text functions build new strings or append
 * to one.
 */
#include "word/doc/text_filters.h"

#include <unicode/uchar.h>

#include "common/text/utf8.h"
#include "common/text/white_space.h"
#include "word/doc/symbol_fonts.h"

namespace tavix::word {
namespace {

// Calls f(code, valid, start, length) for each character.
template <class F>
void for_each_char(std::string_view s, F&& f) {
  // Broken bytes are reported too, with `valid` false, and each callback decides whether to keep
  // them. Progress relies on the decoder giving a length of at least one.
  for (std::size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decode(s, i);
    f(d.code, d.valid, i, static_cast<std::size_t>(d.length));
    i += d.length;
  }
}

// The start of the character that ends at `end` (> 0): the decoder's own
// view, so a broken sequence counts byte by byte as it does forwards.
std::size_t char_start_before(std::string_view s, std::size_t end) {
  // Tries two to four bytes and wants a character ending exactly at `end`. In "ab" with `end` 2,
  // decoding at 0 gives length 1, which falls short, so the last byte stands alone.
  for (std::size_t back = 2; back <= 4 && back <= end; ++back) {
    const std::size_t start = end - back;
    const utf8::Decoded d = utf8::decode(s, start);
    if (d.valid && start + d.length == end) return start;
  }
  return end - 1;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The slice shrinks from each requested side until a character that `drop` refuses. A broken byte
// also stops it, so nothing behind such a byte is trimmed.
template <class Pred>
std::string_view trim_if(std::string_view s, Pred drop, bool front, bool back) {
  std::size_t begin = 0, end = s.size();
  if (front) {
    while (begin < end) {
      const utf8::Decoded d = utf8::decode(s, begin);
      if (!d.valid || !drop(d.code)) break;
      begin += d.length;
    }
    // Nothing left: the empty slice at the start, not at the end.
    if (begin == end) return s.substr(0, 0);
  }
  if (back) {
    while (end > begin) {
      const std::size_t start = char_start_before(s, end);
      // The backward search knows nothing of the front trim, so it must not reach past `begin`.
      if (start < begin) break;
      const utf8::Decoded d = utf8::decode(s, start);
      if (!d.valid || start + d.length != end || !drop(d.code)) break;
      end = start;
    }
  }
  return s.substr(begin, end - begin);
}

// `keep` is asked only about valid characters; broken bytes are copied without asking.
template <class Keep>
std::string filter(std::string_view s, Keep keep) {
  std::string out;
  out.reserve(s.size());
  for_each_char(s, [&](char32_t c, bool valid, std::size_t at, std::size_t len) {
    if (!valid || keep(c)) out.append(s.substr(at, len));
  });
  return out;
}

}  // namespace

bool is_white_space(char32_t c) { return utf8::is_unicode_space(c); }

// ASCII is settled without ICU. The category test is needed because digits are not alphabetic:
// U+00BD passes as an "other number".
bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto ch = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(ch, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(ch);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_currency_sign(char32_t c) {
  switch (c) {
    case 0x0024: case 0x00A2: case 0x00A3: case 0x00A5: case 0x0E3F: case 0x20A9:
    case 0x20AA: case 0x20AB: case 0x20AC: case 0x20B1: case 0x20B4: case 0x20B8:
    case 0x20B9: case 0x20BA: case 0x20BC: case 0x20BD: case 0x20BE:
      return true;
    default:
      return false;
  }
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The two flags choose the front and the back.
std::string_view trim_whitespace(std::string_view text) { return trim_if(text, is_white_space, true, true); }
std::string_view trim_start_whitespace(std::string_view text) { return trim_if(text, is_white_space, true, false); }
std::string_view trim_end_whitespace(std::string_view text) { return trim_if(text, is_white_space, false, true); }

std::string_view trim_blanks_and_currency(std::string_view text) {
  return trim_if(text, [](char32_t c) { return is_white_space(c) || is_currency_sign(c); }, true, true);
}

std::string strip_object_markers(std::string_view text) {
  return filter(text, [](char32_t c) { return c != 0xFFFC; });
}

// `limit` counts decoded characters, not bytes, so none is cut in half. A broken piece counts as
// one step and is copied. With limit 3, "a", tab, "bc" gives "a b".
std::string replace_control_chars(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size() && n < limit; ++n) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.valid && is_control(d.code)) {
      out.push_back(' ');
    } else {
      out.append(text.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

// Only codes up to U+0020 and U+007F go, so U+00A0 and the controls from U+0080 stay.
std::string strip_spaces_and_controls(std::string_view text) {
  return filter(text, [](char32_t c) { return c > 0x20 && c != 0x7F; });
}

std::string strip_spaces_and_separators(std::string_view text) {
  return filter(text, [](char32_t c) { return !is_white_space(c) && c != '-' && c != '_'; });
}

// Does not go through `filter`, which would keep broken bytes; here they are dropped.
std::string keep_alphanumerics(std::string_view text) {
  std::string out;
  for_each_char(text, [&](char32_t c, bool valid, std::size_t at, std::size_t len) {
    if (valid && is_alphanumeric(c)) out.append(text.substr(at, len));
  });
  return out;
}

// '7' becomes U+FF17. Each digit grows from one byte to three, so the reserved size is only a
// starting point.
std::string to_fullwidth_digits(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      utf8::append(out, 0xFF10 + static_cast<char32_t>(ch - '0'));
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// Anything but a digit is dropped: "-12" gives table[1] and table[2].
std::string map_decimal_digits(std::string_view digits, std::span<const char32_t, 10> table) {
  std::string out;
  out.reserve(digits.size());
  for (char ch : digits) {
    if (ch >= '0' && ch <= '9') utf8::append(out, table[static_cast<std::size_t>(ch - '0')]);
  }
  return out;
}

// Drops nothing, so each input byte yields one character. In "1.5" the point sorts below '0',
// giving table[1], table[0], table[5].
std::string map_digits_through_table(std::string_view digits, std::span<const char32_t, 10> table) {
  std::string out;
  out.reserve(digits.size());
  for (char ch : digits) {
    if (ch < '0') {
      utf8::append(out, table[0]);
    } else if (ch > '9') {
      out.push_back('?');
    } else {
      utf8::append(out, table[static_cast<std::size_t>(ch - '0')]);
    }
  }
  return out;
}

void push_repeated_char(std::string& out, std::size_t n, std::optional<char32_t> c) {
  if (!c) return;
  for (std::size_t i = 0; i < n; ++i) utf8::append(out, *c);
}

std::string remove_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch != ' ') out.push_back(ch);
  }
  return out;
}

std::string replace_all_with_char(std::string_view text, std::string_view pattern, char32_t c) {
  // An empty pattern would match at `pos` without moving it, and the loop would never end.
  if (pattern.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(pattern, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    utf8::append(out, c);
    // The search resumes behind the match in the source text, so an inserted `c` is never matched
    // again: "aaa" with pattern "aa" gives `c` and "a".
    pos = hit + pattern.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Letters outside ASCII must match byte for byte, so their upper and lower case differ.
bool eq_ignore_ascii_case_long(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string symbol_font_to_unicode(std::string_view text, std::string_view font) {
  // The arguments change places: the font comes first in this call.
  return symbol_font_text(font, text);
}

}  // namespace tavix::word
