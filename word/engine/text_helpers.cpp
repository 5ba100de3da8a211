/*
 * Walks UTF-8 text by byte offset and builds the engine's small text tools on that. utf8_at
 * decodes forward and utf8_prev steps back; word lookup, trimming, prefixes and previews are loops
 * over these two. Two parsers turn typed hex or decimal digits into a code point and return
 * nullopt for values they refuse. The one piece of state kept here is the system locale tag, read
 * and written under a mutex. Functions that return a string_view point into the caller's text,
 * which must outlive the result.
 */
#include "word/engine/text_helpers.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <mutex>

#include "common/text/utf8.h"
#include "common/text/white_space.h"
#include "common/unicode/case_map.h"
#include "word/doc/code_pages.h"
#include "word/doc/text_boundaries.h"
#include "common/text/split.h"

namespace tavix::word {

// At or past the end this gives {0, 0}. A loop that adds the length to its offset must test the
// offset or the zero length, or it would never finish.
std::pair<char32_t, std::size_t> utf8_at(std::string_view s, std::size_t off) {
  if (off >= s.size()) return {0, 0};
  const utf8::Decoded d = utf8::decode_or_replacement(s, off);
  return {d.code, d.length};
}

// Goes back at least one byte and at most four, the longest UTF-8 sequence, so a run of stray
// continuation bytes can't pull it far. For a two-byte character ending at offset 2 it moves from
// 1 to 0.
std::size_t utf8_prev(std::string_view s, std::size_t off) {
  if (off == 0) return 0;
  if (off > s.size()) off = s.size();
  std::size_t i = off - 1;
  while (i > 0 && off - i < 4 && utf8::is_continuation(s[i])) --i;
  return i;
}

bool utf8_boundary(std::string_view s, std::size_t off) {
  if (off == 0 || off == s.size()) return true;
  if (off > s.size()) return false;
  return !utf8::is_continuation(s[off]);
}

// Counts the bytes that are not continuation bytes, one for each character in well-formed text,
// without decoding.
std::size_t utf8_count(std::string_view s) {
  std::size_t n = 0;
  for (char ch : s) n += !utf8::is_continuation(ch);
  return n;
}

void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

// n counts characters, not bytes, so the cut never splits one. A text shorter than n comes back
// whole.
std::string_view utf8_prefix(std::string_view s, std::size_t n) {
  std::size_t off = 0;
  while (n > 0 && off < s.size()) {
    off += utf8_at(s, off).second;
    --n;
  }
  return s.substr(0, off);
}

namespace {

// U+2019 is the typographic apostrophe; with it and the hyphen, contractions and compounds stay
// one word.
bool joins_typed_word(char32_t c) { return c == 0x2019 || c == U'-' || is_word_char(c); }

bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
  // U+00AA is the first alphabetic character above ASCII and U+00B2 the first with a numeric type,
  // so lower values skip the ICU lookups.
  if (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  if (c >= 0xB2) {
    const auto t = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE);
    return t != U_NT_NONE;
  }
  return false;
}

}  // namespace

// Finds the word that touches p from the left and extends it to the right as well. In "foo-bar"
// with p = 4 the result is {0, 7}.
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
  // Only the part before p must hold a letter or digit. In "-bar" with p = 1 that part is just the
  // hyphen, so there is no word.
  for (std::size_t i = start; i < p && !letter;) {
    auto [c, len] = utf8_at(text, i);
    letter = is_letter_or_digit(c);
    i += len;
  }
  if (!letter) return std::nullopt;
  return std::pair{start, end};
}

bool is_unicode_space(char32_t c) { return utf8::is_unicode_space(c); }

std::string_view trim_unicode_space(std::string_view t) {
  while (!t.empty() && is_unicode_space(utf8_at(t, 0).first)) t.remove_prefix(utf8_at(t, 0).second);
  while (!t.empty()) {
    const std::size_t q = utf8_prev(t, t.size());
    if (!is_unicode_space(utf8_at(t, q).first)) break;
    t = t.substr(0, q);
  }
  return t;
}

std::optional<char32_t> parse_hex_code_point(std::string_view text) {
  // Six hex digits cover every code point and keep v far from overflowing.
  if (text.empty() || text.size() > 6) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  // Refuses control characters, surrogates, values above the last code point and U+FFFC, the
  // object replacement character.
  if (v < 0x20 || (v >= 0x7F && v <= 0x9F) || v == 0xFFFC || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) {
    return std::nullopt;
  }
  return static_cast<char32_t>(v);
}

