#include "sheet/calc/operators.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sheet/calc/context.h"
#include "sheet/core/conventions.h"

namespace tavix {

namespace {

Value number_result(double d) noexcept {
  if (!std::isfinite(d)) return Value::error(CellError::Num);
  return Value::number(d == 0 ? 0.0 : d);  // no negative zero
}

Value arithmetic(BinaryOp op, const Value& left, const Value& right, bool date_1904) {
  auto a = left.to_number_with_system(date_1904);
  if (!a) return Value::error(a.error());
  auto b = right.to_number_with_system(date_1904);
  if (!b) return Value::error(b.error());
  return number_arithmetic(op, *a, *b);
}

}  // namespace

Value number_arithmetic(BinaryOp op, double x, double y) noexcept {
  double r = 0;
  CellError error = CellError::Value;
  return arithmetic_number(op, x, y, r, error) ? Value::number(r) : Value::error(error);
}

namespace {

// The text of a join operand without copying a text value.
struct JoinText {
  std::string owned;
  std::string_view view;
};

std::optional<CellError> join_text(const Value& v, JoinText& out) {
  const Value* p = &v;
  if (p->is_array()) {
    // An array joins as its first element.
    const Array& a = p->as_array();
    if (a.data.empty()) {
      out.view = {};
      return std::nullopt;
    }
    p = &a.data.front();
  }
  if (p->is_text()) {
    out.view = p->as_text();
    return std::nullopt;
  }
  // A number or a logical joined into a text is written as the interface
  // writes it.
  auto t = formula_plain_text(*p);
  if (!t) return t.error();
  out.owned = std::move(*t);
  out.view = out.owned;
  return std::nullopt;
}

Value concat(const Value& left, const Value& right) {
  JoinText a, b;
  if (auto e = join_text(left, a)) return Value::error(*e);
  if (auto e = join_text(right, b)) return Value::error(*e);
  if (a.view.size() + b.view.size() > kMaxJoinedTextBytes) return Value::error(CellError::Value);
  std::string s;
  s.reserve(a.view.size() + b.view.size());
  s.append(a.view);
  s.append(b.view);
  return Value::text(std::move(s));
}

Value comparison(BinaryOp op, const Value& left, const Value& right) {
  const std::weak_ordering c = Value::compare(left, right);
  bool r = false;
  switch (op) {
    case BinaryOp::Eq: r = c == 0; break;
    case BinaryOp::Ne: r = c != 0; break;
    case BinaryOp::Lt: r = c < 0; break;
    case BinaryOp::Gt: r = c > 0; break;
    case BinaryOp::Le: r = c <= 0; break;
    case BinaryOp::Ge: r = c >= 0; break;
    default: return Value::error(CellError::Value);
  }
  return Value::boolean(r);
}

// Element (r, c) of an array with broadcasting: a single row or column
// repeats; outside the shape #N/A; inside the shape but past a short
// element list (a spilled result) the element is absent: empty.
Value broadcast_element(const Array& a, size_t r, size_t c) {
  if (a.rows == 1) r = 0;
  if (a.cols == 1) c = 0;
  if (r >= a.rows || c >= a.cols) return Value::error(CellError::NA);
  const size_t i = r * a.cols + c;
  return i < a.data.size() ? a.data[i] : Value();
}

}  // namespace

Value apply_binary_operator(BinaryOp op, const Value& left, const Value& right, bool date_1904) {
  if (left.is_error()) return left;
  if (right.is_error()) return right;
  switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Sub:
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::Pow: return arithmetic(op, left, right, date_1904);
    case BinaryOp::Concat: return concat(left, right);
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Gt:
    case BinaryOp::Le:
    case BinaryOp::Ge: return comparison(op, left, right);
    default: break;
  }
  return Value::error(CellError::Value);
}

