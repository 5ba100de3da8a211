// Axis scales and the texts of every number a chart writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/chart/scale.h"
#include "common/memory/shared.h"
#include "sheet/numfmt/format.h"

namespace tavix::chart {

struct ChartNumberFormat {
  Shared<ParsedFormat> format;
  bool general = true;
  bool italian = false;  // the texts in the Italian interface's form
};
// With `italian` the short date codes read day first (interface_date_code).
ChartNumberFormat chart_number_format(std::string_view code, bool italian = false);

// Value mode without a step (data labels), tick mode with the axis step. An
// Italian format writes numbers as the cells show them there: the decimal
// point and the thousands separator trade places ("1.234,5", "12,5%"); a
// date or time format keeps its own separators.
std::string chart_number_text(const ChartNumberFormat& format, std::optional<double> step, double value);

}  // namespace tavix::chart
