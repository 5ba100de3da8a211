// The expression evaluator: computes the result of a formula tree for one
// cell against an EvalHost.
//
// An `Evaluator` is the state of one top-level evaluation: the cell the
// formula belongs to, the names bound by LET and lambdas, and the nesting
// counter. It is built for one evaluation on one thread and never shared;
// a host that evaluates other formula cells re-entrantly builds its own.
//
// Work: nesting bounds the depth of an evaluation but not its breadth (a
// lambda calling itself twice per level), so every call also draws on a
// work budget (kEvalWorkBudget); once it is spent the calls give #CALC!.
//
// Nesting: the root runs at depth 1; every nested evaluation goes through
// `evaluate_child` (or a `DepthScope`), which gives #CALC! instead of
// evaluating once the depth would pass kMaxEvalDepth. So no evaluation
// recurses without bound, and IFERROR still catches the #CALC!. Chains the
// parser builds without nesting (`1+1+...`, `A1 A1 ...`, `-(-(...))`,
// `5%%%`) are evaluated in loops and cost no depth.
//
// Calls: the evaluator does not know what a Function node names. It is given
// a `CallDispatch` when it is built and hands every Function node to it;
// the worksheet functions' dispatch (calls.h: the forms evaluated here
// rather than by the function registry, IF, LET, ROW, INDIRECT, SUBTOTAL,
// ..., then the registry) is the one the four-argument constructor takes.
// So calls.cpp depends on the evaluator and never the other way round.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sheet/calc/context.h"
#include "sheet/formula/tree.h"

namespace tavix {

class Evaluator;

// What the evaluator calls for a Function node: the upper-case name and the
// argument trees, unevaluated (the dispatch decides what to evaluate and
// when). Shared by every evaluation, so it keeps no state of its own.
class CallDispatch {
public:
  virtual EvalResult call(Evaluator& ev, std::string_view name, std::span<const FormulaExpr> args) const = 0;

protected:
  ~CallDispatch() = default;
};

class Evaluator {
public:
  Evaluator(EvalHost& host, uint64_t sheet, uint32_t row, uint32_t col, const CallDispatch& calls) noexcept
      : host(host), calls(calls), sheet(sheet), row(row), col(col) {}
  // With the worksheet functions' dispatch, function_calls() of calls.h
  // (defined there).
  Evaluator(EvalHost& host, uint64_t sheet, uint32_t row, uint32_t col) noexcept;
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // --- state (the fields any form may read and, as its rules say, change)
  // LET and lambda parameter bindings, oldest first.
  std::vector<NameBinding> bindings;
  EvalHost& host;
  // Where Function nodes go.
  const CallDispatch& calls;
  // The formula's sheet; changes only while a defined name scoped to
  // another sheet is evaluated (and is restored afterwards).
  uint64_t sheet = 0;
  uint32_t row = 0;
  uint32_t col = 0;
  // The anchor of the shape being evaluated (sheet/model/formula_shapes.h):
  // each relative part of a Ref node is read moved by it (placed.h); A1 for
  // an absolute tree. It holds for every node the evaluation meets, so a
  // tree brought in from elsewhere (a defined name's) is moved against it
  // first.
  CellRef anchor;
  uint64_t depth = 1;
  // Work left (context.h, kEvalWorkBudget); once spent it stays spent, so
  // every pending call of a runaway ends at once.
  uint64_t work_left = kEvalWorkBudget;
  // Lambda applications running now; each new one is charged for them
  // (context.h, kLambdaCallSteps).
  uint64_t lambda_depth = 0;
  // Emptied binding lists of finished lambda applications, kept with their
  // storage so the next application fills one instead of allocating: a
  // MAKEARRAY of a million cells is a million applications.
  std::vector<std::vector<NameBinding>> spare_bindings;

  // Takes `steps` from the work left; false (and nothing left) when there
  // was not enough: the caller gives #CALC! without doing the work.
  bool charge(uint64_t steps) noexcept {
    if (steps > work_left) {
      work_left = 0;
      return false;
    }
    work_left -= steps;
    return true;
  }

  // --- evaluation
  // The result of one node at the current depth.
  EvalResult evaluate_expr(const FormulaExpr& node);
  // One level deeper: #CALC! without evaluating past kMaxEvalDepth.
  EvalResult evaluate_child(const FormulaExpr& node);
  // evaluate_child, then result_to_value.
  Value evaluate_to_value(const FormulaExpr& node);

  // A result as a value: a single-area reference is read (range_to_value),
  // no or several areas give #VALUE!, a lambda #CALC!.
  Value result_to_value(const EvalResult& r);
  Value result_to_value(EvalResult&& r);
  // One cell's value, or the rectangle as an array; large areas are clipped
  // to the used range first; above kMaxEvalArrayCells #NUM!.
  Value range_to_value(const SheetRange& area);
  // The area range_to_value reads as an array: a rectangle of more than one
  // cell, clipped as it clips it. None for a single cell (read as its
  // value) and for an area it refuses with #NUM!.
  std::optional<SheetRange> array_area(const SheetRange& area);

  // --- helpers for the forms
  const Workbook& workbook() const { return host.workbook(); }
  bool date_1904() const;
  const NameBinding* find_binding(std::string_view name) const noexcept {
    return tavix::find_binding(bindings, name);
  }
};

// Raises the depth for its lifetime; `ok()` is false when the raised depth
// passes the limit, in which case the caller must not evaluate and gives
// #CALC!.
class DepthScope {
public:
  explicit DepthScope(Evaluator& ev) noexcept : ev_(ev) { ++ev_.depth; }
  ~DepthScope() { --ev_.depth; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;
  bool ok() const noexcept { return ev_.depth <= kMaxEvalDepth; }

private:
  Evaluator& ev_;
};

// A top-level evaluation of a formula for the cell (row, col) of a sheet:
// empty bindings, depth 1. The result as the evaluator gives it, and as the
// cell's value (result_to_value).
EvalResult evaluate_formula_result(EvalHost& host, const FormulaExpr& root, uint64_t sheet,
                                   uint32_t row, uint32_t col);
Value evaluate_formula(EvalHost& host, const FormulaExpr& root, uint64_t sheet, uint32_t row,
                       uint32_t col);
// The same for a shape anchored at `anchor` (A1: an absolute tree).
Value evaluate_formula(EvalHost& host, const FormulaExpr& root, uint64_t sheet, uint32_t row,
                       uint32_t col, CellRef anchor);

}  // namespace tavix
