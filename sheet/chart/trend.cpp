// Trendline fitting, sampling and texts.
//
// Fits solve the normal equations in the centred and scaled variable
// t = (x' - center) / scale (|t| <= 1), which keeps a degree-6 system
// well conditioned for x values such as dates; curves are evaluated in that
// form and the plain coefficients only serve the equation text.
#include "sheet/chart/detail/trend.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "sheet/core/whole_power.h"

namespace tavix::chart {

namespace {

// Kinds other than polynomial are straight lines once their logarithms are taken. The upper limit
// of 6 also keeps the system within the 7 by 7 arrays in fit_trendline.
int degree_of(const TrendlineKind& k) {
  if (k.type == TrendlineType::Polynomial) return int(std::clamp<uint32_t>(k.param, 2, 6));
  return 1;
}

// Works from the highest power down: {1, 2, 3} at t = 2 gives 3, then 3 * 2 + 2 = 8, then 8 * 2 +
// 1 = 17. An empty list gives 0.
double horner(const std::vector<double>& c, double t) {
  double v = 0;
  for (std::size_t i = c.size(); i-- > 0;) v = v * t + c[i];
  return v;
}

// Turns "2.5000" into "2.5" and "3.0000" into "3". The test for a point protects the zeros of a
// whole number such as "100".
std::string trim_decimals(std::string s) {
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace

double forecast_distance(double d) {
  if (!std::isfinite(d) || !(d > 0)) return 0;
  return std::min(d, 1e9);
}

std::vector<ChartTrendline> resolve_trendlines(const std::vector<Trendline>& trendlines, const Theme& theme,
                                               Rgba series_color) {
  std::vector<ChartTrendline> out;
  out.reserve(std::min<std::size_t>(trendlines.size(), kMaxTrendlines));
  for (const Trendline& t : trendlines) {
    // The first kMaxTrendlines entries are kept in their order; later ones are ignored.
    if (out.size() == kMaxTrendlines) break;
    ChartTrendline c{t, series_color};
    c.rgba.a = 255;
    if (t.color) {
      // If the colour cannot be resolved against the theme, the series colour set above stays.
      if (auto rgb = t.color->to_rgb(theme)) c.rgba = Rgba{rgb->r, rgb->g, rgb->b, 255};
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Least squares in five steps: filter and transform the points, scale x, build and solve the
// normal equations, expand the solution into powers of x, and compute R². For kinds with a
// logarithm, everything up to the stored coefficients is in the transformed space, so evaluate_fit
// and trendline_equation must undo it.
std::optional<TrendFit> fit_trendline(const ChartTrendline& trendline, const std::vector<XY>& points) {
  const TrendlineKind kind = trendline.kind;
  if (kind.type == TrendlineType::MovingAverage) return std::nullopt;
  const int d = degree_of(kind);
  const bool log_x = kind.type == TrendlineType::Logarithmic || kind.type == TrendlineType::Power;
  const bool log_y = kind.type == TrendlineType::Exponential || kind.type == TrendlineType::Power;
  std::vector<XY> reg;
  reg.reserve(points.size());
  for (const XY& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (log_x && !(p.x > 0)) continue;
    if (log_y && !(p.y > 0)) continue;
    reg.push_back({log_x ? std::log(p.x) : p.x, log_y ? std::log(p.y) : p.y});
  }
  const std::size_t n = reg.size();
  // A degree d needs at least d + 1 points. This holds even with a fixed intercept, which leaves
  // one unknown fewer.
  if (n < 2 || n <= std::size_t(d)) return std::nullopt;

  // A fixed intercept sets g to 1 and o to its value, which removes the constant from the
  // unknowns. An exponential intercept is a value of y, so it must be positive and is stored as
  // its logarithm. Logarithmic and power trendlines ignore the setting.
  double o = 0;
  int g = 0;
  if ((kind.type == TrendlineType::Linear || kind.type == TrendlineType::Polynomial) && trendline.intercept &&
      std::isfinite(*trendline.intercept)) {
    o = *trendline.intercept;
    g = 1;
  } else if (kind.type == TrendlineType::Exponential && trendline.intercept && *trendline.intercept > 0 &&
             std::isfinite(std::log(*trendline.intercept))) {
    o = std::log(*trendline.intercept);
    g = 1;
  }
  double center = 0;
  // With a fixed intercept the centre must stay 0, because t = 0 has to mean x = 0 for the
  // constant term to be the intercept.
  if (!g) {
    for (const XY& p : reg) center += p.x;
    center /= double(n);
  }
  double scale = 0;
  for (const XY& p : reg) scale = std::max(scale, std::abs(p.x - center));
  // The scale is 0 when every x equals the centre; dividing by it below would give no usable t.
  if (!std::isfinite(scale) || !(scale > 0)) return std::nullopt;

  const int m = d + 1 - g;
  double A[7][7] = {};
  double b[7] = {};
  double basis[7];
  for (const XY& p : reg) {
    const double t = (p.x - center) / scale;
    // Column 0 holds the power g, so with a fixed intercept the constant column is absent and o is
    // taken off y instead.
    for (int k = g; k <= d; ++k) basis[k - g] = whole_power(t, uint64_t(k));
    for (int l = 0; l < m; ++l) {
      b[l] += basis[l] * (p.y - o);
      for (int j = 0; j < m; ++j) A[l][j] += basis[l] * basis[j];
    }
  }
  double largest = 0;
  bool finite = true;
  for (int l = 0; l < m; ++l)
    for (int j = 0; j < m; ++j) {
      if (!std::isfinite(A[l][j])) finite = false;
      largest = std::max(largest, std::abs(A[l][j]));
    }
  if (!finite || !std::isfinite(largest) || !(largest > 0)) return std::nullopt;
  // The threshold follows the size of the matrix, so the singularity test does not depend on the
  // number of points.
  const double tol = 1e-13 * largest;
  for (int N = 0; N < m; ++N) {
    int pivot = N;
    // Taking the largest remaining entry as pivot keeps the factors at most 1 in size and limits
    // rounding errors.
    for (int r = N; r < m; ++r)
      if (std::abs(A[r][N]) >= std::abs(A[pivot][N])) pivot = r;
    std::swap(A[N], A[pivot]);
    std::swap(b[N], b[pivot]);
    const double pv = A[N][N];
    // A vanishing pivot means the points do not determine the curve, such as a quadratic over only
    // two distinct x values.
    if (!std::isfinite(pv) || !(std::abs(pv) > tol)) return std::nullopt;
    for (int l = N + 1; l < m; ++l) {
      const double factor = A[l][N] / pv;
      for (int k = N; k < m; ++k) A[l][k] -= A[N][k] * factor;
      b[l] -= factor * b[N];
    }
  }
  double sol[7];
  // Solves from the last unknown upwards, since each row now depends only on itself and later
  // ones.
  for (int i = m - 1; i >= 0; --i) {
    double s = 0;
    for (int j = i + 1; j < m; ++j) s += A[i][j] * sol[j];
    sol[i] = (b[i] - s) / A[i][i];
    if (!std::isfinite(sol[i])) return std::nullopt;
  }
  TrendFit fit;
  fit.kind = kind;
  fit.center = center;
  fit.scale = scale;
  // Filling with o puts a fixed intercept into slot 0; the loop replaces the slots that were
  // solved for.
  fit.scaled_coefficients.assign(std::size_t(d + 1), o);
  for (int k = g; k <= d; ++k) fit.scaled_coefficients[std::size_t(k)] = sol[k - g];
  fit.coefficients.assign(std::size_t(d + 1), 0.0);
  // Expands each a * (x - center)^S with the binomial theorem. The running c avoids factorials:
  // for S = 3 it goes 1, 3, 3, 1.
  for (int S = 0; S <= d; ++S) {
    const double a = fit.scaled_coefficients[std::size_t(S)] / whole_power(scale, uint64_t(S));
    double c = 1;
    for (int U = 0; U <= S; ++U) {
      if (U > 0) c = c * double(S - U + 1) / double(U);
      fit.coefficients[std::size_t(U)] += whole_power(-center, uint64_t(S - U)) * (a * c);
    }
  }
  for (double c : fit.coefficients)
    if (!std::isfinite(c)) return std::nullopt;

  double mean = 0;
  for (const XY& p : reg) mean += p.y;
  mean /= double(n);
  double ss_res = 0, ss_tot = 0;
  for (const XY& p : reg) {
    const double pred = horner(fit.scaled_coefficients, (p.x - center) / scale);
    ss_res += (p.y - pred) * (p.y - pred);
    // With a fixed intercept the spread is measured from that intercept instead of the mean. For
    // exponential and power kinds both sums are over ln y.
    const double base = g ? o : mean;
    ss_tot += (p.y - base) * (p.y - base);
  }
  // Points that all lie on the baseline have no spread, so R² stays unset and r_squared_text shows
  // #N/A.
  if (std::isfinite(ss_res) && std::isfinite(ss_tot) && ss_tot > 0) fit.r_squared = 1 - ss_res / ss_tot;
  return fit;
}

// Repeats the x transform of fit_trendline and reverses the one on y, so the two must change
// together. An x outside the fitted range extrapolates; a log kind has no value at x <= 0.
std::optional<double> evaluate_fit(const TrendFit& fit, double x) {
  const bool log_x = fit.kind.type == TrendlineType::Logarithmic || fit.kind.type == TrendlineType::Power;
  const bool exp_y = fit.kind.type == TrendlineType::Exponential || fit.kind.type == TrendlineType::Power;
  if (log_x) {
    if (!(x > 0)) return std::nullopt;
    x = std::log(x);
  }
  const double v = horner(fit.scaled_coefficients, (x - fit.center) / fit.scale);
  return exp_y ? std::exp(v) : v;
}

std::vector<XY> moving_average(const std::vector<XY>& points, uint32_t period) {
  const std::size_t p = std::clamp<uint32_t>(period, 2, 255);
  std::vector<XY> finite;
  finite.reserve(points.size());
  // Dropping non-finite points first means a window covers that many usable points, possibly
  // across a gap in the data.
  for (const XY& q : points)
    if (std::isfinite(q.x) && std::isfinite(q.y)) finite.push_back(q);
  std::vector<XY> out;
  // This return also keeps the unsigned subtraction in the reserve from wrapping.
  if (finite.size() < p) return out;
  out.reserve(finite.size() - p + 1);
  for (std::size_t w = 0; w + p <= finite.size(); ++w) {
    double s = 0;
    for (std::size_t k = w; k < w + p; ++k) s += finite[k].y;
    out.push_back({finite[w + p - 1].x, s / double(p)});
  }
  return out;
}

std::string format_coefficient(double value) {
  if (!std::isfinite(value)) return "#NUM!";
  if (value == 0) return "0";
  char buf[400];
  const double a = std::abs(value);
  // Below 1e-4 four fixed decimals would lose the digits, so small and very large values use
  // scientific notation: 0.00005 becomes 5E-05.
  if (a >= 1e-4 && a < 1e11) {
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    return trim_decimals(std::string(buf, r.ptr));
  }
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 4);
  std::string s(buf, r.ptr);
  const std::size_t e = s.find_first_of("eE");
  std::string mantissa = trim_decimals(s.substr(0, e));
  long exponent = 0;
  if (e != std::string::npos) {
    std::string_view ex = std::string_view(s).substr(e + 1);
    // from_chars does not accept a leading plus sign, which to_chars writes for exponents of zero
    // and above.
    if (!ex.empty() && ex.front() == '+') ex.remove_prefix(1);
    if (std::from_chars(ex.data(), ex.data() + ex.size(), exponent).ec != std::errc()) exponent = 0;
  }
  // The sign is added separately, and the exponent is padded to two digits.
  std::string digits = std::to_string(std::abs(exponent));
  if (digits.size() < 2) digits.insert(0, "0");
  return mantissa + "E" + (exponent >= 0 ? "+" : "-") + digits;
}

std::string join_terms(const std::vector<std::pair<double, std::string>>& terms) {
  std::string out = "y = ";
  bool first = true;
  for (const auto& [c, suffix] : terms) {
    // Formatting the magnitude leaves the sign to the joining text, so {2, "x"} and {-4, ""} give
    // "y = 2x - 4". Only an exact zero prints as "0" and is skipped.
    const std::string mag = format_coefficient(std::abs(c));
    if (mag == "0") continue;
    if (first) {
      if (c < 0) out += "-";
    } else {
      out += c < 0 ? " - " : " + ";
    }
    first = false;
    // A factor of 1 is left out before a variable, but a constant of 1 has no suffix and must be
    // written.
    if (!(mag == "1" && !suffix.empty())) out += mag;
    out += suffix;
  }
  if (first) return "y = 0";
  return out;
}

std::string trendline_equation(const TrendFit& fit) {
  const auto& c = fit.coefficients;
  const double c0 = c.size() > 0 ? c[0] : 0;
  const double c1 = c.size() > 1 ? c[1] : 0;
  switch (fit.kind.type) {
    case TrendlineType::Exponential:
      // The constant was fitted as ln y, so exp turns it back into the factor in front.
      return "y = " + format_coefficient(std::exp(c0)) + "e^(" + format_coefficient(c1) + "x)";
    case TrendlineType::Power:
      return "y = " + format_coefficient(std::exp(c0)) + "x^" + format_coefficient(c1);
    case TrendlineType::Logarithmic:
      return join_terms({{c1, "ln(x)"}, {c0, ""}});
    default: {
      static const char* const suffixes[] = {"", "x", "x\u00B2", "x\u00B3", "x\u2074", "x\u2075", "x\u2076"};
      std::vector<std::pair<double, std::string>> terms;
      // Highest power first; the suffix table ends at 6, the largest degree degree_of allows.
      for (std::size_t k = c.size(); k-- > 0;) terms.emplace_back(c[k], k <= 6 ? suffixes[k] : "x");
      return join_terms(terms);
    }
  }
}

std::string r_squared_text(std::optional<double> r_squared) {
  if (!r_squared) return "R\u00B2 = #N/A";
  return "R\u00B2 = " + format_coefficient(*r_squared);
}

std::string trendline_label(const TrendlineKind& kind, std::string_view series_name) {
  std::string label;
  switch (kind.type) {
    case TrendlineType::Linear: label = "Linear"; break;
    case TrendlineType::Exponential: label = "Expon."; break;
    case TrendlineType::Logarithmic: label = "Log."; break;
    case TrendlineType::Polynomial: label = "Poly."; break;
    case TrendlineType::Power: label = "Power"; break;
    case TrendlineType::MovingAverage:
      // The same limits as in moving_average, so the label names the period really used.
      label = std::to_string(std::clamp<uint32_t>(kind.param, 2, 255)) + " per. Mov. Avg.";
      break;
  }
  label += " (";
  label += series_name;
  label += ")";
  return label;
}

}  // namespace tavix::chart
