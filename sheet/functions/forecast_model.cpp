/*
 * Fits an exponential smoothing model with additive trend and season to an evenly spaced series. A
 * starting state is derived from the data once and stays fixed while fit_ets_model searches alpha,
 * beta and gamma within 0 to 1, first on a coarse grid and then with a simplex. Candidates are
 * scored by the same recursion that finally produces the level, trend, seasons and residuals, so
 * the score and the model agree. The line fit also serves to detrend a series before its season is
 * sought.
 */
#include "sheet/functions/detail/forecast_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tavix {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// Least squares against the index 0 to n - 1. The series must not be empty, because both means
// divide by n.
IndexLine fit_index_line(std::span<const double> y) {
  const size_t n = y.size();
  double kbar = 0, ybar = 0;
  for (size_t k = 0; k < n; ++k) {
    kbar += double(k);
    ybar += y[k];
  }
  kbar /= double(n);
  ybar /= double(n);
  double skk = 0, sky = 0;
  for (size_t k = 0; k < n; ++k) {
    skk += (double(k) - kbar) * (double(k) - kbar);
    sky += (double(k) - kbar) * (y[k] - ybar);
  }
  IndexLine l;
  // A single point has no spread in its index and gets a flat line through it.
  l.slope = skk > 0 ? sky / skk : 0;
  l.intercept = ybar - l.slope * kbar;
  return l;
}

namespace {

// Returns one offset per position in the season, each the average distance of its observations
// from a local trend.
std::vector<double> initial_seasons(std::span<const double> y, size_t m) {
  const size_t n = y.size();
  std::vector<double> sums(m, 0.0);
  std::vector<size_t> counts(m, 0);
  // Under two full seasons, centred averages would not reach every position, so a straight line
  // stands in for the trend.
  if (n < 2 * m) {
    const IndexLine line = fit_index_line(y);
    for (size_t k = 0; k < n; ++k) {
      sums[k % m] += y[k] - (line.intercept + line.slope * double(k));
      ++counts[k % m];
    }
  } else {
    // Only the first four seasons count, as these are starting values.
    const size_t L = std::min(4 * m, n);
    const size_t h = m / 2;
    // Prefix sums keep each centred average O(1), so a season of 8,760
    // costs no more than a short one.
    std::vector<double> prefix(L + 1, 0.0);
    for (size_t k = 0; k < L; ++k) prefix[k + 1] = prefix[k] + y[k];
    for (size_t t = h; t + h < L; ++t) {
      double ma;
      if (m % 2 == 1) {
        ma = (prefix[t + h + 1] - prefix[t - h]) / double(m);
      } else {
        // An even season has no middle slot, so the window spans m + 1 values with half weight at
        // both ends. For m = 4 it is half of y[t-2], the three values around t and half of y[t+2],
        // and each position weighs the same.
        ma = (0.5 * y[t - h] + (prefix[t + h] - prefix[t - h + 1]) + 0.5 * y[t + h]) / double(m);
      }
      sums[t % m] += y[t] - ma;
      ++counts[t % m];
    }
  }
  std::vector<double> idx(m, 0.0);
  double mean = 0;
  for (size_t i = 0; i < m; ++i) {
    // A series shorter than one season leaves positions without data, which start at 0.
    idx[i] = counts[i] ? sums[i] / double(counts[i]) : 0.0;
    mean += idx[i];
  }
  mean /= double(m);
  // The offsets are made to sum to zero, so that they carry no part of the level.
  for (double& s : idx) s -= mean;
  return idx;
}

// The recursion; fills the final state when `out` is given.
double run(std::span<const double> y, const EtsStart& start, double alpha, double beta,
           double gamma, EtsModel* out) {
  const size_t m = start.seasons.size();
  std::vector<double> idx = start.seasons;
  double level = start.level, trend = start.trend, sse = 0;
  if (out) out->residuals.assign(y.size(), 0.0);
  for (size_t t = 0; t < y.size(); ++t) {
    const double s = m ? idx[t % m] : 0.0;
    // The error of the forecast made before y[t] is seen; all three updates below use this one
    // value.
    const double e = y[t] - (level + trend + s);
    if (m) idx[t % m] = s + gamma * e;
    // The level must move before the trend, since it advances by the trend that was part of the
    // forecast.
    level = level + trend + alpha * e;
    trend = trend + alpha * beta * e;
    sse += e * e;
    if (out) out->residuals[t] = e;
  }
  if (out) {
    out->seasons = std::move(idx);
    out->level = level;
    out->trend = trend;
    out->sse = sse;
  }
  return sse;
}

// The infinite sum lets any finite candidate replace a vertex that has not been scored.
struct Vertex {
  std::array<double, 3> p{};  // alpha, beta, gamma
  double sum = kInf;
};

}  // namespace

// Fits a line through the first ten values at most, after removing the seasonal offsets, and reads
// the level and trend from it.
EtsStart ets_start(std::span<const double> y, size_t m) {
  EtsStart s;
  if (m >= 2 && !y.empty()) s.seasons = initial_seasons(y, m);
  const size_t n0 = std::min<size_t>(y.size(), 10);
  if (n0 == 0) return s;
  double xbar = 0, vbar = 0;
  std::vector<double> v(n0);
  for (size_t k = 0; k < n0; ++k) {
    v[k] = y[k] - (s.seasons.empty() ? 0.0 : s.seasons[k % s.seasons.size()]);
    // Positions count from 1, which places the level one step before the first slot. For 3, 5, 7
    // the trend is 2 and the level 1, so the first forecast is 3.
    xbar += double(k + 1);
    vbar += v[k];
  }
  xbar /= double(n0);
  vbar /= double(n0);
  double sxx = 0, sxv = 0;
  for (size_t k = 0; k < n0; ++k) {
    sxx += (double(k + 1) - xbar) * (double(k + 1) - xbar);
    sxv += (double(k + 1) - xbar) * (v[k] - vbar);
  }
  s.trend = sxx > 0 ? sxv / sxx : 0;
  s.level = vbar - s.trend * xbar;
  return s;
}

