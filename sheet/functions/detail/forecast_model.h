// The additive exponential-smoothing model (additive error, trend and
// season) behind FORECAST.ETS and its companions.
//
// The fit is a fixed procedure, so the same series always gives the same
// parameters: an initial state from least-squares estimates (seasonal
// indices from centred moving averages), a 5 x 5 (x 5) grid over the
// smoothing parameters, then at most 400 Nelder-Mead iterations on the sum
// of squared one-step errors, every point clamped to [0, 1].
//
// The recursion for t = 0 .. n - 1, with s the seasonal index of t mod m
// (0 without a season):
//   e = y[t] - (level + trend + s); index[t mod m] = s + gamma * e;
//   level += trend + alpha * e; trend += alpha * beta * e.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tavix {

// The least-squares line y = intercept + slope * k over the positions
// k = 0 .. n - 1 of a non-empty series (slope 0 when there is one point).
// The model's start and the season detection both fit it.
struct IndexLine {
  double intercept = 0;
  double slope = 0;
};
IndexLine fit_index_line(std::span<const double> y);

struct EtsStart {
  std::vector<double> seasons;  // m indices; empty without a season
  double level = 0;             // one step before the first observation
  double trend = 0;
};

struct EtsModel {
  std::vector<double> seasons;  // after the last observation; index i for t mod m = i
  double level = 0;
  double trend = 0;
  double sse = 0;
  std::vector<double> residuals;  // the one-step errors of the final pass
  double alpha = 0, beta = 0, gamma = 0;
  size_t period = 0;  // m, 0 without a season
  size_t count = 0;   // n
};

// The initial state of a series for the season length m (m < 2: none).
EtsStart ets_start(std::span<const double> y, size_t m);

// The sum of squared one-step errors from the start with the parameters;
// +infinity when it is not finite.
double ets_sse(std::span<const double> y, const EtsStart& start, double alpha, double beta,
               double gamma);

// Fits the model; m < 2 means no season (gamma 0).
EtsModel fit_ets_model(std::span<const double> y, size_t m);

}  // namespace tavix
