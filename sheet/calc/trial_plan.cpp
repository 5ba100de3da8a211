/*
 * Turns the formulas that depend on a set of input cells into one flat list of steps, then replays
 * that list with new input values. Planning first collects the formulas and the cells they read,
 * then sorts them so that a formula comes after those it reads, then writes their nodes out as
 * steps. Replaying walks the steps with a small value stack and keeps each result in a slot
 * numbered by run order, the number later steps use to read it.
 */
#include "sheet/calc/trial_plan.h"

#include <array>
#include <cmath>

#include "sheet/calc/cell_eval.h"
#include "sheet/calc/dependents.h"
#include "sheet/calc/detail/formula_tree_of.h"
#include "sheet/calc/operators.h"
#include "sheet/calc/placed.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

namespace {

// The most values a plain formula keeps waiting for their operator (the
// short way refuses deeper formulas).
constexpr std::size_t kStackRoom = 8;

// What a formula outside the plan reads at a cell: what the cell stores
// (a formula without a result yet reads as empty; no sheet of a plan holds
// spills).
Value stored_value(const Workbook& book, const CellKey& key) {
  const Sheet* sheet = book.sheet(std::size_t(key.sheet));
  const CellPtr c = sheet ? sheet->cell_at(key.row, key.col) : nullptr;
  return c ? c->value : Value();
}

// A formula of the closure as first read: its cell, and its nodes with each
// reference already turned into the cell it reads.
struct RawFormula {
  CellKey key;
  std::vector<const FormulaExpr*> nodes;
  std::vector<CellKey> reads;  // per Ref node, in node order
  std::vector<bool> bad_sheet;  // per Ref node: the sheet named is gone
};

}  // namespace

std::optional<TrialPlan> TrialPlan::make(const CalcState& calc, const Workbook& workbook,
                                         std::span<const CellKey> inputs) {
  const std::vector<CellKey> closure = dependent_closure(calc, inputs);
  return make(workbook, inputs, closure);
}

