// Cell entry: what a user types into a cell becomes what the workbook
// stores, and the commands that enter text (`cell.set`, `range.setValues`,
// `edit.beginEdit`).
//
// The centre is the cell-input parser `parse_cell_entry`. Given the typed
// text and the target cell it decides between literal text, a value and a
// formula; parses formulas, closing up to kMaxAutoClosedParens forgotten
// parentheses and checking the argument counts of known functions; and
// adjusts the cell's style: an automatic number format for the form typed
// (a percentage, a date) or for a formula that starts with a date function,
// and wrap text for a text with line breaks. Paste, fill and replace call
// the same parser for every cell they write, so it does nothing beyond
// that: a formula is parsed at most kMaxAutoClosedParens + 1 times and an
// unchanged style keeps its id.
//
// The parser never changes the workbook except by interning style records
// in its style table; the caller (working on an edit session's private
// copy) stores or removes the cell and records it as changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/cell_store.h"
#include "sheet/model/style.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Closing parentheses added, one at a time, to a formula that does not
// parse as typed.
inline constexpr int kMaxAutoClosedParens = 8;
// Positions of an array range visited to clear the cells it covers.
inline constexpr uint64_t kMaxArrayClearCells = 1'000'000;
// Rows `range.setValues` takes at once.
inline constexpr std::size_t kMaxSetValuesRows = 1'048'576;

// What the parser decided: take the cell out, or store `cell`.
struct ParsedEntry {
  bool remove = false;
  Cell cell;
};

// The cell-input parser (see the header comment). The error is the text
// shown to the user: "There's a problem with this formula: ..." or
// "<NAME> has too few arguments. Use <syntax>" (too many alike).
std::expected<ParsedEntry, std::string> parse_cell_entry(std::string_view text, std::size_t sheet, uint32_t row,
                                                         uint32_t col, Workbook& workbook);

// A copy of the style `id` (an id out of range: the first style) with
// another number-format code, interned: the id of an equal style when the
// table has one.
StyleId style_with_number_format(StyleTable& styles, StyleId id, std::string_view code);
// A copy of the style with wrap text on, interned.
StyleId style_with_wrap_text(StyleTable& styles, StyleId id);

// The text a JSON value is typed as: null "", booleans "TRUE"/"FALSE",
// numbers their JSON text, strings themselves, arrays and objects their
// compact JSON text.
std::string value_to_plain_text(const JsonValue& value);

// `cell.set` {cell?, sheet?, input | value, array?} -> {cell, value}.
CommandResult cell_set_command(EngineState& state, const JsonValue& params);
// What `cell.set` does once its parameters are read: the text typed into the
// cell `target` of sheet `sheet_index` (an array formula over the selection
// with `array`). The JSON command and the typed door (typed_door.h) both end
// here, so protection, the undo step and the recalculation cannot differ.
CommandResult cell_set_at(EngineState& state, std::size_t sheet_index, CellRef target, std::string_view text,
                          bool array);
// `range.setValues` {range? | cell?, sheet?, values: rows} -> {cells}.
CommandResult range_set_values_command(EngineState& state, const JsonValue& params);
// `edit.beginEdit` {}: asks the interface to start editing the active cell.
CommandResult begin_edit_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
