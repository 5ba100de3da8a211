#include "sheet/model/tables.h"

#include "sheet/core/text.h"

namespace tavix {

std::optional<RangeRef> Table::data_range() const noexcept {
  const uint32_t r1 = range.start.row;
  const uint32_t r2 = range.end.row;
  const uint32_t h = header_row ? 1 : 0;
  const uint32_t t = totals_row ? 1 : 0;
  if (r2 < t) return std::nullopt;  // the totals row is row 0: nothing above it
  const uint64_t b1 = uint64_t{r1} + h;  // 64-bit: a header on the last row must not wrap
  const uint32_t b2 = r2 - t;
  if (b2 < b1) return std::nullopt;
  return RangeRef::from_corners(static_cast<uint32_t>(b1), range.start.col, b2, range.end.col);
}

std::optional<std::size_t> Table::column_index(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (equals_ascii_caseless(columns[i].name, name)) return i;
  }
  return std::nullopt;
}

}  // namespace tavix
