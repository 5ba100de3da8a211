// An XLSX package read, saved as XLSX and read again: everything the XLSX
// form holds comes back (fuzz/round_trip.h says what is compared).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/formula_language.h"
#include "fuzz/round_trip.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::install_formula_language_once();
  auto first = read_xlsx_workbook(std::string(reinterpret_cast<const char*>(data), size));
  if (first) fuzz::check_xlsx_round_trip(first->workbook);
  return 0;
}
