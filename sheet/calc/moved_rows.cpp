// Which formulas keep their values when rows change places (recalc.h).
//
// A formula moved with its row keeps its value when everything it computes
// from moved with it: it reads only cells of its own row, by a relative row
// (so its copy at the new row reads the new row), inside the columns that
// moved; each cell it reads holds a value of its own (a constant, not empty:
// an empty cell may receive a spilled value) or is a formula that keeps its
// value too; and its result depends on nothing but those values. That last
// part is a list of functions, not a guess: each function below gives one
// value computed from its arguments alone (no position, time, chance,
// formula text, sheet layout or other cell), and only a few of them are
// given whole ranges, all of which give one value for any range. Array
// constants, names, table references, other sheets, whole rows or columns
// and the range operators keep a formula out, as does anything that could
// spill.
#include <algorithm>
#include <array>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/calc/placed.h"
#include "sheet/calc/recalc.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

namespace {

// Sorted, for a bisection.
constexpr std::array<std::string_view, 66> kValueFunctions = {
    "ABS",     "AND",     "AVERAGE",   "CEILING", "CHAR",   "CHOOSE",  "CLEAN",    "CODE",     "CONCAT",
    "CONCATENATE", "COS", "COUNT",     "COUNTA",  "DATE",   "DAY",     "DEGREES",  "EVEN",     "EXACT",
    "EXP",     "FACT",    "FALSE",     "FIND",    "FLOOR",  "HOUR",    "IF",       "IFERROR",  "IFNA",
    "INT",     "ISERR",   "ISERROR",   "ISEVEN",  "ISLOGICAL", "ISNA", "ISNONTEXT", "ISNUMBER", "ISODD",
    "ISTEXT",  "LEFT",    "LEN",       "LN",      "LOG",    "LOG10",   "LOWER",    "MAX",      "MID",
    "MIN",     "MINUTE",  "MOD",       "MONTH",   "NOT",    "ODD",     "OR",       "PI",       "POWER",
    "PRODUCT", "PROPER",  "RIGHT",     "ROUND",   "ROUNDDOWN", "ROUNDUP", "SIGN",  "SQRT",     "SUM",
    "TRIM",    "TRUE",    "UPPER",
};
// Of those, the ones that may be given a range of cells: each gives one
// value whatever the range.
constexpr std::array<std::string_view, 10> kRangeFunctions = {
    "AND", "AVERAGE", "CONCAT", "COUNT", "COUNTA", "MAX", "MIN", "OR", "PRODUCT", "SUM",
};

bool listed(std::string_view name) {
  return std::binary_search(kValueFunctions.begin(), kValueFunctions.end(), name);
}
bool takes_ranges(std::string_view name) {
  return std::binary_search(kRangeFunctions.begin(), kRangeFunctions.end(), name);
}

// The columns a formula reads in its own row.
struct ReadColumns {
  uint32_t first = 0;
  uint32_t last = 0;
};

// Whether the tree of the formula of cell `at` (relative parts placed with
// `anchor`) computes its value from cells of its own row alone, read by a
// relative row within columns c1..c2, with the functions above; `reads` gets
// the columns it reads.
bool reads_own_row_only(const FormulaExpr& root, CellRef anchor, CellRef at, uint32_t c1, uint32_t c2,
                        std::vector<ReadColumns>& reads) {
  struct Item {
    const FormulaExpr* node;
    bool range_allowed;
  };
  std::vector<Item> stack{{&root, false}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const FormulaExpr& e = *item.node;
    switch (e.kind()) {
      case ExprKind::Number:
      case ExprKind::Text:
      case ExprKind::Bool:
      case ExprKind::Error:
        break;
      case ExprKind::Ref: {
        const Reference& ref = e.as_ref();
        if (!ref.sheet.is_none()) return false;
        if (ref.kind != RefKind::Cell && !(ref.kind == RefKind::Area && item.range_allowed)) return false;
        if (ref.start.row_abs || ref.end.row_abs) return false;
        const RangeRef placed = placed_range(ref, anchor);
        if (placed.start.row != at.row || placed.end.row != at.row) return false;
        if (placed.start.col < c1 || placed.end.col > c2) return false;
        reads.push_back(ReadColumns{placed.start.col, placed.end.col});
        break;
      }
      case ExprKind::Unary: {
        const UnaryNode& u = e.as_unary();
        if (u.op != UnaryOp::Negate && u.op != UnaryOp::Plus && u.op != UnaryOp::Percent) return false;
        stack.push_back({u.child.get(), false});
        break;
      }
      case ExprKind::Binary: {
        const BinaryNode& b = e.as_binary();
        if (b.op == BinaryOp::Range || b.op == BinaryOp::Union || b.op == BinaryOp::Intersect) return false;
        stack.push_back({b.left.get(), false});
        stack.push_back({b.right.get(), false});
        break;
      }
      case ExprKind::Paren:
        stack.push_back({e.as_paren().child.get(), item.range_allowed});
        break;
      case ExprKind::Function: {
        const FunctionNode& f = e.as_function();
        const std::string_view name = f.name.view();
        if (!listed(name)) return false;
        const bool ranges = takes_ranges(name);
        for (const FormulaExpr& arg : f.args) {
          if (arg.is(ExprKind::Missing)) continue;
          stack.push_back({&arg, ranges});
        }
        break;
      }
      default:
        return false;  // arrays, names, table references, calls, a stray missing argument
    }
  }
  return true;
}

// The verdict on one shape read where it is anchored, in one column: the
// same for every cell of a column that shares it.
struct Verdict {
  bool own_row = false;
  std::vector<ReadColumns> reads;
};

struct RowCell {
  uint32_t col = 0;
  bool formula = false;
  const Verdict* verdict = nullptr;  // formulas reading their own row only
  bool settled = false;              // a value of its own, or a formula keeping its value
};

}  // namespace

