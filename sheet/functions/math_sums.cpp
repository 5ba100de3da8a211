// Sums and products: SUM, PERCENTOF, SUMSQ, PRODUCT, SUMPRODUCT, the paired
// sums SUMX2MY2, SUMX2PY2, SUMXMY2, and SERIESSUM.
//
// Totals are accumulated left to right in argument order and then row order,
// so a result never depends on how the work is split; an overflow reaches
// `finish_result` as an infinity and becomes #NUM!.
#include <cmath>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/elements.h"
#include "sheet/functions/detail/math_impl.h"

namespace tavix::math {

namespace {

double add_all(const std::vector<double>& numbers) noexcept {
  double sum = 0;
  for (double x : numbers) sum += x;
  return sum;
}

// The pairs of numbers at the same row-major position of two operands; the
// term of every pair that holds two numbers is added. Only the element
// counts must agree, so a 2x3 and a 3x2 array pair up position by position.
template <class Term>
Value paired_sum(Args args, Term term) {
  if (args.size() < 2) return Value::error(CellError::Value);
  std::vector<ArrayOperand> ops = arguments_as_arrays(args.first(2));
  const Array& xs = ops[0].elements();
  const Array& ys = ops[1].elements();
  if (xs.data.size() != ys.data.size()) return Value::error(CellError::NA);
  double sum = 0;
  bool any_pair = false;
  for (size_t p = 0; p < xs.data.size(); ++p) {
    const Value& x = xs.data[p];
    const Value& y = ys.data[p];
    if (x.is_error()) return x;
    if (y.is_error()) return y;
    if (x.is_number() && y.is_number()) {
      sum += term(x.as_number(), y.as_number());
      any_pair = true;
    }
  }
  if (!any_pair) return Value::error(CellError::Div0);
  return finish_result(sum);
}

}  // namespace

Value fn_sum(Args args, EvalContext&) {
  TAVIX_TRY(numbers, collect_numbers(args));
  return finish_result(add_all(numbers));
}

Value fn_percentof(Args args, EvalContext&) {
  if (args.size() < 2) return Value::error(CellError::Value);
  TAVIX_TRY(subset, collect_numbers(args.subspan(0, 1)));
  double part = add_all(subset);
  TAVIX_TRY(all, collect_numbers(args.subspan(1, 1)));
  double whole = add_all(all);
  if (whole == 0) return Value::error(CellError::Div0);
  return finish_result(part / whole);
}

Value fn_sumsq(Args args, EvalContext&) {
  TAVIX_TRY(numbers, collect_numbers(args));
  double sum = 0;
  for (double x : numbers) sum += x * x;
  return finish_result(sum);
}

Value fn_product(Args args, EvalContext&) {
  TAVIX_TRY(numbers, collect_numbers(args));
  // No number at all gives 0, not the empty product 1.
  if (numbers.empty()) return finish_result(0.0);
  double product = 1;
  for (double x : numbers) product *= x;
  return finish_result(product);
}

Value fn_sumproduct(Args args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  std::vector<ArrayOperand> ops = arguments_as_arrays(args);
  const Array& first = ops[0].elements();
  for (const ArrayOperand& op : ops) {
    if (op.elements().rows != first.rows || op.elements().cols != first.cols) {
      return Value::error(CellError::Value);
    }
  }
  const size_t cells = first.data.size();
  double total = 0;
  for (size_t p = 0; p < cells; ++p) {
    double product = 1;
    // The walk goes on after a product became 0, so that a later error or a
    // typed text still ends the call.
    for (const ArrayOperand& op : ops) {
      const Value& e = op.elements().data[p];
      switch (e.kind()) {
        case ValueKind::Number: product *= e.as_number(); break;
        case ValueKind::Error: return e;
        case ValueKind::Text:
          if (op.single) return Value::error(CellError::Value);
          product = 0;
          break;
        default: product = 0; break;
      }
    }
    total += product;
  }
  return finish_result(total);
}

Value fn_sumx2my2(Args args, EvalContext&) {
  return paired_sum(args, [](double x, double y) { return x * x - y * y; });
}

Value fn_sumx2py2(Args args, EvalContext&) {
  return paired_sum(args, [](double x, double y) { return x * x + y * y; });
}

Value fn_sumxmy2(Args args, EvalContext&) {
  return paired_sum(args, [](double x, double y) { return (x - y) * (x - y); });
}

Value fn_seriessum(Args args, EvalContext& ctx) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(n, arg_number(args, 1));
  TAVIX_TRY(m, arg_number(args, 2));
  if (args.size() < 4) return Value::error(CellError::Value);
  Value coefficients = value_as_array(args[3].value);
  const Array& cs = coefficients.as_array();
  // A term per coefficient: lifted over many x values, a long series is
  // many times that work, which the evaluation's budget bounds.
  if (!ctx.charge(cs.data.size())) return Value::error(CellError::Calc);
  double sum = 0;
  for (size_t i = 0; i < cs.data.size(); ++i) {
    const Value& c = cs.data[i];
    if (c.is_error()) return c;
    if (!c.is_number()) return Value::error(CellError::Value);
    const double e = double(i) * m + n;
    if (x == 0) {
      if (e == 0) return Value::error(CellError::Num);  // zero to the power zero
      if (e < 0) return Value::error(CellError::Div0);
      sum += c.as_number() * 0.0;
      continue;
    }
    if (x < 0 && e - std::trunc(e) != 0) return Value::error(CellError::Num);
    const double power = std::pow(x, e);
    if (!std::isfinite(power)) return Value::error(CellError::Num);
    sum += power * c.as_number();
  }
  return finish_result(sum);
}

}  // namespace tavix::math
