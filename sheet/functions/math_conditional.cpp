// Conditional aggregates: SUMIF, AVERAGEIF, COUNTIF and the multi-criteria
// functions SUMIFS, COUNTIFS, AVERAGEIFS, MAXIFS and MINIFS.
//
// Every range arrives as an evaluated array (a single value or cell is a
// 1 x 1 array); every criterion is parsed once per call and then tested
// against each cell. The criteria arguments are marked scalar in the
// catalogue, so an array of criteria reaches these functions one element at
// a time through the dispatcher and gives one result per criterion.
//
// The picked numbers are folded into a running tally in walk order (sum
// left to right, count, smallest, largest) instead of being gathered into a
// list first.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sheet/core/conventions.h"
#include "sheet/core/input.h"

#include "sheet/functions/criteria_match.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/criteria.h"
#include "sheet/functions/detail/math_impl.h"
#include "sheet/functions/lifting.h"

namespace tavix::math {

namespace {

// A value cell of a matching position: a number is picked, an error ends the
// call, text, booleans and empty cells are skipped.
// Gives false when the cell is an error.
inline bool pick(CriteriaTally& t, const Value& cell) noexcept {
  if (cell.is_number()) {
    t.add(cell.as_number());
    return true;
  }
  return !cell.is_error();
}

// SUMIF and AVERAGEIF: the numbers of the value cells whose criteria cells
// match. The value range is paired cell by cell with the criteria range from
// its top-left corner and never extended: a position beyond its rows or
// columns is skipped.
FnResult<CriteriaTally> single_criterion_values(Args args) {
  if (args.size() < 2) return std::unexpected(CellError::Value);
  const Value criteria_holder = value_as_array(args[0].value);
  const Array& criteria = criteria_holder.as_array();
  TAVIX_TRY(criterion, parse_criterion(args[1].value));
  // SUMIF(A1:A5, ">0", ) omits the value range; a referenced blank cell does
  // not, it is a 1 x 1 range.
  const bool has_values =
      args.size() >= 3 && !(args[2].value.is_empty() && !args[2].from_reference);
  const Value values_holder = has_values ? value_as_array(args[2].value) : criteria_holder;
  const Array& values = values_holder.as_array();
  CriteriaTally t;
  for (size_t r = 0; r < criteria.rows; ++r) {
    for (size_t c = 0; c < criteria.cols; ++c) {
      if (!criterion.matches(criteria.data[r * criteria.cols + c])) continue;
      if (r >= values.rows || c >= values.cols) continue;
      const Value& cell = values.data[r * values.cols + c];
      if (!pick(t, cell)) return std::unexpected(cell.as_error());
    }
  }
  return t;
}

// One flag per position of a rows x cols shape, set where every criteria
// pair from argument `first` on matches. One pair parses its criterion
// strictly (a criteria text over 255 units is #VALUE!); several pairs cut an
// overlong text instead.
FnResult<std::vector<uint8_t>> ifs_mask(Args args, size_t first, size_t rows, size_t cols) {
  const size_t count = args.size() > first ? args.size() - first : 0;
  if (count < 2 || count % 2 != 0) return std::unexpected(CellError::Value);
  const size_t pairs = count / 2;
  std::vector<uint8_t> mask(rows * cols, 1);
  for (size_t i = first; i + 1 < args.size(); i += 2) {
    const Value range_holder = value_as_array(args[i].value);
    const Array& range = range_holder.as_array();
    if (range.rows != rows || range.cols != cols) return std::unexpected(CellError::Value);
    Criterion criterion;
    if (pairs == 1) {
      TAVIX_TRY(strict, parse_criterion(args[i + 1].value));
      criterion = std::move(strict);
    } else {
      criterion = parse_criterion_cut(args[i + 1].value);
    }
    const size_t n = std::min(range.data.size(), mask.size());
    for (size_t p = 0; p < n; ++p) {
      if (mask[p] && !criterion.matches(range.data[p])) mask[p] = 0;
    }
  }
  return mask;
}

// SUMIFS, AVERAGEIFS, MAXIFS, MINIFS: the numbers of the value range at the
// positions where every pair matches.
FnResult<CriteriaTally> ifs_values(Args args) {
  if (args.empty()) return std::unexpected(CellError::Value);
  const Value values_holder = value_as_array(args[0].value);
  const Array& values = values_holder.as_array();
  TAVIX_TRY(mask, ifs_mask(args, 1, values.rows, values.cols));
  CriteriaTally t;
  const size_t n = std::min(mask.size(), values.data.size());
  for (size_t p = 0; p < n; ++p) {
    if (!mask[p]) continue;
    if (!pick(t, values.data[p])) return std::unexpected(values.data[p].as_error());
  }
  return t;
}

// One call of SUMIFS, AVERAGEIFS, MAXIFS or MINIFS.
Value ifs_call(Args args, CriteriaTotal kind) {
  TAVIX_TRY(t, ifs_values(args));
  return finish_result(t.total(kind));
}

// ---- SUMIF, AVERAGEIF and COUNTIF over an array of criteria ------------------
//
// The dispatcher would call the function once per criterion, each call
// walking the whole range: n criteria over an n-cell range cost n x n. Here
// the range is read once. A criterion "= number" (the common case: a column
// of keys) finds its cells through an index of the range's numeric readings
// sorted by number, then tests just those cells; any other criterion walks
// the range, each walk charged to the work budget. Repeated criteria are
// computed once. Every result is what the one-criterion call gives: the
// cells tested are those the criterion can match, picked in range order.

enum class SingleKind : uint8_t { Sum, Average, Count };

// A cell, or a nested array by its first element; null for an empty array.
const Value* leading_value(const Value& cell) {
  if (!cell.is_array()) return &cell;
  const Array& a = cell.as_array();
  return a.data.empty() ? nullptr : &a.data.front();
}

// The number a cell offers an "= number" criterion: a number; a text that
// reads as one; a nested array by its first element.
std::optional<double> numeric_reading(const Value& cell) {
  const Value* v = leading_value(cell);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->as_number();
  if (!v->is_text()) return std::nullopt;
  const std::string_view t = v->as_text();
  // Every form the typed-number reader accepts holds an ASCII digit.
  if (std::none_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return std::nullopt;
  return parse_formula_number_text(t, false);
}

// The number a cell offers a "<", "<=", ">" or ">=" number criterion: a
// number, or a nested array's first element when that is one (texts are
// never compared with a number).
std::optional<double> number_reading(const Value& cell) {
  const Value* v = leading_value(cell);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->as_number();
  return std::nullopt;
}

class NumberIndex {
public:
  // With `numbers_only` the index holds number_reading, else
  // numeric_reading.
  explicit NumberIndex(const Array& range, bool numbers_only = false) {
    for (size_t p = 0; p < range.data.size(); ++p) {
      const std::optional<double> n = numbers_only ? number_reading(range.data[p]) : numeric_reading(range.data[p]);
      if (!n) continue;
      if (std::isfinite(*n)) {
        sorted_.push_back({*n, p});
      } else {
        odd_.push_back(p);
      }
    }
    std::sort(sorted_.begin(), sorted_.end(),
              [](const Entry& a, const Entry& b) { return a.number < b.number || (a.number == b.number && a.pos < b.pos); });
  }

  // The positions, ascending, whose reading may equal x: numbers compare
  // equal only within 1e-13 of the larger magnitude, so a window of 1e-12
  // of |x| holds every one (the criterion decides).
  void candidates(double x, std::vector<size_t>& out) const {
    out.clear();
    const double w = std::fabs(x) * 1e-12;
    auto lo = std::lower_bound(sorted_.begin(), sorted_.end(), x - w,
                               [](const Entry& e, double v) { return e.number < v; });
    for (auto it = lo; it != sorted_.end() && it->number <= x + w; ++it) out.push_back(it->pos);
    out.insert(out.end(), odd_.begin(), odd_.end());
    std::sort(out.begin(), out.end());
  }

  // The positions a comparison criterion with operand x selects, as bits
  // of `picked` (cleared first). Outside the window of `candidates` two
  // numbers compare by plain order, so the readings past it on the
  // criterion's side are picked at once; the criterion decides the window
  // and the readings that are not finite.
  void compared(const Criterion& c, const Array& range, std::vector<uint64_t>& picked) const {
    std::fill(picked.begin(), picked.end(), 0);
    const auto mark = [&](size_t p) { picked[p / 64] |= uint64_t{1} << (p % 64); };
    const double x = c.number;
    const double w = std::fabs(x) * 1e-12;
    const auto lo = std::lower_bound(sorted_.begin(), sorted_.end(), x - w,
                                     [](const Entry& e, double v) { return e.number < v; });
    const auto hi = std::upper_bound(lo, sorted_.end(), x + w,
                                     [](double v, const Entry& e) { return v < e.number; });
    const bool above = c.op == CriteriaOp::Greater || c.op == CriteriaOp::GreaterOrEqual;
    for (auto it = above ? hi : sorted_.begin(); it != (above ? sorted_.end() : lo); ++it) mark(it->pos);
    for (auto it = lo; it != hi; ++it)
      if (c.matches(range.data[it->pos])) mark(it->pos);
    for (size_t p : odd_)
      if (c.matches(range.data[p])) mark(p);
  }

private:
  struct Entry {
    double number;
    size_t pos;
  };
  std::vector<Entry> sorted_;
  std::vector<size_t> odd_;  // readings that are not finite: always tested
};

Value lifted_single_criterion(Args args, EvalContext& ctx, SingleKind kind) {
  if (args.size() < 2 || !args[1].value.is_array()) return Value::error(CellError::Value);
  const Array& criteria = args[1].value.as_array();
  const Value range_holder = value_as_array(args[0].value);
  const Array& range = range_holder.as_array();
  const bool has_values = kind != SingleKind::Count && args.size() >= 3 &&
                          !(args[2].value.is_empty() && !args[2].from_reference);
  const Value values_holder = has_values ? value_as_array(args[2].value) : range_holder;
  const Array& values = values_holder.as_array();

  std::optional<NumberIndex> index;
  std::vector<size_t> positions;
  std::unordered_map<std::string, Value> done;

  // One criterion value: the one-criterion call's result.
  const auto one = [&](const Value& element) -> Value {
    auto parsed = parse_criterion(element);
    if (!parsed) return Value::error(parsed.error());
    const Criterion& criterion = *parsed;
    CriteriaTally t;
    size_t count = 0;
    // A matching position: counted, or its value cell picked (an error there
    // is the result).
    std::optional<CellError> failed;
    const auto take = [&](size_t p) {
      if (kind == SingleKind::Count) {
        ++count;
        return true;
      }
      const size_t r = p / range.cols, c = p % range.cols;
      if (r >= values.rows || c >= values.cols) return true;
      const Value& cell = values.data[r * values.cols + c];
      if (pick(t, cell)) return true;
      failed = cell.as_error();
      return false;
    };
    const size_t cells = std::min(range.data.size(), range.rows * range.cols);
    if (criterion.kind == CriterionKind::Number && criterion.op == CriteriaOp::Equal) {
      if (!index) index.emplace(range);
      index->candidates(criterion.number, positions);
      if (!ctx.charge(positions.size())) return Value::error(CellError::Calc);
      for (size_t p : positions)
        if (p < cells && criterion.matches(range.data[p]) && !take(p)) break;
    } else {
      if (!ctx.charge(cells)) return Value::error(CellError::Calc);
      for (size_t p = 0; p < cells; ++p)
        if (criterion.matches(range.data[p]) && !take(p)) break;
    }
    if (failed) return Value::error(*failed);
    switch (kind) {
      case SingleKind::Sum: return finish_result(t.total(CriteriaTotal::Sum));
      case SingleKind::Average: return finish_result(t.total(CriteriaTotal::Average));
      case SingleKind::Count: break;
    }
    return finish_result(double(count));
  };

  const size_t n = criteria.rows * criteria.cols;
  std::vector<Value> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // As the dispatcher lifts: past a short element list #N/A, a nested
    // array its first element.
    const Value element = i >= criteria.data.size() ? Value::error(CellError::NA)
                          : criteria.data[i].is_array() ? criteria.data[i].scalar_copy()
                                                        : criteria.data[i];
    // Numbers and texts key the results of repeated criteria.
    std::string key;
    if (element.is_number()) {
      const double d = element.as_number();
      key.assign(1, 'n').append(reinterpret_cast<const char*>(&d), sizeof d);
    } else if (element.is_text()) {
      key.assign(1, 't').append(element.as_text());
    }
    if (!key.empty()) {
      if (auto it = done.find(key); it != done.end()) {
        out.push_back(it->second);
        continue;
      }
    }
    Value result = one(element);
    if (result.is_array()) result = result.scalar_copy();
    if (!key.empty()) done.emplace(std::move(key), result);
    out.push_back(std::move(result));
  }
  if (n == 1) return std::move(out.front());
  return finish_result(array_result(criteria.rows, criteria.cols, std::move(out)));
}

// ---- The multi-criteria functions over arrays of criteria ------------------
//
// Element by element, every set of criteria would build a mask over the
// whole shape, pair by pair: n criteria over n cells cost n x n. Here every
// range is read once. A set holding an "= number" criterion finds its
// candidate positions through the index of that pair's range (built once,
// the first time it is needed) and tests the other pairs only there; a set
// holding a number comparison ("<", "<=", ">", ">=") picks its positions
// from the sorted numbers of that pair's range, testing only those near the
// operand; any other set walks the shape. Repeated sets are computed once. Every result
// is the one-element call's: the same checks in the same order, the
// positions picked in range order, and no more work charged than the
// dispatcher charges the element-by-element calls.

Value lifted_ifs(Args args, CriteriaTotal kind) {
  const bool count_only = kind == CriteriaTotal::Count;
  const size_t first = count_only ? 0 : 1;
  if (args.empty()) return Value::error(CellError::Value);
  const LiftedShape shape = lifted_shape(count_only ? std::span<const uint8_t>(kMarksCountIfs)
                                                    : std::span<const uint8_t>(kMarksSumIfs),
                                         args);
  const size_t given = args.size() > first ? args.size() - first : 0;
  const size_t pairs = given / 2;

  // The shape every range must have: the value range's, or COUNTIFS's first
  // range's.
  const Value values_holder = value_as_array(args[0].value);
  const Array& values = values_holder.as_array();
  const size_t rows = values.rows, cols = values.cols;
  const size_t cells = rows * cols;
  std::vector<Value> range_holders;
  range_holders.reserve(pairs);
  bool whole_arrays = values.data.size() == cells;
  for (size_t j = 0; j < pairs; ++j) {
    range_holders.push_back(j == 0 && count_only ? values_holder : value_as_array(args[first + 2 * j].value));
    whole_arrays = whole_arrays && range_holders.back().as_array().data.size() == cells;
  }
  std::vector<std::optional<NumberIndex>> indexes(pairs);
  std::vector<std::optional<NumberIndex>> number_indexes(pairs);
  std::vector<uint64_t> picked(cells / 64 + 1);
  std::unordered_map<std::string, Value> done;
  std::vector<Criterion> criteria(pairs);
  std::vector<size_t> candidates;

  const auto one = [&](Args call) -> Value {
    if (given < 2 || given % 2 != 0) return Value::error(CellError::Value);
    // The pair whose index finds the positions: an "= number" criterion,
    // else a number comparison.
    std::optional<size_t> pivot;
    std::optional<size_t> compared;
    for (size_t j = 0; j < pairs; ++j) {
      const Array& range = range_holders[j].as_array();
      if (range.rows != rows || range.cols != cols) return Value::error(CellError::Value);
      const Value& written = call[first + 2 * j + 1].value;
      if (pairs == 1) {
        auto strict = parse_criterion(written);
        if (!strict) return Value::error(strict.error());
        criteria[j] = std::move(*strict);
      } else {
        criteria[j] = parse_criterion_cut(written);
      }
      if (!whole_arrays || criteria[j].kind != CriterionKind::Number) continue;
      if (criteria[j].op == CriteriaOp::Equal) {
        if (!pivot) pivot = j;
      } else if (criteria[j].op != CriteriaOp::NotEqual && !compared) {
        compared = j;
      }
    }
    // Position p is picked when every pair's range cell there matches (a
    // range shorter than its shape leaves its missing cells untested).
    // (Pair `known` has matched already.)
    const auto all_match = [&](size_t p, size_t known = SIZE_MAX) {
      for (size_t j = 0; j < pairs; ++j) {
        if (j == known) continue;
        const Array& range = range_holders[j].as_array();
        if (p < range.data.size() && !criteria[j].matches(range.data[p])) return false;
      }
      return true;
    };
    CriteriaTally t;
    size_t count = 0;
    const auto take = [&](size_t p) -> std::optional<CellError> {
      ++count;
      if (count_only || p >= values.data.size()) return std::nullopt;
      if (!pick(t, values.data[p])) return values.data[p].as_error();
      return std::nullopt;
    };
    if (pivot) {
      std::optional<NumberIndex>& index = indexes[*pivot];
      if (!index) index.emplace(range_holders[*pivot].as_array());
      index->candidates(criteria[*pivot].number, candidates);
      for (size_t p : candidates) {
        if (p >= cells || !all_match(p)) continue;
        if (auto failed = take(p)) return Value::error(*failed);
      }
    } else if (compared) {
      std::optional<NumberIndex>& index = number_indexes[*compared];
      if (!index) index.emplace(range_holders[*compared].as_array(), true);
      index->compared(criteria[*compared], range_holders[*compared].as_array(), picked);
      for (size_t word = 0; word < picked.size(); ++word) {
        for (uint64_t bits = picked[word]; bits != 0; bits &= bits - 1) {
          const size_t p = word * 64 + size_t(std::countr_zero(bits));
          if (p >= cells || !all_match(p, *compared)) continue;
          if (auto failed = take(p)) return Value::error(*failed);
        }
      }
    } else {
      for (size_t p = 0; p < cells; ++p) {
        if (!all_match(p)) continue;
        if (auto failed = take(p)) return Value::error(*failed);
      }
    }
    return kind == CriteriaTotal::Count ? finish_result(double(count)) : finish_result(t.total(kind));
  };

  return lift_each(shape, args, [&](Args call) -> Value {
    // Numbers and texts at the lifted positions key the results of repeated
    // sets of criteria.
    std::string key;
    for (size_t i : shape.positions) {
      const Value& v = call[i].value;
      if (v.is_number()) {
        const double d = v.as_number();
        key.push_back('n');
        key.append(reinterpret_cast<const char*>(&d), sizeof d);
      } else if (v.is_text()) {
        const std::string_view text = v.as_text();
        const size_t n = text.size();
        key.push_back('t');
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
        key.append(text);
      } else {
        return one(call);
      }
    }
    if (auto it = done.find(key); it != done.end()) return it->second;
    Value result = one(call);
    done.emplace(std::move(key), result);
    return result;
  });
}

}  // namespace

Value lifted_sumif(Args args, EvalContext& ctx) { return lifted_single_criterion(args, ctx, SingleKind::Sum); }
Value lifted_averageif(Args args, EvalContext& ctx) {
  return lifted_single_criterion(args, ctx, SingleKind::Average);
}
Value lifted_countif(Args args, EvalContext& ctx) { return lifted_single_criterion(args, ctx, SingleKind::Count); }
Value lifted_sumifs(Args args, EvalContext&) { return lifted_ifs(args, CriteriaTotal::Sum); }
Value lifted_averageifs(Args args, EvalContext&) { return lifted_ifs(args, CriteriaTotal::Average); }
Value lifted_maxifs(Args args, EvalContext&) { return lifted_ifs(args, CriteriaTotal::Max); }
Value lifted_minifs(Args args, EvalContext&) { return lifted_ifs(args, CriteriaTotal::Min); }
Value lifted_countifs(Args args, EvalContext&) { return lifted_ifs(args, CriteriaTotal::Count); }

Value fn_sumif(Args args, EvalContext&) {
  TAVIX_TRY(t, single_criterion_values(args));
  return finish_result(t.total(CriteriaTotal::Sum));
}

Value fn_averageif(Args args, EvalContext&) {
  TAVIX_TRY(t, single_criterion_values(args));
  return finish_result(t.total(CriteriaTotal::Average));
}

Value fn_sumifs(Args args, EvalContext&) { return ifs_call(args, CriteriaTotal::Sum); }
Value fn_averageifs(Args args, EvalContext&) { return ifs_call(args, CriteriaTotal::Average); }
Value fn_maxifs(Args args, EvalContext&) { return ifs_call(args, CriteriaTotal::Max); }
Value fn_minifs(Args args, EvalContext&) { return ifs_call(args, CriteriaTotal::Min); }

Value fn_countif(Args args, EvalContext&) {
  if (args.size() < 2) return Value::error(CellError::Value);
  const Value range_holder = value_as_array(args[0].value);
  TAVIX_TRY(criterion, parse_criterion(args[1].value));
  size_t count = 0;
  for (const Value& cell : range_holder.as_array().data) count += criterion.matches(cell);
  return finish_result(double(count));
}

Value fn_countifs(Args args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  const Value first_holder = value_as_array(args[0].value);
  const Array& first = first_holder.as_array();
  TAVIX_TRY(mask, ifs_mask(args, 0, first.rows, first.cols));
  size_t count = 0;
  for (uint8_t flag : mask) count += flag;
  return finish_result(double(count));
}

}  // namespace tavix::math
