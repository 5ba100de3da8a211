// UTF-8 decoding and encoding, one character at a time: the one routine of
// both engines and of the layers below them (no library decodes by hand).
//
// Well-formed means the shortest form of a Unicode scalar value: overlong
// forms, surrogates (U+D800..U+DFFF), values above U+10FFFF and sequences
// cut short are not. What a byte that starts no well-formed character
// stands for is each caller's own rule (U+FFFD, the byte passed through, a
// code above the Unicode range that sorts after every character), so the
// decoder only reports it: such a byte is one byte long and not well-formed.
// The next character then starts at the very next byte, so a broken
// sequence never swallows the bytes after it.
//
// Comparisons, criteria matching and the formula tokenizer decode on their
// hot paths: everything here is inline, allocates nothing (but `append`,
// which grows its string) and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The length is 32 bits wide on purpose: with an 8-byte result g++ keeps the
// inlined result packed in one register and masks its fields apart in the
// callers' loops.
struct Decoded {
  char32_t code;    // the scalar value; the byte itself when not well-formed
  uint32_t length;  // bytes taken, 1 to 4; 1 when not well-formed
  bool valid;       // a well-formed character
};

// The character that starts at s[pos]. Requires pos < s.size().
constexpr Decoded decode(std::string_view s, std::size_t pos) noexcept {
  const auto byte = [&](std::size_t k) -> char32_t { return static_cast<unsigned char>(s[pos + k]); };
  const char32_t b0 = byte(0);
  if (b0 < 0x80) return {b0, 1, true};
  const std::size_t left = s.size() - pos;
  const auto cont = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
  // The second byte's range excludes overlong forms after E0 and F0,
  // surrogates after ED and values past U+10FFFF after F4; every later byte
  // is any continuation byte. C0, C1 and F5..FF start nothing.
  if (b0 < 0xC2) return {b0, 1, false};
  if (b0 < 0xE0) {
    if (left < 2 || !cont(1)) return {b0, 1, false};
    return {((b0 & 0x1F) << 6) | (byte(1) & 0x3F), 2, true};
  }
  if (b0 < 0xF0) {
    if (left < 3) return {b0, 1, false};
    const char32_t b1 = byte(1);
    if (b1 < (b0 == 0xE0 ? 0xA0u : 0x80u) || b1 > (b0 == 0xED ? 0x9Fu : 0xBFu) || !cont(2)) return {b0, 1, false};
    return {((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (byte(2) & 0x3F), 3, true};
  }
  if (b0 < 0xF5) {
    if (left < 4) return {b0, 1, false};
    const char32_t b1 = byte(1);
    if (b1 < (b0 == 0xF0 ? 0x90u : 0x80u) || b1 > (b0 == 0xF4 ? 0x8Fu : 0xBFu) || !cont(2) || !cont(3)) {
      return {b0, 1, false};
    }
    return {((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F), 4, true};
  }
  return {b0, 1, false};
}

// Writes the bytes of `c` to `out` and returns how many (1 to 4). Codes are
// written by the plain bit pattern: a surrogate comes out as its three
// bytes, and codes past U+10FFFF up to 0x1FFFFF in the four-byte pattern,
// so that codes a caller gives to invalid bytes above the Unicode range keep
// byte order equal to code order. A caller that must write well-formed text
// replaces those codes first.
constexpr std::size_t encode(char32_t c, char (&out)[4]) noexcept {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The character at s[pos] (pos < s.size()) by the rule most readers of text
// follow: a byte that starts no well-formed character reads as U+FFFD, one
// byte long (`valid` still tells the two apart).
constexpr Decoded decode_or_replacement(std::string_view s, std::size_t pos) noexcept {
  Decoded d = decode(s, pos);
  if (!d.valid) d.code = kReplacement;
  return d;
}

// The character at s[i] (i < s.size()) as `decode_or_replacement` reads
// it; advances i past it.
constexpr char32_t next_or_replacement(std::string_view s, std::size_t& i) noexcept {
  const Decoded d = decode_or_replacement(s, i);
  i += d.length;
  return d.code;
}

// A continuation byte (10xxxxxx) is never the first byte of a character:
// an offset whose byte is not one starts a character or a stray byte.
constexpr bool is_continuation(char byte) noexcept { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether offset `pos` of `s` falls between two characters: its end, or a
// byte that is no continuation byte.
constexpr bool is_boundary(std::string_view s, std::size_t pos) noexcept {
  return pos >= s.size() ? pos == s.size() : !is_continuation(s[pos]);
}

// Appends the bytes of `c` as `encode` writes them.
inline void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char bytes[4];
  out.append(bytes, encode(c, bytes));
}

// True when the whole text is well-formed UTF-8 (the empty text is).
constexpr bool is_well_formed(std::string_view s) noexcept {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

// Number of characters, each byte that starts no well-formed character
// counting as one.
constexpr std::size_t count(std::string_view s) noexcept {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += decode(s, i).length) ++n;
  return n;
}

// The text with every byte that starts no well-formed character replaced by
// U+FFFD; well-formed text comes back unchanged.
inline std::string replace_invalid(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    if (d.valid) out.append(s.substr(i, d.length));
    else append(out, kReplacement);
    i += d.length;
  }
  return out;
}

}  // namespace tavix::utf8
