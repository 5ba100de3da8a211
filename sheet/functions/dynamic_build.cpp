// SEQUENCE, RANDARRAY, VSTACK, HSTACK and EXPAND: arrays made anew.
//
// Every size is checked before anything is allocated: generated arrays
// against the sheet's dimensions and the 10,000,000-cell cap, stacks by a
// running total argument by argument, so an oversized call stops without
// copying the remaining arguments.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/dynamic_grid.h"
#include "sheet/functions/detail/dynamic_impl.h"

namespace tavix::dynamic {
namespace {

struct Dimensions {
  size_t rows = 1;
  size_t cols = 1;
};

// Rows from argument 0 and columns from argument 1, each 1 unless given; a
// blank cell given by reference reads as 0.
FnResult<Dimensions> array_dimensions(std::span<const FunctionArg> args) {
  TAVIX_TRY(rows_in, given_number_or(args, 0, 1));
  TAVIX_TRY(cols_in, given_number_or(args, 1, 1));
  const double rows = std::trunc(rows_in), cols = std::trunc(cols_in);
  if (!std::isfinite(rows) || rows < 0) return std::unexpected(CellError::Value);
  if (!std::isfinite(cols) || cols < 0) return std::unexpected(CellError::Value);
  if (rows == 0 || cols == 0) return std::unexpected(CellError::Calc);
  if (rows > double(kMaxGeneratedRows) || cols > double(kMaxGeneratedCols) ||
      rows * cols > double(kMaxResultCells))
    return std::unexpected(CellError::Num);
  return Dimensions{size_t(rows), size_t(cols)};
}

// A generated cell: #NUM! where not finite, -0 as 0.
Value generated_cell(double x) { return finish_result(x); }

}  // namespace

// SEQUENCE(rows, [columns], [start], [step]).
Value fn_sequence(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(dim, array_dimensions(args));
  TAVIX_TRY(start, given_number_or(args, 2, 1));
  TAVIX_TRY(step, given_number_or(args, 3, 1));
  const size_t n = dim.rows * dim.cols;
  std::vector<Value> cells;
  cells.reserve(n);
  for (size_t i = 0; i < n; ++i) cells.push_back(generated_cell(double(i) * step + start));
  return finish_result(array_result(dim.rows, dim.cols, std::move(cells)));
}

// RANDARRAY([rows], [columns], [min], [max], [whole_number]): one draw of
// the evaluation's generator per cell, in row-major order.
Value fn_randarray(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(dim, array_dimensions(args));
  TAVIX_TRY(lo, given_number_or(args, 2, 0));
  TAVIX_TRY(hi, given_number_or(args, 3, 1));
  TAVIX_TRY(whole, given_bool_or(args, 4, false));
  // Written so that NaN bounds fail too.
  if (!(lo <= hi)) return Value::error(CellError::Value);
  const size_t n = dim.rows * dim.cols;
  std::vector<Value> cells;
  cells.reserve(n);
  if (whole) {
    const double first = std::ceil(lo), last = std::floor(hi);
    if (first > last) return Value::error(CellError::Value);
    for (size_t i = 0; i < n; ++i) {
      const double u = ctx.random();
      const double v = std::floor(u * (last - first + 1)) + first;
      cells.push_back(generated_cell(std::min(v, last)));
    }
  } else {
    for (size_t i = 0; i < n; ++i) cells.push_back(generated_cell(ctx.random() * (hi - lo) + lo));
  }
  return finish_result(array_result(dim.rows, dim.cols, std::move(cells)));
}

// VSTACK(array1, [array2], ...): the arguments' rows one below the other,
// narrower rows padded with #N/A.
Value fn_vstack(std::span<const FunctionArg> args, EvalContext&) {
  std::vector<Row> rows;
  uint64_t total = 0;
  for (const FunctionArg& arg : args) {
    TAVIX_TRY(grid, grid_of_value(arg.value));
    const Array& a = grid.as_array();
    total += a.data.size();
    if (total > kMaxResultCells) return Value::error(CellError::Num);
    std::vector<Row> own = array_rows(a, 0, a.rows);
    rows.insert(rows.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  }
  return rows_to_array(std::move(rows), Value::error(CellError::NA));
}

// HSTACK(array1, [array2], ...): the arguments side by side, shorter ones
// padded below with #N/A.
Value fn_hstack(std::span<const FunctionArg> args, EvalContext&) {
  std::vector<Value> grids;
  uint64_t total = 0;
  size_t height = 0, width = 0;
  for (const FunctionArg& arg : args) {
    TAVIX_TRY(grid, grid_of_value(arg.value));
    const Array& a = grid.as_array();
    total += a.data.size();
    if (total > kMaxResultCells) return Value::error(CellError::Num);
    height = std::max(height, a.rows);
    width += a.cols;
    grids.push_back(std::move(grid));
  }
  if (height != 0 && width > kMaxResultCells / height) return Value::error(CellError::Num);
  const Value na = Value::error(CellError::NA);
  std::vector<Value> cells;
  cells.reserve(height * width);
  for (size_t r = 0; r < height; ++r) {
    for (const Value& g : grids) {
      const Array& a = g.as_array();
      if (r < a.rows) {
        const std::span<const Value> row = grid_row(a, r);
        cells.insert(cells.end(), row.begin(), row.end());
      } else {
        cells.insert(cells.end(), a.cols, na);
      }
    }
  }
  return finish_result(array_result(height, width, std::move(cells)));
}

// EXPAND(array, rows, [columns], [pad_with]): array, rows, columns, the size
// checks, then the pad.
Value fn_expand(std::span<const FunctionArg> args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  TAVIX_TRY(grid, grid_of_value(args[0].value));
  const Array& a = grid.as_array();
  auto target = [&](size_t i, size_t fallback) -> FnResult<double> {
    if (!arg_given(args, i)) return double(fallback);
    TAVIX_TRY(x, arg_number(args, i));
    if (!std::isfinite(x) || std::fabs(x) > kMaxDynamicInteger)
      return std::unexpected(CellError::Num);
    return std::trunc(x);
  };
  TAVIX_TRY(rows, target(1, a.rows));
  TAVIX_TRY(cols, target(2, a.cols));
  if (cols < double(a.cols) || rows < double(a.rows)) return Value::error(CellError::Value);
  if (rows > double(kMaxGeneratedRows) || cols > double(kMaxGeneratedCols) ||
      rows * cols > double(kMaxResultCells))
    return Value::error(CellError::Num);
  const Value pad = arg_given(args, 3) ? args[3].value : Value::error(CellError::NA);
  const size_t R = size_t(rows), C = size_t(cols);
  std::vector<Value> cells;
  cells.reserve(R * C);
  for (size_t r = 0; r < R; ++r)
    for (size_t c = 0; c < C; ++c)
      cells.push_back(r < a.rows && c < a.cols ? a.data[r * a.cols + c] : pad);
  return finish_result(array_result(R, C, std::move(cells)));
}

}  // namespace tavix::dynamic
