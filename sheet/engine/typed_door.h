// The application's typed door to the engine: the calls the program's own
// window makes, with positions and texts as they are held, not written out
// as a JSON command and read back. Scripts, recorded macros and fuzzing keep
// the JSON commands (execute.h); each call here ends in the same handler
// code as its command, so undo, protection and recalculation cannot differ.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/workbook.h"

namespace tavix {

// `cell.set` on one cell: `input` as typed into cell `cell` of sheet
// `sheet` (by position), one undo step when it changes the workbook. The log
// keeps it as the command {"sheet", "cell", "input"}.
CommandResult set_cell_input(EngineState& state, std::size_t sheet, CellRef cell, std::string_view input);

// The alert of the validation rule that governs a typed cell, when the
// typed text breaks it. `stop`: the rule's Stop alert, which refuses it.
struct CellEntryAlert {
  std::string title;
  std::string message;
  bool stop = false;
};

// A cell typed in the window: `input` checked against the validation rule
// of cell `cell` of sheet `sheet` (by position) and, unless the rule's Stop
// alert refuses it, set as `set_cell_input` sets it. One command: one
// availability check, one log line (`cell.set`), one undo step when the
// workbook changes, and nothing changed when it is refused. The answer is
// the rule's alert when the input breaks the rule.
std::expected<std::optional<CellEntryAlert>, std::string> enter_cell_input(EngineState& state, std::size_t sheet,
                                                                           CellRef cell, std::string_view input);

// `sheet.activate`: sheet `sheet` (by position) of the active window made
// the active one, its own selection restored. A change of view: logged as
// the command {"sheet"}, no undo step.
CommandResult activate_sheet(EngineState& state, std::size_t sheet);

// `selection.set` on the active sheet: `range` selected (widened to the
// merged areas it touches) with `active` as the active cell. Logged as the
// command {"range", "active"}; no undo step.
CommandResult set_selection(EngineState& state, const RangeRef& range, CellRef active);

// A workbook read from a file as `file.open` reads it (the same readers and
// messages, the file's absolute path kept as its source), with its reader's
// warnings; no window is made and nothing is calculated.
struct ReadWorkbook {
  Workbook workbook;
  std::vector<std::string> warnings;
};
std::expected<ReadWorkbook, std::string> read_workbook_file(const std::string& path);

// A workbook the caller read from the delimited text file at `path` made as
// `file.open` makes a CSV's: the first sheet named after the file, the row
// heights settled, the file's absolute path kept as its source.
void finish_text_workbook(Workbook& workbook, const std::string& path);

// Makes `workbook` a window of its own, calculated once, and the active one;
// its index.
std::size_t install_read_workbook(EngineState& state, Workbook workbook, std::optional<std::string> path,
                                  std::string title);

}  // namespace tavix
