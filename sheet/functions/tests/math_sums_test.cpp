// Sums and products: which arguments count, error order, overflow, and the
// element rules of SUMPRODUCT, the paired sums and SERIESSUM.
#include <gtest/gtest.h>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

TEST(MathSums, SumProductAndSquares) {
  run_cases({
      // Typed text and booleans count; referenced ones are skipped.
      {"SUM", {"3", B(true), 2}, 6},
      {"SUM", {"5", B(true), 1}, 7},
      {"SUM", {range({{"5", B(true), 1}})}, 1},
      {"SUM", {cell("3"), cell(B(true))}, 0},
      {"SUM", {arr({{1, "3", B(true)}})}, 1},
      {"SUM", {"abc"}, VAL},
      // The first error in argument order, then row order.
      {"SUM", {1, NA, DIV0}, NA},
      {"SUM", {arr({{1, REF}}), NA}, REF},
      {"SUM", {1e308, 1e308}, NUM},
      {"SUM", {cell(blank()), blank()}, 0},
      {"SUMSQ", {3, range({{4, "x"}})}, 25},
      {"SUMSQ", {1e200}, NUM},
      {"PRODUCT", {2, 3, range({{4}})}, 24},
      {"PRODUCT", {range({{"a", B(true)}})}, 0},  // no number: 0, not 1
      {"SUM", {range({{"a", B(true)}})}, 0},
      {"PRODUCT", {-1, 0}, 0},                     // -0 shows as 0
      {"PRODUCT", {1e300, 1e300}, NUM},
  });
}

TEST(MathSums, PercentOf) {
  run_cases({
      {"PERCENTOF", {range({{1}, {2}}), range({{1}, {2}, {3}, {4}})}, 0.3},
      {"PERCENTOF", {range({{1}}), range({{1}, {-1}})}, DIV0},
      {"PERCENTOF", {range({{NA}}), range({{REF}})}, NA},
      {"PERCENTOF", {1, range({{REF}})}, REF},
  });
}

TEST(MathSums, SumProduct) {
  run_cases({
      {"SUMPRODUCT", {arr({{1, 2}}), arr({{3, "x"}})}, 3},   // text in an array counts 0
      {"SUMPRODUCT", {2, "x"}, VAL},                         // typed text ends the call
      // A one-cell range is a range: its text counts 0 (G1370:G1370 beside a "4").
      {"SUMPRODUCT", {cell(3), cell("4")}, 0},
      {"SUMPRODUCT", {cell(3), cell(2)}, 6},
      {"SUMPRODUCT", {cell(3), "4"}, VAL},
      {"SUMPRODUCT", {range({{1}, {2}, {3}}), range({{1}, {2}})}, VAL},
      {"SUMPRODUCT", {range({{1, 2}, {3, 4}}), range({{5, 6}, {7, 8}})}, 70},
      {"SUMPRODUCT", {range({{1, 2}, {3, 4}})}, 10},
      {"SUMPRODUCT", {arr({{1, 2, 3}}), arr({{1, 2}, {3, 4}})}, VAL},  // 1x3 vs 2x2
      // A zero product does not stop the walk: the later error still counts.
      {"SUMPRODUCT", {arr({{"a"}}), arr({{NA}})}, NA},
      {"SUMPRODUCT", {range({{B(true), blank(), 2}}), range({{5, 5, 5}})}, 10},
      {"SUMPRODUCT", {2, 3}, 6},
      {"SUMPRODUCT", {2, B(true)}, 0},
  });
}

TEST(MathSums, PairedSums) {
  run_cases({
      {"SUMXMY2", {arr({{1, 2, 3}}), arr({{1, "a", 1}})}, 4},
      {"SUMXMY2", {arr({{1, 2}}), arr({{1, 2, 3}})}, NA},
      {"SUMXMY2", {arr({{"a"}}), arr({{"b"}})}, DIV0},
      // Only the counts must agree: a row pairs with a column.
      {"SUMX2MY2", {arr({{2, 3}}), arr({{1}, {1}})}, 11},
      {"SUMX2PY2", {arr({{1, 2}, {3, 4}}), arr({{1, 1}, {1, 1}})}, 34},
      // The x error wins over the y error at the same position.
      {"SUMX2PY2", {arr({{1, NA}}), arr({{REF, 1}})}, REF},
      {"SUMX2PY2", {arr({{1, NA}}), arr({{2, REF}})}, NA},
      {"SUMXMY2", {3, 1}, 4},
  });
}

TEST(MathSums, SeriesSum) {
  run_cases({
      {"SERIESSUM", {2, 1, 1, arr({{1, 1, 1}})}, 14},
      {"SERIESSUM", {0, 0, 1, arr({{1, 2}})}, NUM},
      {"SERIESSUM", {0, -1, 1, arr({{1}})}, DIV0},
      {"SERIESSUM", {0, 1, 1, arr({{1, 2}})}, 0},
      {"SERIESSUM", {-2, 0.5, 1, arr({{1}})}, NUM},
      {"SERIESSUM", {-2, 1, 1, arr({{1, 1}})}, 2},
      {"SERIESSUM", {2, 1, 1, arr({{1, "a"}})}, VAL},
      {"SERIESSUM", {2, 1, 1, range({{1, NA}})}, NA},
      {"SERIESSUM", {10, 400, 1, arr({{1}})}, NUM},
      {"SERIESSUM", {2, 3, 0, 5}, 40},
      {"SERIESSUM", {NA, "x", 1, arr({{1}})}, NA},
  });
}

}  // namespace
}  // namespace tavix
