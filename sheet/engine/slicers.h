// Slicers: button panels on a sheet, each bound by name to one column of a
// table. The values a user picks become that column's criterion in the
// sheet's AutoFilter, which is applied again at once; slicers do not filter
// pivot tables. The commands are `insert.slicer`, `table.insertSlicer`,
// `slicer.toggle`, `slicer.selectAll`, `slicer.clear` and `slicer.delete`
// (see `slicer_catalog` in command.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Most button columns a slicer panel gets, and the panel's size limits.
inline constexpr uint32_t kSlicerMaxColumns = 10;
inline constexpr float kSlicerMinSize = 60;
inline constexpr float kSlicerMaxSize = 10'000;

// The slicer a command works on: its index in the active sheet's list and
// its id. `slicer` (an id) picks the first slicer with that id; absent or of
// another type, the sheet's newest slicer.
struct SlicerAt {
  std::size_t index = 0;
  uint32_t id = 0;
};
std::expected<SlicerAt, std::string> resolve_slicer(const EngineState& state, const JsonValue& params);

// The distinct texts the table column shows in its data body, in the order
// they first appear (compared byte for byte; empty texts skipped). Empty when
// the table or the column is missing.
std::vector<std::string> slicer_column_values(const Workbook& workbook, std::size_t sheet, std::string_view table,
                                              std::string_view column);
// The same texts, each with the first body cell that shows it, so that a
// panel can write a value as the interface shows that cell.
struct SlicerColumnValue {
  std::string text;
  CellRef first;
};
std::vector<SlicerColumnValue> slicer_column_entries(const Workbook& workbook, std::size_t sheet,
                                                     std::string_view table, std::string_view column);

// Writes the selection of slicer `id` into the sheet's AutoFilter (giving the
// sheet one over the table when it has none) and applies the filter again.
// Does nothing when the slicer, its table or its column is missing.
void sync_slicer_filter(Workbook& workbook, std::size_t sheet, uint32_t id);

// Whether a value is currently picked on the slicer: with no selection every
// value counts as picked.
bool slicer_value_selected(const Slicer& slicer, std::string_view value) noexcept;

}  // namespace tavix
