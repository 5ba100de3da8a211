// The laid-out equation at a position of the document, for the canvas.
#include "word/layout/pages.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {

namespace {

// The x of the i-th cluster of a line, from the line's start.
std::optional<float> cluster_x(const Line& line, std::uint64_t i) {
  // Both lists are indexed from the line's first cluster, so callers pass k - line.c0. A non-empty
  // vis takes precedence over xs, and an index past the end of the chosen list gives nullopt.
  if (!line.vis.empty()) {
    if (i >= line.vis.size()) return std::nullopt;
    return line.vis[i].x;
  }
  if (i >= line.xs.size()) return std::nullopt;
  return line.xs[i];
}

}  // namespace

std::optional<EquationPlacement> DocumentLayout::equation_layout_at(const Pos& pos,
                                                                    std::uint64_t preferred_page) const {
  for (const auto& ref : paragraph_fragments(pos.story.kind, pos.story.part, pos, preferred_page)) {
    const LinesItem& item = *ref.item;
    // Turned fragments are passed over, as the sum of offsets below holds only for upright lines.
    if (!item.para || item.turn != 0) continue;
    const ParaLayout& L = *item.para;
    if (item.l0 >= L.lines.size()) return std::nullopt;
    const std::uint64_t end = std::min<std::uint64_t>(item.l1, L.lines.size());
    for (std::uint64_t li = item.l0; li < end; ++li) {
      const Line& line = L.lines[li];
      for (std::uint64_t k = line.c0; k < line.c1 && k < L.clusters.size(); ++k) {
        const Cluster& c = L.clusters[k];
        if (c.kind != ClusterKind::Object || c.start != pos.off) continue;
        // maths is keyed by object index. An object without an entry there is no equation, and the
        // scan moves on.
        const auto it = std::find_if(L.maths.begin(), L.maths.end(),
                                     [&](const auto& m) { return m.first == c.object; });
        if (it == L.maths.end()) continue;
        const auto x = cluster_x(line, k - line.c0);
        if (!x) return std::nullopt;
        // item.y is the top of the fragment's first line, not of the paragraph, so the top of line
        // l0 is taken off: item.y 300, top 40 and baseline 52 put the equation's baseline at 312.
        return EquationPlacement{ref.page, item.x + *x, item.y + line.baseline - L.lines[item.l0].top, it->second};
      }
    }
  }
  return std::nullopt;
}

std::optional<EquationHit> DocumentLayout::equation_hit(std::uint64_t page, std::uint32_t story_kind,
                                                        std::uint32_t part_id, float x, float y) const {
  // A NaN coordinate would make all four comparisons of the box test false and so count as inside,
  // hence the check up front.
  if (page >= pages.size() || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  for (const LineCandidate& c : line_candidates(pages[page], story_kind, part_id)) {
    const ParaLayout& L = *c.layout;
    const Line& line = L.lines[c.line];
    const float baseline = c.y0 + (line.baseline - line.top);
    for (std::uint64_t k = line.c0; k < line.c1 && k < L.clusters.size(); ++k) {
      const Cluster& cluster = L.clusters[k];
      if (cluster.kind != ClusterKind::Object) continue;
      const auto it = std::find_if(L.maths.begin(), L.maths.end(),
                                   [&](const auto& m) { return m.first == cluster.object; });
      if (it == L.maths.end() || !it->second) continue;
      const auto cx = cluster_x(line, k - line.c0);
      if (!cx) continue;
      const EquationLayout& eq = *it->second;
      const float left = c.x + *cx;
      // The box is widened by 2 on every side, so thin equations are easier to hit: left 50 and
      // width 30 accept x from 48 to 82.
      if (x < left - 2 || x > left + eq.width + 2 || y < baseline - eq.ascent - 2 || y > baseline + eq.descent + 2)
        continue;
      // The first equation that holds the point decides.
      const MathCaretStop* stop = nearest_caret_stop(eq, x - left, baseline - y);
      // The stop was sought with the point relative to the equation's origin, y upwards. An
      // equation without caret stops ends the search, and no later candidate is tried.
      if (!stop) return std::nullopt;
      return EquationHit{Pos{c.story, *c.path, cluster.start}, stop->path, stop->off};
    }
  }
  return std::nullopt;
}

}  // namespace tavix::word::layout
