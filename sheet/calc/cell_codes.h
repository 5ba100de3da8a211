// The short format classes of CELL("format"): "G" for General, "F2" for
// 0.00, ",0" for #,##0, "C2" for $#,##0.00, "P1" for 0.0%, "S2" for
// 0.00E+00, "D1" for dates, "D9" for times.
//
// The class is read from the parsed number format (numfmt/format.h), not
// from the letters of the code: a colour such as [Red], a quoted text or a
// locale tag may hold a "d", "e", "$" or "." that is no date part, exponent,
// currency or decimal point, and must not change the class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavix {

// The class of a number-format code. The first rule that holds wins:
// General (any letter case) "G"; a percent sign "P"+d; an exponent "S"+d;
// a currency symbol "C"+d; a year or day part "D1"; an hour part "D9";
// thousands separators or thousands scaling ","+d; otherwise (the empty
// code too) "F"+d, with d the decimals of `format_decimals`.
std::string cell_format_code(std::string_view code);

// The zeros that directly follow the first decimal point of the code (in a
// time, the digits of fractional seconds); 0 without a decimal point.
uint32_t format_decimals(std::string_view code);

}  // namespace tavix
