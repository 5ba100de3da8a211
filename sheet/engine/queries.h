// Read-only queries on a workbook that the grid, the status bar, the exports
// and many command families share: the text a cell shows, the text a user
// would type to enter it again, whether protection hides a formula, the
// current region around a cell and the statistics of a selection.
//
// None of them changes the workbook. Number formats are parsed once per
// process and kept in one shared cache (`parsed_number_format`): the grid
// asks for the same few codes for every drawn cell, and a format code never
// has to be parsed while drawing after its first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/conventions.h"
#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/workbook.h"
#include "sheet/numfmt/format.h"

namespace tavix {

// The cache never keeps more codes than this; the next new code empties it
// as a whole, so hostile input cannot make it grow and no per-entry
// bookkeeping is needed.
inline constexpr std::size_t kNumberFormatCacheLimit = 4096;

// The parsed form of a number-format code from the process-wide cache. Any
// thread may call it; the lock is never held while parsing, so two threads
// may parse one code at once and the later insertion wins.
Shared<ParsedFormat> parsed_number_format(std::string_view code);
// For tests: the number of cached codes, and emptying the cache.
std::size_t number_format_cache_size();
void clear_number_format_cache();

// The text the cell shows: its value (or the spilled value there) through
// the number format of the style that applies at the position. A repeat
// fill shows as one blank at the fill position.
std::string cell_display_text(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col);

// Protection hides the formula at the position (or, for a cell of a
// spilled result, the formula that spills there).
bool is_formula_hidden(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col);

// What the grid draws: "=" and the formula while the sheet shows formulas
// and protection does not hide it; otherwise the display text.
std::string grid_cell_text(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col);

// The display text of a value (the engine's, `text`, as cell_display_text
// writes it) as the interface of `conventions` writes it: unchanged in
// English; in Italian a number trades its decimal point and thousands
// separator, a date takes the locale's day-first short date and Italian
// names, a logical reads VERO or FALSO.
std::string interface_display_text(std::string text, const Value& value, std::string_view format_code, bool date1904,
                                   TextConventions conventions);

// The text a user would type to enter the cell again. A date or time
// constant gives its displayed text when that reads back to the same
// number, else an unambiguous "2023-03-15 18:00:00" form when that does.
std::string cell_input_text(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col);

// The smallest rectangle around the cell that is closed against filled
// cells touching it, diagonals included (the start cell need not be
// filled). Filled: a stored value or formula, or a spilled value.
RangeRef current_region(const Sheet& sheet, uint32_t row, uint32_t col);

struct SelectionStats {
  std::optional<double> average;  // none when no number was counted
  uint64_t count = 0;             // non-empty values
  uint64_t numeric = 0;           // numbers among them
  double sum = 0;
  double min = 0;                 // 0 when no number was counted
  double max = 0;
};

// Statistics of the values inside the ranges (each position once, rows
// that are hidden left out). Only stored cells and spilled values inside
// the used area are visited, so whole columns cost what they hold.
SelectionStats selection_statistics(const Sheet& sheet, std::span<const RangeRef> ranges);

// The handler of `selection.stats`: the statistics of the active window's
// selection on the active sheet, as {count, numeric, sum, min, max,
// average}.
CommandResult selection_stats_command(EngineState& state, const JsonValue& params);
// The statistics as the command answers them: count, numeric, sum, min,
// max and average (null without numbers); a non-finite figure is null.
JsonValue selection_stats_to_json(const SelectionStats& stats);

// The validation rule that governs a cell: the first whose ranges hold it;
// none when no rule does.
const Validation* validation_at(const Sheet& sheet, uint32_t row, uint32_t col);
// The items a List rule offers: a literal list, or the values of the
// range or name it refers to, evaluated at the rule's anchor (the window
// that sets a rule previews them).
std::vector<std::string> validation_list_items(const Workbook& workbook, std::size_t sheet, const Validation& rule);
// The items of the in-cell list of a cell: those of the list rule that
// governs it when the rule offers the list in the cell; none otherwise
// (also for a list rule whose items come to nothing).
std::vector<std::string> validation_dropdown_items(const Workbook& workbook, std::size_t sheet, uint32_t row,
                                                   uint32_t col);

}  // namespace tavix
