// The toolpak's tests of two samples (t-tests, F-test), single-factor ANOVA,
// its correlation and covariance matrices, its descriptive statistics and
// its rank and percentile lists.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "common/text/decimal.h"
#include "sheet/engine/cmd/analysis.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/detail/rank_order.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

const Value kDiv0 = Value::error(CellError::Div0);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An empty list has no mean. NaN is returned instead of a division by zero, so callers can let it
// run on to the report.
double mean_of(const std::vector<double>& x) {
  if (x.empty()) return kNaN;
  double s = 0;
  for (double v : x) s += v;
  return s / double(x.size());
}

// Squares the distances from the mean and divides by n - 1, so {1, 2, 3, 4} gives 5 / 3. Fewer
// than two values give NaN, as the divisor would be 0.
double sample_variance(const std::vector<double>& x) {
  if (x.size() < 2) return kNaN;
  const double m = mean_of(x);
  double ss = 0;
  for (double v : x) ss += (v - m) * (v - m);
  return ss / double(x.size() - 1);
}

// Sum of products of the deviations over the common length, and the two
// sums of squares over each whole list.
struct CrossSums {
  double sab = 0, saa = 0, sbb = 0;
};
CrossSums cross_sums(const std::vector<double>& a, const std::vector<double>& b) {
  CrossSums s;
  // The means come from the whole lists even when one list is longer, while the products below
  // stop at the shorter one.
  const double ma = mean_of(a), mb = mean_of(b);
  for (double v : a) s.saa += (v - ma) * (v - ma);
  for (double v : b) s.sbb += (v - mb) * (v - mb);
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) s.sab += (a[i] - ma) * (b[i] - mb);
  return s;
}

// Divides the sum of products by the root of both sums of squares: {1, 2, 3} with {2, 4, 6} gives
// 4 / sqrt(2 * 8) = 1.
Value pearson_value(const std::vector<double>& a, const std::vector<double>& b) {
  const CrossSums s = cross_sums(a, b);
  // A list of equal values has no spread, so its sum of squares is 0 and the correlation is
  // undefined. Negating the comparison makes a NaN product take this path too.
  if (a.empty() || !(s.saa * s.sbb > 0)) return kDiv0;
  return report_number(s.sab / std::sqrt(s.saa * s.sbb));
}

Value finite_or_div0(double x) { return std::isfinite(x) ? report_number(x) : kDiv0; }

// A missing or unreadable alpha silently becomes 0.05, but a readable one outside 0 to 1 is an
// error. Percent signs don't scale, so "5%" reads as 5 and is refused.
std::expected<double, std::string> read_alpha(const JsonValue& params) {
  const std::optional<double> alpha = tool_param_number(params, "alpha");
  if (!alpha) return 0.05;
  if (!(*alpha > 0 && *alpha < 1)) return invalid_params(kToolPak, "alpha must be between 0 and 1");
  return *alpha;
}

}  // namespace

