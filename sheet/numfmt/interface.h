// Number texts as the interface shows them. The engine writes every number
// with "." as the decimal point and "," as the thousands separator and
// gives typed dates a month-first short date; the Italian interface turns
// them into its own form at its edge, the same way for the cells, the
// charts and the exports.
#pragma once

#include <string>
#include <string_view>

namespace tavix {

// Every "," becomes "." and every "." becomes ",".
std::string swap_decimal_separators(std::string_view text);

// The format code a cell is shown with: the short date codes the engine
// gives typed dates and files' built-in short dates ("m/d/yyyy",
// "m/d/yyyy h:mm") are the locale's own, day first in the Italian interface
// ("dd/mm/yyyy"); every other code as it is.
std::string_view interface_date_code(std::string_view code, bool italian) noexcept;

}  // namespace tavix
