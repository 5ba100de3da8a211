/*
 * Settles a chart's default title: a given title wins even when empty, and otherwise only a lone
 * series lends its name, evaluated at the given cell.
 */
#include "sheet/engine/detail/chart_title.h"

#include "sheet/calc/side_eval.h"

namespace tavix {

std::optional<std::string> default_chart_title(const std::optional<std::string>& title,
                                               std::span<const ChartSeriesName> series, const Workbook& workbook,
                                               uint64_t sheet, uint32_t row, uint32_t col) {
  if (title) return title;
  if (series.size() != 1) return std::string(kDefaultChartTitle);
  const auto& name = series.front().name;
  // No value is distinct from an empty title.
  if (!name) return std::nullopt;
  return evaluate_formula_text(workbook, sheet, row, col, *name).display_text();
}

}  // namespace tavix
