// The sheet-structure family's command records, in their fixed order.
//
// Every record of the family is written out with its texts and flags; a
// command whose handler has not landed yet carries no handler and is left
// out of the catalogue, so its id is unknown until it lands (its place in
// the order is kept by this list). Activating a sheet is logged but never an
// undo step; every other command of the family is both.
#include <algorithm>

#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/command.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

using Menu = std::vector<std::string_view>;
using Shortcut = std::optional<std::string_view>;

// Menu paths run from the outermost level inwards; this empty one is for commands with no place in
// the menus. The lists hold views, so their texts must outlive them, as string literals do.
const Menu kNoMenu{};
// These vectors are filled at program start, so `sheet_catalog` must not run from the initializer
// of a static object in another source file, where they might not be filled yet.
const Menu kInsert{"Home", "Cells", "Insert"};
const Menu kDelete{"Home", "Cells", "Delete"};
const Menu kFormat{"Home", "Cells", "Format"};
// One level deeper than `kFormat`, whose three steps it repeats; a change to those belongs in
// both.
const Menu kHideUnhide{"Home", "Cells", "Format", "Hide & Unhide"};

// Adjacent literals join with nothing between them, so each piece but the last ends in its own
// space.
constexpr std::string_view kInsertCopiedParams =
    "{at?: \"B3\", shift?: down|right}: inserts the copied cells at `at` (the active cell) and pastes them there. "
    "Whole copied rows or columns insert whole rows or columns; other blocks shift the cells at `at` down "
    "(default) or right. A cut of whole rows or columns moves them (Insert Cut Cells)";

}  // namespace

// Builds the list anew on each call, so the caller owns the result. Each record reads: shortcut,
// id, title, menu path, parameter text, availability check, handler, then two flags, the first for
// the log and the second for an undo step.
std::vector<CommandRecord> sheet_catalog() {
  const AvailabilityCheck W = workbook_open_available;
  // Used by `home.insertCopiedCells` alone, which needs copied cells to insert; the other records
  // take the check above.
  const AvailabilityCheck C = clipboard_available;
  // An empty shortcut, for the commands that have no key.
  const Shortcut none;
  // The row and column commands for inserting and deleting lines share a handler template, with
  // the axis fixed by its argument. The next and previous sheet commands carry the same flags as
  // `sheet.activate`, true then false, so a change of the active sheet is logged by whichever
  // route it comes.
  std::vector<CommandRecord> all{
      command_record("Ctrl+Shift+=", "home.insertRows", "Insert Sheet Rows", kInsert, "{rows?: \"3:5\", count?}", W,
                     insert_lines_of<Axis::Rows>, true, true),
      command_record(none, "home.insertColumns", "Insert Sheet Columns", kInsert, "{cols?: \"B:C\"}", W,
                     insert_lines_of<Axis::Columns>, true, true),
      command_record("Cmd+-", "home.deleteRows", "Delete Sheet Rows", kDelete, "{rows?}", W,
                     delete_lines_of<Axis::Rows>, true, true),
      command_record(none, "home.deleteColumns", "Delete Sheet Columns", kDelete, "{cols?}", W,
                     delete_lines_of<Axis::Columns>, true, true),
      command_record(none, "sheet.moveColumns", "Move Columns", kNoMenu,
                     "{cols?: \"B:C\", before: zero-based column index}", W, move_columns_command, true, true),
      command_record(none, "home.insertCells", "Insert Cells\u2026", kInsert, "{range?, shift: right|down|row|column}",
                     W, insert_cells_command, true, true),
      command_record(none, "home.insertCopiedCells", "Insert Copied Cells", kInsert, kInsertCopiedParams, C,
                     insert_copied_cells_command,
                     true, true),
      command_record(none, "home.deleteCells", "Delete Cells\u2026", kDelete, "{range?, shift: left|up|row|column}", W,
                     delete_cells_command, true, true),
      command_record("Shift+F11", "home.insertSheet", "Insert Sheet", kInsert, "{name?, before?: index}", W,
                     insert_sheet_command, true, true),
      command_record(none, "home.deleteSheet", "Delete Sheet", kDelete, "{sheet?}", W, delete_sheet_command, true,
                     true),
      command_record(none, "sheet.rename", "Rename Sheet", kFormat, "{sheet?, name}", W, rename_sheet_command, true,
                     true),
      command_record(none, "sheet.move", "Move or Copy Sheet\u2026", kFormat, "{sheet?, to: index, copy?: bool}", W,
                     move_sheet_command, true, true),
      command_record(none, "sheet.tabColor", "Tab Color", kFormat, "{sheet?, color: \"#FF0000\"|\"none\"}", W,
                     tab_color_command, true, true),
      command_record(none, "sheet.hide", "Hide Sheet", kHideUnhide, "{sheet?}", W, hide_sheet_command, true, true),
      command_record(none, "sheet.unhide", "Unhide Sheet\u2026", kHideUnhide, "{sheet}", W, unhide_sheet_command,
                     true, true),
      command_record(none, "sheet.activate", "Activate Sheet", kNoMenu, "{sheet: index | name}", W,
                     activate_sheet_command, true, false),
      command_record("Ctrl+PageDown", "sheet.next", "Next Sheet", kNoMenu, "{}", W, next_sheet_command, true, false),
      command_record("Ctrl+PageUp", "sheet.previous", "Previous Sheet", kNoMenu, "{}", W, previous_sheet_command,
                     true, false),
  };
  // Runs once the whole list is built and keeps the order of the records that stay. Users of the
  // result therefore need no null test before calling a handler.
  std::erase_if(all, [](const CommandRecord& r) { return r.handler == nullptr; });
  return all;
}

}  // namespace tavix
