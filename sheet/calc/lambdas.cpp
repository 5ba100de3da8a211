#include "sheet/calc/lambdas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/text/ascii_upper.h"
#include "sheet/calc/forms.h"
#include "sheet/calc/references.h"
#include "sheet/functions/registry.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// Element (r, c) of an array, or the empty value where its element list is
// shorter than rows x cols (a spilled result may be).
Value element_at(const Array& a, size_t r, size_t c) {
  const size_t i = r * a.cols + c;
  return i < a.data.size() ? a.data[i] : Value();
}

// A value as an array: an array value's own payload, anything else 1 x 1.
Value as_array_value(Value v) {
  if (v.is_array()) return v;
  return Value::from_array(Array::single(std::move(v)));
}

Value array_value(size_t rows, size_t cols, std::vector<Value>&& elements) {
  std::optional<Array> a = Array::from_rows(rows, cols, std::move(elements));
  if (!a) return Value::error(CellError::Calc);
  return Value::from_array(std::move(*a));
}

Value apply_to_values(Evaluator& ev, const Lambda& f, std::initializer_list<Value> values) {
  return ev.result_to_value(call_lambda_with(ev, f, std::span<const Value>(values.begin(), values.size())));
}

// The bindings of one application start as the lambda's captured list, in a
// list taken from the evaluator's spares.
std::vector<NameBinding> start_bindings(Evaluator& ev, const Lambda& lambda, size_t params) {
  std::vector<NameBinding> list;
  if (!ev.spare_bindings.empty()) {
    list = std::move(ev.spare_bindings.back());
    ev.spare_bindings.pop_back();
  }
  list.reserve(lambda.captured.size() + params);
  list.insert(list.end(), lambda.captured.begin(), lambda.captured.end());
  return list;
}

// Each application draws on the work budget, the more the deeper it runs
// inside others: a lambda calling itself twice per level must end long
// before its nesting limit would, and quickly.
bool charge_application(Evaluator& ev) {
  return ev.charge(kLambdaCallSteps * (1 + ev.lambda_depth));
}

// Evaluates the body with exactly these bindings; the caller's are set
// aside whole (the body must not see them) and put back after, and the
// list goes back to the spares emptied, its storage kept.
EvalResult run_body(Evaluator& ev, const Lambda& lambda, std::vector<NameBinding>&& body_bindings) {
  std::vector<NameBinding> saved = std::exchange(ev.bindings, std::move(body_bindings));
  EvalResult result;
  {
    DepthScope scope(ev);
    ++ev.lambda_depth;
    result = scope.ok() ? ev.evaluate_expr(lambda.body) : EvalResult::error(CellError::Calc);
    --ev.lambda_depth;
  }
  std::vector<NameBinding> used = std::exchange(ev.bindings, std::move(saved));
  // No more lists are ever in use at once than applications can nest.
  if (ev.spare_bindings.size() < kMaxEvalDepth) {
    used.clear();
    ev.spare_bindings.push_back(std::move(used));
  }
  return result;
}

// The lambda of a REDUCE, SCAN or MAKEARRAY: exactly two parameters.
LambdaPtr two_parameter_lambda(Evaluator& ev, const FormulaExpr& arg) {
  LambdaPtr f = argument_as_lambda(ev, arg, 2);
  if (f && f->params.size() != 2) return nullptr;
  return f;
}

// The parameter a LAMBDA argument declares, "[" and "]" removed. An
// optional parameter written [y] reaches us either as a name or, since the
// parser reads a bracketed word as a column of the table around the cell, as
// a table reference with no table, no item and one column; both name y.
std::optional<std::string> parameter_name(const FormulaExpr& node) {
  std::string_view name;
  if (node.is(ExprKind::Name)) {
    name = node.as_name();
  } else if (node.is(ExprKind::Structured)) {
    const StructuredRef& s = node.as_structured();
    if (!s.table.empty() || !s.items.empty() || !s.first_column || s.last_column) {
      return std::nullopt;
    }
    name = *s.first_column;
  } else {
    return std::nullopt;
  }
  while (!name.empty() && name.front() == '[') name.remove_prefix(1);
  while (!name.empty() && name.back() == ']') name.remove_suffix(1);
  return std::string(name);
}

EvalResult by_row_or_column(Evaluator& ev, std::span<const FormulaExpr> args, bool by_row) {
  const Value a = as_array_value(ev.evaluate_to_value(args[0]));
  LambdaPtr f = argument_as_lambda(ev, args[1], 1);
  if (!f || f->params.empty()) return EvalResult::error(CellError::Value);
  const Array& arr = a.as_array();
  const size_t outer = by_row ? arr.rows : arr.cols;
  const size_t inner = by_row ? arr.cols : arr.rows;
  std::vector<Value> out;
  out.reserve(outer);
  for (size_t i = 0; i < outer; ++i) {
    std::vector<Value> slice;
    slice.reserve(inner);
    for (size_t j = 0; j < inner; ++j) {
      slice.push_back(by_row ? element_at(arr, i, j) : element_at(arr, j, i));
    }
    Value part = Value::from_array(by_row ? Array::from_row(std::move(slice))
                                          : Array::from_column(std::move(slice)));
    out.push_back(apply_to_values(ev, *f, {std::move(part)}));
  }
  return by_row ? array_value(outer, 1, std::move(out)) : array_value(1, outer, std::move(out));
}

