// FILTER, SORT, SORTBY and UNIQUE: whole rows (or, transposed, whole
// columns) kept, reordered or deduplicated.
//
// The sorts compute every row's key list once into one flat list and sort a
// permutation of row positions with a stable sort, so a comparison never
// re-reads the grid and equal rows keep their input order in both
// directions.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/dynamic_grid.h"
#include "sheet/functions/detail/dynamic_impl.h"
#include "sheet/functions/detail/elements.h"
#include "sheet/functions/detail/ordering.h"

namespace tavix::dynamic {
namespace {

// The rows of the grid in the order of `order`, as one result.
Value rows_in_order(const Array& a, std::span<const size_t> order) {
  std::vector<Value> values;
  values.reserve(order.size() * a.cols);
  for (size_t r : order) {
    const std::span<const Value> row = grid_row(a, r);
    values.insert(values.end(), row.begin(), row.end());
  }
  return finish_result(array_result(order.size(), a.cols, std::move(values)));
}

// Row positions 0 .. n - 1 stably sorted by their key lists (`width` keys
// per row, row after row in `keys`).
std::vector<size_t> sorted_order(size_t n, std::span<const Value> keys, size_t width,
                                 std::span<const int64_t> directions) {
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    return key_row_less(keys.subspan(x * width, width), keys.subspan(y * width, width),
                        directions);
  });
  return order;
}

// The rows of `a` stably sorted by their key lists (`width` keys a row,
// `keys_of(r)` those of row r), turned back into columns when `by_columns`.
template <class KeysOf>
Value rows_sorted(const Array& a, size_t width, std::span<const int64_t> directions, bool by_columns,
                  KeysOf&& keys_of) {
  std::vector<Value> keys;
  keys.reserve(a.rows * width);
  for (size_t r = 0; r < a.rows; ++r) {
    std::vector<Value> row_keys = keys_of(r);
    for (Value& v : row_keys) keys.push_back(std::move(v));
  }
  const std::vector<size_t> order = sorted_order(a.rows, keys, width, directions);
  const Value out = rows_in_order(a, order);
  return by_columns ? transposed(out) : out;
}

// An include flag of FILTER: empty FALSE, text #VALUE! (even "TRUE"), an
// error itself, anything else by its truth.
FnResult<bool> include_flag(const Value& v) {
  if (v.is_empty()) return false;
  if (v.is_text()) return std::unexpected(CellError::Value);
  if (v.is_error()) return std::unexpected(v.as_error());
  return v.to_bool();
}

}  // namespace

// FILTER(array, include, [if_empty]): array, include, the shape test, the
// flags, then if_empty only when nothing is kept.
Value fn_filter(std::span<const FunctionArg> args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  TAVIX_TRY(grid, grid_of_value(args[0].value));
  if (args.size() < 2) return Value::error(CellError::Value);
  TAVIX_TRY(include, grid_of_value(args[1].value));
  const Array& a = grid.as_array();
  const Array& inc = include.as_array();
  bool by_rows;
  if (inc.cols == 1 && inc.rows == a.rows) {
    by_rows = true;
  } else if (inc.rows == 1 && inc.cols == a.cols) {
    by_rows = false;
  } else {
    return Value::error(CellError::Value);
  }
  // A plain bool array (not std::vector<bool>) so the mask can be a span.
  std::unique_ptr<bool[]> flags(new bool[inc.data.size()]);
  const std::span<const bool> mask(flags.get(), inc.data.size());
  size_t kept = 0;
  for (size_t i = 0; i < inc.data.size(); ++i) {
    TAVIX_TRY(f, include_flag(inc.data[i]));
    flags[i] = f;
    kept += f ? 1 : 0;
  }
  if (kept > 0 && a.rows > 0 && a.cols > 0) {
    std::vector<Value> values;
    if (by_rows) {
      values.reserve(kept * a.cols);
      for (size_t r = 0; r < a.rows; ++r) {
        if (!mask[r]) continue;
        const std::span<const Value> row = grid_row(a, r);
        values.insert(values.end(), row.begin(), row.end());
      }
      return finish_result(array_result(kept, a.cols, std::move(values)));
    }
    values.reserve(a.rows * kept);
    for (size_t r = 0; r < a.rows; ++r) {
      std::vector<Value> row = keep_masked_values(grid_row(a, r), mask);
      for (Value& v : row) values.push_back(std::move(v));
    }
    return finish_result(array_result(a.rows, kept, std::move(values)));
  }
  if (args.size() < 3 || is_omitted(args[2])) return Value::error(CellError::Calc);
  return args[2].value;
}

