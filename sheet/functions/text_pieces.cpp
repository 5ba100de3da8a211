// Text pieces and character filters.
#include "sheet/functions/text_pieces.h"

#include <cstdint>

namespace tavix {

namespace {

// The well-formed UTF-8 character at s[pos]: its scalar value and byte
// length, or length 0 when the bytes there form none (overlong forms,
// surrogates, values above U+10FFFF and cut sequences included).
struct Decoded {
  char32_t c;
  size_t len;
};

Decoded decode_at(std::string_view s, size_t pos) noexcept {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) return {b0, 1};
  size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return {0, 0};
  }
  if (s.size() - pos < len) return {0, 0};
  for (size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, len};
}

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::vector<std::string> pieces_to_texts(std::vector<TextPiece>&& pieces, bool ignore_empty) {
  std::vector<std::string> texts;
  texts.reserve(pieces.size());
  for (TextPiece& piece : pieces) {
    if (ignore_empty && piece.empty()) continue;
    std::string text;
    text.reserve(piece.size());
    for (char32_t c : piece) append_utf8(text, c);
    texts.push_back(std::move(text));
    TextPiece().swap(piece);  // the list is taken over: release as we go
  }
  std::vector<TextPiece>().swap(pieces);
  return texts;
}

std::string remove_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    Decoded d = decode_at(text, pos);
    if (d.len == 0) {
      out.push_back(text[pos++]);  // a malformed byte is no white space
      continue;
    }
    if (!is_unicode_white_space(d.c)) out.append(text.substr(pos, d.len));
    pos += d.len;
  }
  return out;
}

std::string remove_control_characters(std::string_view text) {
  // A byte below 0x20 is always a whole character in UTF-8 (every byte of a
  // multi-byte sequence is 0x80 or above), so bytes can be filtered directly.
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x20) out.push_back(ch);
  }
  return out;
}

}  // namespace tavix
