/*
 * Evaluates a formula's expression tree recursively for one cell. The entry functions at the end
 * set up an Evaluator and hand it the root; evaluate_expr chooses the work by node kind, and
 * operands come back through evaluate_child, which takes a nesting level, or evaluate_to_value,
 * which also turns the result into a value. Results stay references or lambdas while an operator
 * may still need them as such. They become values in result_to_value, which reads ranges from the
 * host. Failures found on the way are returned as error results.
 */
#include "sheet/calc/evaluator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "sheet/calc/forms.h"
#include "sheet/calc/operators.h"
#include "sheet/calc/references.h"
#include "sheet/model/workbook.h"

namespace tavix {

namespace {

// Each node kind in a function of its own, so the frame of the dispatch
// (the one frame every nesting level pays) stays small.

[[gnu::noinline]] EvalResult eval_number(double d) {
  if (!std::isfinite(d)) return EvalResult::error(CellError::Num);
  // Negative zero compares equal to 0, so it is replaced by plain 0.0 here and its sign never
  // reaches later operators.
  return Value::number(d == 0 ? 0.0 : d);
}

[[gnu::noinline]] EvalResult eval_array(Evaluator& ev, const ArrayNode& node) {
  if (node.rows.empty() || node.rows.front().empty()) return EvalResult::error(CellError::Value);
  const size_t rows = node.rows.size();
  const size_t cols = node.rows.front().size();
  size_t count = 0;
  for (const auto& row : node.rows) count += row.size();
  if (count != rows * cols) return EvalResult::error(CellError::Value);
  // Tested before any element is evaluated or room is reserved, so an oversized constant costs
  // only the count.
  if (count > kMaxEvalArrayCells) return EvalResult::error(CellError::Num);
  std::vector<Value> values;
  values.reserve(count);
  for (const auto& row : node.rows) {
    // Elements are evaluated row by row, left to right, the order from_rows gets them in.
    for (const FormulaExpr& e : row) values.push_back(ev.result_to_value(ev.evaluate_child(e)));
  }
  auto arr = Array::from_rows(rows, cols, std::move(values));
  if (!arr) return EvalResult::error(CellError::Value);
  return Value::from_array(std::move(*arr));
}

bool is_value_unary(UnaryOp op) noexcept {
  return op == UnaryOp::Negate || op == UnaryOp::Plus || op == UnaryOp::Percent;
}

// A run of minus, plus and percent (`---1`, `5%%%`) is applied in a loop:
// the parser builds such runs without nesting, so they must not recurse.
[[gnu::noinline]] EvalResult eval_value_unary(Evaluator& ev, const FormulaExpr& node) {
  // Outermost first; short runs (nearly all) stay on the stack.
  constexpr size_t kInline = 8;
  std::array<UnaryOp, kInline> near{};
  std::vector<UnaryOp> far;
  size_t n = 0;
  const FormulaExpr* p = &node;
  // Stops at the first node that is not a minus, plus or percent, so a trim, implicit or spill
  // operator below is left to eval_unary through the operand's own evaluation.
  while (p->is(ExprKind::Unary) && is_value_unary(p->as_unary().op)) {
    if (n < kInline) near[n] = p->as_unary().op;
    else far.push_back(p->as_unary().op);
    ++n;
    p = p->as_unary().child.get();
  }
  Value v = ev.evaluate_to_value(*p);
  const bool d1904 = ev.date_1904();
  // Applied innermost first, the reverse of the collecting order. For Negate over Percent over 5,
  // near holds {Negate, Percent}: i = 1 gives 0.05, then i = 0 gives -0.05. With ten operators,
  // the innermost has i = 9 and is read from far[1].
  for (size_t i = n; i-- > 0;) v = apply_unary_operator(i < kInline ? near[i] : far[i - kInline], v, d1904);
  return v;
}

[[gnu::noinline]] EvalResult eval_unary(Evaluator& ev, const FormulaExpr& node) {
  const UnaryNode& u = node.as_unary();
  // The trim operators get their child unevaluated, so this test must come before the operand is
  // evaluated below.
  if (is_trim(u.op)) return trim_range(ev, *u.child, trim_kind(u.op));
  if (is_value_unary(u.op)) return eval_value_unary(ev, node);
  // Kept as an EvalResult, not a Value: the implicit and spill operators need to see the reference
  // itself, not the contents of its cells.
  EvalResult operand = ev.evaluate_child(*u.child);
  if (u.op == UnaryOp::Implicit) return implicit_intersection(ev, std::move(operand));
  if (u.op == UnaryOp::Spill) return spill_reference(ev, std::move(operand));
  return EvalResult::error(CellError::Value);
}

// Relies on the order of the enum: Range and every operator after it count as reference operators,
// all before it as value operators.
bool is_reference_op(BinaryOp op) noexcept { return uint8_t(op) >= uint8_t(BinaryOp::Range); }

// A left spine of operators of one family (`a-b+c*d` parsed left-deep, or
// `A1 B2 C3`) is taken apart into its leftmost operand and the (operator,
// right operand) pairs, innermost first, so a chain of any length runs in a
// loop and costs one nesting level per operand, not per operator. Short
// chains (nearly all) keep their pairs on the stack.
class Spine {
public:
  using Step = std::pair<BinaryOp, const FormulaExpr*>;

