// Filling "{}" placeholders in the connectors' messages (the compiler's
// library has no std::format yet). Supported: "{}" (next value), "{N}"
// (value N), "{:02}" (zero-padded to two digits), "{:02x}" (two hex
// digits), "{:#04x}" (0x and two hex digits). Numbers are written with
// std::to_chars, never through the C locale.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::fonti::detail {

struct FillArg {
  bool is_number = false;
  bool negative = false;
  unsigned long long magnitude = 0;
  std::string text;
};

inline FillArg fill_arg(std::string_view s) { return {false, false, 0, std::string(s)}; }
inline FillArg fill_arg(const std::string& s) { return {false, false, 0, s}; }
inline FillArg fill_arg(const char* s) { return {false, false, 0, s}; }
template <std::integral T>
FillArg fill_arg(T v) {
  FillArg a;
  a.is_number = true;
  if constexpr (std::is_signed_v<T>) {
    a.negative = v < 0;
    a.magnitude = a.negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  } else {
    a.magnitude = v;
  }
  return a;
}

std::string fill_values(std::string_view pattern, const std::vector<FillArg>& args);

}  // namespace tavix::fonti::detail

namespace tavix::fonti {

template <class... A>
std::string fill(std::string_view pattern, const A&... args) {
  return detail::fill_values(pattern, {detail::fill_arg(args)...});
}

}  // namespace tavix::fonti