EvalResult reduce_or_scan(Evaluator& ev, std::span<const FormulaExpr> args, bool scan) {
  Value acc = ev.evaluate_to_value(args[0]);
  const Value a = as_array_value(ev.evaluate_to_value(args[1]));
  LambdaPtr f = two_parameter_lambda(ev, args[2]);
  if (!f) return EvalResult::error(CellError::Value);
  const Array& arr = a.as_array();
  std::vector<Value> steps;
  if (scan) steps.reserve(arr.rows * arr.cols);
  for (size_t r = 0; r < arr.rows; ++r) {
    for (size_t c = 0; c < arr.cols; ++c) {
      acc = apply_to_values(ev, *f, {acc, element_at(arr, r, c)});
      if (scan) steps.push_back(acc);
    }
  }
  if (!scan) return acc;
  return array_value(arr.rows, arr.cols, std::move(steps));
}

}  // namespace

std::string function_lambda_parameter(size_t i) {
  std::string name = "_xleta.";
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, i);
  (void)ec;  // a size_t always fits in 24 characters
  name.append(digits, end);
  return name;
}

// ---- Applying lambdas --------------------------------------------------------

EvalResult call_lambda(Evaluator& ev, const Lambda& lambda, std::vector<NameBinding> params) {
  if (!charge_application(ev)) return EvalResult::error(CellError::Calc);
  std::vector<NameBinding> body_bindings = start_bindings(ev, lambda, params.size());
  for (NameBinding& p : params) body_bindings.push_back(std::move(p));
  return run_body(ev, lambda, std::move(body_bindings));
}

EvalResult call_lambda_with(Evaluator& ev, const Lambda& lambda, std::span<const Value> values) {
  if (!charge_application(ev)) return EvalResult::error(CellError::Calc);
  const size_t n = std::min(values.size(), lambda.params.size());
  std::vector<NameBinding> body_bindings = start_bindings(ev, lambda, n);
  for (size_t i = 0; i < n; ++i) body_bindings.push_back(NameBinding{lambda.params[i], values[i]});
  return run_body(ev, lambda, std::move(body_bindings));
}

EvalResult apply_lambda(Evaluator& ev, const Lambda& lambda, std::span<const FormulaExpr> args) {
  const size_t n = lambda.params.size();
  const size_t m = args.size();
  // f() may call a lambda of one parameter, which is then left out.
  if (m != n && !(m == 0 && n == 1)) return EvalResult::error(CellError::Value);
  std::vector<NameBinding> params;
  params.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    EvalResult value;
    if (i < m && !args[i].is(ExprKind::Missing)) {
      // Evaluated in the caller's bindings; a reference stays a reference.
      DepthScope scope(ev);
      value = scope.ok() ? ev.evaluate_expr(args[i]) : EvalResult::error(CellError::Calc);
    }
    params.push_back(NameBinding{lambda.params[i], std::move(value)});
  }
  return call_lambda(ev, lambda, std::move(params));
}

std::optional<std::string> function_name_as_lambda(Evaluator& ev, const FormulaExpr& arg) {
  if (!arg.is(ExprKind::Name)) return std::nullopt;
  const std::string_view name = arg.as_name();
  if (ev.find_binding(name) != nullptr) return std::nullopt;
  if (ev.workbook().defined_name(name, ev.sheet) != nullptr) return std::nullopt;
  std::string upper = ascii::uppered(name);
  if (ev.host.functions().lookup(upper) == nullptr) return std::nullopt;
  return upper;
}

LambdaPtr argument_as_lambda(Evaluator& ev, const FormulaExpr& arg, size_t n) {
  if (std::optional<std::string> fn = function_name_as_lambda(ev, arg)) {
    auto lambda = std::make_shared<Lambda>();
    std::vector<FormulaExpr> call_args;
    call_args.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      lambda->params.push_back(function_lambda_parameter(i));
      call_args.push_back(FormulaExpr::name(lambda->params.back()));
    }
    lambda->body = FormulaExpr::function(std::move(*fn), std::move(call_args));
    return lambda;
  }
  DepthScope scope(ev);
  if (!scope.ok()) return nullptr;
  EvalResult r = ev.evaluate_expr(arg);
  if (!r.is_lambda()) return nullptr;
  return r.lambda();
}

// ---- LET, LAMBDA, ISOMITTED ------------------------------------------------------

