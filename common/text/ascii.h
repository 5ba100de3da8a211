// ASCII case for the keywords of formats and field instructions, which
// compare without regard to case in ASCII only (no locale, no Unicode
// folding: "I" and "i" match in every language).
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

}  // namespace tavix::ascii
