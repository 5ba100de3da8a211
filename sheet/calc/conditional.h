// The conditional and error-trapping forms (IF, IFS, IFERROR, IFNA, CHOOSE,
// SWITCH) and TEXT, which the evaluator computes itself: only the chosen
// branch is evaluated, and a chosen branch may be a reference, so
// SUM(IF(A1>0, B1:B5, C1:C5)) adds the cells of a range. The handlers are
// declared in forms.h; this header gives the element-wise routines behind
// IF over an array condition and TEXT over arrays.
//
// Broadcasting, shared by both: along each dimension an operand of size 1
// (or a scalar) repeats; otherwise the result takes the largest size, and a
// position beyond a smaller operand reads as #N/A. A result above
// kMaxEvalArrayCells is #NUM! rather than an allocation that cannot succeed.
#pragma once

#include "sheet/core/value.h"

namespace tavix {

// IF over an array condition: per element, the true or the false value
// (each an array read with broadcasting, or a scalar repeated); a condition
// element that does not convert to a boolean gives its error.
Value if_elementwise(const Array& condition, const Value& if_true, const Value& if_false);

// TEXT of one value with one format: an error value is itself; the format is
// the plain text of `format` (an array's first element; an error is the
// result); then the number-format renderer.
Value text_of_value(const Value& v, const Value& format, bool date_1904);

// TEXT over arrays: element by element over whichever of the two is an
// array, broadcasting when both are.
Value text_broadcast(const Value& v, const Value& format, bool date_1904);

}  // namespace tavix