std::vector<CellKey> formulas_keeping_values(const Workbook& workbook, const MovedRows& moved) {
  std::vector<CellKey> kept;
  const Sheet* sheet = workbook.sheet(size_t(moved.sheet));
  if (!sheet || moved.first_row > moved.last_row || moved.first_col > moved.last_col) return kept;
  const uint32_t c1 = moved.first_col, c2 = moved.last_col;

  // Verdicts by shape and column, for records anchored at their own cell;
  // the last one found answers the next cell of a column at once.
  std::unordered_map<const FormulaTree*, std::vector<std::pair<uint32_t, const Verdict*>>> by_shape;
  std::deque<Verdict> verdicts;  // stays where it is while cells point at it
  const FormulaTree* last_shape = nullptr;
  uint32_t last_col = 0;
  const Verdict* last_verdict = nullptr;

  std::vector<RowCell> row;
  std::deque<Verdict> own;  // the verdicts of one row's records without a shape
  const auto settle_row = [&](uint32_t r) {
    // A formula keeps its value once every cell it reads is settled; the
    // formulas a row's formulas read are settled first, a cycle never.
    bool changed = true;
    while (changed) {
      changed = false;
      std::size_t waiting = 0;  // formulas left unsettled by this round
      for (RowCell& rc : row) {
        if (rc.settled || rc.verdict == nullptr) continue;
        ++waiting;
        bool all = true;
        for (const ReadColumns& span : rc.verdict->reads) {
          auto it = std::lower_bound(row.begin(), row.end(), span.first,
                                     [](const RowCell& x, uint32_t c) { return x.col < c; });
          for (uint32_t c = span.first;; ++c, ++it) {
            if (it == row.end() || it->col != c || !it->settled) {
              all = false;
              break;
            }
            if (c == span.last) break;
          }
          if (!all) break;
        }
        if (all) {
          rc.settled = true;
          changed = true;
          --waiting;
        }
      }
      if (waiting == 0) break;
    }
    for (const RowCell& rc : row) {
      if (rc.settled && rc.formula) kept.push_back(CellKey{moved.sheet, r, rc.col});
    }
    row.clear();
    own.clear();
  };

  const RangeRef block = RangeRef::from_corners(moved.first_row, c1, moved.last_row, c2);
  bool any_row = false;
  uint32_t current = 0;
  for (const CellEntry e : sheet->cells.iter_range(block)) {
    if (!any_row || e.row != current) {
      if (any_row) settle_row(current);
      current = e.row;
      any_row = true;
    }
    RowCell rc{e.col, bool(e.cell.formula), nullptr, false};
    const Formula* f = e.cell.formula.get();
    if (f == nullptr) {
      rc.settled = !e.cell.value.is_empty();
      row.push_back(rc);
      continue;
    }
    const Value& v = e.cell.value;
    if (f->array || v.is_array() || (v.is_error() && v.as_error() == CellError::Spill)) {
      row.push_back(rc);
      continue;
    }
    CellRef anchor;
    const FormulaTree* tree = formula_shape(*f, anchor);
    const bool at_cell = tree != nullptr && anchor.row == e.row && anchor.col == e.col;
    if (at_cell) {
      if (tree != last_shape || e.col != last_col) {
        std::vector<std::pair<uint32_t, const Verdict*>>& known = by_shape[tree];
        auto it = std::find_if(known.begin(), known.end(), [&](const auto& p) { return p.first == e.col; });
        if (it == known.end()) {
          Verdict& v = verdicts.emplace_back();
          const FormulaExpr* root = formula_expr(tree);
          v.own_row = root && reads_own_row_only(*root, anchor, CellRef{e.row, e.col}, c1, c2, v.reads);
          known.emplace_back(e.col, &v);
          it = known.end() - 1;
        }
        last_shape = tree;
        last_col = e.col;
        last_verdict = it->second;
      }
      if (last_verdict->own_row) rc.verdict = last_verdict;
    } else {
      // A typed formula keeps its own tree: judged on its own.
      Shared<FormulaTree> hold;
      const FormulaTree* t = tree;
      if (t == nullptr) {
        hold = f->shared_tree();
        t = hold.get();
        anchor = CellRef{};
      }
      const FormulaExpr* root = formula_expr(t);
      Verdict& mine = own.emplace_back();
      mine.own_row = root && reads_own_row_only(*root, anchor, CellRef{e.row, e.col}, c1, c2, mine.reads);
      if (mine.own_row) rc.verdict = &mine;
    }
    row.push_back(rc);
  }
  if (any_row) settle_row(current);
  return kept;
}

}  // namespace tavix
