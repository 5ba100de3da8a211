// The chart commands: making a chart from a block of cells, recommending
// chart types for a block, changing, switching and deleting a chart (the
// insert family), and the Chart Design and Format tabs' commands (placed by
// the extra family's catalogue through `chart_design_records`).
//
// A chart's series hold reference texts (Sheet1!$B$2:$B$13), never values:
// every drawing resolves them against the workbook again. The rules below
// build those texts from a block of cells; they are shared by insertion,
// Switch Row/Column and Select Data, so one block always gives one chart.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"

namespace tavix {

struct EditSession;

inline constexpr std::string_view kSelectDataFirst = "Select data for the chart first.";
// The most cells a chart's source block may have.
inline constexpr uint64_t kMaxChartCells = 1'000'000;

// The chart kind of a type word and its subtype ("column"/"stacked" ->
// ColumnStacked); exact words; an unknown type is a clustered column.
ChartType chart_kind_from_type(std::string_view type, std::string_view subtype) noexcept;

// The series of a block of the sheet (see the header rules in the source):
// one per data column, or per data row with `by_rows`. References carry the
// quoted sheet name and absolute coordinates.
std::vector<Series> build_series(const Sheet& sheet, const RangeRef& range, bool by_rows);

// For a scatter chart of two or more series whose first has no categories:
// the first series becomes the x values of all the others.
void fix_scatter_series(ChartType kind, std::vector<Series>& series);

// Series along rows when the block is wider than it is tall plus one.
inline bool series_by_rows(const RangeRef& range) noexcept { return range.cols() > range.rows() + 1; }

// One recommended chart type: the words `insert.chart` reads and a label.
struct ChartRecommendation {
  std::string_view type;
  std::string_view subtype;
  std::string_view label;
};

// The chart types that suit the block the parameters name, best first.
std::expected<std::vector<ChartRecommendation>, std::string> recommend_charts(const EngineState& state,
                                                                            const JsonValue& params);

// The complete new chart the parameters of `insert.chart` describe, and the
// index of its sheet; nothing is written.
std::expected<std::pair<std::size_t, Chart>, std::string> build_new_chart(const EngineState& state,
                                                                         const JsonValue& params);

// The block every series reference of the list lies in, when all lie on one
// sheet: its text (quoted sheet name, "!", A1 range) and whether the series
// run along rows.
std::optional<std::pair<std::string, bool>> derive_chart_source(const std::vector<Series>& series);

// The items of a JSON array that are non-negative integers, in order;
// texts, negative and fractional numbers and everything else are skipped.
std::vector<uint64_t> json_index_list(const JsonValue& array);

// The sheet a chart or sparkline command changes, for writing: "no such
// sheet" out of range, and a protected sheet refuses every change of its
// drawings with the protected-sheet message (the commit's cell check does
// not see them).
std::expected<Sheet*, std::string> drawing_sheet_mut(EditSession& session, std::size_t index);
// Runs `body` in one edit on that sheet, written as drawing_sheet_mut gives
// it; its refusal fails the command and changes nothing.
CommandResult run_drawing_edit(EngineState& state, std::size_t index, SheetEditBody body);

// --- handlers of the insert family
CommandResult insert_chart_command(EngineState& state, const JsonValue& params);
CommandResult recommended_charts_command(EngineState& state, const JsonValue& params);
CommandResult chart_recommendations_command(EngineState& state, const JsonValue& params);
CommandResult set_chart_command(EngineState& state, const JsonValue& params);
CommandResult switch_row_column_command(EngineState& state, const JsonValue& params);
CommandResult delete_chart_command(EngineState& state, const JsonValue& params);

// --- the Chart Design and Format commands
CommandResult add_chart_element_command(EngineState& state, const JsonValue& params);
CommandResult quick_layout_command(EngineState& state, const JsonValue& params);
CommandResult change_colors_command(EngineState& state, const JsonValue& params);
CommandResult select_data_command(EngineState& state, const JsonValue& params);
// `chart.changeType` runs `chart.set` with the same parameters.
CommandResult change_chart_type_command(EngineState& state, const JsonValue& params);
CommandResult move_chart_command(EngineState& state, const JsonValue& params);
CommandResult format_selection_command(EngineState& state, const JsonValue& params);
// With `kind` "shape" a shape's fill, else `chart.formatSelection`.
CommandResult shape_fill_command(EngineState& state, const JsonValue& params);
CommandResult shape_outline_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
