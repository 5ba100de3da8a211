/*
 * A single stack-driven loop serves both tree queries: each hands it a lambda that tests the
 * node's kind and writes to a local captured by reference. The conversion to a rectangle stands
 * apart, working on one reference without a walk.
 */
#include "sheet/formula/walk.h"

#include "sheet/formula/children.h"
#include "sheet/formula/node_stack.h"

namespace tavix {

void for_each_node(const FormulaExpr& root, NodeVisitor visit) {
  // Holds pointers into the caller's tree, so that tree must outlive the walk. For 1+2*3 the `+`
  // is popped, then `*` and 1 are pushed, giving the order +, 1, *, 2, 3.
  detail::NodeStack<const FormulaExpr*, 64> stack;
  stack.push(&root);
  while (!stack.empty()) {
    const FormulaExpr& e = *stack.pop();
    visit(e);
    // Pushed last first, the children are visited in written order.
    detail::for_each_child_last_first(e, [&](const FormulaExpr& c) { stack.push(&c); });
  }
}

namespace {

bool is_relative(const Reference& r) {
  switch (r.kind) {
    case RefKind::Cell: return !r.start.row_abs || !r.start.col_abs;
    case RefKind::Area: return !r.start.row_abs || !r.start.col_abs || !r.end.row_abs || !r.end.col_abs;
    case RefKind::Rows:
    case RefKind::Cols: return !r.first_abs() || !r.last_abs();
  }
  return false;
}

}  // namespace

bool has_relative_references(const FormulaExpr& root) {
  bool found = false;
  for_each_node(root, [&](const FormulaExpr& e) {
    // A visitor cannot stop the walk, so later nodes still arrive here; testing `found` first
    // keeps a later absolute reference from resetting it to false.
    if (!found && e.is(ExprKind::Ref)) found = is_relative(e.as_ref());
  });
  return found;
}

std::vector<std::string_view> function_names(const FormulaExpr& root) {
  std::vector<std::string_view> names;
  for_each_node(root, [&](const FormulaExpr& e) {
    if (e.is(ExprKind::Function)) names.push_back(e.as_function().name.view());
  });
  return names;
}

RangeRef to_range(const Reference& ref) noexcept {
  switch (ref.kind) {
    case RefKind::Cell: return RangeRef::single(CellRef{ref.start.row, ref.start.col});
    case RefKind::Area: return RangeRef::from_corners(ref.start.row, ref.start.col, ref.end.row, ref.end.col);
    case RefKind::Rows: return RangeRef::whole_rows(ref.start.row, ref.end.row);
    case RefKind::Cols: return RangeRef::whole_columns(ref.start.col, ref.end.col);
  }
  return RangeRef::single(CellRef{ref.start.row, ref.start.col});
}

}  // namespace tavix
