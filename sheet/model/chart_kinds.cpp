/*
 * Answers from a fixed list of chart kinds, so a kind added to ChartType has no trendlines until
 * listed here.
 */
#include "sheet/model/chart_kinds.h"

namespace tavix {

bool chart_kind_has_trendlines(ChartType kind) noexcept {
  switch (kind) {
    case ChartType::ColumnClustered:
    case ChartType::BarClustered:
    case ChartType::Line:
    case ChartType::LineMarkers:
    case ChartType::Area:
    case ChartType::Scatter:
    case ChartType::ScatterLines:
    case ChartType::Bubble: return true;
    default: return false;
  }
}

}  // namespace tavix
