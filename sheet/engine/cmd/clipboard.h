// The engine clipboard: copy, cut, Cancel Copy and paste.
//
// `edit.copy` and `edit.cut` keep, in the engine state, a reference to the
// window's workbook as it was at the copy (sheets are shared and copied
// only when written, so this costs nothing and later edits leave the
// clipboard's content alone), with the block and the text form handed to
// the system clipboard (and, on request, the HTML table of html_table.h).
// A copy of several ranges on the same rows or the same columns keeps a
// private glued copy of the workbook instead (values, not formulas). A cut
// changes nothing when it is made; a later paste of everything into the
// same window moves the block (paste_special.h).
//
// `edit.paste` decides where a paste comes from: when the system
// clipboard's text equals the text of the engine's last copy (trailing line
// breaks ignored) the paste is the engine's own, run as Paste Special with
// `what` "all"; otherwise the text is read as tab-separated rows and each
// cell text is typed into its cell through the cell-input parser, in one
// edit session; the HTML flavour only lets text cells keep the numbers the
// source recorded. A cell text the parser refuses is stored as that text.
//
// No clipboard command changes the clipboard on failure.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/cmd/html_table.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/sheet.h"

namespace tavix {

// The largest HTML flavour a paste reads; a longer one is ignored.
inline constexpr std::size_t kMaxPasteHtmlBytes = 16'777'216;

// The refusal of a cut of several ranges, of a copy of ranges that make no
// one block, and of a linked paste of a copy of several.
inline constexpr std::string_view kMultipleSelections = "This action won't work on multiple selections.";


// A multiple selection glued into one block: ranges that all span the same
// rows (placed side by side) or all the same columns (one below the other)
// and do not overlap. The result is a private copy of the workbook whose
// copied sheet holds the glued block from the top-left cell of the first
// range: values (a formula's last result), styles, pictures in cells,
// comments, merges wholly inside a range, and the column (or row) records.
// Nothing when the ranges cannot be glued.
struct GluedSelection {
  WorkbookRef workbook;
  RangeRef range;
};
std::optional<GluedSelection> glue_selection(const WorkbookRef& workbook, std::size_t sheet,
                                             std::span<const RangeRef> ranges);

// `edit.copy` / `edit.cut` {range?, sheet?, html?} -> {range, text, html?}.
CommandResult copy_selection(EngineState& state, const JsonValue& params, bool cut);
CommandResult copy_command(EngineState& state, const JsonValue& params);
CommandResult cut_command(EngineState& state, const JsonValue& params);
// `edit.clearClipboard`: empties the clipboard and the Format Painter's pick.
CommandResult clear_clipboard_command(EngineState& state, const JsonValue& params);

// Rows of cell texts; rows may differ in length.
using TextGrid = std::vector<std::vector<std::string>>;

// Tab-separated text read with quoting: a field opening with a double quote
// runs to the next lone double quote (a doubled one stands for itself) and
// may hold tabs and line breaks; carriage returns outside quotes are
// dropped; a final line feed adds no empty row.
TextGrid parse_pasted_text(std::string_view text);

// Types the grid into the sheet from `start` in one edit session (cells
// past the sheet's edge are skipped) and selects the pasted block. A text
// cell keeps the number its cell of `html` (same row, same position)
// recorded, as `apply_html_number` allows.
CommandResult write_text_grid(EngineState& state, const TextGrid& grid, CellRef start, std::size_t sheet,
                              const HtmlRows& html = {});

// `edit.paste` {text?, html?, at?, sheet?}.
CommandResult paste_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
