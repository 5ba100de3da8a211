// The edit session: how every changing command changes a workbook.
//
// A changing command never writes the window's workbook. `run_edit` gives
// its body an EditSession holding a private working copy of the active
// window's workbook; the body writes the copy and records what it wrote.
// Then the session is committed, in this order:
//   1. table synchronisation (table_sync.h): header cells rename columns;
//   2. unless cells moved: protected cells (`compare_edited_sheets`);
//   3. unless full recalculation: parts of array formulas
//      (`check_array_edits`);
//   4. rows to fit gain the changed cells (at most 200,000 of them);
//   5. recalculation: the whole workbook (after rows merely put in another
//      order, without the formulas that keep their values), or from the
//      changed cells;
//   6. automatic heights of the rows to fit;
//   7. install: the copy becomes the window's workbook (a new shared
//      reference, also when nothing changed) with the session's selection.
// A body error or a refused check ends the command with the window exactly
// as it was: the working copy is dropped.
//
// Copy-on-write. The working copy is a copy of the workbook record: its
// sheet list holds the very same shared sheets, and the shared tables
// (names, styles, ...) stay shared until written. A body writes a sheet only
// through `EditSession::sheet_mut` (Workbook::sheet_mut), which copies that
// sheet's record while another holder still has it; the copy shares every
// 64-row band of cells, and a write copies one band. After the body every
// sheet of the copy is either the window's very sheet (unwritten) or a
// private one, which is how the commit checks find what changed without
// looking at unwritten sheets.
//
// When TABELLIUM_PROFILE is set (to any value, the empty text included),
// every commit writes three timing lines to standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/recalc.h"
#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/formula/function_ref.h"
#include "sheet/model/workbook.h"

namespace tavix {

struct EditSession {
  // The working copy of the window's workbook.
  Workbook workbook;
  // Every cell the command wrote (duplicates allowed), as the
  // recalculation's cell keys: sheet index, row, column, all from 0.
  std::vector<CellKey> changed_cells;
  // Rows whose automatic height must be recomputed (the column plays no
  // part); the changed cells join them at commit.
  std::vector<CellKey> rows_to_fit;
  // The command's copy of the window's selection; installed with the copy.
  std::vector<RangeRef> selection;
  CellRef active_cell;
  CellRef anchor;
  // Recalculate the whole workbook at commit and skip the array check.
  bool full_recalc = false;
  // Cells were shifted (inserted, deleted or moved lines or blocks): the
  // commit skips the position-by-position protection check.
  bool cells_moved = false;
  // With full_recalc, set by a command whose one change put rows in another
  // order: the recalculation then leaves the formulas that keep their
  // values (recalculate_after_moving_rows). Dropped when the table
  // synchronisation writes cells.
  std::optional<MovedRows> moved_rows;

  // The sheet for writing (copied first while shared); null out of range.
  Sheet* sheet_mut(std::size_t index) { return workbook.sheet_mut(index); }
  // Records a written cell.
  void mark_changed(std::size_t sheet, uint32_t row, uint32_t col) {
    changed_cells.push_back(CellKey{sheet, row, col});
  }
  // Stores a cell into the working copy and records it as changed.
  void put_cell(std::size_t sheet, uint32_t row, uint32_t col, Cell cell);
};

// The working copy of a workbook: the record copied, the sheets shared.
Workbook begin_edit_session(const Workbook& workbook);

// The body of a changing command: changes the session, answers the result.
using EditBody = FunctionRef<CommandResult(EditSession&)>;


// Runs a changing command's body in a session on the active window's
// workbook and commits it (steps in the header comment). Fails with "no
// workbook open" without an active window, with the body's error, or with
// a commit check's message; in every failure the window is untouched.
CommandResult run_edit(EngineState& state, EditBody body);

// `run_edit` with the working copy's sheet `index` for writing (copied
// first while shared): "no such sheet" when the copy has none.
using SheetEditBody = FunctionRef<CommandResult(EditSession&, Sheet&)>;
CommandResult run_sheet_edit(EngineState& state, std::size_t index, SheetEditBody body);

// --- commit checks (also usable on their own)

// Allowed, or the message that refuses a change of a locked cell of the
// protected `sheet` (the version before the edit) at (row, col): an
// allow-edit range without password containing the cell allows it, and so
// does one whose (sheet name, title) is in `unlocked`.
std::expected<void, std::string> check_locked_cell_edit(const Sheet& sheet, uint32_t row, uint32_t col,
                                                        const std::vector<UnlockedRange>& unlocked);

// Refuses a change of content (value or formula; a style alone is not
// content) in a locked cell of a protected sheet of `before`. Each sheet is
// paired with the working copy's sheet of the same name; a sheet that is
// still the very same shared sheet was not written and is not looked into.
std::expected<void, std::string> compare_edited_sheets(const Workbook& before, const Workbook& after,
                                                       const std::vector<UnlockedRange>& unlocked);

// Refuses content written into a cell of a multi-cell array formula other
// than its anchor, while the array formula is still there:
// "You can't change part of an array.".
std::expected<void, std::string> check_array_edits(const Workbook& before, const Workbook& after);

// Recomputes the automatic height of one row of the working copy (row
// heights in pixels, capped at 546); a row with a custom height is left.
// Only rows with a large font, wrapping or a line feed are measured. A
// wrapped cell of a hidden column counts the lines of its text as written:
// it shows nothing, so wrapping it to no width must not raise its row.
void autofit_row_after_edit(Workbook& workbook, std::size_t sheet, uint32_t row);

// The estimated width in pixels of one line of text at a font size in
// points: a width factor per character, summed, times the size, 1.07 for
// bold, times 96/72.
float estimate_text_width(std::string_view line, float font_size, bool bold);

// The lines of a cell text as the automatic sizes measure them: a line
// feed ends a line, and the carriage return before it; a final line feed
// opens no further line, and the empty text has none.
std::vector<std::string_view> cell_text_lines(std::string_view text);

// The most changed cells whose rows are refitted at commit.
inline constexpr std::size_t kMaxRowsToFitFromChanges = 200000;
// The tallest automatic row height, in pixels.
inline constexpr float kMaxAutoRowHeight = 546.0f;

// Elapsed time for the profile lines: the largest of s, ms, µs and ns in
// which the value is at least 1, with its significant decimals and no
// trailing zeros ("12.5ms", "830µs").
std::string format_elapsed(uint64_t nanoseconds);

}  // namespace tavix
