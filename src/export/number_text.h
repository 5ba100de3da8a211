// Numbers and colours as the exported packages and the web page write
// them; their text goes through the package layer's escaping
// (common/package/xml_text.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::exports {

// Appends a decimal integer.
void append_int(std::string& out, int64_t value);

// `value` rounded half away from zero to a 64-bit integer, saturating at
// the limits; not-a-number gives 0.
int64_t round_saturated(double value) noexcept;
// The same, truncated toward zero.
int64_t truncate_saturated(double value) noexcept;

// Appends the colour's low 24 bits as six upper-case hexadecimal digits.
void append_rgb_hex(std::string& out, uint32_t rgb);

}  // namespace tavix::exports