EvalResult form_let(Evaluator& ev, std::span<const FormulaExpr> args) {
  const size_t mark = ev.bindings.size();
  auto cut_back = [&ev, mark] {
    ev.bindings.erase(ev.bindings.begin() + static_cast<std::ptrdiff_t>(mark), ev.bindings.end());
  };
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (!args[i].is(ExprKind::Name)) {
      cut_back();
      return EvalResult::error(CellError::Value);
    }
    EvalResult value;
    {
      DepthScope scope(ev);
      value = scope.ok() ? ev.evaluate_expr(args[i + 1]) : EvalResult::error(CellError::Calc);
    }
    ev.bindings.push_back(NameBinding{std::string(args[i].as_name()), std::move(value)});
  }
  EvalResult result = ev.evaluate_child(args.back());
  cut_back();
  return result;
}

EvalResult form_lambda(Evaluator& ev, std::span<const FormulaExpr> args) {
  auto lambda = std::make_shared<Lambda>();
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    std::optional<std::string> param = parameter_name(args[i]);
    if (!param) return EvalResult::error(CellError::Value);
    lambda->params.push_back(std::move(*param));
  }
  lambda->captured = ev.bindings;
  lambda->body = args.back();
  return LambdaPtr(std::move(lambda));
}

EvalResult form_isomitted(Evaluator& ev, std::span<const FormulaExpr> args) {
  if (args.empty() || !args[0].is(ExprKind::Name)) return Value::boolean(false);
  const NameBinding* b = ev.find_binding(args[0].as_name());
  return Value::boolean(b != nullptr && b->value.is_value() && b->value.value().is_empty());
}

// ---- The lambda array forms ----------------------------------------------------

EvalResult form_map(Evaluator& ev, std::span<const FormulaExpr> args) {
  const size_t k = args.size() - 1;
  LambdaPtr f = argument_as_lambda(ev, args[k], k);
  if (!f) return EvalResult::error(CellError::Value);
  std::vector<Value> arrays;
  arrays.reserve(k);
  size_t rows = 1;
  size_t cols = 1;
  for (size_t i = 0; i < k; ++i) {
    Value v;
    {
      DepthScope scope(ev);
      v = scope.ok() ? ev.result_to_value(ev.evaluate_expr(args[i])) : Value::error(CellError::Calc);
    }
    arrays.push_back(as_array_value(std::move(v)));
    rows = std::max(rows, arrays.back().as_array().rows);
    cols = std::max(cols, arrays.back().as_array().cols);
  }
  if (rows > kMaxEvalArrayCells / cols) return EvalResult::error(CellError::Num);
  const size_t bound = std::min(k, f->params.size());
  std::vector<Value> out;
  out.reserve(rows * cols);
  std::vector<Value> elements(bound);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < cols; ++c) {
      for (size_t i = 0; i < bound; ++i) elements[i] = arrays[i].as_array().get_broadcast(r, c);
      out.push_back(ev.result_to_value(call_lambda_with(ev, *f, elements)));
    }
  }
  return array_value(rows, cols, std::move(out));
}

EvalResult form_reduce(Evaluator& ev, std::span<const FormulaExpr> args) {
  return reduce_or_scan(ev, args, false);
}

EvalResult form_scan(Evaluator& ev, std::span<const FormulaExpr> args) {
  return reduce_or_scan(ev, args, true);
}

EvalResult form_byrow(Evaluator& ev, std::span<const FormulaExpr> args) {
  return by_row_or_column(ev, args, true);
}

EvalResult form_bycol(Evaluator& ev, std::span<const FormulaExpr> args) {
  return by_row_or_column(ev, args, false);
}

EvalResult form_makearray(Evaluator& ev, std::span<const FormulaExpr> args) {
  auto rows_arg = number_argument(ev, args, 0, 0);
  if (!rows_arg) return EvalResult::error(rows_arg.error());
  auto cols_arg = number_argument(ev, args, 1, 0);
  if (!cols_arg) return EvalResult::error(cols_arg.error());
  const double rows = std::trunc(*rows_arg);
  const double cols = std::trunc(*cols_arg);
  // Checked in floating point before any conversion: the product of two huge
  // counts cannot wrap, and a NaN fails the first test.
  if (!(rows >= 1 && cols >= 1)) return EvalResult::error(CellError::Value);
  if (rows * cols > static_cast<double>(kMaxEvalArrayCells)) {
    return EvalResult::error(CellError::Value);
  }
  LambdaPtr f = two_parameter_lambda(ev, args[2]);
  if (!f) return EvalResult::error(CellError::Value);
  const auto nr = static_cast<size_t>(rows);
  const auto nc = static_cast<size_t>(cols);
  std::vector<Value> out;
  out.reserve(nr * nc);
  for (size_t r = 1; r <= nr; ++r) {
    for (size_t c = 1; c <= nc; ++c) {
      out.push_back(apply_to_values(ev, *f, {Value::number(static_cast<double>(r)),
                                             Value::number(static_cast<double>(c))}));
    }
  }
  return array_value(nr, nc, std::move(out));
}

}  // namespace tavix
