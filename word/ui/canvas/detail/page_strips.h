// Pages taller than the largest texture side: drawn in horizontal strips of
// at most 1024 pixel rows, each its own picture in the page cache, and only
// the strips within 200 pixels of the view are asked for.
//
// The render scale of every page (physical pixels per point) is the zoom's,
// brought down so that the page's width fits in one texture; a page whose
// height at that scale is more than the texture side is tiled.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>

#include "word/layout/pages.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/host.h"
#include "word/ui/canvas/page_cache.h"

namespace tavix::word::ui {

// max(min(want, max_side / max(width, 1)), 0.05); `want` when the quotient
// is not a number.
float page_render_scale(float want, float max_side, float page_width);
bool page_is_tiled(float render_scale, float page_height, float max_side);
std::uint32_t strip_rows(float max_side);
// A tiled page's key: the page's key with the strip height in its high half.
std::uint64_t strip_key(std::uint64_t page_key, float max_side);

// The strips first..end (end excluded) of a page placed at `page_top` ..
// `page_top + page_height` on screen (`band` its visible part from its top)
// that lie within 200 pixels of the view `view_top` .. `view_bottom`.
struct StripRange {
  std::uint64_t first = 0, end = 0;
};
StripRange visible_strips(float page_top, float page_height, std::pair<float, float> band, float view_top,
                          float view_bottom, float zoom, float render_scale, std::uint32_t rows);

// One frame's strip work: the owner in the cache, the texture side, the
// display's pixels per screen unit, the zoom (screen units per point), the
// view on screen, renders spent and the strips wanted (for `keep_strips`).
struct StripFrame {
  std::uint64_t owner = 0;
  float max_side = 16000;
  float ppp = 1;
  float zoom = 1;
  Rect view;
  int renders = 0;
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
};
struct StripsDrawn {
  std::size_t drawn = 0, missing = 0;
  bool repaint = false;  // a strip is stale, missing or under way
};
// Asks for and draws the wanted strips of page `index` (its screen box
// `screen`), at most 4 renders a frame.
StripsDrawn paint_page_strips(Painter& painter, PageTextureCache& cache, StripFrame& frame, std::uint64_t index,
                              const layout::LayoutPage& page, const Box& screen, std::pair<float, float> band,
                              std::uint64_t key, float render_scale, const std::function<RenderSource()>& source);

}  // namespace tavix::word::ui
