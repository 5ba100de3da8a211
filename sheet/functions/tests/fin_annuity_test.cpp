// Annuities, loans and rate conversion: worked loan examples, the rate-0
// forms, the timing flag, and the domain checks of each function.
#include <gtest/gtest.h>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

constexpr double kCents = 1e-6;  // relative tolerance for amounts quoted to the cent

TEST(FinAnnuity, CatalogueOrderAndMarks) {
  std::vector<FunctionSpec> cat = financial_catalogue();
  ASSERT_EQ(cat.size(), 56u);
  EXPECT_EQ(cat.front().name, "PMT");
  EXPECT_EQ(cat[6].name, "RATE");
  EXPECT_EQ(cat[9].name, "NPV");
  EXPECT_EQ(cat[20].name, "DOLLARDE");
  EXPECT_EQ(cat[47].name, "PRICE");
  EXPECT_EQ(cat.back().name, "EUROCONVERT");
  for (const FunctionSpec& f : cat) {
    SCOPED_TRACE(std::string(f.name));
    EXPECT_FALSE(f.is_volatile);
    EXPECT_EQ(f.category, f.name == "EUROCONVERT" ? FunctionCategory::AddIn
                                                  : FunctionCategory::Financial);
    ASSERT_NE(lookup_function(f.name), nullptr);
    EXPECT_EQ(lookup_function(f.name)->implementation, f.implementation);
  }
  // Cash flows are taken whole; the rate of NPV and the guess of IRR are lifted.
  EXPECT_EQ(cat[9].scalar_mark(0), 1);
  EXPECT_EQ(cat[9].scalar_mark(5), 0);
  EXPECT_EQ(cat[11].scalar_mark(0), 0);
  EXPECT_EQ(cat[11].scalar_mark(1), 1);
}

TEST(FinAnnuity, PaymentsValuesAndPeriods) {
  run_cases({
      {"PMT", {0.08 / 12, 10, 10000}, -1037.0320893591606, kCents},
      {"PMT", {0, 10, 1000}, -100},
      {"PMT", {0.1, 0, 1000}, NUM},
      {"PMT", {0.1, 2, 1000, 0, 0.5}, -1000 * 0.1 * 1.21 / (0.21 * 1.1), 1e-14},  // type 0.5: beginning
      {"PV", {0.08 / 12, 240, 500}, -59777.145851187773, kCents},
      {"PV", {0.1, 0, 100, 50}, -50},
      {"PV", {0, 10, -100}, 1000},
      {"FV", {0.06 / 12, 10, -200, -500, 1}, 2581.4033740601, kCents},
      {"FV", {0, 10, -100}, 1000},
      {"FV", {1e10, 1e10, 1}, NUM},  // overflow is #NUM!, never infinity
      {"NPER", {0.01, -100, -1000, 10000, 1}, 59.673865674294, kCents},
      {"NPER", {-1, -100, 1000}, NUM},
      {"NPER", {0, 0, 100}, NUM},
      {"NPER", {0, -100, 1000}, 10},
      {"NPER", {0.1, -100, 10000}, NUM},  // the payment never covers the interest
      {"PMT", {NA, "x", 1}, NA},          // the first failing argument wins
  });
}

// At rate 0 the future value enters every annuity form with the same sign
// as the present value (pv + n * pmt + fv = 0), and the timing flag changes
// nothing; one case per sign of fv and one with the flag set.
TEST(FinAnnuity, RateZeroWithAFutureValue) {
  run_cases({
      {"PMT", {0, 10, 1000, 500}, -150},
      {"PMT", {0, 10, 1000, 500, 1}, -150},
      {"PMT", {0, 4, 0, -1000}, 250},
      {"PMT", {0, 8, 1000, -200}, -100},
      {"PV", {0, 10, -100, 500}, 500},
      {"PV", {0, 10, 100, -300, 1}, -700},
      {"FV", {0, 10, -100, 500}, 500},
      {"FV", {0, 10, -100, -500, 1}, 1500},
      {"NPER", {0, -100, 1000, -500}, 5},
      {"NPER", {0, -100, 1000, 500, 1}, 15},
      {"NPER", {0, -50, -200, 1000}, 16},
  });
}

