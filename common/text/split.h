// Text cut at a separator character, as the formats' lists and records are:
// every piece kept, the empty ones too, as views into the text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavix {

// The pieces between the `separator`s: "a,,b" gives "a", "", "b"; a text
// without one (the empty text too) is one piece.
inline std::vector<std::string_view> split_at(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
    pieces.push_back(text.substr(from, at - from));
  pieces.push_back(text.substr(from));
  return pieces;
}

}  // namespace tavix
