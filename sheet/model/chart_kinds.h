// What a chart's kind allows its series.
#pragma once

#include "sheet/model/objects.h"

namespace tavix {

// Whether the series of a chart of this kind can carry trendlines.
bool chart_kind_has_trendlines(ChartType kind) noexcept;

}  // namespace tavix
