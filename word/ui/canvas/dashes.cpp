/*
 * Walks the path one stretch at a time, carrying what is left of the current dash or gap into the
 * next, so a dash that bends round a corner comes out as one piece per stretch.
 */
#include "word/ui/canvas/dashes.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::ui {

std::vector<std::pair<ImVec2, ImVec2>> dashes_along(std::span<const ImVec2> points, float on, float off) {
  std::vector<std::pair<ImVec2, ImVec2>> out;
  if (points.size() < 2 || !(on > 0) || !(off >= 0)) return out;
  bool drawing = true;
  float left = on;  // of the current dash or gap
  for (std::size_t i = 1; i < points.size(); ++i) {
    const ImVec2 a = points[i - 1], b = points[i];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len > 0) || !std::isfinite(len)) continue;
    float at = 0;
    // With `on` 4 and `off` 2, a stretch of 10 gives 0-4 and 6-10, and the next starts with the
    // gap.
    while (at < len) {
      const float step = std::min(left, len - at);
      if (drawing) {
        const float t0 = at / len, t1 = (at + step) / len;
        out.push_back({{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0}, {a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1}});
      }
      at += step;
      left -= step;
      if (left <= 0) {
        drawing = !drawing;
        left = drawing ? on : off;
        // With `off` 0 the next dash follows at once.
        if (!(left > 0)) {
          drawing = true;
          left = on;
        }
      }
    }
  }
  return out;
}

}  // namespace tavix::word::ui
