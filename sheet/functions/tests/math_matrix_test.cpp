// Matrix product, determinant, inverse and identity: shapes, element errors,
// singular matrices, size limits and the 15-digit clean-up of determinants.
#include <gtest/gtest.h>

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
  });
}

}  // namespace
}  // namespace tavix
