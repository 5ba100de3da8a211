// A text between double quotes, each double quote inside written twice: the
// form of a formula's string literal and of an SQL identifier alike.
#pragma once

#include <string>
#include <string_view>

namespace tavix {

inline std::string double_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

}  // namespace tavix
