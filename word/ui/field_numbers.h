// Numbers as the editor's fields and notes write them: the dialogs' number
// fields, the balloons' formatting notes and the page views' menus share
// one rule for rounding and the decimal separator.
#pragma once

#include <string>

namespace tavix::word::ui {

// Whether the interface language writes the decimal comma (Italian).
bool decimal_comma();

// A number as a field shows it: rounded to `decimals` places, without
// trailing zeros, with the decimal comma in the Italian interface.
std::string dialog_number_text(double value, int decimals = 2);
std::string dialog_number_text(double value, int decimals, bool comma);

}  // namespace tavix::word::ui
