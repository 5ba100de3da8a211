// The formatting family: the Home tab's commands that change how cells,
// rows and columns look, and the one edit most of them share.
//
// Almost every cell-formatting command reads its own parameters, works out
// one change of a style (a StyleTransform: "the same style, but bold") and
// hands it to `restyle_ranges`, which in one committed edit:
//   ranges in order -> whole columns / whole rows through their LineInfo
//   records and the cells stored in them | cell ranges position by position
//   (at most 4,000,000 per range) -> commit (recalculation, row heights) ->
//   install.
// A transform runs at most once per distinct old style id in a command: the
// cache from old id to new id is shared by all ranges of the command, so a
// million cells in three styles cost three transforms and three interned
// records. A failing range (too large) discards the earlier ranges too:
// nothing reaches the window before the commit.
//
// The order every restyling command follows: its own parameters (their
// errors first), then the target (`param_sheet_range`,
// `param_range_or_selection`), then "no workbook open", then the sheet's
// protection (`format_cells`), then the edit.
//
// Toggling and stepping commands start from the active cell of the active
// sheet (`active_cell_style`), also when `sheet` names another sheet, and
// write one result into every target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/formula/function_ref.h"
#include "sheet/model/style.h"

namespace tavix {

// --- the shared edit

// Copies the record of the old id, changes the copy as its command says and
// interns it; never fails. May add records to the table.
using StyleTransform = FunctionRef<StyleId(StyleTable& styles, StyleId old_id)>;

// The largest cell range restyled position by position.
inline constexpr uint64_t kMaxRestyleCells = 4'000'000;
// Cell ranges up to this many rows send their rows to the height pass.
inline constexpr uint64_t kMaxRestyleFitRows = 100'000;

// Restyles the ranges of sheet `sheet` of the active window's workbook in
// one edit (see the header comment). Errors: "no workbook open"; a cell
// range above kMaxRestyleCells: "invalid parameters for `format`: selection
// too large to format cell by cell"; "no such sheet"; the commit's checks.
CommandResult restyle_ranges(EngineState& state, std::size_t sheet, const std::vector<RangeRef>& ranges,
                             StyleTransform transform);

// The new style of a position of a cell range, from its row, column and old
// style (the stored cell's, else the row's, else the column's).
using PositionStyle = FunctionRef<StyleId(uint32_t row, uint32_t col, StyleId old_id)>;

// Gives every position of a cell range the style `next` answers: a stored
// cell takes it (and goes when left without value, formula or style); an
// empty position gets a cell of its own when the style differs from the one
// it shows, or always (with a style other than 0) when `store_same` is set.
// The range's rows are rewritten band by band in ascending order, so a range
// that fills the gaps of a full sheet appends to each band instead of
// inserting into its middle once per new cell.
void restyle_block(Sheet& sheet, const RangeRef& range, PositionStyle next, bool store_same);

// The target, the workbook check and the protection check, then
// `restyle_ranges`: the common tail of every restyling command.
CommandResult restyle_target(EngineState& state, const JsonValue& params, StyleTransform transform);

// "The cell or chart you're trying to change is on a protected sheet."
inline constexpr std::string_view kProtectedSheetMessage =
    "The cell or chart you're trying to change is on a protected sheet.";

// Which protection flag a command needs.
enum class FormatPermission : uint8_t { Cells, Rows, Columns };
// Refuses with kProtectedSheetMessage when the sheet of the active window's
// workbook is protected without the permission; a sheet index past the end
// passes. Needs an active window ("no workbook open" otherwise).
std::expected<void, std::string> check_format_allowed(const EngineState& state, std::size_t sheet,
                                                      FormatPermission permission);

// The style at the active cell of the active window's active sheet (the
// cell's own, else its row's, else its column's, else the default), copied.
// "no workbook open" when no window is active or the active sheet is gone.
std::expected<Style, std::string> active_cell_style(const EngineState& state);

// --- parameter readers of the family

// The `color` parameter: a theme object {theme, tint?}, "none" / "auto" /
// "automatic" (any case) for Auto, or an RGB text ("#C00000", "FFC00000").
// None when absent or unreadable.
std::optional<Color> parse_color_param(const JsonValue* value);

// --- number formats

// The code of a built-in format name ("Number" -> "0.00"); any other text
// is itself the code.
std::string number_format_for_name(std::string_view name);
// The accounting and comma codes of the presets.
extern const std::string_view kAccountingFormat;
extern const std::string_view kCommaFormat;
// One more (step > 0) or one fewer (step <= 0) decimal place in a section
// of a number-format code, read as text: quoted texts and bracketed parts
// do not count, an exponent ends the scan.
std::string step_format_section_decimals(std::string_view section, int32_t step);
// The stepped code for a whole code: "General" counts the decimals of the
// active cell's number; any other code steps each ";" section.
std::string step_format_decimals(std::string_view code, const Value& value, int32_t step);

// --- the catalogue

// The 48 records of the formatting family in their fixed order; records
// whose handler has not landed carry a null handler (format_catalog leaves
// them out).
std::vector<CommandRecord> formatting_commands();

}  // namespace tavix
