// Rewriting the stored formulas of a sheet for a structure edit.
//
// A structure edit may reach every formula of a large workbook, and each
// formula it changes needs a new tree and a new record: that memory is the
// edit's main cost. Nothing else is allocated per formula: unchanged
// formulas are passed over on a read-only look where the caller can tell,
// a changed tree is compared with the cached one instead of printing both,
// and the working list is one band long and reused. Records that share a
// shape go through the caller's shape rewriter, which rewrites a shape once
// for all of them and builds no tree per cell.
#include <memory>
#include <utility>
#include <vector>

#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"

namespace tavix {

std::size_t rewrite_sheet_formulas(Workbook& workbook, std::size_t host, HostedRewrite rewrite,
                                   StoreRewritten store, const ArrayRangeMap& map_array,
                                   const FormulaTest* affected, ShapeRewriter* by_shape) {
  const Sheet* sheet = workbook.sheet(host);
  if (sheet == nullptr) return 0;
  std::vector<uint32_t> numbers;
  for (const BandRef& band : sheet->cells.bands()) numbers.push_back(band.number);

  struct Rewritten {
    uint32_t row;
    uint32_t col;
    Shared<Formula> formula;
  };
  std::vector<Rewritten> batch;
  std::size_t stored = 0;
  Sheet* out = nullptr;
  CellWriter writer;
  for (const uint32_t number : numbers) {
    const Band* band = (out != nullptr ? out : sheet)->cells.band(number);
    if (band == nullptr) continue;
    batch.clear();
    for (std::size_t i = 0; i < band->size(); ++i) {
      const CellPtr held = band->cell(i);
      const Cell& cell = *held;
      if (!cell.formula) continue;
      const Formula& old = *cell.formula;
      std::optional<RangeRef> array = old.array;
      if (array && map_array) {
        if (auto mapped = map_array(*array)) array = mapped;
      }
      const uint32_t row = (number << detail::kBandShift) | band->row_in_band(i);
      if (by_shape != nullptr) {
        Formula next;
        const ShapeRewriter::Outcome outcome = by_shape->rewrite(old, CellRef{row, band->col(i)}, next);
        if (outcome != ShapeRewriter::Outcome::NotShared) {
          if (outcome == ShapeRewriter::Outcome::Unchanged) {
            if (array == old.array) continue;
            next = old;
          }
          next.array = array;
          batch.push_back({row, band->col(i), Shared<Formula>::make(std::move(next))});
          continue;
        }
      }
      const FormulaExpr* cached = formula_expr(old.cached_tree());
      const bool keep_unchanged = cached != nullptr || store == StoreRewritten::WhenChanged;
      if (cached != nullptr && affected != nullptr && array == old.array && !(*affected)(*cached)) continue;
      std::unique_ptr<FormulaTree> tree = old.parsed();
      auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
      if (parsed == nullptr) continue;
      if (cached == nullptr && affected != nullptr && array == old.array && keep_unchanged &&
          !(*affected)(parsed->expr())) {
        continue;
      }
      parsed->expr() = rewrite(host, std::move(parsed->expr()));
      if (array == old.array && keep_unchanged) {
        // A record with a cached tree holds that tree's printed text, so an
        // equal tree means an unchanged formula.
        const bool same = cached != nullptr ? parsed->expr() == *cached : formula_to_text(parsed->expr()) == old.text;
        if (same) continue;
      }
      Formula next = Formula::from_tree(std::move(tree));
      next.array = array;
      batch.push_back({row, band->col(i), Shared<Formula>::make(std::move(next))});
    }
    if (batch.empty()) continue;
    if (out == nullptr) {
      out = workbook.sheet_mut(host);
      writer.reset();
    }
    for (Rewritten& r : batch) {
      if (CellHandle cell = writer.get_mut(out->cells, r.row, r.col)) cell->formula = std::move(r.formula);
    }
    stored += batch.size();
  }
  return stored;
}

std::optional<std::string> rewrite_formula_text(std::string_view text, std::size_t host, HostedRewrite rewrite) {
  auto parsed = parse_formula(text);
  if (!parsed) return std::nullopt;
  return formula_to_text(rewrite(host, std::move(*parsed)));
}

}  // namespace tavix
