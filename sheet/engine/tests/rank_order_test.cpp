/*
 * Checks the exact equality of cell values and the order in which numbered points are ranked. Both
 * rules are run over tables of cases chosen where ordinary comparison is ambiguous: types, array
 * shapes, signed zeros and NaN.
 */
#include "sheet/engine/detail/rank_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tavix {
namespace {

TEST(ValueEquality, ExactRule) {
  // The two arrays hold the same numbers and differ only in shape, 1 by 2 against 2 by 1.
  const Value row = Value::from_array(Array::from_row({Value::number(1), Value::number(2)}));
  const Value col = Value::from_array(Array::from_column({Value::number(1), Value::number(2)}));
  struct Case {
    Value a, b;
    bool equal;
  };
  // Nothing is converted: an empty value equals neither 0 nor empty text, and letter case counts.
  const Case cases[] = {
      {Value::text_from_str("abc"), Value::text_from_str("ABC"), false},
      {Value::text_from_str("abc"), Value::text_from_str("abc"), true},
      {Value::number(1), Value::text_from_str("1"), false},
      {Value(), Value::number(0), false},
      {Value(), Value::text_from_str(""), false},
      {Value(), Value(), true},
      {Value::number(0), Value::number(-0.0), true},
      {Value::number(NAN), Value::number(NAN), false},
      {Value::boolean(true), Value::boolean(true), true},
      {Value::error(CellError::NA), Value::error(CellError::Value), false},
      {row, col, false},
      {row, Value::from_array(Array::from_row({Value::number(1), Value::number(2)})), true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(values_equal(cases[i].a, cases[i].b), cases[i].equal);
  }
}

TEST(RankOrder, LargerFirstTiesByPoint) {
  struct Case {
    std::vector<double> values;  // points 1..n
    std::vector<uint64_t> order;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the first case points 2 and 3 tie at 7, so the lower point leads. 0.0 ranks above -0.0, and
  // NaN of either sign ranks above 5.
  const Case cases[] = {
      {{3, 7, 7, 1}, {2, 3, 1, 4}},
      {{-0.0, 0.0}, {2, 1}},
      {{1, nan, 5, -nan}, {2, 4, 3, 1}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<RankedPoint> points;
    for (size_t i = 0; i < c.values.size(); ++i) points.push_back({i + 1, c.values[i]});
    // A negative result puts p first.
    std::stable_sort(points.begin(), points.end(), [](const auto& p, const auto& q) { return rank_order(p, q) < 0; });
    std::vector<uint64_t> got;
    for (const RankedPoint& p : points) got.push_back(p.point);
    EXPECT_EQ(got, c.order);
  }
}

}  // namespace
}  // namespace tavix
