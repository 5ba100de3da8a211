// The forecast timeline, the smoothing model and the four forecast
// functions: timeline kinds and positions, series preparation (slots,
// aggregation, completion), season detection and the statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sheet/core/input.h"
#include "sheet/functions/detail/forecast_impl.h"
#include "sheet/functions/detail/forecast_model.h"
#include "sheet/functions/detail/forecast_timeline.h"
#include "sheet/functions/detail/special.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;
using namespace forecast;

void expect_number(const Value& got, double want, double rel_tol = 0) {
  expect_same(got, Value::number(want), rel_tol);
}

// The result is dereferenced unchecked, so callers must pass a date the 1900 system can represent.
double date(int y, int m, int d) { return *date_to_serial(false, y, m, d); }

Value column_of(const std::vector<double>& xs) {
  std::vector<Value> v;
  for (double x : xs) v.push_back(Value::number(x));
  return Value::from_array(Array::from_column(std::move(v)));
}

std::vector<double> one_to(int n) {
  std::vector<double> t;
  for (int k = 1; k <= n; ++k) t.push_back(k);
  return t;
}

// Detection takes the smallest gap as the step and wants every other gap to be a whole multiple of
// it, in months where the dates allow it and in plain numbers otherwise. Positions count steps
// from the first point, which is 0.
TEST(ForecastTimeline, Kinds) {
  {
    const double v[] = {1, 2, 4, 5};
    auto t = detect_timeline(v, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, TimelineKind::Numeric);
    EXPECT_EQ(t->step, 1);
    EXPECT_EQ(*timeline_position(*t, 3), 2);
  }
  {
    // The gaps are 0.5 and 0.75, and 0.75 is no multiple of 0.5.
    const double v[] = {0, 0.5, 1.25};
    EXPECT_EQ(detect_timeline(v, false).error(), CellError::Num);
  }
  {
    // The day numbers differ (31, 28, 31), so only the month-end reading gives equal steps.
    const double v[] = {date(2023, 1, 31), date(2023, 2, 28), date(2023, 3, 31)};
    auto t = detect_timeline(v, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, TimelineKind::MonthEnd);
    EXPECT_EQ(t->step_months, 1);
    EXPECT_EQ(*timeline_position(*t, date(2023, 4, 30)), 3);
  }
  {
    // Gaps of two and four months: the smaller is the step, and July simply lies two steps after
    // March.
    const double v[] = {date(2023, 1, 15), date(2023, 3, 15), date(2023, 7, 15)};
    auto t = detect_timeline(v, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, TimelineKind::SameDayOfMonth);
    EXPECT_EQ(t->step_months, 2);
  }
  {
    // Anchored on the 31st: April's reference day is its last day, so 30
    // April lies on a whole month (3 months on, 1.5 steps of 2 months).
    const double v[] = {date(2023, 1, 31), date(2023, 3, 31), date(2023, 5, 31)};
    auto t = detect_timeline(v, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, TimelineKind::SameDayOfMonth);
    EXPECT_EQ(*timeline_position(*t, date(2023, 4, 30)), 1.5);
    // Between reference days the position moves by days: the 15th is half of the 30 days from 31
    // March to 30 April, which are themselves half a step.
    EXPECT_EQ(*timeline_position(*t, date(2023, 4, 15)), 1.25);
  }
  {
    // Different days of the month that are no month ends fall back to a step in days.
    const double v[] = {date(2023, 1, 10), date(2023, 1, 20)};
    auto t = detect_timeline(v, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, TimelineKind::Numeric);
    EXPECT_EQ(t->step, 10);
  }
  {
    // Gaps of 14 and 17 days fail. Detection does not look for a smaller common step, which would
    // be 1 day here.
    const double v[] = {date(2023, 1, 1), date(2023, 1, 15), date(2023, 2, 1)};
    EXPECT_EQ(detect_timeline(v, false).error(), CellError::Num);
  }
}