// One routine for the three t-tests. The kind decides how blanks are treated, how t and df are
// computed, and whether an extra row is written; the header and the closing block of results are
// shared.
ToolResult run_t_test(EngineState& state, const JsonValue& params, TTestKind kind) {
  auto alpha = read_alpha(params);
  if (!alpha) return std::unexpected(alpha.error());
  double h = 0;
  // "hypothesizedDifference" has priority, "difference" is the fallback, and 0 applies when
  // neither can be read.
  if (auto given = tool_param_number(params, "hypothesizedDifference")) {
    h = *given;
  } else if (auto difference = tool_param_number(params, "difference")) {
    h = *difference;
  }
  // The paired test matches values by position, so a blank there is an error. The other two
  // compare whole samples and can skip blanks.
  auto samples = read_two_samples(state, params, kind != TTestKind::Paired);
  if (!samples) return std::unexpected(samples.error());
  const std::vector<double>& x = samples->first_numbers;
  const std::vector<double>& y = samples->second_numbers;
  const double n1 = double(x.size()), n2 = double(y.size());
  const double mean1 = mean_of(x), mean2 = mean_of(y);
  const double v1 = sample_variance(x), v2 = sample_variance(y);

  ToolReport report;
  // Indexed by the numeric value of the kind, so the titles must stay in the order of the
  // TTestKind enumerators.
  static constexpr const char* kTitles[] = {"t-Test: Paired Two Sample for Means",
                                            "t-Test: Two-Sample Assuming Equal Variances",
                                            "t-Test: Two-Sample Assuming Unequal Variances"};
  report.put_text(0, 0, kTitles[int(kind)]);
  report.put_text(2, 1, samples->first.name);
  report.put_text(2, 2, samples->second.name);
  report.put_label_row(3, "Mean", report_number(mean1), report_number(mean2));
  report.put_label_row(4, "Variance", report_number(v1), report_number(v2));
  report.put_label_row(5, "Observations", Value::number(n1), Value::number(n2));
  // k is the first row of the shared block. It moves from 6 to 7 in the cases that use row 6 for a
  // figure of their own.
  uint32_t k = 6;
  double t = kNaN, df = kNaN;
  switch (kind) {
    case TTestKind::Paired: {
      // Checked before the differences are taken, since those read both lists up to the length of
      // the first.
      if (x.size() != y.size()) return command_message("Input ranges must have the same number of values.");
      const std::vector<double> d = paired_differences(x, y, 0, x.size());
      const double sd2 = sample_variance(d);
      // A one-sample test on the differences: for {1, 2, 3} and h of 0 the mean is 2 and the
      // deviation 1, so t is 2 / (1 / sqrt(3)), about 3.46, with df 2.
      t = (mean_of(d) - h) / (std::sqrt(sd2) / std::sqrt(n1));
      df = n1 - 1;
      report.put_text(6, 0, "Pearson Correlation");
      report.put_value(6, 1, pearson_value(x, y));
      k = 7;
      break;
    }
    case TTestKind::EqualVariances: {
      // Weights each variance by its degrees of freedom. With 5 values of variance 2 and 7 values
      // of variance 4 this is (4 * 2 + 6 * 4) / 10 = 3.2.
      const double pooled = ((n1 - 1) * v1 + (n2 - 1) * v2) / (n1 + n2 - 2);
      t = (mean1 - mean2 - h) / std::sqrt(pooled * (1 / n1 + 1 / n2));
      df = n1 + n2 - 2;
      report.put_text(6, 0, "Pooled Variance");
      report.put_number(6, 1, pooled);
      k = 7;
      break;
    }
    case TTestKind::UnequalVariances: {
      const double e1 = v1 / n1, e2 = v2 / n2;
      t = (mean1 - mean2 - h) / std::sqrt(e1 + e2);
      // Approximates df from the two squared standard errors and rounds it to a whole number.
      // Variances 4 and 2 with 4 and 8 values give e1 = 1 and e2 = 0.25, so 1.5625 / 0.3423 =
      // 4.57, which becomes 5. If both variances are 0 the result is NaN.
      df = std::round((e1 + e2) * (e1 + e2) / (e1 * e1 / (n1 - 1) + e2 * e2 / (n2 - 1)));
      break;
    }
  }
  // t isn't finite when the samples have no spread. The statistic and both probabilities then show
  // #DIV/0!.
  const bool t_ok = std::isfinite(t);
  report.put_text(k, 0, "Hypothesized Mean Difference");
  report.put_number(k, 1, h);
  report.put_text(k + 1, 0, "df");
  report.put_value(k + 1, 1, finite_or_div0(df));
  report.put_text(k + 2, 0, "t Stat");
  report.put_value(k + 2, 1, finite_or_div0(t));
  report.put_text(k + 3, 0, "P(T<=t) one-tail");
  // The sign of t is dropped, so this is the tail on the side where the difference was observed
  // and doesn't exceed 0.5.
  report.put_value(k + 3, 1, t_ok ? call_sheet_function_numbers("T.DIST.RT", {std::fabs(t), df}) : kDiv0);
  report.put_text(k + 4, 0, "t Critical one-tail");
  // Critical values depend on alpha and df alone, so they are filled in even when t is undefined.
  // T.INV works from the left tail and therefore gets 1 - alpha, 0.95 for an alpha of 0.05. A NaN
  // df comes back as #NUM!.
  report.put_value(k + 4, 1, call_sheet_function_numbers("T.INV", {1 - *alpha, df}));
  report.put_text(k + 5, 0, "P(T<=t) two-tail");
  report.put_value(k + 5, 1, t_ok ? call_sheet_function_numbers("T.DIST.2T", {std::fabs(t), df}) : kDiv0);
  report.put_text(k + 6, 0, "t Critical two-tail");
  // T.INV.2T splits the probability over both tails itself, so alpha is passed unchanged.
  report.put_value(k + 6, 1, call_sheet_function_numbers("T.INV.2T", {*alpha, df}));
  return report;
}

