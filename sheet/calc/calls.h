// Function nodes: the dispatch between the evaluator's own forms and the
// worksheet functions of the registry, the preparation of arguments, the
// direct sums and counts over references, and the context handed to every
// worksheet function.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "sheet/calc/context.h"
#include "sheet/calc/evaluator.h"
#include "sheet/formula/tree.h"
#include "sheet/functions/registry.h"

namespace tavix {

// A Function node: the volatile notice for NOW, TODAY and the random
// functions; a form of forms.h (its count checked first: #VALUE! without
// evaluating anything); GROUPBY/PIVOTBY with a bare function name passed as
// text; everything else by call_function_by_name.
EvalResult call_by_name(Evaluator& ev, std::string_view name, std::span<const FormulaExpr> args);

// The dispatch every evaluator built without one is given: call_by_name.
const CallDispatch& function_calls() noexcept;

// A worksheet function of the registry by its upper-case name: count check
// (#VALUE!, nothing evaluated), every argument evaluated left to right,
// references read into values marked `from_reference`, then the registry's
// dispatch. SUM, COUNT, AVERAGE, MIN, MAX, SUMPRODUCT, COUNTIF, and SUMIF
// and AVERAGEIF without a value range stream the cells of their
// references, COUNTA counts them. A name the registry lacks may
// name a lambda (bound or defined); otherwise #NAME?.
EvalResult call_function_by_name(Evaluator& ev, std::string_view name,
                                 std::span<const FormulaExpr> args);

// Whether those functions read their references' cells straight from the
// cell store (on by default). Tests turn it off to compare against the
// functions' own reading of the arrays.
void use_range_fast_paths(bool on) noexcept;
bool range_fast_paths_used() noexcept;

// A formula that is SUM, COUNT or AVERAGE of one reference to an area of
// one sheet (=SUM(A2:A101), a window filled down a column), which a host
// may answer from running totals of the column it reads
// (EvalHost::stored_column_totals) without the call's dispatch.
enum class WindowAggregate : uint8_t { None, Sum, Count, Average };
// The aggregate `root` is, with its reference in `ref`; None for any other
// tree.
WindowAggregate window_aggregate(const FormulaExpr& root, const Reference*& ref);
// The value call_function_by_name gives for the aggregate of the area
// (sheet, rectangle as placed) when the host's totals answer it; none
// otherwise (the formula is then evaluated in full, with the same outcome).
std::optional<Value> window_from_totals(EvalHost& host, WindowAggregate kind, uint64_t sheet, const RangeRef& area);

// An evaluated argument as a worksheet function receives it: one area read
// as a value, several areas flattened into one row, a value as it is, a
// lambda as #CALC!.
FunctionArg to_function_arg(Evaluator& ev, EvalResult&& r);

// The area `Evaluator::range_to_value` reads for a reference: a large area
// cut to the sheet's used area. None when that read gives no array of
// values (too large, no used area, a sheet beyond the list).
std::optional<RangeRef> range_read_area(Evaluator& ev, const SheetRange& area);

// What a worksheet function may ask of the evaluation that calls it. Built
// per call; `criteria` is the single-area third argument of a database
// function, when there was one.
class FunctionContext final : public EvalContext {
public:
  explicit FunctionContext(Evaluator& ev, std::optional<SheetRange> criteria = std::nullopt) noexcept
      : ev_(ev), criteria_(criteria) {}

  bool uses_1904_dates() const override;
  double now() const override;
  double random() override;
  // The criteria cell's formula, moved down by record - 1 rows, evaluated
  // with the record's field names bound to its values; an error or a
  // non-boolean text reads as false. None when there is no criteria range,
  // the cell lies outside it or holds no formula that parses.
  std::optional<bool> evaluate_criteria_formula(uint64_t row_offset, uint64_t col_offset,
                                                const Value& database, uint64_t record) override;
  const ExactMatchIndex* exact_match_index(const Array& array, size_t column) override;
  // The calling evaluation's work budget.
  bool charge(uint64_t steps) override;

private:
  Evaluator& ev_;
  std::optional<SheetRange> criteria_;
};

}  // namespace tavix
