// The toolpak's forecasting tools (the trailing moving average and simple
// exponential smoothing of one series, with optional standard errors) and
// its histogram with cumulative and pareto tables.
#include <algorithm>
#include <cmath>
#include <optional>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/analysis.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Undefined until set. The value may hold a partial result while `defined` is false, so readers
// must test the flag first.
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
    // Guards the unsigned subtraction below, which would wrap for earlier rows. A full window of
    // defined forecasts is needed as well: a moving average with interval 3 has its first forecast
    // at row 2, so its first error appears at row 4.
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
      // Root of the mean squared error, divided by the full window: differences of 1, 2 and 2 give
      // sqrt(9 / 3), about 1.73.
      if (all) error = report_number(std::sqrt(sum / double(window)));
    }
    report.put_value(uint32_t(t), 1, std::move(error));
  }
  return report;
}

}  // namespace

// The average at row t includes x[t] itself and the n - 1 values before it.
ToolResult run_moving_average(EngineState& state, const JsonValue& params) {
  auto series = read_tool_series(state, params);
  if (!series) return std::unexpected(series.error());
  const std::vector<double>& x = *series;
  const double interval = tool_param_number(params, "interval").value_or(3);
  // Written as a negated comparison so that NaN is refused too. The upper bound also refuses an
  // empty series, and the default of 3 when there are fewer than three points.
  if (!(interval >= 1) || interval != std::trunc(interval) || interval > double(x.size())) {
    return command_message("The interval must be a whole number from 1 to the number of data points.");
  }
  const std::size_t n = std::size_t(interval);
  std::vector<Forecast> f(x.size());
  double sum = 0;
  for (std::size_t t = 0; t < x.size(); ++t) {
    sum += x[t];
    // Dropping the value that leaves the window keeps the work linear whatever the interval. For
    // 1, 2, 3, 4 with n = 3, row 2 gives 6 / 3 = 2 and row 3 gives (10 - 1) / 3 = 3.
    if (t >= n) sum -= x[t - n];
    f[t] = Forecast{t + 1 >= n, sum / double(n)};
  }
  return write_forecast_report(x, f, n, params);
}

// Each forecast builds on the one before, so the rows must be filled in order. Damping is the
// weight of the old forecast: 0 repeats the previous actual value, 1 keeps the first value
// throughout.
ToolResult run_exponential_smoothing(EngineState& state, const JsonValue& params) {
  auto series = read_tool_series(state, params);
  if (!series) return std::unexpected(series.error());
  const std::vector<double>& x = *series;
  const double damping = tool_param_number(params, "damping").value_or(0.3);
  if (!(damping >= 0 && damping <= 1)) return command_message("The damping factor must be between 0 and 1.");
  std::vector<Forecast> f(x.size());
  // Row 0 has nothing before it and stays #N/A; row 1 is seeded with the first value. For 10, 20,
  // 30 and damping 0.3, row 1 is 10 and row 2 is 20 * 0.7 + 10 * 0.3 = 17.
  if (x.size() >= 2) f[1] = Forecast{true, x[0]};
  for (std::size_t t = 2; t < x.size(); ++t) f[t] = Forecast{true, x[t - 1] * (1 - damping) + f[t - 1].value * damping};
  // The error window is fixed at 3 here, so with forecasts starting at row 1 the first standard
  // error stands at row 3.
  return write_forecast_report(x, f, 3, params);
}

}  // namespace tavix

