// The toolpak's regression: an ordinary least-squares fit of one Y column
// on up to sixteen X columns, with or without a constant term, and its
// summary, analysis of variance, coefficients, residuals and normal
// probability tables.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/text/decimal.h"
#include "sheet/engine/cmd/analysis.h"
#include "sheet/engine/cmd/family_helpers.h"

namespace tavix {

namespace {

// Marks a figure that can't be computed. It passes through the arithmetic and turns into an error
// value when written: #DIV/0! by div0_or, #NUM! by report_number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gauss-Jordan inversion with partial pivoting; none when a pivot is NaN or
// not above the tolerance (the variables are collinear).
std::optional<std::vector<std::vector<double>>> invert(std::vector<std::vector<double>> a) {
  const std::size_t k = a.size();
  // v starts as the identity and gets the same row operations as a. Once a has been reduced to the
  // identity, v holds the inverse.
  std::vector<std::vector<double>> v = identity_rows(k, 0, k);
  double m = 0;
  for (std::size_t j = 0; j < k; ++j) {
    if (!std::isnan(a[j][j])) m = std::max(m, std::fabs(a[j][j]));
  }
  // The tolerance scales with the largest diagonal entry, so the units of the data don't decide
  // what counts as collinear: with a largest entry of 500 it is 5e-10. The inner max keeps it
  // above zero for an all-zero diagonal.
  const double tolerance = 1e-12 * std::max(m, 2.2250738585072014e-308);
  // Letting NaN win makes it the pivot as soon as one is in the column, and the pivot check then
  // rejects the matrix.
  auto larger = [](double x, double y) {  // |x| beats |y|, NaN beating every number
    if (std::isnan(x)) return !std::isnan(y);
    if (std::isnan(y)) return false;
    return std::fabs(x) > std::fabs(y);
  };
  for (std::size_t p = 0; p < k; ++p) {
    std::size_t r = p;
    for (std::size_t i = p + 1; i < k; ++i) {
      if (!larger(a[r][p], a[i][p])) r = i;  // on equal magnitudes the later row wins
    }
    const double pivot = a[r][p];
    if (std::isnan(pivot) || !(std::fabs(pivot) > tolerance)) return std::nullopt;
    // Both matrices must swap the same rows, or v would no longer match the steps done on a.
    std::swap(a[p], a[r]);
    std::swap(v[p], v[r]);
    for (std::size_t j = 0; j < k; ++j) {
      // pivot is a copy taken before this loop. Dividing by a[p][p] directly would go wrong after
      // its own turn, when it has become 1.
      a[p][j] /= pivot;
      v[p][j] /= pivot;
    }
    for (std::size_t i = 0; i < k; ++i) {
      // f is copied for the same reason, as the loop below turns a[i][p] into zero. Rows above the
      // pivot are cleared as well as those below, so no back substitution is needed.
      const double f = a[i][p];
      if (i == p || f == 0) continue;
      for (std::size_t j = 0; j < k; ++j) {
        a[i][j] -= f * a[p][j];
        v[i][j] -= f * v[p][j];
      }
    }
  }
  return v;
}

// For ratios, where a result that isn't finite comes from a zero divisor: it gives #DIV/0!, where
// report_number would give #NUM!.
Value div0_or(double x) { return std::isfinite(x) ? report_number(x) : Value::error(CellError::Div0); }

}  // namespace

// Solves for the slopes from products of deviations from the means, then derives the intercept
// from those means. For x {1, 2, 3} and y {3, 5, 7}, a is 2 and c is 4, so the slope is 2 and the
// intercept 5 - 2 * 2 = 1. Each x column needs at least as many values as y. The result is empty
// when the matrix can't be inverted.
std::optional<RegressionFit> fit_linear_regression(const std::vector<double>& y,
                                                   const std::vector<std::vector<double>>& x, bool constant_zero) {
  const std::size_t n = y.size(), k = x.size();
  auto mean = [&](const std::vector<double>& v) {
    double s = 0;
    for (double e : v) s += e;
    // Without a constant term the means are taken as 0. The same loops then build sums of raw
    // products, which is what a line through the origin needs.
    return constant_zero || v.empty() ? 0.0 : s / double(v.size());
  };
  const double ybar = mean(y);
  std::vector<double> xbar(k);
  for (std::size_t j = 0; j < k; ++j) xbar[j] = mean(x[j]);
  std::vector<std::vector<double>> a(k, std::vector<double>(k, 0));
  std::vector<double> c(k, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const double dy = y[i] - ybar;
    for (std::size_t j = 0; j < k; ++j) {
      const double dj = x[j][i] - xbar[j];
      c[j] += dy * dj;
      // The matrix is symmetric, so just the lower triangle is summed; the loop after this one
      // mirrors it into the upper half before the inversion.
      for (std::size_t l = 0; l <= j; ++l) a[j][l] += dj * (x[l][i] - xbar[l]);
    }
  }
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t l = j + 1; l < k; ++l) a[j][l] = a[l][j];
  }
  const std::optional<std::vector<std::vector<double>>> v = invert(a);
  if (!v) return std::nullopt;
  RegressionFit fit;
  // Slot 0 is the intercept and stays 0 without a constant; the slope of x[j] is at j + 1.
  // std_errors uses the same layout.
  fit.coefficients.assign(1, 0);
  const std::vector<double> slopes = matrix_times_vector(*v, c, k, 0, k);
  fit.coefficients.insert(fit.coefficients.end(), slopes.begin(), slopes.end());
  if (!constant_zero) {
    double b0 = ybar;
    for (std::size_t j = 0; j < k; ++j) b0 -= fit.coefficients[j + 1] * xbar[j];
    fit.coefficients[0] = b0;
  }
  fit.fitted = fitted_values(fit.coefficients[0], slopes, x, k, 0, n);
  for (std::size_t i = 0; i < n; ++i) {
    const double f = fit.fitted[i];
    fit.sse += (y[i] - f) * (y[i] - f);
    // With no constant ybar is 0, so this becomes the plain sum of squared fitted values, in line
    // with the uncorrected total.
    fit.ssr += (f - ybar) * (f - ybar);
  }
  fit.df_regression = double(k);
  // The constant costs one degree of freedom. For 10 observations and 2 variables the residual has
  // 7 with a constant and 8 without, and the totals are 9 and 10, so regression plus residual
  // equals the total in both cases.
  fit.df_residual = constant_zero ? double(n) - double(k) : double(n) - double(k) - 1;
  fit.df_total = constant_zero ? double(n) : double(n) - 1;
  const double mse = fit.sse / fit.df_residual;
  fit.std_errors.assign(k + 1, kNaN);
  if (!constant_zero) {
    // The intercept's variance factor is 1/n plus the means multiplied through the inverse from
    // both sides. In the example with x {1, 2, 3} it is 1/3 + 2 * 0.5 * 2, about 2.33. Without a
    // constant its standard error stays NaN.
    double q = 1 / double(n);
    for (std::size_t j = 0; j < k; ++j) {
      for (std::size_t l = 0; l < k; ++l) q += xbar[j] * (*v)[j][l] * xbar[l];
    }
    fit.std_errors[0] = std::sqrt(q * mse);
  }
  for (std::size_t j = 0; j < k; ++j) fit.std_errors[j + 1] = std::sqrt((*v)[j][j] * mse);
  return fit;
}

