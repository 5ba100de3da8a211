// The XLSB import. The first byte of the input picks what the rest is:
//   0  a whole file, through the probe and the import;
//   1  record streams of the workbook, shared-strings and two worksheet
//      parts, cut at "\n--part--\n", packed into a valid package and imported;
//   2  a relationships part for the namespace-aware metadata reader;
//   3  a shared-strings part and a worksheet part, cut the same way, read
//      straight through the part readers (no package, so it runs fast).
// Every outcome is a workbook whose notices start with the data-only notice,
// or one error of a file-error kind; never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/xlsb_input.h"
#include "sheet/xlsx/xlsb_package.h"
#include "sheet/xlsx/xlsb/xlsb_sheet.h"

using namespace tavix;

namespace {

void check_error(const SpreadsheetFileError& e) {
  using K = SpreadsheetFileErrorKind;
  if (e.kind == K::InvalidSpreadsheet) fuzz::check(e.detail.starts_with("XLSB: "), "message without prefix", e.detail);
  fuzz::check(!e.detail.empty() || e.kind == K::InvalidZip, "error without detail");
}

void import(std::string bytes) {
  auto r = read_xlsb_workbook(std::move(bytes));
  if (!r) {
    check_error(r.error());
    return;
  }
  fuzz::check(!r->workbook.sheets.empty(), "a workbook without sheets");
  fuzz::check(r->workbook.active_sheet < r->workbook.sheets.size(), "active sheet out of range");
  fuzz::check(!r->notices.empty() && r->notices.front() == kXlsbImportNotice, "import notice missing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      const bool probed = is_xlsb_package(rest);
      (void)probed;
      import(std::string(rest));
      break;
    }
    case 1: import(fuzz::xlsb_package_of(fuzz::cut_parts(rest, 4))); break;
    case 2: {
      auto r = parse_package_metadata(rest, kRelationshipsNamespace, "Relationships");
      if (!r) check_error(r.error());
      break;
    }
    default: {
      const std::vector<std::string> parts = fuzz::cut_parts(rest, 2);
      XlsbImportBudget budget;
      Notices warnings;
      auto shared = read_xlsb_shared_strings(parts[0], budget, warnings);
      if (!shared) check_error(shared.error());
      const std::vector<Value> none;
      auto sheet = read_xlsb_worksheet(parts[1], "Sheet1", shared ? *shared : none, budget, warnings);
      if (!sheet) {
        check_error(sheet.error());
      } else {
        fuzz::check(budget.cells == (*sheet)->cells.len(), "cell count differs from the cells stored");
      }
      break;
    }
  }
  return 0;
}
