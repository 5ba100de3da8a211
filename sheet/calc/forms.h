// The forms the evaluator computes itself instead of the function registry,
// and the other entry points the core evaluator calls in the files that
// build them.
//
// Every handler and hook below is declared here once and defined in the
// file named beside it. A change of a declaration is a change of all three
// evaluator parts (core, forms, reference forms) at once. The central table
// (forms.cpp) lists every form with the argument counts it accepts.
//
// A form is called only after its argument count was accepted (so a handler
// never checks the counts of the table), with the argument trees unevaluated
// (`Missing` nodes included); it evaluates what it needs through the
// Evaluator (evaluate_child / evaluate_to_value / DepthScope) and returns
// its result unchanged: a reference stays a RangeList, a lambda a Lambda.
// The forms whose table entry says `handler_checks_count` (OFFSET, XLOOKUP)
// get every call and check the count themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/calc/context.h"
#include "sheet/calc/evaluator.h"
#include "sheet/formula/tree.h"

namespace tavix {

using FormHandler = EvalResult (*)(Evaluator& ev, std::span<const FormulaExpr> args);

// Which argument counts a form accepts, beyond min_args..max_args.
enum class FormParity : uint8_t { Any = 0, Even = 1, Odd = 2 };

struct FormSpec {
  std::string_view name;  // upper case, as function nodes store names
  uint16_t min_args = 0;
  uint16_t max_args = 0;  // kFormUnbounded: no upper bound
  FormParity parity = FormParity::Any;
  // The host's volatile notice comes before the count check (INDIRECT).
  bool notice_first = false;
  // Every count reaches the handler, which checks it (OFFSET, XLOOKUP).
  bool handler_checks_count = false;
  FormHandler handler = nullptr;

  bool accepts(size_t n) const noexcept;
};
inline constexpr uint16_t kFormUnbounded = 0xFFFF;

// The form of an upper-case function name, or null. Compares the length,
// then a handful of names; allocates nothing.
const FormSpec* find_form(std::string_view name) noexcept;
// Every form, for tests.
std::span<const FormSpec> evaluator_forms() noexcept;

// ---------------------------------------------------------------------------
// Handlers of the forms, by the file that defines them.

// references.cpp
EvalResult form_offset(Evaluator& ev, std::span<const FormulaExpr> args);

// conditional.cpp: only the chosen branch is evaluated.
EvalResult form_if(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_ifs(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_iferror(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_ifna(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_choose(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_switch(Evaluator& ev, std::span<const FormulaExpr> args);
// TEXT formats with the workbook's date system, element by element over
// arrays (beside the element-wise IF).
EvalResult form_text(Evaluator& ev, std::span<const FormulaExpr> args);

// lambdas.cpp: names bound by LET, lambdas and the lambda array forms.
EvalResult form_let(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_lambda(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_isomitted(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_map(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_reduce(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_scan(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_byrow(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_bycol(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_makearray(Evaluator& ev, std::span<const FormulaExpr> args);

// subtotal.cpp: aggregates that know hidden and filtered rows.
EvalResult form_subtotal(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_aggregate(Evaluator& ev, std::span<const FormulaExpr> args);

// refinfo.cpp: forms that take or report references.
EvalResult form_row(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_column(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_rows(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_columns(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_areas(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_isref(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_sheet(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_sheets(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_isformula(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_formulatext(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_cell(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_indirect(Evaluator& ev, std::span<const FormulaExpr> args);
// ref_lookup.cpp: lookups that can return references.
EvalResult form_index(Evaluator& ev, std::span<const FormulaExpr> args);
EvalResult form_xlookup(Evaluator& ev, std::span<const FormulaExpr> args);
// trim.cpp
EvalResult form_trimrange(Evaluator& ev, std::span<const FormulaExpr> args);

// ---------------------------------------------------------------------------
// Hooks the core evaluator calls.

// names.cpp: a Name node: LET/lambda binding, else a defined name (scoped to
// the sheet, else workbook-wide; relative references moved by the using
// cell), else a table's data rows; #NAME? otherwise.
EvalResult evaluate_name(Evaluator& ev, std::string_view text);

// lambdas.cpp (applying lambdas):
// Binds the parameters to the evaluated argument trees and calls the lambda.
EvalResult apply_lambda(Evaluator& ev, const Lambda& lambda, std::span<const FormulaExpr> args);
// Evaluates the body with the lambda's captured bindings followed by these.
EvalResult call_lambda(Evaluator& ev, const Lambda& lambda, std::vector<NameBinding> params);
// The same with the first parameters bound to these values (no more than
// the lambda has); the array forms' one call per element.
EvalResult call_lambda_with(Evaluator& ev, const Lambda& lambda, std::span<const Value> values);
// The upper-case name of a worksheet function when the argument is a bare
// function name (not bound, not a defined name), else none.
std::optional<std::string> function_name_as_lambda(Evaluator& ev, const FormulaExpr& arg);
// The lambda an argument stands for (a lambda value, or a bare function name
// made into one of n parameters), else null.
LambdaPtr argument_as_lambda(Evaluator& ev, const FormulaExpr& arg, size_t n);

// trim.cpp: the trim-range operators `.:`, `:.`, `.:.` over their operand.
EvalResult trim_range(Evaluator& ev, const FormulaExpr& operand, TrimKind kind);

}  // namespace tavix
