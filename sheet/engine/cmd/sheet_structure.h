// The sheet-structure family: commands that change the shape of a workbook
// (its list of sheets; its rows, columns and blocks of cells) and the
// commands that show, colour and activate sheets.
//
// Every changing command here is one edit session (edit_session.h): its
// parameters are read and checked before the session starts, so a refusal
// leaves the workbook, the selection and the clipboard as they were. An edit
// that changes sheet names, positions or cell positions rewrites the formulas
// of the whole workbook and asks the commit for a full recalculation.
//
// Workbook structure protection: every command that changes the list of
// sheets or how a sheet tab looks (insert, delete, rename, move, copy, hide,
// unhide, tab colour) refuses on a workbook whose structure is protected,
// with kWorkbookProtected. Activating a sheet changes nothing stored and
// is allowed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/engine/json.h"
#include "sheet/formula/function_ref.h"
#include "sheet/formula/shape_rewrite.h"
#include "sheet/formula/structural.h"
#include "sheet/formula/tree.h"
#include "sheet/model/workbook.h"

namespace tavix {

struct EngineState;
struct EditSession;

inline constexpr std::string_view kWorkbookProtected = "The workbook is protected and cannot be changed.";
inline constexpr std::string_view kOneVisibleSheet = "A workbook must contain at least one visible worksheet.";
inline constexpr std::string_view kNoSheetsHidden = "No sheets are hidden.";

// --- sheets: insert, delete, rename, move and copy (sheet_tabs.cpp)
CommandResult insert_sheet_command(EngineState& state, const JsonValue& params);
CommandResult delete_sheet_command(EngineState& state, const JsonValue& params);
CommandResult rename_sheet_command(EngineState& state, const JsonValue& params);
CommandResult move_sheet_command(EngineState& state, const JsonValue& params);

// --- visibility, tab colour, activation (sheet_view.cpp)
CommandResult hide_sheet_command(EngineState& state, const JsonValue& params);
CommandResult unhide_sheet_command(EngineState& state, const JsonValue& params);
CommandResult tab_color_command(EngineState& state, const JsonValue& params);
CommandResult activate_sheet_command(EngineState& state, const JsonValue& params);
// `sheet.activate`'s work on a position already read.
CommandResult activate_sheet_at(EngineState& state, std::size_t index);
CommandResult next_sheet_command(EngineState& state, const JsonValue& params);
CommandResult previous_sheet_command(EngineState& state, const JsonValue& params);

// --- rows and columns (sheet_lines.cpp)

// Whole lines of one axis: `count` lines from `first`.
struct LineSpan {
  uint32_t first = 0;
  uint32_t count = 0;
};

// A row or column edit as the sheet's records see it: `count` lines
// inserted before `first`, or lines first..first+count-1 deleted.
struct LineEdit {
  Axis axis = Axis::Rows;
  uint32_t first = 0;
  uint32_t count = 0;
  bool insert = true;

  // The line rule for one position: only its coordinate on the edit's
  // axis changes. None when its line is deleted, or when an insertion
  // would carry it past 4294967295; the rule does not compare with the
  // sheet's last line (rekey_cell_map does, when asked).
  std::optional<CellRef> map_position(CellRef at) const noexcept;
  // The same edit as formulas and stored ranges see it.
  StructuralChange change() const noexcept;
};

// Rebuilds a map keyed by cell after an edit: each record under the new
// position `mapping` gives its old one, records without one discarded
// (with `bounds_check`, also those mapped off the sheet). Where several
// records land on one position the one with the largest old position
// wins. Values are moved, never copied or looked into; the map is rebuilt
// once, from a sorted list, rather than edited entry by entry.
template <class T, class Mapping>
void rekey_cell_map(std::map<CellRef, T>& map, Mapping&& mapping, bool bounds_check) {
  std::vector<std::pair<CellRef, T>> kept;
  kept.reserve(map.size());
  for (auto& [at, value] : map) {
    const std::optional<CellRef> to = mapping(at);
    if (!to) continue;
    if (bounds_check && (to->row > kMaxRow || to->col > kMaxCol)) continue;
    kept.emplace_back(*to, std::move(value));
  }
  map.clear();
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Equal keys sit together in old-position order: the last one stays.
    if (i + 1 < kept.size() && kept[i + 1].first == kept[i].first) continue;
    map.emplace_hint(map.end(), kept[i].first, std::move(kept[i].second));
  }
}

