// An .xls import saved as XLSX and read again: everything the import brought
// in comes back. The input is the Workbook stream (records), wrapped in a
// compound file, so the fuzzer works on the records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/formula_language.h"
#include "fuzz/round_trip.h"
#include "sheet/xlsx/tests/xls_fixture.h"
#include "sheet/xlsx/xls_reader.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::install_formula_language_once();
  const std::string file = test::make_cfb({{"Workbook", std::string(reinterpret_cast<const char*>(data), size)}});
  auto first = read_xls_workbook({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
  if (first) fuzz::check_xlsx_round_trip(first->workbook);
  return 0;
}
