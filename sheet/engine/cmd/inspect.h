// The inspection queries: read-only commands through which scripts and the
// application look at the engine and its active workbook window.
//
//   document.inspect  an overview of the whole workbook window
//   sheet.read        the values (or formulas, or shown texts) of a range
//   cell.get          everything known about one cell
//   selection.stats   statistics of the selection (queries.h)
//   history.list      the undo and redo labels
//   app.commands      every command with its availability
//
// None of them is logged or pushes an undo step, and none changes the
// engine state: the workbook, its dirty state, the log and both histories
// stay exactly as they were.
//
// Hidden formulas stay hidden: on a protected sheet, a formula whose cell
// style carries the hidden flag is never shown by `sheet.read` or
// `cell.get`; its value is reported instead.
#pragma once

#include <cstdint>

#include "sheet/core/value.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/workbook.h"
#include "sheet/engine/detail/style_json.h"

namespace tavix {

// `sheet.read` never reads more cells than this in one call.
inline constexpr uint64_t kMaxReadCells = 1'000'000;

// The JSON form of a value: null, a number (null when not finite), a
// string, a boolean, {"error": literal}, or rows of elements for an array.
JsonValue value_to_json(const Value& value);

// The JSON form the workbook file uses for a comment and a link (styles:
// style_json.h).
JsonValue comment_to_json(const Comment& comment);
JsonValue hyperlink_to_json(const Hyperlink& link);

// The title shown for a window: its file name without folder and last
// extension, else the window's own name.
std::string window_file_stem(const WorkbookWindow& window);

// One sheet's description in `document.inspect`.
JsonValue describe_sheet(const Sheet& sheet, const Theme& theme);

CommandResult inspect_document(EngineState& state, const JsonValue& params);
CommandResult read_range(EngineState& state, const JsonValue& params);
CommandResult get_cell(EngineState& state, const JsonValue& params);
CommandResult list_history(EngineState& state, const JsonValue& params);
CommandResult list_commands(EngineState& state, const JsonValue& params);

}  // namespace tavix
