// ASCII case for the keywords of formats and field instructions, which
// compare without regard to case in ASCII only (no locale, no Unicode
// folding: "I" and "i" match in every language), and the ASCII white space
// trimmed from the texts of formats and fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavix::ascii {

constexpr char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal but for the case of ASCII letters.
constexpr bool iequal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// A copy with the ASCII capitals made small; every other byte kept.
inline std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// ASCII white space, as the C locale's isspace has it: space, tab, line
// feed, vertical tab, form feed and carriage return.
constexpr bool is_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// XML's white space: space, tab, line feed and carriage return only.
constexpr bool is_xml_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Without the ASCII white space at its start, at its end, at both ends.
constexpr std::string_view trim_start(std::string_view s) noexcept {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  return s;
}
constexpr std::string_view trim_end(std::string_view s) noexcept {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}
constexpr std::string_view trim(std::string_view s) noexcept { return trim_end(trim_start(s)); }

// Without the blanks (space and tab, the white space inside a line) at both
// ends; line breaks stay.
constexpr std::string_view trim_blanks(std::string_view s) noexcept {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace tavix::ascii
