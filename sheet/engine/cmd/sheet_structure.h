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

#include <cstddef>
#include <string_view>

#include "sheet/engine/command.h"
#include "sheet/engine/json.h"
#include "sheet/formula/function_ref.h"
#include "sheet/formula/tree.h"
#include "sheet/model/workbook.h"

namespace tavix {

struct EngineState;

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
CommandResult next_sheet_command(EngineState& state, const JsonValue& params);
CommandResult previous_sheet_command(EngineState& state, const JsonValue& params);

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
std::size_t rewrite_sheet_formulas(Workbook& workbook, std::size_t host, HostedRewrite rewrite,
                                   StoreRewritten store);

// Rewrites a formula text without "=" (a defined name's, a chart series'):
// the printed rewrite, or none when the text does not parse.
std::optional<std::string> rewrite_formula_text(std::string_view text, std::size_t host, HostedRewrite rewrite);

}  // namespace tavix
