/*
 * Places the pages of a document on the canvas and converts canvas points back to points on a
 * page. place_pages takes its scale from view_scale, then lays out a horizontal reading row, a web
 * stack without gaps or a grid with room for markup, and may pull grid pages together through
 * join_pages. Boxes and gaps keep the order of the page list, which locate_in_boxes relies on when
 * it uses a box's index to look up a page.
 */
#include "word/ui/canvas/canvas.h"

#include <algorithm>
#include <cmath>

#include "word/ui/canvas/review_balloons.h"

namespace tavix::word::ui {

namespace {

// A NaN in v passes through both calls in this argument order, so it has to be caught before or
// after.
float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

float sane_width(float w) { return std::isfinite(w) ? clampf(w, 1, 100000) : 72; }
float sane_height(float h, float hi) { return std::isfinite(h) ? clampf(h, 1, hi) : 72; }

std::pair<float, float> max_page_size(std::span<const PageSize> pages) {
  float w = 72, h = 72;
  for (const auto& page : pages) {
    w = std::max(w, sane_width(page.width));
    h = std::max(h, sane_height(page.height, 20000));
  }
  return {w, h};
}

}  // namespace

float view_scale(const PlacementView& view, std::span<const PageSize> pages, float W, float H) {
  if (view.read_mode) return clampf(view.read_text_size, 0.75f, 1.5f) * kPixelsPerPoint;
  float plain = clampf(view.zoom, 0.1f, 5) * kPixelsPerPoint;
  if (!std::isfinite(plain)) plain = kPixelsPerPoint;
  if (view.mode != 0) return plain;
  auto [mw, mh] = max_page_size(pages);
  float w = mw + view.markup_width, h = mh;
  float scale = plain;
  // A 612 by 792 page in a view of 1000 by 828 gives 792 / 792 = 1 by height and 964 / 612 = 1.58
  // by width, so the scale is 1. A view smaller than the margin gives a negative quotient, which
  // the clamp raises to 0.05.
  if (view.fit == "onePage") scale = clampf(std::min((H - 36) / h, (W - 36) / w), 0.05f, 6);
  else if (view.fit == "multiplePages") scale = clampf(std::min((H - 36) / h, (W - 54) / (2 * w)), 0.05f, 6);
  else if (view.fit == "pageWidth") scale = clampf((W - 36 - 20) / w, 0.1f, 6);
  return std::isfinite(scale) ? scale : kPixelsPerPoint;
}

std::vector<Box> stack_web_pages(std::span<const PageSize> pages, float scale, float y) {
  std::vector<Box> boxes;
  boxes.reserve(pages.size());
  for (const auto& page : pages) {
    float w = sane_width(page.width) * scale, h = sane_height(page.height, 1000000) * scale;
    boxes.push_back({0, y, w, y + h});
    y += h;
  }
  return boxes;
}

std::vector<std::pair<float, float>> text_extents(std::span<const PageSize> pages) {
  std::vector<std::pair<float, float>> out;
  out.reserve(pages.size());
  for (const auto& page : pages) out.emplace_back(page.text_top, page.text_top + page.text_height);
  return out;
}

// Shifts pages up so that blank margins overlap. Boxes keep their full height, and gaps holds each
// visible band, measured from its box's top. Take scale 1 and two 792-high pages with text from 72
// to 720, the first at y = 18: the first shows 0 to 726, the second's visible part starts at 745
// with 66 hidden, so its box runs from 679 to 1471.
void join_pages(PageGeometry& g, std::span<const std::pair<float, float>> extents, float viewport_height) {
  if (g.boxes.empty()) return;
  float s = std::isfinite(g.scale) ? clampf(g.scale, 0.01f, 10) : kPixelsPerPoint;
  float pad = 6 * s;
  std::size_t n = g.boxes.size();
  g.gaps.assign(n, {0, 0});
  float h0 = g.boxes[0].height();
  float visible0 = h0;
  if (n > 1 && !extents.empty()) visible0 = std::min(h0, std::max(extents[0].second * s + pad, 0.f));
  g.gaps[0] = {0, visible0};
  float t = g.boxes[0].y0 + visible0 + 1;
  for (std::size_t j = 1; j < n; ++j) {
    float h = g.boxes[j].height();
    if (!std::isfinite(h) || h < 0) h = 0;
    // A page without an extent counts as text from top to bottom, so nothing of it is hidden.
    auto [u, v] = j < extents.size() ? extents[j] : std::pair<float, float>{0, h / s};
    float hidden = std::min(std::max(u * s - pad, 0.f), h);
    float visible = j + 1 == n ? h : std::min(h, std::max(hidden, v * s + pad));
    g.boxes[j].y0 = t - hidden;
    g.boxes[j].y1 = t - hidden + h;
    g.gaps[j] = {hidden, visible};
    t = t - hidden + visible + 1;
  }
  g.content_height = std::max(std::isfinite(viewport_height) ? viewport_height : 0.f, t - 1 + 18);
}

std::pair<float, float> read_page_size(float W, float H, float text_size, std::optional<float> column_width) {
  const float s = std::clamp(std::isfinite(text_size) ? text_size : 1.f, 0.75f, 1.5f) * kPixelsPerPoint;
  const float w = std::isfinite(W) ? std::max(W, 0.f) : 0;
  const float h = std::isfinite(H) ? std::max(std::max(H, 0.f) - 18 - 44, 192.f) : 192.f;
  float column = 0;
  if (column_width && std::isfinite(*column_width)) {
    column = std::min(s * std::clamp(*column_width, 144.f, 612.f), std::max(w - 36, 144.f));
  } else {
    // W = 1000 gives round(3.39) = 3 columns of (1000 - 72) / 3 = 309.3 pixels; the division by s
    // at the end turns that into points.
    const float n = std::clamp(std::round(w / 295), 1.f, 5.f);
    column = std::max((w - 18 * (n + 1)) / n, 192.f);
  }
  return {column / s, h / s};
}

Box read_canvas_box(const Box& frame, float text_size, float page_width) {
  const float W = frame.width();
  const float c = std::clamp(std::isfinite(text_size) ? text_size : 1.f, 0.75f, 1.5f);
  const float pitch = c * page_width * kPixelsPerPoint + 18;
  if (!std::isfinite(pitch) || !std::isfinite(W) || !(pitch > 0)) return frame;
  const float slack = std::min(c * kPixelsPerPoint * 0.5f, 4.f);
  // The slack keeps a small rounding error from dropping a column that just fits. With W = 1000
  // and 400-pixel columns, pitch is 418, n is 2 and width is 854, so the box moves in by 73 on
  // each side.
  const float n = std::max(std::floor((W - 18) / (pitch - slack) + 0.001f), 1.f);
  const float width = std::min(n * pitch + 18, W);
  const float x0 = frame.x0 + (W - width) / 2;
  return Box{x0, frame.y0, x0 + width, frame.y1};
}

PageGeometry place_pages(const PlacementView& view, std::span<const PageSize> pages, float W, float H) {
  PageGeometry g;
  g.scale = view_scale(view, pages, W, H);
  float vw = std::isfinite(W) ? std::max(W, 0.f) : 0, vh = std::isfinite(H) ? std::max(H, 0.f) : 0;
  if (view.read_mode) {
    float x = kPageGap;
    for (const auto& page : pages) {
      float w = sane_height(page.width, 20000) * g.scale, h = sane_height(page.height, 20000) * g.scale;
      g.boxes.push_back({x, kPageGap, x + w, kPageGap + h});
      x += w + kPageGap;
    }
    g.content_height = vh;
    g.content_width = vw;
    // Leaves enough room to scroll until the last page stands one gap from the left edge, however
    // narrow it is.
    if (!g.boxes.empty())
      g.content_width = std::max({vw, g.boxes.back().x1 + kPageGap, g.boxes.back().x0 - kPageGap + vw});
    g.columns = std::max<std::uint64_t>(pages.size(), 1);
  } else if (view.mode == 1) {
    g.boxes = stack_web_pages(pages, g.scale, 0);
    float widest = 0;
    for (const auto& b : g.boxes) widest = std::max(widest, b.x1);
    g.content_width = std::max(vw, widest);
    g.content_height = std::max(vh, g.boxes.empty() ? 0.f : g.boxes.back().y1);
    g.columns = 1;
  } else {
    auto [mw, mh] = max_page_size(pages);
    (void)mh;
    float markup = std::isfinite(view.markup_width) ? clampf(view.markup_width, 0, 10000) : 0;
    float scale = std::isfinite(g.scale) ? clampf(g.scale, 0.01f, 10) : kPixelsPerPoint;
    std::uint64_t columns = 1;
    if (view.mode == 0 && view.fit != "pageWidth" && view.fit != "onePage" && !view.single_column) {
      float w = (mw + markup) * scale;
      std::int64_t fit = 1;
      if (std::isfinite(W) && std::isfinite(w) && w + kPageGap > 0)
        fit = static_cast<std::int64_t>(std::floor((W - kPageGap) / (w + kPageGap)));
      columns = static_cast<std::uint64_t>(std::max<std::int64_t>({view.multi_page ? 2 : 1, fit, 1}));
    }
    // Columns beyond the page count would push the centred row to the left, and the lower bound of
    // 1 keeps the loop below advancing.
    columns = std::min<std::uint64_t>(columns, std::max<std::size_t>(pages.size(), 1));
    float c = (mw + markup) * scale;
    float total = float(columns - 1) * kPageGap + float(columns) * c;
    g.content_width = std::max(vw, total + 36);
    float left = (g.content_width - total) / 2;
    float y = kPageGap;
    for (std::size_t i = 0; i < pages.size(); i += columns) {
      float row = 0;
      for (std::size_t k = 0; k < columns && i + k < pages.size(); ++k) {
        const auto& page = pages[i + k];
        float pw = sane_width(page.width), ph = sane_height(page.height, 1000000);
        // A narrow page is centred in the widest page's width, with the markup space to the right
        // of that: at scale 1 a 500-wide page among 612-wide ones shifts by 56.
        float x = left + float(k) * (c + kPageGap) + (mw - pw) * scale / 2;
        g.boxes.push_back({x, y, x + pw * scale, y + ph * scale});
        row = std::max(row, ph * scale);
      }
      y += row + kPageGap;
    }
    g.content_height = std::max(y, vh);
    g.columns = columns;
    g.scale = scale;
  }
  g.gaps.clear();
  for (const auto& b : g.boxes) g.gaps.emplace_back(0.f, b.height());
  if (view.hide_white_space && view.mode == 0 && view.caret_in_body && g.columns == 1 && !view.read_mode &&
      pages.size() >= 2) {
    auto extents = text_extents(pages);
    join_pages(g, extents, H);
  }
  return g;
}

std::optional<std::size_t> nearest_box(std::span<const Box> boxes, float x, float y) {
  std::optional<std::size_t> best;
  float best_score = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    float score;
    // Joined pages overlap, so a point can lie in two boxes, and the nearer middle wins. Boxes
    // from 18 to 810 and 679 to 1471 have middles at 414 and 1075, so the choice changes at 744.5,
    // right between their visible parts.
    if (b.contains(x, y))
      score = 0.001f * std::fabs(y - (b.y0 + b.y1) / 2) / std::max(b.y1 - b.y0, 1.f);
    else
      score = 2 * std::max({b.y0 - y, y - b.y1, 0.f}) + std::max({b.x0 - x, x - b.x1, 0.f});
    if (!best || score < best_score) {
      best = i;
      best_score = score;
    }
  }
  return best;
}