  Spine(const FormulaExpr& node, bool references) {
    const FormulaExpr* p = &node;
    // An operator of the other family ends the spine, and so does a parenthesis, being a node kind
    // of its own. For `a-b+c*d` the pairs are (+, c*d), then (-, b), with a as leftmost; c*d is
    // evaluated later as a chain of its own.
    while (p->is(ExprKind::Binary) && is_reference_op(p->as_binary().op) == references) {
      push({p->as_binary().op, p->as_binary().right.get()});
      p = p->as_binary().left.get();
    }
    leftmost_ = p;
  }

  const FormulaExpr& leftmost() const noexcept { return *leftmost_; }
  size_t size() const noexcept { return size_; }
  // Innermost first: the pairs were collected outermost first.
  const Step& step(size_t i) const noexcept {
    // With 20 pairs, step(0) gives j = 19, the last one pushed, found in more_[3]; step(19) gives
    // j = 0, the outermost operator.
    const size_t j = size_ - 1 - i;
    return j < kInline ? inline_[j] : more_[j - kInline];
  }

private:
  static constexpr size_t kInline = 16;
  void push(Step s) {
    if (size_ < kInline) inline_[size_] = s;
    else more_.push_back(s);
    ++size_;
  }

  // Borrowed from the tree, like the pointers in the steps, so the tree must outlive the Spine.
  const FormulaExpr* leftmost_ = nullptr;
  std::array<Step, kInline> inline_{};
  std::vector<Step> more_;
  size_t size_ = 0;
};

[[gnu::noinline]] EvalResult eval_operator_chain(Evaluator& ev, const FormulaExpr& node) {
  const Spine s(node, false);
  Value running = ev.evaluate_to_value(s.leftmost());
  const bool d1904 = ev.date_1904();
  // For 10-3+2*4 the running value goes 10, 7, 15. An error does not end the loop: the remaining
  // operands are still evaluated, and the operator is given both sides.
  for (size_t i = 0; i < s.size(); ++i) {
    const auto& [op, right] = s.step(i);
    Value r = ev.evaluate_to_value(*right);
    running = apply_binary_operator_broadcast(op, running, r, d1904);
  }
  return running;
}

[[gnu::noinline]] EvalResult eval_reference_chain(Evaluator& ev, const FormulaExpr& node) {
  const Spine s(node, true);
  // Operands stay EvalResults because combine_references works on the areas; turning them into
  // values would lose where they lie.
  EvalResult running = ev.evaluate_child(s.leftmost());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto& [op, right] = s.step(i);
    EvalResult r = ev.evaluate_child(*right);
    running = combine_references(op, std::move(running), std::move(r));
  }
  return running;
}

[[gnu::noinline]] EvalResult eval_call(Evaluator& ev, const CallNode& call) {
  EvalResult callee;
  {
    // The inner block ends the callee's nesting level before the lambda is applied, so the body
    // does not run with that level still held.
    DepthScope scope(ev);
    if (!scope.ok()) return EvalResult::error(CellError::Calc);
    callee = ev.evaluate_expr(*call.callee);
  }
  if (callee.is_error()) return callee;
  if (!callee.is_lambda()) return EvalResult::error(CellError::Value);
  const LambdaPtr keep = callee.lambda();
  return apply_lambda(ev, *keep, call.args);
}

[[gnu::noinline]] EvalResult eval_paren(Evaluator& ev, const FormulaExpr& child) {
  DepthScope scope(ev);
  if (!scope.ok()) return EvalResult::error(CellError::Calc);
  // The result passes through unchanged, so a reference in parentheses is still a reference to
  // whatever encloses it.
  return ev.evaluate_expr(child);
}

}  // namespace

