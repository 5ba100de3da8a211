#include "word/engine/text_helpers.h"

#include "common/text/utf8.h"

#include <unicode/uchar.h>

#include "word/doc/text_boundaries.h"

namespace tavix::word {

std::pair<char32_t, std::size_t> utf8_at(std::string_view s, std::size_t off) {
  if (off >= s.size()) return {0, 0};
  const auto b0 = static_cast<unsigned char>(s[off]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  if (len == 1 || off + len > s.size()) return {0xFFFD, 1};
  char32_t c = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[off + i]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (b & 0x3F);
  }
  return {c, len};
}

std::size_t utf8_prev(std::string_view s, std::size_t off) {
  if (off == 0) return 0;
  if (off > s.size()) off = s.size();
  std::size_t i = off - 1;
  while (i > 0 && off - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

bool utf8_boundary(std::string_view s, std::size_t off) {
  if (off == 0 || off == s.size()) return true;
  if (off > s.size()) return false;
  return (static_cast<unsigned char>(s[off]) & 0xC0) != 0x80;
}

std::size_t utf8_count(std::string_view s) {
  std::size_t n = 0;
  for (char ch : s) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

std::string_view utf8_prefix(std::string_view s, std::size_t n) {
  std::size_t off = 0;
  while (n > 0 && off < s.size()) {
    off += utf8_at(s, off).second;
    --n;
  }
  return s.substr(0, off);
}

namespace {

bool joins_typed_word(char32_t c) { return c == 0x2019 || c == U'-' || is_word_char(c); }

bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
  if (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  if (c >= 0xB2) {
    const auto t = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE);
    return t != U_NT_NONE;
  }
  return false;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> word_before_offset(std::string_view text, std::size_t p) {
  if (p == 0 || p > text.size() || !utf8_boundary(text, p)) return std::nullopt;
  if (!joins_typed_word(utf8_at(text, utf8_prev(text, p)).first)) return std::nullopt;
  std::size_t start = p;
  while (start > 0) {
    const std::size_t q = utf8_prev(text, start);
    if (!joins_typed_word(utf8_at(text, q).first)) break;
    start = q;
  }
  std::size_t end = p;
  while (end < text.size()) {
    auto [c, len] = utf8_at(text, end);
    if (!joins_typed_word(c)) break;
    end += len;
  }
  bool letter = false;
  for (std::size_t i = start; i < p && !letter;) {
    auto [c, len] = utf8_at(text, i);
    letter = is_letter_or_digit(c);
    i += len;
  }
  if (!letter) return std::nullopt;
  return std::pair{start, end};
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace tavix::word
