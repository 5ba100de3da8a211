// Small routines the pivot commands share with other command families: a
// sheet taken for writing with a fixed error, sheet renames reaching formula
// texts, the formulas of one forecast row, the cell comparison of the edit
// session's change tracking, the JSON of a cell picture, a cell argument
// read against the active sheet, and the refusal of a pivot chart over a
// report never written. Each is a plain function without state.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/core/ref.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/model/cell_store.h"
#include "sheet/model/objects.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"

namespace tavix {

// The sheet at `index` for writing (copied while it is shared), or the
// message "no such sheet".
std::expected<Sheet*, std::string> sheet_mut_or_error(Workbook& workbook, std::size_t index);

// The formula text (no leading "=") with every reference to `old_name`
// naming `new_name`, printed back; a text that does not parse comes back
// as it was.
std::string rename_sheet_in_formula_text(std::string_view old_name, std::string_view new_name,
                                         std::string_view text);

// What the forecast command writes in each forecast row: the values range,
// the timeline range and the trailing options of FORECAST.ETS, the style
// of the cells, and the confidence level when bounds are asked for.
struct ForecastRowFormulas {
  std::string values;
  std::string timeline;
  std::string options;
  uint32_t style = 0;
  std::optional<double> confidence;
};
// Column C of row `row` (1-based) gets the forecast, and with a confidence
// level columns D and E the lower and upper bounds; values are left to the
// recalculation.
void write_forecast_row_formulas(const ForecastRowFormulas& forecast, Sheet& sheet, uint32_t row);

// True when the new content of a cell counts as the old one: the same
// formula text and array range, or without formulas the same value (an
// absent cell is an empty one). Styles are not compared.
bool cells_unchanged(const Cell* old_cell, const Cell* new_cell) noexcept;

// {"mime", "alt", "bytes"} of a picture placed in a cell.
JsonValue image_info_json(const CellPicture& picture);

// The cell under `key`, a reference without a sheet read on the active
// sheet; none when absent. Without an open workbook the no-workbook error.
std::expected<std::optional<CellRef>, std::string> param_cell_on_active_sheet(const EngineState& state,
                                                                              const JsonValue& params,
                                                                              std::string_view key);

inline constexpr std::string_view kPivotChartNeedsRefresh = "Refresh the PivotTable before adding a PivotChart.";
std::unexpected<std::string> pivot_chart_needs_refresh_error();

}  // namespace tavix
