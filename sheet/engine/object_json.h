// JSON writers for model records that command results embed in the form
// the workbook file stores them: colours and chart trendlines.
//
// Colours: "Auto", {"Rgb": the 32-bit value}, {"Theme": [index, tint]}.
// Enumerations are written as their stored names; a trendline kind that
// carries a number (Polynomial, MovingAverage) as {"Name": number}.
// Optional values are written as null when absent, and so is a number that
// is not finite: a reader of these forms requires a number where one is
// written.
#pragma once

#include "sheet/engine/json.h"
#include "sheet/model/objects.h"
#include "sheet/model/style.h"

namespace tavix {

JsonValue color_to_json(const Color& color);
JsonValue trendline_kind_to_json(const TrendlineKind& kind);
// {kind, name, forward, backward, intercept, display_equation,
//  display_r_squared, color, width, dash}
JsonValue trendline_to_json(const Trendline& trendline);

// A 32-bit number widened for JSON: the double of the shortest decimal that
// reads back as the same float (0.1f is written 0.1, not
// 0.10000000149011612). NaN and infinities pass through unchanged; callers
// decide how to write them.
double float_for_json(float value) noexcept;

}  // namespace tavix
