// The table commands of the insert family: making a table from a block of
// cells (`insert.table`, `home.formatAsTable`), its style options, style,
// name, totals row and totals functions, turning it back into cells, and
// resizing it (`table.resize`, registered by the extra family).
//
// Every handler reads and checks its parameters first; the change itself
// runs in one edit session, so a refusal leaves the workbook as it was and a
// success is one undo step. The commit's table synchronisation then keeps
// the column names in line with the header cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"

namespace tavix {

inline constexpr std::string_view kTableOverlapMessage = "A table can't overlap another table.";
inline constexpr std::string_view kTableArrayMessage = "Multi-cell array formulas aren't allowed in tables.";
inline constexpr std::string_view kTableNameInvalid = "The name that you entered is not valid.";
inline constexpr std::string_view kTableNameTaken = "The name entered already exists. Enter a unique name.";
inline constexpr std::string_view kTableShiftMessage =
    "This operation isn't allowed: it would shift cells in a table on your worksheet.";
inline constexpr std::string_view kPushOffSheetMessage =
    "To prevent possible loss of data, cells can't be pushed off the end of the worksheet.";
inline constexpr std::string_view kNoRoomForTotals = "There's no room below the table for the total row.";
inline constexpr std::string_view kResizeMessage =
    "The headers must remain in the same row, and the resulting table range must overlap the original table range.";
inline constexpr std::string_view kDefaultTableStyle = "TableStyleMedium2";
// The most cells a table covers.
inline constexpr uint64_t kMaxTableCells = 50'000'000;

// --- rules shared with other commands

// The target block: the `range` parameter's first range; else the last
// selected range when it spans more than one cell, else the current region
// around the active cell. "no workbook open" without a window.
std::expected<RangeRef, std::string> range_or_current_region(const EngineState& state, const JsonValue& params);

// A table name: not empty; first an ASCII letter, "_", "\" or a letter
// above U+00A9; then ASCII letters and digits, ".", "_", letters from U+00AA
// and numerals from U+00B2; never a text that reads as a cell reference.
bool valid_table_name(std::string_view name);

// "Table" and the smallest number from 1 that no table of the workbook
// uses (names compared without regard to ASCII case).
std::string default_table_name(const Workbook& workbook);

// Every cell of the range's first row holds text and the range has more
// than one row.
bool first_row_is_header(const Sheet& sheet, const RangeRef& range);

// Some multi-cell array formula of the sheet meets the range.
bool multi_cell_array_overlap(const Sheet& sheet, const RangeRef& range);

// A cell of the sheet's last row within the columns holds a value or a
// formula (a style alone does not count).
bool last_row_occupied(const Sheet& sheet, uint32_t first_col, uint32_t last_col);

// Rewrites the totals-row cells of the table from its columns: a SUBTOTAL
// formula for a column with a function, else its label as text, else no
// cell. Nothing while the table shows no totals row.
void write_total_row(Sheet& sheet, std::size_t table_index);

// The SUBTOTAL function number of a totals function; 0 for None and Custom.
int subtotal_number(TotalsFunction function) noexcept;

// The listing entry of a table on the sheet named `sheet_name`:
// {"name", "sheet", "range" (A1, no sheet), "rows" (rows under the first)}.
JsonValue table_listing_entry(const Table& table, std::string_view sheet_name);

// --- handlers

CommandResult insert_table_command(EngineState& state, const JsonValue& params);
// The Table Style Options: `on` sets the option, without it the option
// flips; {table?} as every table command reads it.
enum class TableOption : uint8_t { Totals, BandedRows, BandedCols, Header, FirstCol, LastCol };
CommandResult set_table_option(EngineState& state, const JsonValue& params, TableOption option);
template <TableOption option>
CommandResult table_option_command(EngineState& state, const JsonValue& params) {
  return set_table_option(state, params, option);
}
CommandResult table_style_command(EngineState& state, const JsonValue& params);
CommandResult table_rename_command(EngineState& state, const JsonValue& params);
CommandResult table_convert_command(EngineState& state, const JsonValue& params);
CommandResult table_total_function_command(EngineState& state, const JsonValue& params);
CommandResult table_resize_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
