// Names in formulas: a Name node is, in this order, a name bound by LET or a
// lambda's parameters, a defined name of the workbook, or a table's name.
// `evaluate_name` (forms.h) resolves it.
//
// A defined name's formula is stored relative to A1; at each use its
// relative references move by the using cell's row and column, wrapping
// around the sheet's edges, and it is evaluated on the name's own sheet when
// the name is scoped to one. A name that refers to itself, directly or
// through other names, nests one level per use and ends in #CALC! at the
// evaluator's depth limit.
//
// Parsed formulas of defined names are kept in a small per-thread cache
// keyed by the formula text (a parse depends on the text alone), so a name
// used in many cells, or over and over inside one formula, is parsed once.
// The shift by the using cell is made on a copy at every use.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "sheet/formula/tree.h"

namespace tavix {

// A defined name's formula as parsed once.
struct ParsedNameFormula {
  std::optional<FormulaExpr> tree;  // none: the text does not parse
  bool relative = false;            // some reference moves with the using cell
};

// The parse of a defined name's formula text, from this thread's cache or
// parsed now and cached. The caller holds the result for as long as it uses
// the tree, so a cache cleared meanwhile cannot take it away.
std::shared_ptr<const ParsedNameFormula> parse_name_formula(std::string_view text);

// The number of formulas in this thread's cache; it is emptied when it
// reaches kNameCacheLimit.
size_t name_cache_size() noexcept;
inline constexpr size_t kNameCacheLimit = 4096;

}  // namespace tavix
