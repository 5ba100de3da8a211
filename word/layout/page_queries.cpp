// Queries on laid-out pages: where a position is shown, which position a
// point falls on, and the rectangles of a selection. All read-only.
#include "word/layout/pages.h"
#include "word/layout/collections.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {
namespace {

// The line of a paragraph layout that holds a byte offset.
std::uint64_t line_of_offset(const ParaLayout& L, std::uint64_t off) {
  const std::uint64_t n = L.lines.size();
  // An empty layout also answers 0, so a caller must compare the result with the line count before
  // it indexes `lines`.
  if (n == 0) return 0;
  std::uint64_t l = 0;
  while (l + 1 < n) {
    const Line& line = L.lines[l];
    if (off < L.lines[l + 1].start) break;
    // A line ended by an explicit break keeps the offsets below its own stop, even where the next
    // line's start is not above them.
    if ((line.end == LineEnd::LineBreak || line.end == LineEnd::PageBreak || line.end == LineEnd::ColumnBreak) &&
        off < line.stop)
      break;
    ++l;
  }
  return l;
}

// Appends to `out` without clearing it, so a caller can compare the size before and after to learn
// whether the page held a piece. The references point into the page's own items and last no longer
// than those do.
void part_matches(const LayoutPage& page, StoryRef story, const IndexPath& path, std::uint64_t pi,
                  std::vector<FragmentRef>& out) {
  for (const auto* list : {&page.header_items, &page.footer_items, &page.items})
    for (const auto& [page_index, l] : paragraph_pieces_on_page(*list, pi, story, path)) out.push_back({page_index, l});
}

// Distance from v to the interval a..b, zero within it and on both ends: for 5..9, a value of 3
// gives 2 and a value of 12 gives 3. A NaN fails both comparisons and gives 0, which is why the
// hit tests refuse such points first.
float dist(float v, float a, float b) { return v < a ? a - v : v > b ? v - b : 0.0f; }

// Declared ahead because `hit_test` needs them, while their bodies stand near the end with the
// other helpers for vertical text.
std::optional<Pos> vertical_hit(const LayoutPage& page, std::optional<StoryRef> story, float x, float y);
std::optional<Pos> nearest_vertical(const LayoutPage& page, std::optional<StoryRef> story, float x, float y);

}  // namespace

// The order of the elements matters, since each is mixed in before the multiplication: {1, 2} and
// {2, 1} run through different states. The product wraps modulo 2^64. The entries of `body_index`
// must carry hashes made the same way, or `body_fragments` finds nothing.
std::uint64_t body_path_hash(std::span<const std::uint32_t> path) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const std::uint32_t v : path) h = (h ^ v) * 0x100000001b3ull;
  return h;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> DocumentLayout::body_fragments(const IndexPath& path) const {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  if (path.empty()) return out;
  // Page and item are zero so that the search starts at the first entry of this block and hash.
  // That needs `body_index` to be sorted, with the entries of one block and hash next to each
  // other.
  const BodyIndexEntry key{path[0], body_path_hash(path), 0, 0};
  // Entries whose page or item number is out of range are skipped. The full path is compared as
  // well, because two different paths of the same block may share a hash.
  for (auto it = std::lower_bound(body_index.begin(), body_index.end(), key);
       it != body_index.end() && it->block == key.block && it->path_hash == key.path_hash; ++it)
    if (it->page < pages.size() && it->item < pages[it->page].items.size())
      if (const auto* l = pages[it->page].items[it->item].as<LinesItem>();
          l && l->story.is_body() && l->path.size() == path.size() && std::equal(path.begin(), path.end(), l->path.begin()))
        out.emplace_back(it->page, it->item);
  return out;
}

std::vector<FragmentRef> DocumentLayout::paragraph_fragments(std::uint32_t story_kind, std::uint32_t part_id,
                                                             const Pos& pos, std::uint64_t preferred) const {
  std::vector<FragmentRef> out;
  // Body paragraphs come straight from the index, so `preferred` has no effect on them. Other
  // stories have no index here and are searched for page by page.
  if (story_kind == 0) {
    // `body_fragments` has checked both indexes and that the item holds lines, so the pointer
    // stored here is not null.
    for (const auto& [pi, ii] : body_fragments(pos.path))
      out.push_back({pi, pages[pi].items[ii].as<LinesItem>()});
    return out;
  }
  const StoryRef story = StoryRef::of_part(part_id);
  std::optional<std::uint64_t> found;
  // Records the page as found as soon as `out` holds something. This works because `out` is still
  // empty whenever a page is tried.
  const auto try_page = [&](std::uint64_t pi) {
    part_matches(pages[pi], story, pos.path, pi, out);
    if (!out.empty()) found = pi;
  };
  // A header or footer paragraph may be laid out on many pages. Trying the preferred page first
  // gives the copy the caller is looking at; otherwise the lowest page that has one is used.
  if (preferred < pages.size()) try_page(preferred);
  for (std::uint64_t pi = 0; !found && pi < pages.size(); ++pi)
    if (pi != preferred) try_page(pi);
  if (!found) return out;
  const std::uint64_t w = *found;
  // g becomes the lowest line shown so far, h the end of the highest range and f the paragraph's
  // line count. Together they tell whether the pieces on the found page are the whole paragraph or
  // part of one that runs over pages.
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
    // A page without a piece ends the walk: the pieces of one paragraph are expected on
    // consecutive pages.
    if (out.size() == before) break;
    for (std::size_t k = before; k < out.size(); ++k) g = std::min(g, out[k].item->l0);
  }
  // The same walk forwards, until the last line is covered. The result is therefore not in page
  // order: the found page comes first, then earlier pages going backwards, then later ones.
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
    // The paragraph may be split over pages or columns. The piece whose range l0 to l1, with l1
    // excluded, holds the line is the one that shows the caret.
    if (line < item.l0 || line >= item.l1) continue;
    // Guards the indexing of `lines` below, also for an empty layout, where `line_of_offset`
    // answers 0.
    if (item.l0 >= L.lines.size() || line >= L.lines.size()) return std::nullopt;
    auto x = caret_x_in_line(L, line, pos.off);
    if (!x) return std::nullopt;
    // White space hanging past the right edge does not carry the caret out.
    if (const auto limit = line_text_end_x(L, line)) x = std::min(*x, *limit);
    const Line& ln = L.lines[line];
    // Line tops are measured within the whole paragraph, while the item's y is where its first
    // line l0 sits. Subtracting that line's top puts a piece continued on a new page at the item's
    // origin.
    const float rel = ln.top - L.lines[item.l0].top;
    const float base = ln.baseline - ln.top + rel;
    // The caret takes the height of the text, clipped to the line box. With the piece starting at
    // 10, line top 40, baseline 60, height 30, ascent 12 and descent 4: rel is 30, base 50, up 12
    // and down 4, so t is 38 and h is 16.
    const float up = std::min(ln.text_asc, ln.baseline - ln.top);
    const float down = std::min(ln.text_desc, ln.top + ln.height - ln.baseline);
    const float t = std::max(base - up, rel);
    float h = base + down - t;
    // Very small text still gets a caret 4 high. The infinity test comes second, so an endless
    // height ends as 0 and not as an endless bar.
    if (h < 4) h = 4;
    if (std::isinf(h)) h = 0;
    const float cx = finite_or(*x), ct = finite_or(t);
    CaretBox box{ref.page, 0, 0, 0, 0};
    // In turned text the caret is a flat bar, h wide and 0 high. Turn 1 runs down the page with
    // its lines stacked leftwards from item.x; turn 2 runs up the page with its lines stacked
    // rightwards. For turn 1 with item.x 200, ct 38 and h 16, the bar covers x 146 to 162.
    switch (item.turn) {
      case 1: box = {ref.page, item.x - ct - h, item.y + cx, 0, h}; break;
      case 2: box = {ref.page, item.x + ct, item.y - cx, 0, h}; break;
      default: box = {ref.page, item.x + cx, item.y + ct, h, 0}; break;
    }
    // Checked again after the sums, because the item's own origin may not be finite even though cx
    // and ct are.
    box.x = finite_or(box.x);
    box.y = finite_or(box.y);
    box.height = std::max(box.height, 0.0f);
    box.width = std::max(box.width, 0.0f);
    return box;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> DocumentLayout::page_of_position(const Pos& pos) const {
  // Page 0 is the preferred page, so a story repeated on several pages is reported on the first
  // page that shows it. A position without a caret box has no page.
  auto b = caret_box(pos, 0);
  if (!b) return std::nullopt;
  return b->page;
}

