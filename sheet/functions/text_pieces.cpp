// Text pieces and character filters.
#include "common/text/white_space.h"
#include "sheet/functions/detail/text_pieces.h"

#include <cstdint>

#include "common/text/utf8.h"

namespace tavix {

namespace {

// Pieces hold scalar values; anything else is written as U+FFFD, so the
// texts are always well-formed.
void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = utf8::kReplacement;
  utf8::append(out, c);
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
    const utf8::Decoded d = utf8::decode(text, pos);
    // A malformed byte is no white space: it is kept as it is.
    if (!d.valid || !utf8::is_unicode_space(d.code)) out.append(text.substr(pos, d.length));
    pos += d.length;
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