std::optional<TrialPlan> TrialPlan::make(const Workbook& workbook, std::span<const CellKey> inputs,
                                         std::span<const CellKey> closure) {
  if (workbook.calc.mode == CalcMode::Manual || workbook.calc.iterative) return std::nullopt;
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    const Sheet* sheet = workbook.sheet(s);
    if (sheet && (!sheet->spills.empty() || !sheet->spill_ranges.empty())) return std::nullopt;
  }
  TrialPlan plan;
  plan.date_1904_ = workbook.date_system == DateSystem::D1904;
  plan.input_count_ = inputs.size();
  // For a repeated cell try_emplace hands back the slot already there and the assignment
  // overwrites it, so the last index wins: inputs B1, C1, B1 map B1 to 2.
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (workbook.sheet(std::size_t(inputs[i].sheet)) == nullptr) continue;
    *plan.input_of_.try_emplace(inputs[i]).first = uint32_t(i);
  }

  // The formulas to run, taken apart.
  std::vector<RawFormula> raw;
  FlatMap<CellKey, uint32_t> raw_of;
  // Trees parsed for records that cache none: their nodes are read below.
  std::vector<Shared<FormulaTree>> held;
  for (const CellKey& key : closure) {
    // An input cell that holds a formula takes the trial's value instead, so its formula gets no
    // place in the plan.
    if (plan.input_of_.contains(key)) continue;
    const Sheet* sheet = workbook.sheet(std::size_t(key.sheet));
    if (!sheet) continue;
    const CellPtr cell = sheet->cell_at(key.row, key.col);
    if (!cell || !cell->formula) continue;
    if (cell->formula->array.has_value()) return std::nullopt;
    CellRef anchor;
    // The tree may be kept alive by `held` alone while `f.nodes` has bare pointers into it, so
    // `held` has to outlive the loop that writes the steps.
    const FormulaExpr* root = detail::formula_tree_of(*cell->formula, held, anchor);
    if (!root) continue;  // never evaluated: it keeps what it shows
    RawFormula f;
    f.key = key;
    if (!plain_formula_steps(*root, f.nodes)) return std::nullopt;
    for (const FormulaExpr* e : f.nodes) {
      if (!e->is(ExprKind::Ref)) continue;
      const Reference& r = e->as_ref();
      std::optional<std::size_t> s = std::size_t(key.sheet);
      if (r.sheet.kind() == SheetSpec::Kind::Single) s = workbook.sheet_index(r.sheet.first());
      const CellRef at = placed_range(r, anchor).start;
      // A missing sheet is stored as sheet 0 only to keep `reads` and `bad_sheet` in step; both
      // loops below test `bad_sheet` before they use the key.
      f.reads.push_back(CellKey{s ? uint64_t(*s) : 0, at.row, at.col});
      f.bad_sheet.push_back(!s);
    }
    *raw_of.try_emplace(key).first = uint32_t(raw.size());
    raw.push_back(std::move(f));
  }

  // Every formula after the formulas of the plan it reads (depth first, on
  // an explicit stack); a cycle gives no plan.
  enum : uint8_t { kUnseen, kOpen, kPlaced };
  std::vector<uint8_t> mark(raw.size(), kUnseen);
  std::vector<uint32_t> order, place(raw.size(), 0);
  order.reserve(raw.size());
  std::vector<std::pair<uint32_t, uint32_t>> stack;  // (formula, next read)
  for (uint32_t start = 0; start < raw.size(); ++start) {
    if (mark[start] != kUnseen) continue;
    stack.push_back({start, 0});
    mark[start] = kOpen;
    while (!stack.empty()) {
      auto& [f, next] = stack.back();
      const RawFormula& rf = raw[f];
      bool pushed = false;
      while (next < rf.reads.size()) {
        // Advanced before any push, so the walk resumes at the following read once the pushed
        // formula is placed.
        const uint32_t k = next++;
        if (rf.bad_sheet[k]) continue;
        const uint32_t* d = raw_of.find(rf.reads[k]);
        if (!d || plan.input_of_.contains(rf.reads[k])) continue;
        // An open formula is still on the stack, so reading it closes a cycle; a formula that
        // reads its own cell ends here too.
        if (mark[*d] == kOpen) return std::nullopt;
        if (mark[*d] == kPlaced) continue;
        mark[*d] = kOpen;
        // push_back may move the stack's elements and leave `f` and `next` dangling; the break and
        // the `pushed` test end this round without touching them again.
        stack.push_back({*d, 0});
        pushed = true;
        break;
      }
      if (pushed) continue;
      mark[f] = kPlaced;
      // `place` turns an index into `raw` into a run position: if raw 0 reads raw 1, `order`
      // becomes 1, 0 and raw 0 gets place 1.
      place[f] = uint32_t(order.size());
      order.push_back(f);
      stack.pop_back();
    }
  }

  // The steps, in run order.
  plan.formulas_.reserve(order.size());
  for (uint32_t f : order) {
    const RawFormula& rf = raw[f];
    PlannedFormula pf{rf.key, uint32_t(plan.steps_.size()), uint32_t(rf.nodes.size())};
    // Counts Ref nodes alone, in the order the first loop met them, so it has to advance once per
    // Ref whatever the reference resolves to.
    std::size_t read = 0;
    for (const FormulaExpr* e : rf.nodes) {
      Step step;
      const auto constant = [&](Value v) {
        step.kind = StepKind::Constant;
        step.index = uint32_t(plan.constants_.size());
        plan.constants_.push_back(std::move(v));
      };
      switch (e->kind()) {
        case ExprKind::Number: {
          const double d = e->as_number();
          // The comparison with 0 also holds for negative zero, which is stored as plain 0; an
          // infinite or NaN literal becomes #NUM!.
          constant(std::isfinite(d) ? Value::number(d == 0 ? 0.0 : d) : Value::error(CellError::Num));
          break;
        }
        case ExprKind::Text: constant(e->as_shared_text().value()); break;
        case ExprKind::Bool: constant(Value::boolean(e->as_bool())); break;
        case ExprKind::Error: constant(Value::error(e->as_error())); break;
        case ExprKind::Ref: {
          const CellKey& at = rf.reads[read];
          const bool gone = rf.bad_sheet[read];
          ++read;
          if (gone) {
            constant(Value::error(CellError::Ref));
          } else if (const uint32_t* in = plan.input_of_.find(at)) {
            step.kind = StepKind::Input;
            step.index = *in;
          } else if (const uint32_t* d = raw_of.find(at)) {
            step.kind = StepKind::Formula;
            // Run order puts the formula read before this one, so its slot in `computed` is filled
            // when this step runs.
            step.index = place[*d];
          } else {
            Value v = stored_value(workbook, at);
            if (v.is_array()) return std::nullopt;
            constant(std::move(v));
          }
          break;
        }
        case ExprKind::Unary:
          step.kind = StepKind::Unary;
          step.op = uint8_t(e->as_unary().op);
          break;
        case ExprKind::Binary:
          step.kind = StepKind::Binary;
          step.op = uint8_t(e->as_binary().op);
          break;
        default: constant(Value()); break;  // Missing
      }
      plan.steps_.push_back(step);
    }
    *plan.formula_of_.try_emplace(rf.key).first = uint32_t(plan.formulas_.size());
    plan.formulas_.push_back(pf);
  }
  return plan;
}

