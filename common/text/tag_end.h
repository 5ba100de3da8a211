// The end of a markup tag: the first '>' that is not inside a quoted
// attribute value (in double or single quotes). Every reader of XML or HTML
// that looks ahead for a tag's end without parsing it uses this one scan.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavix {

// Position of the '>' at or after `from` outside quotes, or npos when the
// text ends first (an unclosed quote runs to the end).
constexpr std::size_t quoted_tag_end(std::string_view text, std::size_t from) noexcept {
  constexpr auto npos = std::string_view::npos;
  std::size_t i = from;
  while (i < text.size()) {
    i = text.find_first_of("\"'>", i);
    if (i == npos || text[i] == '>') return i;
    const std::size_t close = text.find(text[i], i + 1);  // the value's end
    if (close == npos) return npos;
    i = close + 1;
  }
  return npos;
}

}  // namespace tavix