double ets_sse(std::span<const double> y, const EtsStart& start, double alpha, double beta,
               double gamma) {
  const double sse = run(y, start, alpha, beta, gamma, nullptr);
  // An overflowing or NaN sum becomes infinity, which sorts last; a NaN would break the ordering
  // of the simplex.
  return std::isfinite(sse) ? sse : kInf;
}

EtsModel fit_ets_model(std::span<const double> y, size_t m) {
  if (m < 2) m = 0;
  const bool seasonal = m > 0;
  const EtsStart start = ets_start(y, m);
  const size_t dims = seasonal ? 3 : 2;

  // Clamps the vertex itself, so its stored position is the one its sum belongs to.
  auto evaluate = [&](Vertex& v) {
    for (double& c : v.p) c = std::clamp(c, 0.0, 1.0);
    if (!seasonal) v.p[2] = 0;
    v.sum = ets_sse(y, start, v.p[0], v.p[1], v.p[2]);
  };

  // The coarse grid; the first of equal sums wins.
  static constexpr double kGrid[] = {0.05, 0.25, 0.5, 0.75, 0.95};
  Vertex best;
  // Used only if no grid point has a finite sum.
  best.p = {0.5, 0.1, 0.1};
  for (double a : kGrid) {
    for (double b : kGrid) {
      for (double g : kGrid) {
        const double gamma = seasonal ? g : 0.0;
        const double sse = ets_sse(y, start, a, b, gamma);
        if (sse < best.sum) {
          best.p = {a, b, gamma};
          best.sum = sse;
        }
        // Without a season gamma is always 0, and further rounds would repeat the same run.
        if (!seasonal) break;
      }
    }
  }

  // The simplex around the grid's best point.
  std::vector<Vertex> simplex{best};
  for (size_t j = 0; j < dims; ++j) {
    Vertex v = best;
    // Steps toward the inside, 0.95 to 0.85 or 0.05 to 0.15, so clamping cannot fold the new
    // vertex back onto the best one.
    v.p[j] += v.p[j] <= 0.5 ? 0.1 : -0.1;
    evaluate(v);
    simplex.push_back(v);
  }
  auto by_sum = [](const Vertex& a, const Vertex& b) { return a.sum < b.sum; };
  for (int iter = 0; iter < 400; ++iter) {
    std::stable_sort(simplex.begin(), simplex.end(), by_sum);
    const Vertex& lo = simplex.front();
    const Vertex& hi = simplex.back();
    // Stops when the sums agree to a relative 1e-12; the tiny constant covers a perfect fit with
    // sums of zero.
    if (std::fabs(hi.sum - lo.sum) <= std::fabs(lo.sum) * 1e-12 + 1e-300) break;
    double spread = 0;
    for (const Vertex& v : simplex)
      for (size_t j = 0; j < dims; ++j) spread = std::max(spread, std::fabs(v.p[j] - lo.p[j]));
    if (spread < 1e-7) break;

    Vertex c;
    c.p = {0, 0, 0};
    // The centre of all vertices but the worst, which is last after the sort.
    for (size_t i = 0; i + 1 < simplex.size(); ++i)
      for (size_t j = 0; j < dims; ++j) c.p[j] += simplex[i].p[j];
    for (size_t j = 0; j < dims; ++j) c.p[j] /= double(simplex.size() - 1);
    const Vertex w = simplex.back();
    // Picks a point on the line through the centre c and the worst vertex w. With c = 0.5 and w =
    // 0.3, the weights (2, -1) reflect to 0.7, (3, -2) go further to 0.9 and (0.5, 0.5) fall back
    // to 0.4.
    auto toward = [&](double from, double to) {
      Vertex v;
      for (size_t j = 0; j < dims; ++j) v.p[j] = from * c.p[j] + to * w.p[j];
      evaluate(v);
      return v;
    };
    const Vertex r = toward(2, -1);
    if (r.sum < simplex.front().sum) {
      const Vertex x = toward(3, -2);
      simplex.back() = x.sum < r.sum ? x : r;
    } else if (r.sum < simplex[simplex.size() - 2].sum) {
      simplex.back() = r;
    } else {
      const Vertex k = toward(0.5, 0.5);
      if (k.sum < w.sum) {
        simplex.back() = k;
      } else {
        // No point on that line helped, so every other vertex moves halfway to the best and is
        // scored again.
        const Vertex b0 = simplex.front();
        for (size_t i = 1; i < simplex.size(); ++i) {
          for (size_t j = 0; j < dims; ++j)
            simplex[i].p[j] = b0.p[j] + 0.5 * (simplex[i].p[j] - b0.p[j]);
          evaluate(simplex[i]);
        }
      }
    }
  }
  std::stable_sort(simplex.begin(), simplex.end(), by_sum);
  Vertex chosen = simplex.front();
  for (double& c : chosen.p) c = std::clamp(c, 0.0, 1.0);
  if (!seasonal) chosen.p[2] = 0;

  EtsModel model;
  model.alpha = chosen.p[0];
  model.beta = chosen.p[1];
  model.gamma = chosen.p[2];
  model.period = m;
  model.count = y.size();
  // One more run with the chosen parameters, this time keeping the final state and the residuals.
  run(y, start, model.alpha, model.beta, model.gamma, &model);
  return model;
}

}  // namespace tavix
