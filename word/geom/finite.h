// A length, angle or position built from a number a file or a command gave
// may be NaN or infinite; every geometry step falls back to a plain value
// for those instead of carrying them into layout and painting.
#pragma once

#include <algorithm>
#include <cmath>

namespace tavix::word {

// `v`, or `fallback` when `v` is NaN or infinite.
inline float finite_or(float v, float fallback = 0) { return std::isfinite(v) ? v : fallback; }
// `v` held within [lo, hi]; `fallback` when `v` is NaN or infinite.
inline float clamp_or(float v, float fallback, float lo, float hi) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
// `v` held within [lo, hi]; NaN gives `lo`.
inline float clamp_or_low(float v, float lo, float hi) { return std::isnan(v) ? lo : std::min(std::max(v, lo), hi); }
// `v` when it is a finite number above 0; 0 otherwise.
inline float positive_or_zero(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

}  // namespace tavix::word
