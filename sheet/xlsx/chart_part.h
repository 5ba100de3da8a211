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

// The complete chart-extension part (cx:chartSpace) of a histogram,
// waterfall, funnel, treemap, sunburst or box-and-whisker chart for a
// package without the workbook: each range's values (at most 10,000) are
// written into the part as a level of points, and a series name that refers
// to a cell carries the cell's text only. Never fails.
std::string write_chartex_part(const Workbook& workbook, std::size_t sheet_index, const Chart& chart);

// Whether the chart is of one of those six kinds.
bool is_chartex_kind(ChartType kind) noexcept;

}  // namespace tavix
