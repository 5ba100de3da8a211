// Numbers and trimming as the OpenDocument reader reads attribute values:
// decimal digits with an optional leading "+", nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text/ascii.h"

namespace tavix::formats::odt {

// ASCII white space off both ends.
constexpr std::string_view trim_space(std::string_view text) noexcept { return ascii::trim(text); }
// Trimmed, an optional "+", then digits only; none on overflow of 64 bits.
std::optional<std::uint64_t> parse_unsigned(std::string_view text);
// A decimal number (an optional sign, "+" too) in single precision, the
// whole text taken; none when it is no number.
std::optional<float> parse_float(std::string_view text);

}  // namespace tavix::formats::odt
