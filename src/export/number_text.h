// Text as it goes into the XML parts of the exported packages and into the
// web page.
//
// Every text of the document reaches a reader through these functions, so
// they also keep the output well-formed whatever the document holds: a
// character that XML 1.0 does not allow (controls other than tab, line feed
// and carriage return; U+FFFE and U+FFFF) is dropped, and a byte that starts
// no well-formed UTF-8 character becomes U+FFFD. Without that, one stray
// control character in a cell would make the whole package unreadable while
// the export reported success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::exports {

// Appends `text` with "&", "<", ">" and the double quote replaced by their
// entity references; the apostrophe is kept.
void append_xml_escaped(std::string& out, std::string_view text);
std::string xml_escape(std::string_view text);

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
