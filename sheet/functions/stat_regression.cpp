// Multiple least-squares regression: LINEST, LOGEST, TREND and GROWTH.
//
// Order of a call: prepare the data (known_ys, known_xs) -> for LOGEST and
// GROWTH take logarithms of y (y <= 0: #NUM!) -> read the flags -> solve ->
// lay out the result. The solver forms the centred normal equations and
// inverts them by Gauss-Jordan with diagonal pivots in variable order and
// no exchanges, dropping a variable whose pivot has fallen to 1e-12 of its
// original size (collinear or constant), so a dropped variable reports
// coefficient 0 and standard error 0 and the degrees of freedom count only
// the kept ones.
//
// The matrices are k x k for k variables, and k can be as large as a row or
// column count of known_xs (a million-row known_xs beside a row of ys): a k
// whose k² exceeds 10,000,000 is refused with #NUM! before anything is
// allocated, like any other result of more than 10,000,000 cells.
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "sheet/functions/detail/stat_impl.h"

namespace tavix::stat {
namespace {

constexpr double kMaxMatrixCells = 10'000'000;

struct RegressionData {
  std::vector<double> ys;
  std::vector<double> xs;  // n observations of k values, observation-major
  size_t k = 1;
  size_t y_rows = 0;
  size_t y_cols = 0;
  bool ys_is_row = false;

