// Number texts in the interface's form.
#include "sheet/numfmt/interface.h"

namespace tavix {

std::string swap_decimal_separators(std::string_view text) {
  std::string out(text);
  // One pass decides each character once: "1,234.50" becomes "1.234,50", where two successive
  // replacements would merge both marks.
  for (char& c : out) {
    if (c == ',') {
      c = '.';
    } else if (c == '.') {
      c = ',';
    }
  }
  return out;
}

std::string_view interface_date_code(std::string_view code, bool italian) noexcept {
  // The result may view `code`, whose text must outlive it.
  if (!italian) return code;
  if (code == "m/d/yyyy") return "dd/mm/yyyy";
  if (code == "m/d/yyyy h:mm") return "dd/mm/yyyy h:mm";
  return code;
}

}  // namespace tavix
