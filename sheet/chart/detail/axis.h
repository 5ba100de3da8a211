// Axis scales and the texts of every number a chart writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/memory/shared.h"
#include "sheet/numfmt/format.h"

namespace tavix::chart {

struct AxisScale {
  double min = 0, max = 1, step = 0.2;
  friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

// A scale of at most eight major intervals around the data extremes a and b
// (either order); `zero` forces 0 into the range.
AxisScale axis_scale(bool zero, double a, double b);

struct Extent {
  double lo = 0, hi = 0;
};
// Widens the extent by the item's values (the second alone with
// `second_only`); a NaN never replaces a number already held.
std::optional<Extent> fold_value_extent(bool second_only, std::optional<Extent> extent,
                                        std::optional<std::pair<double, double>> item);

struct ChartNumberFormat {
  Shared<ParsedFormat> format;
  bool general = true;
};
ChartNumberFormat chart_number_format(std::string_view code);

// Value mode without a step (data labels), tick mode with the axis step.
std::string chart_number_text(const ChartNumberFormat& format, std::optional<double> step, double value);

// 2..51 tick values on whole multiples of the step, or {min} alone.
std::vector<double> scale_ticks(double min, double max, double step);
// round((k * step + min) / step) * step for k in a..=b, tiny residues as 0.
std::vector<double> tick_values(double min, double step, long a, long b);

// The fraction of v along min..max, clamped to -0.5..1.5; 0 for a value
// that is not finite or an unusable span.
double value_fraction(double v, double min, double max);

}  // namespace tavix::chart
