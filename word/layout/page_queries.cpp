// Queries on laid-out pages: where a position is shown, which position a
// point falls on, and the rectangles of a selection. All read-only.
#include "word/layout/pages.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {
namespace {

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

// The line of a paragraph layout that holds a byte offset.
std::uint64_t line_of_offset(const ParaLayout& L, std::uint64_t off) {
  const std::uint64_t n = L.lines.size();
  if (n == 0) return 0;
  std::uint64_t l = 0;
  while (l + 1 < n) {
    const Line& line = L.lines[l];
    if (off < L.lines[l + 1].start) break;
    if ((line.end == LineEnd::LineBreak || line.end == LineEnd::PageBreak || line.end == LineEnd::ColumnBreak) &&
        off < line.stop)
      break;
    ++l;
  }
  return l;
}

void part_matches(const LayoutPage& page, StoryRef story, const IndexPath& path, std::uint64_t pi,
                  std::vector<FragmentRef>& out) {
  for (const auto* list : {&page.header_items, &page.footer_items, &page.items})
    for (const auto& b : *list)
      if (const auto* l = b.as<LinesItem>(); l && l->story == story && l->path == path) out.push_back({pi, l});
}

float dist(float v, float a, float b) { return v < a ? a - v : v > b ? v - b : 0.0f; }

}  // namespace

std::vector<FragmentRef> DocumentLayout::paragraph_fragments(std::uint32_t story_kind, std::uint32_t part_id,
                                                             const Pos& pos, std::uint64_t preferred) const {
  std::vector<FragmentRef> out;
  if (story_kind == 0) {
    auto it = body_index.find(StoryPathKey{StoryRef::body(), pos.path});
    if (it == body_index.end()) return out;
    for (const auto& [pi, ii] : it->second)
      if (pi < pages.size() && ii < pages[pi].items.size())
        if (const auto* l = pages[pi].items[ii].as<LinesItem>()) out.push_back({pi, l});
    return out;
  }
  const StoryRef story = StoryRef::of_part(part_id);
  std::optional<std::uint64_t> found;
  const auto try_page = [&](std::uint64_t pi) {
    part_matches(pages[pi], story, pos.path, pi, out);
    if (!out.empty()) found = pi;
  };
  if (preferred < pages.size()) try_page(preferred);
  for (std::uint64_t pi = 0; !found && pi < pages.size(); ++pi)
    if (pi != preferred) try_page(pi);
  if (!found) return out;
  const std::uint64_t w = *found;
  std::uint64_t g = ~std::uint64_t(0), h = 0, f = 0;
  for (const auto& r : out) {
    g = std::min(g, r.item->l0);
    h = std::max(h, r.item->l1);
    f = r.item->para ? r.item->para->lines.size() : 0;
  }
  for (std::uint64_t pi = w; pi > 0 && g > 0;) {
    --pi;
    const std::size_t before = out.size();
    part_matches(pages[pi], story, pos.path, pi, out);
    if (out.size() == before) break;
    for (std::size_t k = before; k < out.size(); ++k) g = std::min(g, out[k].item->l0);
  }
  for (std::uint64_t pi = w + 1; pi < pages.size() && h < f; ++pi) {
    const std::size_t before = out.size();
    part_matches(pages[pi], story, pos.path, pi, out);
    if (out.size() == before) break;
    for (std::size_t k = before; k < out.size(); ++k) h = std::max(h, out[k].item->l1);
  }
  return out;
}

