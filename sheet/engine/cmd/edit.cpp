// The editing family's command records, in their fixed order.
//
// Every command of the family is listed here with its texts and flags; a
// command whose handler has not landed yet would carry no handler and be
// left out of the catalogue, its place in the order kept by this list.
#include <algorithm>

#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/clipboard.h"
#include "sheet/engine/cmd/edit_clear.h"
#include "sheet/engine/cmd/edit_find.h"
#include "sheet/engine/cmd/edit_select.h"
#include "sheet/engine/cmd/fill.h"
#include "sheet/engine/cmd/flash_fill.h"
#include "sheet/engine/cmd/format_painter.h"
#include "sheet/engine/cmd/paste_special.h"
#include "sheet/engine/command.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/undo.h"

namespace tavix {

namespace {

using Menu = std::vector<std::string_view>;
using Shortcut = std::optional<std::string_view>;

// The menu constants are paths from the outer tab or menu inwards; this empty one is for commands
// with no menu place, such as cell.set, selection.move and edit.autoFill. The vectors are built
// during static initialisation and edit_catalog reads them, so a static initialiser in another
// source file must not call it: they might not be constructed yet.
const Menu kNoMenu{};
// A path of one level, shared by Select All, Undo and Redo.
const Menu kEdit{"Edit"};
// Shared by both Go To commands, Find and Replace. The parts are views of string literals, so
// copying a path copies no text and the views stay valid for the whole run.
const Menu kFindSelect{"Home", "Editing", "Find & Select"};
// Format Painter sits here beside copy, cut and the pastes. edit.clearClipboard does not: it
// carries the Escape key and the empty path.
const Menu kClipboard{"Home", "Clipboard"};
// The five clear records share this path and differ in label and in the ClearKind their handler is
// instantiated with.
const Menu kClear{"Home", "Editing", "Clear"};
// Used by the four directional fills, Series and Flash Fill. range.fill and edit.autoFill also
// fill cells but take the empty path.
const Menu kFill{"Home", "Editing", "Fill"};

// Copy and cut take the same parameters and answer in the same form, so one text serves both and
// cannot drift apart. The two literals join without a separator; the blank that ends the first
// keeps "and" and "small" apart.
constexpr std::string_view kCopyParams =
    "{range?, html?: bool} \u2192 {range, text, html?} (html: a styled HTML table, only when requested and "
    "small enough)";

// Shortens the table below by fixing one of the two adjacent flags of command_record. Both are
// plain bools, so swapping them would still compile: the fixed true comes first, the caller's
// undoable second. Commands that enter, clear, fill, paste or replace pass true; selecting,
// finding, copying, cutting, undo and redo pass false.
CommandRecord record(Shortcut shortcut, std::string_view id, std::string_view label, const Menu& menu,
                     std::string_view params, AvailabilityCheck available, CommandHandler handler, bool undoable) {
  // Every command of the family is recordable.
  return command_record(shortcut, id, label, menu, params, available, handler, true, undoable);
}

}  // namespace

// Builds a new list on each call, so a caller may change its copy freely. A new command goes where
// it should stand in the order, with its id, parameter text, availability check, handler and undo
// flag kept in step, since nothing here checks the text against the handler.
std::vector<CommandRecord> edit_catalog() {
  // The usual check, used wherever an open workbook is all the command asks for. The one-letter
  // names keep each record of the table short.
  const AvailabilityCheck W = workbook_open_available;
  // Guards edit.undo alone; the other commands do not depend on the undo history.
  const AvailabilityCheck U = undo_available;
  // The counterpart for edit.redo, kept apart because undo and redo can be available independently
  // of each other.
  const AvailabilityCheck R = redo_available;
  // Guards edit.pasteSpecial alone. Plain edit.paste uses W instead, because its parameters can
  // bring their own text or html from the system clipboard.
  const AvailabilityCheck C = clipboard_available;
  // An empty optional, meaning that the command has no key of its own; this differs from a
  // shortcut holding an empty text.
  const Shortcut none;
  // The braces form an initializer list, whose elements are copied into the vector, so
  // CommandRecord has to stay copyable.
  std::vector<CommandRecord> all{
      record(none, "cell.set", "Enter Cell", kNoMenu,
             "{cell?: \"B2\", input: \"text, number or =formula\", sheet?, array?: bool}", W, cell_set_command, true),
      record(none, "range.setValues", "Set Values", kNoMenu,
             "{range?: \"A1\", values: [[...]] (rows of numbers/strings/bools/null; strings starting with = are "
             "formulas)}",
             W, range_set_values_command, true),
      record("Ctrl+Enter", "range.fill", "Fill Range With Input", kNoMenu,
             "{range?, input}: enters the same input in every selected cell (relative formulas adjust)", W,
             range_fill_command,
             true),
      record(none, "selection.set", "Select", kNoMenu, "{range: \"A1:B2,D4\" | cell, active?: \"A1\", sheet?}", W,
             selection_set_command, false),
      record(none, "selection.move", "Move Selection", kNoMenu,
             "{dr, dc, extend?: bool, jump?: bool (Ctrl+arrow), page?: bool}", W, selection_move_command, false),
      record(none, "selection.next", "Next Cell in Selection", kNoMenu,
             "{forward?: true, byRow?: false} (Enter/Tab inside a selection)", W, selection_next_command, false),
      record("Cmd+A", "edit.selectAll", "Select All", kEdit, "{} (current region first, then the whole sheet)", W,
             select_all_command, false),
      record("Ctrl+Shift+8", "selection.currentRegion", "Select Current Region", kNoMenu, "{}", W,
             select_current_region_command, false),
      record("Shift+Space", "selection.row", "Select Entire Row", kNoMenu, "{}", W, select_rows_command, false),
      record("Ctrl+Space", "selection.column", "Select Entire Column", kNoMenu, "{}", W, select_columns_command, false),
      record("Ctrl+G", "edit.goTo", "Go To\u2026", kFindSelect,
             "{reference: \"B5\" | \"Sheet2!A1:C3\" | name}", W, go_to_command, false),
      record(none, "edit.goToSpecial", "Go To Special\u2026", kFindSelect,
             "{kind: blanks|constants|formulas|comments|lastCell|currentRegion|visible|conditionalFormats|"
             "dataValidation|errors|numbers|text}",
             W, go_to_special_command, false),
      record("Cmd+Z", "edit.undo", "Undo", kEdit, "{steps?: 1}", U, undo_command, false),
      record("Cmd+Y", "edit.redo", "Redo", kEdit, "{steps?: 1}", R, redo_command, false),
      record("Cmd+C", "edit.copy", "Copy", kClipboard, kCopyParams, W, copy_command, false),
      record("Cmd+X", "edit.cut", "Cut", kClipboard, kCopyParams, W, cut_command, false),
      record("Cmd+V", "edit.paste", "Paste", kClipboard,
             "{at?: \"C3\", text?: \"tab-separated text from the system clipboard\", html?: \"the clipboard's HTML "
             "flavour; cells the source recorded as numbers (x:num, sdval) stay numbers\"}",
             W, paste_command, true),
      record("Ctrl+Cmd+V", "edit.pasteSpecial", "Paste Special\u2026", kClipboard,
             "{what: all|formulas|values|formats|comments|validation|allExceptBorders|columnWidths|"
             "formulasAndNumberFormats|valuesAndNumberFormats, operation?: none|add|subtract|multiply|divide, "
             "skipBlanks?, transpose?, link?}",
             C, paste_special_command, true),
      record("Escape", "edit.clearClipboard", "Cancel Copy", kNoMenu, "{}", W, clear_clipboard_command, false),
      record(none, "edit.clearAll", "Clear All", kClear, "{range?}", W, clear_command<ClearKind::All>, true),
      record(none, "edit.clearFormats", "Clear Formats", kClear, "{range?}", W, clear_command<ClearKind::Formats>,
             true),
      record("Delete", "edit.clearContents", "Clear Contents", kClear, "{range?}", W,
             clear_command<ClearKind::Contents>, true),
      record(none, "edit.clearComments", "Clear Comments and Notes", kClear, "{range?}", W,
             clear_command<ClearKind::Comments>, true),
      record(none, "edit.clearHyperlinks", "Clear Hyperlinks", kClear, "{range?}", W,
             clear_command<ClearKind::Hyperlinks>, true),
      record("Cmd+D", "edit.fillDown", "Fill Down", kFill, "{range?}", W, fill_down_command, true),
      record("Cmd+R", "edit.fillRight", "Fill Right", kFill, "{range?}", W, fill_right_command, true),
      record(none, "edit.fillUp", "Fill Up", kFill, "{range?}", W, fill_up_command, true),
      record(none, "edit.fillLeft", "Fill Left", kFill, "{range?}", W, fill_left_command, true),
      record(none, "edit.autoFill", "AutoFill", kNoMenu,
             "{source: \"A1:A2\", target: \"A1:A10\", mode?: series|alternate|copy|formats|values}: the fill-handle "
             "drag (alternate = Ctrl+drag: a lone number counts up, any other series copies)",
             W, autofill_command, true),
      record(none, "edit.fillSeries", "Series\u2026", kFill,
             "{range?, direction?: columns|rows, type?: linear|growth|date|autofill, step?: 1, stop?, dateUnit?: "
             "day|weekday|month|year}",
             W, fill_series_command, true),
      record("Ctrl+E", "edit.flashFill", "Flash Fill", kFill, "{range?}", W, flash_fill_command, true),
      record("Cmd+F", "edit.find", "Find\u2026", kFindSelect,
             "{what, matchCase?, wholeCell?, lookIn?: formulas|values, byColumns?, all?: bool, within?: "
             "sheet|workbook}",
             W, find_command, false),
      record("Ctrl+H", "edit.replace", "Replace\u2026", kFindSelect,
             "{what, with, matchCase?, wholeCell?, all?: true, within?: sheet|workbook}", W, replace_command, true),
      record(none, "edit.formatPainter", "Format Painter", kClipboard,
             "{sticky?: bool} \u2014 first call picks up the selection's formats; with {apply: \"C3:D4\"} pastes them",
             W, format_painter_command, true),
      record("F2", "edit.beginEdit", "Edit Cell", kNoMenu, "{}", W, begin_edit_command, false),
  };
  // Runs after the whole list is built, so a record added with a null handler still holds its
  // place in the source but does not reach the caller. The records that remain keep their relative
  // order.
  std::erase_if(all, [](const CommandRecord& r) { return r.handler == nullptr; });
  return all;
}

}  // namespace tavix