TEST(ForecastTimeline, AnalyseAndDates) {
  // 10 values over 15 positions (5 missing, a third) fail; over 14 pass.
  std::vector<double> fifteen{1, 2, 3, 4, 5, 6, 7, 8, 9, 15};
  EXPECT_FALSE(analyse_forecast_timeline(fifteen, false));
  // The first and last times are swapped, so the analysis has to order them itself. Four of 14
  // positions are missing, under the limit that 5 of 15 exceeds.
  std::vector<double> fourteen{14, 2, 3, 4, 5, 6, 7, 8, 9, 1};
  auto t = analyse_forecast_timeline(fourteen, false);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->last_index, 13);
  EXPECT_EQ(*timeline_steps_after_last(*t, 16), 2);
  EXPECT_EQ(*timeline_date_at(*t, 1), 15);
  // An infinite time is refused rather than taken as a far-off position.
  const double inf[] = {1, 2, INFINITY};
  EXPECT_FALSE(analyse_forecast_timeline(inf, false));

  const double month_ends[] = {date(2023, 10, 31), date(2023, 11, 30), date(2023, 12, 31),
                               date(2024, 1, 31)};
  auto m = analyse_forecast_timeline(month_ends, false);
  ASSERT_TRUE(m);
  EXPECT_EQ(*timeline_date_at(*m, 1), date(2024, 2, 29));
  // The second date returns to the 31st, so it is not derived from the shorter February before it.
  EXPECT_EQ(*timeline_date_at(*m, 2), date(2024, 3, 31));
}

TEST(ForecastModel, FitsAndStates) {
  // A straight line fits without error.
  std::vector<double> line;
  for (int k = 0; k < 20; ++k) line.push_back(3 + 2 * k);
  const EtsModel fit = fit_ets_model(line, 0);
  EXPECT_NEAR(fit.sse, 0, 1e-18);
  EXPECT_EQ(fit.gamma, 0);
  // Level plus trend is the forecast one step past the last point: the line ends at 41 for k = 19,
  // so the next value is 43.
  EXPECT_NEAR(fit.level + fit.trend, 3 + 2 * 20, 1e-9);
  // m = 1 is no season.
  const EtsModel one = fit_ets_model(line, 1);
  EXPECT_EQ(one.period, 0u);
  EXPECT_TRUE(one.seasons.empty());
  // A single observation starts with no trend, at that value.
  const double single[] = {5};
  const EtsStart s = ets_start(single, 0);
  EXPECT_EQ(s.trend, 0);
  EXPECT_EQ(s.level, 5);
  // Overflowing data never becomes the best point.
  const double huge[] = {1e300, -1e300, 1e300, -1e300};
  // Squaring errors near 1e300 exceeds the range of a double, and the sum of squares must come out
  // as infinity, not NaN, which would compare false with everything.
  EXPECT_TRUE(std::isinf(ets_sse(huge, ets_start(huge, 0), 0.5, 0.5, 0)));
  // Fewer points than two seasons: indices from the detrended means, centred.
  const double few[] = {1, 5, 2};
  // Three points must still yield all four indices. They sum to 0 so that the season shifts
  // neither level nor trend.
  const EtsStart f = ets_start(few, 4);
  ASSERT_EQ(f.seasons.size(), 4u);
  double total = 0;
  for (double x : f.seasons) total += x;
  EXPECT_NEAR(total, 0, 1e-12);
}

TEST(ForecastFunctions, SeasonDetection) {
  // The pattern has no shorter repeat, so 12 is the only season it supports, and 24 points hold
  // exactly two cycles of it.
  const double p[] = {1, 5, 2, 8, 3, 9, 4, 7, 6, 0, 2, 5};
  std::vector<double> monthly, quarterly, straight;
  for (int k = 0; k < 24; ++k) {
    // The slopes of 0.5 and 1 check that a trend neither hides a season nor passes for one; the
    // last series is trend alone and must give 0.
    monthly.push_back(k / 2.0 + p[k % 12]);
    quarterly.push_back(10.0 * (k % 4 + 1) + k);
    straight.push_back(7 - 0.5 * k);
  }
  const Value t = column_of(one_to(24));
  expect_number(call("FORECAST.ETS.SEASONALITY", {column_of(monthly), t}), 12);
  expect_number(call("FORECAST.ETS.SEASONALITY", {column_of(quarterly), t}), 4);
  expect_number(call("FORECAST.ETS.SEASONALITY", {column_of(straight), t}), 0);
}

