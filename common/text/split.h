// A text cut at each occurrence of a separator, as lists of values written
// in one string are read: every piece kept, the empty ones too, as views
// into the text; and a text cut into its lines.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavix {

// The pieces between the occurrences of `sep` (not empty), in order: one
// more than there are occurrences, so the empty text is one empty piece and
// a separator at either end leaves an empty piece there.
inline std::vector<std::string_view> split_on(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + sep.size();
  }
}

// The same at a separator character: "a,,b" gives "a", "", "b".
inline std::vector<std::string_view> split_at(std::string_view text, char separator) {
  return split_on(text, std::string_view(&separator, 1));
}

// The lines of a text: the pieces between line feeds, each without a
// carriage return at its end; a final line feed starts no further line, so
// the empty text has none.
inline std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) lf = text.size();
    std::string_view line = text.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    at = lf + 1;
  }
  return out;
}

}  // namespace tavix
