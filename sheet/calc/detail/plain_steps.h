// Running the node list of a plain formula (values, value operators and
// single-cell references, cell_eval.cpp) on a small stack of values. The
// pass and the level workers (parallel.cpp) run the same steps, each with
// its own way of reading a referenced cell, so both give one value.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "sheet/calc/operators.h"
#include "sheet/core/value.h"
#include "sheet/formula/tree.h"

namespace tavix::detail {

// Values waiting for their operator: a deeper formula is not plain.
inline constexpr size_t kMaxPlainStack = 8;

// The value of the steps `steps[0..n)`, in finishing order; `read` gives
// the value a Ref node reads.
template <class Read>
Value run_plain_steps(const FormulaExpr* const* steps, size_t n, bool d1904, Read&& read) {
  std::array<Value, kMaxPlainStack> stack;
  size_t top = 0;
  for (size_t i = 0; i < n; ++i) {
    const FormulaExpr& e = *steps[i];
    switch (e.kind()) {
      case ExprKind::Number: {
        const double d = e.as_number();
        stack[top++] = std::isfinite(d) ? Value::number(d == 0 ? 0.0 : d) : Value::error(CellError::Num);
        break;
      }
      case ExprKind::Text: stack[top++] = e.as_shared_text().value(); break;
      case ExprKind::Bool: stack[top++] = Value::boolean(e.as_bool()); break;
      case ExprKind::Error: stack[top++] = Value::error(e.as_error()); break;
      case ExprKind::Ref: stack[top++] = read(e.as_ref()); break;
      case ExprKind::Unary:
        stack[top - 1] = apply_unary_operator(e.as_unary().op, stack[top - 1], d1904);
        break;
      case ExprKind::Binary: {
        const BinaryOp op = e.as_binary().op;
        Value& left = stack[top - 2];
        const Value& right = stack[top - 1];
        // Numbers need none of the conversions (nearly every step).
        if (uint8_t(op) <= uint8_t(BinaryOp::Pow) && left.is_number() && right.is_number()) {
          left = number_arithmetic(op, left.as_number(), right.as_number());
        } else {
          left = apply_binary_operator_broadcast(op, left, right, d1904);
        }
        stack[--top] = Value();
        break;
      }
      default: stack[top++] = Value(); break;  // Missing
    }
  }
  return top == 1 ? std::move(stack[0]) : Value();
}

}  // namespace tavix::detail