TEST(FinAnnuity, InterestAndPrincipalParts) {
  run_cases({
      {"IPMT", {0.1 / 12, 1, 36, 8000}, -66.666666666667, kCents},
      {"IPMT", {0.1, 3, 3, 8000}, -292.44712990937, kCents},
      {"IPMT", {0.1, 1, 3, 8000, 0, 1}, 0},
      {"IPMT", {0, 2, 3, 8000}, 0},
      {"IPMT", {0.1, 0, 3, 8000}, NUM},
      {"IPMT", {0.1, 4, 3, 8000}, NUM},
      {"IPMT", {0.1, 1, 0, 8000}, NUM},
      {"PPMT", {0.1 / 12, 1, 24, 2000}, -75.623186008366, kCents},
      {"PPMT", {0.08, 10, 10, 200000}, -27598.053462, kCents},
  });
  // The interest and principal parts add up to the payment, period by period.
  for (double per : {1.0, 2.0, 5.5, 12.0}) {
    for (double type : {0.0, 1.0}) {
      SCOPED_TRACE(std::to_string(per) + " type " + std::to_string(type));
      const double i = call("IPMT", {0.01, per, 12, 1000, 50, type}).as_number();
      const double p = call("PPMT", {0.01, per, 12, 1000, 50, type}).as_number();
      const double pmt = call("PMT", {0.01, 12, 1000, 50, type}).as_number();
      EXPECT_NEAR(i + p, pmt, 1e-9);
    }
  }
}

TEST(FinAnnuity, CumulativeInterestAndPrincipal) {
  run_cases({
      {"CUMIPMT", {0.09 / 12, 360, 125000, 13, 24, 0}, -11135.232130750, kCents},
      {"CUMIPMT", {0.09 / 12, 360, 125000, 1, 1, 0}, -937.5, kCents},
      {"CUMPRINC", {0.09 / 12, 360, 125000, 13, 24, 0}, -934.10712342088, kCents},
      {"CUMPRINC", {0.09 / 12, 360, 125000, 1, 1, 0}, -68.278271180977, kCents},
      {"CUMIPMT", {0.09 / 12, 360, 125000, 13, 24, 0.5}, NUM},
      {"CUMIPMT", {0.09 / 12, 360, 125000, 13.9, 24.9, 0}, -11135.232130750, kCents},
      {"CUMIPMT", {0.09 / 12, 360, 125000, 0, 24, 0}, NUM},
      {"CUMIPMT", {0.09 / 12, 360, 125000, 25, 24, 0}, NUM},
      {"CUMIPMT", {0.09 / 12, 360, 125000, 1, 361, 0}, NUM},
      {"CUMIPMT", {0, 360, 125000, 1, 2, 0}, NUM},
      {"CUMIPMT", {0.01, 12, -1, 1, 2, 0}, NUM},
      {"CUMIPMT", {0.01, 2e7, 1000, 1, 10000002, 0}, NUM},  // span over ten million
  });
  // Over the whole life the principal repaid is the loan; type 1 has no
  // interest in period 1.
  expect_same(call("CUMPRINC", {0.01, 24, 5000, 1, 24, 1}), Value::number(-5000), 1e-12);
  const double first = call("CUMIPMT", {0.01, 24, 5000, 1, 1, 1}).as_number();
  EXPECT_EQ(first, 0);
}

TEST(FinAnnuity, RateConversionsAndSmallFormulas) {
  run_cases({
      {"EFFECT", {0.0525, 4}, 0.053542667370758, 1e-12},
      {"EFFECT", {0.1, 1}, 0.1, 1e-15},
      {"EFFECT", {0.1, 0.5}, NUM},
      {"EFFECT", {0, 4}, NUM},
      {"NOMINAL", {0.053543, 4}, 0.052500319868356, 1e-12},
      {"NOMINAL", {0.1, 0}, NUM},
      {"ISPMT", {0.1, 1, 0, 1000}, DIV0},
      {"ISPMT", {0.1 / 12, 1, 36, 8000000}, -64814.814814815, kCents},
      {"PDURATION", {0.025, 2000, 2200}, 3.8598661626, 1e-9},
      {"PDURATION", {0, 2000, 2200}, NUM},
      {"PDURATION", {0.025, 2000, -1}, NUM},
      {"RRI", {96, 10000, 11000}, 0.0009933, 1e-4},
      {"RRI", {0, 10000, 11000}, NUM},
      {"RRI", {2, 100, -100}, NUM},  // a negative ratio with a fractional power
      {"RRI", {2, 0, 100}, NUM},
  });
}

TEST(FinAnnuity, FvSchedule) {
  run_cases({
      {"FVSCHEDULE", {1, arr({{0.09, 0.11, 0.1}})}, 1.09 * 1.11 * 1.1, 1e-15},
      {"FVSCHEDULE", {100, range({{0.1}, {blank()}, {0.1}})}, 121, 1e-14},
      {"FVSCHEDULE", {100, range({{0.1}, {"x"}})}, VAL},
      {"FVSCHEDULE", {100, range({{DIV0}, {"x"}, {0.1}})}, DIV0},
      {"FVSCHEDULE", {100, range({{0.1}, {B(true)}})}, VAL},
      {"FVSCHEDULE", {100, 0.5}, 150},
  });
}

}  // namespace
}  // namespace tavix
