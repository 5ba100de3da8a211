#pragma once
// UTF-8 walking shared by the name readers and the text-run splitter.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/utf8.h>

namespace tavix::word::fonts::detail {

// Calls f(code point, start byte, end byte) for each code point of s;
// ill-formed bytes come out as U+FFFD.
template <class F>
void each_code_point(std::string_view s, F&& f) {
  std::int32_t i = 0;
  const auto n = std::int32_t(s.size());
  while (i < n) {
    std::int32_t start = i;
    UChar32 c;
    U8_NEXT(s.data(), i, n, c);
    if (c < 0) c = 0xFFFD;
    f(c, std::size_t(start), std::size_t(i));
  }
}

// The first `n` code points of s, stepping by lead bytes alone.
inline std::string first_code_points(const std::string& s, std::size_t n) {
  std::size_t i = 0, k = 0;
  while (i < s.size() && k < n) {
    auto c = std::uint8_t(s[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++k;
  }
  return s.substr(0, std::min(i, s.size()));
}

}  // namespace tavix::word::fonts::detail
