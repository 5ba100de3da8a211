// Small routines of the data tools that other command families call: cell
// scans of a range that answer one question, the texts that AutoSum and the
// scenario store build, table naming, the shared protection error, the
// lists of the analysis toolpak, the solver and the page breaks, and the
// report writer of the analysis toolpak. Each is a plain function of its
// arguments unless its comment says otherwise.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/formula/function_ref.h"
#include "sheet/model/workbook.h"

namespace tavix {

// --- cell scans (stored cells only, row by row, stopping at the first hit)

struct FoundCell {
  uint32_t row = 0;
  uint32_t col = 0;
  const Cell* cell = nullptr;
};

// The first cell holding a formula whose value is #SPILL!.
std::optional<FoundCell> first_spill_formula_cell(const Sheet& sheet, const RangeRef& range);
// The first stored cell (a style alone counts) at another position than
// `except`.
std::optional<CellRef> first_other_stored_cell(const Sheet& sheet, const RangeRef& range, CellRef except);
// A stored TRUE whose style's number format is exactly "checkbox".
bool has_true_checkbox(const Sheet& sheet, const RangeRef& range, const StyleTable& styles);
// A stored cell of the ranges whose own style is locked.
bool has_locked_cell(const Sheet& sheet, const RangeRef& first, const std::optional<RangeRef>& second,
                     const StyleTable& styles);
// A row of first..last whose row style (style 0 without one) is locked.
bool has_locked_row_style(const std::map<uint32_t, LineInfo>& rows, uint32_t first, uint32_t last,
                          const StyleTable& styles);

// --- texts

// The text each cell of the row shows (the formula, with "=", while the
// sheet shows formulas and protection does not hide it), appended to
// `out`; with `trim`, Unicode white space trimmed from both ends.
void shown_cell_texts(const Workbook& workbook, const Sheet& sheet, uint32_t row, std::span<const uint32_t> columns,
                      std::vector<std::string>& out, bool trim);

// (row, column, formula text) for each column: "=FN(<block>)" at the
// target row, the block being the column from `first_row` to `last_row`.
struct PlacedFormula {
  uint32_t row = 0;
  uint32_t col = 0;
  std::string text;
  friend bool operator==(const PlacedFormula&, const PlacedFormula&) = default;
};
std::vector<PlacedFormula> autosum_formulas(uint32_t target_row, uint32_t first_row, uint32_t last_row,
                                            std::string_view function, const std::vector<uint32_t>& columns);

// The text cut into pieces of `n` characters (n > 0), each with its double
// quotes doubled and enclosed in double quotes; an empty text gives none.
std::vector<std::string> chunk_quoted_texts(std::string_view text, std::size_t n);

// The name as stored that matches `text` (both trimmed, ASCII case
// ignored), searching `first` before `second`.
std::optional<std::string> find_name_in_lists(std::string_view text, const std::vector<std::string>& first,
                                              const std::vector<std::string>& second);

// "Table<counter>" with the counter advanced after each try, until no table
// of the workbook bears the name (ASCII case ignored).
std::string next_table_name(uint64_t& counter, const Workbook& workbook);

// "The cell or chart you're trying to change is on a protected sheet."
std::unexpected<std::string> protected_sheet_error();
// Invalid parameters of `insert.slicer`: "table has no column `<name>`".
std::unexpected<std::string> slicer_column_error(std::string_view column);

// --- lookups

// The first position whose cell holds a formula.
std::optional<CellRef> first_formula_cell(const Sheet& sheet, const std::vector<CellRef>& positions);
// The first edit range titled `title`, ASCII case ignored; null when none.
const EditRange* find_title_caseless(const std::vector<EditRange>& ranges, std::string_view title);
// The colours of an array's elements; elements that are no colour are
// skipped.
std::vector<Color> read_color_list(const JsonValue& array);

// --- lists of the analysis, solver and page setup commands
// Spans are half-open [start, end) unless said otherwise.

// One SplitMix64 draw per index, scaled into [lower[i], upper[i]); the
// state is left advanced.
std::vector<double> random_point_in_bounds(const std::vector<double>& lower, const std::vector<double>& upper,
                                           std::size_t start, std::size_t end, uint64_t& state);
// low + k (high - low) / n for k = first..last inclusive.
std::vector<double> evenly_spaced_values(double low, double high, double n, std::size_t first, std::size_t last);
// Rows start..end-1 of the n × n identity matrix.
std::vector<std::vector<double>> identity_rows(std::size_t n, std::size_t start, std::size_t end);
// Rows start..end-1 of M · v over d columns; missing entries count 0.
std::vector<double> matrix_times_vector(const std::vector<std::vector<double>>& m, const std::vector<double>& v,
                                        std::size_t d, std::size_t start, std::size_t end);
// intercept + Σ coefficient[k] · column[k][i] for each observation.
std::vector<double> fitted_values(double intercept, const std::vector<double>& coefficients,
                                  const std::vector<std::vector<double>>& columns, std::size_t column_count,
                                  std::size_t start, std::size_t end);
// x[i] - y[i] for each index.
std::vector<double> paired_differences(const std::vector<double>& x, const std::vector<double>& y,
                                       std::size_t start, std::size_t end);
// Page-break rows (2..1048576, kept 0-based) and columns (B..XFD) named by
// an array's elements; other elements are skipped.
std::vector<uint32_t> row_break_items(const JsonValue& array);
std::vector<uint32_t> column_break_items(const JsonValue& array);

// --- the analysis toolpak's report

struct ToolpakOutput {
  std::optional<std::string> new_sheet_name;
  std::size_t target_sheet = 0;
  CellRef output_origin;
  // Offsets from the origin (row, column) to values.
  std::map<std::pair<uint32_t, uint32_t>, Value> report_cells;
  std::vector<std::pair<uint32_t, uint32_t>> percent_cells;
  std::vector<CellRef> clear_cells;  // absolute
};
// Writes the report inside an edit session: (a sheet was added, the target
// sheet index), or the error that drops the session.
std::expected<std::pair<bool, std::size_t>, std::string> write_toolpak_output(EditSession& session,
                                                                              const ToolpakOutput& output);

// --- the row and column sizing commands' line lists

// First and last row (or column), 0-based.
struct LineInterval {
  uint32_t first = 0;
  uint32_t last = 0;
  bool operator==(const LineInterval&) const = default;
};
// `rows` or `cols` text as spans: the pieces between commas, untrimmed,
// each a range ("2:5", "B:C", "B2:C5"); the first piece that is no range
// ends the list with the error for the parameter.
std::expected<std::vector<LineInterval>, std::string> parse_line_spans(std::string_view text, bool rows);

// --- the sheet a command names

// The active window and its active sheet; "no workbook open" without
// either.
struct ActiveSheetView {
  const WorkbookWindow* window = nullptr;
  std::size_t index = 0;
  const Sheet* sheet = nullptr;
};
std::expected<ActiveSheetView, std::string> active_sheet_view(const EngineState& state);

// The sheet `param_sheet_range` chooses, as the active window shows it;
// "no such sheet" when the index names none.
struct TargetSheet {
  std::size_t index = 0;
  const Sheet* sheet = nullptr;
};
std::expected<TargetSheet, std::string> param_target_sheet(const EngineState& state, const JsonValue& params);

// The sheet and cell a command names: the sheet as `param_sheet_range`
// chooses it, the cell under `key` read on that sheet (`named`, none
// without the key), the cell meant (`named`, else the window's active cell)
// and the active window.
struct CellTarget {
  std::size_t sheet = 0;
  std::optional<CellRef> named;
  CellRef cell;
  const WorkbookWindow* window = nullptr;
};
std::expected<CellTarget, std::string> param_cell_target(const EngineState& state, const JsonValue& params,
                                                        std::string_view key = "cell");

// --- drawing objects of the active sheet

// Runs `body` in an edit session on the active window with the active
// sheet's index and that sheet as the session found it (still shared, so a
// body that refuses copies nothing): "no workbook open" without a window,
// "no such sheet" when the session has no such sheet.
using ActiveSheetEditBody = FunctionRef<CommandResult(EditSession& session, std::size_t sheet_index,
                                                      const Sheet& shared)>;
CommandResult run_active_sheet_edit(EngineState& state, ActiveSheetEditBody body);

// With an id, the place of the first shape bearing it that `accept` takes;
// without one, the place of the last shape `accept` takes. A null `accept`
// takes every shape. The list's size when there is none.
std::size_t shape_position(const std::vector<Shape>& shapes, std::optional<uint32_t> id,
                           bool (*accept)(const Shape&) = nullptr);

// --- the command listing and ink strokes

// {"id", "label", "menu", "shortcut" (text or null), "params", "enabled",
// and "disabled_reason" only with a reason}.
JsonValue command_info_json(const CommandRecord& record, bool enabled, const std::optional<std::string>& reason);

// Whether some remaining point lies strictly nearer the target than
// 0.15 · max(min(a, b), 8) (just `a` when b is no number); the points up to
// and including the first near one are consumed.
bool stroke_passes_near(std::vector<std::pair<float, float>>::const_iterator& next,
                        std::vector<std::pair<float, float>>::const_iterator end, std::pair<float, float> target,
                        float a, float b);

}  // namespace tavix
