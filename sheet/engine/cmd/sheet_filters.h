// Small selections and checks that commands of other families ask of the
// workbook model: the changed cells inside a list of ranges (the commit's
// table synchronisation), the pictures placed in a range of cells (the
// column move), the series of a chart that can carry a trendline, the
// scenarios of a sheet, the target value of the solver, the toolpak's
// answer to a formula condition, and whether a pivot table name is taken.
//
// All are pure: they read their inputs and change nothing that belongs to
// the caller, except that the list filters consume the list they are given
// and hand back its storage.
//
// Membership of a position in a range includes all four bounds; a range
// whose first row (column) lies after its last holds nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "sheet/engine/json.h"
#include "sheet/model/objects.h"
#include "sheet/model/sheet.h"

namespace tavix {

// A range on one sheet of the workbook, by sheet index.
struct SheetArea {
  uint64_t sheet = 0;
  RangeRef range;
};

// The changed cells that lie inside some range of the same sheet, in the
// order given; a cell listed twice comes back twice (the caller puts the
// result into an ordered set).
std::vector<CellKey> cells_inside_ranges(const std::vector<CellKey>& cells, const std::vector<SheetArea>& ranges);

// A picture placed in a cell, with its position; the very shared picture.
using PlacedPicture = std::pair<CellRef, std::shared_ptr<const CellPicture>>;

// The pictures placed in cells of the range, by row and then column. Each
// returned picture is shared with the map (one more holder), never copied.
std::vector<PlacedPicture> pictures_inside_range(const std::map<CellRef, std::shared_ptr<const CellPicture>>& pictures,
                                                 const RangeRef& range);

// The series indexes of `indexes` (in their order) whose series can carry a
// trendline: those of a 2-D clustered column or bar, line, area, scatter or
// bubble chart. In a combination chart a series of its own kind decides,
// and an index past the series list, or a series without a kind of its own,
// stays. Consumes the list.
std::vector<std::size_t> trendline_series(const Chart& chart, std::vector<std::size_t> indexes);

// Whether a scenario's sheet text names the sheet: the same bytes once the
// ASCII letters are folded to lower case (nothing else is folded).
inline bool scenario_on_sheet(std::string_view scenario_sheet, const Sheet& sheet) noexcept {
  return equals_ascii_caseless(scenario_sheet, sheet.name);
}

// The scenarios (records with a `sheet` text) that belong to the sheet, in
// their order; the others are dropped. Consumes the list.
template <class Scenario>
std::vector<Scenario> scenarios_of_sheet(std::vector<Scenario> scenarios, const Sheet& sheet) {
  std::erase_if(scenarios, [&](const Scenario& s) { return !scenario_on_sheet(s.sheet, sheet); });
  return scenarios;
}

// The solver's "value of" target: the number already read from `value`,
// else a JSON string under `value` that reads as a finite number once
// trimmed of Unicode white space; none otherwise.
std::optional<double> solver_goal_value(std::optional<double> number, const JsonValue& params);

// The toolpak's own evaluation context cannot evaluate a formula condition
// against a record: it answers none (neither true nor false), whatever the
// record.
std::optional<bool> toolpak_condition_query(int64_t row_offset, int64_t col_offset, uint64_t record) noexcept;

}  // namespace tavix
