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
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sheet/functions/args.h"
#include "sheet/functions/criteria.h"
#include "sheet/functions/math_impl.h"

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

}  // namespace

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
