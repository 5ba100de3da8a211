/*
 * Decides which formula cells keep a stored value by searching each formula's tree for function
 * names that resolve to nothing and for references into another workbook. The scan of the whole
 * workbook and the check of given candidates run the same two tests, so they agree on a cell. The
 * function test also goes into the formulas of defined names, carrying a depth budget and a shared
 * list of the names already entered. The workbook is only read and no formula is evaluated.
 */
#include "sheet/calc/stored_results.h"

#include <algorithm>
#include <unordered_map>

#include "sheet/calc/forms.h"
#include "sheet/core/text.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/walk.h"
#include "sheet/functions/registry.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

namespace {

// How many defined names deep a formula's lacking functions are looked for.
constexpr int kMostNamesFollowed = 16;

// The defined name a name node of a formula of `sheet` reads ("Rates",
// "Sheet2!Rates"), or null.
const DefinedName* named(const Workbook& workbook, uint64_t sheet, std::string_view text) {
  // The last '!' is the separator, so a quoted sheet name may hold one itself: 'A!B'!Rates splits
  // into 'A!B' and Rates.
  if (const auto bang = text.rfind('!'); bang != std::string_view::npos) {
    std::string_view sheet_part = text.substr(0, bang);
    // The length test matters for a lone quote, which is both front and back and would make size()
    // - 2 wrap around.
    if (sheet_part.size() >= 2 && sheet_part.front() == '\'' && sheet_part.back() == '\'')
      sheet_part = sheet_part.substr(1, sheet_part.size() - 2);
    const auto index = workbook.sheet_index(sheet_part);
    if (!index) return nullptr;
    return workbook.defined_name(text.substr(bang + 1), *index);
  }
  return workbook.defined_name(text, sheet);
}

// The functions of the tree the engine cannot call from `sheet`, in
// visiting order, repeats included; with those of the defined names it
// reads (a name whose formula calls a macro function gives what it gave the
// file's writer only through the saved result).
void add_lacking_functions(const Workbook& workbook, uint64_t sheet, const FormulaExpr& root, int names_left,
                           std::vector<const DefinedName*>& followed, std::vector<std::string>& lacking) {
  std::vector<std::string_view> found;
  std::vector<std::string_view> names;  // every name the formula spells: LET and LAMBDA bind some
  for_each_node(root, [&](const FormulaExpr& node) {
    if (node.is(ExprKind::Name)) {
      names.push_back(node.as_name());
      return;
    }
    if (!node.is(ExprKind::Function)) return;
    const std::string_view name = node.as_function().name.view();
    if (find_form(name) || lookup_function(name) || workbook.defined_name(name, sheet)) return;
    found.push_back(name);
  });
  // Filtering waits until the walk is over, so it does not matter whether a binding is visited
  // before or after its call. In =LET(f, LAMBDA(x, x+1), F(2)) the call F is dropped because the
  // name f matches it without regard to case.
  std::erase_if(found, [&](std::string_view f) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equals_ascii_caseless(n, f); });
  });
  lacking.insert(lacking.end(), found.begin(), found.end());
  // The cell's own formula starts with 16, so a name 16 levels down arrives with 0: its own calls
  // are still checked, but the names it reads are not followed.
  if (names_left == 0) return;
  for (std::string_view n : names) {
    const DefinedName* defined = named(workbook, sheet, n);
    // The list is shared by the whole recursion, so names that refer to each other in a circle end
    // here, and a name read twice is searched once.
    if (!defined || std::find(followed.begin(), followed.end(), defined) != followed.end()) continue;
    followed.push_back(defined);
    std::string_view text = defined->formula;
    while (text.starts_with('=')) text.remove_prefix(1);
    const auto parsed = parse_formula(text);
    if (!parsed) continue;
    // A name with a scope is resolved from its own sheet, any other from the sheet of the formula
    // reading it.
    add_lacking_functions(workbook, defined->scope ? *defined->scope : sheet, *parsed, names_left - 1, followed,
                          lacking);
  }
}

std::vector<std::string> lacking_functions(const Workbook& workbook, uint64_t sheet, const FormulaExpr& root) {
  std::vector<std::string> lacking;
  std::vector<const DefinedName*> followed;
  add_lacking_functions(workbook, sheet, root, kMostNamesFollowed, followed, lacking);
  return lacking;
}

