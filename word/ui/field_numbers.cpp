/*
 * Turns a number into the short text a field shows. The two-argument form asks for the interface
 * language's separator and passes it on to the three-argument one.
 */
#include "word/ui/field_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

bool decimal_comma() { return current_language().code == italian().code; }

std::string dialog_number_text(double value, int decimals) { return dialog_number_text(value, decimals, decimal_comma()); }

std::string dialog_number_text(double value, int decimals, bool comma) {
  if (!std::isfinite(value)) return {};
  decimals = std::clamp(decimals, 0, 6);
  const double scale = std::pow(10.0, decimals);
  // Halves round away from zero: 1.25 with one decimal becomes 12.5, then 13, then "1.3".
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0"
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
  std::string out(buf, r.ptr);
  // Without a point the zeros are significant: "100" must stay.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // Comes last because the trimming looks for '.'.
  if (comma)
    if (auto dot = out.find('.'); dot != std::string::npos) out[dot] = ',';
  return out;
}

}  // namespace tavix::word::ui
