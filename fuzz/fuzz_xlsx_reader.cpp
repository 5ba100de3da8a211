// The XLSX workbook reader: any bytes give a workbook with at least one
// sheet and a bounded notice list, or one error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/xlsx_reader.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (install_default_formula_language(), true);
  (void)installed;
  auto read = read_xlsx_workbook(std::string(reinterpret_cast<const char*>(data), size));
  if (!read) return 0;
  const Workbook& wb = read->workbook;
  fuzz::check(!wb.sheets.empty(), "a workbook without sheets");
  fuzz::check(wb.active_sheet < wb.sheets.size(), "active sheet out of range");
  fuzz::check(read->notices.size() <= kMaxNotices, "too many notices");
  for (const DefinedName& n : *wb.names) {
    fuzz::check(!n.scope || *n.scope < wb.sheets.size(), "name scoped past the sheets", n.name);
  }
  for (const auto& sheet : wb.sheets) {
    for (const CellEntry& e : sheet->cells.iter_range(RangeRef::whole_sheet())) {
      fuzz::check(e.cell.style < wb.styles->size(), "style id past the table", sheet->name);
    }
  }
  return 0;
}