// Tests the ratio of the first sample's variance to the second's. Swapping the ranges inverts F
// and selects the other tail, so the order of the ranges matters.
ToolResult run_f_test(EngineState& state, const JsonValue& params) {
  auto alpha = read_alpha(params);
  if (!alpha) return std::unexpected(alpha.error());
  auto samples = read_two_samples(state, params, true);
  if (!samples) return std::unexpected(samples.error());
  const std::vector<double>& x = samples->first_numbers;
  const std::vector<double>& y = samples->second_numbers;
  const double v1 = sample_variance(x), v2 = sample_variance(y);
  const double df1 = double(x.size()) - 1, df2 = double(y.size()) - 1;
  // A second sample of equal values has variance 0, which makes the ratio infinite or NaN. F, its
  // probability and the critical value are then all #DIV/0!.
  const double f = v1 / v2;
  ToolReport report;
  report.put_text(0, 0, "F-Test Two-Sample for Variances");
  report.put_text(2, 1, samples->first.name);
  report.put_text(2, 2, samples->second.name);
  report.put_label_row(3, "Mean", report_number(mean_of(x)), report_number(mean_of(y)));
  report.put_label_row(4, "Variance", report_number(v1), report_number(v2));
  report.put_label_row(5, "Observations", Value::number(double(x.size())), Value::number(double(y.size())));
  report.put_label_row(6, "df", Value::number(df1), Value::number(df2));
  report.put_text(7, 0, "F");
  report.put_value(7, 1, finite_or_div0(f));
  Value p = kDiv0, critical = kDiv0;
  // The tail follows the side of 1 on which F lies: below 1 both the probability and the critical
  // value come from the lower tail, otherwise from the upper one. The two figures must use the
  // same tail to be comparable.
  if (std::isfinite(f) && f < 1) {
    // The fourth argument asks for the cumulative form and is a Boolean, which the numbers-only
    // helper can't pass.
    const Value args[] = {Value::number(f), Value::number(df1), Value::number(df2), Value::boolean(true)};
    p = call_sheet_function("F.DIST", args);
    critical = call_sheet_function_numbers("F.INV", {*alpha, df1, df2});
  } else if (std::isfinite(f)) {
    p = call_sheet_function_numbers("F.DIST.RT", {f, df1, df2});
    critical = call_sheet_function_numbers("F.INV.RT", {*alpha, df1, df2});
  }
  report.put_text(8, 0, "P(F<=f) one-tail");
  report.put_value(8, 1, std::move(p));
  report.put_text(9, 0, "F Critical one-tail");
  report.put_value(9, 1, std::move(critical));
  return report;
}

namespace {

// Lays out a square table with the names along row 0 and down column 0. The statistic is called
// with the row's variable, the column's variable and whether they are the same one.
template <class Statistic>
ToolResult matrix_report(EngineState& state, const JsonValue& params, Statistic statistic) {
  auto variables = read_tool_variables(state, params);
  if (!variables) return std::unexpected(variables.error());
  ToolReport report;
  for (uint32_t i = 1; i <= variables->size(); ++i) {
    const auto& [name, a] = (*variables)[i - 1];
    report.put_text(0, i, name);
    report.put_text(i, 0, name);
    // The statistics are symmetric, so just the diagonal and the part below it are filled: three
    // variables give six figures.
    for (uint32_t j = 1; j <= i; ++j) report.put_value(i, j, statistic(a, (*variables)[j - 1].second, i == j));
  }
  return report;
}

}  // namespace

