// The JSON rows reader of the benchmark driver: any bytes are read without a
// crash, a leak or a hang, and fail with a message or give a workbook; a
// workbook read with shared formula shapes holds exactly the cells it holds
// read with a tree per formula.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/formula_language.h"
#include "fuzz/fuzz_check.h"
#include "sheet/engine/detail/rows_json.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::install_formula_language_once();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto shared = read_rows_json(bytes);
  auto own = read_rows_json(bytes, false);
  fuzz::check(shared.has_value() == own.has_value(), "sharing shapes changed whether the rows read", bytes);
  if (!shared) {
    fuzz::check(!shared.error().empty(), "an error without a message", bytes);
    fuzz::check(shared.error() == own.error(), "sharing shapes changed the error", bytes, shared.error());
    return 0;
  }
  const CellStore& a = shared->sheet(0)->cells;
  const CellStore& b = own->sheet(0)->cells;
  fuzz::check(a.len() == b.len(), "sharing shapes changed the number of cells", bytes);
  for (const CellEntry e : a.iter_range(RangeRef{{0, 0}, {kMaxRow, kMaxCol}})) {
    const CellPtr other = b.get(e.row, e.col);
    fuzz::check(other != nullptr && *other == e.cell, "sharing shapes changed a cell", bytes,
                CellRef{e.row, e.col}.to_a1());
  }
  return 0;
}