// Below 256 a leading zero selects the ANSI page, so "0200" and "200" decode byte 200 through
// different pages. From 256 up the number is the code point itself.
std::optional<char32_t> char_from_keypad_code(std::string_view code, std::uint16_t ansi_page, std::uint16_t oem_page) {
  if (code.empty() || code.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const bool leading_zero = code[0] == '0';
  // For a code of zeros only, find_first_not_of gives npos; the min turns that into an empty view,
  // which is refused next.
  std::string_view digits = code.substr(std::min(code.find_first_not_of('0'), code.size()));
  if (digits.empty() || digits.size() > 7) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : digits) n = n * 10 + static_cast<std::uint32_t>(c - '0');
  char32_t c;
  if (n < 256) {
    // The graphic symbols that the DOS pages show for the control codes.
    static constexpr char32_t kOemGraphics[32] = {
        0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    if (leading_zero) c = decode_codepage_byte(ansi_page, static_cast<std::uint8_t>(n));
    else if (n >= 1 && n < 32) c = kOemGraphics[n];
    else if (n == 127) c = 0x2302;
    else c = decode_codepage_byte_dos(oem_page, static_cast<std::uint8_t>(n));
    if (c < 0x20) return std::nullopt;
  } else {
    if ((n >= 0xD800 && n <= 0xDFFF) || n > 0x10FFFF) return std::nullopt;
    c = static_cast<char32_t>(n);
  }
  // Covers both branches: 65533 typed directly is refused, just like a page byte that decodes to
  // U+FFFD.
  if (c == 0xFFFC || c == 0xFFFD || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
  return c;
}

namespace {
std::mutex g_locale_mutex;
std::optional<std::string> g_locale;
}  // namespace

void set_system_locale(std::optional<std::string> tag) {
  std::lock_guard lock(g_locale_mutex);
  g_locale = std::move(tag);
}

// Returns a copy made under the lock, so a later set_system_locale can't change what the caller
// holds.
std::optional<std::string> system_locale() {
  std::lock_guard lock(g_locale_mutex);
  return g_locale;
}

// Returns a string because full case mapping can turn one character into several, as ß becomes SS.
std::string full_case_map(char32_t c, bool upper) {
  std::string out;
  append_full_case(out, c, upper);
  return out;
}

std::vector<std::string_view> split_at(std::string_view text, char separator) {
  return tavix::split_at(text, separator);
}

std::string joined(std::span<const std::string_view> items, std::string_view separator) {
  std::string out;
  for (std::string_view item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

// Maps each character without its neighbours, so rules that depend on position, such as the Greek
// final sigma, don't apply.
std::string lower_case_by_character(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, n] = utf8_at(text, i);
    if (n == 0) break;
    out += full_case_map(c, false);
    i += n;
  }
  return out;
}

std::string words_joined_by_underscores(std::string_view text) {
  std::string out;
  utf8::for_each_token(text, [&out](std::string_view word) {
    if (!out.empty()) out += '_';
    out += word;
    return true;
  });
  return out;
}

}  // namespace tavix::word

namespace tavix::word {

// Turns each run of spaces and U+FFFC into a single space and drops such runs at both ends.
std::string clipboard_item_preview(std::string_view text) {
  constexpr std::size_t kLimit = 120;
  std::string out;
  std::size_t count = 0;
  bool in_word = false, pending_space = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, len] = utf8_at(text, i);
    const std::size_t step = std::max<std::size_t>(len, 1);
    if (is_unicode_space(c) || c == 0xFFFC) {
      in_word = false;
      i += step;
      continue;
    }
    if (!in_word) {
      in_word = true;
      // The space is written only when the next word starts, so trailing blanks leave nothing
      // behind.
      pending_space = !out.empty();
      if (pending_space) {
        out.push_back(' ');
        ++count;
      }
    }
    // Tested before appending: 120 letters pass unchanged, while the 121st is replaced by an
    // ellipsis.
    if (++count > kLimit) return out + "\u2026";
    out.append(text.substr(i, step));
    i += step;
  }
  return out;
}

}  // namespace tavix::word