namespace {

// The upright line nearest a point: of one story (a part's in the header,
// footer, then body items; the body's in the body items), or of every story
// without one. A line whose height holds the point wins over every line that
// does not, so a click past the end of a short line stays on it; among the
// lines on one side of that rule the score is 4 times the distance across
// plus the distance along (the line widened by 4 points at both ends).
std::optional<PageHit> nearest_upright_line(const LayoutPage& page, std::optional<StoryRef> story, float x, float y) {
  const LinesItem* best = nullptr;
  std::uint64_t best_line = 0;
  float best_score = INFINITY;
  bool best_level = false;
  bool inside = false;
  // Stories other than the body may sit in any of the three lists, so the loop starts at 0 for
  // them and for a search of every story. For the body it starts at 2, the body items.
  const bool parts = !story || !story->is_body();
  const std::vector<LayoutBlock>* lists[3] = {&page.header_items, &page.footer_items, &page.items};
  for (std::size_t k = parts ? 0 : 2; k < 3; ++k)
    for (const auto& b : *lists[k]) {
      const auto* l = b.as<LinesItem>();
      if (!l || !l->para || l->turn != 0) continue;
      // The part number is compared for non-body stories and ignored for the body.
      if (story && (l->story.kind != story->kind || (!story->is_body() && l->story.part != story->part))) continue;
      const auto& lines = l->para->lines;
      if (l->l0 >= lines.size()) continue;
      const float t0 = lines[l->l0].top;
      for (std::uint64_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
        const Line& ln = lines[i];
        // The item's y belongs to line l0, so line tops are taken relative to that line, as in
        // `caret_box`.
        const float y0 = l->y + ln.top - t0, y1 = y0 + ln.height;
        // The right edge is kept from falling left of the left edge, so an empty line still has a
        // proper interval for `dist`.
        const float x0 = l->x + ln.left, x1 = l->x + std::max(line_end_x(ln), ln.left);
        const float dy = dist(y, y0, y1), dx = dist(x, x0 - 4, x1 + 4);
        const float score = 4 * dy + dx;
        const bool level = dy == 0;
        // A point 50 past the end of line A but level with it scores 46 there, and line B, 2 below
        // the point and directly under it, scores 8. A still wins because it is level. Between
        // lines of the same kind the comparison is strict, so the first one found keeps a tie.
        if ((level && !best_level) || (level == best_level && score < best_score)) {
          best_score = score;
          best_level = level;
          best = l;
          best_line = i;
          // Tells the caller whether the point was really on the line, within the 4 points of
          // slack at its ends, or was merely brought to it.
          inside = dy == 0 && dx == 0;
        }
      }
    }
  if (!best) return std::nullopt;
  // Offsets are looked up by an x measured from the item's left edge, not from the page's.
  const std::uint64_t off = offset_at_x_in_line(*best->para, best_line, x - best->x);
  return PageHit{Pos{best->story, best->path, off}, inside};
}

}  // namespace

