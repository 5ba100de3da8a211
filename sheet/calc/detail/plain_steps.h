// Running the node list of a plain formula (values, value operators and
// single-cell references, cell_eval.cpp) on a small stack of values. The
// pass and the level workers (parallel.cpp) run the same steps, each with
// its own way of reading a referenced cell, so both give one value.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "sheet/calc/operators.h"
#include "sheet/core/value.h"
#include "sheet/formula/tree.h"

namespace tavix::detail {

// Values waiting for their operator: a deeper formula is not plain.
inline constexpr size_t kMaxPlainStack = 8;

// The stack of a plain formula's run. A number (nearly every value) is kept
// as its double; only another value is kept as a Value, built where it is
// put and destroyed where it is taken, so a run of numbers builds, moves
// and destroys no Value but what its reads give.
class PlainStack {
public:
  PlainStack() noexcept = default;
  PlainStack(const PlainStack&) = delete;
  PlainStack& operator=(const PlainStack&) = delete;
  ~PlainStack() {
    for (size_t i = 0; i < kMaxPlainStack; ++i)
      if (held_[i]) slot(i)->~Value();
  }

  bool is_number(size_t i) const noexcept { return !held_[i]; }
  double number(size_t i) const noexcept { return num_[i]; }
  void put_number(size_t i, double d) noexcept { num_[i] = d; }
  void put(size_t i, Value v) noexcept {
    if (v.is_number()) {
      num_[i] = v.as_number();
    } else {
      new (slot(i)) Value(std::move(v));
      held_[i] = true;
    }
  }
  Value take(size_t i) noexcept {
    if (!held_[i]) return Value::number(num_[i]);
    held_[i] = false;
    Value v = std::move(*slot(i));
    slot(i)->~Value();
    return v;
  }

private:
  Value* slot(size_t i) noexcept { return std::launder(reinterpret_cast<Value*>(raw_) + i); }

  std::array<double, kMaxPlainStack> num_;
  std::array<bool, kMaxPlainStack> held_{};
  alignas(Value) unsigned char raw_[kMaxPlainStack * sizeof(Value)];
};

// A number constant as a step puts it: finite, with no negative zero;
// false for one that is not finite (#NUM!).
inline bool constant_number(double d, double& out) noexcept {
  if (!std::isfinite(d)) return false;
  out = d == 0 ? 0.0 : d;
  return true;
}

// The value of the steps `steps[0..n)`, in finishing order; `read` gives
// the value a Ref node reads.
template <class Read>
Value run_plain_steps(const FormulaExpr* const* steps, size_t n, bool d1904, Read&& read) {
  PlainStack stack;
  size_t top = 0;
  for (size_t i = 0; i < n; ++i) {
    const FormulaExpr& e = *steps[i];
    switch (e.kind()) {
      case ExprKind::Number: {
        double d = 0;
        if (constant_number(e.as_number(), d)) {
          stack.put_number(top++, d);
        } else {
          stack.put(top++, Value::error(CellError::Num));
        }
        break;
      }
      case ExprKind::Text: stack.put(top++, e.as_shared_text().value()); break;
      case ExprKind::Bool: stack.put(top++, Value::boolean(e.as_bool())); break;
      case ExprKind::Error: stack.put(top++, Value::error(e.as_error())); break;
      case ExprKind::Ref: stack.put(top++, read(e.as_ref())); break;
      case ExprKind::Unary: {
        const Value operand = stack.take(top - 1);
        stack.put(top - 1, apply_unary_operator(e.as_unary().op, operand, d1904));
        break;
      }
      case ExprKind::Binary: {
        const BinaryOp op = e.as_binary().op;
        // Numbers need none of the conversions (nearly every step).
        if (uint8_t(op) <= uint8_t(BinaryOp::Pow) && stack.is_number(top - 2) && stack.is_number(top - 1)) {
          double r = 0;
          CellError error = CellError::Value;
          if (arithmetic_number(op, stack.number(top - 2), stack.number(top - 1), r, error)) {
            stack.put_number(top - 2, r);
          } else {
            stack.put(top - 2, Value::error(error));
          }
        } else {
          const Value right = stack.take(top - 1);
          const Value left = stack.take(top - 2);
          stack.put(top - 2, apply_binary_operator_broadcast(op, left, right, d1904));
        }
        --top;
        break;
      }
      default: stack.put(top++, Value()); break;  // Missing
    }
  }
  return top == 1 ? stack.take(0) : Value();
}

// The value of the steps `steps[0..n)` computed on doubles, when every
// value they meet is a number: what run_plain_steps gives then. `read`
// (const Reference&, double&) -> bool gives the number a Ref node reads, or
// false for any other value. False, with nothing done, at the first value
// that is no number (a read, a text or truth constant, an error, a
// comparison or join): the caller then runs the plain steps, which meet
// the same values again.
template <class ReadNumber>
bool run_number_steps(const FormulaExpr* const* steps, size_t n, bool d1904, ReadNumber&& read, double& out) {
  std::array<double, kMaxPlainStack> stack;
  size_t top = 0;
  for (size_t i = 0; i < n; ++i) {
    const FormulaExpr& e = *steps[i];
    switch (e.kind()) {
      case ExprKind::Number:
        if (!constant_number(e.as_number(), stack[top])) return false;
        ++top;
        break;
      case ExprKind::Ref: {
        double d = 0;
        if (!read(e.as_ref(), d)) return false;
        stack[top++] = d;
        break;
      }
      case ExprKind::Binary: {
        const BinaryOp op = e.as_binary().op;
        CellError error = CellError::Value;
        if (uint8_t(op) > uint8_t(BinaryOp::Pow) ||
            !arithmetic_number(op, stack[top - 2], stack[top - 1], stack[top - 2], error))
          return false;
        --top;
        break;
      }
      case ExprKind::Unary: {
        const Value r = apply_unary_operator(e.as_unary().op, Value::number(stack[top - 1]), d1904);
        if (!r.is_number()) return false;
        stack[top - 1] = r.as_number();
        break;
      }
      default: return false;  // texts, truth values, errors, missing arguments
    }
  }
  if (top != 1) return false;
  out = stack[0];
  return true;
}

}  // namespace tavix::detail
