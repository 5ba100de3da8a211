// CSV import: any bytes with any delimiter and quote give a one-sheet
// workbook or the one error of equal delimiter and quote, never a crash, and
// never more than one warning per limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sheet/xlsx/csv_import.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the delimiter and the quote (0 = defaults).
  CsvOptions options;
  options.delimiter = data[0] % 4 == 0 ? 0 : data[0];
  options.quote = data[1] % 4 == 0 ? 0 : data[1];
  options.parse_values = (data[1] & 1) == 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto r = import_csv(text, options);
  if (!r) {
    fuzz::check(r.error().detail == "the delimiter and quote character must differ", "unexpected error",
                r.error().detail);
    return 0;
  }
  fuzz::check(r->workbook.sheets.size() == 1, "not exactly one sheet", text);
  fuzz::check(r->warnings.size() <= 2, "more than one warning per limit", text);
  return 0;
}
