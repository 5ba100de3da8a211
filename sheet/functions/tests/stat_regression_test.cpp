// Paired-data statistics and the least-squares regression functions
// through the registry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace tavix::mathtest;

TEST(StatPaired, PairingAndStatistics) {
  const Value xs = arr({{1, 2, 3}});
  const Value ys = arr({{2, 4, 6}});
  run_cases({
      {"CORREL", {xs, ys}, 1},
      {"PEARSON", {xs, ys}, 1},
      {"RSQ", {ys, xs}, 1},
      {"SLOPE", {ys, xs}, 2},
      {"INTERCEPT", {ys, xs}, 0},
      // A text on either side drops the position from both lists.
      {"CORREL", {range({{1, 2, "a", 4}}), range({{1, 2, 3, 4}})}, 1},
      {"SLOPE", {range({{1}, {2}, {B(true)}, {5}}), range({{0, 1, 2, 4}})}, 1},
      // Only the counts are compared, never the shapes.
      {"SLOPE", {range({{2}, {4}, {6}}), range({{1, 2, 3}})}, 2},
      {"CORREL", {range({{1, 2, 3}}), range({{1, 2, 3, E(CellError::Ref)}})}, NA},
      // The first error by position; at one position the first input's.
      {"CORREL", {arr({{1, E(CellError::Ref)}}), arr({{E(CellError::Div0), 2}})}, DIV0},
      {"CORREL", {arr({{E(CellError::Ref), 1}}), arr({{E(CellError::Div0), 2}})}, REF},
      {"CORREL", {arr({{2, 2}}), arr({{1, 5}})}, DIV0},
      {"CORREL", {3, 4}, DIV0},
      {"STEYX", {arr({{1, 2}}), arr({{1, 3}})}, DIV0},
      {"STEYX", {ys, xs}, 0},
      {"STEYX", {arr({{1, 3, 2, 5}}), arr({{1, 2, 3, 4}})}, std::sqrt(1.35), 1e-14},
      {"COVARIANCE.P", {1, 2}, 0},
      {"COVAR", {xs, ys}, 4.0 / 3},
      {"COVARIANCE.S", {1, 2}, DIV0},
      {"COVARIANCE.S", {xs, ys}, 2},
      {"FORECAST", {4, ys, xs}, 8},
      {"FORECAST.LINEAR", {arr({{4, 5}}), ys, xs}, arr({{8, 10}})},
      {"FORECAST", {"x", arr({{1}}), arr({{1, 2}})}, VAL},
  });
}

TEST(StatPaired, Prob) {
  const Value x = arr({{1, 2, 3}});
  const Value p = arr({{0.2, 0.3, 0.5}});
  run_cases({
      {"PROB", {x, p, 2}, 0.3},
      {"PROB", {x, p, 2, 3}, 0.8},
      {"PROB", {x, p, 3, 2}, 0},
      {"PROB", {x, p, 2, blank()}, 0.3},  // a left-out upper limit
      {"PROB", {x, p, 1, cell(blank())}, 0},  // a blank cell reads 0
      {"PROB", {x, arr({{0.5, 0.5, 0}}), 1}, NUM},
      {"PROB", {x, arr({{0.3, 0.3, 0.3}}), 1}, NUM},
      {"PROB", {range({{"a"}}), range({{0.5}}), 1}, NUM},
  });
}