  double x(size_t j, size_t i) const { return xs[j * k + i]; }
  size_t n() const { return ys.size(); }
};

// An element that must be a number: itself, its error, or #VALUE!.
FnResult<double> number_element(const Value& v) {
  if (v.is_number()) return v.as_number();
  if (v.is_error()) return CellFailure{v.as_error()};
  return value_error();
}

FnResult<RegressionData> prepare_regression_data(const Value& known_ys, const Value* known_xs) {
  RegressionData d;
  const Value ys_value = value_as_array(known_ys);
  const Array& ys = ys_value.as_array();
  d.ys.reserve(ys.data.size());
  for (const Value& v : ys.data) {
    TAVIX_TRY(y, number_element(v));
    d.ys.push_back(y);
  }
  const size_t n = d.ys.size();
  d.y_rows = ys.rows;
  d.y_cols = ys.cols;
  d.ys_is_row = ys.rows == 1 && ys.cols >= 2;
  if (known_xs == nullptr) {
    d.k = 1;
    d.xs.resize(n);
    for (size_t j = 0; j < n; ++j) d.xs[j] = static_cast<double>(j + 1);
    return d;
  }
  const Value xs_value = value_as_array(*known_xs);
  const Array& xs = xs_value.as_array();
  d.xs.reserve(xs.data.size());
  if (xs.rows == ys.rows && xs.cols == ys.cols) {
    d.k = 1;
    for (const Value& v : xs.data) {
      TAVIX_TRY(x, number_element(v));
      d.xs.push_back(x);
    }
    return d;
  }
  if (d.ys_is_row) {
    // Each row of known_xs is a variable; observation j is column j.
    if (xs.cols != n) return CellFailure{CellError::Ref};
    d.k = xs.rows;
    for (size_t j = 0; j < n; ++j) {
      for (size_t i = 0; i < d.k; ++i) {
        TAVIX_TRY(x, number_element(xs.data[i * xs.cols + j]));
        d.xs.push_back(x);
      }
    }
    return d;
  }
  // Each column is a variable; observation j is row j.
  if (xs.rows != n) return CellFailure{CellError::Ref};
  d.k = xs.cols;
  for (const Value& v : xs.data) {
    TAVIX_TRY(x, number_element(v));
    d.xs.push_back(x);
  }
  return d;
}

FnResult<bool> take_logarithms(RegressionData& d) {
  for (double y : d.ys) {
    if (!(y > 0)) return num_error();
  }
  for (double& y : d.ys) y = std::log(y);
  return true;
}

// A statistic that is either a number or #NUM!.
struct Stat {
  double value = 0;
  bool ok = true;
};

struct RegressionFit {
  std::vector<double> coefficients;
  std::vector<double> standard_errors;
  double intercept = 0;
  double intercept_error = 0;
  Stat r2;
  Stat se_y;
  Stat f_stat;
  double df = 0;
  double ss_reg = 0;
  double ss_resid = 0;
};

FnResult<RegressionFit> solve_least_squares(const RegressionData& d, bool with_constant) {
  const size_t n = d.n();
  const size_t k = d.k;
  if (n == 0 || d.xs.size() != n * k) return value_error();
  if (static_cast<double>(k) * static_cast<double>(k) > kMaxMatrixCells) return num_error();
  const auto nd = static_cast<double>(n);

  std::vector<double> mean_x(k, 0.0);
  double mean_y = 0;
  if (with_constant) {
    for (size_t j = 0; j < n; ++j) {
      for (size_t i = 0; i < k; ++i) mean_x[i] += d.x(j, i);
      mean_y += d.ys[j];
    }
    for (double& m : mean_x) m /= nd;
    mean_y /= nd;
  }

  // Centred cross products. A is symmetric: the lower triangle is formed and
  // mirrored (each element sums the same products in the same order).
  std::vector<double> a(k * k, 0.0);
  std::vector<double> c(k, 0.0);
  std::vector<double> dev(k);
  for (size_t j = 0; j < n; ++j) {
    for (size_t i = 0; i < k; ++i) dev[i] = d.x(j, i) - mean_x[i];
    const double dy = d.ys[j] - mean_y;
    for (size_t i = 0; i < k; ++i) {
      c[i] += dev[i] * dy;
      double* row = &a[i * k];
      const double di = dev[i];
      for (size_t l = 0; l <= i; ++l) row[l] += di * dev[l];
    }
  }
  for (size_t i = 0; i < k; ++i) {
    for (size_t l = i + 1; l < k; ++l) a[i * k + l] = a[l * k + i];
  }

  // Gauss-Jordan on W = A beside V = I, pivots on the diagonal in order.
  std::vector<double> g(k);
  for (size_t i = 0; i < k; ++i) g[i] = std::fabs(a[i * k + i]);
  std::vector<double>& w = a;
  std::vector<double> v(k * k, 0.0);
  for (size_t i = 0; i < k; ++i) v[i * k + i] = 1.0;
  std::vector<bool> dropped(k, false);
  for (size_t i = 0; i < k; ++i) {
    const double p = w[i * k + i];
    if (std::fabs(p) < 1e-300 || 1e-12 * g[i] >= std::fabs(p)) {
      dropped[i] = true;
      for (size_t r = 0; r < k; ++r) w[r * k + i] = 0.0;
      for (size_t l = 0; l < k; ++l) {
        w[i * k + l] = 0.0;
        v[i * k + l] = 0.0;
      }
      continue;
    }
    for (size_t l = 0; l < k; ++l) {
      w[i * k + l] /= p;
      v[i * k + l] /= p;
    }
    for (size_t r = 0; r < k; ++r) {
      if (r == i) continue;
      const double f = w[r * k + i];
      if (f == 0.0) continue;
      for (size_t l = 0; l < k; ++l) {
        w[r * k + l] -= f * w[i * k + l];
        v[r * k + l] -= f * v[i * k + l];
      }
    }
  }

  RegressionFit fit;
  fit.coefficients.assign(k, 0.0);
  for (size_t i = 0; i < k; ++i) {
    double m = 0;
    for (size_t l = 0; l < k; ++l) m += v[i * k + l] * c[l];
    fit.coefficients[i] = m;
  }
  if (with_constant) {
    double s = 0;
    for (size_t i = 0; i < k; ++i) s += fit.coefficients[i] * mean_x[i];
    fit.intercept = mean_y - s;
  }

  double ss_resid = 0;
  double ss_tot = 0;
  for (size_t j = 0; j < n; ++j) {
    double fitted = 0;
    for (size_t i = 0; i < k; ++i) fitted += fit.coefficients[i] * d.x(j, i);
    fitted += fit.intercept;
    const double r = d.ys[j] - fitted;
    ss_resid += r * r;
    const double t = with_constant ? d.ys[j] - mean_y : d.ys[j];
    ss_tot += t * t;
  }
  fit.ss_resid = ss_resid;
  fit.ss_reg = ss_tot - ss_resid;

  double kept = 0;
  for (bool gone : dropped) kept += gone ? 0 : 1;
  const double df = with_constant ? nd - kept - 1 : nd - kept;
  fit.df = df;
  const double s2 = df > 0 ? ss_resid / df : std::numeric_limits<double>::quiet_NaN();
  fit.standard_errors.assign(k, 0.0);
  for (size_t i = 0; i < k; ++i) {
    if (!dropped[i]) fit.standard_errors[i] = std::sqrt(v[i * k + i] * s2);
  }
  if (with_constant) {
    double q = 0;
    for (size_t i = 0; i < k; ++i) {
      for (size_t l = 0; l < k; ++l) q += mean_x[i] * v[i * k + l] * mean_x[l];
    }
    fit.intercept_error = std::sqrt((1 / nd + q) * s2);
  }
  fit.r2 = ss_tot == 0 ? Stat{0, false} : Stat{(ss_tot - ss_resid) / ss_tot, true};
  fit.se_y = df <= 0 ? Stat{0, false} : Stat{std::sqrt(ss_resid / df), true};
  if (kept <= 0 || df <= 0 || !(ss_resid / df > 0)) {
    fit.f_stat = Stat{0, false};
  } else {
    fit.f_stat = Stat{(fit.ss_reg / kept) / (ss_resid / df), true};
  }
  return fit;
}

Value cell(double x) { return finish_result(x); }
Value cell(const Stat& s) { return s.ok ? finish_result(s.value) : Value::error(CellError::Num); }

// The flag at position i when given (arg_bool), else the default.
FnResult<bool> flag_or(Args args, size_t i, bool def) {
  if (!optional_given(args, i)) return def;
  return arg_bool(args, i);
}

// The known y's and x's of a regression (the first two arguments, the x's
// optional), their logarithms taken for an exponential one.
FnResult<RegressionData> known_regression_data(Args args, bool exponential) {
  const Value* known_xs = optional_given(args, 1) ? &args[1].value : nullptr;
  TAVIX_TRY(data, prepare_regression_data(args[0].value, known_xs));
  if (exponential) {
    TAVIX_TRY(ok, take_logarithms(data));
    (void)ok;
  }
  return data;
}

Value linest_or_logest(Args args, bool exponential) {
  if (args.empty()) return value_error();
  TAVIX_TRY(data, known_regression_data(args, exponential));
  TAVIX_TRY(with_constant, flag_or(args, 2, true));
  TAVIX_TRY(stats, flag_or(args, 3, false));
  TAVIX_TRY(fit, solve_least_squares(data, with_constant));

  const size_t k = data.k;
  const size_t cols = k + 1;
  const size_t rows = stats ? 5 : 1;
  if (static_cast<double>(rows) * static_cast<double>(cols) > kMaxMatrixCells) return num_error();
  auto shown = [exponential](double x) { return exponential ? std::exp(x) : x; };
  const Value na = Value::error(CellError::NA);
  std::vector<Value> cells;
  cells.reserve(rows * cols);
  for (size_t i = k; i-- > 0;) cells.push_back(cell(shown(fit.coefficients[i])));
  cells.push_back(cell(shown(fit.intercept)));
  if (stats) {
    for (size_t i = k; i-- > 0;) cells.push_back(cell(fit.standard_errors[i]));
    cells.push_back(with_constant ? cell(fit.intercept_error) : na);
    auto row_of_two = [&](Value first, Value second) {
      cells.push_back(std::move(first));
      cells.push_back(std::move(second));
      for (size_t i = 2; i < cols; ++i) cells.push_back(na);
    };
    row_of_two(cell(fit.r2), cell(fit.se_y));
    row_of_two(cell(fit.f_stat), cell(fit.df));
    row_of_two(cell(fit.ss_reg), cell(fit.ss_resid));
  }
  return finish_result(array_result(rows, cols, std::move(cells)));
}

Value trend_or_growth(Args args, bool exponential) {
  if (args.empty()) return value_error();
  TAVIX_TRY(data, known_regression_data(args, exponential));
  TAVIX_TRY(with_constant, flag_or(args, 3, true));
  TAVIX_TRY(fit, solve_least_squares(data, with_constant));

  const size_t k = data.k;
  auto predict = [&](auto&& x_of) {
    double s = 0;
    for (size_t i = 0; i < k; ++i) s += fit.coefficients[i] * x_of(i);
    const double y = fit.intercept + s;
    return cell(exponential ? std::exp(y) : y);
  };
  std::vector<Value> cells;
  if (!optional_given(args, 2)) {
    cells.reserve(data.n());
    for (size_t j = 0; j < data.n(); ++j) cells.push_back(predict([&](size_t i) { return data.x(j, i); }));
    return finish_result(array_result(data.y_rows, data.y_cols, std::move(cells)));
  }
  const Value new_value = value_as_array(args[2].value);
  const Array& nx = new_value.as_array();
  if (k == 1) {
    cells.reserve(nx.data.size());
    for (const Value& e : nx.data) {
      TAVIX_TRY(x, number_element(e));
      cells.push_back(predict([x](size_t) { return x; }));
    }
    return finish_result(array_result(nx.rows, nx.cols, std::move(cells)));
  }
  // Each column of new_xs is one observation when the known ys are a row,
  // each row otherwise.
  const bool by_column = data.ys_is_row;
  if ((by_column ? nx.rows : nx.cols) != k) return CellFailure{CellError::Ref};
  const size_t count = by_column ? nx.cols : nx.rows;
  std::vector<double> obs(k);
  for (size_t o = 0; o < count; ++o) {
    for (size_t i = 0; i < k; ++i) {
      TAVIX_TRY(x, number_element(nx.data[by_column ? i * nx.cols + o : o * nx.cols + i]));
      obs[i] = x;
    }
    cells.push_back(predict([&](size_t i) { return obs[i]; }));
  }
  return finish_result(array_result(by_column ? 1 : count, by_column ? count : 1, std::move(cells)));
}

}  // namespace

Value fn_linest(Args args, EvalContext&) { return linest_or_logest(args, false); }
Value fn_logest(Args args, EvalContext&) { return linest_or_logest(args, true); }
Value fn_trend(Args args, EvalContext&) { return trend_or_growth(args, false); }
Value fn_growth(Args args, EvalContext&) { return trend_or_growth(args, true); }

}  // namespace tavix::stat
