// The spreadsheet engine's state: its open workbook windows, the command log
// and the small bits of state that single command families keep between
// calls (clipboard, picked format, last find, pending interface requests).
//
// A WorkbookWindow is one open workbook: a shared reference to the Workbook,
// the calculation state that describes exactly that workbook, the selection,
// the undo and redo history and what the window knows about its file.
//
// Sharing. A Workbook is held through WorkbookRef (a counted reference to a
// const Workbook). The window's `workbook`, its `saved_workbook`, every undo
// step, the clipboard and a format pick may all point at one workbook, so
// nothing ever writes a workbook that another holder can see: writers go
// through `workbook_mut`, which copies the workbook record first when the
// window's reference is not the only one (the copy shares every sheet, so it
// costs the record, not the cells), or through an edit session's private
// working copy.
//
// Identity, not content. The dirty test and the undo detection of
// `execute_command` compare references: a window is dirty exactly when
// `workbook` and `saved_workbook` are different objects.
//
// Invariants:
//  - `selection` is never empty and the active cell lies inside the sheet;
//  - `active` indexes `windows` whenever a workbook is open (an index at or
//    past the end means "no workbook open");
//  - `calc` always describes the window's current `workbook`: whoever puts a
//    workbook of other content in its place rebuilds it;
//  - `document_id` is never reused within the process (one atomic counter
//    for every engine state);
//  - a window's undo list holds at most kMaxUndoSteps steps.
//
// Threads: an EngineState is used by one thread at a time and holds no
// locks; workbook references are counted atomically, so a workbook may be
// shared with another engine state and released from either side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/formula/function_ref.h"
#include "sheet/formula/language.h"
#include "sheet/calc/calc_state.h"
#include "sheet/core/ref.h"
#include "sheet/engine/json.h"
#include "sheet/model/workbook.h"

namespace tavix {

// A workbook shared between windows, undo steps, the clipboard and picks.
// Every workbook put into a WorkbookRef is created non-const
// (std::make_shared<Workbook>), so `workbook_mut` may write through the sole
// reference in place.
using WorkbookRef = std::shared_ptr<const Workbook>;

inline constexpr std::size_t kMaxUndoSteps = 100;
// The log is trimmed when it passes kMaxLogEntries, by kLogTrim entries at
// once, so the cost of trimming is spread over many commands.
inline constexpr std::size_t kMaxLogEntries = 10'000;
inline constexpr std::size_t kLogTrim = 5'000;
// A new blank workbook never has more sheets than this.
inline constexpr uint64_t kMaxNewWorkbookSheets = 255;

struct EngineOptions {
  // Author of a comment or reply made without an `author` argument.
  std::string user_name = "Tabellium User";
  // Words added to the dictionary; spelling does not report them.
  std::vector<std::string> dictionary_words;
  // Sheets of a workbook made by `file.new` (0 and 1 give one, at most 255).
  uint64_t new_workbook_sheets = 1;
  bool show_formula_bar = true;
  // Rulers in Page Layout view (`view.ruler`).
  bool show_ruler = true;
  // Read outside the engine's commands.
  std::string enter_direction = "down";
  std::string default_font = "Calibri";
  float default_font_size = 11.0f;
  std::array<bool, 2> flags{true, false};
  std::vector<std::vector<std::string>> custom_lists;
};

// The selection state of one sheet, kept while another sheet is active.
struct SheetSelection {
  std::vector<RangeRef> selection{RangeRef::single({})};
  CellRef active_cell;
  CellRef anchor;
};

// The state before an undoable command, or after an undone one.
struct UndoStep {
  std::string label;  // the command's label without trailing "…"
  std::vector<RangeRef> selection;
  CellRef active_cell;
  CellRef anchor;
  WorkbookRef workbook;
};

// A successful recordable command: its id as called and its parameters with
// every secret removed.
struct CommandLogEntry {
  std::string id;
  JsonValue params;
};

// An allow-edit range whose password was given in this window.
struct UnlockedRange {
  std::string sheet;
  std::string title;
  friend bool operator==(const UnlockedRange&, const UnlockedRange&) = default;
};

// A request to the interface, taken by it in order.
//  - Dialog: open the dialog `name` with the JSON object `args` (the
//    formulas tab's dialogs, the file family's "open", "save", ...);
//  - StartEdit: start editing the active cell, with `text` when given;
//  - Notice: show `text`;
//  - OpenAddress: open the web address `text`.
struct UiRequest {
  enum class Kind : uint8_t { Dialog, StartEdit, Notice, OpenAddress };
  Kind kind = Kind::Dialog;
  std::string name;
  std::optional<std::string> text;
  JsonValue args = JsonValue::object();

