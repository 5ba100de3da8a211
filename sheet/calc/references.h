// References without reading cells: Ref nodes into areas, the reference
// operators (range, union, intersection), implicit intersection, spill and
// table references, OFFSET, and clipping whole rows and columns to the used
// range.
#pragma once

#include <cstddef>
#include <expected>
#include <span>

#include "sheet/calc/context.h"
#include "sheet/calc/evaluator.h"
#include "sheet/formula/tree.h"

namespace tavix {

// The areas a Ref node stands for: on the formula's sheet, on the named
// sheet, or one per sheet from the lower to the higher position of a 3-D
// reference. #REF! for a sheet name that names no sheet.
EvalResult resolve_reference(Evaluator& ev, const Reference& ref);

// A table reference (`Sales[[#Data],[Amount]]`, `[@Amount]`): one area, or
// #REF! (no such table, column, header or totals row) / #VALUE! (this row
// outside the table).
EvalResult structured_reference(Evaluator& ev, const StructuredRef& ref);

// The reference operators on two evaluated operands: Range (`:`, the
// smallest rectangle holding every area, one sheet only), Union (`,`), and
// Intersect (blank; #NULL! when nothing overlaps). Non-references give the
// left error, else the right error, else #VALUE!.
EvalResult combine_references(BinaryOp op, EvalResult&& left, EvalResult&& right);

// `@`: a single cell, else the cell of a one-column area in the formula's
// row, else of a one-row area in its column; #VALUE! otherwise. Values and
// lambdas pass unchanged.
EvalResult implicit_intersection(Evaluator& ev, EvalResult&& operand);
// `#`: the spill area of an anchor cell, #REF! for anything else (an error
// value passes).
EvalResult spill_reference(Evaluator& ev, EvalResult&& operand);

// An optional numeric argument: `fallback` when absent or Missing; else the
// argument (one level deeper) as a number; an error value is returned as
// the error.
std::expected<double, CellError> number_argument(Evaluator& ev, std::span<const FormulaExpr> args,
                                                 size_t index, double fallback);

// OFFSET(reference, rows, cols, [height], [width]): the form handler is
// form_offset (forms.h); this is its body.
EvalResult offset_reference(Evaluator& ev, std::span<const FormulaExpr> args);

// An area spanning every row or every column, shortened to end at the
// sheet's used range (its start kept; a sheet without a used range gives
// its first cell). Other areas, and sheets beyond the list, unchanged.
SheetRange clip_to_used_range(Evaluator& ev, const SheetRange& area);

}  // namespace tavix
