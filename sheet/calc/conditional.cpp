/*
 * Evaluates the formula functions that decide which of their arguments are needed (IF, IFS,
 * IFERROR, IFNA, CHOOSE, SWITCH), and TEXT. With a single value as the test, only the chosen
 * argument is evaluated, and its result is passed on as evaluate_child gives it. An array as the
 * test of IF or the index of CHOOSE needs all the arguments, which are evaluated once and then
 * picked from element by element. Failures come back as error values of the formula.
 */
#include "sheet/calc/conditional.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "sheet/calc/calls.h"
#include "sheet/calc/forms.h"
#include "sheet/core/conventions.h"
#include "sheet/functions/registry.h"
#include "sheet/numfmt/render.h"

namespace tavix {
namespace {

// The default of 1 by 1 is what a single value counts as, so it never widens a result.
struct Shape {
  size_t rows = 1;
  size_t cols = 1;
};

Shape shape_of(const Value& v) {
  if (!v.is_array()) return {};
  return {v.as_array().rows, v.as_array().cols};
}

// The broadcast size of one dimension: 1 when every operand has 1, else the
// largest size that is not 1.
size_t broadcast(std::initializer_list<size_t> sizes) {
  size_t out = 1;
  for (size_t s : sizes) {
    if (s != 1) out = std::max(out, s);
  }
  return out;
}

// Divides instead of multiplying, so that huge sizes cannot wrap round. With a limit of 10 and 3
// columns, 10 / 3 is 3, so 3 rows pass and 4 are too many.
bool too_large(size_t rows, size_t cols) {
  return cols != 0 && rows > kMaxEvalArrayCells / cols;
}

Value element_or_self(const Value& v, size_t r, size_t c) {
  return v.is_array() ? v.as_array().get_broadcast(r, c) : v;
}

Value array_value(size_t rows, size_t cols, std::vector<Value>&& elements) {
  std::optional<Array> a = Array::from_rows(rows, cols, std::move(elements));
  if (!a) return Value::error(CellError::Calc);
  return Value::from_array(std::move(*a));
}

// Evaluates an argument one level deeper and reads it as a value; #CALC!
// past the nesting limit.
Value guarded_value(Evaluator& ev, const FormulaExpr& node) {
  DepthScope scope(ev);
  if (!scope.ok()) return Value::error(CellError::Calc);
  return ev.result_to_value(ev.evaluate_expr(node));
}

// Shared by IFERROR and IFNA; with na_only, errors other than #N/A pass through as they are. The
// fallback is evaluated only once something is trapped, and just once however many elements match.
EvalResult trap_errors(Evaluator& ev, std::span<const FormulaExpr> args, bool na_only) {
  auto matches = [na_only](const Value& v) {
    return v.is_error() && (!na_only || v.as_error() == CellError::NA);
  };
  EvalResult r;
  {
    // The block ends the deeper level before the fallback is evaluated, so the two arguments do
    // not add up in depth.
    DepthScope scope(ev);
    r = scope.ok() ? ev.evaluate_expr(args[0]) : EvalResult::error(CellError::Calc);
  }
  // Returned before the conversion below, as a lambda has no error to test.
  if (r.is_lambda()) return r;
  // A reference is read for the test only; when nothing is trapped the
  // reference itself is the result, so IFERROR(A1:B2, 0) stays a range.
  Value v = r.is_value() ? r.value() : ev.result_to_value(r);
  if (matches(v)) return ev.evaluate_child(args[1]);
  if (v.is_array()) {
    const Array& a = v.as_array();
    if (std::any_of(a.data.begin(), a.data.end(), matches)) {
      const Value fallback = ev.evaluate_to_value(args[1]);
      std::vector<Value> out;
      out.reserve(a.data.size());
      for (const Value& e : a.data) out.push_back(matches(e) ? fallback : e);
      return array_value(a.rows, a.cols, std::move(out));
    }
  }
  return r;
}

}  // namespace

// A 1 by 3 condition with a 2 by 1 if_true gives 2 by 3. A condition element that does not convert
// to a logical puts its error in its own position only, and an error in a branch shows only where
// that branch is picked.
Value if_elementwise(const Array& condition, const Value& if_true, const Value& if_false) {
  const Shape t = shape_of(if_true);
  const Shape f = shape_of(if_false);
  const size_t rows = broadcast({condition.rows, t.rows, f.rows});
  const size_t cols = broadcast({condition.cols, t.cols, f.cols});
  if (too_large(rows, cols)) return Value::error(CellError::Num);
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < cols; ++c) {
      auto b = condition.get_broadcast(r, c).to_bool();
      if (!b) {
        out.push_back(Value::error(b.error()));
      } else {
        out.push_back(element_or_self(*b ? if_true : if_false, r, c));
      }
    }
  }
  return array_value(rows, cols, std::move(out));
}

