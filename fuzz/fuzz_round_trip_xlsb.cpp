// An XLSB import saved as XLSX and read again: everything the import brought
// in comes back. The first byte picks what the rest is: 0, a whole file;
// otherwise the record streams of the workbook, shared-strings and two
// worksheet parts, cut at "\n--part--\n" and packed into a valid package.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/formula_language.h"
#include "fuzz/round_trip.h"
#include "fuzz/xlsb_input.h"
#include "sheet/xlsx/xlsb_package.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::install_formula_language_once();
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string file = data[0] == 0 ? std::string(rest) : fuzz::xlsb_package_of(fuzz::cut_parts(rest, 4));
  auto first = read_xlsb_workbook(std::move(file));
  if (first) fuzz::check_xlsx_round_trip(first->workbook);
  return 0;
}
