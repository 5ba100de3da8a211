// Rewriting the stored formulas of a sheet for a structure edit.
#include <memory>
#include <utility>
#include <vector>

#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"

namespace tavix {

std::size_t rewrite_sheet_formulas(Workbook& workbook, std::size_t host, HostedRewrite rewrite,
                                   StoreRewritten store, const ArrayRangeMap& map_array) {
  const Sheet* sheet = workbook.sheet(host);
  if (sheet == nullptr) return 0;
  // Collected first and written after: the view reads the store it walks.
  std::vector<std::pair<CellRef, Formula>> rewritten;
  for (auto [row, col, cell] : sheet->cells.iter_range(RangeRef::whole_sheet())) {
    if (!cell.formula) continue;
    const Formula& old = *cell.formula;
    std::unique_ptr<FormulaTree> tree = old.parsed();
    auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
    if (parsed == nullptr) continue;
    parsed->expr() = rewrite(host, std::move(parsed->expr()));
    // A record with a cached tree already holds the printed text, so an
    // unchanged text means an unchanged formula.
    const bool printed = old.cached_tree() != nullptr;
    const std::string text = formula_to_text(parsed->expr());
    std::optional<RangeRef> array = old.array;
    if (array && map_array) {
      if (auto mapped = map_array(*array)) array = mapped;
    }
    if (text == old.text && array == old.array && (printed || store == StoreRewritten::WhenChanged)) continue;
    Formula next = Formula::from_tree(std::move(tree));
    next.array = array;
    rewritten.emplace_back(CellRef{row, col}, std::move(next));
  }
  if (rewritten.empty()) return 0;
  Sheet* out = workbook.sheet_mut(host);
  for (auto& [at, formula] : rewritten) {
    if (Cell* cell = out->cells.get_mut(at.row, at.col)) cell->formula = Shared<Formula>::make(std::move(formula));
  }
  return rewritten.size();
}

std::optional<std::string> rewrite_formula_text(std::string_view text, std::size_t host, HostedRewrite rewrite) {
  auto parsed = parse_formula(text);
  if (!parsed) return std::nullopt;
  return formula_to_text(rewrite(host, std::move(*parsed)));
}

}  // namespace tavix