// The shared handlers of the four row and column commands, and their
// adapters with the axis fixed.
CommandResult insert_lines_command(EngineState& state, const JsonValue& params, Axis axis);
CommandResult delete_lines_command(EngineState& state, const JsonValue& params, Axis axis);
// The commands of Insert and Delete Sheet Rows and Columns.
template <Axis axis>
CommandResult insert_lines_of(EngineState& state, const JsonValue& params) {
  return insert_lines_command(state, params, axis);
}
template <Axis axis>
CommandResult delete_lines_of(EngineState& state, const JsonValue& params) {
  return delete_lines_command(state, params, axis);
}

// The lines a command names: the text of `rows` (or `cols`), else of
// `range`, else the last range of the selection; `count` (a non-negative
// integer) overrides the number, and 0 lines count as 1. The error of a bad
// text is under the axis key.
std::expected<LineSpan, std::string> parse_line_span(const EngineState& state, const JsonValue& params, Axis axis);
// Refuses an edit of lines that the target sheet's protection forbids: the
// permission, and for a deletion, locked line styles or locked cells.
std::expected<void, std::string> check_line_edit_protection(const EngineState& state, const JsonValue& params,
                                                            Axis axis, LineSpan span, bool insert);
// Refused insertion of lines that would push stored cells off the sheet. The
// message names this program, never another one.
inline constexpr std::string_view kLossOfData =
    "To prevent possible loss of data, Tavix cannot shift nonblank cells off of the worksheet.";
// Empties the engine clipboard when it was copied from the active window:
// its cells have moved.
void discard_clipboard_of_active_window(EngineState& state);
// `run_edit` of a body that moves cells: once the body succeeds the session
// recalculates everything and counts its cells as moved; once the edit is
// committed, the clipboard copied from the active window is emptied.
CommandResult run_cell_moving_edit(EngineState& state, FunctionRef<CommandResult(EditSession&)> body);

// The cell store moved by the edit: inserted lines push the cells at and
// after `first` on (those pushed off the sheet are dropped); deleted lines
// lose their cells and pictures, and the cells beyond come back.
void shift_store_lines(Sheet& sheet, const LineEdit& edit);
// Stores cells, sorted by row and then column, into a store whose other
// cells of those rows stay: band by band, the band's cells are taken out
// and put back merged with the new ones in order, so that every put
// appends (a put into the middle of a band moves the rest of the band,
// which made a column-wide put cost the square of the band's size). The
// new cells' positions must be empty.
void put_cells_in_order(CellStore& cells, std::vector<PlacedCell> incoming);
// A stored range after the edit, by the rule formulas follow; none when it
// does not survive. Normalised.
std::optional<RangeRef> map_range_through_edit(const RangeRef& range, const StructuralChange& change);
// A cell position after the edit (the top-left cell of its mapped one-cell
// range), or none.
std::optional<CellRef> map_cell_through_shift(const CellRef& at, const StructuralChange& change);
// The sheet's stored ranges after the edit: merges (one that shrinks to a
// cell goes), conditional formats, allow-edit ranges and validations (each
// losing its lost ranges, and going when none is left), the autofilter and
// the print area (cleared when lost).
void map_stored_ranges(Sheet& sheet, const StructuralChange& change);
// The sheet's own records after its cells moved by whole lines: line
// records, merges, conditional formats, allow-edit ranges, validations,
// tables, the autofilter, cell-keyed records (a record pushed off the sheet
// is discarded), sparkline locations and the print area.
void shift_lines_contents(Sheet& sheet, const LineEdit& edit);
// The sheet's own records after a block of cells was inserted or deleted
// with a shift (or moved): stored ranges, tables, cell-keyed records and
// sparkline locations. Line records and floating objects stay.
void shift_block_contents(Sheet& sheet, const StructuralChange& change);
// Inserts or removes the table columns that an edit of sheet columns
// first..first+count-1 adds to or takes from the table (its range as before
// the edit).
void adjust_table_columns(Table& table, uint32_t first, uint32_t count, bool insert);
// A formula text without "=" (a defined name's, a chart series') of the
// sheet named `host` after the edits of the sheet named `edited`, made one
// after the other: parsed, its references retargeted through the edits,
// printed back. A text that does not parse comes back unchanged.
std::string retarget_formula_text(std::string_view text, std::string_view host, std::string_view edited,
                                  std::span<const StructuralChange> changes);
// Every formula of the workbook that may refer to the edited sheet follows
// the edit: cell formulas (and array ranges on the edited sheet), defined
// names (only references naming the sheet), chart series and sparkline
// sources.
void retarget_workbook_formulas(Workbook& workbook, std::string_view edited, const StructuralChange& change);
// The same, leaving the array ranges that lie inside `arrays_in_place` on
// the edited sheet as they are: the cells a move has just written there
// already hold their moved ranges.
void retarget_workbook_formulas(Workbook& workbook, std::string_view edited, const StructuralChange& change,
                                const RangeRef& arrays_in_place);
