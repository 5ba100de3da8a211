/*
 * Makes calls to the workbook's lambda names use the spelling of their definitions. Lambda names
 * are collected from the defined names, turned into a rename rule and applied by the formula
 * language to a tree. Rebuilt trees are compared with their originals, so only formulas that
 * really changed are stored. The whole-workbook pass treats cells first and then the defined
 * names' own formulas, both with the list gathered at its start.
 */
#include "sheet/model/lambda_case.h"

#include <vector>

#include "sheet/core/text.h"

namespace tavix {

namespace {

// The rule captures the span and not the strings, so the list must outlive it. With "MyTax" in the
// list, a call "MYTAX" yields "MyTax", while "MyTax" and an unlisted "SUM" yield nothing.
CallRenameRule rule_for(std::span<const std::string> lambda_names) {
  return [lambda_names](std::string_view call) -> std::optional<std::string> {
    auto match = respell_lambda_call(lambda_names, call);
    if (!match || *match == call) return std::nullopt;  // already spelled so: nothing to rebuild
    return std::string(*match);
  };
}

// The tree rebuilt with the respelling rule.
std::unique_ptr<FormulaTree> respelled(std::unique_ptr<FormulaTree> tree, std::span<const std::string> lambda_names) {
  // Without a tree, names or a registered language, the input is handed back as it came.
  const FormulaLanguage* lang = formula_language();
  if (!tree || lambda_names.empty() || !lang) return tree;
  return lang->rename_calls(std::move(tree), rule_for(lambda_names));
}

}  // namespace

// Works on the text alone, without parsing: leading equals signs go first, then white space, so "=
// Lambda(x, x+1)" counts. The bracket must follow the word directly.
bool is_lambda_definition(const DefinedName& name) noexcept {
  std::string_view s = name.formula;
  while (!s.empty() && s.front() == '=') s.remove_prefix(1);
  s = trim_unicode_start(s);
  // "lambda(" is ASCII, so seven matching bytes always end on a character.
  return s.size() >= 7 && equals_ascii_caseless(s.substr(0, 7), "lambda(");
}

// The result is a view into the matching list entry and is valid only as long as that list. If
// several entries differ only in ASCII case, the first one wins.
std::optional<std::string_view> respell_lambda_call(std::span<const std::string> lambda_names,
                                                    std::string_view call_name) noexcept {
  for (const std::string& n : lambda_names) {
    if (equals_ascii_caseless(n, call_name)) return std::string_view(n);
  }
  return std::nullopt;
}

std::optional<RespelledFormula> respell_cell_formula(std::span<const std::string> lambda_names, uint32_t row,
                                                     uint32_t col, const Cell& cell) {
  if (!cell.formula || lambda_names.empty()) return std::nullopt;
  auto tree = cell.formula->parsed();
  if (!tree) return std::nullopt;
  // The rebuild consumes its tree, so it gets a clone and the parsed original remains for the
  // comparison below.
  auto rebuilt = respelled(tree->clone(), lambda_names);
  if (!rebuilt || rebuilt->equals(*tree)) return std::nullopt;
  RespelledFormula out{row, col, Formula::from_tree(std::move(rebuilt))};
  // The array setting is not part of the tree, so it is copied over; otherwise an array formula
  // would lose it when respelled.
  out.formula.array = cell.formula->array;
  return out;
}

std::vector<std::string> Workbook::lambda_names() const {
  std::vector<std::string> out;
  for (const DefinedName& n : *names) {
    if (is_lambda_definition(n)) out.push_back(n.name);
  }
  return out;
}

std::unique_ptr<FormulaTree> Workbook::respell_lambda_calls(std::unique_ptr<FormulaTree> tree) const {
  const auto list = lambda_names();
  if (list.empty()) return tree;
  // The list is a local, which is enough because the rename is finished before this returns.
  return respelled(std::move(tree), list);
}

void Workbook::respell_all_lambda_calls() {
  const auto list = lambda_names();
  if (list.empty()) return;  // nothing is parsed and nothing changes

  std::vector<RespelledFormula> found;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Collect through the shared sheet first: a sheet whose formulas do not
    // change is never made private.
    found.clear();
    for (auto [row, col, cell] : sheets[i]->cells.iter_range(RangeRef::whole_sheet())) {
      if (auto r = respell_cell_formula(list, row, col, cell)) found.push_back(std::move(*r));
    }
    if (found.empty()) continue;
    Sheet* sheet = sheet_mut(i);
    for (RespelledFormula& r : found) {
      // The cell gets a newly made formula instead of an edit in place, so other holders of the
      // old one keep it.
      if (CellHandle c = sheet->cells.get_mut(r.row, r.col)) c->formula = Shared<Formula>::make(std::move(r.formula));
    }
  }

  std::vector<std::pair<std::size_t, std::string>> renamed;
  for (std::size_t i = 0; i < names->size(); ++i) {
    auto tree = parse_formula_text((*names)[i].formula);
    // A name whose text does not parse is skipped and keeps its formula.
    if (!tree) continue;
    auto rebuilt = respelled((*tree)->clone(), list);
    // Comparing trees rather than text means an unaffected name is not reprinted and keeps its
    // exact text.
    if (rebuilt && !rebuilt->equals(**tree)) renamed.emplace_back(i, print_formula_tree(*rebuilt));
  }
  if (renamed.empty()) return;
  // Writable access is taken only once a change is known. The stored indexes still fit, since no
  // name is added or removed in between.
  auto& writable = names.mut();
  for (auto& [i, text] : renamed) writable[i].formula = std::move(text);
}

}  // namespace tavix
