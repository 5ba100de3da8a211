#include "sheet/calc/subtotal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <queue>
#include <utility>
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

// Collects the non-empty values of one area row by row, left to right.
//
// Only three kinds of position can read as non-empty: a stored cell; a cell
// holding a value spilled by an earlier recalculation (the sheet's `spills`,
// which has an entry for every cell of a spill area but the anchor, and the
// anchor is a stored cell); and a cell inside the spill area of a formula
// computed during this evaluation, which only the host knows. Every other
// position reads as Empty, and no statistic counts an empty value, so the
// walk merges those three sources in row-major order instead of visiting
// every position: a sparse used range as large as the sheet costs only its
// stored cells and spills. The values, and so the first error among them,
// come in the order a walk over every position would give.
//
// The area of the third kind is asked of the host right after the walk reads
// the anchor, which the host has then computed already: asking evaluates
// nothing new. A spill area reaches only right of and below its anchor, so
// it covers nothing the walk has passed. An anchor the walk does not read
// (left of or above the area, in a left-out row, a nested subtotal) is not
// evaluated here, as before, and the host cannot say whether something else
// has computed it without computing it: its spill counts as far as the
// sheet records it (a spill new in this pass counts once written back; the
// recalculation then evaluates the readers of the changed area again).
class AreaWalk {
public:
  AreaWalk(Evaluator& ev, uint64_t sheet_index, const Sheet& sheet, const RangeRef& r,
           const Options& opt, std::vector<Value>& out)
      : ev_(ev), sheet_index_(sheet_index), sheet_(sheet), r_(r), opt_(opt), out_(out),
        stored_view_(sheet.cells.iter_range(r)), stored_(stored_view_.begin()),
        spilled_at_(spilled_cells(sheet, r)) {}

  void run() {
    for (uint32_t row = r_.start.row;;) {
      // Rows that hold no position to visit are jumped over.
      uint32_t next = kNone;
      if (stored_ != stored_view_.end()) next = (*stored_).row;
      if (spilled_ < spilled_at_.size()) next = std::min(next, spilled_at_[spilled_].row);
      for (const RangeRef& c : covers_) next = std::min(next, std::max(c.start.row, row));
      if (next == kNone) return;
      row = next;
      const bool left_out = (opt_.skip_hidden && sheet_.row_hidden(row)) ||
                            (opt_.skip_filtered && sheet_.row_filtered(row));
      if (left_out) {
        skip_row(row);
      } else {
        walk_row(row);
      }
      std::erase_if(covers_, [row](const RangeRef& c) { return c.end.row <= row; });
      if (row == r_.end.row) return;
      ++row;
    }
  }

private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  // Column spans of one row, the leftmost first.
  using Span = std::pair<uint32_t, uint32_t>;
  using Spans = std::priority_queue<Span, std::vector<Span>, std::greater<Span>>;

  // The positions inside the area holding a spilled value, row by row.
  static std::vector<CellRef> spilled_cells(const Sheet& sheet, const RangeRef& r) {
    std::vector<CellRef> out;
    sheet.spills.for_each_in(r, [&](CellRef at, const Value&) { out.push_back(at); });
    return out;
  }

  bool spilled_at(uint32_t row) const { return spilled_ < spilled_at_.size() && spilled_at_[spilled_].row == row; }

  // A left-out row: none of its cells is read, so none of its formulas runs.
  void skip_row(uint32_t row) {
    while (stored_ != stored_view_.end() && (*stored_).row == row) ++stored_;
    while (spilled_at(row)) ++spilled_;
  }

  void walk_row(uint32_t row) {
    Spans spans;
    for (const RangeRef& c : covers_) {
      if (c.start.row <= row) spans.emplace(c.start.col, c.end.col);
    }
    // Every position left of `col` in this row has been visited.
    for (uint32_t col = r_.start.col;;) {
      uint32_t at = kNone;
      const bool stored_here = stored_ != stored_view_.end() && (*stored_).row == row;
      if (stored_here) at = (*stored_).col;
      if (spilled_at(row)) at = std::min(at, spilled_at_[spilled_].col);
      while (!spans.empty() && spans.top().second < col) spans.pop();
      if (!spans.empty()) at = std::min(at, std::max(spans.top().first, col));
      if (at == kNone) return;
      if (stored_here && (*stored_).col == at) {
        visit_stored(*stored_, spans);
        ++stored_;
      } else {
        read(row, at);
      }
      if (spilled_at(row) && spilled_at_[spilled_].col == at) ++spilled_;
      if (at == r_.end.col) return;
      col = at + 1;
    }
  }

  void visit_stored(const CellEntry& e, Spans& spans) {
    if (!e.cell.formula) {
      read(e.row, e.col);
      return;
    }
    if (opt_.skip_nested && formula_text_has_subtotal(e.cell.formula->text)) return;
    read(e.row, e.col);
    // The formula has just been computed, so its spill area is known and
    // asking for it evaluates nothing more.
    std::optional<RangeRef> spill = ev_.host.spill_range(sheet_index_, e.row, e.col);
    if (!spill) return;
    std::optional<RangeRef> cover = RangeRef::intersect(*spill, r_);
    if (!cover || cover->end.row < e.row) return;
    // Earlier rows have been walked already, as a walk over every position
    // would have read them before this formula ran.
    cover->start.row = std::max(cover->start.row, e.row);
    covers_.push_back(*cover);
    if (cover->start.row == e.row) spans.emplace(cover->start.col, cover->end.col);
  }

  void read(uint32_t row, uint32_t col) {
    Value v = ev_.host.cell_value(sheet_index_, row, col);
    // Empty values add nothing to any statistic; the list keeps its order.
    if (v.is_empty() || (opt_.skip_errors && v.is_error())) return;
    out_.push_back(std::move(v));
  }

  Evaluator& ev_;
  const uint64_t sheet_index_;
  const Sheet& sheet_;
  const RangeRef r_;
  const Options& opt_;
  std::vector<Value>& out_;
  CellRangeView stored_view_;
  CellRangeView::iterator stored_;
  std::vector<CellRef> spilled_at_;
  size_t spilled_ = 0;
  // Spill areas of the formulas read so far, cut to the area, while the walk
  // has rows of them ahead.
  std::vector<RangeRef> covers_;
};

void collect_area(Evaluator& ev, const SheetRange& area, const Options& opt,
                  std::vector<Value>& out) {
  const Sheet* sheet = ev.workbook().sheet(area.sheet);
  if (sheet == nullptr) {
    // Every cell of a sheet beyond the list reads as empty, and empty values
    // add nothing to any statistic: walking the area could only take time.
    return;
  }
  std::optional<RangeRef> used = ev.host.content_range(area.sheet);
  if (!used) return;  // nothing stored: every cell is empty, as above
  RangeRef r = area.range;
  r.end.row = std::min(std::max(used->end.row, r.start.row), r.end.row);
  r.end.col = std::min(std::max(used->end.col, r.start.col), r.end.col);
  AreaWalk(ev, area.sheet, *sheet, r, opt, out).run();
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
