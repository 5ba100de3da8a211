// Numbers, lengths and line spacings out of attribute values: trimmed,
// bounded to 40 bytes, read by one fixed grammar, and none where it fails.
// Lengths come out in points, clamped to +-14400 (200 inches).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavix {

// The bound of a length read or written, in points (200 inches).
inline constexpr float kXmlMaxPoints = 14400;

std::optional<int64_t> parse_xml_int(std::string_view text);
// A length: a number and an optional unit (pt, in, cm, mm, pc, pi, px,
// emu); a bare number is divided by `divisor`.
std::optional<float> parse_xml_float(std::string_view text, float divisor);
// Lines (a bare number in 240ths of a line; with a unit, at 12 points a line).
std::optional<float> parse_line_spacing(std::string_view text);

}  // namespace tavix
