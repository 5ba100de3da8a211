// Delimited text imported as the open command imports it (the first byte
// picks CSV or TSV), saved as XLSX and read again: every value, with the
// formats the import gave, comes back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/formula_language.h"
#include "fuzz/round_trip.h"
#include "sheet/xlsx/csv_import.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::install_formula_language_once();
  CsvOptions options;
  options.date_system = 0;
  options.parse_values = 1;
  options.delimiter = data[0] & 1 ? '\t' : ',';
  options.quote = '"';
  auto first = import_csv(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), options);
  if (first) fuzz::check_xlsx_round_trip(first->workbook);
  return 0;
}
