// A length, angle or position built from a number a file or a command gave
// may be NaN or infinite; every geometry step falls back to a plain value
// for those instead of carrying them into layout and painting.
#pragma once

#include <algorithm>
#include <cmath>

namespace tavix::word {

// `v`, or `fallback` when `v` is NaN or infinite.
inline float finite_or(float v, float fallback = 0) { return std::isfinite(v) ? v : fallback; }
// `v` held within [lo, hi]; NaN gives `lo`.
inline float clamp_or_low(float v, float lo, float hi) { return std::isnan(v) ? lo : std::min(std::max(v, lo), hi); }

}  // namespace tavix::word
