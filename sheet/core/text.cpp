// Unicode white space and ASCII case helpers.
//
// The White_Space property has a fixed, short list of code points outside
// ASCII, so they are matched here by their UTF-8 bytes: no decoding is needed,
// a malformed sequence is simply not white space, and trimming never reads
// past the text.
#include "sheet/core/text.h"

#include <cstddef>

namespace tavix {

namespace {

// UTF-8 encodings of the White_Space code points above U+007F.
constexpr std::string_view kWideSpaces[] = {
    "\xC2\x85",      // U+0085 NEXT LINE
    "\xC2\xA0",      // U+00A0 NO-BREAK SPACE
    "\xE1\x9A\x80",  // U+1680 OGHAM SPACE MARK
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
    "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",  // U+2000..U+200A
    "\xE2\x80\xA8",  // U+2028 LINE SEPARATOR
    "\xE2\x80\xA9",  // U+2029 PARAGRAPH SEPARATOR
    "\xE2\x80\xAF",  // U+202F NARROW NO-BREAK SPACE
    "\xE2\x81\x9F",  // U+205F MEDIUM MATHEMATICAL SPACE
    "\xE3\x80\x80",  // U+3000 IDEOGRAPHIC SPACE
};

constexpr bool is_ascii_space(unsigned char c) noexcept {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

}  // namespace

size_t white_space_length_at(std::string_view s, size_t pos) noexcept {
  if (pos >= s.size()) return 0;
  auto c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) return is_ascii_space(c) ? 1 : 0;
  if (c != 0xC2 && c != 0xE1 && c != 0xE2 && c != 0xE3) return 0;
  std::string_view rest = s.substr(pos);
  for (std::string_view w : kWideSpaces)
    if (rest.starts_with(w)) return w.size();
  return 0;
}

size_t white_space_length_before(std::string_view s, size_t end) noexcept {
  if (end == 0 || end > s.size()) return 0;
  auto c = static_cast<unsigned char>(s[end - 1]);
  if (c < 0x80) return is_ascii_space(c) ? 1 : 0;
  std::string_view head = s.substr(0, end);
  for (std::string_view w : kWideSpaces)
    if (head.ends_with(w)) return w.size();
  return 0;
}

std::string_view trim_unicode_start(std::string_view s) noexcept {
  size_t i = 0;
  while (size_t n = white_space_length_at(s, i)) i += n;
  return s.substr(i);
}

std::string_view trim_unicode_end(std::string_view s) noexcept {
  size_t end = s.size();
  while (size_t n = white_space_length_before(s, end)) end -= n;
  return s.substr(0, end);
}

std::string_view trim_unicode(std::string_view s) noexcept {
  return trim_unicode_end(trim_unicode_start(s));
}

bool equals_ascii_caseless(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  return true;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower_char(c);
  return out;
}

std::string undouble_apostrophes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') ++i;
  }
  return out;
}

}  // namespace tavix
