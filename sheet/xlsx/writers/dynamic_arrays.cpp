#include "sheet/xlsx/writers/dynamic_arrays.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/text.h"
#include "sheet/formula/children.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/functions/registry.h"
#include "sheet/model/formula.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"

namespace tavix {

namespace {

constexpr uint32_t kNodeBudget = 4096;
// As deep as the parser reads (its root at depth 0, and one more for the
// analysis of an operand asked about on its own): every formula that parses
// is analysed whole. A chain of left operands costs no depth, as in the
// parser.
constexpr uint32_t kMaxDepth = uint32_t(kMaxFormulaDepth) + 1;

struct Flags {
  bool returns_array = false;
  bool needs_dynamic = false;
};

struct LetName {
  std::string_view name;
  Flags flags;
};

struct ArrayAnalysis {
  const Workbook& workbook;
  uint32_t row;
  uint32_t col;
  uint32_t budget = kNodeBudget;
  std::vector<LetName> let_names;
  // Set while add_legacy_intersections only tells whether it would change
  // the tree.
  bool dry_run = false;
};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Functions that evaluate every argument as an array.
constexpr std::array<std::string_view, 10> kArrayArgumentFunctions{
    "MMULT", "TREND", "LINEST", "LOGEST", "GROWTH", "MDETERM", "MINVERSE", "TRANSPOSE", "FREQUENCY", "SUMPRODUCT"};

constexpr std::array<std::string_view, 33> kAlwaysArray{
    "SORT",     "TAKE",      "DROP",   "SCAN",   "MAP",      "TOROW",      "TOCOL",      "MMULT",   "TREND",
    "BYROW",    "BYCOL",     "FILTER", "SORTBY", "UNIQUE",   "VSTACK",     "HSTACK",     "EXPAND",  "LINEST",
    "LOGEST",   "GROWTH",    "GROUPBY", "PIVOTBY", "SEQUENCE", "WRAPROWS",  "WRAPCOLS",   "MINVERSE", "RANDARRAY",
    "TRANSPOSE", "FREQUENCY", "MAKEARRAY", "CHOOSEROWS", "CHOOSECOLS", "ANCHORARRAY"};

constexpr std::array<std::string_view, 6> kIfFamily{"IF", "IFS", "IFNA", "IFERROR", "SWITCH", "CHOOSE"};

// The forms the evaluator computes itself read their arguments their own
// way, whatever a catalogue entry of the same name marks (IF's [0] only says
// that the dispatcher lifts nothing): the positions where each takes a
// reference or an array whole. The IF family takes its conditions and CHOOSE
// its index as one value; the values they pass on are judged by
// passes_argument_on.
enum class FormTakes : uint8_t { Nothing, Everything, First, SecondAndThird, FromSecond, FromThird };
struct FormArguments {
  std::string_view name;
  FormTakes takes;
};
constexpr FormArguments kFormArguments[] = {
    {"IF", FormTakes::Nothing},          {"IFS", FormTakes::Nothing},       {"IFNA", FormTakes::Nothing},
    {"IFERROR", FormTakes::Nothing},     {"SWITCH", FormTakes::Nothing},    {"CHOOSE", FormTakes::Nothing},
    {"TEXT", FormTakes::Nothing},        {"INDIRECT", FormTakes::Nothing},  {"ROW", FormTakes::Everything},
    {"COLUMN", FormTakes::Everything},   {"ROWS", FormTakes::Everything},   {"COLUMNS", FormTakes::Everything},
    {"AREAS", FormTakes::Everything},    {"ISREF", FormTakes::Everything},  {"INDEX", FormTakes::First},
    {"OFFSET", FormTakes::First},        {"XLOOKUP", FormTakes::SecondAndThird},
    {"SUBTOTAL", FormTakes::FromSecond}, {"AGGREGATE", FormTakes::FromThird},
};

// Whether argument i of f takes a range or an array whole, so that an array
// there neither lifts the call nor is intersected in a legacy formula: the
// forms' own rule above, else the catalogue entry's mark (0: taken whole).
// A function the engine does not know takes single values.
bool takes_array_at(std::string_view f, std::size_t i) {
  for (const FormArguments& form : kFormArguments) {
    if (form.name != f) continue;
    switch (form.takes) {
      case FormTakes::Nothing: return false;
      case FormTakes::Everything: return true;
      case FormTakes::First: return i == 0;
      case FormTakes::SecondAndThird: return i == 1 || i == 2;
      case FormTakes::FromSecond: return i >= 1;
      case FormTakes::FromThird: return i >= 2;
    }
  }
  const FunctionSpec* spec = lookup_function(f);
  return spec && spec->scalar_mark(i) == 0;
}

// Width and height of a reference node in cells.
uint64_t ref_cols(const Reference& r) {
  switch (r.kind) {
    case RefKind::Cell: return 1;
    case RefKind::Area: return uint64_t(std::max(r.start.col, r.end.col)) - std::min(r.start.col, r.end.col) + 1;
    case RefKind::Rows: return kColCount;
    case RefKind::Cols: return uint64_t(r.last() > r.first() ? r.last() - r.first() : r.first() - r.last()) + 1;
  }
  return 1;
}
uint64_t ref_rows(const Reference& r) {
  switch (r.kind) {
    case RefKind::Cell: return 1;
    case RefKind::Area: return uint64_t(std::max(r.start.row, r.end.row)) - std::min(r.start.row, r.end.row) + 1;
    case RefKind::Rows: return uint64_t(r.last() > r.first() ? r.last() - r.first() : r.first() - r.last()) + 1;
    case RefKind::Cols: return kRowCount;
  }
  return 1;
}

bool number_at_least_one(const FormulaExpr& e) { return e.is(ExprKind::Number) && e.as_number() >= 1; }
bool number_one(const FormulaExpr& e) { return e.is(ExprKind::Number) && e.as_number() == 1; }

Flags analyse_array_result(ArrayAnalysis& state, const FormulaExpr& node, std::size_t sheet, bool array_context,
                           uint32_t depth);

// A defined name's formula, parsed and analysed; an unparsable one counts
// as an array.
Flags analyse_text(ArrayAnalysis& state, std::string_view text, std::size_t sheet, bool array_context,
                   uint32_t depth) {
  auto parsed = parse_formula(text);
  if (!parsed) return {true, false};
  return analyse_array_result(state, *parsed, sheet, array_context, depth);
}

Flags analyse_name(ArrayAnalysis& state, std::string_view text, std::size_t sheet, bool array_context,
                   uint32_t depth) {
  for (auto it = state.let_names.rbegin(); it != state.let_names.rend(); ++it)
    if (equals_ascii_caseless(it->name, text)) return it->flags;
  std::string_view name = text;
  if (const auto bang = text.rfind('!'); bang != std::string_view::npos) {
    name = text.substr(bang + 1);
    // The parser keeps the sheet unquoted ("It's!X"); a name written in
    // its quoted form ("'It''s'!X") is unquoted here.
    std::string_view sheet_part = text.substr(0, bang);
    if (auto index = state.workbook.sheet_index(sheet_part)) {
      sheet = *index;
    } else {
      while (sheet_part.starts_with('\'')) sheet_part.remove_prefix(1);
      while (sheet_part.ends_with('\'')) sheet_part.remove_suffix(1);
      if (auto quoted = state.workbook.sheet_index(undouble_apostrophes(sheet_part))) sheet = *quoted;
    }
  }
  if (const DefinedName* defined = state.workbook.defined_name(name, sheet)) {
    std::string_view formula = defined->formula;
    while (formula.starts_with('=')) formula.remove_prefix(1);
    const std::size_t scope = defined->scope ? std::size_t(*defined->scope) : sheet;
    return analyse_text(state, formula, scope, array_context, depth + 1);
  }
  if (state.workbook.find_table(name)) return {true, false};
  return {};
}

Flags analyse_structured(ArrayAnalysis& state, const StructuredRef& ref, std::size_t sheet) {
  const Table* table = nullptr;
  if (!ref.table.empty()) {
    if (auto loc = state.workbook.find_table(ref.table)) table = &state.workbook.sheets[loc->sheet]->tables[loc->table];
  } else if (const Sheet* s = state.workbook.sheet(sheet)) {
    table = s->table_at(state.row, state.col);
  }
  const bool single_row = std::any_of(ref.items.begin(), ref.items.end(), [](TableItem i) {
    return i == TableItem::Headers || i == TableItem::Totals || i == TableItem::ThisRow;
  });
  bool single_col = false;
  if (ref.first_column)
    single_col = !ref.last_column || equals_ascii_caseless(*ref.first_column, *ref.last_column);
  else
    single_col = table && table->range.cols() == 1;
  return {!(single_row && single_col), false};
}

Flags analyse_function(ArrayAnalysis& state, const FunctionNode& call, std::size_t sheet, bool array_context,
                       uint32_t depth) {
  const std::string_view f = call.name.view();
  const auto& args = call.args;
  if (f == "LET" && args.size() >= 3) {
    const std::size_t saved = state.let_names.size();
    bool dynamic = false;
    for (std::size_t k = 0; 2 * k + 1 < args.size() - 1; ++k) {
      if (!args[2 * k].is(ExprKind::Name)) continue;
      const Flags value = analyse_array_result(state, args[2 * k + 1], sheet, array_context, depth + 1);
      dynamic = dynamic || value.needs_dynamic;
      state.let_names.push_back({args[2 * k].as_name(), value});
    }
    const Flags body = analyse_array_result(state, args.back(), sheet, array_context, depth + 1);
    state.let_names.resize(saved);
    return {body.returns_array, body.needs_dynamic || dynamic};
  }
  if (args.size() > 255) return {true, true};

  const bool all_array = array_context || listed(kArrayArgumentFunctions, f);
  Flags result;
  bool lifted = false;
  std::vector<bool> arg_array(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool context = all_array || (f == "INDEX" && i == 0);
    const Flags a = analyse_array_result(state, args[i], sheet, context, depth + 1);
    arg_array[i] = a.returns_array;
    result.needs_dynamic = result.needs_dynamic || a.needs_dynamic;
    if (a.returns_array && !takes_array_at(f, i)) {
      if (!context) result.needs_dynamic = true;
      lifted = true;
    }
  }

  if (listed(kIfFamily, f)) {
    result.returns_array = std::find(arg_array.begin(), arg_array.end(), true) != arg_array.end();
  } else if (f == "ROW" || f == "COLUMN") {
    result.returns_array = !arg_array.empty() && arg_array[0];
    if (result.returns_array && !array_context) result.needs_dynamic = true;
  } else if (f == "INDEX") {
    bool single = false;
    if (args.size() >= 2 && number_at_least_one(args[1])) {
      if (args.size() == 2)
        single = args[0].is(ExprKind::Ref) && ref_cols(args[0].as_ref()) == 1;
      else
        single = number_at_least_one(args[2]);
    }
    result.returns_array = !single;
  } else if (f == "OFFSET") {
    if (args.size() < 4)
      result.returns_array = !arg_array.empty() && arg_array[0];
    else if (number_one(args[3]))
      result.returns_array = args.size() == 4 ? arg_array[0] : !number_one(args[4]);
    else
      result.returns_array = true;
  } else if (f == "XLOOKUP") {
    if (lifted || args.size() < 3 || !args[1].is(ExprKind::Ref) || !args[2].is(ExprKind::Ref)) {
      result.returns_array = true;
    } else if (ref_cols(args[1].as_ref()) == 1) {
      result.returns_array = ref_cols(args[2].as_ref()) > 1;
    } else {
      result.returns_array = ref_rows(args[2].as_ref()) > 1;
    }
  } else if (f == "INDIRECT") {
    const bool a1 = args.size() < 2 || !args[1].is(ExprKind::Bool) || args[1].as_bool();
    if (!args.empty() && args[0].is(ExprKind::Text) && a1) {
      auto parsed = parse_formula(args[0].as_text());
      result.returns_array =
          parsed ? analyse_array_result(state, *parsed, sheet, array_context, depth + 1).returns_array : true;
    } else {
      result.returns_array = true;
    }
  } else if (listed(kAlwaysArray, f)) {
    result.returns_array = true;
  } else {
    result.returns_array = lifted || state.workbook.defined_name(f, sheet) != nullptr;
  }
  return result;
}

Flags analyse_array_result(ArrayAnalysis& state, const FormulaExpr& node, std::size_t sheet, bool array_context,
                           uint32_t depth) {
  if (depth >= kMaxDepth || state.budget == 0) return {true, true};
  --state.budget;
  switch (node.kind()) {
    case ExprKind::Number:
    case ExprKind::Text:
    case ExprKind::Bool:
    case ExprKind::Error:
    case ExprKind::Missing:
      return {};
    case ExprKind::Array: {
      const auto& rows = node.as_array().rows;
      if (rows.empty()) return {};
      if (rows.size() == 1) return {rows[0].size() >= 2, false};
      return {true, false};
    }
    case ExprKind::Ref: {
      const Reference& r = node.as_ref();
      if (ref_rows(r) * ref_cols(r) > 1) return {true, false};
      return {r.sheet.kind() == SheetSpec::Kind::Range, false};
    }
    case ExprKind::Name:
      return analyse_name(state, node.as_name(), sheet, array_context, depth);
    case ExprKind::Structured:
      return analyse_structured(state, node.as_structured(), sheet);
    case ExprKind::Paren:
      return analyse_array_result(state, *node.as_paren().child, sheet, array_context, depth + 1);
    case ExprKind::Unary: {
      const UnaryNode& u = node.as_unary();
      const Flags a = analyse_array_result(state, *u.child, sheet, array_context, depth + 1);
      if (u.op == UnaryOp::Spill || is_trim(u.op)) return {true, a.needs_dynamic};
      if (u.op == UnaryOp::Implicit) return {false, a.needs_dynamic};
      return {a.returns_array, a.needs_dynamic || (a.returns_array && !array_context)};
    }
    case ExprKind::Binary: {
      // The chain of left operands, walked in a loop: `1+1+...` is as long
      // as it likes.
      // (Most operators have no chain below them: the list then stays
      // unallocated.)
      std::vector<const BinaryNode*> outer;
      const BinaryNode* leftmost = &node.as_binary();
      while (leftmost->left->is(ExprKind::Binary) && state.budget > 0) {
        --state.budget;
        outer.push_back(leftmost);
        leftmost = &leftmost->left->as_binary();
      }
      Flags l = analyse_array_result(state, *leftmost->left, sheet, array_context, depth);
      for (std::size_t i = outer.size() + 1; i-- > 0;) {
        const BinaryNode& b = i == outer.size() ? *leftmost : *outer[i];
        const Flags r = analyse_array_result(state, *b.right, sheet, array_context, depth + 1);
        if (b.op == BinaryOp::Range || b.op == BinaryOp::Union || b.op == BinaryOp::Intersect) {
          l = {true, l.needs_dynamic || r.needs_dynamic};
        } else {
          const bool any = l.returns_array || r.returns_array;
          l = {any, l.needs_dynamic || r.needs_dynamic || (any && !array_context)};
        }
      }
      return l;
    }
    case ExprKind::Call:
      return {true, false};
    case ExprKind::Function:
      return analyse_function(state, node.as_function(), sheet, array_context, depth);
  }
  return {true, true};
}

// True when the tree holds an explicit "@"; an explicit stack, as trees
// may be deeper than the call stack allows.
bool has_explicit_intersection(const FormulaExpr& root) {
  std::vector<const FormulaExpr*> stack{&root};
  while (!stack.empty()) {
    const FormulaExpr* e = stack.back();
    stack.pop_back();
    switch (e->kind()) {
      case ExprKind::Unary:
        if (e->as_unary().op == UnaryOp::Implicit) return true;
        stack.push_back(e->as_unary().child.get());
        break;
      case ExprKind::Binary:
        stack.push_back(e->as_binary().left.get());
        stack.push_back(e->as_binary().right.get());
        break;
      case ExprKind::Paren:
        stack.push_back(e->as_paren().child.get());
        break;
      case ExprKind::Function:
        for (const FormulaExpr& a : e->as_function().args) stack.push_back(&a);
        break;
      case ExprKind::Call:
        stack.push_back(e->as_call().callee.get());
        for (const FormulaExpr& a : e->as_call().args) stack.push_back(&a);
        break;
      case ExprKind::Array:
        for (const auto& row : e->as_array().rows)
          for (const FormulaExpr& a : row) stack.push_back(&a);
        break;
      default:
        break;
    }
  }
  return false;
}

// The operand of a legacy formula read where a single value is expected:
// implicit intersection, as its writer evaluated it.
void intersect(const ArrayAnalysis& state, FormulaExpr& node) {
  if (state.dry_run) return;
  FormulaExpr child = std::move(node);
  node = FormulaExpr::unary(UnaryOp::Implicit, std::move(child));
}

// Argument positions whose value a call passes on as it is (IF's branches,
// CHOOSE's choices): the call's own result is what meets its context.
bool passes_argument_on(std::string_view f, std::size_t i) {
  if (f == "IF" || f == "CHOOSE" || f == "SWITCH") return i >= 1;
  if (f == "IFERROR" || f == "IFNA") return true;
  if (f == "IFS") return i % 2 == 1;
  return false;
}

// Functions that read the cells of a reference argument, not its values.
constexpr std::array<std::string_view, 4> kReferenceReaders{"CELL", "FORMULATEXT", "ISFORMULA", "SHEET"};

// Whether a reference may stand for the value of `e`: an area, a name, a
// table reference, a reference operator, or a call that can give one of its
// reference arguments back. Such a value meeting a place for one value is
// intersected inside an argument taken whole too.
bool may_be_reference(const FormulaExpr& e) {
  switch (e.kind()) {
    case ExprKind::Ref:
    case ExprKind::Name:
    case ExprKind::Structured:
      return true;
    case ExprKind::Paren: return may_be_reference(*e.as_paren().child);
    case ExprKind::Unary: {
      const UnaryOp op = e.as_unary().op;
      return op == UnaryOp::Spill || is_trim(op);
    }
    case ExprKind::Binary: {
      const BinaryOp op = e.as_binary().op;
      return op == BinaryOp::Range || op == BinaryOp::Union || op == BinaryOp::Intersect;
    }
    case ExprKind::Function: {
      const FunctionNode& call = e.as_function();
      const std::string_view f = call.name.view();
      if (f == "OFFSET" || f == "INDIRECT" || f == "INDEX" || f == "XLOOKUP" || f == "TRIMRANGE") return true;
      if (!listed(kIfFamily, f)) return false;
      for (std::size_t i = 0; i < call.args.size(); ++i)
        if (passes_argument_on(f, i) && may_be_reference(call.args[i])) return true;
      return false;
    }
    default: return false;
  }
}

// Rewrites `node` of a legacy formula so that the dynamic-array evaluation
// gives what the legacy one gave: every operand and argument that may be an
// array where a single value is expected, outside an array context, is
// intersected. Inside an argument its function takes whole (a range or an
// array, `whole_argument`), the writer evaluated the values below as
// arrays: COLUMNS(SIN({2,3,4}+1)+1) counts three columns and
// COUNT(ABS(FREQUENCY(A1:A7,A1:A7))) eight values, while a reference there
// is still intersected (SUM(A1:A5*B1:B5) multiplies the cells of its row).
// Reports whether something changed.
bool add_legacy_intersections(ArrayAnalysis& state, FormulaExpr& node, std::size_t sheet, bool array_context,
                              bool whole_argument, uint32_t depth) {
  if (depth >= kMaxDepth) return false;
  const auto is_array = [&](const FormulaExpr& e, bool context) {
    if (whole_argument && !may_be_reference(e)) return false;
    state.budget = kNodeBudget;
    return analyse_array_result(state, e, sheet, context, depth + 1).returns_array;
  };
  const auto below = [&](FormulaExpr& child, bool context, bool whole) {
    return add_legacy_intersections(state, child, sheet, context, whole, depth + 1);
  };
  bool changed = false;
  switch (node.kind()) {
    case ExprKind::Paren:
      return below(*node.as_paren().child, array_context, whole_argument);
    case ExprKind::Unary: {
      UnaryNode& u = node.as_unary();
      changed = below(*u.child, array_context, whole_argument);
      if (u.op != UnaryOp::Negate && u.op != UnaryOp::Plus && u.op != UnaryOp::Percent) return changed;
      if (!array_context && is_array(*u.child, false)) {
        intersect(state, *u.child);
        changed = true;
      }
      return changed;
    }
    case ExprKind::Binary: {
      // The chain of left operands in a loop, innermost first: an operator
      // is settled before the one over it may wrap it in an "@".
      std::vector<BinaryNode*> chain;
      BinaryNode* leftmost = &node.as_binary();
      while (leftmost->left->is(ExprKind::Binary)) {
        chain.push_back(leftmost);
        leftmost = &leftmost->left->as_binary();
      }
      const auto at = [&](std::size_t i) -> BinaryNode& { return i == chain.size() ? *leftmost : *chain[i]; };
      changed = add_legacy_intersections(state, *leftmost->left, sheet, array_context, whole_argument, depth);
      if (array_context) {
        for (std::size_t i = chain.size() + 1; i-- > 0;) changed = below(*at(i).right, true, whole_argument) || changed;
        return changed;
      }
      // Whether the left operand, as settled so far, may be an array: kept
      // along the chain rather than asked of each inner operator again.
      bool left_array = is_array(*leftmost->left, false);
      for (std::size_t i = chain.size() + 1; i-- > 0;) {
        BinaryNode& b = at(i);
        changed = below(*b.right, false, whole_argument) || changed;
        if (b.op == BinaryOp::Range || b.op == BinaryOp::Union || b.op == BinaryOp::Intersect) {
          left_array = true;
          continue;
        }
        if (left_array && (!whole_argument || may_be_reference(*b.left))) {
          intersect(state, *b.left);
          changed = true;
        }
        if (is_array(*b.right, false)) {
          intersect(state, *b.right);
          changed = true;
        }
        left_array = false;
      }
      return changed;
    }
    case ExprKind::Function: {
      FunctionNode& call = node.as_function();
      const std::string_view f = call.name.view();
      // A LET or LAMBDA names its values; their uses are left as written.
      if (f == "LET" || f == "LAMBDA" || listed(kReferenceReaders, f)) return false;
      const bool all_array = array_context || listed(kArrayArgumentFunctions, f);
      for (std::size_t i = 0; i < call.args.size(); ++i) {
        FormulaExpr& arg = call.args[i];
        const bool context = all_array || (f == "INDEX" && i == 0);
        const bool whole = takes_array_at(f, i);
        changed = below(arg, context, whole_argument || whole) || changed;
        if (context || whole || passes_argument_on(f, i)) continue;
        if (is_array(arg, false)) {
          intersect(state, arg);
          changed = true;
        }
      }
      return changed;
    }
    default:
      return false;
  }
}

bool legacy_intersections(ArrayAnalysis& state, FormulaExpr& root, std::size_t sheet_index) {
  bool changed = add_legacy_intersections(state, root, sheet_index, false, false, 0);
  state.budget = kNodeBudget;
  if (analyse_array_result(state, root, sheet_index, false, 0).returns_array) {
    intersect(state, root);
    changed = true;
  }
  return changed;
}

}  // namespace

bool legacy_formula_differs(const Workbook& workbook, std::size_t sheet_index, uint32_t row, uint32_t col,
                            const FormulaExpr& root) {
  ArrayAnalysis state{workbook, row, col};
  state.dry_run = true;
  // Nothing is changed in a dry run.
  return legacy_intersections(state, const_cast<FormulaExpr&>(root), sheet_index);
}

std::optional<Formula> legacy_formula(const Workbook& workbook, std::size_t sheet_index, uint32_t row, uint32_t col,
                                      const Formula& formula) {
  if (formula.array) return std::nullopt;
  std::unique_ptr<FormulaTree> tree = formula.parsed();
  auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
  if (!parsed) return std::nullopt;
  ArrayAnalysis state{workbook, row, col};
  if (!legacy_intersections(state, parsed->expr(), sheet_index)) return std::nullopt;
  return Formula::from_tree(std::move(tree));
}

std::optional<std::string> legacy_formula_text(const Workbook& workbook, std::size_t sheet_index, uint32_t row,
                                               uint32_t col, const Formula& formula) {
  if (formula.array) return std::nullopt;
  {
    const Shared<FormulaTree> tree = formula.shared_tree();
    const FormulaExpr* root = formula_expr(tree.get());
    if (!root || !has_explicit_intersection(*root)) return std::nullopt;
  }
  std::unique_ptr<FormulaTree> tree = formula.parsed();
  auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
  if (!parsed) return std::nullopt;
  // The formula as printed, and the same without any "@".
  const std::string with_marks = Formula::from_tree(formula.parsed()).text;
  std::vector<FormulaExpr*> stack{&parsed->expr()};
  while (!stack.empty()) {
    FormulaExpr* e = stack.back();
    stack.pop_back();
    while (e->is(ExprKind::Unary) && e->as_unary().op == UnaryOp::Implicit) {
      FormulaExpr child = std::move(*e->as_unary().child);
      *e = std::move(child);
    }
    detail::for_each_child(*e, [&](FormulaExpr& c) { stack.push_back(&c); });
  }
  const Formula bare = Formula::from_tree(std::move(tree));
  // The legacy reading of the bare text must put back exactly these marks.
  const std::optional<Formula> legacy = legacy_formula(workbook, sheet_index, row, col, bare);
  if (!legacy || legacy->text != with_marks) return std::nullopt;
  return bare.text;
}

bool is_dynamic_array_formula(const Workbook& workbook, std::size_t sheet_index, uint32_t row, uint32_t col,
                           const Formula& formula) {
  const Shared<FormulaTree> tree = formula.shared_tree();
  const FormulaExpr* root = formula_expr(tree.get());
  if (!root) return false;
  ArrayAnalysis state{workbook, row, col};
  const Flags flags = analyse_array_result(state, *root, sheet_index, false, 0);
  return flags.returns_array || flags.needs_dynamic || has_explicit_intersection(*root);
}

}  // namespace tavix
