// Sparklines: the numbers of one cell's source drawn in its box.
#include <algorithm>
#include <cmath>

#include "sheet/chart/detail/plot.h"

namespace tavix::chart {

// Returns an empty layout when either side is not finite, is under 1 or is over 1,000,000, and
// when no value is present.
ChartLayout layout_sparkline(SparklineKind kind, const std::vector<std::optional<double>>& raw, Rgba color,
                             bool markers, float width, float height) {
  ChartLayout out;
  auto usable_size = [](float v) { return std::isfinite(v) && v >= 1 && v <= 1'000'000; };
  if (!usable_size(width) || !usable_size(height)) return out;
  const OptNumbers values = sanitize_values(raw, kMaxValues);
  const std::size_t n = values.size();
  bool any = false;
  double mn = 0, mx = 0;
  for (const auto& v : values) {
    if (!v) continue;
    // The first present value seeds both bounds, so a series of 5 and 9 spans 5 to 9 and isn't
    // stretched down to the initial 0.
    if (!any) mn = mx = *v;
    mn = std::min(mn, *v);
    mx = std::max(mx, *v);
    any = true;
  }
  if (!any) return out;
  const float pad = std::clamp(0.1f * height, 0.5f, 2.0f);
  const float iw = std::max(width - 2 * pad, 0.5f);
  const float ih = std::max(height - 2 * pad, 0.5f);
  const float bottom = pad + ih;
  if (kind == SparklineKind::Column || kind == SparklineKind::WinLoss) {
    const float slot = iw / float(n);
    const float bw = std::max(0.8f * slot, 0.25f);
    const float offset = (slot - bw) / 2;
    const bool winloss = kind == SparklineKind::WinLoss;
    // Columns need zero inside their range: values 2 to 10 give 0 to 10, and -4 to -1 give -4 to
    // 0. Win/loss always spans -1 to 1, which puts its baseline halfway up.
    const double lo = winloss ? -1 : std::min(mn, 0.0);
    const double hi = winloss ? 1 : std::max(mx, 0.0);
    const double range = hi - lo;
    const float y0 = range > 0 ? bottom - float((0 - lo) / range) * ih : bottom;
    for (std::size_t i = 0; i < n; ++i) {
      if (!values[i]) continue;
      double v = *values[i];
      if (winloss) {
        if (v == 0) continue;
        v = v > 0 ? 1 : -1;
      }
      const float yv = range > 0 ? bottom - float((v - lo) / range) * ih : bottom;
      // y grows downwards and a rectangle starts at its top edge, so a negative bar starts at the
      // baseline and hangs below it.
      const float y = std::isnan(y0) ? yv : std::min(yv, y0);
      out.emplace_back(Rect{std::nullopt, float(i) * slot + pad + offset, y, bw, std::max(std::abs(yv - y0), 0.5f), 0,
                            v < 0 ? kDecrease : color});
    }
  } else {
    const double range = mx - mn;
    auto point = [&](std::size_t i, double v) {
      // A lone value is centred, since n - 1 would divide by zero; a flat series likewise runs at
      // half height.
      const float fx = n == 1 ? 0.5f : float(double(i) / double(n - 1));
      const float fy = range > 0 ? float((v - mn) / range) : 0.5f;
      return Point{pad + fx * iw, bottom - fy * ih};
    };
    std::vector<Point> run;
    auto finish = [&] {
      if (run.size() >= 2) {
        if (run.size() > 4000) {
          // A run of 5000 points gives k = 3 and keeps 1667 of them.
          const std::size_t k = run.size() / 2000 + 1;
          std::vector<Point> kept;
          kept.reserve(run.size() / k + 1);
          for (std::size_t j = 0; j < run.size(); j += k) kept.push_back(run[j]);
          run = std::move(kept);
        }
        out.emplace_back(Polyline{std::move(run), color, 1.25f, false});
      }
      run.clear();
    };
    for (std::size_t i = 0; i < n; ++i) {
      if (values[i]) run.push_back(point(i, *values[i]));
      else finish();
    }
    // Only a gap closes a run inside the loop, so the last one must be closed here.
    finish();
    if (markers || n == 1) {
      const float r = std::clamp(0.08f * height, 1.0f, 3.0f);
      // The step counts gaps too: 2000 values give t = 4, so at most 500 markers.
      const std::size_t t = std::max<std::size_t>(n / 500, 1);
      for (std::size_t i = 0; i < n; i += t) {
        if (!values[i]) continue;
        const Point p = point(i, *values[i]);
        out.emplace_back(Circle{std::nullopt, p.x, p.y, r, color});
      }
    }
  }
  return sanitize_chart_primitives(std::move(out), width, height);
}

}  // namespace tavix::chart