std::vector<Value> TrialPlan::run(const Workbook& workbook, std::span<const Value> values,
                                  std::span<const CellKey> results) const {
  std::vector<Value> computed(formulas_.size());
  std::array<Value, kStackRoom + 1> stack;
  for (std::size_t f = 0; f < formulas_.size(); ++f) {
    const PlannedFormula& pf = formulas_[f];
    std::size_t top = 0;
    // Operands come ahead of their operator. With A1 = 5, A1*2+3 takes the stack through 5; 5, 2;
    // 10; 10, 3; 13.
    for (uint32_t i = pf.first_step, end = pf.first_step + pf.steps; i < end; ++i) {
      const Step& s = steps_[i];
      switch (s.kind) {
        case StepKind::Constant: stack[top++] = constants_[s.index]; break;
        case StepKind::Input: stack[top++] = s.index < values.size() ? values[s.index] : Value(); break;
        case StepKind::Formula: stack[top++] = computed[s.index]; break;
        case StepKind::Unary:
          stack[top - 1] = apply_unary_operator(UnaryOp(s.op), stack[top - 1], date_1904_);
          break;
        case StepKind::Binary:
          stack[top - 2] = apply_binary_operator_broadcast(BinaryOp(s.op), stack[top - 2], stack[top - 1], date_1904_);
          stack[--top] = Value();
          break;
      }
    }
    // A complete formula leaves exactly one value. Any other count yields empty, and leftovers are
    // cleared because the next formula reuses the stack.
    Value v = top == 1 ? std::move(stack[0]) : Value();
    if (top > 1)
      for (std::size_t k = 1; k < top; ++k) stack[k] = Value();
    // An empty result is stored as 0: =A1 over an empty A1 gives 0, and later formulas read that
    // 0.
    computed[f] = v.is_empty() ? Value::number(0) : std::move(v);
  }
  std::vector<Value> out;
  out.reserve(results.size());
  for (const CellKey& key : results) {
    // The two maps share no key, since formulas in input cells were left out of the plan.
    if (const uint32_t* f = formula_of_.find(key)) {
      out.push_back(computed[*f]);
    } else if (const uint32_t* in = input_of_.find(key)) {
      out.push_back(*in < values.size() ? values[*in] : Value());
    } else {
      const Sheet* sheet = workbook.sheet(std::size_t(key.sheet));
      out.push_back(sheet ? sheet->value_at(key.row, key.col) : Value());
    }
  }
  return out;
}

}  // namespace tavix
