// ASCII case for the keywords of formats and field instructions, which
// compare without regard to case in ASCII only (no locale, no Unicode
// folding: "I" and "i" match in every language).
#pragma once

#include <cstddef>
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

}  // namespace tavix::ascii
