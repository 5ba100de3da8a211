// `insert.sparkline`: a small chart of a data range drawn inside one cell.
// The data text is stored as given and read only when the sparkline is
// drawn, so a text that names no range is kept and shows nothing. A sheet
// keeps at most one sparkline per cell: a new one replaces the old.
#include <string>
#include <utility>

#include "sheet/engine/cmd/chart_commands.h"
#include "sheet/engine/cmd/sparkline_commands.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"

namespace tavix {

CommandResult insert_sparkline_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "insert.sparkline";
  auto range = param_str(params, "range");
  if (!range) return invalid_params(kId, missing_param_detail("range"));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t sheet_index = window->workbook->active_sheet;
  auto location = require_cell_named(state, params, "location", sheet_index, kId);
  if (!location) return std::unexpected(std::move(location.error()));
  const std::string_view type = param_str(params, "type").value_or("line");
  Sparkline sparkline;
  sparkline.cell = *location;
  sparkline.source = std::string(*range);
  sparkline.kind = type == "winLoss" ? SparklineKind::WinLoss
                   : type == "column" ? SparklineKind::Column
                                      : SparklineKind::Line;
  sparkline.markers = param_bool(params, "markers").value_or(false);
  sparkline.color = Color::from_theme(4, 0);
  return run_drawing_edit(state, sheet_index, [&](EditSession&, Sheet& sheet) -> CommandResult {
    std::erase_if(sheet.sparklines, [&](const Sparkline& s) { return s.cell == sparkline.cell; });
    sheet.sparklines.push_back(std::move(sparkline));
    return JsonValue();
  });
}

}  // namespace tavix
