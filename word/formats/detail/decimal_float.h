// A decimal number read as the readers of markup formats read an attribute
// or property value: never through the C locale.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace tavix::formats {

// What a number past the range of float reads as.
enum class OutOfRange : bool { none, nearest };

// The whole text as a float: an optional sign ("+" too, but one sign only),
// digits with at most one point, an optional exponent; inf, infinity and nan
// in any case. None for anything else; a value past float's range is none or
// the nearest value, as `out_of_range` says.
inline std::optional<float> parse_decimal_float(std::string_view text, OutOfRange out_of_range) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  const char* const end = text.data() + text.size();
  float value = 0;
  const auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (stop != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range && out_of_range == OutOfRange::nearest) {
    double d = 0;
    const auto r = std::from_chars(text.data(), end, d, std::chars_format::general);
    if (r.ptr != end) return std::nullopt;
    return static_cast<float>(d);
  }
  if (ec != std::errc{}) return std::nullopt;
  return value;
}

}  // namespace tavix::formats
