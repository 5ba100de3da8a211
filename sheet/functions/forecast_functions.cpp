// FORECAST.ETS, FORECAST.ETS.CONFINT, FORECAST.ETS.SEASONALITY and
// FORECAST.ETS.STAT.
//
// Each call turns its values and timeline into a regular series (sorted by
// the timeline, every observation in its slot, observations sharing a slot
// aggregated, gaps completed), finds the season length and, but for the
// season and the step size, fits the model of forecast_model.h.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/dynamic_grid.h"
#include "sheet/functions/detail/forecast_impl.h"
#include "sheet/functions/detail/forecast_model.h"
#include "sheet/functions/detail/forecast_timeline.h"
#include "sheet/functions/detail/order_statistics.h"
#include "sheet/functions/detail/special.h"

namespace tavix::forecast {
namespace {

// Bounds the number of input cells and also the number of slots. Since prepare_ets_series requires
// K below this, two dates far apart with a tiny step elsewhere cannot make it allocate a huge
// series.
constexpr size_t kMaxPoints = 200'000;
// The longest season a caller may fix and the longest lag detect_season_length tries.
constexpr size_t kMaxSeason = 8'760;

struct ArgPositions {
  size_t values = 0, timeline = 1;
  std::optional<size_t> seasonality;
  size_t completion = 0, aggregation = 0;
};

// A given option: finite, truncated toward zero.
FnResult<std::optional<double>> option_arg(std::span<const FunctionArg> args,
                                           std::optional<size_t> i) {
  // An empty result tells the caller to keep the default already held in EtsOptions.
  if (!i || !arg_given(args, *i)) return std::optional<double>();
  TAVIX_TRY(x, arg_number(args, *i));
  if (!std::isfinite(x)) return std::unexpected(CellError::Num);
  // 1.9 reads as 1, and -0.5 as negative zero, which compares equal to 0 and so passes as option
  // 0.
  return std::optional<double>(std::trunc(x));
}

}  // namespace

// CONFINT passes the upper tail point: a confidence of 0.95 arrives as p = 0.975 and yields about
// 1.96. A quantile that is not finite becomes #NUM! instead of an endless interval.
FnResult<double> confidence_quantile(double p) {
  const double z = normal_inverse(p);
  if (!std::isfinite(z)) return std::unexpected(CellError::Num);
  return z;
}

// The last three parameters are argument positions, since each function lays out its options
// differently. An empty seasonality position keeps the default mode. Options are read in the order
// season, completion, aggregation, so the first bad one decides the error.
FnResult<EtsOptions> read_ets_options(std::span<const FunctionArg> args,
                                      std::optional<size_t> seasonality, size_t completion,
                                      size_t aggregation) {
  EtsOptions o;
  TAVIX_TRY(s, option_arg(args, seasonality));
  if (s) {
    // 1 asks for detection and is not a season of one slot, 0 switches the season off, and 2 to
    // 8,760 is the season length itself. Anything else, such as -1, is #NUM!.
    if (*s == 1) {
      o.seasonality = SeasonalityMode::Auto;
    } else if (*s == 0) {
      o.seasonality = SeasonalityMode::NoSeason;
    } else if (*s >= 2 && *s <= double(kMaxSeason)) {
      o.seasonality = SeasonalityMode::Fixed;
      o.fixed_period = size_t(*s);
    } else {
      return std::unexpected(CellError::Num);
    }
  }
  TAVIX_TRY(c, option_arg(args, completion));
  if (c) {
    if (*c != 0 && *c != 1) return std::unexpected(CellError::Num);
    o.complete_missing = *c == 1;
  }
  TAVIX_TRY(a, option_arg(args, aggregation));
  if (a) {
    if (!(*a >= 0 && *a <= 7)) return std::unexpected(CellError::Num);
    // Code 0 means the same as 1. The cast relies on the enumerators being numbered in step with
    // the codes 1 to 7.
    o.aggregation = EtsAggregation(int(*a) == 0 ? 1 : int(*a));
  }
  return o;
}

// Finds the season as the strongest local peak in the autocorrelation of the detrended series, and
// returns 0 when no lag from 2 up stands out. The answer is in slots, so gaps must already be
// filled or zeroed.
size_t detect_season_length(std::span<const double> y) {
  const size_t n = y.size();
  if (n < 2) return 0;
  std::vector<double> r(y.begin(), y.end());
  {
    // A trend makes near neighbours alike at every short lag and would drown the seasonal peak, so
    // the fitted line is taken out first.
    const IndexLine line = fit_index_line(y);
    for (size_t k = 0; k < n; ++k) r[k] = y[k] - (line.intercept + line.slope * double(k));
  }
  double Z = 0, Y = 0;
  for (size_t k = 0; k < n; ++k) Z += r[k] * r[k], Y += y[k] * y[k];
  // A series that is constant or an exact line leaves only rounding noise, whose correlations mean
  // nothing. This test also keeps Z, the divisor below, from being zero.
  if (!std::isfinite(Z) || Z <= std::max(Y, 2.2250738585072014e-308) * 1e-20) return 0;

  // A season must fit at least twice into the data. One further lag is computed so that the peak
  // test at P has a right-hand neighbour: 24 points give P = 12 and last_lag = 13.
  const size_t P = std::min(n / 2, kMaxSeason);
  const size_t last_lag = std::min(P + 1, n - 1);
  std::vector<double> rho(last_lag + 1);
  for (size_t L = 0; L <= last_lag; ++L) {
    // Four running sums let the loop use the vector units; up to 8,761 lags
    // over 200,000 points is the costly part of a call.
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    // The overlap shrinks as the lag grows while the divisor stays Z, which damps long lags. With
    // 48 points and a clean season of 12, lag 12 scores near 0.75 and lag 24 near 0.5, so the
    // basic period beats its multiples.
    const size_t len = n - L;
    const double* a = r.data();
    const double* b = r.data() + L;
    size_t t = 0;
    for (; t + 4 <= len; t += 4) {
      s0 += a[t] * b[t];
      s1 += a[t + 1] * b[t + 1];
      s2 += a[t + 2] * b[t + 2];
      s3 += a[t + 3] * b[t + 3];
    }
    for (; t < len; ++t) s0 += a[t] * b[t];
    rho[L] = ((s0 + s1) + (s2 + s3)) / Z;
  }
  // The bar starts at 0.2 for 100 points and then rises to the best peak so far. As a later peak
  // must exceed it strictly, the shortest of equal peaks wins.
  double threshold = 2 / std::sqrt(double(n));
  size_t found = 0;
  for (size_t L = 2; L <= P && L <= last_lag; ++L) {
    const double next = L + 1 <= last_lag ? rho[L + 1] : -std::numeric_limits<double>::infinity();
    // Strict on the left and loose on the right, so a flat top counts once, at its first lag.
    if (rho[L] > rho[L - 1] && rho[L] >= next && rho[L] > threshold) {
      found = L;
      threshold = rho[L];
    }
  }
  return found;
}

namespace {

// A missing value means the timeline has a date whose value cell is empty. Such a row still helps
// to define the step and the range of the timeline.
struct Observation {
  double time = 0;
  std::optional<double> value;
};

// Except for the two counts, xs must not be empty: the average would divide by zero, and the
// maximum, minimum and median would dereference nothing. The caller only comes here with a filled
// group.
double aggregate_slot(EtsAggregation rule, std::vector<double>& xs) {
  switch (rule) {
    case EtsAggregation::Average: {
      double s = 0;
      for (double x : xs) s += x;
      return s / double(xs.size());
    }
    case EtsAggregation::Count:
    case EtsAggregation::CountA: return double(xs.size());
    case EtsAggregation::Max: return *std::max_element(xs.begin(), xs.end());
    case EtsAggregation::Min: return *std::min_element(xs.begin(), xs.end());
    case EtsAggregation::Median: return *median_of_numbers(xs);
    case EtsAggregation::Sum: {
      double s = 0;
      for (double x : xs) s += x;
      return s;
    }
  }
  return 0;
}

}  // namespace

// Pairs the cells, sorts them by time, derives the step from the distinct times, then drops each
// observation into slot 0 to K. Only after that are gaps judged and filled and the season chosen,
// because both need the finished slots.
FnResult<PreparedSeries> prepare_ets_series(std::span<const FunctionArg> args, EvalContext& ctx,
                                            size_t values_at, size_t timeline_at,
                                            const EtsOptions& options) {
  if (values_at >= args.size() || timeline_at >= args.size())
    return std::unexpected(CellError::Value);
  const Value values_v = value_as_array(args[values_at].value);
  const Value timeline_v = value_as_array(args[timeline_at].value);
  const std::vector<Value>& vs = values_v.as_array().data;
  const std::vector<Value>& ts = timeline_v.as_array().data;
  // Only the element counts are compared, so a row of values may go with a column of dates.
  if (vs.size() != ts.size()) return std::unexpected(CellError::NA);
  if (vs.size() > kMaxPoints) return std::unexpected(CellError::Num);

  std::vector<Observation> obs;
  obs.reserve(vs.size());
  for (size_t i = 0; i < vs.size(); ++i) {
    const Value& v = vs[i];
    const Value& t = ts[i];
    // Rows are checked in input order, and within a row an error in the timeline wins over one in
    // the values.
    if (t.is_error()) return std::unexpected(t.as_error());
    // A value without a date is #VALUE!, a date without a value is kept as an empty observation,
    // and a row with both cells empty is skipped.
    if (!v.is_empty()) {
      if (v.is_error()) return std::unexpected(v.as_error());
      if (!v.is_number() || !t.is_number()) return std::unexpected(CellError::Value);
      if (!std::isfinite(t.as_number())) return std::unexpected(CellError::Value);
      obs.push_back({t.as_number(), v.as_number()});
    } else if (!t.is_empty()) {
      if (!t.is_number() || !std::isfinite(t.as_number())) return std::unexpected(CellError::Value);
      obs.push_back({t.as_number(), std::nullopt});
    }
  }
  if (obs.empty()) return std::unexpected(CellError::Num);
  // Ascending order is what detect_timeline expects, and it also makes the observations of one
  // slot adjacent, which the grouping below depends on.
  std::stable_sort(obs.begin(), obs.end(),
                   [](const Observation& a, const Observation& b) { return a.time < b.time; });
  // Repeated times must go, since a gap of zero would become the smallest step and spoil the
  // detection.
  std::vector<double> distinct;
  for (const Observation& o : obs)
    if (distinct.empty() || distinct.back() != o.time) distinct.push_back(o.time);
  if (distinct.size() < 2) return std::unexpected(CellError::Num);
  const bool date1904 = ctx.uses_1904_dates();
  TAVIX_TRY(timeline, detect_timeline(distinct, date1904));
  const std::optional<double> last = timeline_position(timeline, distinct.back());
  if (!last) return std::unexpected(CellError::Num);
  // K is the index of the last slot. The negated test below also turns away NaN.
  const double K = std::round(*last);
  if (!(K >= 1 && K < double(kMaxPoints))) return std::unexpected(CellError::Num);
  const size_t slots = size_t(K) + 1;

  std::vector<double> values(slots, 0.0);
  std::vector<bool> present(slots, false);
  std::vector<double> group;
  std::optional<size_t> slot;
  bool slot_open = false;
  // Ends the current slot. Under the count rules a slot with a date but no value is present with
  // the value 0; under the other rules it stays missing and is left to the gap handling.
  auto close = [&] {
    if (!slot_open) return;
    const bool counts = options.aggregation == EtsAggregation::Count ||
                        options.aggregation == EtsAggregation::CountA;
    if (counts || !group.empty()) {
      present[*slot] = true;
      values[*slot] = counts ? double(group.size()) : aggregate_slot(options.aggregation, group);
    }
    group.clear();
  };
  for (const Observation& o : obs) {
    const std::optional<double> p = timeline_position(timeline, o.time);
    if (!p) return std::unexpected(CellError::Num);
    const double q = std::round(*p);
    if (!(q >= 0 && q <= K)) return std::unexpected(CellError::Num);
    const size_t s = size_t(q);
    // Times ascend, so a change of slot means the previous one is complete and a single group
    // buffer is enough.
    if (!slot_open || s != *slot) {
      close();
      slot = s;
      slot_open = true;
    }
    if (o.value) group.push_back(*o.value);
  }
  // No later observation closes the last slot, so it is done here.
  close();

  size_t missing = 0;
  std::optional<size_t> first_present, last_present;
  for (size_t i = 0; i < slots; ++i) {
    if (present[i]) {
      if (!first_present) first_present = i;
      last_present = i;
    } else {
      ++missing;
    }
  }
  if (!first_present) return std::unexpected(CellError::Num);
  // Gaps are counted before any filling. Of 10 slots 3 may be missing, but 4 are too many.
  if (double(missing) > 0.3 * double(slots)) return std::unexpected(CellError::Num);

  // Without completion the gaps keep the 0 they were created with, and the model treats it as a
  // real observation.
  if (options.complete_missing) {
    std::optional<size_t> before;
    for (size_t i = 0; i < slots; ++i) {
      if (present[i]) {
        before = i;
        continue;
      }
      if (i < *first_present) {
        values[i] = values[*first_present];
      } else if (i > *last_present) {
        values[i] = values[*last_present];
      } else {
        // The slot lies strictly between the first and last present ones, so `before` is set and
        // the search must end. With 10 in slot 2 and 40 in slot 5, slots 3 and 4 become 20 and 30.
        size_t after = i + 1;
        while (!present[after]) ++after;
        const double f = double(i - *before) / double(after - *before);
        values[i] = values[*before] + f * (values[after] - values[*before]);
      }
    }
  }

  PreparedSeries out;
  out.values = std::move(values);
  out.timeline = timeline;
  // Monthly steps differ in days, so their mean is reported: 1 January to 1 December 2023 is 334
  // days over 11 steps, about 30.36.
  out.step_size = timeline.kind == TimelineKind::Numeric
                      ? timeline.step
                      : (distinct.back() - distinct.front()) / K;
  // A fixed season is taken even if it is longer than the series; initial_seasons copes with that.
  // Detection needs four slots, as with fewer no lag of 2 fits twice.
  if (options.seasonality == SeasonalityMode::Fixed) {
    out.period = options.fixed_period;
  } else if (options.seasonality == SeasonalityMode::NoSeason || out.values.size() < 4) {
    out.period = 0;
  } else {
    out.period = detect_season_length(out.values);
  }
  return out;
}

namespace {

// The steps from the last slot to the target: #NUM! before it or off the
// timeline.
FnResult<double> steps_ahead(const PreparedSeries& s, double target) {
  const std::optional<double> p = timeline_position(s.timeline, target);
  if (!p) return std::unexpected(CellError::Num);
  // With 12 slots the last index is 11, so a target at position 13.5 is 2.5 steps ahead.
  const double h = *p - double(s.values.size() - 1);
  // The small allowance lets a target on the last date through when rounding puts it just below
  // zero; the callers then clamp h to 0.
  if (!std::isfinite(h) || h < -1e-9) return std::unexpected(CellError::Num);
  return h;
}

// The model is defined at whole steps only, so a target between two of them is interpolated: h =
// 2.5 gives the midpoint of the forecasts for steps 2 and 3.
double forecast_at(const EtsModel& m, size_t n, double h) {
  h = std::max(h, 0.0);
  const double k = std::floor(h);
  auto F = [&](double j) {
    double s = 0;
    // Seasons are indexed by slot number modulo the period, as in the fitting recursion. With 24
    // slots and a season of 12, step 1 is slot 24 and uses index 0.
    if (m.period > 0) s = m.seasons[size_t(double(n - 1) + j) % m.period];
    return m.level + j * m.trend + s;
  };
  const double fk = F(k);
  if (h == k) return fk;
  return fk + (h - k) * (F(k + 1) - fk);
}

}  // namespace

// FORECAST.ETS(target_date, values, timeline, [seasonality],
// [data_completion], [aggregation]).
Value fn_forecast_ets(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(target, arg_number(args, 0));
  TAVIX_TRY(options, read_ets_options(args, 3, 4, 5));
  TAVIX_TRY(series, prepare_ets_series(args, ctx, 1, 2, options));
  TAVIX_TRY(h, steps_ahead(series, target));
  // The fit is the costly part, so it runs only once the arguments, the series and the target have
  // passed.
  const EtsModel model = fit_ets_model(series.values, series.period);
  return finish_result(forecast_at(model, series.values.size(), h));
}

// FORECAST.ETS.CONFINT(target_date, values, timeline, [confidence_level],
// [seasonality], [data_completion], [aggregation]).
Value fn_forecast_ets_confint(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(target, arg_number(args, 0));
  double confidence = 0.95;
  if (arg_given(args, 3)) {
    TAVIX_TRY(c, arg_number(args, 3));
    if (!(c > 0 && c < 1)) return Value::error(CellError::Num);
    confidence = c;
  }
  TAVIX_TRY(options, read_ets_options(args, 4, 5, 6));
  TAVIX_TRY(series, prepare_ets_series(args, ctx, 1, 2, options));
  TAVIX_TRY(h, steps_ahead(series, target));
  // The interval has two sides, so half of the remaining probability lies above it: 0.95 becomes
  // 0.975.
  TAVIX_TRY(z, confidence_quantile((confidence + 1) / 2));
  const EtsModel model = fit_ets_model(series.values, series.period);
  // The width changes at whole steps only: a target 2.5 steps ahead gets that of step 3. D counts
  // the earlier steps whose errors feed into the forecast, and is 0 up to one step ahead.
  const double H = std::ceil(std::max(h, 0.0));
  const double D = std::max(H, 1.0) - 1;
  const double a = model.alpha, A = model.alpha * model.beta, g = model.gamma;
  // This is the closed form of the sum of (a + A*j)^2 for j = 1 to D. With a = 0.5, A = 0.1 and D
  // = 2 it is 0.36 + 0.49 = 0.85. A is alpha times beta because the recursion moves the trend by
  // that product.
  double E = D * a * a + a * A * D * (D + 1) + A * A * D * (D + 1) * (2 * D + 1) / 6;
  if (model.period > 0) {
    const double m = double(model.period);
    const double G = std::floor(D / m);
    // At each whole season among those steps the weight is a + A*j + g, and this adds the extra
    // g^2 + 2*g*(a + A*j) for j = m, 2m up to G*m.
    E += g * g * G + 2 * g * (a * G + A * m * G * (G + 1) / 2);
  }
  // The mean squared one-step error, widened by the accumulated weights.
  const double variance = (1 + E) * model.sse / double(std::max<size_t>(model.count, 1));
  return finish_result(z * std::sqrt(std::max(variance, 0.0)));
}

// FORECAST.ETS.SEASONALITY(values, timeline, [data_completion],
// [aggregation]).
Value fn_forecast_ets_seasonality(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(options, read_ets_options(args, std::nullopt, 2, 3));
  TAVIX_TRY(series, prepare_ets_series(args, ctx, 0, 1, options));
  // 0 reports that no season was found or the series was too short to look.
  return finish_result(double(series.period));
}

// FORECAST.ETS.STAT(values, timeline, statistic_type, [seasonality],
// [data_completion], [aggregation]).
Value fn_forecast_ets_stat(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(x, arg_number(args, 2));
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  const double type = std::trunc(x);
  if (type < 1 || type > 8) return Value::error(CellError::Num);
  TAVIX_TRY(options, read_ets_options(args, 3, 4, 5));
  TAVIX_TRY(series, prepare_ets_series(args, ctx, 0, 1, options));
  // The step size comes from the timeline alone, so it is answered without a fit.
  if (type == 8) return finish_result(series.step_size);
  const EtsModel model = fit_ets_model(series.values, series.period);
  const std::vector<double>& y = series.values;
  const std::vector<double>& e = model.residuals;
  const size_t n = y.size();
  double abs_sum = 0, sq_sum = 0;
  for (double r : e) abs_sum += std::fabs(r), sq_sum += r * r;
  const double mae = abs_sum / double(std::max<size_t>(n, 1));
  switch (int(type)) {
    case 1: return finish_result(model.alpha);
    case 2: return finish_result(model.beta);
    case 3: return finish_result(model.gamma);
    case 4: {
      // The scale is the mean change from one slot to the next, the error of simply repeating the
      // previous value. A prepared series has at least two slots, so n - 1 is not zero; a flat
      // series gives #DIV/0!.
      double d = 0;
      for (size_t t = 1; t < n; ++t) d += std::fabs(y[t] - y[t - 1]);
      d /= double(n - 1);
      if (d == 0) return Value::error(CellError::Div0);
      return finish_result(mae / d);
    }
    case 5: {
      double s = 0;
      size_t k = 0;
      for (size_t t = 0; t < n; ++t) {
        // y - e is the model's fitted value. For y = 100 and e = 20 the fit is 80, the mean size
        // 90 and the term 20 / 90. Slots where both are zero are left out of the sum and the
        // count.
        const double q = (std::fabs(y[t] - e[t]) + std::fabs(y[t])) / 2;
        if (q > 0) {
          s += std::fabs(e[t]) / q;
          ++k;
        }
      }
      return finish_result(k ? s / double(k) : 0.0);
    }
    case 6: return finish_result(mae);
    // Only type 7 is left, the root of the mean squared error.
    default: return finish_result(std::sqrt(sq_sum / double(std::max<size_t>(n, 1))));
  }
}

}  // namespace tavix::forecast
