// Byte offsets and x positions within one laid-out line, both ways: caret
// boxes, selection spans and hit testing.

#include "word/layout/layout.h"
#include "word/layout/collections.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavix::word::layout {

namespace {

// The width a hyphen shown at the line's end adds beyond its last cluster, or zero without one.
float hyphen_allowance(const Line& line) { return line.hyphen ? line.hyphen->adv : 0.0f; }
// Odd bidi levels run right to left, so such a cluster begins at its right edge and ends at its
// left.
bool odd(const VisCl& v) { return (v.level & 1) != 0; }
// Like std::min, but a NaN on one side gives the other value, so one bad position does not spoil
// the result.
float nmin(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float nmax(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

bool is_break(ClusterKind k) {
  return k == ClusterKind::LineBreak || k == ClusterKind::PageBreak || k == ClusterKind::ColumnBreak;
}

// The first cluster of the line (relative index) that ends beyond the
// offset or starts at or beyond it.
std::optional<std::size_t> cluster_at(const ParaLayout& layout, const Line& line, std::uint64_t offset) {
  for (auto k = line.c0; k < line.c1 && k < layout.clusters.size(); ++k) {
    const auto& c = layout.clusters[k];
    // The second test also catches a cluster of no length at the offset, and an offset that falls
    // in a gap before the cluster.
    if (c.end > offset || c.start >= offset) return std::size_t(k - line.c0);
  }
  return std::nullopt;
}

}  // namespace

// Where reading ends on the line. vis follows text order, so its last entry need not be the
// rightmost. With x 100, width 8 and a hyphen of 5, the end is 113 left to right and 95 right to
// left.
float line_end_x(const Line& line) {
  const float h = hyphen_allowance(line);
  if (!line.vis.empty()) {
    const auto& last = line.vis.back();
    return odd(last) ? last.x - h : last.x + last.w + h;
  }
  return line.xs.empty() ? line.left : line.xs.back();
}

std::pair<float, float> line_end_mark_box(const Line& line) {
  const float d = line_end_x(line);
  if (line.vis.empty()) {
    const float x = line.xs.empty() ? line.left : line.xs.back();
    return {line.rtl ? x - 5 : x, 5};
  }
  if (!line.rtl) {
    float x = d;
    // In mixed text the last cluster may lie inside the line, so the mark is moved out past the
    // farthest one.
    for (const auto& v : line.vis) x = nmax(x, v.x + v.w);
    return {x, 5};
  }
  float x = d;
  for (const auto& v : line.vis) x = nmin(x, v.x);
  return {x - 5, 5};
}

// from and to are paragraph cluster indices, with to excluded, and are clamped to the line. On a
// line with visual clusters one range can give several separate spans.
std::vector<std::pair<float, float>> cluster_range_spans(const Line& line, std::uint64_t from, std::uint64_t to) {
  std::vector<std::pair<float, float>> out;
  from = std::max(from, line.c0);
  to = std::min(to, line.c1);
  if (from >= to) return out;
  if (!line.vis.empty()) {
    if (to - line.c0 > line.vis.size()) return out;
    out = visual_piece_extents(std::span<const VisCl>(line.vis).subspan(from - line.c0, to - from));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return merge_touching_spans(out);
  }
  const std::size_t a = from - line.c0, b = to - line.c0;
  if (a < line.xs.size()) out.push_back({line.xs[a], b < line.xs.size() ? line.xs[b] : line.xs.back()});
  return out;
}

std::optional<float> line_text_end_x(const ParaLayout& layout, std::uint64_t index) {
  if (index >= layout.lines.size()) return std::nullopt;
  const Line& line = layout.lines[index];
  if (!line.vis.empty()) return std::nullopt;
  std::optional<float> x;
  // The decrement is part of the test, so the unsigned index can reach zero without wrapping
  // around.
  for (auto k = line.c1; k-- > line.c0;) {
    if (k >= layout.clusters.size()) continue;
    if (layout.clusters[k].kind == ClusterKind::Space) continue;
    // xs holds cluster starts, so the end of cluster k is the start of the one after it.
    const std::size_t at = std::size_t(k - line.c0 + 1);
    x = at < line.xs.size() ? line.xs[at] : line.left;
    break;
  }
  if (!x) x = line.xs.empty() ? line.left : line.xs.front();
  // A NaN in right means that there is no right bound to apply.
  return std::isnan(line.right) ? *x : std::max(*x, line.right);
}

std::vector<std::uint64_t> line_caret_offsets(const ParaLayout& layout, std::uint64_t index) {
  std::vector<std::uint64_t> out;
  if (index >= layout.lines.size()) return out;
  const Line& line = layout.lines[index];
  for (auto k = line.c0; k < line.c1 && k < layout.clusters.size(); ++k) out.push_back(layout.clusters[k].start);
  const bool ends_in_break = line.c1 > line.c0 && line.c1 - 1 < layout.clusters.size() &&
                             is_break(layout.clusters[line.c1 - 1].kind);
  const bool wrapped_with_more = line.end == LineEnd::Wrapped && index + 1 < layout.lines.size();
  // After a break, or where the line wraps, the end offset belongs to the next line, so it is left
  // out here to keep it from having two places.
  if (!ends_in_break && !wrapped_with_more) out.push_back(line.stop);
  return out;
}

std::optional<float> caret_x_in_line(const ParaLayout& layout, std::uint64_t index, std::uint64_t offset) {
  if (index >= layout.lines.size()) return std::nullopt;
  const Line& line = layout.lines[index];
  const auto i = cluster_at(layout, line, offset);
  if (!line.vis.empty()) {
    const float h = hyphen_allowance(line);
    if (!i) {
      const auto& last = line.vis.back();
      return odd(last) ? last.x - h : last.x + last.w + h;
    }
    if (*i >= line.vis.size()) return std::nullopt;
    const auto& v = line.vis[*i];
    const auto& c = layout.clusters[line.c0 + *i];
    // At the line's start or inside a cluster, the caret goes to the cluster's leading edge, which
    // is the right one for right-to-left text.
    if (*i == 0 || offset > c.start) return odd(v) ? v.x + v.w : v.x;
    const auto& p = line.vis[*i - 1];
    // Where a deeper run ends, the caret stays at that run's end: a level 1 cluster at x 50 before
    // a level 0 one at x 80 gives 50, not 80.
    if (p.level > v.level) return odd(p) ? p.x : p.x + p.w;
    return odd(v) ? v.x + v.w : v.x;
  }
  if (!i) {
    if (line.xs.empty()) return std::nullopt;
    return line.xs.back();
  }
  if (*i >= line.xs.size()) return std::nullopt;
  return line.xs[*i];
}

std::vector<std::pair<float, float>> selection_spans_in_line(const ParaLayout& layout, std::uint64_t index,
                                                             std::uint64_t from, std::uint64_t to) {
  if (index >= layout.lines.size()) return {};
  const Line& line = layout.lines[index];
  if (!line.vis.empty()) {
    const auto touching = items_touching_range(layout.clusters, line.c0, line.c1, from, to);
    if (touching.empty()) return {};
    // touching holds cluster indices and the span range excludes its end, hence the added one.
    return cluster_range_spans(line, touching.front(), touching.back() + 1);
  }
  auto x0 = caret_x_in_line(layout, index, from);
  auto x1 = caret_x_in_line(layout, index, to);
  if (!x0 || !x1) return {};
  return {{*x0, *x1}};
}

// Returns the caret offset nearest to x. A line index past the end gives the end of the
// paragraph's text.
std::uint64_t offset_at_x_in_line(const ParaLayout& layout, std::uint64_t index, float x) {
  if (index >= layout.lines.size()) return layout.text_len;
  const Line& line = layout.lines[index];
  const auto offsets = line_caret_offsets(layout, index);
  std::optional<std::uint64_t> best;
  float best_d = std::numeric_limits<float>::infinity();
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    std::optional<float> cx;
    if (!line.vis.empty())
      cx = caret_x_in_line(layout, index, offsets[k]);
    else if (k < line.xs.size())
      cx = line.xs[k];
    const float d = cx ? std::fabs(*cx - x) : std::numeric_limits<float>::infinity();
    // The first offset is taken whatever its distance, so a line whose positions are all missing
    // still gives an answer. On a tie the earlier offset wins: x 15 between 10 and 20 picks the
    // one at 10.
    if (!best || d < best_d) {
      best = offsets[k];
      best_d = d;
    }
  }
  return best ? *best : line.start;
}

}  // namespace tavix::word::layout
