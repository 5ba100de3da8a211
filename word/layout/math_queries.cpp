// The laid-out equation at a position of the document, for the canvas.
#include "word/layout/pages.h"

namespace tavix::word::layout {

std::optional<EquationPlacement> DocumentLayout::equation_layout_at(const Pos& pos,
                                                                    std::uint64_t preferred_page) const {
  for (const auto& ref : paragraph_fragments(pos.story.kind, pos.story.part, pos, preferred_page)) {
    const LinesItem& item = *ref.item;
    if (!item.para || item.turn != 0) continue;
    const ParaLayout& L = *item.para;
    if (item.l0 >= L.lines.size()) return std::nullopt;
    const std::uint64_t end = std::min<std::uint64_t>(item.l1, L.lines.size());
    for (std::uint64_t li = item.l0; li < end; ++li) {
      const Line& line = L.lines[li];
      for (std::uint64_t k = line.c0; k < line.c1 && k < L.clusters.size(); ++k) {
        const Cluster& c = L.clusters[k];
        if (c.kind != ClusterKind::Object || c.start != pos.off) continue;
        const auto it = std::find_if(L.maths.begin(), L.maths.end(),
                                     [&](const auto& m) { return m.first == c.object; });
        if (it == L.maths.end()) continue;
        const std::uint64_t i = k - line.c0;
        float x = 0;
        if (!line.vis.empty()) {
          if (i >= line.vis.size()) return std::nullopt;
          x = line.vis[i].x;
        } else {
          if (i >= line.xs.size()) return std::nullopt;
          x = line.xs[i];
        }
        return EquationPlacement{ref.page, item.x + x, item.y + line.baseline - L.lines[item.l0].top, it->second};
      }
    }
  }
  return std::nullopt;
}

}  // namespace tavix::word::layout
