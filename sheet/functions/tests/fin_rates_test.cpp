// The rate solver and cash flows: Newton from the guess and the fixed
// starts, the grid fallback, problems without a root, and the collection
// rules of dated flows.
#include <gtest/gtest.h>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

TEST(FinRates, RateFindsTheAnnuityRate) {
  run_cases({
      {"RATE", {2, 0, -100, 121}, 0.1, 1e-14},
      {"RATE", {48, -200, 8000}, 0.0077014724882014, 1e-9},
      {"RATE", {48, -200, 8000, 0, 0, 0.5}, 0.0077014724882014, 1e-9},
      {"RATE", {0, -100, 1000}, NUM},
      {"RATE", {10, 100, 1000}, NUM},    // no real solution: the grid finds no sign change
      {"RATE", {"x", -100, 1000}, VAL},
  });
  // Near 0 the residual switches to its rate-0 form.
  EXPECT_NEAR(call("RATE", {10, -100, 1000}).as_number(), 0, 1e-9);
  // Whatever start converges, the rate reproduces the payment.
  for (double guess : {0.1, -0.5, 5.0, -0.99}) {
    SCOPED_TRACE(guess);
    Value r = call("RATE", {60, -300, 12000, 1000, 1, guess});
    ASSERT_TRUE(r.is_number());
    expect_same(call("PMT", {r.as_number(), 60, 12000, 1000, 1}), Value::number(-300), 1e-9);
  }
}

TEST(FinRates, NpvAndXnpv) {
  const Lit dates = range({{D(2008, 1, 1)}, {D(2008, 3, 1)}, {D(2008, 10, 30)}, {D(2009, 2, 15)},
                           {D(2009, 4, 1)}});
  const Lit values = range({{-10000}, {2750}, {4250}, {3250}, {2750}});
  run_cases({
      {"NPV", {0.1, -10000, 3000, 4200, 6800}, 1188.4434123352, 1e-10},
      {"NPV", {0.1, range({{-10000}, {"x"}, {3000}})}, -10000 / 1.1 + 3000 / 1.21, 1e-14},
      {"NPV", {0.1, range({{"a"}, {"b"}, {"c"}})}, 0},
      {"NPV", {0.1, range({{1}, {NA}})}, NA},
      {"NPV", {0.1, "x"}, VAL},
      {"NPV", {-1, 100}, DIV0},
      {"XNPV", {0.09, values, dates}, 2086.6476020315, 1e-10},
      {"XNPV", {-1, values, dates}, NUM},
      {"XNPV", {0.09, values, range({{D(2008, 1, 1)}, {D(2008, 3, 1)}, {D(2008, 10, 30)},
                                     {D(2009, 2, 15)}})},
       NUM},
      {"XNPV", {0.09, range({{-100}, {100}}), range({{D(2008, 1, 1)}, {D(2007, 12, 31)}})}, NUM},
      {"XNPV", {0.09, range({{-100}, {blank()}}), range({{1}, {2}})}, VAL},
      {"XNPV", {0.09, range({{-100}, {100}}), range({{1}, {B(true)}})}, VAL},
      {"XNPV", {0.09, range({{-100}, {100}}), range({{1}, {"x"}})}, VAL},
      {"XNPV", {0.09, range({{-100}, {100}}), range({{"1/1/2008"}, {"1/1/2009"}})},
       -100 + 100 / std::pow(1.09, 366.0 / 365), 1e-14},
      {"XNPV", {0.09, -100, D(2008, 1, 1)}, -100},
  });
}

TEST(FinRates, IrrXirrAndMirr) {
  const Lit dates = range({{D(2008, 1, 1)}, {D(2008, 3, 1)}, {D(2008, 10, 30)}, {D(2009, 2, 15)},
                           {D(2009, 4, 1)}});
  const Lit values = range({{-10000}, {2750}, {4250}, {3250}, {2750}});
  run_cases({
      {"IRR", {arr({{-100, 110}})}, 0.1, 1e-12},
      {"IRR", {arr({{-100, 110}}), -1}, 0.1, 1e-9},
      {"IRR", {range({{-70000}, {12000}, {15000}, {18000}, {21000}, {26000}})},
       0.086630948036, 1e-9},
      {"IRR", {range({{-70000}, {12000}, {15000}})}, -0.4435069, 1e-6},
      {"IRR", {arr({{100, 110}})}, NUM},
      {"IRR", {range({{"a"}})}, NUM},
      {"XIRR", {values, dates}, 0.373362535, 1e-8},
      {"XIRR", {values, dates, 0.5}, 0.373362535, 1e-8},
      {"XIRR", {range({{100}, {200}}), range({{1}, {2}})}, NUM},
      {"MIRR", {range({{-120000}, {39000}, {30000}, {21000}, {37000}, {46000}}), 0.1, 0.12},
       0.126094130366, 1e-9},
      {"MIRR", {arr({{-100}}), 0.1, 0.1}, DIV0},
      {"MIRR", {arr({{100, 200}}), 0.1, 0.1}, DIV0},
      {"MIRR", {arr({{-100, -200}}), 0.1, 0.1}, -1},
  });
  // The rate found makes the flows' value vanish.
  Value r = call("XIRR", {values, dates});
  ASSERT_TRUE(r.is_number());
  EXPECT_NEAR(call("XNPV", {r.as_number(), values, dates}).as_number(), 0, 1e-6);
}

// The grid fallback: flows whose Newton steps all fail still find the root
// bracketed on the grid.
TEST(FinRates, GridBisectionFindsAWellHiddenRoot) {
  // -1 now, +3 after 60 periods: the residual is almost flat away from the
  // root, so Newton wanders off from every start.
  std::vector<double> flows(61, 0.0);
  flows[0] = -1;
  flows[60] = 3;
  Value r = call("IRR", {column(flows)});
  ASSERT_TRUE(r.is_number());
  EXPECT_NEAR(r.as_number(), std::pow(3.0, 1.0 / 60) - 1, 1e-9);
}

}  // namespace
}  // namespace tavix