namespace tavix {

namespace {

struct HistogramRow {
  Value label;
  uint64_t count = 0;
};

// Takes the rows in the order given, so the cumulative column of the pareto table accumulates in
// its sorted order. `c` is the table's left column.
void write_histogram_table(bool cumulative, ToolReport& report, uint32_t c, const std::vector<HistogramRow>& rows,
                           uint64_t total) {
  report.put_text(0, c, "Bin");
  report.put_text(0, c + 1, "Frequency");
  if (cumulative) report.put_text(0, c + 2, "Cumulative %");
  uint64_t running = 0;
  for (uint32_t r = 0; r < rows.size(); ++r) {
    report.put_value(r + 1, c, rows[r].label);
    report.put_number(r + 1, c + 1, double(rows[r].count));
    if (!cumulative) continue;
    running += rows[r].count;
    // The total is 0 when bins were supplied but the input holds no numbers; the share is then
    // #DIV/0!.
    report.put_value(r + 1, c + 2,
                     total == 0 ? Value::error(CellError::Div0) : report_number(double(running) / double(total)));
    report.percent_cells.emplace_back(r + 1, c + 2);
  }
}

// The range's values row by row, the first dropped with `labels`.
std::expected<std::vector<double>, std::string> range_numbers(const EngineState& state, const TargetRange& range,
                                                              bool labels) {
  auto rows = read_tool_groups(state, range.sheet, range.range, true, false, DefaultName::Empty);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Value> values;
  for (InputGroup& row : *rows) {
    for (Value& v : row.values) values.push_back(std::move(v));
  }
  // Only the very first value of the whole range is dropped, not one per row, and before
  // conversion so that a heading never reaches cells_to_numbers.
  if (labels && !values.empty()) values.erase(values.begin());
  return cells_to_numbers(values, true);
}

}  // namespace

ToolResult run_histogram(EngineState& state, const JsonValue& params) {
  auto range = tool_input_range(state, params, {"range", "input"});
  if (!range) return std::unexpected(range.error());
  const bool labels = tool_param_bool(params, "labels");
  auto data = range_numbers(state, *range, labels);
  if (!data) return std::unexpected(data.error());
  std::optional<std::string_view> bin_text = param_str(params, "bins");
  if (!bin_text) bin_text = param_str(params, "binRange");
  std::vector<double> bins;
  if (bin_text && !trim_unicode(*bin_text).empty()) {
    auto bin_range = tool_input_range(state, params, {"bins", "binRange"});
    if (!bin_range) return std::unexpected(bin_range.error());
    // `labels` applies to the bin range as well, so its first value is dropped too.
    auto given = range_numbers(state, *bin_range, labels);
    if (!given) return std::unexpected(given.error());
    bins = std::move(*given);
  } else {
    if (data->empty()) return command_message("The input range holds no numbers.");
    const auto [lo, hi] = std::minmax_element(data->begin(), data->end());
    // The number of bins follows the square root of the data count, rounded down and held to
    // 1..1000: 50 values give 7. When all values are equal, a single bin at that value replaces
    // the spacing.
    const double d = std::min(std::max(std::floor(std::sqrt(double(data->size()))), 1.0), 1000.0);
    bins = *lo == *hi ? std::vector<double>{*lo} : evenly_spaced_values(*lo, *hi, d, 0, std::size_t(d));
  }
  if (bins.empty()) return command_message("The bin range holds no numbers.");
  if (bins.size() > 100000) return invalid_params(kToolPak, "too many bins (100000 at most)");
  const auto ascending = [](double a, double b) { return std::strong_order(a, b) < 0; };
  std::stable_sort(bins.begin(), bins.end(), ascending);
  // One slot more than there are bins, for values above the last bin. lower_bound finds the first
  // bin not below x, so a bin includes its own value: with bins 10 and 20, 10 goes to the first,
  // 15 to the second and 25 to "More". Of two equal bins, the second stays at 0.
  std::vector<uint64_t> counts(bins.size() + 1, 0);
  for (double x : *data) ++counts[std::size_t(std::lower_bound(bins.begin(), bins.end(), x) - bins.begin())];
  std::vector<HistogramRow> rows;
  rows.reserve(counts.size());
  for (std::size_t i = 0; i < bins.size(); ++i) rows.push_back({report_number(bins[i]), counts[i]});
  rows.push_back({Value::text_from_str("More"), counts.back()});
  const bool cumulative = tool_param_bool(params, "cumulative");
  ToolReport report;
  write_histogram_table(cumulative, report, 0, rows, data->size());
  if (tool_param_bool(params, "pareto")) {
    // The first table is already written, so the rows can be reordered in place. The stable sort
    // keeps equal counts in bin order, and "More" is ranked like any other row.
    std::stable_sort(rows.begin(), rows.end(), [](const HistogramRow& a, const HistogramRow& b) { return a.count > b.count; });
    // Starts directly right of the first table, which is three columns wide with the cumulative
    // column and two without.
    write_histogram_table(cumulative, report, cumulative ? 3 : 2, rows, data->size());
  }
  return report;
}

}  // namespace tavix
