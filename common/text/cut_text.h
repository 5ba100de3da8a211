// A text shortened for a label or a cell of a preview: its first
// characters and "…".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text/utf8.h"

namespace tavix {

// The first `limit` characters of `text` and "…" when it has more, else the
// whole text. A character is what utf8::decode takes: a byte that starts no
// well-formed character counts as one, and the cut never falls inside a
// well-formed one.
inline std::string cut_after_chars(std::string_view text, std::size_t limit) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < limit; ++n) {
    if (pos >= text.size()) return std::string(text);
    pos += utf8::decode(text, pos).length;
  }
  if (pos >= text.size()) return std::string(text);
  return std::string(text.substr(0, pos)) + "\u2026";
}

}  // namespace tavix
