// Matrix functions: MMULT, MDETERM, MINVERSE and MUNIT.
//
// Operands are copied once into row-major vectors of doubles; element (i, j)
// sits at i * cols + j. The work of one call is bounded: MMULT by 2e9
// multiply-adds, MDETERM and MINVERSE by 2000 rows, MUNIT by the 10,000,000
// cells of an array result.
#include <algorithm>
#include <cmath>
#include <span>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "sheet/functions/args.h"
#include "sheet/functions/elements.h"
#include "sheet/functions/math_impl.h"

namespace tavix::math {

namespace {

constexpr size_t kMaxSquareRows = 2000;
constexpr uint64_t kMaxMultiplyAdds = 2'000'000'000;
constexpr double kMaxUnitSize = 3163;  // 3162^2 is the last square below 10,000,000 cells

struct Matrix {
  size_t rows = 0;
  size_t cols = 0;
  std::vector<double> a;

  double& at(size_t i, size_t j) noexcept { return a[i * cols + j]; }
  double at(size_t i, size_t j) const noexcept { return a[i * cols + j]; }
};

// A single value is a 1 x 1 matrix. The first element that is not a number
// ends the conversion: an error with itself, anything else (an empty cell
// inside the range included) with #VALUE!.
FnResult<Matrix> matrix_from_value(const Value& v) {
  const Value holder = value_as_array(v);
  const Array& arr = holder.as_array();
  Matrix m{arr.rows, arr.cols, {}};
  m.a.reserve(arr.data.size());
  for (const Value& e : arr.data) {
    if (e.is_error()) return std::unexpected(e.as_error());
    if (!e.is_number()) return std::unexpected(CellError::Value);
    m.a.push_back(e.as_number());
  }
  return m;
}

FnResult<Matrix> matrix_arg(Args args, size_t i) {
  if (i >= args.size()) return std::unexpected(CellError::Value);
  return matrix_from_value(args[i].value);
}

// NaN and infinite elements become #NUM! elements; the array itself is
// refused above 10,000,000 cells.
Value matrix_to_array(size_t rows, size_t cols, const std::vector<double>& numbers) {
  return finish_result(array_result(rows, cols, numbers_to_values(numbers)));
}

// Row p among i..n-1 with the largest |A(p, i)|; the first on ties.
size_t pivot_row(const Matrix& m, size_t i) noexcept {
  size_t p = i;
  double best = std::fabs(m.at(i, i));
  for (size_t r = i + 1; r < m.rows; ++r) {
    const double v = std::fabs(m.at(r, i));
    if (v > best) {
      best = v;
      p = r;
    }
  }
  return p;
}

void swap_rows(Matrix& m, size_t i, size_t p) noexcept {
  for (size_t j = 0; j < m.cols; ++j) std::swap(m.at(i, j), m.at(p, j));
}

FnResult<Matrix> square_arg(Args args) {
  TAVIX_TRY(m, matrix_arg(args, 0));
  if (m.rows != m.cols) return std::unexpected(CellError::Value);
  if (m.rows > kMaxSquareRows) return std::unexpected(CellError::Num);
  return m;
}

}  // namespace

Value fn_mmult(Args args, EvalContext&) {
  TAVIX_TRY(a, matrix_arg(args, 0));
  TAVIX_TRY(b, matrix_arg(args, 1));
  if (a.cols != b.rows) return Value::error(CellError::Value);
  uint64_t cells = 0;
  uint64_t work = 0;
  if (__builtin_mul_overflow(uint64_t(a.rows), uint64_t(b.cols), &cells) ||
      cells > kMaxResultCells || __builtin_mul_overflow(cells, uint64_t(a.cols), &work) ||
      work > kMaxMultiplyAdds) {
    return Value::error(CellError::Num);
  }
  std::vector<double> c(cells, 0.0);
  // Blocked: a block of B's rows and columns (kBlockRows x kBlockCols, a
  // quarter of a megabyte) stays in the cache while every row of A goes
  // over it, instead of all of B streaming from memory once per row of A.
  // Each C(i, j) still adds its terms for k = 0, 1, 2, ... in that order,
  // so the result is that of the plain loop to the last bit.
  constexpr size_t kBlockRows = 128;
  constexpr size_t kBlockCols = 256;
  for (size_t j0 = 0; j0 < b.cols; j0 += kBlockCols) {
    const size_t j1 = std::min(b.cols, j0 + kBlockCols);
    for (size_t k0 = 0; k0 < a.cols; k0 += kBlockRows) {
      const size_t k1 = std::min(a.cols, k0 + kBlockRows);
      for (size_t i = 0; i < a.rows; ++i) {
        double* row = c.data() + i * b.cols;
        for (size_t k = k0; k < k1; ++k) {
          const double f = a.at(i, k);
          // Skipping zeros makes products of sparse matrices cheap.
          if (f == 0) continue;
          const double* brow = b.a.data() + k * b.cols;
          for (size_t j = j0; j < j1; ++j) {
            // A separate product and sum, never a fused multiply-add, so
            // the result is the same on every machine.
            const double p = brow[j] * f;
            row[j] = row[j] + p;
          }
        }
      }
    }
  }
  return matrix_to_array(a.rows, b.cols, c);
}

Value fn_mdeterm(Args args, EvalContext&) {
  TAVIX_TRY(m, square_arg(args));
  const size_t n = m.rows;
  double det = 1;
  for (size_t i = 0; i < n; ++i) {
    const size_t p = pivot_row(m, i);
    if (m.at(p, i) == 0) {
      det = 0;
      break;
    }
    if (p != i) {
      swap_rows(m, i, p);
      det = -det;
    }
    const double pivot = m.at(i, i);
    for (size_t k = i + 1; k < n; ++k) {
      const double f = m.at(k, i) / pivot;
      if (f == 0) continue;
      for (size_t j = i; j < n; ++j) m.at(k, j) -= f * m.at(i, j);
    }
    det *= pivot;
  }
  // The elimination leaves noise in the last digits: {1,2,3;4,5,6;7,8,10}
  // gives -2.9999999999999982 for -3.
  if (std::fabs(det) > 1e-300) det = r15(det);
  return finish_result(det);
}

Value fn_minverse(Args args, EvalContext&) {
  TAVIX_TRY(m, square_arg(args));
  const size_t n = m.rows;
  Matrix x{n, n, std::vector<double>(n * n, 0.0)};
  for (size_t i = 0; i < n; ++i) x.at(i, i) = 1;
  double largest = 0;
  for (double v : m.a) largest = std::fmax(largest, std::fabs(v));
  const double tolerance = std::fmax(largest, 1e-300) * 1e-15;
  for (size_t i = 0; i < n; ++i) {
    const size_t p = pivot_row(m, i);
    // A pivot this small against the matrix's scale means the columns are
    // dependent up to rounding: no inverse.
    if (!(std::fabs(m.at(p, i)) > tolerance)) return Value::error(CellError::Num);
    if (p != i) {
      swap_rows(m, i, p);
      swap_rows(x, i, p);
    }
    const double pivot = m.at(i, i);
    for (size_t j = 0; j < n; ++j) {
      m.at(i, j) /= pivot;
      x.at(i, j) /= pivot;
    }
    for (size_t l = 0; l < n; ++l) {
      if (l == i) continue;
      const double f = m.at(l, i);
      if (f == 0) continue;
      for (size_t j = 0; j < n; ++j) {
        m.at(l, j) -= f * m.at(i, j);
        x.at(l, j) -= f * x.at(i, j);
      }
    }
  }
  for (double& v : x.a) {
    if (std::fabs(v) < 1e-15) v = 0;
  }
  return matrix_to_array(n, n, x.a);
}

namespace {

// The size MUNIT is asked for, or the error it gives.
FnResult<size_t> unit_size(Args args) {
  TAVIX_TRY(d, arg_number(args, 0));
  const double size = std::trunc(d);
  if (!(size >= 1)) return std::unexpected(CellError::Value);
  if (size >= kMaxUnitSize) return std::unexpected(CellError::Num);
  return size_t(size);
}

}  // namespace

Value lifted_munit(Args args, EvalContext&) {
  if (args.empty() || !args[0].value.is_array()) return Value::error(CellError::Value);
  const Array& sizes = args[0].value.as_array();
  const size_t n = sizes.rows * sizes.cols;
  std::vector<Value> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // As the dispatcher lifts: past a short element list #N/A, a nested
    // array its first element. Lifting keeps only the top-left element of
    // each identity matrix, which is 1: no matrix is built.
    const FunctionArg one{i >= sizes.data.size() ? Value::error(CellError::NA)
                          : sizes.data[i].is_array() ? sizes.data[i].scalar_copy()
                                                     : sizes.data[i],
                          false};
    const FnResult<size_t> size = unit_size(std::span(&one, 1));
    out.push_back(size ? Value::number(1) : Value::error(size.error()));
  }
  if (n == 1) return std::move(out.front());
  return finish_result(array_result(sizes.rows, sizes.cols, std::move(out)));
}

Value fn_munit(Args args, EvalContext&) {
  TAVIX_TRY(n, unit_size(args));
  std::vector<Value> values(n * n, Value::number(0));
  for (size_t i = 0; i < n; ++i) values[i * n + i] = Value::number(1);
  return finish_result(array_result(n, n, std::move(values)));
}

}  // namespace tavix::math
