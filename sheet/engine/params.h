// Readers of command parameters shared by every command family.
//
// A command's parameters are one JSON value, normally an object. A key is
// looked up by its exact bytes; a missing key counts as absent, and so does
// every key when the parameters are not an object at all.
//
// Location readers fix the grammar by which every command names its target:
//  - `param_sheet_range` chooses the sheet: `sheet` as a name or a 0-based
//    index, else the sheet part of the `range` (or `cell`) text, else the
//    workbook's active sheet;
//  - `param_range_or_selection` chooses the ranges: the `range` (or `cell`)
//    text split at commas, else the active window's selection;
//  - `param_cell_named` reads one cell under a key the command chooses.
// Their errors put the parameter's name where handlers put their command id:
// "invalid parameters for `range`: not a range: `A1:`".
//
// Value readers are lenient: a value of the wrong JSON type counts as
// absent. The `require_*` forms fail when the value is missing, with the
// handler's command id as subject and "missing `<key>`" as detail.
//
// Nothing here changes the engine state: a command that fails while reading
// its parameters has changed nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/json.h"

namespace tavix {

// --- availability checks of the location grammar

// "no workbook open" while no workbook window is active (the same rule as
// requires_workbook).
std::optional<std::string> workbook_open_available(const EngineState& state);
// "no workbook open"; else "the clipboard is empty" while the engine's
// internal clipboard holds nothing.
std::optional<std::string> clipboard_available(const EngineState& state);

// --- reference texts

// A reference text divided at its last "!": the sheet name (apostrophes at
// its ends removed, doubled apostrophes inside made single) and the rest.
// Without "!" there is no sheet part and the rest is the whole text.
struct SheetReference {
  std::optional<std::string> sheet;
  std::string_view rest;
};
SheetReference split_sheet_reference(std::string_view text);

// --- location readers

// The target sheet's index. Errors: no workbook; `sheet`: "no sheet named
// `<name>`" or "no such sheet"; `range`: "no sheet named `<name>`".
std::expected<std::size_t, std::string> param_sheet_range(const EngineState& state, const JsonValue& params);
// The target ranges in written order (duplicates kept), or a copy of the
// active window's selection. Errors: no workbook; `range`: "not a range:
// `<item>`".
std::expected<std::vector<RangeRef>, std::string> param_range_or_selection(const EngineState& state,
                                                                          const JsonValue& params);
// The target sheet and ranges together: `param_sheet_range`, then
// `param_range_or_selection`, with the first one's error.
struct SheetRanges {
  std::size_t sheet = 0;
  std::vector<RangeRef> ranges;
};
std::expected<SheetRanges, std::string> param_sheet_and_ranges(const EngineState& state, const JsonValue& params);
// The cell under `key`: none when absent or null. A sheet part must name the
// sheet the command works on (`sheet`). Errors under the subject `cell`.
std::expected<std::optional<CellRef>, std::string> param_cell_named(const EngineState& state,
                                                                   const JsonValue& params, std::string_view key,
                                                                   std::size_t sheet);
// A required cell: `param_cell_named`, and when the key is absent or null
// "invalid parameters for `<command>`: missing `<key>`".
std::expected<CellRef, std::string> require_cell_named(const EngineState& state, const JsonValue& params,
                                                       std::string_view key, std::size_t sheet,
                                                       std::string_view command);

// --- value readers (wrong JSON type = absent)

// The value under the key, or null when absent or when `params` is not an
// object.
const JsonValue* param_value(const JsonValue& params, std::string_view key) noexcept;
// A JSON string.
std::optional<std::string_view> param_str(const JsonValue& params, std::string_view key) noexcept;
// A JSON number of any kind, as a double.
std::optional<double> param_number(const JsonValue& params, std::string_view key) noexcept;
// A JSON non-negative integer, 4294967295 when larger; a negative or
// fractional number gives none.
std::optional<uint32_t> param_u32(const JsonValue& params, std::string_view key) noexcept;
// A JSON non-negative integer.
std::optional<uint64_t> param_u64(const JsonValue& params, std::string_view key) noexcept;
// A JSON boolean.
std::optional<bool> param_bool(const JsonValue& params, std::string_view key) noexcept;

// A required text: absent, not a string or empty fails with
// "invalid parameters for `<command>`: missing `<key>`".
std::expected<std::string_view, std::string> require_str(const JsonValue& params, std::string_view key,
                                                         std::string_view command);
// A required number: absent or not a JSON number fails as above; a number
// that is not finite cannot come from JSON text.
std::expected<double, std::string> require_number(const JsonValue& params, std::string_view key,
                                                  std::string_view command);

// "missing `<key>`"
std::string missing_param_detail(std::string_view key);
// The text between backquotes, as the details of parameter errors quote a
// key, a name or a reference: "`A1:`".
std::string ticked(std::string_view text);

// The JSON value written compactly, as error details quote it.
std::string json_compact_text(const JsonValue& value);

}  // namespace tavix
