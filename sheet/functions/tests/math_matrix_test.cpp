// Matrix product, determinant, inverse and identity: shapes, element errors,
// singular matrices, size limits and the 15-digit clean-up of determinants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// A referenced n x m block of zeros.
Lit zeros(size_t rows, size_t cols) {
  std::vector<Value> values(rows * cols, Value::number(0));
  return Lit(Value::from_array(*Array::from_rows(rows, cols, std::move(values))), true);
}

TEST(MathMatrix, Product) {
  run_cases({
      {"MMULT", {arr({{1, 2}, {3, 4}}), arr({{5}, {6}})}, arr({{17}, {39}})},
      {"MMULT", {arr({{1, 2}}), arr({{1, 2}})}, VAL},
      {"MMULT", {arr({{1, "a"}}), arr({{1}, {2}})}, VAL},
      {"MMULT", {range({{1, NA}}), arr({{1}, {2}})}, NA},
      {"MMULT", {range({{1, blank()}}), arr({{1}, {2}})}, VAL},
      {"MMULT", {2, 3}, arr({{6}})},  // a 1 x 1 array, not lifted
      {"MMULT", {arr({{0, 2}}), arr({{1, 2}, {3, 4}})}, arr({{6, 8}})},
      {"MMULT", {arr({{1e300}}), arr({{1e300}})}, arr({{NUM}})},
  });
  // 3162 x 201 times 201 x 3162 fits the cell limit but would take
  // 2,009,647,044 multiply-adds.
  expect_same(call("MMULT", {zeros(3162, 201), zeros(201, 3162)}), NUM);
  expect_same(call("MMULT", {zeros(3163, 1), zeros(1, 3163)}), NUM);  // 10,004,569 cells
}

TEST(MathMatrix, Determinant) {
  run_cases({
      {"MDETERM", {arr({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}})}, -3},  // exactly
      {"MDETERM", {arr({{1, 2}, {2, 4}})}, 0},
      {"MDETERM", {arr({{1, 2, 3}})}, VAL},
      {"MDETERM", {5}, 5},
      {"MDETERM", {arr({{0, 1}, {1, 0}})}, -1},  // a row exchange flips the sign
      {"MDETERM", {arr({{2, 0}, {0, 3}})}, 6},
      {"MDETERM", {range({{1, "x"}, {NA, 1}})}, VAL},
      {"MDETERM", {arr({{1e200, 0}, {0, 1e200}})}, NUM},
  });
  expect_same(call("MDETERM", {zeros(2001, 2001)}), NUM);
}

TEST(MathMatrix, Inverse) {
  run_cases({
      {"MINVERSE", {arr({{4, 7}, {2, 6}})}, arr({{0.6, -0.7}, {-0.2, 0.4}}), 1e-14},
      {"MINVERSE", {arr({{1, 2}, {2, 4}})}, NUM},
      {"MINVERSE", {arr({{2, 0}, {0, 4}})}, arr({{0.5, 0}, {0, 0.25}})},
      {"MINVERSE", {arr({{0, 1}, {1, 0}})}, arr({{0, 1}, {1, 0}})},
      {"MINVERSE", {arr({{-2, 0}, {0, -4}})}, arr({{-0.5, 0}, {0, -0.25}})},
      {"MINVERSE", {arr({{1, 2, 3}})}, VAL},
      {"MINVERSE", {4}, arr({{0.25}})},
      {"MINVERSE", {0}, NUM},
  });
}

TEST(MathMatrix, Identity) {
  run_cases({
      {"MUNIT", {3}, arr({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})},
      {"MUNIT", {2.9}, arr({{1, 0}, {0, 1}})},
      {"MUNIT", {1}, arr({{1}})},
      {"MUNIT", {0}, VAL},
      {"MUNIT", {3163}, NUM},
      {"MUNIT", {"x"}, VAL},
      // Lifted over sizes, each keeps only its top-left 1 (no
      // matrix is built for it); a short element list gives #N/A.
      {"MUNIT", {arr({{1, 2.9, 3162}, {3163, 0, "x"}})}, arr({{1, 1, 1}, {NUM, VAL, VAL}})},
  });
}

// The blocked product adds each element's terms in the
// order of the plain loop, so it gives the same bits: across blocks of
// depth, in tiles cut short at the right and bottom edges, and where rows
// of A are zero (skipped) or partly zero.
TEST(MathMatrix, BlockedProductKeepsTheOrderOfTerms) {
  struct Shape {
    size_t n, m, p;
    bool sparse;  // most of A zero, whole rows of it included
  };
  for (const Shape& shape : {Shape{300, 270, 290, false}, Shape{301, 513, 7, false}, Shape{5, 3, 3, false},
                             Shape{1, 600, 1, false}, Shape{67, 300, 530, true}}) {
    const size_t n = shape.n, m = shape.m, p = shape.p;
    SCOPED_TRACE(std::to_string(n) + "x" + std::to_string(m) + " by " + std::to_string(m) + "x" + std::to_string(p));
    std::vector<double> a(n * m), b(m * p);
    for (size_t i = 0; i < a.size(); ++i) {
      const bool zero = shape.sparse ? (i / m) % 3 != 0 || i % 5 != 0 : i % 7 == 0;
      a[i] = zero ? 0.0 : double(int(i * 37 % 101) - 50) / 3.7;
    }
    for (size_t i = 0; i < b.size(); ++i) b[i] = double(int(i * 53 % 97) - 48) / 1.3;
    std::vector<double> want(n * p, 0.0);
    for (size_t i = 0; i < n; ++i)
      for (size_t k = 0; k < m; ++k) {
        const double f = a[i * m + k];
        if (f == 0) continue;
        for (size_t j = 0; j < p; ++j) {
          const double t = b[k * p + j] * f;
          want[i * p + j] = want[i * p + j] + t;
        }
      }
    const auto as_array = [](size_t rows, size_t cols, const std::vector<double>& xs) {
      std::vector<Value> v;
      for (double x : xs) v.push_back(Value::number(x));
      return Value::from_array(*Array::from_rows(rows, cols, std::move(v)));
    };
    const Value got = call("MMULT", {Lit(as_array(n, m, a)), Lit(as_array(m, p, b))});
    ASSERT_TRUE(got.is_array());
    ASSERT_EQ(got.as_array().rows, n);
    ASSERT_EQ(got.as_array().data.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      if (got.as_array().data[i].as_number() != (want[i] == 0 ? 0.0 : want[i])) {
        ADD_FAILURE() << "element " << i << ": " << got.as_array().data[i].display_text() << " against " << want[i];
        break;
      }
    }
  }
}

}  // namespace
}  // namespace tavix
