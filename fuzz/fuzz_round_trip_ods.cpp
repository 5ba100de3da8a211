// An .ods import saved as XLSX and read again: everything the import brought
// in comes back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/formula_language.h"
#include "fuzz/round_trip.h"
#include "sheet/xlsx/ods_reader.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::install_formula_language_once();
  auto first = read_ods(std::string_view(reinterpret_cast<const char*>(data), size));
  if (first) fuzz::check_xlsx_round_trip(first->workbook);
  return 0;
}
