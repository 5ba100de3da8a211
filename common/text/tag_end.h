// The end of a markup tag: the first '>' that is not inside a quoted
// attribute value (in double or single quotes). Every reader of XML or HTML
// that looks ahead for a tag's end without parsing it uses this one scan,
// and every XML reader the one scan over a document type declaration.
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

// Position of the '>' that ends a markup declaration ("<!DOCTYPE ...>")
// whose text starts at `from`, or npos when the text ends first. Quoted
// text may hold '>', and so may an internal subset in brackets, with the
// comments inside it (whose brackets and quotes are comment text).
constexpr std::size_t declaration_end(std::string_view text, std::size_t from) noexcept {
  constexpr auto npos = std::string_view::npos;
  char quote = 0;
  int brackets = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (brackets > 0 && text.substr(i, 4) == "<!--") {
      const std::size_t end = text.find("-->", i + 4);
      if (end == npos) return npos;
      i = end + 2;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      if (brackets > 0) --brackets;
    } else if (c == '>' && brackets == 0) {
      return i;
    }
  }
  return npos;
}

}  // namespace tavix