// Takes no nesting level itself. Code that descends into a child must go through evaluate_child or
// open its own DepthScope, or deep formulas escape the limit.
EvalResult Evaluator::evaluate_expr(const FormulaExpr& node) {
  switch (node.kind()) {
    case ExprKind::Number: return eval_number(node.as_number());
    case ExprKind::Text: return node.as_shared_text().value();
    case ExprKind::Bool: return Value::boolean(node.as_bool());
    case ExprKind::Error: return Value::error(node.as_error());
    case ExprKind::Array: return eval_array(*this, node.as_array());
    case ExprKind::Ref: return resolve_reference(*this, node.as_ref());
    case ExprKind::Name: return evaluate_name(*this, node.as_name());
    case ExprKind::Structured: return structured_reference(*this, node.as_structured());
    case ExprKind::Unary: return eval_unary(*this, node);
    case ExprKind::Binary:
      if (is_reference_op(node.as_binary().op)) return eval_reference_chain(*this, node);
      return eval_operator_chain(*this, node);
    case ExprKind::Function: {
      const FunctionNode& f = node.as_function();
      return calls.call(*this, f.name.view(), f.args);
    }
    case ExprKind::Call: return eval_call(*this, node.as_call());
    case ExprKind::Missing: return Value();
    case ExprKind::Paren: return eval_paren(*this, *node.as_paren().child);
  }
  return EvalResult::error(CellError::Value);
}

EvalResult Evaluator::evaluate_child(const FormulaExpr& node) {
  DepthScope scope(*this);
  // Nesting past the limit ends as #CALC! for this operand instead of descending further.
  if (!scope.ok()) return EvalResult::error(CellError::Calc);
  return evaluate_expr(node);
}

Value Evaluator::evaluate_to_value(const FormulaExpr& node) {
  return result_to_value(evaluate_child(node));
}

Value Evaluator::result_to_value(const EvalResult& r) {
  switch (r.kind()) {
    case EvalResult::Kind::Value: return r.value();
    case EvalResult::Kind::Ranges:
      // Only a single area has a value; a union of several, or no area at all, gives #VALUE!.
      if (r.ranges().size() != 1) return Value::error(CellError::Value);
      return range_to_value(r.ranges().front());
    case EvalResult::Kind::Lambda: break;
  }
  return Value::error(CellError::Calc);
}

Value Evaluator::result_to_value(EvalResult&& r) {
  // Moves the value out, which spares copying a large array; the caller must not read r
  // afterwards.
  if (r.is_value()) return std::move(r.value());
  return result_to_value(static_cast<const EvalResult&>(r));
}

Value Evaluator::range_to_value(const SheetRange& area) {
  const RangeRef& r = area.range;
  // Must come before array_area, which answers nullopt for a single cell too; without this test
  // such a cell would read as #NUM!.
  if (r.start == r.end) return host.cell_value(area.sheet, r.start.row, r.start.col);
  const std::optional<SheetRange> read = array_area(area);
  if (!read) return Value::error(CellError::Num);
  return host.range_array(read->sheet, read->range);
}

std::optional<SheetRange> Evaluator::array_area(const SheetRange& area) {
  RangeRef r = area.range;
  if (r.start == r.end) return std::nullopt;
  if (r.rows() * r.cols() >= kClipAreaCells && area.sheet < workbook().sheets.size()) {
    if (auto used = host.used_range(area.sheet)) {
      // Cuts a large area down to the used rows: one over rows 1 to 1,048,576 with row 10 the last
      // used ends at row 10. The max with the start keeps the end from falling above it when the
      // area begins below the used cells, leaving one row.
      r.end.row = std::min(std::max(used->end.row, r.start.row), r.end.row);
      r.end.col = std::min(std::max(used->end.col, r.start.col), r.end.col);
    } else {
      r.end = r.start;  // still read as a 1 x 1 array
    }
  }
  const uint64_t rows = r.rows();
  const uint64_t cols = r.cols();
  // Checked after the clipping, so a whole column of a sparsely filled sheet passes although its
  // full size might not.
  if (rows * cols > kMaxEvalArrayCells) return std::nullopt;
  return SheetRange{r, area.sheet};
}

bool Evaluator::date_1904() const { return workbook().date_system == DateSystem::D1904; }

EvalResult evaluate_formula_result(EvalHost& host, const FormulaExpr& root, uint64_t sheet,
                                   uint32_t row, uint32_t col) {
  Evaluator ev(host, sheet, row, col);
  // Returned unconverted, so the caller may receive ranges or a lambda and must handle those
  // kinds.
  return ev.evaluate_expr(root);
}

Value evaluate_formula(EvalHost& host, const FormulaExpr& root, uint64_t sheet, uint32_t row,
                       uint32_t col) {
  // The default anchor is A1, the one that goes with a tree whose references are absolute.
  return evaluate_formula(host, root, sheet, row, col, CellRef{});
}

Value evaluate_formula(EvalHost& host, const FormulaExpr& root, uint64_t sheet, uint32_t row,
                       uint32_t col, CellRef anchor) {
  Evaluator ev(host, sheet, row, col);
  // Set before the walk starts, since a tree shared by several cells has its references read
  // relative to this anchor.
  ev.anchor = anchor;
  EvalResult r = ev.evaluate_expr(root);
  return ev.result_to_value(std::move(r));
}

}  // namespace tavix
