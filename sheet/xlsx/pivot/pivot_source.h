// Where a pivot table's data lies: its source text (a table name, a defined
// name, or a reference with or without a sheet) resolved against the
// workbook to one rectangle on one sheet, and the `worksheetSource` element
// a pivot cache names it by. A table or a workbook-wide name stays a name in
// the file, so the saved pivot follows the name; anything else is written
// as a reference.
#pragma once

#include "sheet/core/ref.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

class Workbook;

struct PivotSource {
  RangeRef range;
  std::size_t sheet = 0;
  std::string source_xml;  // the whole `<worksheetSource .../>` element
};

// At most this many defined names are followed (the source and four more).
inline constexpr unsigned kMaxPivotSourceDepth = 4;

// None when the text names nothing usable: an empty text, a table without
// a header row, an unknown sheet or name, a whole-row or whole-column
// reference on a sheet with nothing in it, or names nested too deeply.
// `default_sheet` is the pivot table's own sheet; `depth` counts the names
// followed so far (0 for the caller).
std::optional<PivotSource> resolve_pivot_source(const Workbook& workbook, std::string_view text,
                                                std::size_t default_sheet, unsigned depth = 0);

}  // namespace tavix
