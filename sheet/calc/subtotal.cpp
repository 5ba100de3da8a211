#include "sheet/calc/subtotal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "sheet/calc/forms.h"
#include "sheet/calc/references.h"
#include "sheet/functions/aggregate.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

struct Options {
  bool skip_nested = false;
  bool skip_hidden = false;
  bool skip_filtered = false;
  bool skip_errors = false;
};

// A function number or option: truncated toward zero and held to 0..2^32-1.
std::optional<uint32_t> whole_argument(Evaluator& ev, std::span<const FormulaExpr> args,
                                       size_t index, CellError& error) {
  auto x = number_argument(ev, args, index, 0);
  if (!x) {
    error = x.error();
    return std::nullopt;
  }
  const double t = std::trunc(*x);
  if (!(t > 0)) return 0u;  // negative numbers and a NaN
  if (t >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(t);
}

bool ascii_iequal(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (x != b[i]) return false;
  }
  return true;
}

bool contains_ascii_caseless(std::string_view text, std::string_view upper_needle) noexcept {
  if (text.size() < upper_needle.size()) return false;
  for (size_t i = 0; i + upper_needle.size() <= text.size(); ++i) {
    if (ascii_iequal(text.substr(i, upper_needle.size()), upper_needle)) return true;
  }
  return false;
}

// Collects the values of one area row by row.
void collect_area(Evaluator& ev, const SheetRange& area, const Options& opt,
                  std::vector<Value>& out) {
  const Sheet* sheet = ev.workbook().sheet(area.sheet);
  if (sheet == nullptr) {
    // Every cell of a sheet beyond the list reads as empty, and empty values
    // add nothing to any statistic: walking the area could only take time.
    return;
  }
  std::optional<RangeRef> used = ev.host.used_range(area.sheet);
  if (!used) return;  // nothing stored: every cell is empty, as above
  RangeRef r = area.range;
  r.end.row = std::min(std::max(used->end.row, r.start.row), r.end.row);
  r.end.col = std::min(std::max(used->end.col, r.start.col), r.end.col);
  for (uint32_t row = r.start.row;; ++row) {
    const bool left_out = (opt.skip_hidden && sheet->row_hidden(row)) ||
                          (opt.skip_filtered && sheet->row_filtered(row));
    if (!left_out) {
      for (uint32_t col = r.start.col;; ++col) {
        bool nested = false;
        if (opt.skip_nested) {
          const Cell* cell = sheet->cell_at(row, col);
          nested = cell != nullptr && cell->formula &&
                   formula_text_has_subtotal(cell->formula->text);
        }
        if (!nested) {
          Value v = ev.host.cell_value(area.sheet, row, col);
          if (!(opt.skip_errors && v.is_error())) out.push_back(std::move(v));
        }
        if (col == r.end.col) break;
      }
    }
    if (row == r.end.row) break;
  }
}

// The values of the reference arguments args[first..last), or the error that
// ends the whole call (a lambda among them).
std::optional<CellError> collect(Evaluator& ev, std::span<const FormulaExpr> args,
                                 const Options& opt, std::vector<Value>& out) {
  for (const FormulaExpr& arg : args) {
    EvalResult r;
    {
      DepthScope scope(ev);
      if (!scope.ok()) {
        out.push_back(Value::error(CellError::Calc));
        continue;
      }
      r = ev.evaluate_expr(arg);
    }
    if (r.is_lambda()) return CellError::Value;
    if (r.is_value()) {
      const Value& v = r.value();
      if (v.is_array()) {
        for (const Value& e : v.as_array().data) {
          if (!(opt.skip_errors && e.is_error())) out.push_back(e);
        }
      } else {
        out.push_back(v);
      }
      continue;
    }
    for (const SheetRange& area : r.ranges()) collect_area(ev, area, opt, out);
  }
  return std::nullopt;
}

}  // namespace

bool formula_text_has_subtotal(std::string_view text) noexcept {
  return contains_ascii_caseless(text, "SUBTOTAL(") || contains_ascii_caseless(text, "AGGREGATE(");
}

EvalResult form_subtotal(Evaluator& ev, std::span<const FormulaExpr> args) {
  CellError error{};
  std::optional<uint32_t> m = whole_argument(ev, args, 0, error);
  if (!m) return EvalResult::error(error);
  Options opt;
  opt.skip_nested = true;
  uint32_t fn = *m;
  if (fn >= 101) {
    fn -= 100;
    opt.skip_hidden = true;
  } else {
    opt.skip_filtered = true;
  }
  if (fn < 1 || fn > 11) return EvalResult::error(CellError::Value);
  std::vector<Value> values;
  if (auto stop = collect(ev, args.subspan(1), opt, values)) return EvalResult::error(*stop);
  return subtotal_of_values(fn, values);
}

EvalResult form_aggregate(Evaluator& ev, std::span<const FormulaExpr> args) {
  CellError error{};
  std::optional<uint32_t> fn = whole_argument(ev, args, 0, error);
  if (!fn) return EvalResult::error(error);
  if (*fn < 1 || *fn > 19) return EvalResult::error(CellError::Value);
  std::optional<uint32_t> o = whole_argument(ev, args, 1, error);
  if (!o) return EvalResult::error(error);
  Options opt;
  opt.skip_nested = *o < 4;
  opt.skip_hidden = *o == 1 || *o == 3 || *o == 5 || *o == 7;
  opt.skip_errors = *o == 2 || *o == 3 || *o == 6 || *o == 7;
  std::vector<Value> values;
  if (*fn >= 14 && args.size() >= 4) {
    // The k form: only the first reference is aggregated, the next argument
    // is k.
    if (auto stop = collect(ev, args.subspan(2, 1), opt, values)) return EvalResult::error(*stop);
    const Value k = ev.evaluate_to_value(args[3]);
    return subtotal_of_values_with_k(*fn, values, k);
  }
  if (auto stop = collect(ev, args.subspan(2), opt, values)) return EvalResult::error(*stop);
  return subtotal_of_values(*fn, values);
}

}  // namespace tavix
