#include "sheet/formula/rewrite.h"

#include <optional>
#include <string>

#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "sheet/formula/children.h"
#include "sheet/formula/node_stack.h"
#include "sheet/model/sheet_name.h"

namespace tavix {

namespace {

bool is_composite(ExprKind k) {
  switch (k) {
    case ExprKind::Array:
    case ExprKind::Unary:
    case ExprKind::Binary:
    case ExprKind::Function:
    case ExprKind::Call:
    case ExprKind::Paren: return true;
    default: return false;
  }
}

}  // namespace

FormulaExpr rewrite_references(FormulaExpr root, NodeRule rule) {
  // Post-order from an explicit stack: a node is pushed once to have its
  // children pushed above it, and once more (done) to go to the rule after
  // they have all been rewritten. Nodes are rewritten where they stand, so
  // every untouched subtree and every list keeps its storage; a pointer on
  // the stack stays valid because a rule only replaces the node it is given,
  // whose slot in its parent does not move.
  struct Task {
    FormulaExpr* node;
    bool done;
  };
  detail::NodeStack<Task, 64> stack;
  stack.push({&root, false});
  while (!stack.empty()) {
    Task t = stack.pop();
    FormulaExpr& e = *t.node;
    if (t.done) {
      rule(e);
      continue;
    }
    if (!is_composite(e.kind())) {
      rule(e);  // a leaf
      continue;
    }
    stack.push({&e, true});
    detail::for_each_child_last_first(e, [&](FormulaExpr& c) { stack.push({&c, false}); });
  }
  return root;
}

namespace {

// One row or column index moved by `d`; false when it leaves 0..last. The
// sum is taken in 64 bits with an overflow check, so any offset is safe.
bool move_index(uint32_t& v, int64_t d, uint32_t last) {
  int64_t r = 0;
  if (__builtin_add_overflow(int64_t(v), d, &r) || r < 0 || r > int64_t(last)) return false;
  v = uint32_t(r);
  return true;
}

// Two's-complement wrap: the sheet's row and column counts are powers of
// two, so the modulo is a mask.
void wrap_index(uint32_t& v, int64_t d, uint32_t last) { v = uint32_t((uint64_t(v) + uint64_t(d)) & last); }

// Moves the relative parts of a reference; false when one leaves the sheet.
bool shift_reference(Reference& r, int64_t drow, int64_t dcol, bool wrap) {
  const bool rows = r.kind != RefKind::Cols;
  const bool cols = r.kind != RefKind::Rows;
  auto part = [&](uint32_t& v, bool abs, int64_t d, uint32_t last) {
    if (abs) return true;
    if (wrap) {
      wrap_index(v, d, last);
      return true;
    }
    return move_index(v, d, last);
  };
  auto corner = [&](CellAddr& a) {
    return (!rows || part(a.row, a.row_abs, drow, kMaxRow)) && (!cols || part(a.col, a.col_abs, dcol, kMaxCol));
  };
  if (!corner(r.start)) return false;
  if (r.kind == RefKind::Cell) {
    r.end = r.start;
    return true;
  }
  return corner(r.end);
}

void make_ref_error(FormulaExpr& node) { node = FormulaExpr::error(CellError::Ref); }

FormulaExpr shift(FormulaExpr root, int64_t drow, int64_t dcol, bool wrap) {
  return rewrite_references(std::move(root), [&](FormulaExpr& node) {
    if (node.is(ExprKind::Ref) && !shift_reference(node.as_ref(), drow, dcol, wrap)) make_ref_error(node);
  });
}

}  // namespace

FormulaExpr shift_references(FormulaExpr root, int64_t drow, int64_t dcol) {
  return shift(std::move(root), drow, dcol, false);
}

FormulaExpr shift_references_wrapping(FormulaExpr root, int64_t drow, int64_t dcol) {
  return shift(std::move(root), drow, dcol, true);
}

void shift_reference_wrapping(Reference& ref, int64_t drow, int64_t dcol) noexcept {
  shift_reference(ref, drow, dcol, true);
}

FormulaExpr rename_sheet_references(FormulaExpr root, std::string_view old_name, std::string_view new_name) {
  return rewrite_references(std::move(root), [&](FormulaExpr& node) {
    if (node.is(ExprKind::Ref)) {
      SheetSpec& s = node.as_ref().sheet;
      const bool first = sheet_names_equal(s.first(), old_name);
      const bool last = s.kind() == SheetSpec::Kind::Range && sheet_names_equal(s.last(), old_name);
      if (!first && !last) return;
      std::string a = first ? std::string(new_name) : s.first();
      if (s.kind() == SheetSpec::Kind::Single) {
        s = SheetSpec::single(std::move(a));
      } else {
        s = SheetSpec::range(std::move(a), last ? std::string(new_name) : s.last());
      }
    } else if (node.is(ExprKind::Name)) {
      // A name written after a sheet prefix is stored as "Sheet!Word".
      SharedText& name = std::get_if<6>(&node.payload)->name;
      const std::string_view v = name.view();
      const size_t n = old_name.size();
      if (v.size() > n && v[n] == '!' && sheet_names_equal(v.substr(0, n), old_name)) {
        std::string renamed(new_name);
        renamed += v.substr(n);
        name = SharedText(std::move(renamed));
      }
    }
  });
}

FormulaExpr drop_sheet_references(FormulaExpr root, std::string_view deleted,
                                  std::span<const std::string_view> sheets) {
  return rewrite_references(std::move(root), [&](FormulaExpr& node) {
    if (!node.is(ExprKind::Ref)) return;
    SheetSpec& s = node.as_ref().sheet;
    if (s.kind() == SheetSpec::Kind::Single) {
      if (sheet_names_equal(s.first(), deleted)) make_ref_error(node);
      return;
    }
    if (s.kind() != SheetSpec::Kind::Range) return;
    const bool first_deleted = sheet_names_equal(s.first(), deleted);
    if (!first_deleted && !sheet_names_equal(s.last(), deleted)) return;
    std::optional<size_t> k = find_sheet_name(sheets, s.first());
    std::optional<size_t> l = find_sheet_name(sheets, s.last());
    if (!k || !l) return;
    if (*k == *l) {
      make_ref_error(node);
      return;
    }
    // The end on the deleted sheet steps one sheet toward the other end; a
    // deleted sheet inside the range needs nothing, the ends define it.
    if (first_deleted) {
      *k = *k < *l ? *k + 1 : *k - 1;
    } else {
      *l = *l < *k ? *l + 1 : *l - 1;
    }
    std::string_view a = sheets[*k];
    std::string_view b = sheets[*l];
    if (sheet_names_equal(a, b)) {
      s = SheetSpec::single(std::string(a));
    } else {
      s = SheetSpec::range(std::string(a), std::string(b));
    }
  });
}

}  // namespace tavix
