// Sorting and the range choice shared by the Data tab's block commands.
//
// A sort reorders the lines (rows, or columns) of a rectangle of the
// active sheet by up to 64 keys and moves whole cells with them: value,
// style, formula (its relative references moved as if the cell had been
// copied to its new place) and in-cell picture; row records follow their
// rows except that a hidden row stays hidden where it is; floating objects
// anchored in a sorted line follow it. Everything else on the sheet
// (comments, validations, merges, the AutoFilter) stays where it is, and
// formulas elsewhere keep their references.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/json.h"
#include "sheet/model/sheet.h"
#include "sheet/model/style.h"

namespace tavix {

struct EngineState;

// The range a block command works on: `range` (its first range), else the
// table around the active cell (header and data rows, no totals), else the
// current region around a single selected cell, else the last selected
// range cut to the used area (the whole range when it lies outside it; the
// active cell on an empty sheet).
std::expected<RangeRef, std::string> resolve_data_range(const EngineState& state, const JsonValue& params);

// Whether the range's first row is a header: the table's own flag inside a
// table; never for one row; else when some column's first two cells differ
// in boldness, or hold a text above a number, boolean, error or array.
bool detect_header(const Sheet& sheet, const StyleTable& styles, const RangeRef& range);

enum class SortOrientation : uint8_t { Rows, Columns };

struct SortKey {
  // "values", "cellColor" or "fontColor"; any other text orders nothing.
  std::string mode = "values";
  std::optional<std::vector<std::string>> custom_list;
  // The sheet column (row sort) or row (column sort) that is compared.
  uint32_t line = 0;
  bool descending = false;
};

inline constexpr std::size_t kMaxSortKeys = 64;
inline constexpr uint64_t kMaxSortCells = 20000000;

// Sorts the range (less its header line when `header` and it has more
// than one line) as one edit; {"sorted": A1 text of the sorted lines}.
CommandResult run_sort(EngineState& state, RangeRef range, bool header, std::vector<SortKey> keys,
                       SortOrientation orientation, bool match_case);

CommandResult sort_command(EngineState& state, const JsonValue& params);
CommandResult sort_ascending_command(EngineState& state, const JsonValue& params);
CommandResult sort_descending_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