std::optional<CaretBox> DocumentLayout::caret_box(const Pos& pos, std::uint64_t preferred) const {
  for (const auto& ref : paragraph_fragments(pos.story.kind, pos.story.part, pos, preferred)) {
    const LinesItem& item = *ref.item;
    if (!item.para) continue;
    const ParaLayout& L = *item.para;
    const std::uint64_t line = line_of_offset(L, pos.off);
    if (line < item.l0 || line >= item.l1) continue;
    if (item.l0 >= L.lines.size() || line >= L.lines.size()) return std::nullopt;
    auto x = caret_x_in_line(L, line, pos.off);
    if (!x) return std::nullopt;
    const Line& ln = L.lines[line];
    const float rel = ln.top - L.lines[item.l0].top;
    const float base = ln.baseline - ln.top + rel;
    const float up = std::min(ln.text_asc, ln.baseline - ln.top);
    const float down = std::min(ln.text_desc, ln.top + ln.height - ln.baseline);
    const float t = std::max(base - up, rel);
    float h = base + down - t;
    if (h < 4) h = 4;
    if (std::isinf(h)) h = 0;
    const float cx = fin(*x), ct = fin(t);
    CaretBox box{ref.page, 0, 0, 0, 0};
    switch (item.turn) {
      case 1: box = {ref.page, item.x - ct - h, item.y + cx, 0, h}; break;
      case 2: box = {ref.page, item.x + ct, item.y - cx, 0, h}; break;
      default: box = {ref.page, item.x + cx, item.y + ct, h, 0}; break;
    }
    box.x = fin(box.x);
    box.y = fin(box.y);
    box.height = std::max(box.height, 0.0f);
    box.width = std::max(box.width, 0.0f);
    return box;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> DocumentLayout::page_of_position(const Pos& pos) const {
  auto b = caret_box(pos, 0);
  if (!b) return std::nullopt;
  return b->page;
}

std::optional<PageHit> DocumentLayout::hit_test(std::uint64_t page_index, float x, float y) const {
  if (page_index >= pages.size() || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  const LayoutPage& page = pages[page_index];
  const LinesItem* best = nullptr;
  std::uint64_t best_line = 0;
  float best_score = INFINITY;
  bool inside = false;
  for (const auto* list : {&page.header_items, &page.footer_items, &page.items})
    for (const auto& b : *list) {
      const auto* l = b.as<LinesItem>();
      if (!l || !l->para || l->turn != 0) continue;
      const auto& lines = l->para->lines;
      if (l->l0 >= lines.size()) continue;
      const float t0 = lines[l->l0].top;
      for (std::uint64_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
        const Line& ln = lines[i];
        const float y0 = l->y + ln.top - t0, y1 = y0 + ln.height;
        const float x0 = l->x + ln.left, x1 = l->x + std::max(line_end_x(ln), ln.left);
        const float dy = dist(y, y0, y1), dx = dist(x, x0 - 4, x1 + 4);
        const float score = 4 * dy + dx;
        if (score < best_score) {
          best_score = score;
          best = l;
          best_line = i;
          inside = dy == 0 && dx == 0;
        }
      }
    }
  if (!best) return std::nullopt;
  const std::uint64_t off = offset_at_x_in_line(*best->para, best_line, x - best->x);
  return PageHit{Pos{best->story, best->path, off}, inside};
}

std::vector<SelectionRect> DocumentLayout::selection_rects(const Document& doc, const Pos& a, const Pos& b) const {
  std::vector<SelectionRect> out;
  const auto [start, end] = Pos::ordered(a, b);
  for (const auto& path : doc.paragraphs_in_range(start, end)) {
    const bool is_start = path == start.path, is_end = path == end.path;
    const Pos at{start.story, path, 0};
    for (const auto& ref : paragraph_fragments(start.story.kind, start.story.part, at, 0)) {
      const LinesItem& item = *ref.item;
      if (!item.para) continue;
      const ParaLayout& L = *item.para;
      if (item.l0 >= L.lines.size() || item.l0 >= item.l1) continue;
      for (std::uint64_t i = item.l0; i < item.l1 && i < L.lines.size(); ++i) {
        if (out.size() >= MAX_SELECTION_RECTS) return out;
        const Line& ln = L.lines[i];
        std::uint64_t lo = ln.start, hi = ln.stop;
        if (is_start) {
          if (start.off > ln.stop) continue;
          lo = std::max(lo, start.off);
        }
        if (is_end) {
          if (end.off < ln.start) continue;
          hi = std::min(hi, end.off);
        }
        if (lo > hi) continue;
        float rel = ln.top - L.lines[item.l0].top;
        if (!std::isfinite(rel)) rel = 0;
        const float h = std::isfinite(ln.height) && ln.height > 0 ? ln.height : 0;
        const bool last = i + 1 == L.lines.size() && !is_end;
        std::vector<std::pair<float, float>> spans;
        if (!ln.vis.empty()) {
          spans = selection_spans_in_line(L, i, lo, hi);
          if (last) spans.emplace_back(line_end_x(ln) - (ln.rtl ? 5 : 0), line_end_x(ln) + (ln.rtl ? 0 : 5));
        } else {
          const float x0 = caret_x_in_line(L, i, lo).value_or(ln.left);
          float x1 = caret_x_in_line(L, i, hi).value_or(x0);
          if (last) x1 += 5;
          if (x0 >= x1 && !last) continue;
          spans.emplace_back(x0, x1);
        }
        for (const auto& [s0, s1] : spans) {
          if (out.size() >= MAX_SELECTION_RECTS) return out;
          const float s = fin(s0);
          float w = s1 - s0;
          if (!std::isfinite(w) || w < 0) w = 0;
          Rect r;
          switch (item.turn) {
            case 1: r = make_rect(item.x - rel - h, item.y + s, h, w); break;
            case 2: r = make_rect(item.x + rel, item.y - s - w, h, w); break;
            default: r = make_rect(item.x + s, item.y + rel, w, h); break;
          }
          out.push_back({ref.page, r});
        }
      }
    }
  }
  return out;
}

}  // namespace tavix::word::layout
