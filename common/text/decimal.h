// Whole numbers read from and written in ASCII decimal digits, as formats
// and field switches write counts, levels and dates.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace tavix::ascii {

// The text as a number of the unsigned type T: ASCII digits only, after one
// optional '+'. None for an empty text, any other character (white space
// too) or a value past T's range.
template <class T>
std::optional<T> parse_unsigned(std::string_view text) noexcept {
  static_assert(std::is_unsigned_v<T>);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The whole number in ASCII decimal digits, a '-' first when negative,
// whatever the C locale says.
template <class T>
std::string decimal_text(T value) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace tavix::ascii
