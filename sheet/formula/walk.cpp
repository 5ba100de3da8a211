#include "sheet/formula/walk.h"

#include "sheet/formula/node_stack.h"

namespace tavix {

void for_each_node(const FormulaExpr& root, NodeVisitor visit) {
  detail::NodeStack<const FormulaExpr*, 64> stack;
  stack.push(&root);
  auto push_box = [&](const std::unique_ptr<FormulaExpr>& p) {
    if (p) stack.push(p.get());
  };
  // Pushed last element first, so the first is visited first.
  auto push_list = [&](const std::vector<FormulaExpr>& list) {
    for (size_t i = list.size(); i-- > 0;) stack.push(&list[i]);
  };
  while (!stack.empty()) {
    const FormulaExpr& e = *stack.pop();
    visit(e);
    switch (e.kind()) {
      case ExprKind::Array: {
        const auto& rows = e.as_array().rows;
        for (size_t r = rows.size(); r-- > 0;) push_list(rows[r]);
        break;
      }
      case ExprKind::Unary: push_box(e.as_unary().child); break;
      case ExprKind::Binary:
        push_box(e.as_binary().right);
        push_box(e.as_binary().left);
        break;
      case ExprKind::Function: push_list(e.as_function().args); break;
      case ExprKind::Call:
        push_list(e.as_call().args);
        push_box(e.as_call().callee);
        break;
      case ExprKind::Paren: push_box(e.as_paren().child); break;
      default: break;
    }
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
    if (!found && e.is(ExprKind::Ref)) found = is_relative(e.as_ref());
  });
  return found;
}

std::vector<std::string_view> function_names(const FormulaExpr& root) {
  std::vector<std::string_view> names;
  for_each_node(root, [&](const FormulaExpr& e) {
    if (e.is(ExprKind::Function)) names.push_back(e.as_function().name);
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
