// Axis scales of both chart layouts, their ticks and value extents.
#include "common/chart/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavix::chart {
namespace {

TEST(AxisScale, TableOfDataRanges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    bool zero;
    double a, b;
    double min, max, step;
  };
  // Data of one sign far from zero keeps its own range (90..100 starts at 90), but 50..100 is
  // stretched to include 0. A NaN end gives the same axis as 0 would. Extreme ends are limited
  // before the step is chosen, which keeps the span of -1e308..1e308 finite.
  const Case cases[] = {
      {false, 0, 100, 0, 120, 20},       {false, 50, 100, 0, 120, 20},      {false, 90, 100, 90, 102, 2},
      {true, 90, 100, 0, 120, 20},       {false, -100, -90, -102, -90, 2},  {false, -100, -50, -120, 0, 20},
      {false, -3, 7, -4, 8, 2},          {false, 5, 5, 0, 6, 1},            {false, 0, 0, 0, 1, 0.2},
      {false, nan, 10, 0, 12, 2},        {false, 0.001, 0.0012, 0.001, 0.00125, 0.00005},
      {false, 100, 0, 0, 120, 20},  // either order
      {false, -1e308, 1e308, -1.5e300, 1.5e300, 5e299},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zero << " " << c.a << " " << c.b);
    const AxisScale s = axis_scale(c.zero, c.a, c.b);
    // The tolerance follows the step because the steps range from 0.00005 to 5e299; one fixed
    // amount could not suit both.
    EXPECT_NEAR(s.min, c.min, std::abs(c.step) * 1e-9);
    EXPECT_NEAR(s.max, c.max, std::abs(c.step) * 1e-9);
    EXPECT_NEAR(s.step, c.step, std::abs(c.step) * 1e-9);
    // The table's own numbers do not show the limit of eight intervals, so it is checked apart;
    // 0..120 by 20 has six.
    EXPECT_LE((s.max - s.min) / s.step, 8 + 1e-9);
  }
}

TEST(ScaleTicks, MultiplesOfTheStep) {
  EXPECT_EQ(scale_ticks(0, 10, 2), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  // The ends are rounded to whole steps: 0.05 / 0.25 = 0.2 goes to 0 and 4.2 to 4. The first tick
  // may therefore lie below the minimum.
  EXPECT_EQ(scale_ticks(0.05, 1.05, 0.25), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  const auto many = scale_ticks(0, 1000, 1);
  // The range would hold 1001 ticks; the list ends at the 51st, far from the maximum.
  ASSERT_EQ(many.size(), 51u);
  EXPECT_EQ(many.back(), 50);
  EXPECT_EQ(scale_ticks(5, 5, 1), (std::vector<double>{5}));
  // A zero step cannot be divided by, so the minimum alone comes back, as for the empty range
  // above.
  EXPECT_EQ(scale_ticks(0, 1, 0), (std::vector<double>{0}));
  const auto t = tick_values(-0.3, 0.1, 0, 6);
  ASSERT_EQ(t.size(), 7u);
  // -0.3 + 3 * 0.1 leaves a tiny residue in binary; rounding to a whole number of steps turns it
  // into an exact 0.
  EXPECT_EQ(t[3], 0.0);
  EXPECT_NEAR(t[0], -0.3, 1e-15);
}

TEST(FoldValueExtent, NaNNeverReplacesANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto e = fold_value_extent(false, std::nullopt, std::pair{3.0, nan});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->lo, 3);
  // The NaN is passed over, so the one real number becomes both ends.
  EXPECT_EQ(e->hi, 3);
  // With `second_only` the -100 is ignored and the low end stays 3, while 7 raises the high end.
  e = fold_value_extent(true, e, std::pair{-100.0, 7.0});
  EXPECT_EQ(e->lo, 3);
  EXPECT_EQ(e->hi, 7);
  EXPECT_FALSE(fold_value_extent(false, std::nullopt, std::nullopt));
}

// The sheet's scale (at most eight intervals of 1, 2 or 5) and the document
// charts' scale (about 7.5 intervals of 1, 2, 2.5 or 5, fixed ends kept)
// are two rules on one scale type: the same data may get different axes.
TEST(AxisScale, SheetAndDocumentScalesOfOneRange) {
  struct Case {
    double lo, hi;
    AxisScale sheet, document;
  };
  // The rows for 3 and for 0 are where the rules part: for 3 the sheet takes seven steps of 0.5,
  // the document five steps of 1.
  const Case cases[] = {
      {0, 100, {0, 120, 20}, {0, 120, 20}},
      {100, 110, {100, 112, 2}, {100, 112, 2}},
      {3, 3, {0, 3.5, 0.5}, {0, 5, 1}},
      {0, 0, {0, 1, 0.2}, {0, 1.2, 0.2}},
      {-10, -2, {-12, 0, 2}, {-12, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    // The table has no column for the zero flag; it is off only for the row that starts at 100,
    // which would otherwise begin at 0.
    const bool zero = c.lo != 100;
    const AxisScale sheet = axis_scale(zero, c.lo, c.hi);
    const AxisScale document = nice_axis_scale(c.lo, c.hi, zero, std::nullopt, std::nullopt);
    for (const auto& [got, want] : {std::pair{sheet, c.sheet}, std::pair{document, c.document}}) {
      EXPECT_NEAR(got.min, want.min, 1e-9);
      EXPECT_NEAR(got.max, want.max, 1e-9);
      EXPECT_NEAR(got.step, want.step, 1e-9);
    }
  }
}

}  // namespace
}  // namespace tavix::chart
