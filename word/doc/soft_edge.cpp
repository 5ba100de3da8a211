/*
 * Turns a faded band into a short list of offset and opacity pairs for painters to stack.
 */
#include "word/doc/soft_edge.h"

#include <algorithm>
#include <cmath>

namespace tavix::word {

std::vector<ShadowLayer> shadow_paint_spec(float start, float end, float opacity) {
  const auto clamp_edge = [](float v) {
    return std::isfinite(v) ? std::min(std::max(v, -1000.0f), 1000.0f) : 0.0f;
  };
  start = clamp_edge(start);
  end = clamp_edge(end);
  if (!std::isfinite(opacity) || opacity <= 0) return {};
  const float p = std::min(opacity, 1.0f);
  const float l = std::max(end - start, 0.0f);
  if (l < 0.25f) return {ShadowLayer{(start + end) / 2, p}};
  const int n = std::min(std::max(static_cast<int>(std::ceil(l / 1.5f)), 3), 12);
  std::vector<ShadowLayer> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const float fi = static_cast<float>(i), fn = static_cast<float>(n);
    const float offset = end - (fi - 0.5f) * l / fn;
    // Alpha is chosen so that the first i layers together cover p × i / n; `d` is what the outer
    // ones let through. With p 1 and three layers the alphas are 1/3, 1/2 and 1.
    const float d = 1 - (fi - 1) * p / fn;
    float alpha = d > 0 ? 1 - (1 - p * fi / fn) / d : 1.0f;
    alpha = std::min(std::max(alpha, 0.0f), 1.0f);
    out.push_back({offset, alpha});
  }
  return out;
}

}  // namespace tavix::word