PagePoint to_page_point(const Box& box, float page_width_pt, float default_scale, std::uint64_t page, float x,
                        float y) {
  // The box's own width gives the scale: 816 pixels for 612 points is 1.333, so 400 pixels in from
  // the left edge is 300 points. A point outside the box is not clamped to the page.
  float scale = page_width_pt > 0 ? box.width() / page_width_pt : default_scale;
  if (!(scale > 0) || !std::isfinite(scale)) scale = kPixelsPerPoint;
  return {page, (x - box.x0) / scale, (y - box.y0) / scale};
}

std::optional<PagePoint> locate_in_boxes(std::span<const Box> boxes, std::span<const PageSize> pages,
                                         float default_scale, float x, float y) {
  auto index = nearest_box(boxes, x, y);
  if (!index) return std::nullopt;
  float width = *index < pages.size() ? pages[*index].width : 0;
  return to_page_point(boxes[*index], width, default_scale, *index, x, y);
}

std::vector<PageSize> page_sizes(const tavix::word::DocumentLayout& layout) {
  std::vector<PageSize> out;
  out.reserve(layout.pages.size());
  for (const auto& page : layout.pages)
    out.push_back({page.width, page.height, page.body.y, page.body.height});
  return out;
}

PlacementView placement_view(const tavix::word::Session& session) {
  const auto& v = session.view();
  PlacementView out;
  out.zoom = v.zoom;
  out.fit = v.fit;
  out.mode = static_cast<std::uint8_t>(v.mode);
  out.read_mode = v.read_mode;
  out.read_text_size = v.reading_text_scale;
  out.multi_page = v.multi_page;
  out.single_column = v.single_column;
  out.hide_white_space = v.hide_white_space;
  // While the caret is in another story, place_pages leaves the pages unjoined and their margins
  // in view.
  out.caret_in_body = session.selection().focus.story == tavix::word::StoryRef::body();
  out.markup_width = markup_column_width(session);
  return out;
}

// Scrolls when p is within 32 of an end or past it, at 45 to 720 per unit of dt. Halfway into the
// zone t = 0.5 gives 382.5, so dt = 0.1 returns 38.25. The lo end is tested first and wins where
// the zones overlap.
float drag_autoscroll_delta(float p, float lo, float hi, float dt) {
  dt = std::isfinite(dt) ? clampf(dt, 0, 0.1f) : 0;
  if (p < lo + 32) {
    float t = clampf((lo + 32 - p) / 32, 0, 1);
    return dt * (45 * (1 - t) + 720 * t);
  }
  if (p > hi - 32) {
    float t = clampf((p - (hi - 32)) / 32, 0, 1);
    return -dt * (45 * (1 - t) + 720 * t);
  }
  return 0;
}

// The step grows with the square root of the zoom: 2.25 gives 56 * 1.5 = 84, within limits of 42
// and 112.
float wheel_step(float scale) {
  float zoom = scale / kPixelsPerPoint;
  if (!(zoom > 0) || !std::isfinite(zoom)) return 56;
  return 56 * clampf(std::sqrt(zoom), 0.75f, 2);
}

}  // namespace tavix::word::ui