// The same for several edits of one sheet made one after the other: each
// reference goes through them in order (a reference one of them removes
// stays #REF!), so one pass gives what a pass per edit would, while a
// formula reached by several edits is copied and stored once.
void retarget_workbook_formulas(Workbook& workbook, std::string_view edited,
                                std::span<const StructuralChange> changes,
                                std::optional<RangeRef> arrays_in_place = std::nullopt);

// --- moving columns (sheet_move_columns.cpp)

// `cols` (or `range`, else the selection) and `count` as for the column
// commands; `before`, the 0-based column before which the block lands,
// counted before the move. Answers {"cols": the moved columns' new place};
// the selection becomes those columns, the active cell keeping its row.
CommandResult move_columns_command(EngineState& state, const JsonValue& params);
// The edit itself, on a session's working copy: the `count` columns from
// `source` (counted once the gap is open) land before column `dest`.
void move_columns_edit(EditSession& session, std::size_t sheet, uint32_t source, uint32_t count, uint32_t dest);

// --- blocks of cells (sheet_cells.cpp)

// `shift`: right|down (default down) or row|column (entireRow,
// entireColumn), which insert whole lines as the row and column commands.
CommandResult insert_cells_command(EngineState& state, const JsonValue& params);
// `shift`: left|up (default up) or the whole-line forms.
CommandResult delete_cells_command(EngineState& state, const JsonValue& params);
// The refusal of a cell shift that would tear a table of the sheet; none
// for every other kind of edit.
std::optional<std::string_view> check_table_shift_conflict(const std::vector<Table>& tables,
                                                           const StructuralChange& change);

// --- inserting copied cells (sheet_insert_copied.cpp)

// `home.insertCopiedCells` {at?, shift?: down|right}: inserts rows, columns
// or shifted cells at `at` and pastes the engine clipboard there; a cut of
// whole rows or columns from the active window is moved. One undo step; a
// failing step puts the workbook, selection and clipboard back.
CommandResult insert_copied_cells_command(EngineState& state, const JsonValue& params);

// --- formula rewriting shared by the structure edits (sheet_rewrite.cpp)

// Rewrites one formula tree held on the sheet at `host` (the tree is taken
// over and given back).
using HostedRewrite = FunctionRef<FormulaExpr(std::size_t host, FormulaExpr expr)>;

// How a rewritten formula goes back into its cell.
enum class StoreRewritten : uint8_t {
  // Only when the printed rewrite differs from the stored text.
  WhenChanged,
  // Also every formula not yet in printed form (kept as read from a file),
  // so every formula that parses ends in printed form.
  Always,
};

// Rewrites the formula of every cell of the sheet at `host` that parses; a
// formula that does not parse is left as it is. The sheet is written (made
// private to the workbook) only when some formula is stored back; an array
// formula keeps its range. Answers how many cells were stored back.
// With `map_array`, the range of an array formula is mapped as well (kept
// when the map gives none), and a changed range stores the cell too.
// `affected`, when given, answers from a read-only look whether `rewrite`
// would change a tree; a formula it passes over is neither copied nor
// rewritten (in WhenChanged mode), which spares an edit the formulas it
// does not reach. It must never pass over a tree the rewrite changes.
//
// The sheet is walked one 64-row band at a time: a band's rewritten
// formulas are stored before the next band is read, so the walk never
// reads a store being written and its working list stays one band long.
//
// `by_shape`, when given, does what `rewrite` does for the records that
// share shapes (formula_shapes.h), once per shape and outcome rather than
// once per cell, so that they go on sharing; `rewrite` and `affected` then
// serve the records that keep trees of their own. A record left unchanged
// keeps its text, in either mode.
using ArrayRangeMap = std::function<std::optional<RangeRef>(const RangeRef&)>;
using FormulaTest = FunctionRef<bool(const FormulaExpr& expr)>;
std::size_t rewrite_sheet_formulas(Workbook& workbook, std::size_t host, HostedRewrite rewrite,
                                   StoreRewritten store, const ArrayRangeMap& map_array = {},
                                   const FormulaTest* affected = nullptr, ShapeRewriter* by_shape = nullptr);

// Rewrites a formula text without "=" (a defined name's, a chart series'):
// the printed rewrite, or none when the text does not parse.
std::optional<std::string> rewrite_formula_text(std::string_view text, std::size_t host, HostedRewrite rewrite);

}  // namespace tavix
