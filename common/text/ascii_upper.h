// ASCII capitals for the keywords of formats and field instructions, the
// counterpart of ascii.h's small letters: ASCII letters only, every other
// byte kept (no locale, no Unicode mapping).
#pragma once

#include <string>
#include <string_view>

namespace tavix::ascii {

constexpr char upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A copy with the ASCII small letters made capitals; every other byte kept.
inline std::string uppered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

}  // namespace tavix::ascii