// Whether the tree reads a cell of another workbook.
bool reads_other_workbook(const Workbook& workbook, const FormulaExpr& root) {
  bool found = false;
  for_each_node(root, [&](const FormulaExpr& node) {
    // The walk continues after a hit; without the test of found, a later local reference would set
    // the result back to false.
    if (found || !node.is(ExprKind::Ref)) return;
    const SheetSpec& sheet = node.as_ref().sheet;
    found = sheet.kind() != SheetSpec::Kind::None && names_other_workbook(workbook, sheet.first());
  });
  return found;
}

}  // namespace

bool names_other_workbook(const Workbook& workbook, std::string_view sheet) {
  if (!sheet.starts_with('[')) return false;
  const std::size_t close = sheet.find(']');
  // "[Book.xlsx]Sheet1" has its bracket at 10 and passes; "[]Sheet1" has it at 1 and fails, as no
  // book is named.
  return close != std::string_view::npos && close > 1 && !workbook.sheet_index(sheet);
}

std::vector<CellKey> stored_results_among(const Workbook& workbook, std::span<const CellKey> candidates) {
  std::vector<CellKey> out;
  for (const CellKey& k : candidates) {
    const Sheet* sheet = workbook.sheet(std::size_t(k.sheet));
    const CellPtr cell = sheet ? sheet->cell_at(k.row, k.col) : nullptr;
    if (!cell || !cell->formula || cell->value.is_empty()) continue;
    const Shared<FormulaTree> tree = cell->formula->shared_tree();
    const FormulaExpr* root = formula_expr(tree.get());
    if (root && (!lacking_functions(workbook, std::size_t(k.sheet), *root).empty() || reads_other_workbook(workbook, *root)))
      out.push_back(k);
  }
  std::sort(out.begin(), out.end());
  return out;
}

StoredResults formulas_keeping_stored_results(const Workbook& workbook) {
  StoredResults out;
  // Verdicts are cached per sheet, because names scoped to a sheet can make one shape resolve
  // differently elsewhere.
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    const Sheet& sheet = *workbook.sheets[s];
    // The cells of one shape share its verdict: a column of a million
    // copies of one formula walks its tree once.
    std::unordered_map<const FormulaTree*, bool> by_shape;
    sheet.cells.for_each_formula_cell([&](uint32_t row, uint32_t col, const Cell& cell) {
      ++out.formula_cells;
      if (cell.value.is_empty()) return;
      CellRef anchor;
      const FormulaTree* shape = formula_shape(*cell.formula, anchor);
      Shared<FormulaTree> hold;
      if (!shape) {
        hold = cell.formula->shared_tree();
        shape = hold.get();
      }
      const FormulaExpr* root = formula_expr(shape);
      if (!root) return;
      bool keeps = false;
      // A tree held only for this cell is neither looked up nor cached: once released, its address
      // could be reused by another formula, which would then inherit the wrong verdict.
      if (auto it = by_shape.find(shape); it != by_shape.end() && !hold) {
        keeps = it->second;
      } else {
        const std::vector<std::string> lacking = lacking_functions(workbook, s, *root);
        keeps = !lacking.empty() || reads_other_workbook(workbook, *root);
        for (std::string_view f : lacking) out.functions.emplace_back(f);
        if (!hold) by_shape.emplace(shape, keeps);
      }
      if (keeps) out.cells.push_back(CellKey{s, row, col});
    });
  }
  std::sort(out.cells.begin(), out.cells.end());
  std::sort(out.functions.begin(), out.functions.end());
  out.functions.erase(std::unique(out.functions.begin(), out.functions.end()), out.functions.end());
  return out;
}

std::vector<std::string> functions_the_engine_lacks(const Workbook& workbook, std::size_t sheet,
                                                    const Formula& formula) {
  std::vector<std::string> out;
  const Shared<FormulaTree> tree = formula.shared_tree();
  const FormulaExpr* root = formula_expr(tree.get());
  if (!root) return out;
  for (const std::string& f : lacking_functions(workbook, sheet, *root)) {
    // Keeps the first spelling only: foo followed by FOO lists just foo.
    if (std::none_of(out.begin(), out.end(), [&](const std::string& o) { return equals_ascii_caseless(o, f); }))
      out.emplace_back(f);
  }
  return out;
}

}  // namespace tavix
