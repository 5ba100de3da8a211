// A recalculation planned once for many trials that put constants into the
// same cells (a data table's inputs, a goal seek's changing cell).
//
// The formulas that depend on the input cells, and the order in which they
// must run (every formula after the formulas it reads), do not change from
// one trial to the next: only the input values do. A plan finds them once,
// takes every formula apart into its nodes (the short way of plain formulas,
// cell_eval.h), resolves each reference to an input, to an earlier formula
// of the plan or to the value the sheet stores (which no trial changes), and
// then runs a trial as one walk over that list: no copy of the workbook, no
// pass record, no write-back.
//
// A plan is made only where its results are the ones a recalculation of a
// changed copy gives: every formula of the closure is plain (values, value
// operators, single-cell references on one sheet; no legacy array formula),
// none of them lies on a cycle, no sheet holds spilled results, no value it
// reads is an array, and the workbook calculates automatically and without
// iteration. Otherwise `make` gives none and the caller recalculates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/core/value.h"
#include "sheet/formula/tree.h"
#include "sheet/model/workbook.h"

namespace tavix {

class TrialPlan {
public:
  // The plan for trials whose inputs, in this order, are the cells given
  // (a cell given twice takes the later value; an input on a sheet that does
  // not exist is not read). Reads `calc`'s dependency graph and the
  // workbook as they are now; both must stay as they are while it is used.
  static std::optional<TrialPlan> make(const CalcState& calc, const Workbook& workbook,
                                       std::span<const CellKey> inputs);
  // The same with the inputs' dependent closure already found
  // (dependent_closure of the inputs).
  static std::optional<TrialPlan> make(const Workbook& workbook, std::span<const CellKey> inputs,
                                       std::span<const CellKey> closure);

  // One trial on the workbook the plan was made for: `values` per input (as
  // many as the plan's inputs), the values of the result cells out (a
  // formula of the plan its new value, an input its value, any other cell
  // what the sheet shows).
  std::vector<Value> run(const Workbook& workbook, std::span<const Value> values,
                         std::span<const CellKey> results) const;

  std::size_t formula_count() const noexcept { return formulas_.size(); }

private:
  enum class StepKind : uint8_t { Constant, Input, Formula, Unary, Binary };
  struct Step {
    StepKind kind = StepKind::Constant;
    uint8_t op = 0;      // UnaryOp or BinaryOp
    uint32_t index = 0;  // into constants_, the inputs, or formulas_ (run order)
  };
  struct PlannedFormula {
    CellKey key;
    uint32_t first_step = 0;
    uint32_t steps = 0;
  };

  bool date_1904_ = false;
  std::size_t input_count_ = 0;
  FlatMap<CellKey, uint32_t> input_of_;    // a cell's input (the later of repeats)
  FlatMap<CellKey, uint32_t> formula_of_;  // a formula's place in run order
  std::vector<PlannedFormula> formulas_;   // in run order
  std::vector<Step> steps_;
  std::vector<Value> constants_;
};

}  // namespace tavix
