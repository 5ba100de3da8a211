// The statistics behind SUBTOTAL and AGGREGATE, and the order statistics
// they share with MEDIAN, LARGE, PERCENTILE and QUARTILE.
#include "sheet/functions/aggregate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/functions/detail/order_statistics.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

std::vector<Value> nums(std::initializer_list<double> xs) {
  std::vector<Value> out;
  for (double x : xs) out.push_back(Value::number(x));
  return out;
}

struct AggCase {
  uint32_t fn;
  std::vector<Value> values;
  Lit want;
  double rel_tol = 0;
};

void run_agg(const std::vector<AggCase>& cases) {
  for (const AggCase& c : cases) {
    SCOPED_TRACE("function " + std::to_string(c.fn));
    expect_same(subtotal_of_values(c.fn, c.values), c.want.v, c.rel_tol);
  }
}

TEST(Aggregate, StatisticsByFunctionNumber) {
  const std::vector<Value> data = nums({2, 4, 4, 4, 5, 5, 7, 9});
  run_agg({
      {1, data, 5},
      {2, data, 8},
      {3, data, 8},
      {4, data, 9},
      {5, data, 2},
      {6, nums({2, 3, 4}), 24},
      {7, data, 2.138089935299395, 1e-14},
      {8, data, 2},
      {9, data, 40},
      {10, data, 4.571428571428571, 1e-14},
      {11, data, 4},
      {12, nums({1, 2, 3, 4}), 2.5},
      {13, nums({2, 1, 1, 2}), 2},  // first to reach the top count
      {101, nums({2, 4}), 3},       // 101..111 mean 1..11
      {109, nums({2, 4}), 6},
  });
}

TEST(Aggregate, WhatCountsAndWhatIsEmpty) {
  const Value mixed_array = arr({{2, blank()}});
  run_agg({
      // Text, booleans and the array's number count as non-empty; the empty
      // value and the array's empty element do not.
      {3, {Value::number(1), Value::text_from_str("a"), B(true), blank(), mixed_array}, 4},
      {2, {Value::number(1), Value::text_from_str("2"), B(true), mixed_array}, 2},
      {9, {Value::text_from_str("5"), B(true)}, 0},  // only numbers are added
      // No numbers at all.
      {1, {}, DIV0},
      {2, {}, 0},
      {4, {}, 0},
      {5, {Value::text_from_str("x")}, 0},
      {6, {}, 0},
      {7, nums({3}), DIV0},
      {8, {}, DIV0},
      {9, {}, 0},
      {10, nums({3}), DIV0},
      {11, {}, DIV0},
      {12, {}, NUM},
      {13, nums({1, 2, 3}), NA},  // nothing repeats
  });
}

TEST(Aggregate, ErrorsAndFunctionNumbers) {
  run_agg({
      // The first error is the result, counts included.
      {2, {Value::number(1), REF, NA}, REF},
      {3, {arr({{1, DIV0}})}, DIV0},
      // Function numbers outside 1..19 (after mapping 101..111).
      {0, nums({1}), VAL},
      {20, nums({1}), VAL},
      {100, nums({1}), VAL},
      {112, nums({1}), VAL},
      // 14..19 need k.
      {14, nums({1}), VAL},
      {19, nums({1}), VAL},
      {6, nums({1e200, 1e200}), NUM},  // an overflowing product
      {6, nums({-1, 0}), 0},           // -0 shows as 0
  });
}

TEST(Aggregate, WithK) {
  struct KCase {
    uint32_t fn;
    std::vector<Value> values;
    Lit k;
    Lit want;
  };
  const std::vector<Value> data = nums({3, 1, 4, 2});
  const std::vector<KCase> cases = {
      {14, data, 2, 3},
      {14, data, 1.2, 3},  // k rises to 2
      {15, data, 1, 1},
      {14, data, "2", 3},  // k read as typed text
      {14, data, "x", VAL},
      {14, data, Lit(NA), NA},
      {14, data, 0, NUM},
      {14, data, 5, NUM},
      {14, {}, 1, NUM},
      {16, data, 0.5, 2.5},
      {16, data, 1.5, NUM},
      {17, data, 4.7, 4},  // truncates to 4: the maximum
      {17, data, 5, NUM},
      {17, data, 1, 1.75},
      {18, data, 0.5, 2.5},
      {18, data, 0.1, NUM},  // 0.1 * 5 lies below the first position
      {19, data, 0, NUM},
      {19, data, 2, 2.5},
      {19, nums({1, 2}), 1, NUM},
      // An error among the values wins over a bad k.
      {14, {NA}, "x", NA},
  };
  for (const KCase& c : cases) {
    SCOPED_TRACE("function " + std::to_string(c.fn) + " k " + c.k.v.display_text());
    expect_same(subtotal_of_values_with_k(c.fn, c.values, c.k.v), c.want.v);
  }
  // Functions without k ignore it.
  expect_same(subtotal_of_values_with_k(9, data, Value::text_from_str("x")), Value::number(10));
}

TEST(OrderStatistics, Routines) {
  std::vector<double> xs = {5, 1, 3};
  EXPECT_EQ(*median_of_numbers(xs), 3);
  std::vector<double> none;
  EXPECT_EQ(median_of_numbers(none).error(), CellError::Num);

  EXPECT_EQ(modes_of_numbers(std::vector<double>{2, 1, 1, 2, 3}), (std::vector<double>{2, 1}));
  EXPECT_TRUE(modes_of_numbers(std::vector<double>{1, 2, 3}).empty());

  std::vector<double> ks = {3, 1, 2};
  EXPECT_EQ(*kth_of_numbers(ks, true, 1.2), 2);
  EXPECT_EQ(kth_of_numbers(ks, false, 0).error(), CellError::Num);
  EXPECT_EQ(kth_of_numbers(ks, false, 1e300).error(), CellError::Num);
  EXPECT_EQ(kth_of_numbers(ks, false, std::nan("")).error(), CellError::Num);

  std::vector<double> four = {4, 3, 2, 1};
  EXPECT_EQ(*percentile_inclusive(four, 0.5), 2.5);
  EXPECT_EQ(*percentile_inclusive(four, 1), 4);
  EXPECT_EQ(percentile_exclusive(four, 0.1).error(), CellError::Num);
  EXPECT_EQ(*percentile_exclusive(four, 0.5), 2.5);
  EXPECT_EQ(percentile_exclusive(four, 1).error(), CellError::Num);
}

}  // namespace
}  // namespace tavix
