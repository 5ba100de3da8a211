// Small text helpers of the drawing, VML and chart element code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text/white_space.h"
#include "word/docx/xml_tree.h"

namespace tavix::docx_detail {

// The bytes of the first `limit` characters.
using utf8::first_chars;
// Exactly "0", "off" or "false".
constexpr bool is_false_token(std::string_view v) noexcept { return v == "0" || v == "off" || v == "false"; }
// Present and not a false token.
bool attr_true(const XmlElement& e, std::string_view name);
// A decimal floating-point number of the whole text (no unit); none when it
// does not read.
std::optional<double> parse_decimal(std::string_view text) noexcept;

}  // namespace tavix::docx_detail

namespace tavix::docx_detail {

// An optional sign and decimal digits only, within the 64-bit range.
std::optional<int64_t> parse_strict_int(std::string_view text) noexcept;
// Half away from zero in single precision, saturated to 64 bits; NaN 0.
int64_t round_float_i64(float v) noexcept;
int64_t round_double_i64(double v) noexcept;
// EMU text to points (a unit suffix read as that unit), 0 when unreadable.
float emu_points(std::optional<std::string_view> text) noexcept;

}  // namespace tavix::docx_detail
