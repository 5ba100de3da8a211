// The ASCII blanks (space, tab, LF, CR, FF, VT) around the texts the
// document hands to its workbook.
#pragma once

#include <string_view>

namespace tavix::doc::detail {

constexpr bool is_ascii_blank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr std::string_view trim_ascii_blanks_start(std::string_view s) noexcept {
  while (!s.empty() && is_ascii_blank(s.front())) s.remove_prefix(1);
  return s;
}

constexpr std::string_view trim_ascii_blanks_end(std::string_view s) noexcept {
  while (!s.empty() && is_ascii_blank(s.back())) s.remove_suffix(1);
  return s;
}

constexpr std::string_view trim_ascii_blanks(std::string_view s) noexcept {
  return trim_ascii_blanks_end(trim_ascii_blanks_start(s));
}

}  // namespace tavix::doc::detail
