// The title a chart made from a range starts with: an explicit title wins,
// a chart of one series is titled after that series, any other chart gets
// the fixed text "Chart Title".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sheet/model/workbook.h"

namespace tavix {

// What the title rule reads of a series: its name, as formula text that
// refers to the cell naming the series (Sheet1!$B$1), when it has one.
struct ChartSeriesName {
  std::optional<std::string> name;
};

// The chart's title: `title` unchanged when given (the empty text too);
// for exactly one series, none when it has no name, else the display text
// of its name evaluated at the chart's anchor cell (an error's text when
// the reference fails, "#NAME?" when it does not parse); otherwise
// "Chart Title".
std::optional<std::string> default_chart_title(const std::optional<std::string>& title,
                                               std::span<const ChartSeriesName> series, const Workbook& workbook,
                                               uint64_t sheet, uint32_t row, uint32_t col);

}  // namespace tavix
