// The forecast catalogue: 4 entries in their fixed order, all Statistical.
// The target date and the options are lifted over arrays (an array of
// target dates gives an array of forecasts); values and timeline are taken
// whole.
#include <vector>

#include "sheet/functions/detail/forecast_impl.h"
#include "sheet/functions/registry.h"

namespace tavix {

namespace {

using namespace tavix::forecast;

constexpr auto kStat = FunctionCategory::Statistical;

constexpr uint8_t kMarksEts[] = {1, 0, 0, 1, 1, 1};
constexpr uint8_t kMarksConfint[] = {1, 0, 0, 1, 1, 1, 1};
constexpr uint8_t kMarksSeasonality[] = {0, 0, 1, 1};
constexpr uint8_t kMarksStat[] = {0, 0, 1, 1, 1, 1};

constexpr FunctionSpec kEntries[] = {
    {"FORECAST.ETS", kMarksEts,
     "FORECAST.ETS(target_date, values, timeline, [seasonality], [data_completion], "
     "[aggregation])",
     "Forecasts a value by additive (AAA) exponential smoothing.", 3, 6, fn_forecast_ets, kStat,
     false},
    {"FORECAST.ETS.CONFINT", kMarksConfint,
     "FORECAST.ETS.CONFINT(target_date, values, timeline, [confidence_level], [seasonality], "
     "[data_completion], [aggregation])",
     "Half-width of the confidence interval around a FORECAST.ETS value.", 3, 7,
     fn_forecast_ets_confint, kStat, false},
    {"FORECAST.ETS.SEASONALITY", kMarksSeasonality,
     "FORECAST.ETS.SEASONALITY(values, timeline, [data_completion], [aggregation])",
     "Length of the repeating pattern detected in a time series.", 2, 4,
     fn_forecast_ets_seasonality, kStat, false},
    {"FORECAST.ETS.STAT", kMarksStat,
     "FORECAST.ETS.STAT(values, timeline, statistic_type, [seasonality], [data_completion], "
     "[aggregation])",
     "A statistic of the FORECAST.ETS model: 1 alpha, 2 beta, 3 gamma, 4 MASE, 5 SMAPE, 6 MAE, "
     "7 RMSE, 8 step size.",
     3, 6, fn_forecast_ets_stat, kStat, false},
};

}  // namespace

std::vector<FunctionSpec> forecast_catalogue() {
  return std::vector<FunctionSpec>(std::begin(kEntries), std::end(kEntries));
}

}  // namespace tavix
