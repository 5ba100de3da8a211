// SUBTOTAL and AGGREGATE as the evaluator computes them: it gathers the
// values of their references itself, because which cells count depends on
// the sheet behind each reference (hidden and filtered rows, cells that hold
// another SUBTOTAL or AGGREGATE), then hands the values and the function
// number to the statistics of sheet/functions/aggregate.h. The handlers are
// declared in forms.h.
//
// What is left out:
//   SUBTOTAL 1..11        rows hidden by a filter; nested subtotals
//   SUBTOTAL 101..111     every hidden row; nested subtotals
//   AGGREGATE option o    0-3 nested subtotals; 1,3,5,7 hidden rows;
//                         2,3,6,7 error values
//
// Areas are cut to the sheet's used range, and only the positions that can
// hold a value are read: stored cells and spilled values, in row-major
// order. Empty positions add nothing to any statistic, so a used range as
// large as the sheet with two cells in it costs two reads, not seventeen
// billion. A left-out row is skipped before any of its cells is read.
#pragma once

#include <string_view>

namespace tavix {

// True when a formula text calls SUBTOTAL or AGGREGATE: it contains
// "SUBTOTAL(" or "AGGREGATE(" in any ASCII letter case. Looks at the text
// only, without evaluating anything.
bool formula_text_has_subtotal(std::string_view text) noexcept;

}  // namespace tavix