// On failure this reports the error and returns an empty series, so the caller's comparison fails
// too instead of dereferencing an error. The true flags mark the columns as passed by reference.
PreparedSeries prepared(const std::vector<double>& values, const std::vector<double>& times,
                        EtsOptions o = {}) {
  FakeContext ctx;
  const std::vector<FunctionArg> args{{column_of(values), true}, {column_of(times), true}};
  auto s = prepare_ets_series(args, ctx, 0, 1, o);
  EXPECT_TRUE(s) << (s ? "" : error_literal(s.error()));
  return s ? *s : PreparedSeries{};
}

// The slot for time 4 is absent: completion fills it with 40, the mean of its neighbours, and
// without completion it holds 0. Repeated times share one slot, averaged by default (20 and 40
// give 30) or summed (10 and 40 give 50). Unordered times are sorted with their values.
TEST(ForecastFunctions, SeriesPreparation) {
  EXPECT_EQ(prepared({10, 20, 30, 50}, {1, 2, 3, 5}).values,
            (std::vector<double>{10, 20, 30, 40, 50}));
  EtsOptions no_completion;
  no_completion.complete_missing = false;
  EXPECT_EQ(prepared({10, 20, 30, 50}, {1, 2, 3, 5}, no_completion).values,
            (std::vector<double>{10, 20, 30, 0, 50}));
  EXPECT_EQ(prepared({10, 20, 40, 50}, {1, 2, 2, 3}).values, (std::vector<double>{10, 30, 50}));
  EtsOptions sum;
  sum.aggregation = EtsAggregation::Sum;
  EXPECT_EQ(prepared({10, 20, 40, 50}, {2, 1, 2, 3}, sum).values,
            (std::vector<double>{20, 50, 50}));

  // A counted slot whose observations all lack values holds 0.
  FakeContext ctx;
  // Time 2 is present but its value is blank. The slot therefore counts as observed, and
  // completion must not turn its 0 into the neighbours' mean of 1.
  std::vector<FunctionArg> args{{Value::from_array(Array::from_column(
                                      {Value::number(4), Value(), Value::number(6)})),
                                  true},
                                 {column_of({1, 2, 3}), true}};
  EtsOptions count;
  count.aggregation = EtsAggregation::Count;
  auto s = prepare_ets_series(args, ctx, 0, 1, count);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->values, (std::vector<double>{1, 0, 1}));
}

// The argument lists stop at index 3, so the options read from indices 4 and 5 are absent and must
// fall back to their defaults.
TEST(ForecastFunctions, Options) {
  // A blank cell given by reference means no season; an omitted one, automatic.
  const std::vector<FunctionArg> blank_ref{{}, {}, {}, {Value(), true}};
  auto o = read_ets_options(blank_ref, 3, 4, 5);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->seasonality, SeasonalityMode::NoSeason);
  const std::vector<FunctionArg> omitted{{}, {}, {}, {Value(), false}};
  EXPECT_EQ(read_ets_options(omitted, 3, 4, 5)->seasonality, SeasonalityMode::Auto);
  const std::vector<FunctionArg> bad{{}, {}, {}, {Value::number(8761), false}};
  EXPECT_EQ(read_ets_options(bad, 3, 4, 5).error(), CellError::Num);
}

TEST(ForecastFunctions, ForecastsAndErrors) {
  std::vector<double> values;
  for (int k = 0; k < 12; ++k) values.push_back(5 + 0.3 * k + (k % 3 == 0 ? 1 : 0));
  const Value v = column_of(values);
  const Value t = column_of(one_to(12));
  const Value f13 = call("FORECAST.ETS", {13, v, t, 0});
  const Value f14 = call("FORECAST.ETS", {14, v, t, 0});
  ASSERT_TRUE(f13.is_number());
  // The target lies one and a half steps past the last time, so its forecast is midway between
  // those of the whole steps.
  expect_number(call("FORECAST.ETS", {13.5, v, t, 0}),
              (f13.as_number() + f14.as_number()) / 2, 1e-12);
  // Time 11 lies before the last observation, which cannot be forecast. Times 1, 2, 5 and 7 leave
  // three of seven positions empty, too many to complete. Columns of unequal length give #N/A, and
  // that check comes before the statistic is computed, as the constant series against 12 times
  // shows.
  run_cases({
      {"FORECAST.ETS", {11, v, t}, NUM},
      {"FORECAST.ETS", {13, v, column_of(one_to(11))}, NA},
      {"FORECAST.ETS", {13, column_of({1, 2, 3, 4}), column_of({1, 2, 5, 7})}, NUM},
      {"FORECAST.ETS", {13, v, t, 1, 2}, NUM},
      {"FORECAST.ETS", {13, v, t, 1, 1, 8}, NUM},
      {"FORECAST.ETS", {NA, v, t}, NA},
      {"FORECAST.ETS", {13, column_of({1, 2}), arr({{1, "x"}})}, VAL},
      {"FORECAST.ETS.STAT", {v, t, 9}, NUM},
      {"FORECAST.ETS.STAT", {v, t, 8}, 1},
      {"FORECAST.ETS.STAT", {column_of({3, 3, 3}), t, 4, 0}, NA},
  });
  // Lifted over an array of targets.
  const Value both = call("FORECAST.ETS", {arr({{13, 14}}), v, t, 0});
  ASSERT_TRUE(both.is_array());
  // The first element must equal the scalar call exactly, so lifting changes nothing in the
  // calculation.
  expect_same(both.as_array().data[0], f13);
}