// An error in the value wins over one in the format, because it is returned before the format is
// looked at.
Value text_of_value(const Value& v, const Value& format, bool date_1904) {
  if (v.is_error()) return v;
  auto code = format.to_plain_text();
  if (!code) return Value::error(code.error());
  auto text = format_with_code(v, *code, date_1904, formula_text_conventions());
  if (!text) return Value::error(text.error());
  return Value::text(std::move(*text));
}

Value text_broadcast(const Value& v, const Value& format, bool date_1904) {
  if (!v.is_array() && !format.is_array()) return text_of_value(v, format, date_1904);
  const Shape a = shape_of(v);
  const Shape b = shape_of(format);
  size_t rows = 0;
  size_t cols = 0;
  if (v.is_array() && format.is_array()) {
    rows = broadcast({a.rows, b.rows});
    cols = broadcast({a.cols, b.cols});
  } else {
    // One array alone gives the shape.
    const Shape s = v.is_array() ? a : b;
    rows = s.rows;
    cols = s.cols;
  }
  // Tested before the reserve, so an oversized result is refused without asking for its memory.
  if (too_large(rows, cols)) return Value::error(CellError::Num);
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < cols; ++c) {
      out.push_back(text_of_value(element_or_self(v, r, c), element_or_self(format, r, c),
                                  date_1904));
    }
  }
  return array_value(rows, cols, std::move(out));
}

// An argument left out and one left blank differ: IF(FALSE,1) has two arguments and gives FALSE,
// while IF(FALSE,1,) has a Missing third one and gives 0. In the same way IF(TRUE) gives TRUE and
// IF(TRUE,) gives 0.
EvalResult form_if(Evaluator& ev, std::span<const FormulaExpr> args) {
  const size_t n = args.size();
  const Value c = ev.evaluate_to_value(args[0]);
  // Even a 1 by 1 array condition takes this path, so both branches are evaluated.
  if (c.is_array()) {
    // Both branches are needed element by element: each is evaluated once,
    // here, before the elements are chosen.
    const Value t = n >= 2 ? ev.evaluate_to_value(args[1]) : Value::boolean(true);
    const Value f = n == 3 ? ev.evaluate_to_value(args[2]) : Value::boolean(false);
    return if_elementwise(c.as_array(), t, f);
  }
  auto b = c.to_bool();
  if (!b) return EvalResult::error(b.error());
  if (*b) {
    if (n == 1) return Value::boolean(true);
    if (args[1].is(ExprKind::Missing)) return Value::number(0);
    return ev.evaluate_child(args[1]);
  }
  if (n <= 2) return Value::boolean(false);
  if (args[2].is(ExprKind::Missing)) return Value::number(0);
  return ev.evaluate_child(args[2]);
}

