#include "sheet/calc/names.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "sheet/calc/forms.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/walk.h"
#include "sheet/model/sheet.h"
#include "sheet/model/tables.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// Heterogeneous lookup, so a look-up by string_view allocates nothing.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using NameCache = std::unordered_map<std::string, std::shared_ptr<const ParsedNameFormula>,
                                     TextHash, std::equal_to<>>;

NameCache& name_cache() {
  // Per thread: evaluations on different threads never share a cache, so it
  // needs no lock.
  thread_local NameCache cache;
  return cache;
}

EvalResult defined_name_result(Evaluator& ev, const DefinedName& dn) {
  // Reading a name builds its value again (a lambda copies its body): the
  // longer the formula, the more work. Read inside running lambda
  // applications it is charged for them as an application is (context.h):
  // a runaway recursion through a name reads it once more than it calls,
  // at the nesting limit, where the call itself is refused.
  if (!ev.charge(kLambdaCallSteps * (1 + ev.lambda_depth) + dn.formula.size()))
    return EvalResult::error(CellError::Calc);
  std::shared_ptr<const ParsedNameFormula> parsed = parse_name_formula(dn.formula);
  if (!parsed->tree) return EvalResult::error(CellError::Name);

  std::optional<FormulaExpr> shifted;
  if (parsed->relative) {
    // Relative to A1 in the name, relative to the formula's cell here; the
    // evaluation then moves every relative part by its anchor again.
    shifted = shift_references_wrapping(*parsed->tree, int64_t(ev.row) - int64_t(ev.anchor.row),
                                         int64_t(ev.col) - int64_t(ev.anchor.col));
  }
  const FormulaExpr& root = shifted ? *shifted : *parsed->tree;

  const uint64_t saved_sheet = ev.sheet;
  // A name scoped to a sheet reads that sheet; a workbook-wide name reads the
  // formula's own sheet, even when written with another sheet's prefix.
  if (dn.scope) ev.sheet = *dn.scope;
  EvalResult result;
  {
    DepthScope scope(ev);
    result = scope.ok() ? ev.evaluate_expr(root) : EvalResult::error(CellError::Calc);
  }
  ev.sheet = saved_sheet;
  return result;
}

}  // namespace

std::shared_ptr<const ParsedNameFormula> parse_name_formula(std::string_view text) {
  NameCache& cache = name_cache();
  if (auto it = cache.find(text); it != cache.end()) return it->second;
  auto parsed = std::make_shared<ParsedNameFormula>();
  if (auto tree = parse_formula(text)) {
    parsed->relative = has_relative_references(*tree);
    parsed->tree = std::move(*tree);
  }
  // Emptying the whole cache when it is full keeps it bounded without any
  // bookkeeping; workbooks with more names than the limit only parse again.
  if (cache.size() >= kNameCacheLimit) cache.clear();
  cache.emplace(std::string(text), parsed);
  return parsed;
}

size_t name_cache_size() noexcept { return name_cache().size(); }

EvalResult evaluate_name(Evaluator& ev, std::string_view text) {
  if (const NameBinding* b = ev.find_binding(text)) return b->value;

  const Workbook& wb = ev.workbook();
  std::string_view name = text;
  uint64_t scope_sheet = ev.sheet;
  if (const size_t bang = text.find('!'); bang != std::string_view::npos) {
    std::string_view sheet_name = text.substr(0, bang);
    while (!sheet_name.empty() && sheet_name.front() == '\'') sheet_name.remove_prefix(1);
    while (!sheet_name.empty() && sheet_name.back() == '\'') sheet_name.remove_suffix(1);
    std::optional<size_t> found = wb.sheet_index(sheet_name);
    if (!found) return EvalResult::error(CellError::Name);
    scope_sheet = *found;
    name = text.substr(bang + 1);
  }

  if (const DefinedName* dn = wb.defined_name(name, scope_sheet)) {
    return defined_name_result(ev, *dn);
  }

  if (std::optional<TableLocation> loc = wb.find_table(name)) {
    if (const Sheet* sheet = wb.sheet(loc->sheet); sheet != nullptr && loc->table < sheet->tables.size()) {
      if (std::optional<RangeRef> body = sheet->tables[loc->table].data_range()) {
        return SheetRange{*body, loc->sheet};
      }
    }
  }
  return EvalResult::error(CellError::Name);
}

}  // namespace tavix
