// The DrawingML chart part (c:chartSpace) of one chart, the values of its
// ranges cached in it: what a workbook's package holds for a chart, and
// what another package (the document's Word export) embeds to carry a
// sheet's chart as a chart.
#pragma once

#include <cstddef>
#include <string>

#include "sheet/model/objects.h"
#include "sheet/model/workbook.h"

namespace tavix {

// The complete chart part of a classic chart. The sheet index is the sheet
// that references without a sheet name refer to. Never fails.
std::string write_chart_part(const Workbook& workbook, std::size_t sheet_index, const Chart& chart);

}  // namespace tavix
