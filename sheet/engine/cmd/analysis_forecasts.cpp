// The toolpak's forecasting tools: the trailing moving average and simple
// exponential smoothing of one series, with optional standard errors.
#include <cmath>
#include <optional>

#include "sheet/engine/cmd/analysis.h"

namespace tavix {

namespace {

struct Forecast {
  bool defined = false;
  double value = 0;
};

// Row t: the forecast beside x_t (#N/A when undefined) and, asked for, the
// standard error over the last N actual values and their forecasts.
ToolReport write_forecast_report(const std::vector<double>& x, const std::vector<Forecast>& f, std::size_t window,
                                 const JsonValue& params) {
  ToolReport report;
  const Value na = Value::error(CellError::NA);
  for (std::size_t t = 0; t < f.size(); ++t) {
    report.put_value(uint32_t(t), 0, f[t].defined ? report_number(f[t].value) : na);
  }
  if (!tool_param_bool(params, "standardErrors") || f.empty()) return report;
  for (std::size_t t = 0; t < f.size(); ++t) {
    Value error = na;
    if (t + 1 >= window) {
      double sum = 0;
      bool all = true;
      for (std::size_t j = t + 1 - window; j <= t; ++j) {
        if (!f[j].defined) {
          all = false;
          break;
        }
        sum += (x[j] - f[j].value) * (x[j] - f[j].value);
      }
      if (all) error = report_number(std::sqrt(sum / double(window)));
    }
    report.put_value(uint32_t(t), 1, std::move(error));
  }
  return report;
}

}  // namespace

ToolResult run_moving_average(EngineState& state, const JsonValue& params) {
  auto series = read_tool_series(state, params);
  if (!series) return std::unexpected(series.error());
  const std::vector<double>& x = *series;
  const double interval = tool_param_number(params, "interval").value_or(3);
  if (!(interval >= 1) || interval != std::trunc(interval) || interval > double(x.size())) {
    return command_message("The interval must be a whole number from 1 to the number of data points.");
  }
  const std::size_t n = std::size_t(interval);
  std::vector<Forecast> f(x.size());
  double sum = 0;
  for (std::size_t t = 0; t < x.size(); ++t) {
    sum += x[t];
    if (t >= n) sum -= x[t - n];
    f[t] = Forecast{t + 1 >= n, sum / double(n)};
  }
  return write_forecast_report(x, f, n, params);
}

ToolResult run_exponential_smoothing(EngineState& state, const JsonValue& params) {
  auto series = read_tool_series(state, params);
  if (!series) return std::unexpected(series.error());
  const std::vector<double>& x = *series;
  const double damping = tool_param_number(params, "damping").value_or(0.3);
  if (!(damping >= 0 && damping <= 1)) return command_message("The damping factor must be between 0 and 1.");
  std::vector<Forecast> f(x.size());
  if (x.size() >= 2) f[1] = Forecast{true, x[0]};
  for (std::size_t t = 2; t < x.size(); ++t) f[t] = Forecast{true, x[t - 1] * (1 - damping) + f[t - 1].value * damping};
  return write_forecast_report(x, f, 3, params);
}

}  // namespace tavix