TEST(StatRegression, LinestShapesAndStatistics) {
  run_cases({
      {"LINEST", {arr({{2}, {4}, {6}})}, arr({{2, 0}})},
      {"LINEST",
       {arr({{2}, {4}, {6}}), arr({{1}, {2}, {3}}), B(true), B(true)},
       arr({{2, 0}, {0, 0}, {1, 0}, {NUM, 1}, {8, 0}})},
      {"LINEST",
       {arr({{3}, {5}}), arr({{1}, {2}}), B(true), B(true)},
       arr({{2, 1}, {NUM, NUM}, {1, NUM}, {NUM, 0}, {2, 0}})},
      // No constant: b = 0 and #N/A beneath it.
      {"LINEST", {arr({{2}, {4}, {6}}), arr({{1}, {2}, {3}}), B(false), B(true)},
       arr({{2, 0}, {0, NA}, {1, 0}, {NUM, 2}, {56, 0}})},
      // LOGEST without a constant shows b as exp(0) = 1.
      {"LOGEST", {arr({{2}, {4}, {8}}), arr({{1}, {2}, {3}}), B(false)}, arr({{2, 1}}), 1e-14},
      {"LOGEST", {arr({{2}, {4}, {8}}), arr({{1}, {2}, {3}})}, arr({{2, 1}}), 1e-14},
      {"LOGEST", {arr({{1}, {0}})}, NUM},
      // Two identical columns: the second is dropped.
      {"LINEST", {arr({{1}, {3}, {4}}), arr({{1, 1}, {2, 2}, {3, 3}})}, arr({{0, 1.5, -1.0 / 3}}),
       1e-14},
      // A constant column is dropped with a constant: b is the mean of y.
      {"LINEST", {arr({{1}, {2}, {6}}), arr({{5}, {5}, {5}})}, arr({{0, 3}})},
      // A row of ys with two rows of xs is a fit by columns.
      {"LINEST", {arr({{1, 2, 4}}), arr({{1, 2, 3}, {0, 1, 1}})}, arr({{-1, 2, -1}}), 1e-13},
      {"LINEST", {arr({{1, 2, 3}}), arr({{1, 2}, {3, 4}, {5, 6}})}, REF},
      {"LINEST", {arr({{1}, {2}, {3}}), arr({{1, 2, 3}, {4, 5, 6}})}, REF},
      {"LINEST", {range({{1}, {2}, {3}}), cell(blank())}, REF},
      {"LINEST", {range({{1}, {2}, {3}}), blank(), B(false)}, arr({{1, 0}}), 1e-15},
      {"LINEST", {arr({{1}, {"a"}, {3}})}, VAL},
      {"LINEST", {arr({{1}, {E(CellError::NA)}, {3}})}, NA},
      {"LINEST", {arr({{1}, {2}}), arr({{1}, {2}}), "maybe"}, VAL},
  });
}

TEST(StatRegression, TrendAndGrowth) {
  run_cases({
      {"TREND", {arr({{1}, {2}, {3}}), blank(), arr({{4}, {5}})}, arr({{4}, {5}}), 1e-15},
      {"GROWTH", {arr({{2}, {4}, {8}}), arr({{1}, {2}, {3}}), arr({{4}})}, arr({{16}}), 1e-13},
      {"TREND", {arr({{1, 2, 3}})}, arr({{1, 2, 3}}), 1e-15},
      {"TREND", {arr({{1}, {2}, {3}})}, arr({{1}, {2}, {3}}), 1e-15},
      {"TREND", {arr({{1}, {2}, {3}}), blank(), arr({{1, "a", 3}})}, VAL},
      {"GROWTH", {arr({{1}, {-2}})}, NUM},
      // Two variables by rows: new_xs needs two columns.
      {"TREND", {arr({{1}, {3}, {4}, {6}}), arr({{1, 0}, {2, 1}, {3, 0}, {4, 1}}), arr({{5, 0}})},
       arr({{7}}), 1e-14},
      {"TREND", {arr({{1}, {3}, {4}, {6}}), arr({{1, 0}, {2, 1}, {3, 0}, {4, 1}}), arr({{5}})},
       REF},
  });
}

TEST(StatRegression, HugeVariableCountIsRefusedBeforeAllocating) {
  // A row of four ys beside 4,000 rows of xs asks for 4,000 variables: a
  // 16-million-cell matrix. #NUM!, not terabytes at a million rows.
  std::vector<Value> xs(4000 * 4, Value::number(1));
  for (size_t i = 0; i < xs.size(); ++i) xs[i] = Value::number(static_cast<double>(i % 7));
  const Value known_xs = Value::from_array(*Array::from_rows(4000, 4, std::move(xs)));
  expect_same(call("LINEST", {arr({{1, 2, 3, 4}}), known_xs}), NUM);
  expect_same(call("TREND", {arr({{1, 2, 3, 4}}), known_xs}), NUM);
}

}  // namespace
}  // namespace tavix
