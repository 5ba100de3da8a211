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
};
ChartNumberFormat chart_number_format(std::string_view code);

// Value mode without a step (data labels), tick mode with the axis step.
std::string chart_number_text(const ChartNumberFormat& format, std::optional<double> step, double value);

}  // namespace tavix::chart