Value apply_binary_operator_broadcast(BinaryOp op, const Value& left, const Value& right,
                                      bool date_1904) {
  const bool la = left.is_array();
  const bool ra = right.is_array();
  if (!la && !ra) return apply_binary_operator(op, left, right, date_1904);

  size_t rows = 0, cols = 0;
  if (la && ra) {
    rows = std::max(left.as_array().rows, right.as_array().rows);
    cols = std::max(left.as_array().cols, right.as_array().cols);
  } else {
    const Array& a = la ? left.as_array() : right.as_array();
    rows = a.rows;
    cols = a.cols;
  }
  if (rows == 0 || cols == 0) return Value::error(CellError::Calc);
  if (rows > kMaxEvalArrayCells / cols) return Value::error(CellError::Num);

  std::vector<Value> out;
  out.reserve(rows * cols);
  // A text against an array in arithmetic is read as a number once, not once
  // per element: reading a long text costs as much as its length. A text
  // that reads gives its number; one that does not gives its error, except
  // where the element's own error comes first.
  const bool arith = op == BinaryOp::Add || op == BinaryOp::Sub || op == BinaryOp::Mul || op == BinaryOp::Div ||
                     op == BinaryOp::Pow;
  const Value& scalar = la ? right : left;
  const bool read_once = arith && la != ra && scalar.is_text();
  if (read_once) {
    const auto n = scalar.to_number_with_system(date_1904);
    const Array& a = la ? left.as_array() : right.as_array();
    const Value read = n ? Value::number(*n) : Value();
    for (size_t r = 0; r < rows; ++r) {
      for (size_t c = 0; c < cols; ++c) {
        Value e = broadcast_element(a, r, c);
        if (n) {
          out.push_back(la ? apply_binary_operator(op, e, read, date_1904)
                           : apply_binary_operator(op, read, e, date_1904));
        } else if (e.is_error()) {
          out.push_back(std::move(e));
        } else if (auto x = e.to_number_with_system(date_1904); la && !x) {
          out.push_back(Value::error(x.error()));  // the left operand is read first
        } else {
          out.push_back(Value::error(n.error()));
        }
      }
    }
  }
  for (size_t r = 0; r < rows && !read_once; ++r) {
    for (size_t c = 0; c < cols; ++c) {
      if (la && ra) {
        out.push_back(apply_binary_operator(op, broadcast_element(left.as_array(), r, c),
                                            broadcast_element(right.as_array(), r, c), date_1904));
      } else if (la) {
        out.push_back(apply_binary_operator(op, broadcast_element(left.as_array(), r, c), right, date_1904));
      } else {
        out.push_back(apply_binary_operator(op, left, broadcast_element(right.as_array(), r, c), date_1904));
      }
    }
  }
  auto arr = Array::from_rows(rows, cols, std::move(out));
  if (!arr) return Value::error(CellError::Calc);
  return Value::from_array(std::move(*arr));
}

namespace {

Value unary_scalar(UnaryOp op, const Value& v, bool date_1904) {
  if (v.is_error()) return v;
  if (v.is_text() && op == UnaryOp::Plus) return v;
  auto x = v.to_number_with_system(date_1904);
  if (!x) return Value::error(x.error());
  switch (op) {
    case UnaryOp::Negate: return number_result(-*x);
    case UnaryOp::Percent: return number_result(*x / 100.0);
    default: return number_result(*x);
  }
}

}  // namespace

Value apply_unary_operator(UnaryOp op, const Value& operand, bool date_1904) {
  if (!operand.is_array()) return unary_scalar(op, operand, date_1904);
  const Array& a = operand.as_array();
  if (a.rows == 0 || a.cols == 0 || a.rows > kMaxEvalArrayCells / a.cols)
    return Value::error(a.rows == 0 || a.cols == 0 ? CellError::Calc : CellError::Num);
  const size_t n = a.rows * a.cols;
  std::vector<Value> out;
  out.reserve(n);
  // A nested array element coerces as its first element; elements missing
  // from a short list are absent (empty), so the shape is kept.
  for (size_t i = 0; i < n; ++i)
    out.push_back(unary_scalar(op, i < a.data.size() ? a.data[i] : Value(), date_1904));
  auto arr = Array::from_rows(a.rows, a.cols, std::move(out));
  if (!arr) return Value::error(CellError::Calc);
  return Value::from_array(std::move(*arr));
}

}  // namespace tavix
