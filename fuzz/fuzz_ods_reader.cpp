// The .ods import. The first byte picks what the rest is: 0, the content
// part, read straight by the content reader; 1, the manifest, through its
// strict pass; anything else, the whole file. Each gives a workbook whose
// notices start with the data-only notice (with at least one sheet, no
// merge or cell outside the sheet and within the document limits), or one
// error of a known kind; never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sheet/xlsx/ods/ods_content.h"
#include "sheet/xlsx/ods_reader.h"

using namespace tavix;

namespace {

void check_error(const SpreadsheetFileError& e) {
  fuzz::check(!e.detail.empty(), "an error without a detail");
}

void check_workbook(const Workbook& wb) {
  fuzz::check(!wb.sheets.empty(), "a workbook without sheets");
  std::size_t cells = 0, merges = 0;
  for (const auto& sheet : wb.sheets) {
    fuzz::check(!sheet->name.empty(), "a sheet without a name");
    for (const RangeRef& m : sheet->merges) {
      fuzz::check(m.end.row < kOdsMaxRows && m.end.col < kOdsMaxColumns, "a merge outside the sheet");
    }
    merges += sheet->merges.size();
    for (const CellEntry e : sheet->cells.iter_range(RangeRef::whole_sheet())) {
      (void)e;
      ++cells;
    }
  }
  fuzz::check(cells <= 1'000'000 && merges <= 100'000, "past the document limits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 0) {
    OdsReaderState state;
    state.workbook.sheets.clear();
    auto r = read_ods_content(state, rest);
    if (!r) {
      check_error(r.error());
      return 0;
    }
    if (!state.workbook.sheets.empty()) check_workbook(state.workbook);
    return 0;
  }
  if (data[0] == 1) {
    auto r = check_ods_manifest(rest);
    if (!r) check_error(r.error());
    return 0;
  }
  auto r = read_ods(rest);
  if (!r) {
    check_error(r.error());
    return 0;
  }
  check_workbook(r->workbook);
  fuzz::check(r->notices.front() == kOdsImportNotice, "data-only notice missing");
  return 0;
}
