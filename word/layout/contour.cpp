// Floating objects as line building sees them: the intervals a wrap outline
// covers within one row's band, exclusions mirrored for right-to-left
// paragraphs, and the nearest bottom below which a row may try again. Also
// the section's document grid in the numbers line building reads.

#include "word/layout/layout.h"
#include "word/layout/siphash.h"
#include "word/doc/styles.h"
#include "word/doc/wrap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavix::word::layout {

namespace {
// std::max and std::min give a result that depends on argument order when one is NaN; these return
// the other operand instead.
float fmax_nan(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }
float fmin_nan(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
}  // namespace

// Gathers the stretch of every edge inside the band, then the spans inside the outline along the
// band's two limits, and finally widens, sorts and joins them. The band must be given in the same
// coordinates as the contour points, which exclusion_contour_from_wrap measures from the box
// corner.
std::vector<std::pair<float, float>> contour_band_intervals(const ExclusionContour& contour, float band_top,
                                                            float band_bottom) {
  std::vector<std::pair<float, float>> out;
  // The band grows instead of the outline, so the distances swap sides: a band of 50 to 62 with
  // bottom distance 5 and top distance 3 becomes 45 to 65, and an object ending at 47 still blocks
  // the row.
  const float top = band_top - contour.bottom_distance;
  const float bottom = band_bottom + contour.top_distance;
  if (!std::isfinite(top) || !std::isfinite(bottom) || top > bottom) return out;
  const auto& pts = contour.points;
  const std::size_t n = pts.size();
  if (n == 0) return out;
  auto edge = [&](std::size_t i) {
    // Edge i runs from the point before to point i, so edge 0 closes the polygon from the last
    // point.
    const auto& a = pts[(i + n - 1) % n];
    const auto& b = pts[i];
    return std::pair{a, b};
  };
  for (std::size_t i = 0; i < n; ++i) {
    auto [p1, p2] = edge(i);
    auto [x1, y1] = p1;
    auto [x2, y2] = p2;
    if (!(fmax_nan(y1, y2) >= top && fmin_nan(y1, y2) <= bottom)) continue;
    // A level edge would divide by almost zero below; it covers its full x range instead.
    if (std::fabs(y2 - y1) < 0.000001f) {
      out.push_back({std::min(x1, x2), std::max(x1, x2)});
      continue;
    }
    auto at = [&](float y) { return x1 + (y - y1) * (x2 - x1) / (y2 - y1); };
    // The edge is cut to the band, and a straight edge has its extremes at the cuts: from (0, 0)
    // to (10, 100) in a band of 20 to 40 it covers x 2 to 4.
    const float xa = at(std::max(top, std::min(y1, y2)));
    const float xb = at(std::min(bottom, std::max(y1, y2)));
    out.push_back({std::min(xa, xb), std::max(xa, xb)});
  }
  // Edges alone miss the inside of the shape. For a square 0 to 100 wide that spans the band, the
  // sides give (0, 0) and (100, 100), and only this pass gives (0, 100).
  for (float line : {top, bottom}) {
    std::vector<float> xs;
    for (std::size_t i = 0; i < n; ++i) {
      auto [p1, p2] = edge(i);
      auto [x1, y1] = p1;
      auto [x2, y2] = p2;
      // Counting a point on the line as above it makes a path through a vertex cross once, not
      // twice. It also keeps level edges out, so the division is by a nonzero height, and the
      // number of crossings of the closed outline is even.
      if ((y1 <= line) != (y2 <= line)) xs.push_back(x1 + (line - y1) * (x2 - x1) / (y2 - y1));
    }
    std::sort(xs.begin(), xs.end(), [](float a, float b) { return a < b; });
    // Crossings pair up as entry and exit: 10, 30, 50, 70 gives 10 to 30 and 50 to 70.
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) out.push_back({xs[k], xs[k + 1]});
  }
  if (out.empty()) return out;
  for (auto& [l, r] : out) {
    l -= contour.side_distance;
    r += contour.side_distance;
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<float, float>> merged;
  for (const auto& iv : out) {
    // The negated test sends an interval with a NaN start into the previous one instead of opening
    // a new one; a NaN end is then ignored.
    if (!merged.empty() && !(iv.first > merged.back().second + 0.01f)) {
      if (!std::isnan(iv.second)) merged.back().second = fmax_nan(merged.back().second, iv.second);
    } else {
      merged.push_back(iv);
    }
  }
  // Unless text may run through the shape, gaps between its parts are closed. The intervals are
  // sorted and disjoint here, so the last one holds the rightmost end.
  if (!contour.through && merged.size() > 1) merged = {{merged.front().first, merged.back().second}};
  return merged;
}

std::vector<Exclusion> mirror_exclusions(const std::vector<Exclusion>& exclusions, float width) {
  std::vector<Exclusion> out = exclusions;
  for (auto& e : out) {
    const float l = e.left, r = e.right;
    // Both edges are read first because each new one comes from the opposite old one: 100 to 200
    // in a width of 500 becomes 300 to 400.
    e.left = width - r;
    e.right = width - l;
    if (e.side == WrapSide::Left)
      e.side = WrapSide::Right;
    else if (e.side == WrapSide::Right)
      e.side = WrapSide::Left;
    if (e.contour) {
      // The contour is shared with the original exclusion, so a copy is mirrored. Its points count
      // from the box's left edge and flip within the box: 20 in a box 100 wide becomes 80.
      auto c = std::make_shared<ExclusionContour>(*e.contour);
      const float box = r - l;
      for (auto& p : c->points) p.first = box - p.first;
      e.contour = std::move(c);
    }
  }
  return out;
}

// `start` is both the answer when nothing blocks the row and the upper limit of the result. With y
// = 100 and a band of 20, blocking bottoms 150 and 130 give 130; an exclusion ending exactly at y
// does not block.
float nearest_exclusion_bottom(const std::vector<Exclusion>& exclusions, float y, float band_height, float row_left,
                               float row_right, float start) {
  float best = start;
  for (const auto& e : exclusions)
    if (y < e.bottom && e.top < y + band_height && e.right > row_left && row_right > e.left)
      best = fmin_nan(best, e.bottom);
  return best;
}

namespace {

// A float into the fingerprint by its bits, lowest byte first.
void add_f32(SipHash13& h, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  // Taking the bytes by shifts gives the same fingerprint whatever the machine's byte order.
  const std::uint8_t le[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
  h.bytes(le, 4);
}

float clamp_distance(float d) { return std::isfinite(d) ? std::clamp(d, 0.0f, 1584.0f) : 0.0f; }

}  // namespace

std::vector<std::pair<float, float>> contour_points_to_page(const std::vector<std::pair<float, float>>& points,
                                                            std::size_t limit, float x, float y, float w, float h,
                                                            float cx, float cy, const Rotation& rotation) {
  std::vector<std::pair<float, float>> out;
  for (const auto& [px, py] : points) {
    if (out.size() >= limit) break;
    // Outline points are fractions of the box, scaled first and rotated about (cx, cy) afterwards:
    // 0.5 in a box 200 wide at x = 10 lands on 110 before rotation.
    const auto p = rotation.apply_to_point(cx, cy, x + px * w, y + py * h);
    out.push_back({p.x, p.y});
  }
  return out;
}

std::vector<std::pair<float, float>> finite_polygon_points(const std::vector<std::pair<float, float>>& points,
                                                           std::size_t limit) {
  std::vector<std::pair<float, float>> out;
  for (const auto& p : points) {
    // The limit counts points kept, so dropped ones do not use it up.
    if (out.size() >= limit) break;
    if (std::isfinite(p.first) && std::isfinite(p.second)) out.push_back(p);
  }
  return out;
}

std::optional<ExclusionBox> exclusion_contour_from_wrap(float x, float y, float w, float h, const Float& placement,
                                                        const std::vector<std::pair<float, float>>& outline) {
  const float cx = x + 0.5f * w, cy = y + 0.5f * h;
  const auto page = contour_points_to_page(outline, 1024, x, y, w, h, cx, cy, placement.rotation());
  const float side = clamp_distance(placement.dist), top = clamp_distance(placement.dist_top),
              bottom = clamp_distance(placement.dist_bottom);
  auto pts = finite_polygon_points(page, 1024);
  // Fewer than three points enclose no area; the caller gets no contour.
  if (pts.size() <= 2) return std::nullopt;
  float x0 = pts[0].first, y0 = pts[0].second, x1 = x0, y1 = y0;
  for (const auto& [px, py] : pts) {
    x0 = std::min(x0, px);
    x1 = std::max(x1, px);
    y0 = std::min(y0, py);
    y1 = std::max(y1, py);
  }
  ExclusionBox box;
  box.x = x0 - side;
  box.y = y0 - top;
  // Points become relative to the widened box: with the leftmost point at 100 and a side distance
  // of 9 the box starts at 91 and that point moves to 9.
  for (auto& [px, py] : pts) {
    px -= box.x;
    py -= box.y;
  }
  auto nonneg = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
  box.width = nonneg(x1 - x0 + 2 * side);
  box.height = nonneg(y1 - y0 + top + bottom);
  auto c = std::make_shared<ExclusionContour>();
  c->points = std::move(pts);
  c->side_distance = side;
  c->top_distance = top;
  c->bottom_distance = bottom;
  c->through = placement.wrap == WrapKind::Through;
  // The fingerprint covers what contour_band_intervals reads: points, distances and the through
  // flag. The box position is left out.
  SipHash13 hash;
  for (const auto& [px, py] : c->points) {
    add_f32(hash, px);
    add_f32(hash, py);
  }
  add_f32(hash, side);
  add_f32(hash, top);
  add_f32(hash, bottom);
  const std::uint8_t through = c->through ? 1 : 0;
  hash.bytes(&through, 1);
  c->fingerprint = hash.finish();
  box.contour = std::move(c);
  return box;
}

// Reduces an image to cells, takes the outermost opaque cells of each row and returns their convex
// hull as fractions of the grid, the form contour_points_to_page expects.
std::optional<std::vector<std::pair<float, float>>> alpha_contour(std::uint32_t columns, std::uint32_t rows,
                                                                  std::uint32_t left, std::uint32_t top,
                                                                  std::uint32_t right, std::uint32_t bottom,
                                                                  std::uint32_t cell, std::uint32_t stride,
                                                                  std::uint32_t width, std::uint32_t height,
                                                                  std::span<const std::uint8_t> rgba) {
  columns = std::clamp<std::uint32_t>(columns, 1, 1024);
  rows = std::clamp<std::uint32_t>(rows, 1, 1024);
  // A stride of 0 would keep the sampling loops from advancing.
  stride = std::max<std::uint32_t>(stride, 1);
  cell = std::max<std::uint32_t>(cell, 1);
  // Makes every pixel read below fall inside the buffer, since opaque() cuts its ranges to width
  // and height.
  if (rgba.size() / 4 < std::uint64_t(width) * height) return std::nullopt;
  auto opaque = [&](std::uint32_t c, std::uint32_t r) {
    const std::uint64_t x0 = std::uint64_t(left) + std::uint64_t(c) * cell, y0 = std::uint64_t(top) + std::uint64_t(r) * cell;
    const std::uint64_t x1 = std::min<std::uint64_t>({x0 + cell, right, width});
    const std::uint64_t y1 = std::min<std::uint64_t>({y0 + cell, bottom, height});
    for (std::uint64_t y = y0; y < y1; y += stride)
      for (std::uint64_t x = x0; x < x1; x += stride)
        if (rgba[std::size_t((y * width + x) * 4 + 3)] >= 128) return true;
    return false;
  };
  std::vector<WrapPoint> pts;
  bool all_full = true;
  for (std::uint32_t r = 0; r < rows; ++r) {
    std::optional<std::uint32_t> first, last;
    for (std::uint32_t c = 0; c < columns; ++c)
      if (opaque(c, r)) {
        first = c;
        break;
      }
    // The scan from the right ends at `first` at the latest, which is known to be opaque, so
    // `last` is set whenever `first` is.
    if (first)
      for (std::uint32_t c = columns; c-- > *first;)
        if (opaque(c, r)) {
          last = c;
          break;
        }
    if (!first || *first != 0 || *last != columns - 1) all_full = false;
    if (!first) continue;
    // `last + 1` is the cell's right edge: cells 1 to 3 in row 2 give the corners (1, 2), (1, 3),
    // (4, 2) and (4, 3).
    const std::int32_t x0 = std::int32_t(*first), x1 = std::int32_t(*last + 1), y = std::int32_t(r);
    pts.push_back({x0, y});
    pts.push_back({x0, y + 1});
    pts.push_back({x1, y});
    pts.push_back({x1, y + 1});
  }
  // With every row opaque from edge to edge the outline would just be the rectangle, so none is
  // returned.
  if (pts.empty() || all_full) return std::nullopt;
  // The grid is at most 1024 cells a side, so the corners are exact
  // integer points; the outline keeps at most 64 vertices.
  const std::vector<WrapPoint> hull = simplify_polygon(convex_hull(std::move(pts)), 64);
  if (hull.size() < 3) return std::nullopt;
  std::vector<std::pair<float, float>> out;
  for (const WrapPoint& p : hull) out.push_back({float(double(p.x) / columns), float(double(p.y) / rows)});
  return out;
}

DocGridMetrics document_grid_metrics(const StyleSheet& styles, const SectionProps& section) {
  DocGridMetrics m;
  if (!section.doc_grid || section.doc_grid->type == DocGridType::Default) return m;
  const auto& g = *section.doc_grid;
  m.line_grid = 1;
  m.line_pitch = std::isfinite(g.line_pitch) ? std::clamp(g.line_pitch, 1.0f, 1584.0f) : 18.0f;
  const float normal = styles.resolved_char_props(std::string("Normal"), nullptr, CharProps{}).size;
  m.default_size = std::isfinite(normal) ? std::clamp(normal, 1.0f, 1584.0f) : 10.5f;
  if (g.type == DocGridType::LinesAndChars || g.type == DocGridType::SnapToChars) {
    m.char_grid = 1;
    // The extra space is stored in 4096ths: 2048 adds 0.5 to a size of 10.5 and gives a pitch of
    // 11. The integer limits equal 1584 after the division.
    const float space = float(std::clamp<std::int32_t>(g.char_space, -6'488'064, 6'488'064)) / 4096.0f;
    m.char_pitch = std::clamp(m.default_size + space, 1.0f, 1584.0f);
  }
  m.snap_to_chars = g.type == DocGridType::SnapToChars ? 1 : 0;
  return m;
}

}  // namespace tavix::word::layout
