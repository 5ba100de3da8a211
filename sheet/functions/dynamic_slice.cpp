// TOROW, TOCOL, WRAPROWS, WRAPCOLS, TAKE, DROP, CHOOSEROWS and CHOOSECOLS:
// one array reshaped or cut. Each pair shares one routine; the column
// variants work on the transposed grid and transpose their result back.
#include <algorithm>
#include <cmath>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/dynamic_grid.h"
#include "sheet/functions/detail/dynamic_impl.h"

namespace tavix::dynamic {
namespace {

// TOROW and TOCOL: array, ignore (0 to 3: bit 1 drops empty values, bit 2
// errors), scan_by_column.
Value grid_to_vector(std::span<const FunctionArg> args, bool as_row) {
  if (args.empty()) return Value::error(CellError::Value);
  TAVIX_TRY(grid0, grid_of_value(args[0].value));
  int ignore = 0;
  if (arg_given(args, 1)) {
    TAVIX_TRY(x, arg_number(args, 1));
    const double t = std::trunc(x);
    if (!(t >= 0 && t <= 3)) return Value::error(CellError::Value);
    ignore = int(t);
  }
  TAVIX_TRY(by_column, arg_bool_or(args, 2, false));
  const Value grid = by_column ? transposed(grid0) : grid0;
  std::vector<Value> values = grid.as_array().data;
  // Filtered in place.
  std::erase_if(values, [&](const Value& v) {
    return ((ignore & 1) && v.is_empty()) || ((ignore & 2) && v.is_error());
  });
  if (values.empty()) return Value::error(CellError::Calc);
  const size_t n = values.size();
  return finish_result(as_row ? array_result(1, n, std::move(values))
                              : array_result(n, 1, std::move(values)));
}

// WRAPROWS and WRAPCOLS: a row or column cut into lines of wrap_count values,
// the last line padded.
Value wrap_vector(std::span<const FunctionArg> args, bool wrap_columns) {
  if (args.empty()) return Value::error(CellError::Value);
  TAVIX_TRY(grid, grid_of_value(args[0].value));
  const Array& a = grid.as_array();
  if (a.rows > 1 && a.cols > 1) return Value::error(CellError::Value);
  TAVIX_TRY(x, arg_number(args, 1));
  const double wrap = std::trunc(x);
  if (!std::isfinite(wrap) || wrap < 1) return Value::error(CellError::Num);
  const Value pad = arg_given(args, 2) ? args[2].value : Value::error(CellError::NA);
  // A row and a column both list their values in row-major order.
  const std::vector<Value>& values = a.data;
  const size_t n = values.size();
  std::vector<Row> lines;
  if (n > 0) {
    // A wrap_count longer than the vector gives one unpadded line.
    const size_t w = wrap >= double(n) ? n : size_t(wrap);
    lines.reserve((n + w - 1) / w);
    for (size_t j = 0; j < n; j += w) {
      Row line(values.begin() + j, values.begin() + std::min(n, j + w));
      line.resize(w, pad);
      lines.push_back(std::move(line));
    }
  }
  const Value out = rows_to_array(std::move(lines), Value());
  return wrap_columns ? transposed(out) : out;
}

struct Span {
  size_t start = 0;
  size_t end = 0;
};

// The kept rows (or columns) of TAKE and DROP out of `count`.
FnResult<Span> kept_span(std::span<const FunctionArg> args, size_t i, size_t count, bool take) {
  if (!arg_given(args, i)) return Span{0, count};
  TAVIX_TRY(x, arg_number(args, i));
  if (!std::isfinite(x) || std::fabs(x) > kMaxDynamicInteger)
    return std::unexpected(CellError::Num);
  const double k = std::trunc(x);
  const size_t m = size_t(std::min(std::fabs(k), double(count)));
  Span s;
  if (take) {
    if (k == 0) return std::unexpected(CellError::Calc);
    s = k > 0 ? Span{0, m} : Span{count - m, count};
  } else {
    s = k >= 0 ? Span{m, count} : Span{0, count - m};
  }
  if (s.start >= s.end) return std::unexpected(CellError::Calc);
  return s;
}

Value take_or_drop(std::span<const FunctionArg> args, bool take) {
  if (args.empty()) return Value::error(CellError::Value);
  TAVIX_TRY(grid, grid_of_value(args[0].value));
  const Array& a = grid.as_array();
  TAVIX_TRY(rows, kept_span(args, 1, a.rows, take));
  TAVIX_TRY(cols, kept_span(args, 2, a.cols, take));
  return rows_to_array(array_block_rows(a, rows.start, rows.end, cols.start, cols.end), Value());
}

// CHOOSEROWS and CHOOSECOLS: rows picked by position (negative from the
// end), the size checked after every pick.
Value choose_lines(std::span<const FunctionArg> args, bool columns) {
  if (args.empty()) return Value::error(CellError::Value);
  TAVIX_TRY(grid0, grid_of_value(args[0].value));
  const Value grid = columns ? transposed(grid0) : grid0;
  const Array& a = grid.as_array();
  const int64_t R = int64_t(a.rows);
  const size_t W = a.cols;
  std::vector<Row> chosen;
  for (size_t i = 1; i < args.size(); ++i) {
    TAVIX_TRY(positions, integer_list(args[i].value));
    for (int64_t p : positions) {
      int64_t row;
      if (p >= 1 && p <= R) {
        row = p - 1;
      } else if (p <= -1 && p >= -R) {
        row = R + p;
      } else {
        return Value::error(CellError::Value);
      }
      if (W != 0 && chosen.size() + 1 > kMaxResultCells / W) return Value::error(CellError::Num);
      const std::span<const Value> r = grid_row(a, size_t(row));
      chosen.emplace_back(r.begin(), r.end());
    }
  }
  const Value out = rows_to_array(std::move(chosen), Value());
  return columns ? transposed(out) : out;
}

}  // namespace

Value fn_torow(std::span<const FunctionArg> args, EvalContext&) {
  return grid_to_vector(args, true);
}
Value fn_tocol(std::span<const FunctionArg> args, EvalContext&) {
  return grid_to_vector(args, false);
}
Value fn_wraprows(std::span<const FunctionArg> args, EvalContext&) {
  return wrap_vector(args, false);
}
Value fn_wrapcols(std::span<const FunctionArg> args, EvalContext&) {
  return wrap_vector(args, true);
}
Value fn_take(std::span<const FunctionArg> args, EvalContext&) { return take_or_drop(args, true); }
Value fn_drop(std::span<const FunctionArg> args, EvalContext&) { return take_or_drop(args, false); }
Value fn_chooserows(std::span<const FunctionArg> args, EvalContext&) {
  return choose_lines(args, false);
}
Value fn_choosecols(std::span<const FunctionArg> args, EvalContext&) {
  return choose_lines(args, true);
}

}  // namespace tavix::dynamic
