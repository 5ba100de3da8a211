/*
 * Decodes and encodes UTF-8, classifies characters, maps case and splits text for the spelling
 * checks. The decoding loops rest on next, which moves the caller's offset past the character it
 * returns. Character tests settle ASCII by comparison and ask ICU about the rest, while lower and
 * upper take the ICU route for the whole string as soon as one byte is outside ASCII. No state is
 * kept between calls.
 */
#include "word/proof/detail/text.h"

#include "common/text/ascii.h"
#include "common/text/utf8.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

namespace tavix::word::proof::text {

char32_t next(std::string_view s, std::size_t& i) { return utf8::next_or_replacement(s, i); }

void append(std::string& out, char32_t c) { utf8::append(out, c); }

std::vector<char32_t> decode(std::string_view s) {
  std::vector<char32_t> out;
  // A character takes at least one byte, so the byte count is enough room for the result.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(next(s, i));
  return out;
}

std::string encode(const std::vector<char32_t>& cs) {
  std::string out;
  out.reserve(cs.size());
  for (char32_t c : cs) append(out, c);
  return out;
}

std::size_t count(std::string_view s) { return utf8::count(s); }

bool valid_utf8(std::string_view s) { return utf8::is_well_formed(s); }

bool boundary(std::string_view s, std::size_t i) {
  // Offsets past the end are refused first, and the end itself is accepted without reading s[i].
  // In a text holding only the two-byte "é", 0 and 2 are boundaries and 1 is not.
  if (i > s.size()) return false;
  return i == s.size() || !utf8::is_continuation(s[i]);
}

std::string lossy(std::string_view s) { return utf8::replace_invalid(s); }

bool is_alpha(char32_t c) {
  // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 0x61, while '@' (0x40)
  // becomes 0x60 and stays just below 'a'.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}
bool is_lower(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE);
}
bool is_upper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE);
}
bool is_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 9 && c <= 13);
  return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}
bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  // The general category decides, so "½" and "Ⅷ" count as numeric as well as decimal digits.
  const auto t = u_charType(UChar32(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}
bool is_alnum(char32_t c) { return is_alpha(c) || is_numeric(c); }

bool is_letter(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  // U+00AA is the first alphabetic character above ASCII, so the characters before it need no ICU
  // lookup.
  return c >= 0xAA && is_alpha(c);
}
bool is_capital(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return c >= 0xC0 && is_upper(c);
}
bool is_small(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return c >= 0xAA && is_lower(c);
}

namespace {
std::u32string to_u32(const icu::UnicodeString& u) {
  std::u32string out;
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    out += char32_t(c);
    // A character outside the BMP fills two UTF-16 units; stepping by one would read its second
    // half as another character.
    i += U16_LENGTH(c);
  }
  return out;
}
}  // namespace

std::u32string lower_char(char32_t c) {
  if (c < 0x80) return std::u32string(1, (c >= 'A' && c <= 'Z') ? c + 32 : c);
  icu::UnicodeString u{UChar32(c)};
  // The root locale keeps the result independent of the system's language, such as Turkish rules
  // for "I". The mapping can lengthen: "İ" gives "i" and a combining dot.
  u.toLower(icu::Locale::getRoot());
  return to_u32(u);
}
std::u32string upper_char(char32_t c) {
  if (c < 0x80) return std::u32string(1, (c >= 'a' && c <= 'z') ? c - 32 : c);
  icu::UnicodeString u{UChar32(c)};
  u.toUpper(icu::Locale::getRoot());
  return to_u32(u);
}
char32_t lower_first(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  const auto m = lower_char(c);
  // Only the first character is kept, so "İ" gives a plain "i".
  return m.empty() ? c : m[0];
}

namespace {
bool ascii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}
std::string icu_map(std::string_view s, bool to_lower) {
  // Whole-string mapping keeps context-sensitive rules (final sigma).
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
  if (to_lower) u.toLower(icu::Locale::getRoot());
  else u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}
}  // namespace

std::string lower(std::string_view s) {
  if (ascii(s)) return ascii_lower(s);
  // Invalid bytes become U+FFFD before ICU sees them. The result may differ in length from s, so
  // byte offsets into one don't fit the other.
  return icu_map(lossy(s), true);
}
std::string upper(std::string_view s) {
  if (ascii(s)) {
    std::string out(s);
    for (char& ch : out)
      if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    return out;
  }
  return icu_map(lossy(s), false);
}

std::string trim_space(std::string_view s) {
  return std::string(trim_edges(s, [](char32_t c) { return !is_space(c); }));
}

bool ascii_iequal(std::string_view a, std::string_view b) { return ascii::iequal(a, b); }

bool in_word_list(std::string_view list, std::string_view word) {
  std::size_t at = 0;
  // Whole pieces are compared, so "art" isn't found in "part cart". An empty word matches where
  // the list starts with a space or has two in a row.
  while (at < list.size()) {
    std::size_t sp = list.find(' ', at);
    if (sp == std::string_view::npos) sp = list.size();
    if (list.substr(at, sp - at) == word) return true;
    at = sp + 1;
  }
  return false;
}

std::string straight_apostrophes(std::string text) {
  for (std::size_t at; (at = text.find("\xE2\x80\x99")) != std::string::npos;) text.replace(at, 3, "'");
  return text;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
  return out;
}

std::vector<std::string> data_lines(std::string_view t) {
  std::vector<std::string> out;
  for (std::string_view raw : text_lines(t)) {
    // Trimming comes before the '#' test, so indented comments are dropped too; a '#' after other
    // text stays in the line.
    std::string line = trim_space(raw);
    if (!line.empty() && !line.starts_with('#')) out.push_back(std::move(line));
  }
  return out;
}

std::vector<std::string_view> space_fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0, start = std::string_view::npos;
  while (i < line.size()) {
    // next moves i past the character, so its start is saved: a field must end before the space.
    // In "ab  c" the space at 2 closes "ab", the one at 3 finds no open field, and "c" is added
    // after the loop. The views point into line and must not outlive its text.
    const std::size_t at = i;
    if (is_space(next(line, i))) {
      if (start != std::string_view::npos) out.push_back(line.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) out.push_back(line.substr(start));
  return out;
}

}  // namespace tavix::word::proof::text
