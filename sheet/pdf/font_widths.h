// Advance widths, in thousandths of the font size, of the printable ASCII
// characters (32-126) of the standard fonts that have proportional widths.
// The oblique and italic faces share the upright tables.
#pragma once

#include <array>
#include <cstdint>

namespace tavix::pdf {

extern const std::array<uint16_t, 95> kHelvetica;
extern const std::array<uint16_t, 95> kHelveticaBold;
extern const std::array<uint16_t, 95> kTimesRoman;
extern const std::array<uint16_t, 95> kTimesBold;

}  // namespace tavix::pdf
