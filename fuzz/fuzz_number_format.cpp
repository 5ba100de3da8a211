// Number-format codes: any code parses, and renders a handful of values
// (numbers of every size and sign, dates, text, booleans, errors) without
// a crash.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "sheet/numfmt/format.h"
#include "sheet/numfmt/render.h"

using namespace tavix;

// Parses the whole input as one format code, then queries the parsed format and renders fixed
// values with it. Results are discarded, so only a crash or a sanitizer report counts as a
// failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  // f is dereferenced below without a test, so parsing has to yield a format even for an empty or
  // malformed code.
  Shared<ParsedFormat> f = parse_number_format(code);
  (void)format_category(*f);
  (void)has_date_section(*f);
  static const double kNumbers[] = {0, -0.0, 1, -1, 0.5, 1234.5678, -98765.4321, 1e15, 1e-15, 45306.5,
                                    2958465.99999, 1e308, -1e308, 4.9e-324, 60, 1e10,
                                    std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  // The same serial number falls on different days in the 1900 and 1904 date systems, so each
  // value is rendered under both.
  for (bool date1904 : {false, true}) {
    for (double v : kNumbers) {
      (void)format_number(*f, v, date1904);
      (void)format_value(Value::number(v), *f, date1904);
    }
    (void)format_value(Value::text_from_str("abc"), *f, date1904);
    (void)format_value(Value::boolean(true), *f, date1904);
    (void)format_value(Value::error(CellError::Div0), *f, date1904);
    (void)format_value(Value(), *f, date1904);
  }
  (void)parse_cached(code);
  return 0;
}
