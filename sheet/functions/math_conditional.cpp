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
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sheet/core/input.h"

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/criteria.h"
#include "sheet/functions/detail/math_impl.h"

namespace tavix::math {

namespace {

struct Tally {
  double sum = 0;
  size_t count = 0;
  double min = 0;
  double max = 0;

  void add(double x) noexcept {
    sum += x;
    if (count == 0 || x < min) min = x;
    if (count == 0 || x > max) max = x;
    ++count;
  }
};

// A value cell of a matching position: a number is picked, an error ends the
// call, text, booleans and empty cells are skipped.
// Gives false when the cell is an error.
inline bool pick(Tally& t, const Value& cell) noexcept {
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
FnResult<Tally> single_criterion_values(Args args) {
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
  Tally t;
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
FnResult<Tally> ifs_values(Args args) {
  if (args.empty()) return std::unexpected(CellError::Value);
  const Value values_holder = value_as_array(args[0].value);
  const Array& values = values_holder.as_array();
  TAVIX_TRY(mask, ifs_mask(args, 1, values.rows, values.cols));
  Tally t;
  const size_t n = std::min(mask.size(), values.data.size());
  for (size_t p = 0; p < n; ++p) {
    if (!mask[p]) continue;
    if (!pick(t, values.data[p])) return std::unexpected(values.data[p].as_error());
  }
  return t;
}

Value average_of(const Tally& t) {
  if (t.count == 0) return Value::error(CellError::Div0);
  return finish_result(t.sum / double(t.count));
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

// The number a cell offers an "= number" criterion: a number; a text that
// reads as one; a nested array by its first element.
std::optional<double> numeric_reading(const Value& cell) {
  const Value* v = &cell;
  if (v->is_array()) {
    const Array& a = v->as_array();
    if (a.data.empty()) return std::nullopt;
    v = &a.data.front();
  }
  if (v->is_number()) return v->as_number();
  if (!v->is_text()) return std::nullopt;
  const std::string_view t = v->as_text();
  // Every form the typed-number reader accepts holds an ASCII digit.
  if (std::none_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return std::nullopt;
  return parse_number_text(t);
}

class NumberIndex {
public:
  explicit NumberIndex(const Array& range) {
    for (size_t p = 0; p < range.data.size(); ++p) {
      const std::optional<double> n = numeric_reading(range.data[p]);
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
    Tally t;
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
      case SingleKind::Sum: return finish_result(t.sum);
      case SingleKind::Average: return average_of(t);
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

}  // namespace

Value lifted_sumif(Args args, EvalContext& ctx) { return lifted_single_criterion(args, ctx, SingleKind::Sum); }
Value lifted_averageif(Args args, EvalContext& ctx) {
  return lifted_single_criterion(args, ctx, SingleKind::Average);
}
Value lifted_countif(Args args, EvalContext& ctx) { return lifted_single_criterion(args, ctx, SingleKind::Count); }

Value fn_sumif(Args args, EvalContext&) {
  TAVIX_TRY(t, single_criterion_values(args));
  return finish_result(t.sum);
}

Value fn_averageif(Args args, EvalContext&) {
  TAVIX_TRY(t, single_criterion_values(args));
  return average_of(t);
}

Value fn_sumifs(Args args, EvalContext&) {
  TAVIX_TRY(t, ifs_values(args));
  return finish_result(t.sum);
}

Value fn_averageifs(Args args, EvalContext&) {
  TAVIX_TRY(t, ifs_values(args));
  return average_of(t);
}

Value fn_maxifs(Args args, EvalContext&) {
  TAVIX_TRY(t, ifs_values(args));
  return finish_result(t.count == 0 ? 0.0 : t.max);
}

Value fn_minifs(Args args, EvalContext&) {
  TAVIX_TRY(t, ifs_values(args));
  return finish_result(t.count == 0 ? 0.0 : t.min);
}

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