  static UiRequest dialog(std::string name, JsonValue args = JsonValue::object());
  static UiRequest start_edit(std::optional<std::string> text = std::nullopt);
  static UiRequest notice(std::string text);
  static UiRequest open_address(std::string address);
};

// The engine's internal clipboard: what `edit.copy` or `edit.cut` took.
struct EngineClipboard {
  std::string text;              // the text form handed to the system clipboard
  std::vector<RangeRef> ranges;  // every range of a multiple selection, else empty
  WorkbookRef workbook;          // the workbook to paste from, as copied
  uint64_t sheet = 0;
  RangeRef range;                // the block to paste from
  RangeRef source_range;         // the first range as selected, before normalising
  uint64_t document_id = 0;      // the window the copy came from
  bool cut = false;
};

// The formats picked by the Format Painter.
struct FormatPick {
  WorkbookRef workbook;
  uint64_t sheet = 0;
  RangeRef range;
  bool sticky = false;
};

enum class CellMode : uint8_t { Ready, Enter, Edit, Point };
std::string_view cell_mode_name(CellMode mode) noexcept;

struct WorkbookWindow {
  CalcState calc;
  std::vector<RangeRef> selection{RangeRef::single({})};
  CellRef active_cell;
  CellRef anchor;
  std::vector<UndoStep> undo;  // oldest first
  std::vector<UndoStep> redo;  // oldest first
  std::string title;
  std::vector<SheetSelection> sheet_selections;
  std::vector<UnlockedRange> unlocked_ranges;
  std::optional<std::string> path;
  WorkbookRef workbook;
  WorkbookRef saved_workbook;
  uint64_t version = 1;
  uint64_t document_id = 0;
  // The format the window's file was read in ("xlsx", "csv", ...).
  std::optional<std::string> file_format;
  // Opening kept results the file saved for circular references.
  bool keeps_circular_results = false;

  // The workbook for writing: used in place when this window holds the only
  // reference, else copied first (the copy shares every sheet) and the
  // window's reference replaced by the copy.
  Workbook& workbook_mut();

  // Unsaved changes: the current workbook is not the one last opened or
  // saved (compared by identity).
  bool is_dirty() const noexcept { return workbook.get() != saved_workbook.get(); }

  // Makes the sheet at `index` the active one and brings back the selection
  // it had; an index past the end or the current sheet changes nothing. A
  // clean window stays clean.
  void activate_sheet(uint64_t index);

  // The saved selection state.
  void set_selection(std::vector<RangeRef> ranges, CellRef active, CellRef anchor_cell);
};

struct EngineState {
  // Every engine reads and writes formulas through the model's formula
  // language; installing the default one is idempotent. The workers of
  // large recalculations start now, in the background.
  EngineState();

  std::vector<WorkbookWindow> windows;
  uint64_t active = 0;
  EngineOptions options;
  std::vector<CommandLogEntry> command_log;
  std::optional<uint64_t> recording_from;
  std::vector<UiRequest> ui_requests;
  std::optional<EngineClipboard> clipboard;
  std::optional<FormatPick> format_pick;
  std::optional<JsonValue> last_find;
  std::vector<uint64_t> hidden_windows;
  // The ink tool ("pen", "eraser" or empty) and the pen settings of the
  // draw commands; they live as long as the engine state, never saved.
  std::string ink_tool;
  std::string pen_color;
  float pen_width = 0;
  bool show_comments = false;
  bool show_all_notes = false;
  CellMode cell_mode = CellMode::Ready;
  // How many commands are running right now: 1 inside a handler run by a
  // caller, 2 or more inside a command that another command runs. Only the
  // outermost command logs and pushes undo steps.
  uint32_t command_depth = 0;
  // Whether a changing command leaves an undo step in its window. A holder
  // that keeps the history of the workbook itself, with what it shows around
  // it (the composite document's page steps hold the workbook), turns this
  // off: the workbook's past states are then kept once, the window's undo
  // and redo lists stay empty, and its change counter still counts every
  // change.
  bool keeps_undo_history = true;

  // Appends the window, makes it active and returns its index.
  uint64_t install_window(WorkbookWindow window);
  // Creates, installs and activates a new blank workbook window titled
  // "Book<n>" with the smallest n that no window without a path uses.
  uint64_t new_blank_window();
  // Removes the window; later windows move down. An index past the end
  // does nothing.
  void close_window(uint64_t index);

  bool has_active_window() const noexcept { return active < windows.size(); }
  // The active window, or null when no workbook is open.
  WorkbookWindow* active_window() noexcept { return has_active_window() ? &windows[active] : nullptr; }
  const WorkbookWindow* active_window() const noexcept {
    return has_active_window() ? &windows[active] : nullptr;
  }
  // The window with that document id, or null.
  WorkbookWindow* window_by_document_id(uint64_t id) noexcept;
};

// Builds a window around a workbook handed over by value: the workbook is
// recalculated with a fresh calculation state, the selection is the active
// sheet's stored active cell, the history is empty, the window is clean,
// `version` is 1 and the document id is new. Not installed. Without
// iterative calculation the formulas of a circular reference keep the
// results the workbook holds (those a file saved) rather than #CIRC!, and
// so do the formulas reading them, until one of their inputs changes.
WorkbookWindow new_workbook_window(Workbook workbook, std::optional<std::string> path, std::string title);

// Whether the formula at the cell reads its own result, directly or through
// other cells, in a window that kept results a file saved for circular
// references (the cell may show such a result instead of #CIRC!). False in
// every other window, where a circular formula shows #CIRC!.
bool keeps_circular_result(const WorkbookWindow& window, std::size_t sheet, uint32_t row, uint32_t col);
// A full recalculation of the window's workbook (`recalc` runs it on
// `workbook`) that keeps, as opening the file did, the results the file
// saved for circular references: in a window that kept such results, the
// cells of a cycle still holding one keep it.
void recalculate_keeping_circular_results(const WorkbookWindow& window, Workbook& workbook,
                                          FunctionRef<void()> recalc);

// The next process-wide document id (never 0, never repeated).
uint64_t next_document_id() noexcept;

}  // namespace tavix