TEST(ForecastFunctions, ConfidenceInterval) {
  std::vector<double> values;
  for (int k = 0; k < 12; ++k) values.push_back(5 + 0.3 * k + (k % 3 == 0 ? 1 : 0));
  const Value v = column_of(values);
  const Value t = column_of(one_to(12));
  // One step ahead: the quantile times the root mean squared one-step error.
  const EtsModel model = fit_ets_model(values, 0);
  // A two-sided 95% interval leaves 2.5% in each tail, hence the quantile at 0.975. The divisor 12
  // is the number of observations, and the model is fitted without a season to match the 0 passed
  // to the function.
  expect_number(call("FORECAST.ETS.CONFINT", {13, v, t, 0.95, 0}),
                normal_inverse(0.975) * std::sqrt(model.sse / 12), 1e-12);
  const Value near = call("FORECAST.ETS.CONFINT", {13, v, t, 0.95, 0});
  const Value far = call("FORECAST.ETS.CONFINT", {20, v, t, 0.95, 0});
  ASSERT_TRUE(far.is_number());
  // The interval may stay equal but must not narrow as the target moves away.
  EXPECT_GE(far.as_number(), near.as_number());
  // Confidence must lie strictly between 0 and 1; at 1 the normal quantile would be infinite.
  run_cases({
      {"FORECAST.ETS.CONFINT", {13, v, t, 1}, NUM},
      {"FORECAST.ETS.CONFINT", {13, v, t, 0}, NUM},
      {"FORECAST.ETS.CONFINT", {11, v, t}, NUM},
      {"FORECAST.ETS.CONFINT", {13, v, t, "x"}, VAL},
  });
}

TEST(ForecastFunctions, Statistics) {
  // Month ends over two whole years: the mean days per step.
  std::vector<double> times, values;
  for (int i = 0; i < 25; ++i) {
    const int y = 2020 + (i / 12), m = i % 12 + 1;
    // Day 0 of the next month is the last day of this one. For December the month passed is 13,
    // which has to roll over into January of the next year.
    times.push_back(*date_to_serial(false, y, m + 1, 0));
    // The alternating 1 makes the steps 2 and 0 in turn, so the mean change that scales MASE is
    // not zero.
    values.push_back(100 + i + (i % 2));
  }
  const Value t = column_of(times), v = column_of(values);
  // The 25 dates span 24 steps, 731 days from 31 January 2020 to 31 January 2022, or about 30.46
  // days per step.
  expect_number(call("FORECAST.ETS.STAT", {v, t, 8}), (times.back() - times.front()) / 24);
  EXPECT_NEAR(call("FORECAST.ETS.STAT", {v, t, 8}).as_number(), 30.4, 0.1);
  for (int type = 1; type <= 7; ++type) {
    SCOPED_TRACE(type);
    const Value s = call("FORECAST.ETS.STAT", {v, t, type});
    ASSERT_TRUE(s.is_number());
    EXPECT_GE(s.as_number(), 0);
  }
  // A constant series has no change between steps: MASE is #DIV/0!.
  expect_same(call("FORECAST.ETS.STAT", {column_of({3, 3, 3, 3}), column_of(one_to(4)), 4, 0}),
              DIV0);
}

}  // namespace
}  // namespace tavix
