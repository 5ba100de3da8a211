// Small routines the pivot commands share with other command families: a
// sheet taken for writing with a fixed error, sheet renames reaching formula
// texts and the references kept by objects, the formulas of one forecast row, the cell comparison of the edit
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

// A reference as the workbook's objects keep it in text (a pivot chart's
// pivot table, a pivot table's source, a sparkline's data): a sheet name
// and what it refers to on that sheet, a sheet name alone, or a text of
// any other kind, kept as it is.
struct ReferenceRecord {
  enum class Kind : uint8_t { Qualified, SheetAlone, Other };
  Kind kind = Kind::Other;
  std::string sheet;   // Qualified and SheetAlone
  std::string target;  // Qualified: the part after "!"; Other: the whole text
  friend bool operator==(const ReferenceRecord&, const ReferenceRecord&) = default;
};
// Reads a reference text: divided at its last "!" (a workbook part in
// square brackets before the sheet left out, the sheet part unquoted, both
// parts trimmed) into a sheet-qualified reference; a text without "!" is a
// sheet name alone; a "!" with nothing before or after it, or an unclosed
// "[", is another kind.
ReferenceRecord reference_record_from_text(std::string_view text);
// The text of a record: "Sheet!target" with the sheet quoted as formulas
// write it, the sheet name alone as it is, another kind's text.
std::string reference_record_text(const ReferenceRecord& record);
// The record naming `new_name` where it named `old_name` (sheet names
// compared as the workbook compares them): a sheet-qualified reference
// always, a sheet name alone only when `keep_sheet_alone` is false (a
// caller whose bare texts name tables or defined names sets it). Every
// other record comes back unchanged.
ReferenceRecord rename_sheet_in_reference(ReferenceRecord record, std::string_view old_name, std::string_view new_name,
                                          bool keep_sheet_alone);
// A reference text through rename_sheet_in_reference: the renamed text,
// or none when the record is kept.
std::optional<std::string> rename_sheet_in_reference_text(std::string_view text, std::string_view old_name,
                                                          std::string_view new_name, bool keep_sheet_alone);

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