// Checks both ranges and reads the data before any output is built, so a failure returns a message
// and no partial report. X variables are read by columns whatever "groupedBy" says.
ToolResult run_regression(EngineState& state, const JsonValue& params) {
  const bool labels = tool_param_bool(params, "labels");
  auto y_range = tool_input_range(state, params, {"inputY", "y"});
  if (!y_range) return std::unexpected(y_range.error());
  auto x_range = tool_input_range(state, params, {"inputX", "x"});
  if (!x_range) return std::unexpected(x_range.error());
  if (y_range->range.cols() != 1) return command_message("Input Y range must be a single column.");
  // Rows are compared before labels are removed. Both ranges lose the same first row, so y[i] and
  // x[j][i] still belong to one observation.
  if (y_range->range.rows() != x_range->range.rows()) {
    return command_message("Input Y range and input X range must have the same number of rows.");
  }
  if (x_range->range.cols() > 16) return command_message("Input X range must have 16 columns or fewer.");
  auto y_groups = read_tool_groups(state, y_range->sheet, y_range->range, false, labels, DefaultName::Y);
  if (!y_groups) return std::unexpected(y_groups.error());
  auto x_groups = read_tool_groups(state, x_range->sheet, x_range->range, false, labels, DefaultName::XVariable);
  if (!x_groups) return std::unexpected(x_groups.error());
  auto y = cells_to_numbers(y_groups->front().values, false);
  if (!y) return std::unexpected(y.error());
  auto x_numbers = groups_to_numbers(*x_groups, false);
  if (!x_numbers) return std::unexpected(x_numbers.error());
  const std::vector<std::vector<double>>& x = *x_numbers;
  const bool constant_zero = tool_param_bool(params, "constantZero");
  const std::size_t n = y->size(), k = x.size();
  // Leaves at least one residual degree of freedom, which the divisions below need: two X
  // variables require 4 observations with a constant and 3 without.
  if (constant_zero ? n <= k : n <= k + 1) return command_message("Too few observations for this many X variables.");
  const std::optional<RegressionFit> fit = fit_linear_regression(*y, x, constant_zero);
  if (!fit) return command_message("The X variables are collinear; the regression can't be computed.");
  auto level = tool_confidence_level(params);
  if (!level) return std::unexpected(level.error());
  const double c = level->value_or(95);

  const double sst = fit->ssr + fit->sse;
  // The total is zero when neither sum of squares has anything in it; NaN then makes both R
  // figures #DIV/0!.
  const double r2 = sst > 0 ? fit->ssr / sst : kNaN;
  const double mse = fit->sse / fit->df_residual, msr = fit->ssr / fit->df_regression, mst = sst / fit->df_total;
  // A perfect fit has a mean square error of 0, which makes this infinite. F and its significance
  // then both show #DIV/0!.
  const double f = msr / mse;
  ToolReport report;
  report.put_text(0, 0, "SUMMARY OUTPUT");
  report.put_text(2, 0, "Regression Statistics");
  report.put_label_row(3, "Multiple R", div0_or(std::sqrt(r2)), Value());
  report.put_label_row(4, "R Square", div0_or(r2), Value());
  // Compares the mean squares instead of the sums, so extra variables are penalised. With ssr 80,
  // sse 20, 12 observations and one variable it is 1 - 2 / 9.09, or 0.78, against an R Square of
  // 0.8.
  report.put_label_row(5, "Adjusted R Square", div0_or(1 - mse / mst), Value());
  report.put_label_row(6, "Standard Error", div0_or(std::sqrt(mse)), Value());
  report.put_label_row(7, "Observations", Value::number(double(n)), Value());
  report.put_text(9, 0, "ANOVA");
  report.put_texts(10, 1, {"df", "SS", "MS", "F", "Significance F"});
  report.put_text(11, 0, "Regression");
  report.put_number(11, 1, fit->df_regression);
  report.put_number(11, 2, fit->ssr);
  report.put_number(11, 3, msr);
  report.put_value(11, 4, div0_or(f));
  report.put_value(11, 5, std::isfinite(f) ? call_sheet_function_numbers("F.DIST.RT", {f, fit->df_regression, fit->df_residual})
                                           : Value::error(CellError::Div0));
  report.put_text(12, 0, "Residual");
  report.put_number(12, 1, fit->df_residual);
  report.put_number(12, 2, fit->sse);
  report.put_number(12, 3, mse);
  report.put_text(13, 0, "Total");
  report.put_number(13, 1, fit->df_total);
  report.put_number(13, 2, sst);
  const std::string level_text = ascii::fixed_decimal_text(c, 1) + "%";
  // The 95% bounds are written whatever level was asked for, and the chosen level follows in two
  // more columns. By default both pairs show the same numbers.
  report.put_texts(15, 1, {"Coefficients", "Standard Error", "t Stat", "P-value", "Lower 95%", "Upper 95%",
                           "Lower " + level_text, "Upper " + level_text});
  // An error from the function becomes NaN, and the bounds computed from it are then written as
  // #NUM!.
  auto t_inverse = [&](double p) {
    const Value t = call_sheet_function_numbers("T.INV.2T", {p, fit->df_residual});
    return t.is_number() ? t.as_number() : kNaN;
  };
  // T.INV.2T takes the probability outside the interval, so a level of 90 is passed as 0.1.
  const double t95 = t_inverse(0.05), tc = t_inverse(1 - c / 100);
  // Runs to k inclusive, because row 0 of the table is the intercept and variable i - 1 belongs to
  // coefficient i.
  for (uint32_t i = 0; i <= k; ++i) {
    const uint32_t row = 16 + i;
    report.put_text(row, 0, i == 0 ? std::string("Intercept") : (*x_groups)[i - 1].name);
    const double b = fit->coefficients[i], s = fit->std_errors[i];
    report.put_number(row, 1, b);
    if (i == 0 && constant_zero) {
      // With the constant forced to zero the intercept has no error or test, so the seven columns
      // after its 0 show #N/A.
      for (uint32_t col = 2; col <= 8; ++col) report.put_value(row, col, Value::error(CellError::NA));
      continue;
    }
    const double t = b / s;
    report.put_value(row, 2, div0_or(s));
    report.put_value(row, 3, div0_or(t));
    // A standard error of 0 makes t infinite or NaN, so t and its P-value become #DIV/0!, while
    // the bounds collapse onto the coefficient.
    report.put_value(row, 4, std::isfinite(t) ? call_sheet_function_numbers("T.DIST.2T", {std::fabs(t), fit->df_residual})
                                              : Value::error(CellError::Div0));
    report.put_number(row, 5, b - t95 * s);
    report.put_number(row, 6, b + t95 * s);
    report.put_number(row, 7, b - tc * s);
    report.put_number(row, 8, b + tc * s);
  }
  // The last coefficient sits on row 16 + k, so starting here leaves three blank rows before the
  // optional tables.
  const uint32_t r0 = uint32_t(k) + 20;
  const bool standardized = tool_param_bool(params, "standardizedResiduals");
  // Standard residuals are an extra column of the residual table, so asking for them turns the
  // table on.
  const bool residuals = standardized || tool_param_bool(params, "residuals");
  const std::string& y_name = y_groups->front().name;
  if (residuals) {
    report.put_text(r0, 0, "RESIDUAL OUTPUT");
    report.put_texts(r0 + 2, 0, {"Observation", "Predicted " + y_name, "Residuals"});
    if (standardized) report.put_text(r0 + 2, 3, "Standard Residuals");
    // This divides by n - 1 and not by the residual degrees of freedom, so it differs from the
    // Standard Error in the summary when there is more than one coefficient.
    const double se = std::sqrt(fit->sse / (double(n) - 1));
    for (uint32_t i = 0; i < n; ++i) {
      const double e = (*y)[i] - fit->fitted[i];
      report.put_number(r0 + 3 + i, 0, double(i + 1));
      report.put_number(r0 + 3 + i, 1, fit->fitted[i]);
      report.put_number(r0 + 3 + i, 2, e);
      if (!standardized) continue;
      // A perfect fit leaves no spread to scale by, which gives #DIV/0! in this column while the
      // residuals are still written.
      if (!std::isfinite(se) || se == 0 || !std::isfinite(e)) {
        report.put_value(r0 + 3 + i, 3, Value::error(CellError::Div0));
      } else {
        report.put_number(r0 + 3 + i, 3, e / se);
      }
    }
  }
  if (tool_param_bool(params, "normalProbability")) {
    // The tables share their rows, so this one starts one blank column to the right of the
    // residual table, which is 4 or 3 columns wide; without that table it starts at column 0.
    const uint32_t p = standardized ? 5 : (residuals ? 4 : 0);
    report.put_text(r0, p, "PROBABILITY OUTPUT");
    report.put_text(r0 + 2, p, "Percentile");
    report.put_text(r0 + 2, p + 1, y_name);
    std::vector<double> sorted = *y;
    // strong_order is a total order over doubles and puts -0.0 before 0.0, so the sort has a valid
    // ordering for whatever the cells hold.
    std::sort(sorted.begin(), sorted.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
    for (uint32_t i = 0; i < n; ++i) {
      // Places each value at the middle of its share of the 100 percent: four observations give
      // 12.5, 37.5, 62.5 and 87.5. These belong to the sorted y values, not to the observations in
      // input order.
      report.put_number(r0 + 3 + i, p, (i + 0.5) * 100 / double(n));
      report.put_number(r0 + 3 + i, p + 1, sorted[i]);
    }
  }
  return report;
}

}  // namespace tavix