// The diagonal is written as 1 without computing it. A constant variable therefore shows 1 against
// itself but #DIV/0! against the others.
ToolResult run_correlation(EngineState& state, const JsonValue& params) {
  return matrix_report(state, params, [](const std::vector<double>& a, const std::vector<double>& b, bool same) {
    return same ? Value::number(1) : pearson_value(a, b);
  });
}

// Divides by n, not n - 1, so the diagonal is the population variance: {1, 2, 3} gives 2 / 3,
// where sample_variance would give 1.
ToolResult run_covariance(EngineState& state, const JsonValue& params) {
  return matrix_report(state, params, [](const std::vector<double>& a, const std::vector<double>& b, bool same) {
    if (a.empty()) return kDiv0;
    const CrossSums s = cross_sums(a, b);
    if (same) return report_number(s.saa / double(a.size()));
    if (b.empty()) return Value::number(0);
    return report_number(s.sab / double(a.size()));
  });
}

namespace {

// Lets the caller pick the error for a result that isn't finite, since the summary uses #DIV/0!
// for some figures and #NUM! for others.
Value finite_or(double x, const Value& otherwise) { return std::isfinite(x) ? report_number(x) : otherwise; }

uint64_t bits_of(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

}  // namespace

// Writes one block of label and value pairs per group, side by side. Which lines appear depends on
// the options, and these are the same for all groups, so the blocks line up row by row.
ToolResult run_descriptive_statistics(EngineState& state, const JsonValue& params) {
  auto groups = read_range_groups(state, params, DefaultName::ColumnNoSpace);
  if (!groups) return std::unexpected(groups.error());
  // Unlike the other flags, the summary is on when its key is missing; it has to be switched off
  // explicitly.
  const bool summary = param_value(params, "summary") == nullptr || tool_param_bool(params, "summary");
  auto confidence = tool_confidence_level(params);
  if (!confidence) return std::unexpected(confidence.error());
  auto kth = [&](std::string_view key) -> std::optional<uint64_t> {
    const std::optional<double> k = tool_param_number(params, key);
    if (!k || *k < 1) return std::nullopt;
    // A fraction is cut off, so 2.7 asks for the second value. The cap comes before the conversion
    // because casting a double too large for uint64_t is undefined. Anything below 1 counts as not
    // given.
    return uint64_t(std::min(*k, 1e18));
  };
  const std::optional<uint64_t> largest = kth("kthLargest"), smallest = kth("kthSmallest");
  // confidence holds an optional inside an expected, so the single star asks whether a level was
  // given; its value needs two.
  if (!summary && !*confidence && !largest && !smallest) {
    return invalid_params(kToolPak, "choose at least one of summary, confidence, kthLargest or kthSmallest");
  }
  ToolReport report;
  for (uint32_t g = 0; g < groups->size(); ++g) {
    // Blanks are skipped, so the groups may have different counts, and a group of blanks alone
    // still gets its block with empty-sample results.
    auto numbers = cells_to_numbers((*groups)[g].values, true);
    if (!numbers) return std::unexpected(numbers.error());
    const std::vector<double>& x = *numbers;
    const uint32_t L = 2 * g;
    report.put_text(0, L, (*groups)[g].name);
    // The sorted copy serves the median, the extremes and the k-th values. x keeps the input
    // order, which the mode depends on.
    std::vector<double> sorted = x;
    // Numbers equal in the total order are the same bits, so no stable sort
    // is needed.
    std::sort(sorted.begin(), sorted.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
    const double n = double(x.size());
    double sum = 0;
    for (double v : x) sum += v;
    const double mean = x.empty() ? kNaN : sum / n;
    double ss = 0;
    for (double v : x) ss += (v - mean) * (v - mean);
    // With fewer than two numbers this is NaN, and so is the deviation taken from it; the lines
    // that need them show #DIV/0!.
    const double var = x.size() < 2 ? kNaN : ss / (n - 1);
    const double sd = std::sqrt(var);
    uint32_t row = 2;
    const Value num = Value::error(CellError::Num), na = Value::error(CellError::NA);
    if (summary) {
      report.put_statistic(row, L, "Mean", finite_or(mean, kDiv0));
      report.put_statistic(row, L, "Standard Error", x.size() < 2 ? kDiv0 : finite_or(sd / std::sqrt(n), kDiv0));
      double median = kNaN;
      if (!sorted.empty()) {
        const std::size_t m = sorted.size() / 2;
        // An even count averages the two middle values: {1, 2, 4, 8} has m = 2, so the median is
        // (2 + 4) * 0.5 = 3.
        median = sorted.size() % 2 ? sorted[m] : (sorted[m - 1] + sorted[m]) * 0.5;
      }
      report.put_statistic(row, L, "Median", finite_or(median, num));
      std::unordered_map<uint64_t, uint64_t> counts;
      uint64_t top = 0;
      // The increment returns the new count, so top ends as the highest number of repeats.
      for (double v : x) top = std::max(top, ++counts[bits_of(v)]);
      Value mode = na;
      // When no value repeats there is no mode and #N/A stands. The search runs in input order, so
      // a tie goes to the value seen first: {3, 1, 1, 3} gives 3.
      if (top >= 2) {
        for (double v : x) {
          if (counts[bits_of(v)] == top) {
            mode = finite_or(v, num);
            break;
          }
        }
      }
      report.put_statistic(row, L, "Mode", mode);
      report.put_statistic(row, L, "Standard Deviation", finite_or(sd, kDiv0));
      report.put_statistic(row, L, "Sample Variance", finite_or(var, kDiv0));
      double z3 = 0, z4 = 0;
      for (double v : x) {
        const double z = (v - mean) / sd;
        z3 += z * z * z;
        z4 += z * z * z * z;
      }
      // With no spread the scaled deviations above are 0 / 0. This flag keeps those NaN sums from
      // deciding what is shown: kurtosis and skewness become #DIV/0!.
      const bool spread = var > 0;
      // The sample-corrected excess kurtosis. {1, 2, 3, 4} has z4 = 3.69, giving 12.3 - 13.5 =
      // -1.2. The divisors contain n - 3, which is why fewer than four values are turned away on
      // the next line.
      const double kurtosis = z4 * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
      report.put_statistic(row, L, "Kurtosis", x.size() < 4 || !spread ? kDiv0 : finite_or(kurtosis, num));
      const double skewness = n / ((n - 1) * (n - 2)) * z3;
      report.put_statistic(row, L, "Skewness", x.size() < 3 || !spread ? kDiv0 : finite_or(skewness, num));
      // A group without numbers reports 0 for range, minimum and maximum, while its mean and
      // median are errors.
      const double lo = sorted.empty() ? 0 : sorted.front(), hi = sorted.empty() ? 0 : sorted.back();
      report.put_statistic(row, L, "Range", finite_or(hi - lo, num));
      report.put_statistic(row, L, "Minimum", report_number(lo));
      report.put_statistic(row, L, "Maximum", report_number(hi));
      report.put_statistic(row, L, "Sum", finite_or(sum, num));
      report.put_statistic(row, L, "Count", Value::number(n));
    }
    // The optional lines continue from the row where the summary ended, or from row 2 when it is
    // off.
    if (largest) {
      report.put_statistic(row, L, "Largest(" + std::to_string(*largest) + ")",
                           *largest > x.size() ? num : report_number(sorted[x.size() - *largest]));
    }
    if (smallest) {
      report.put_statistic(row, L, "Smallest(" + std::to_string(*smallest) + ")",
                           *smallest > x.size() ? num : report_number(sorted[*smallest - 1]));
    }
    if (*confidence) {
      const std::string label = "Confidence Level(" + ascii::fixed_decimal_text(**confidence, 1) + "%)";
      Value value = kDiv0;
      if (x.size() >= 2) {
        const Value t = call_sheet_function_numbers("T.INV.2T", {1 - **confidence / 100, n - 1});
        // Half the width of the interval around the mean: the t value for n - 1 degrees of freedom
        // times the standard error. A level of 95 is passed as 0.05.
        if (t.is_number()) value = finite_or(t.as_number() * std::sqrt(ss / (n - 1)) / std::sqrt(n), kDiv0);
      }
      report.put_statistic(row, L, label, value);
    }
  }
  return report;
}

}  // namespace tavix

namespace tavix {

// Splits the variation into a part between the group means and a part within the groups, then
// compares their mean squares. For {1, 2, 3} and {5, 7} these are 19.2 with df 1 and 4 with df 3,
// so F is 19.2 / 1.333 = 14.4.
ToolResult run_anova_single_factor(EngineState& state, const JsonValue& params) {
  auto alpha = read_alpha(params);
  if (!alpha) return std::unexpected(alpha.error());
  auto groups = read_range_groups(state, params, DefaultName::ColumnSpace);
  if (!groups) return std::unexpected(groups.error());
  // Blanks are skipped, so the groups may be of different sizes.
  auto read = groups_to_numbers(*groups, true);
  if (!read) return std::unexpected(read.error());
  const std::vector<std::vector<double>>& numbers = *read;
  // Two groups keep the between-groups df above zero, and a number in each keeps the group means
  // from dividing by zero.
  if (numbers.size() < 2 || std::any_of(numbers.begin(), numbers.end(), [](const auto& x) { return x.empty(); })) {
    return command_message("Anova needs at least two groups, each with at least one number.");
  }
  const uint32_t g = uint32_t(numbers.size());
  double total = 0, count = 0;
  for (const auto& x : numbers) {
    for (double v : x) total += v;
    count += double(x.size());
  }
  // The mean of all values, not of the group means, so larger groups weigh more.
  const double grand = total / count;
  ToolReport report;
  report.put_text(0, 0, "Anova: Single Factor");
  report.put_text(2, 0, "SUMMARY");
  report.put_texts(3, 0, {"Groups", "Count", "Sum", "Average", "Variance"});
  double ssb = 0, ssw = 0;
  for (uint32_t j = 0; j < g; ++j) {
    const std::vector<double>& x = numbers[j];
    double sum = 0;
    for (double v : x) sum += v;
    const double mean = sum / double(x.size());
    double ss = 0;
    for (double v : x) ss += (v - mean) * (v - mean);
    ssb += double(x.size()) * (mean - grand) * (mean - grand);
    ssw += ss;
    report.put_text(4 + j, 0, (*groups)[j].name);
    report.put_number(4 + j, 1, double(x.size()));
    report.put_number(4 + j, 2, sum);
    report.put_number(4 + j, 3, mean);
    // A group with a single number has a mean but no variance; its cell shows #DIV/0! and it adds
    // nothing to the within sum.
    report.put_value(4 + j, 4, finite_or_div0(x.size() < 2 ? kNaN : ss / double(x.size() - 1)));
  }
  const double df_b = g - 1, df_w = count - g;
  const double msb = ssb / df_b;
  Value msw = kDiv0;
  double msw_number = kNaN;
  // With one number in every group no degrees of freedom are left within them. The mean square is
  // then #DIV/0!, and F and its P-value follow.
  if (std::isfinite(ssw) && df_w != 0) {
    msw_number = ssw / df_w;
    msw = report_number(msw_number);
  }
  const double f = msw.is_number() ? msb / msw_number : kNaN;
  // The last group's line is on row g + 3, so two blank rows separate the tables. The rows below
  // are counted from g for the same reason.
  report.put_text(g + 6, 0, "ANOVA");
  report.put_texts(g + 7, 0, {"Source of Variation", "SS", "df", "MS", "F", "P-value", "F crit"});
  report.put_text(g + 8, 0, "Between Groups");
  report.put_number(g + 8, 1, ssb);
  report.put_number(g + 8, 2, df_b);
  report.put_number(g + 8, 3, msb);
  report.put_value(g + 8, 4, finite_or_div0(f));
  report.put_value(g + 8, 5, df_w > 0 && std::isfinite(f) ? call_sheet_function_numbers("F.DIST.RT", {f, df_b, df_w}) : kDiv0);
  // The critical value needs just alpha and the degrees of freedom, so it appears even when F is
  // infinite because the groups have no inner spread.
  report.put_value(g + 8, 6, df_w > 0 ? call_sheet_function_numbers("F.INV.RT", {*alpha, df_b, df_w}) : kDiv0);
  report.put_text(g + 9, 0, "Within Groups");
  report.put_number(g + 9, 1, ssw);
  report.put_number(g + 9, 2, df_w);
  report.put_value(g + 9, 3, std::move(msw));
  report.put_text(g + 11, 0, "Total");
  // The total is the sum of the two parts, and its df, count - 1, is likewise the sum of theirs.
  report.put_number(g + 11, 1, ssb + ssw);
  report.put_number(g + 11, 2, count - 1);
  return report;
}

}  // namespace tavix

namespace tavix {

// Lists each group's numbers in rank order with their original positions. The groups sit side by
// side, four columns apiece.
ToolResult run_rank_percentile(EngineState& state, const JsonValue& params) {
  auto groups = read_range_groups(state, params, DefaultName::ColumnNoSpace);
  if (!groups) return std::unexpected(groups.error());
  ToolReport report;
  for (uint32_t g = 0; g < groups->size(); ++g) {
    const InputGroup& group = (*groups)[g];
    const uint32_t c = 4 * g;
    report.put_texts(0, c, {"Point", group.name, "Rank", "Percent"});
    std::vector<RankedPoint> pairs;
    for (std::size_t k = 0; k < group.values.size(); ++k) {
      const Value& v = group.values[k];
      if (v.is_number()) {
        // The point is the position in the group counted from 1, after a label is removed. Blanks
        // are skipped but still counted, so the number leads back to the cell.
        pairs.push_back(RankedPoint{uint64_t(k + 1), v.as_number()});
      } else if (!v.is_empty()) {
        return command_message("Input range contains non-numeric data.");
      }
    }
    std::vector<double> sorted;
    sorted.reserve(pairs.size());
    for (const RankedPoint& p : pairs) sorted.push_back(p.value);
    // The sort and both searches below must use this same order, or the binary searches would give
    // wrong counts.
    const auto ascending = [](double a, double b) { return std::strong_order(a, b) < 0; };
    std::sort(sorted.begin(), sorted.end(), ascending);
    // Sets the order of the report's rows. The sort is stable, so points that compare as equal
    // stay in input order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const RankedPoint& a, const RankedPoint& b) { return rank_order(a, b) < 0; });
    const double m = double(pairs.size());
    for (uint32_t i = 0; i < pairs.size(); ++i) {
      const double x = pairs[i].value;
      // Counting the smaller values, and below it the smaller or equal ones, in the sorted list
      // gives both figures without depending on the row order. For 20 in {10, 20, 20, 40} the
      // counts are 1 and 3.
      const double less = double(std::lower_bound(sorted.begin(), sorted.end(), x, ascending) - sorted.begin());
      const double less_or_equal = double(std::upper_bound(sorted.begin(), sorted.end(), x, ascending) - sorted.begin());
      // The share of the other values that lie below, cut to three decimals and not rounded: 1 of
      // 3 gives 0.333. The tiny addend keeps a product that should be whole from being floored one
      // step too low. A lone value gets 1.
      const double percent = m < 2 ? 1 : std::floor(1000 * less / (m - 1) + 0.000000001) / 1000;
      report.put_number(i + 1, c, double(pairs[i].point));
      report.put_number(i + 1, c + 1, x);
      // Ranks count down from the largest, and ties share the better rank: both 20s get 4 + 1 - 3
      // = 2, so 40 has rank 1, 10 has rank 4 and no one has 3.
      report.put_number(i + 1, c + 2, m + 1 - less_or_equal);
      report.put_number(i + 1, c + 3, percent);
      // The cell holds a plain fraction; its position is recorded here so the report can tell its
      // percent cells from the other numbers.
      report.percent_cells.emplace_back(i + 1, c + 3);
    }
  }
  return report;
}

}  // namespace tavix
