/*
 * Turns the engine's chart recommendations for a block into fully built charts. One parameter
 * object carries the quoted sheet name and range: recommend_charts reads it first, then each
 * recommendation adds its type and subtype to a copy for build_new_chart, so both work from the
 * same cells. The engine state is taken as const.
 */
#include "sheet/engine/chart_suggestions.h"

#include <utility>

#include "sheet/engine/cmd/chart_commands.h"
#include "sheet/engine/command.h"
#include "sheet/engine/queries.h"
#include "sheet/formula/print.h"

namespace tavix {

std::expected<std::vector<ChartSuggestion>, std::string> suggest_charts(const EngineState& state,
                                                                       std::string_view sheet, RangeRef range) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return std::unexpected(std::string(kNoWorkbookOpen));
  const std::optional<std::size_t> index = window->workbook->sheet_index(sheet);
  if (!index) return std::unexpected(std::string("no such sheet"));
  if (range.rows() == 1 && range.cols() == 1) {
    range = current_region(*window->workbook->sheet(*index), range.start.row, range.start.col);
  }
  JsonValue params = JsonValue::object();
  params["range"] = quote_sheet_name(sheet) + "!" + range.to_a1();
  auto list = recommend_charts(state, params);
  if (!list) return std::unexpected(std::move(list.error()));
  std::vector<ChartSuggestion> out;
  for (const ChartRecommendation& r : *list) {
    JsonValue one = params;
    one["type"] = r.type;
    one["subtype"] = r.subtype;
    auto built = build_new_chart(state, one);
    // A recommendation whose chart can't be built is dropped without failing the rest, so the list
    // can succeed and still be empty.
    if (!built) continue;
    out.push_back(ChartSuggestion{std::string(r.type), std::string(r.subtype), std::string(r.label),
                                  std::move(built->second)});
  }
  return out;
}

}  // namespace tavix
