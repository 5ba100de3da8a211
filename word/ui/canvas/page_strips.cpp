/*
 * Draws a page too tall for one texture as a column of strips. page_render_scale fits the width,
 * page_is_tiled tells whether the height still overflows, and paint_page_strips draws the strips
 * near the view from the cache and asks for missing or stale ones. Strips are counted in texture
 * rows at the render scale, so a strip's index has meaning only with that scale and strip height.
 * The StripFrame carries the render count and the strips seen from page to page.
 */
#include "word/ui/canvas/detail/page_strips.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavix::word::ui {

namespace {

constexpr float kStripMargin = 200;   // pixels above and below the view
constexpr int kStripRendersPerFrame = 4;

// ceil or floor of a non-negative quotient as a count, saturating; 0 for
// anything not a positive number.
std::uint64_t count_of(double v) {
  if (!(v > 0)) return 0;
  // 2 to the power 64: converting a double this large to the integer type would be undefined.
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return std::uint64_t(v);
}

float snap(float v, float ppp) { return float(std::round(double(v) * ppp) / ppp); }

}  // namespace

// A page 612 wide with a side limit of 4096 gets at most about 6.69, whatever zoom is wanted. The
// floor of 0.05 comes last and wins even over the fit.
float page_render_scale(float want, float max_side, float page_width) {
  const float width = std::max(page_width, 1.f);
  float fit = max_side / width;
  if (std::isnan(fit)) return want;
  // The quotient rounded up in its last bit would give the picture a pixel
  // column more than a texture takes: one step down keeps it within.
  for (int i = 0; i < 4 && fit > 0 && std::isfinite(fit) && std::ceil(double(fit) * width) > max_side; ++i)
    fit = std::nextafter(fit, 0.f);
  return std::max(std::min(want, fit), 0.05f);
}

bool page_is_tiled(float render_scale, float page_height, float max_side) {
  const float h = std::min(std::max(page_height, 1.f), 1000000.f);
  return render_scale * h > max_side;
}

std::uint32_t strip_rows(float max_side) { return std::uint32_t(std::clamp(max_side, 1.f, 1024.f)); }

// The strip height is part of the key because a new height moves the rows a strip index stands
// for, making held strips stale.
std::uint64_t strip_key(std::uint64_t page_key, float max_side) {
  return page_key ^ (std::uint64_t(strip_rows(max_side)) << 32);
}

StripRange visible_strips(float page_top, float page_height, std::pair<float, float> band, float view_top,
                          float view_bottom, float zoom, float render_scale, std::uint32_t rows) {
  if (!(zoom > 0) || !std::isfinite(zoom) || !std::isfinite(render_scale) || rows == 0 || !(page_height >= 0))
    return {};
  const float vis_top = std::max(view_top - kStripMargin, page_top + band.first);
  const float vis_bottom = std::min(view_bottom + kStripMargin, page_top + band.second);
  if (!(vis_top <= vis_bottom)) return {};  // the band misses the view
  // Example: height 3000, zoom 2, scale 4 and 1024 rows make 6 strips of 512 screen units. A view
  // of 1000 to 1800 grows to 800 to 2000, which is 1.56 to 3.9 strips, so the range is 1 up to but
  // not including 4.
  const double to_rows = double(render_scale) / zoom / rows;
  const std::uint64_t n = count_of(std::ceil(std::ceil(double(page_height) / zoom * render_scale) / rows));
  const auto at = [&](float y) { return double(std::clamp(y - page_top, 0.f, page_height)) * to_rows; };
  const std::uint64_t first = std::min(n, count_of(std::floor(at(vis_top))));
  const std::uint64_t end = std::min(n, count_of(std::ceil(at(vis_bottom))));
  if (first >= end) return {};
  return {first, end};
}

StripsDrawn paint_page_strips(Painter& painter, PageTextureCache& cache, StripFrame& frame, std::uint64_t index,
                              const layout::LayoutPage& page, const Box& screen, std::pair<float, float> band,
                              std::uint64_t key, float s, const std::function<RenderSource()>& source) {
  StripsDrawn out;
  const float z = frame.zoom;
  if (!(z > 0) || !std::isfinite(z) || std::isinf(s)) return out;
  // The page must touch the view grown by the margin, within its band.
  const Rect& c = frame.view;
  // visible_strips looks only at the vertical, so a page off to the side is dropped here.
  if (screen.x1 + 4 < c.min.x - kStripMargin || screen.x0 - 4 > c.max.x + kStripMargin ||
      screen.y0 + band.second < c.min.y - kStripMargin || screen.y0 + band.first > c.max.y + kStripMargin)
    return out;
  const std::uint32_t rows_per_strip = strip_rows(frame.max_side);
  const double h = std::min(std::max(double(page.height), 1.0), 1000000.0);
  const std::uint64_t total_rows = count_of(std::ceil(h * s));
  const StripRange range =
      visible_strips(screen.y0, screen.height(), band, c.min.y, c.max.y, z, s, rows_per_strip);
  const float sx = snap(screen.x0, frame.ppp), sy = snap(screen.y0, frame.ppp);
  const float f = z / s;  // screen units per texture pixel
  for (std::uint64_t j = range.first; j < range.end; ++j) {
    if (j > std::numeric_limits<std::uint64_t>::max() / rows_per_strip) break;
    const std::uint64_t y0 = j * rows_per_strip;
    if (y0 >= total_rows) break;
    // The last strip is shorter: of 4752 rows, the fifth strip starts at 4096 and has 656.
    const auto rows = std::uint32_t(std::min<std::uint64_t>(rows_per_strip, total_rows - y0));
    // Noted before the request, so a strip still waiting for its picture also counts as wanted.
    frame.seen.insert({index, j});
    const CachedPicture* held = cache.held_strip(frame.owner, index, j);
    if (!held || held->key != key) {
      bool queued = false;
      // The limit is shared by pages using the same frame. A strip held under another key is still
      // painted below, and repaint asks for another frame.
      held = cache.request_strip(frame.owner, index, j, key, s, y0, rows, frame.renders < kStripRendersPerFrame,
                                 source, &queued);
      if (queued) ++frame.renders;
      if (!held || held->key != key) out.repaint = true;
    }
    if (!held || !held->texture) {
      ++out.missing;
      continue;
    }
    // The bottom edge uses the same formula as the next strip's top, so neighbours meet without a
    // gap.
    painter.image(Rect{{sx, sy + float(double(y0) * f)}, {sx + float(held->width) * f, sy + float(double(y0 + rows) * f)}},
                  held->texture);
    ++out.drawn;
  }
  return out;
}

}  // namespace tavix::word::ui