// Conditions are evaluated in order up to the first true one; an error met before it ends the
// search and is the result. A last condition without a partner is never evaluated. With no true
// condition the result is #N/A.
EvalResult form_ifs(Evaluator& ev, std::span<const FormulaExpr> args) {
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    auto b = guarded_value(ev, args[i]).to_bool();
    if (!b) return EvalResult::error(b.error());
    if (*b) return ev.evaluate_child(args[i + 1]);
  }
  return EvalResult::error(CellError::NA);
}

EvalResult form_iferror(Evaluator& ev, std::span<const FormulaExpr> args) {
  return trap_errors(ev, args, false);
}

EvalResult form_ifna(Evaluator& ev, std::span<const FormulaExpr> args) {
  return trap_errors(ev, args, true);
}

// The index is cut towards zero: CHOOSE(2.9,"a","b","c") takes args[2], "b", while 0.5 becomes 0
// and gives #VALUE!.
EvalResult form_choose(Evaluator& ev, std::span<const FormulaExpr> args) {
  const size_t n = args.size();
  const Value index = guarded_value(ev, args[0]);
  if (index.is_array()) {
    // An array index picks per element: the registry's CHOOSE does that over
    // every argument evaluated.
    const FunctionSpec* spec = ev.host.functions().lookup("CHOOSE");
    if (spec == nullptr) return EvalResult::error(CellError::Name);
    std::vector<FunctionArg> call_args;
    call_args.reserve(n);
    // The index goes in as the value already computed, so it is not evaluated a second time.
    call_args.push_back(FunctionArg{index, false});
    for (size_t i = 1; i < n; ++i) call_args.push_back(FunctionArg{guarded_value(ev, args[i]), false});
    FunctionContext ctx(ev);
    return dispatch_function_call(*spec, call_args, ctx);
  }
  auto x = index.to_number();
  if (!x) return EvalResult::error(x.error());
  // Compared as floating point: a huge index saturates instead of wrapping,
  // and a NaN (which no conversion should give) counts as 0.
  const double k = std::isnan(*x) ? 0.0 : std::trunc(*x);
  // Has to come before the cast below: converting a double outside the range of size_t is
  // undefined behaviour.
  if (k < 1 || k > static_cast<double>(n - 1)) return EvalResult::error(CellError::Value);
  return ev.evaluate_child(args[static_cast<size_t>(k)]);
}

// Candidates are evaluated one at a time until one matches, so those after the match are never
// evaluated. An error as the tested value is the result at once, whereas a candidate that is an
// error is just skipped.
EvalResult form_switch(Evaluator& ev, std::span<const FormulaExpr> args) {
  const size_t n = args.size();
  const Value x = ev.evaluate_to_value(args[0]);
  if (x.is_error()) return x;
  for (size_t k = 1; k + 1 < n; k += 2) {
    const Value candidate = guarded_value(ev, args[k]);
    if (candidate.is_error()) continue;
    // An empty value matches 0, "" and FALSE; otherwise the kinds must agree
    // (so the number 1 never matches TRUE).
    const bool kinds_agree =
        x.kind() == candidate.kind() || x.is_empty() || candidate.is_empty();
    if (kinds_agree && Value::compare(x, candidate) == 0) return ev.evaluate_child(args[k + 1]);
  }
  // After the tested value come pairs, so an even count leaves one argument over, the default.
  // SWITCH(2,1,"a",3,"b","c") has 6 arguments: k takes 1 and 3, nothing matches, and args[5], "c",
  // is the result.
  if (n % 2 == 0) return ev.evaluate_child(args[n - 1]);
  return EvalResult::error(CellError::NA);
}

// Both arguments are evaluated in every case, and either may be an array: one value with a row of
// three formats gives a row of three texts.
EvalResult form_text(Evaluator& ev, std::span<const FormulaExpr> args) {
  const Value v = ev.evaluate_to_value(args[0]);
  const Value format = ev.evaluate_to_value(args[1]);
  return text_broadcast(v, format, ev.date_1904());
}

}  // namespace tavix
