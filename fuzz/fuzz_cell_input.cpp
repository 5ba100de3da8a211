// Typed cell input: every text is read without a crash, a number is finite
// and never negative zero, and the number readers agree with cell input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sheet/core/input.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool date1904 : {false, true}) {
    const CellInput in = parse_cell_input(text, date1904);
    const auto n = parse_number_text_with_system(text, date1904);
    if (n) fuzz::check(std::isfinite(*n), "parse_number_text gave a non-finite number", text);
    if (in.value.is_number()) {
      const double v = in.value.as_number();
      fuzz::check(std::isfinite(v) && !(v == 0 && std::signbit(v)), "cell input number not finite", text);
      fuzz::check(n.has_value() && *n == v, "cell input and parse_number_text disagree", text);
    }
    (void)parse_time_text(text);
    (void)parse_date_text(text, date1904);
  }
  return 0;
}
