// Alignment guides and snapping while an object is dragged.
#include "word/ui/objects/detail/object_guides.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <optional>

namespace tavix::word::ui {

namespace {

// Collects alignment lines from rectangles and finds the shift that brings a dragged frame onto
// them. snap_to_guides handles the two axes separately, so a frame can snap in x and stay free in
// y, and both passes add to one matched list. The order in which page_guides appends the lines
// matters, because it settles ties between equally near ones.
void guides_append(std::vector<Guide>& out, const GuideFrame& r) {
  for (float v : {r.x, r.x + r.width / 2, r.x + r.width}) out.push_back({v, GuideAxis::vertical});
  for (float v : {r.y, r.y + r.height / 2, r.y + r.height}) out.push_back({v, GuideAxis::horizontal});
}

float guides_positive_or_zero(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

// The winning offset of one axis, and the guides it matches.
std::optional<float> guides_snap_axis(std::span<const Guide> guides, GuideAxis axis, std::array<float, 3> edges,
                                      float threshold, std::vector<Guide>& matched) {
  std::optional<float> best;
  for (const Guide& g : guides) {
    if (g.axis != axis || !std::isfinite(g.value)) continue;
    for (const float edge : edges) {
      const float off = g.value - edge;
      if (!(std::fabs(off) <= threshold)) continue;
      // Compares sizes but keeps the sign. For an edge at 102 and guides at 100 and then 104, the
      // offsets are -2 and 2, and -2 stays.
      if (!best || std::fabs(off) < std::fabs(*best)) best = off;
    }
  }
  if (!best) return std::nullopt;
  // A second pass is needed because the winning shift is known only now, and it can meet several
  // guides. Edges at 0, 50 and 100 shifted by 3 match guides at 3 and 103.
  for (const Guide& g : guides) {
    if (g.axis != axis || !std::isfinite(g.value)) continue;
    // The small allowance absorbs float rounding in adding the shift back to an edge.
    const bool hit = std::any_of(edges.begin(), edges.end(), [&](float e) { return std::fabs(g.value - (e + *best)) <= 0.01f; });
    if (hit && std::find(matched.begin(), matched.end(), g) == matched.end()) matched.push_back(g);
  }
  return best;
}

}  // namespace

std::vector<Guide> page_guides(float page_width, float page_height, const GuideFrame& layout_rect,
                               std::span<const GuideFrame> other_frames) {
  std::vector<Guide> out;
  out.reserve(6 * (2 + other_frames.size()));
  guides_append(out, GuideFrame{0, 0, guides_positive_or_zero(page_width), guides_positive_or_zero(page_height)});
  guides_append(out, layout_rect);
  for (const GuideFrame& f : other_frames) guides_append(out, f);
  // A NaN x removes only that rectangle's vertical guides; its horizontal ones stay.
  std::erase_if(out, [](const Guide& g) { return !std::isfinite(g.value); });
  return out;
}

GuideSnap snap_to_guides(const GuideFrame& f, std::span<const Guide> guides, float threshold) {
  GuideSnap out;
  if (!std::isfinite(threshold) || threshold < 0 || guides.empty()) return out;
  if (auto dx = guides_snap_axis(guides, GuideAxis::vertical, {f.x, f.x + f.width / 2, f.x + f.width}, threshold, out.matched)) {
    out.dx = *dx;
  }
  if (auto dy = guides_snap_axis(guides, GuideAxis::horizontal, {f.y, f.y + f.height / 2, f.y + f.height}, threshold,
                                 out.matched)) {
    out.dy = *dy;
  }
  // A shift of 0 can mean already aligned or nothing near; a non-empty matched list tells the
  // first from the second.
  return out;
}

}  // namespace tavix::word::ui
