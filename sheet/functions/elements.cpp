#include "sheet/functions/detail/elements.h"

#include <algorithm>
#include <cmath>

namespace tavix {

std::expected<std::vector<uint64_t>, CellError> whole_numbers_of(
    std::span<const double> numbers) {
  std::vector<uint64_t> out;
  out.reserve(numbers.size());
  for (double x : numbers) {
    const double t = std::trunc(x);
    // Written so that NaN fails too: every comparison with NaN is false.
    if (!(t >= 0.0 && t < kWholeNumberLimit)) return std::unexpected(CellError::Num);
    out.push_back(static_cast<uint64_t>(t));
  }
  return out;
}

std::vector<Value> finite_numbers_as_values(std::span<const double> numbers) {
  std::vector<Value> out;
  out.reserve(numbers.size());
  for (double x : numbers) {
    out.push_back(std::isfinite(x) ? Value::number(x) : Value::error(CellError::Num));
  }
  return out;
}

std::vector<ArrayOperand> sumproduct_operands(std::span<const FunctionArg> args) {
  std::vector<ArrayOperand> out;
  out.reserve(args.size());
  for (const FunctionArg& a : args) {
    if (a.value.is_array()) {
      out.push_back({a.value, false});
    } else {
      // A one-cell range is a range: its text counts 0 as a larger range's.
      out.push_back({Value::from_array(Array::single(a.value)), !a.from_reference});
    }
  }
  return out;
}

std::vector<double> field_numbers_of_records(std::span<const size_t> records,
                                             const Array& table, size_t column) {
  std::vector<double> out;
  // A hand-built array may hold fewer values than rows x cols claims, so
  // the element list bounds the rows too (without forming j * cols, which
  // could wrap for a row index taken from elsewhere).
  if (column >= table.cols || column >= table.data.size()) return out;
  const size_t last_row = (table.data.size() - 1 - column) / table.cols;
  for (size_t j : records) {
    if (j >= table.rows || j > last_row) continue;
    const Value& cell = table.data[j * table.cols + column];
    if (cell.is_number()) out.push_back(cell.as_number());
  }
  return out;
}

std::vector<Value> nth_of_each_list(std::span<const std::span<const Value>> lists, size_t i) {
  std::vector<Value> out;
  out.reserve(lists.size());
  for (std::span<const Value> list : lists) out.push_back(i < list.size() ? list[i] : Value());
  return out;
}

std::vector<Value> elements_at_positions(std::span<const size_t> positions,
                                         std::span<const Value> values) {
  std::vector<Value> out;
  out.reserve(positions.size());
  for (size_t p : positions) out.push_back(p >= 1 && p <= values.size() ? values[p - 1] : Value());
  return out;
}

std::vector<Value> keep_masked_values(std::span<const Value> values,
                                      std::span<const bool> flags) {
  std::vector<Value> out;
  const size_t n = std::min(values.size(), flags.size());
  for (size_t i = 0; i < n; ++i)
    if (flags[i]) out.push_back(values[i]);
  return out;
}

}  // namespace tavix