// SORT(array, [sort_index], [sort_order], [by_col]): array, by_col, the
// indexes, the directions, then the checks.
Value fn_sort(std::span<const FunctionArg> args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  TAVIX_TRY(grid0, grid_of_value(args[0].value));
  TAVIX_TRY(by_col, arg_bool_or(args, 3, false));
  const Value grid = by_col ? transposed(grid0) : grid0;
  const Array& a = grid.as_array();

  std::vector<int64_t> indexes{1};
  if (arg_given(args, 1)) {
    TAVIX_TRY(list, integer_list(args[1].value));
    indexes = std::move(list);
  }
  std::vector<int64_t> directions{1};
  if (arg_given(args, 2)) {
    TAVIX_TRY(list, integer_list(args[2].value));
    directions = std::move(list);
  }
  if (indexes.empty()) return Value::error(CellError::Value);
  for (int64_t i : indexes)
    if (i < 1 || uint64_t(i) > a.cols) return Value::error(CellError::Value);
  for (int64_t d : directions)
    if (d != 1 && d != -1) return Value::error(CellError::Value);
  if (directions.size() > 1 && directions.size() != indexes.size())
    return Value::error(CellError::Value);
  // A single direction applies to every key.
  if (directions.size() < indexes.size()) directions.resize(indexes.size(), directions.front());

  const std::vector<size_t> positions(indexes.begin(), indexes.end());
  return rows_sorted(a, positions.size(), directions, by_col,
                     [&](size_t r) { return elements_at_positions(positions, grid_row(a, r)); });
}

// SORTBY(array, by_array1, [sort_order1], ...): array, then each key array
// with its direction from left to right, then the shape test.
Value fn_sortby(std::span<const FunctionArg> args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  TAVIX_TRY(grid0, grid_of_value(args[0].value));
  if (args.size() == 1) return Value::error(CellError::Value);
  std::vector<Value> key_grids;
  std::vector<int64_t> directions;
  for (size_t k = 1; k < args.size(); k += 2) {
    TAVIX_TRY(key, grid_of_value(args[k].value));
    key_grids.push_back(std::move(key));
    int64_t dir = 1;
    if (arg_given(args, k + 1)) {
      TAVIX_TRY(x, arg_number(args, k + 1));
      const double t = std::trunc(x);
      if (t != 1 && t != -1) return Value::error(CellError::Value);
      dir = int64_t(t);
    }
    directions.push_back(dir);
  }

  const Array& a0 = grid0.as_array();
  const size_t R = a0.rows, C = a0.cols;
  const Array& first = key_grids.front().as_array();
  const size_t m = first.rows, n = first.cols;
  size_t want_rows, want_cols;
  bool by_columns;
  if (n == 1 && m == R) {
    want_rows = R, want_cols = 1, by_columns = false;
  } else if (n == 1 && m == 1 && R != 1 && C == 1) {
    want_rows = 1, want_cols = 1, by_columns = true;
  } else if (n != 1 && m == 1 && n == C) {
    want_rows = 1, want_cols = C, by_columns = true;
  } else {
    return Value::error(CellError::Value);
  }
  for (const Value& g : key_grids) {
    const Array& k = g.as_array();
    if (k.rows != want_rows || k.cols != want_cols) return Value::error(CellError::Value);
  }

  const Value grid = by_columns ? transposed(grid0) : grid0;
  const Array& a = grid.as_array();
  std::vector<std::span<const Value>> lists;
  lists.reserve(key_grids.size());
  for (const Value& g : key_grids) lists.push_back(g.as_array().data);
  return rows_sorted(a, lists.size(), directions, by_columns, [&](size_t p) { return nth_of_each_list(lists, p); });
}

// UNIQUE(array, [by_col], [exactly_once]): array, by_col, exactly_once.
Value fn_unique(std::span<const FunctionArg> args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  TAVIX_TRY(grid0, grid_of_value(args[0].value));
  TAVIX_TRY(by_col, arg_bool_or(args, 1, false));
  TAVIX_TRY(exactly_once, arg_bool_or(args, 2, false));
  const Value grid = by_col ? transposed(grid0) : grid0;
  const Array& a = grid.as_array();

  KeyGroups groups;
  std::vector<size_t> group_of(a.rows);
  std::vector<size_t> counts;
  for (size_t r = 0; r < a.rows; ++r) {
    const KeyGroups::Found f = groups.add(grid_row(a, r));
    if (f.is_new) counts.push_back(0);
    ++counts[f.group];
    group_of[r] = f.group;
  }
  std::vector<bool> written(counts.size(), false);
  std::vector<size_t> kept;
  for (size_t r = 0; r < a.rows; ++r) {
    const size_t g = group_of[r];
    if (exactly_once && counts[g] > 1) continue;
    if (written[g]) continue;
    written[g] = true;
    kept.push_back(r);
  }
  if (kept.empty() || a.cols == 0) return Value::error(CellError::Calc);
  const Value out = rows_in_order(a, kept);
  return by_col ? transposed(out) : out;
}

}  // namespace tavix::dynamic
