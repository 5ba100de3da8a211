// Whole numbers written in decimal, as the file formats' attributes and
// fields write counts and indices: an optional '+' and digits, nothing
// around them (callers trim what their format allows).
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace tavix {

// The value of an optional '+' and one or more decimal digits that fits in
// the unsigned T; none for anything else ("-1", " 1", "1x", "", "+").
template <class T>
std::optional<T> plus_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace tavix
