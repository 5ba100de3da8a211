// Private: the forecast functions' options and series preparation
// (forecast_functions.cpp), and the implementations of the forecast
// catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/forecast_timeline.h"
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix::forecast {

enum class SeasonalityMode : uint8_t { Auto, NoSeason, Fixed };

// The rule for observations that share a timeline slot; the numbers are the
// aggregation argument's (0 also means Average).
enum class EtsAggregation : uint8_t {
  Average = 1,
  Count = 2,
  CountA = 3,
  Max = 4,
  Median = 5,
  Min = 6,
  Sum = 7,
};

struct EtsOptions {
  SeasonalityMode seasonality = SeasonalityMode::Auto;
  size_t fixed_period = 0;  // 2 .. 8,760 when Fixed
  bool complete_missing = true;
  EtsAggregation aggregation = EtsAggregation::Average;
};

struct PreparedSeries {
  std::vector<double> values;  // one per slot 0 .. K, gaps completed
  Timeline timeline;
  double step_size = 0;
  size_t period = 0;  // 0: no season
};

// The options at the given positions (none for the seasonality of
// FORECAST.ETS.SEASONALITY, which is always automatic). An option counts
// when given (a blank cell by reference reads 0); it must be finite and, once
// truncated, allowed (#NUM! otherwise).
FnResult<EtsOptions> read_ets_options(std::span<const FunctionArg> args,
                                      std::optional<size_t> seasonality, size_t completion,
                                      size_t aggregation);

// The regular series of the values and timeline arguments.
FnResult<PreparedSeries> prepare_ets_series(std::span<const FunctionArg> args, EvalContext& ctx,
                                            size_t values_at, size_t timeline_at,
                                            const EtsOptions& options);

// The season length of a completed series by autocorrelation of its
// residuals from a straight line; 0 for none.
size_t detect_season_length(std::span<const double> y);

// The standard normal quantile of p, for the confidence interval.
FnResult<double> confidence_quantile(double p);

FunctionBody fn_forecast_ets, fn_forecast_ets_confint, fn_forecast_ets_seasonality,
    fn_forecast_ets_stat;

}  // namespace tavix::forecast