std::optional<PageHit> DocumentLayout::hit_test(std::uint64_t page_index, float x, float y) const {
  // Points that are not finite are refused here because the distance comparisons further down
  // would treat NaN as being inside.
  if (page_index >= pages.size() || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  const LayoutPage& page = pages[page_index];
  // Vertical text is hit within its box; upright lines are looked for
  // next, and a page with no upright line takes the nearest vertical text.
  if (auto pos = vertical_hit(page, std::nullopt, x, y)) return PageHit{std::move(*pos), true};
  if (auto line = nearest_upright_line(page, std::nullopt, x, y)) return line;
  if (auto pos = nearest_vertical(page, std::nullopt, x, y)) return PageHit{std::move(*pos), false};
  return std::nullopt;
}

std::optional<PageHit> DocumentLayout::hit_test(std::uint64_t page_index, StoryRef story, float x, float y) const {
  if (page_index >= pages.size() || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  const LayoutPage& page = pages[page_index];
  // The same three steps as in the other overload, held to one story. The vertical searches return
  // the position under `story` just as the caller passed it.
  if (auto pos = hit_vertical_item(page, story, x, y)) return PageHit{std::move(*pos), true};
  if (auto line = nearest_upright_line(page, story, x, y)) return line;
  if (auto pos = nearest_vertical_item_position(page, story, x, y)) return PageHit{std::move(*pos), false};
  return std::nullopt;
}

std::vector<SelectionRect> DocumentLayout::selection_rects(const Document& doc, const Pos& a, const Pos& b) const {
  std::vector<SelectionRect> out;
  // The two ends may come in either order. The story is taken from the first of them after sorting
  // and used for every paragraph in the range.
  const auto [start, end] = Pos::ordered(a, b);
  for (const auto& path : doc.paragraphs_in_range(start, end)) {
    const bool is_start = path == start.path, is_end = path == end.path;
    // Offset 0 is enough here, since the fragment search looks at the path and not at the offset.
    const Pos at{start.story, path, 0};
    for (const auto& ref : paragraph_fragments(start.story.kind, start.story.part, at, 0)) {
      const LinesItem& item = *ref.item;
      if (!item.para) continue;
      const ParaLayout& L = *item.para;
      if (item.l0 >= L.lines.size() || item.l0 >= item.l1) continue;
      for (std::uint64_t i = item.l0; i < item.l1 && i < L.lines.size(); ++i) {
        // The cap bounds the work and the size of the result for a huge selection; what was
        // gathered so far is returned. It is tested again for each span, because one line can
        // yield several.
        if (out.size() >= MAX_SELECTION_RECTS) return out;
        const Line& ln = L.lines[i];
        std::uint64_t lo = ln.start, hi = ln.stop;
        if (is_start) {
          // Lines that end before the selection starts are dropped. A line whose stop equals the
          // start offset stays, with an empty range, so that it can still show the
          // end-of-paragraph mark below.
          if (start.off > ln.stop) continue;
          lo = std::max(lo, start.off);
        }
        if (is_end) {
          if (end.off < ln.start) continue;
          hi = std::min(hi, end.off);
        }
        // An empty range, lo equal to hi, passes this test on purpose: an empty paragraph in the
        // middle of a selection has nothing else to show.
        if (lo > hi) continue;
        float rel = ln.top - L.lines[item.l0].top;
        if (!std::isfinite(rel)) rel = 0;
        const float h = std::isfinite(ln.height) && ln.height > 0 ? ln.height : 0;
        // True on the paragraph's final line when the selection goes on into a later paragraph.
        // Such a line gets a strip 5 wide that stands for the selected paragraph end.
        const bool last = i + 1 == L.lines.size() && !is_end;
        std::vector<std::pair<float, float>> spans;
        if (!ln.vis.empty()) {
          spans = selection_spans_in_line(L, i, lo, hi);
          // The strip lies after the text in reading direction. With the line's end at 120 it
          // covers 120 to 125, or 115 to 120 in a right-to-left line.
          if (last) spans.emplace_back(line_end_x(ln) - (ln.rtl ? 5 : 0), line_end_x(ln) + (ln.rtl ? 0 : 5));
        } else {
          // Without visual runs the range is a single span between two caret positions. If the
          // second is not found it falls back to the first, which leaves nothing to draw unless
          // the strip is added.
          const float x0 = caret_x_in_line(L, i, lo).value_or(ln.left);
          float x1 = caret_x_in_line(L, i, hi).value_or(x0);
          if (last) x1 += 5;
          if (x0 >= x1 && !last) continue;
          spans.emplace_back(x0, x1);
        }
        for (const auto& [s0, s1] : spans) {
          if (out.size() >= MAX_SELECTION_RECTS) return out;
          const float s = finite_or(s0);
          float w = s1 - s0;
          // A reversed or non-finite span is drawn with no width, so no rectangle gets a negative
          // size.
          if (!std::isfinite(w) || w < 0) w = 0;
          Rect r;
          // Turned text swaps the sides: the line height becomes the width. In turn 2 the text
          // runs upwards, so a span starting at 20 and 30 long in an item at y 500 covers y 450 to
          // 480; hence w is subtracted too.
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

// ---- caret movement ----

namespace {

// A borrowed pointer and a line number. It owns nothing, so it must not outlive the document
// layout it was found in.
struct LineAt {
  const ParaLayout* layout = nullptr;
  std::uint64_t line = 0;
};

// Chooses the fragment by the same rule as `caret_box`, so caret movement and the drawn caret
// agree on the line.
std::optional<LineAt> find_line(const DocumentLayout& l, const Pos& pos, std::uint64_t preferred) {
  for (const auto& f : l.paragraph_fragments(pos.story.kind, pos.story.part, pos, preferred)) {
    if (!f.item || !f.item->para) continue;
    const std::uint64_t line = line_of_offset(*f.item->para, pos.off);
    if (line < f.item->l0 || line >= f.item->l1) continue;
    // A result that is returned has a valid line number, which lets the callers index `lines`
    // without checking again.
    if (line >= f.item->para->lines.size()) return std::nullopt;
    return LineAt{f.item->para.get(), line};
  }
  return std::nullopt;
}

}  // namespace

std::optional<LineBounds> DocumentLayout::line_bounds(const Pos& pos, std::uint64_t preferred) const {
  const auto at = find_line(*this, pos, preferred);
  if (!at) return std::nullopt;
  const ParaLayout& L = *at->layout;
  const Line& line = L.lines[at->line];
  std::uint64_t end = line.stop;
  // The line's end is put before the break. In a line covering 0 to 6 whose last cluster, the
  // break, starts at 5, the end is 5. Offset 6 is where the next line starts, and `line_of_offset`
  // would move the caret down there. An empty line keeps its stop.
  if (line.end == LineEnd::LineBreak || line.end == LineEnd::PageBreak || line.end == LineEnd::ColumnBreak) {
    if (line.start < line.stop) {
      const std::uint64_t last = line.c1 > 0 ? line.c1 - 1 : 0;
      if (last < L.clusters.size()) end = L.clusters[last].start;
    }
  } else if (line.end == LineEnd::Wrapped) {
    // The stop of a wrapped line can equal the start of the next, and the caret would then jump
    // down. The largest offset at which this line has a caret stop is used; without any such stop,
    // `line.stop` remains.
    const auto stops = line_caret_offsets(L, at->line);
    if (!stops.empty()) end = *std::max_element(stops.begin(), stops.end());
  }
  return LineBounds{Pos{pos.story, pos.path, line.start}, Pos{pos.story, pos.path, end}};
}

std::optional<VisualStep> DocumentLayout::visual_step(const Pos& pos, bool leftwards, std::uint64_t preferred) const {
  const auto at = find_line(*this, pos, preferred);
  if (!at) return std::nullopt;
  const ParaLayout& L = *at->layout;
  // The step is found by x and not by offset, because in a line of mixed direction the next offset
  // may lie on the other side of the caret.
  const auto cx = caret_x_in_line(L, at->line, pos.off);
  if (!cx) return std::nullopt;
  std::optional<std::uint64_t> best;
  float best_d = 0;
  for (const auto s : line_caret_offsets(L, at->line)) {
    const auto x = caret_x_in_line(L, at->line, s);
    if (!x) continue;
    // A stop must be more than 0.01 away to count, otherwise stops that share the caret's x would
    // make a step that moves nothing. The negated form also skips a stop whose x is NaN.
    if (leftwards ? !(*x < *cx - 0.01f) : !(*x > *cx + 0.01f)) continue;
    const float d = std::fabs(*x - *cx);
    if (!best || d < best_d) {
      best = s;
      best_d = d;
    }
  }
  if (best) return VisualStep{Pos{pos.story, pos.path, *best}};
  const Line& line = L.lines[at->line];
  // No stop is left on that side. The caller gets the line's range, whether it is the paragraph's
  // last and its direction, which is what it needs to leave the line; no position is chosen here.
  return VisualStep{LineEdge{line.start, line.stop, at->line + 1 == L.lines.size(), std::uint8_t(line.rtl)}};
}

std::optional<LineRange> DocumentLayout::line_range(const Pos& pos, std::uint64_t preferred) const {
  const auto at = find_line(*this, pos, preferred);
  if (!at) return std::nullopt;
  const ParaLayout& L = *at->layout;
  const Line& line = L.lines[at->line];
  const bool last = at->line + 1 >= L.lines.size();
  // The range runs to the start of the next line and not to this line's stop, so neighbouring
  // ranges leave no gap between them. In the last line the stop is the end.
  const std::uint64_t e = last ? line.stop : L.lines[at->line + 1].start;
  // The larger of the two is taken so that the range cannot end before it starts.
  return LineRange{Pos{pos.story, pos.path, line.start}, Pos{pos.story, pos.path, std::max(e, line.start)}, last};
}

// ---- vertical movement ----

std::optional<std::uint32_t> DocumentLayout::paragraph_gutter_at(std::uint64_t page, float x, float y) const {
  if (page >= pages.size()) return std::nullopt;
  for (const auto& b : pages[page].items) {
    const auto* l = b.as<LinesItem>();
    // Limited to paragraphs directly in the body, with a path of one element, and to the piece
    // that shows their first line. Table paragraphs and pieces continued on a later page have no
    // gutter.
    if (!l || !l->para || !l->story.is_body() || l->path.size() != 1 || l->l0 != 0 || l->para->lines.empty()) continue;
    // The strip is 16 wide, left of the item, and as high as the first line but at least 8. An
    // item at 72, 100 whose first line is 5 high answers for x 56 to 72 and y 100 to 108.
    const float h0 = std::max(l->para->lines.front().height, 8.0f);
    const float h = std::isfinite(h0) ? h0 : 0.0f;
    const float left = std::isfinite(l->x - 16) ? l->x - 16 : 0.0f;
    const float top = std::isfinite(l->y) ? l->y : 0.0f;
    if (x >= left && x <= l->x && y >= top && y <= top + h) return l->path.front();
  }
  return std::nullopt;
}

// Turns the upright text of one story into page rectangles, one for each line. The path and layout
// in a candidate are pointers into the page, so the list must not be kept longer than the page.
std::vector<LineCandidate> line_candidates(const LayoutPage& page, std::uint32_t story_kind, std::uint32_t part_id) {
  std::vector<LineCandidate> out;
  const auto visit = [&](const std::vector<LayoutBlock>& list) {
    for (const auto& b : list) {
      const auto* l = b.as<LinesItem>();
      if (!l || !l->para || l->turn != 0 || l->story.kind != story_kind) continue;
      if (story_kind != 0 && l->story.part != part_id) continue;
      const auto& lines = l->para->lines;
      if (l->l0 >= lines.size()) continue;
      const float t0 = lines[l->l0].top;
      for (std::uint64_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
        const Line& line = lines[i];
        const float y0 = l->y + line.top - t0;
        out.push_back({l->story, &l->path, l->para.get(), i, l->x, y0, y0 + line.height, l->x + line.left,
                       l->x + line.right});
      }
    }
  };
  // A part's text may be in the header, the footer or, as with a text box, among the body items.
  // Body text is looked for in the body items alone.
  if (story_kind != 0) {
    visit(page.header_items);
    visit(page.footer_items);
  }
  visit(page.items);
  return out;
}

namespace {

// The index at which two paths first differ, or none when one is a prefix.
std::optional<std::size_t> first_difference(const IndexPath& a, const IndexPath& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return std::nullopt;
}
// Paths of cell paragraphs are (table, row, cell) triples, then the block:
// a difference at the third element of a triple is one at a cell index.
bool differ_at_cell(const IndexPath& a, const IndexPath& b) {
  // {2, 0, 0, 0} and {2, 0, 1, 0} first differ at index 2 with an element following in both, so
  // they lie in different cells of one row. {2, 0, 0, 0} and {2, 1, 0, 0} differ at index 1, the
  // row, and do not count.
  const auto d = first_difference(a, b);
  return d && *d % 3 == 2 && *d + 1 < std::min(a.size(), b.size());
}

// The nearest row in the direction: going up the largest y0 (the later of
// equals), going down the smallest (the earlier of equals).
const LineCandidate* nearest_row(const std::vector<LineCandidate>& c, std::int32_t direction) {
  const LineCandidate* best = nullptr;
  for (const auto& l : c) {
    if (!best) best = &l;
    else if (direction < 0 ? l.y0 >= best->y0 : l.y0 < best->y0) best = &l;
  }
  return best;
}

}  // namespace

std::optional<LineCandidate> next_line_target(const std::vector<LineCandidate>& candidates, std::int32_t direction,
                                              float goal) {
  // The vertically nearest line fixes the row. If it lies in a table, the lines of the
  // neighbouring cells compete with it for the goal x.
  const LineCandidate* row = nearest_row(candidates, direction);
  if (!row) return std::nullopt;
  const LineCandidate* best = nullptr;
  float best_d = 0;
  for (const auto& l : candidates) {
    const bool same_line = *l.path == *row->path && l.line == row->line && l.layout == row->layout;
    // Leaves the row's own line and lines in other cells of the same table row. The row's own line
    // always passes, so a result exists whenever the list is not empty.
    if (!same_line && !differ_at_cell(*l.path, *row->path)) continue;
    // Zero when the goal lies over the line. Going down with goal 300, cells at 72 to 200 and 210
    // to 400 give 100 and 0, so the second cell is taken even if the first one's line starts
    // higher.
    const float d = goal < l.x0 ? l.x0 - goal : goal > l.x1 ? goal - l.x1 : 0.0f;
    // Among lines equally near in x, the one met first in the direction of travel wins, so the
    // caret enters a cell at its nearest line.
    const bool nearer_in_direction = best && (direction < 0 ? l.y0 > best->y0 : l.y0 < best->y0);
    if (!best || d < best_d || (d == best_d && nearer_in_direction)) {
      best = &l;
      best_d = d;
    }
  }
  return best ? std::optional(*best) : std::nullopt;
}

std::vector<LineCandidate> lines_between(const std::vector<LineCandidate>& candidates, std::int32_t direction,
                                         const LineCandidate& target, const Pos& caret) {
  std::vector<LineCandidate> out;
  const IndexPath& t = *target.path;
  // Paths compare in document order. The caret may stand before or after the target, so the two
  // bounds are sorted first.
  const bool caret_first = caret.path < t;
  const IndexPath& lo = caret_first ? caret.path : t;
  const IndexPath& hi = caret_first ? t : caret.path;
  for (const auto& l : candidates) {
    // Keeps the lines met before the target: those below it when going up, those above it when
    // going down.
    if (direction < 0 ? !(l.y0 > target.y0) : !(l.y0 < target.y0)) continue;
    const IndexPath& p = *l.path;
    if (!(lo < p && p < hi)) continue;
    // Lines in cells beside the caret or beside the target are left out, because passing them in
    // the same table row skips nothing.
    if (differ_at_cell(p, caret.path) || differ_at_cell(p, t)) continue;
    out.push_back(l);
  }
  return out;
}

std::optional<VerticalStep> DocumentLayout::vertical_step(const Pos& pos, bool has_goal, std::int32_t direction,
                                                          std::uint64_t preferred, float goal_x) const {
  const auto box = caret_box(pos, preferred);
  if (!box) return std::nullopt;
  // The first step takes the caret's own x as the goal. It is handed back with the result so that
  // the caller can pass it in again, and a run of steps through short lines keeps its column.
  const float goal = has_goal ? goal_x : box->x;
  const float mid = box->y + box->height * 0.5f;
  const bool up = direction < 0;
  const auto result = [&](const LineCandidate& t) {
    const std::uint64_t off = offset_at_x_in_line(*t.layout, t.line, goal - t.x);
    return VerticalStep{Pos{t.story, *t.path, off}, goal};
  };
  const auto all = line_candidates(pages[box->page], pos.story.kind, pos.story.part);
  // The lines beyond the caret in the direction, then those of them under
  // the goal x, each taken back to its candidate.
  std::vector<LineBox> boxes;
  // `boxes` runs parallel to `all` and must not change once pointers into it are taken below.
  boxes.reserve(all.size());
  for (const auto& c : all) boxes.push_back(LineBox{c.y0, c.y1, c.x0, c.x1});
  const auto candidates_of = [&](const std::vector<const LineBox*>& lines) {
    std::vector<LineCandidate> out;
    out.reserve(lines.size());
    // The distance of a box from the start of `boxes` is the index of its candidate. This holds
    // only for pointers into `boxes` itself, not for copies.
    for (const LineBox* l : lines) out.push_back(all[static_cast<std::size_t>(l - boxes.data())]);
    return out;
  };
  // The middle of the caret stands for its height, so the caret's ascent or descent reaching over
  // a neighbouring line matters less.
  const auto beyond_boxes = lines_toward_caret_direction(boxes, direction, mid, mid);
  const std::vector<LineCandidate> beyond = candidates_of(beyond_boxes);
  std::optional<LineCandidate> target;
  const std::vector<LineCandidate> under = candidates_of(lines_spanning_x(beyond_boxes, goal));
  // With no line under the goal, the nearest row is taken and the x distance decides within it.
  if (under.empty()) {
    target = next_line_target(beyond, direction, goal);
  } else {
    target = *nearest_row(under, direction);
    // A line under the goal may lie beyond a short paragraph that does not reach so far. With the
    // goal at 300, a paragraph ending at 120 and a full line below it, the full line is the first
    // target; the short paragraph is then found in between and takes its place.
    const auto between = lines_between(beyond, direction, *target, pos);
    if (!between.empty()) target = next_line_target(between, direction, goal);
  }
  if (target) return result(*target);
  // Stepping above the first page or below the last has no result, and the caret stays with the
  // caller.
  if (up ? box->page == 0 : box->page + 1 >= pages.size()) return std::nullopt;
  // One neighbouring page is tried. If it shows no upright line of this story, there is no step.
  const auto next = line_candidates(pages[up ? box->page - 1 : box->page + 1], pos.story.kind, pos.story.part);
  // Going up, the lowest line of the page before; going down, the top line
  // of the page after.
  const LineCandidate* row = nearest_row(next, up ? -1 : 1);
  if (!row) return std::nullopt;
  // On the new page the row is chosen by height alone; the goal x then picks the offset within it.
  return result(*row);
}

// ---- object queries ----

namespace {

// The part number means nothing between two body references, so it is left out of the comparison
// there.
bool same_story(StoryRef a, StoryRef b) { return a.kind == b.kind && (a.is_body() || a.part == b.part); }

template <class Match>
std::optional<ObjectPlacement> find_placement(const std::vector<LayoutPage>& pages, std::uint64_t preferred,
                                              const Match& match) {
  // Within a page the body items come before the header and footer, and each list is read from its
  // end, so of several matches the one painted last in its list is returned.
  const auto on_page = [&](std::uint64_t pi) -> std::optional<ObjectPlacement> {
    const LayoutPage& page = pages[pi];
    for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
      for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (const auto* o = it->template as<ObjectItem>(); o && match(*o)) return ObjectPlacement{*o, pi};
    return std::nullopt;
  };
  // The preferred page goes first, since an object in a header may have a copy on several pages.
  // The loop after it skips that page.
  if (preferred < pages.size())
    if (auto hit = on_page(preferred)) return hit;
  for (std::uint64_t pi = 0; pi < pages.size(); ++pi)
    if (pi != preferred)
      if (auto hit = on_page(pi)) return hit;
  return std::nullopt;
}

bool object_hit(const ObjectPlacement& placement, float x, float y, float tolerance) {
  const ObjectItem& o = placement.item;
  const Rect& r = o.rect;
  // The point is turned back into the object's unturned frame, so the tests below can use plain
  // upright rectangles.
  const auto [px, py] = placement.to_object_frame(x, y);
  const Point p{px, py};
  const word::Rect box{r.x, r.y, r.width, r.height};
  const word::Rect grown = box.inflate(tolerance);
  const auto inside = [&](const word::Rect& b) {
    return p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h;
  };
  if (!inside(grown)) return false;
  // An object without text is hit anywhere inside, plus the tolerance around it. A text box is hit
  // on its border alone, which leaves clicks in the middle for its text.
  if (!o.text_box) return true;
  // With tolerance 4, a box 100 by 40 is hit 3 inside its edge but not 10 inside. A box 12 high is
  // within three tolerances and is hit all over, since hardly any middle would be left.
  if (std::min(r.width, r.height) <= 3 * tolerance) return true;
  const word::Rect shrunk = box.inflate(-tolerance);
  return !(p.x > shrunk.x && p.x < shrunk.x + shrunk.w && p.y > shrunk.y && p.y < shrunk.y + shrunk.h);
}

// Whether a fragment of the part's story in the header or footer lies under
// the point.
}  // namespace

std::optional<ObjectPlacement> DocumentLayout::find_object(const Pos& anchor, std::uint64_t preferred) const {
  // The anchor identifies the object: story, path and offset must all be equal, so a position
  // beside the anchor finds nothing.
  return find_placement(pages, preferred, [&](const ObjectItem& o) {
    return same_story(o.story, anchor.story) && o.path == anchor.path && o.off == anchor.off;
  });
}

std::optional<ObjectPlacement> DocumentLayout::find_text_box(std::uint32_t part, std::uint64_t preferred) const {
  return find_placement(pages, preferred, [&](const ObjectItem& o) { return o.text_box && *o.text_box == part; });
}

std::optional<ObjectPlacement> DocumentLayout::object_at(std::uint64_t page_index, std::uint32_t story_kind,
                                                         std::uint32_t part_id, float x, float y,
                                                         float tolerance) const {
  if (page_index >= pages.size()) return std::nullopt;
  const LayoutPage& page = pages[page_index];
  // The topmost first: every list is walked from its last item.
  std::vector<ObjectPlacement> candidates;
  bool text = false;
  if (story_kind == 0) {
    candidates = page_object_placements(page.items, page_index);
    // Whether text lies under the point is settled before the objects are tested, because it
    // decides below if those behind the text can be reached.
    text = page_story_at_point(page, x, y).has_value();
  } else {
    // Objects of a part are gathered from all three lists, as the part may be a header, a footer
    // or a text box. Objects anchored in the body are left out.
    for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
      for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (const auto* o = it->as<ObjectItem>(); o && !o->story.is_body() && o->story.part == part_id)
          candidates.push_back(ObjectPlacement{*o, page_index});
    text = story_text_at_point(page.header_items, page.footer_items, StoryRef::of_part(part_id), x, y);
  }
  // Objects not behind the text win over text and over those behind it. One behind the text is
  // considered in the second pass, and then only where no text was found.
  for (const auto& c : candidates)
    if (c.item.wrap != WrapKind::BehindText && object_hit(c, x, y, tolerance)) return c;
  if (!text)
    for (const auto& c : candidates)
      if (c.item.wrap == WrapKind::BehindText && object_hit(c, x, y, tolerance)) return c;
  return std::nullopt;
}

// ---- stories and objects under a point ----

Pos ObjectPlacement::position() const { return Pos{item.story, item.path, item.off}; }

Rect ObjectPlacement::rotated_bounds() const {
  // The result is the upright box around the turned object, so its corners may lie outside the
  // object itself.
  const word::Rect b = item.spin.bounding_box(word::Rect{item.rect.x, item.rect.y, item.rect.width, item.rect.height});
  return Rect{b.x, b.y, b.w, b.h};
}

std::pair<float, float> ObjectPlacement::to_object_frame(float x, float y) const {
  const Rect& r = item.rect;
  // The turn is undone about the centre of the rectangle. The result is still in page coordinates
  // and can be compared with `item.rect` directly.
  const Point p = item.spin.apply_to_point_inverse(r.x + 0.5f * r.width, r.y + 0.5f * r.height, x, y);
  return {p.x, p.y};
}

namespace {

// The text box whose unturned rectangle holds the point, searched from the
// item painted last; `behind` picks those behind the text or the others.
std::optional<std::uint32_t> text_box_under(const LayoutPage& page, float x, float y, std::optional<bool> behind) {
  for (auto it = page.items.rbegin(); it != page.items.rend(); ++it) {
    const auto* o = it->as<ObjectItem>();
    if (!o || !o->text_box) continue;
    // Without a value for `behind`, every text box on the page takes part.
    if (behind && *behind != (o->wrap == WrapKind::BehindText)) continue;
    const Rect& r = o->rect;
    if (x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height) return o->text_box;
  }
  return std::nullopt;
}

}  // namespace

std::optional<StoryRef> page_story_at_point(const LayoutPage& page, float x, float y) {
  // The parts shown in text boxes on this page. Their lines are passed over below, since
  // `story_at_point` tests the boxes themselves before and after this search.
  std::vector<std::uint32_t> boxes;
  for (auto it = page.items.rbegin(); it != page.items.rend(); ++it)
    if (const auto* o = it->as<ObjectItem>(); o && o->text_box) boxes.push_back(*o->text_box);
  for (const auto& b : page.items) {
    const auto* l = b.as<LinesItem>();
    if (!l || !l->para || l->turn != 0) continue;
    if (!l->story.is_body() &&
        (l->story.part == 0xffffffffu || std::find(boxes.begin(), boxes.end(), l->story.part) != boxes.end()))
      continue;
    const auto& lines = l->para->lines;
    // Checks the whole range before use: l1 must be at least 1 for l1 - 1 not to wrap around, and
    // both ends must exist in the layout.
    if (l->l1 < 1 || l->l0 >= lines.size() || l->l1 - 1 >= lines.size() || l->l0 >= l->l1) continue;
    const float extent = lines[l->l1 - 1].top + lines[l->l1 - 1].height - lines[l->l0].top;
    // The area reaches 2 above and below the piece and 40 to either side. Its right side is that
    // of the last line: with that line's right at 100 it ends 140 from the item's x.
    if (y >= l->y - 2 && y <= l->y + extent + 2 && x >= l->x - 40 && x <= l->x + lines[l->l1 - 1].right + 40)
      return l->story.is_body() ? StoryRef::body() : l->story;
  }
  return std::nullopt;
}

std::optional<StoryRef> DocumentLayout::story_at_point(std::uint64_t page_index, float x, float y) const {
  if (page_index >= pages.size()) return std::nullopt;
  const LayoutPage& page = pages[page_index];
  // The order follows the stacking: text boxes above the text, then the text, then boxes behind
  // it. The first that holds the point decides.
  if (const auto box = text_box_under(page, x, y, false)) return StoryRef::of_part(*box);
  if (const auto story = page_story_at_point(page, x, y)) return story;
  if (const auto box = text_box_under(page, x, y, true)) return StoryRef::of_part(*box);
  return std::nullopt;
}

std::optional<std::uint32_t> DocumentLayout::text_box_at(std::uint64_t page_index, float x, float y) const {
  if (page_index >= pages.size()) return std::nullopt;
  return text_box_under(pages[page_index], x, y, std::nullopt);
}

std::optional<std::uint32_t> DocumentLayout::header_footer_text_box_at(std::uint64_t page_index, float x,
                                                                       float y) const {
  if (page_index >= pages.size()) return std::nullopt;
  const LayoutPage& page = pages[page_index];
  for (const auto* list : {&page.header_items, &page.footer_items})
    for (auto it = list->rbegin(); it != list->rend(); ++it)
      if (const auto* o = it->as<ObjectItem>(); o && o->text_box) {
        const Rect& r = o->rect;
        if (x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height) return o->text_box;
      }
  return std::nullopt;
}

std::optional<HeaderFooterHit> DocumentLayout::header_footer_at(std::uint64_t page_index, float y) const {
  if (page_index >= pages.size() || !std::isfinite(y)) return std::nullopt;
  const LayoutPage& page = pages[page_index];
  // The height alone decides, at any x. A point exactly on the body's upper or lower edge belongs
  // to the body and gives no result.
  if (y < page.body.y) return HeaderFooterHit{page.header_part, page_index, true};
  if (y > page.body.y + page.body.height) return HeaderFooterHit{page.footer_part, page_index, false};
  return std::nullopt;
}

std::optional<LineCandidate> nearest_body_line(const LayoutPage& page, bool top_level_only, float y) {
  std::optional<LineCandidate> best;
  float best_d = 0;
  for (const auto& c : line_candidates(page, 0, 0)) {
    if (top_level_only && c.path && c.path->size() > 1) continue;
    const float d = y < c.y0 ? c.y0 - y : y > c.y1 ? y - c.y1 : 0.0f;
    // Lines at equal distance, such as those of cells side by side, are settled by the smaller
    // left edge.
    if (!best || d < best_d || (d == best_d && c.x0 < best->x0)) {
      best = c;
      best_d = d;
    }
  }
  return best;
}

std::optional<Pos> DocumentLayout::nearest_body_line_start(std::uint64_t page_index, bool top_level_only,
                                                           float y) const {
  if (page_index >= pages.size()) return std::nullopt;
  const auto line = nearest_body_line(pages[page_index], top_level_only, y);
  // The line number is checked here because the start offset is read from the layout right after.
  if (!line || !line->path || !line->layout || line->line >= line->layout->lines.size()) return std::nullopt;
  return Pos{StoryRef::body(), *line->path, line->layout->lines[line->line].start};
}

std::optional<Pos> DocumentLayout::margin_line_start_at(std::uint64_t page_index, float x, float y) const {
  if (page_index >= pages.size() || !std::isfinite(x) || x < 0 || !std::isfinite(y)) return std::nullopt;
  const LayoutPage& page = pages[page_index];
  const Rect& body = page.body;
  // The point must lie left of the body area and level with it; the margins above and below do not
  // count.
  if (!(x < body.x) || !(y >= body.y && y <= body.y + body.height)) return std::nullopt;
  const auto line = nearest_body_line(page, false, y);
  if (!line || !line->path || !line->layout || line->line >= line->layout->lines.size()) return std::nullopt;
  // The nearest line is sought at every depth and refused afterwards if it is in a table. Beside a
  // table this gives no result, where a search of top-level lines alone would jump to a paragraph
  // above or below. A line that starts more than 0.5 left of the body is refused too.
  if (line->path->size() >= 2 || !(line->x0 >= body.x - 0.5f)) return std::nullopt;
  return Pos{StoryRef::body(), *line->path, line->layout->lines[line->line].start};
}

void append_shifted_items(std::vector<LayoutBlock>& target, const std::vector<LayoutBlock>& source, float dx,
                          float dy) {
  target.reserve(target.size() + source.size());
  for (const auto& b : source) {
    // The shift is applied to the appended element, so the items in `source` keep their place and
    // can be appended again at another offset.
    target.push_back(b);
    translate_block(target.back(), dx, dy);
  }
}

}  // namespace tavix::word::layout

namespace tavix::word::layout {

bool story_text_at_point(std::span<const LayoutBlock> first, std::span<const LayoutBlock> second, StoryRef story,
                         float x, float y) {
  for (const auto list : {first, second})
    for (const auto& b : list) {
      const auto* l = b.as<LinesItem>();
      if (!l || !l->para || !(l->story == story)) continue;
      const auto& lines = l->para->lines;
      const std::uint64_t last = l->l1 == 0 ? 0 : l->l1 - 1;
      if (l->l0 >= lines.size() || last >= lines.size()) continue;
      const float h = lines[last].top + lines[last].height - lines[l->l0].top;
      if (y >= l->y - 2 && y <= l->y + h + 2 && x >= l->x - 40 && x <= l->x + lines[last].right + 40) return true;
    }
  return false;
}

}  // namespace tavix::word::layout

namespace tavix::word::layout {
namespace {

// The items a story's text may sit in on a page, in the order they are
// searched; a null story stands for every story.
template <class F> void each_vertical_item(const LayoutPage& page, std::optional<StoryRef> story, F&& f) {
  const bool parts = !story || !story->is_body();
  const std::vector<LayoutBlock>* lists[3] = {&page.header_items, &page.footer_items, &page.items};
  for (std::size_t k = parts ? 0 : 2; k < 3; ++k)
    for (const auto& b : *lists[k]) {
      const auto* l = b.as<LinesItem>();
      if (!l || !l->para || (story && !(l->story == *story))) continue;
      // Items without vertical bounds are passed over, so the callback sees vertical text only. It
      // returns true to end the walk and false to go on.
      if (const auto box = vertical_lines_bounds(*l))
        if (f(*l, *box)) return;
    }
}

// A page point in a vertical fragment's own frame: along the lines, then
// across them.
std::pair<float, float> vertical_frame(const LinesItem& l, float x, float y) {
  // Undoes the placement used by `caret_box`. For an item at 200, 100 with turn 1, the point 180,
  // 130 gives 30 along and 20 across. With turn 2, the point 220, 70 gives the same pair.
  if (l.turn == 1) return {y - l.y, l.x - x};
  return {l.y - y, x - l.x};
}

// The position in a vertical fragment nearest a frame point (u, v): the
// line nearest across, the earlier one on a tie; none for an empty range.
std::optional<Pos> vertical_position(const LinesItem& l, float u, float v) {
  const auto& lines = l.para->lines;
  if (l.l0 >= lines.size() || l.l0 >= l.l1) return std::nullopt;
  const float t0 = lines[l.l0].top;
  std::uint64_t best = l.l0;
  float best_d = 0;
  for (std::uint64_t i = l.l0; i < l.l1 && i < lines.size(); ++i) {
    const float b = lines[i].top - t0;
    const float d = dist(v, b, b + lines[i].height);
    // The first line is taken without comparing, as best_d has no meaning before it. After that a
    // line must be strictly nearer.
    if (i == l.l0 || total_order_less(d, best_d)) {
      best = i;
      best_d = d;
    }
  }
  return Pos{l.story.is_body() ? StoryRef::body() : l.story, l.path, offset_at_x_in_line(*l.para, best, u)};
}

std::optional<Pos> vertical_hit(const LayoutPage& page, std::optional<StoryRef> story, float x, float y) {
  std::optional<Pos> out;
  each_vertical_item(page, story, [&](const LinesItem& l, const Rect& r) {
    // The box is widened by 2 on each side, so a click just beside a column of text still counts
    // as on it.
    if (!(x >= r.x - 2 && x <= r.x + r.width + 2 && y >= r.y - 2 && y <= r.y + r.height + 2)) return false;
    // A piece without lines lets the walk go on to the next item and does not end it without a
    // position.
    if (l.l0 >= l.para->lines.size() || l.l0 >= l.l1) return false;
    const auto [u, v] = vertical_frame(l, x, y);
    out = vertical_position(l, u, v);
    return true;
  });
  return out;
}

std::optional<Pos> nearest_vertical(const LayoutPage& page, std::optional<StoryRef> story, float x, float y) {
  const LinesItem* best = nullptr;
  float best_d = 0;
  each_vertical_item(page, story, [&](const LinesItem& l, const Rect& r) {
    // The straight-line distance to the item's box, zero inside it. The callback returns false
    // each time so that every item is compared; of equally near ones the first stays.
    const float d = std::hypot(dist(x, r.x, r.x + r.width), dist(y, r.y, r.y + r.height));
    if (!best || total_order_less(d, best_d)) {
      best = &l;
      best_d = d;
    }
    return false;
  });
  if (!best) return std::nullopt;
  const auto [u, v] = vertical_frame(*best, x, y);
  return vertical_position(*best, u, v);
}

}  // namespace

std::optional<Pos> hit_vertical_item(const LayoutPage& page, StoryRef story, float x, float y) {
  auto pos = vertical_hit(page, story, x, y);
  // The position found carries the item's story, or the plain body reference. It is replaced by
  // the caller's own value, so the answer is in the form that was asked for.
  if (pos) pos->story = story;
  return pos;
}

std::optional<Pos> nearest_vertical_item_position(const LayoutPage& page, StoryRef story, float x, float y) {
  auto pos = nearest_vertical(page, story, x, y);
  if (pos) pos->story = story;
  return pos;
}

}  // namespace tavix::word::layout
