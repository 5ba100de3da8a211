// Trimming the empty edges of a reference or an array: TRIMRANGE and the
// trim-range operators `.:` (leading), `:.` (trailing) and `.:.` (both).
//
// A formula over a whole column sees only the rows that hold data:
// TRIMRANGE(A:B) on a sheet whose values sit in A3:A5 and B4 is A3:B5. Four
// independent switches choose the edges: leading rows (top), trailing rows
// (bottom), leading columns (left), trailing columns (right).
//
// "Empty" is the empty value only: a text of length zero, a zero, FALSE and
// any error are content. A reference is cut to its sheet's used range before
// it is read, so trimming A:A reads only the used rows, and it stays a
// reference: the result names the smaller area without its values.
//
// The forms' handlers (form_trimrange, the trim_range hook of the evaluator)
// are declared in forms.h; this header adds the routines they are built from.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <utility>

#include "sheet/calc/context.h"
#include "sheet/calc/evaluator.h"
#include "sheet/formula/tree.h"

namespace tavix {

struct TrimEdges {
  bool top = false;
  bool bottom = false;
  bool left = false;
  bool right = false;

  bool any() const noexcept { return top || bottom || left || right; }
  static TrimEdges of(TrimKind kind) noexcept;
};

// The trimmed result:
//  - a lambda, or a reference of other than one area: #VALUE!;
//  - an error: itself; the empty value: #CALC! when an edge is trimmed;
//    another single value: unchanged;
//  - an array: the smallest block holding every non-empty element (only on
//    the edges switched on); #CALC! when nothing is non-empty;
//  - a reference: the area cut to the used range, then to its non-empty
//    cells as for an array, as a reference; #NUM! when the cut area holds
//    more than 16,000,000 cells; #CALC! when it holds no value. With no
//    edge switched on, the area is returned as it is, unread.
EvalResult trim_result(Evaluator& ev, const EvalResult& operand, TrimEdges edges);

// TRIMRANGE's row or column mode at argument `index`: absent or omitted is
// 3 (leading and trailing); 0 none, 1 leading, 2 trailing, 3 both, after
// truncation toward zero; any other number #VALUE!; an error passes.
std::expected<std::pair<bool, bool>, CellError> trim_mode_argument(
    Evaluator& ev, std::span<const FormulaExpr> args, size_t index);

}  // namespace tavix
