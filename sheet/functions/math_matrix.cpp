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
#include <cstring>
#include <utility>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/elements.h"
#include "sheet/functions/detail/math_impl.h"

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

// C += A * B, C being a.rows x b.cols, row-major.
//
// Blocked and packed: a block of B (kDepth rows by kWidth columns) is
// copied into panels of kTile columns, kTile rows of A at a time into a
// strip, both contiguous in the order the kernel reads them; the kernel
// keeps a kTile x kTile tile of C in vector registers over the whole block
// depth. That replaces 0.9 s of a plain blocked loop over 1000 x 1000 with
// a fraction of it.
//
// Each C(i, j) still adds its terms for k = 0, 1, 2, ... in that order, as
// a separate product and sum (never a fused multiply-add), so the result
// is that of the plain loop to the last bit on every machine. Products with
// a zero factor are skipped where a whole tile row of A is zero, which
// keeps sparse products cheap; adding such a product (a signed zero, the
// elements being finite) would not change the sum anyway, which never
// becomes -0 starting from +0.
void multiply_into(const Matrix& a, const Matrix& b, std::vector<double>& c) {
  using V2 = double __attribute__((vector_size(16)));
  constexpr size_t kTile = 4;
  constexpr size_t kDepth = 256;
  constexpr size_t kWidth = 512;
  const size_t n = b.cols;
  std::vector<double> panels(kDepth * kWidth);  // [panel][k][kTile]
  std::vector<double> strip(kDepth * kTile);    // [k][kTile]
  for (size_t j0 = 0; j0 < n; j0 += kWidth) {
    const size_t j1 = std::min(n, j0 + kWidth);
    const size_t tiles_j = (j1 - j0 + kTile - 1) / kTile;
    for (size_t k0 = 0; k0 < a.cols; k0 += kDepth) {
      const size_t depth = std::min(a.cols, k0 + kDepth) - k0;
      // Columns past the edge are packed as zeros and never stored.
      for (size_t t = 0; t < tiles_j; ++t) {
        double* panel = panels.data() + t * depth * kTile;
        for (size_t k = 0; k < depth; ++k) {
          const double* brow = b.a.data() + (k0 + k) * n;
          for (size_t q = 0; q < kTile; ++q) {
            const size_t j = j0 + t * kTile + q;
            panel[k * kTile + q] = j < j1 ? brow[j] : 0.0;
          }
        }
      }
      for (size_t i0 = 0; i0 < a.rows; i0 += kTile) {
        const size_t rows = std::min(kTile, a.rows - i0);
        bool any = false;
        for (size_t k = 0; k < depth; ++k) {
          for (size_t r = 0; r < kTile; ++r) {
            const double f = r < rows ? a.at(i0 + r, k0 + k) : 0.0;
            strip[k * kTile + r] = f;
            any = any || f != 0;
          }
        }
        if (!any) continue;
        for (size_t t = 0; t < tiles_j; ++t) {
          const size_t col = j0 + t * kTile;
          const size_t cols = std::min(kTile, j1 - col);
          // The tile of C: acc[r][0] holds columns 0 and 1, acc[r][1]
          // columns 2 and 3 of row r.
          V2 acc[kTile][2];
          for (size_t r = 0; r < kTile; ++r) {
            double t4[kTile] = {};
            if (r < rows)
              for (size_t q = 0; q < cols; ++q) t4[q] = c[(i0 + r) * n + col + q];
            acc[r][0] = V2{t4[0], t4[1]};
            acc[r][1] = V2{t4[2], t4[3]};
          }
          const double* panel = panels.data() + t * depth * kTile;
          for (size_t k = 0; k < depth; ++k) {
            const double* f = strip.data() + k * kTile;
            if (f[0] == 0 && f[1] == 0 && f[2] == 0 && f[3] == 0) continue;
            V2 b01, b23;
            std::memcpy(&b01, panel + k * kTile, sizeof b01);
            std::memcpy(&b23, panel + k * kTile + 2, sizeof b23);
            for (size_t r = 0; r < kTile; ++r) {
              const V2 fr = V2{f[r], f[r]};
              const V2 p01 = b01 * fr;
              const V2 p23 = b23 * fr;
              acc[r][0] = acc[r][0] + p01;
              acc[r][1] = acc[r][1] + p23;
            }
          }
          for (size_t r = 0; r < rows; ++r) {
            const double t4[kTile] = {acc[r][0][0], acc[r][0][1], acc[r][1][0], acc[r][1][1]};
            for (size_t q = 0; q < cols; ++q) c[(i0 + r) * n + col + q] = t4[q];
          }
        }
      }
    }
  }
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
  multiply_into(a, b, c);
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
