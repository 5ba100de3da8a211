// The arithmetic, join and comparison operators and the prefix minus, prefix
// plus and postfix percent, applied to values the evaluator has computed.
//
// Errors win before any coercion, the left operand's first. Arithmetic
// coerces with the workbook's date system (a date text is its serial); a
// result that is not finite is #NUM! and -0 becomes 0. Arrays broadcast: a
// single row or column repeats, and a position outside the smaller array
// gives #N/A for that side.
#pragma once

#include <cmath>

#include "sheet/core/value.h"
#include "sheet/formula/tree.h"

namespace tavix {

// One pair of non-array values (an array operand stands for its first
// element). Reference operators and codes above Ge give #VALUE!.
Value apply_binary_operator(BinaryOp op, const Value& left, const Value& right, bool date_1904);
// Add, Sub, Mul, Div or Pow of two numbers (what apply_binary_operator
// gives for two number values); any other code gives #VALUE!.
Value number_arithmetic(BinaryOp op, double x, double y) noexcept;
// The same without a Value: true with the number in `out`, or false with
// the error it gives in `error`. Inline: plain formulas run it per cell.
inline bool arithmetic_number(BinaryOp op, double x, double y, double& out, CellError& error) noexcept {
  double r = 0;
  switch (op) {
    case BinaryOp::Add: r = x + y; break;
    case BinaryOp::Sub: r = x - y; break;
    case BinaryOp::Mul: r = x * y; break;
    case BinaryOp::Div:
      if (y == 0) {
        error = CellError::Div0;
        return false;
      }
      r = x / y;
      break;
    case BinaryOp::Pow:
      if (x == 0 && (y == 0 || y < 0)) {
        error = y == 0 ? CellError::Num : CellError::Div0;
        return false;
      }
      r = std::pow(x, y);
      break;
    default: error = CellError::Value; return false;
  }
  if (!std::isfinite(r)) {
    error = CellError::Num;
    return false;
  }
  out = r == 0 ? 0.0 : r;  // no negative zero
  return true;
}
// The entry for every binary operator: element by element over arrays,
// filled row by row; #NUM! when the result would pass kMaxEvalArrayCells.
Value apply_binary_operator_broadcast(BinaryOp op, const Value& left, const Value& right,
                                      bool date_1904);
// Negate, Plus, Percent; element by element over an array. Prefix plus
// leaves a text as it is; any other unary code leaves the number unchanged.
Value apply_unary_operator(UnaryOp op, const Value& operand, bool date_1904);

}  // namespace tavix
