// The .xls import: the input is a Workbook stream (records), wrapped in a
// compound file, so the fuzzer works on the BIFF8 records themselves. The
// import gives a workbook whose notices start with the import notice, or
// one error of the invalid or too-large kind; never a crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/tests/xls_fixture.h"
#include "sheet/xlsx/xls_reader.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  install_default_formula_language();
  const std::string file = test::make_cfb({{"Workbook", std::string(reinterpret_cast<const char*>(data), size)}});
  auto r = read_xls_workbook({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
  if (!r) {
    using K = SpreadsheetFileErrorKind;
    fuzz::check(r.error().kind == K::InvalidSpreadsheet || r.error().kind == K::TooLarge, "unexpected kind",
                r.error().detail);
    fuzz::check(r.error().detail.starts_with("XLS: "), "message without prefix", r.error().detail);
    return 0;
  }
  fuzz::check(!r->workbook.sheets.empty(), "a workbook without sheets");
  fuzz::check(r->notices.front() == kXlsImportNotice, "import notice missing");
  return 0;
}
