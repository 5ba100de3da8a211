/*
 * Picks, joins and converts entries of layout lists, appending what qualifies to a fresh vector
 * and keeping nothing between calls. Some results hold pointers or string views into the argument,
 * so the caller's list has to outlive them and must not reallocate meanwhile; others hold indices
 * that mean something only for the list they came from. Results have shapes that chain: extents
 * from visual_piece_extents can go, once sorted, through merge_touching_spans, and the pointers
 * from lines_toward_caret_direction can be narrowed by lines_spanning_x.
 */
#include "word/layout/collections.h"

#include "word/doc/math_eq_field.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {

std::vector<std::uint8_t> overlay_enclosure_shapes(const std::vector<std::string>& args) {
  std::vector<std::uint8_t> out;
  for (const auto& a : args)
    if (auto shape = enclose_shape_from_char(a)) out.push_back(std::uint8_t(*shape));
  return out;
}

// Uses the same test as overlay_enclosure_shapes with the opposite sign, so no argument lands in
// both lists. The views point into `args`.
std::vector<std::string_view> overlay_enclosed_texts(const std::vector<std::string>& args) {
  std::vector<std::string_view> out;
  for (const auto& a : args)
    if (!a.empty() && !enclose_shape_from_char(a)) out.push_back(a);
  return out;
}

// Looks back at the last merged span alone, which is enough only because the input is sorted by
// start. (0, 10), (10.005, 20), (30, 40) gives (0, 20), (30, 40).
std::vector<std::pair<float, float>> merge_touching_spans(const std::vector<std::pair<float, float>>& sorted) {
  std::vector<std::pair<float, float>> merged;
  for (const auto& s : sorted) {
    // A span can lie inside the one before it: after (0, 10), the span (2, 5) must leave the end
    // at 10, hence the max.
    if (!merged.empty() && s.first <= merged.back().second + 0.01f)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  return merged;
}

std::vector<std::pair<float, float>> visual_piece_extents(std::span<const VisCl> pieces) {
  std::vector<std::pair<float, float>> out;
  for (const auto& p : pieces)
    if (p.w > 0) out.push_back({p.x, p.x + p.w});
  return out;
}

// Both ranges are half-open, so touching is not overlapping: bytes [5, 8) miss the range [8, 10).
// An empty range strictly inside a cluster still finds it. A c1 past the end of the list is cut to
// its size.
std::vector<std::uint64_t> items_touching_range(const std::vector<Cluster>& clusters, std::uint64_t c0,
                                                std::uint64_t c1, std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = c0; i < c1 && i < clusters.size(); ++i)
    if (clusters[i].start < to && from < clusters[i].end) out.push_back(i);
  return out;
}

// Looks at the list's own entries and does not descend into the items a ClipItem holds.
std::vector<ObjectPlacement> page_object_placements(const std::vector<LayoutBlock>& items, std::uint64_t page) {
  std::vector<ObjectPlacement> out;
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (const auto* o = it->as<ObjectItem>()) out.push_back({*o, page});
  return out;
}

namespace {

// With kind 0 the part number carries no meaning, so {0, 3} equals {0, 7}, while {1, 3} and {1, 7}
// differ.
bool same_story(StoryRef a, StoryRef b) { return a.kind == b.kind && (a.kind == 0 || a.part == b.part); }

}  // namespace

// Story and path must both match, as the same path can occur in several stories. `page` is not
// tested, just stamped on each pair.
std::vector<std::pair<std::uint64_t, const LinesItem*>> paragraph_pieces_on_page(const std::vector<LayoutBlock>& items,
                                                                                 std::uint64_t page, StoryRef story,
                                                                                 const IndexPath& path) {
  std::vector<std::pair<std::uint64_t, const LinesItem*>> out;
  for (const auto& b : items)
    if (const auto* l = b.as<LinesItem>(); l && same_story(l->story, story) && l->path == path)
      out.push_back({page, l});
  return out;
}

std::vector<const LineBox*> lines_toward_caret_direction(const std::vector<LineBox>& lines, std::int32_t d, float c,
                                                         float m) {
  std::vector<const LineBox*> out;
  for (const auto& l : lines) {
    const float middle = (l.top + l.bottom) * 0.5f;
    // The margin of 1 keeps the caret's own line out despite rounding. Going down with c = 100 and
    // m = 110, a line from 112 to 124 has its middle at 118 and qualifies; one from 95 to 106 has
    // it at 100.5 and does not.
    if (d >= 0 ? (middle > c + 1 && l.top >= m) : (middle < c - 1 && l.bottom <= m)) out.push_back(&l);
  }
  return out;
}

std::vector<const LineBox*> lines_spanning_x(const std::vector<const LineBox*>& lines, float x) {
  std::vector<const LineBox*> out;
  for (const auto* l : lines)
    if (l->left - 2 <= x && x <= l->right + 2) out.push_back(l);
  return out;
}

std::vector<std::pair<float, float>> item_extents_except_part_text(const std::vector<LayoutBlock>& items,
                                                                   std::uint32_t part) {
  std::vector<std::pair<float, float>> out;
  for (const auto& b : items) {
    if (b.as<FillItem>() || b.as<RuleItem>()) continue;
    // A path of length 1 is a paragraph directly in the part. Fragments deeper in the part, as in
    // table cells, have longer paths and still count.
    if (const auto* l = b.as<LinesItem>(); l && l->story.kind == 1 && l->story.part == part && l->path.size() == 1)
      continue;
    out.push_back(block_vertical_extent(b));
  }
  return out;
}

// Stops at the first row that is not a header: header, header, plain, header gives 0, 1.
std::vector<std::uint64_t> header_row_indices(const RowList& rows) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = 0; i < rows.size() && rows[i].props.header; ++i) out.push_back(i);
  return out;
}

std::vector<std::uint64_t> empty_paragraphs_before_continuous_sections(const std::vector<SectionBreak>& breaks,
                                                                      const BlockList& blocks) {
  std::vector<std::uint64_t> out;
  // The kind of break is read from the section that follows, so the last entry has nothing to be
  // judged by and is left out.
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    const std::uint64_t at = breaks[i].last_block;
    if (breaks[i + 1].props.start != SectionStart::Continuous || at >= blocks.size()) continue;
    if (const Paragraph* p = blocks[at]->para(); p && p->text.empty()) out.push_back(at);
  }
  return out;
}

// `blocks` has to be the part's own block list, since path[0] indexes it. A table with several
// matching frame items yields one pointer per item.
std::vector<const Rect*> part_table_item_values(const std::vector<LayoutBlock>& items, std::uint32_t part,
                                                const BlockList& blocks) {
  std::vector<const Rect*> out;
  for (const auto& b : items) {
    const auto* c = b.as<CellItem>();
    if (!c || c->story.kind == 0 || c->story.part != part || c->path.size() != 1 || c->path[0] >= blocks.size())
      continue;
    if (const Table* t = blocks[c->path[0]]->table(); t && !t->props.float_) out.push_back(&c->rect);
  }
  return out;
}

std::vector<EndnoteEntry> endnote_entries(const NoteNumberTable& notes, const Document& doc) {
  std::vector<EndnoteEntry> out;
  // Ids without a part in the document, and notes of another kind, are skipped. The ordinal is the
  // first member of EndnoteEntry, so sorting the result orders it by ordinal.
  for (const auto& [id, n] : notes)
    if (auto it = doc.parts.find(id); it != doc.parts.end() && it->second.kind == PartKind::endnote)
      out.push_back({n.ordinal, id, n.section});
  return out;
}

std::vector<std::uint64_t> offsets_strictly_between(const std::vector<std::uint64_t>& offsets, std::uint64_t lo,
                                                    std::uint64_t hi) {
  std::vector<std::uint64_t> out;
  for (auto p : offsets)
    if (lo < p && p < hi) out.push_back(p);
  return out;
}

std::vector<Exclusion> carry_exclusions_across_cut(const std::vector<Exclusion>& earlier, std::vector<Exclusion> fresh,
                                                   float y, float width) {
  std::vector<Exclusion> out;
  for (const auto& e : earlier) {
    if (!(y > e.top)) continue;
    Exclusion c = e;
    // A NaN bottom means no end is known yet, so the cut becomes the end. With y = 200, an
    // exclusion from 100 to 300 is carried as 100 to 200.
    c.bottom = std::isnan(e.bottom) ? y : std::min(e.bottom, y);
    out.push_back(std::move(c));
  }
  for (auto& e : fresh) {
    if (!(e.bottom > y && e.right > -width && e.left < 2 * width)) continue;
    // Outline points are measured from the top of their box, so moving the top of an exclusion
    // with a contour would shift the whole outline.
    if (!e.contour && y > e.top) e.top = y;
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<std::uint64_t> continued_merge_columns(const ThinVec<Cell>& cells) {
  std::vector<std::uint64_t> out;
  std::uint64_t column = 0;
  for (const auto& cell : cells) {
    // The start column is taken before the span is added: for spans 2, 1, 3 the third cell starts
    // at column 3.
    const std::uint64_t c = column;
    column += cell.span();
    if (cell.props->vmerge == VMerge::Continue) out.push_back(c);
  }
  return out;
}

// `stopped` is set but not cleared here, so the caller initialises it. 40, 60, nothing, 30 gives
// 40, 60 and stopped.
std::vector<float> collect_positive_widths(const std::vector<std::optional<float>>& widths, bool& stopped) {
  std::vector<float> out;
  for (const auto& w : widths) {
    if (!w || !std::isfinite(*w) || !(*w > 0)) {
      stopped = true;
      break;
    }
    out.push_back(*w);
  }
  return out;
}

std::vector<float> column_surpluses(const std::vector<float>& widths,
                                    const std::vector<std::pair<float, float>>& bounds, std::uint64_t start,
                                    std::uint64_t end) {
  std::vector<float> out;
  // The walk ends at the shorter of the two lists. Columns without a surplus leave no gap, so
  // positions in the result are not column numbers.
  for (std::uint64_t i = start; i < end && i < widths.size() && i < bounds.size(); ++i)
    if (const float s = widths[i] - bounds[i].first; s > 0) out.push_back(s);
  return out;
}

std::vector<PlacedGlyph> place_run_glyphs(std::span<const Glyph> glyphs, float x, float baseline, const StyleRun& style) {
  std::vector<PlacedGlyph> out;
  out.reserve(glyphs.size());
  // y grows downward, so shift and dy raise a glyph: baseline 100, shift 3 and dy 2 give 95. dx
  // counts from the run's origin; no advance is summed here.
  for (const auto& g : glyphs) out.push_back({g.gid, x + g.dx, baseline - style.shift - g.dy});
  return out;
}

std::vector<display::Image> graphic_picture_items(std::span<const word::GraphicItem> items, float ox, float oy, float sx,
                                                  float sy, float opacity) {
  const auto finite_or_0 = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  // The inner test turns negative and NaN sizes into 0, the outer one catches infinity.
  const auto size = [&](float v) { return finite_or_0(v > 0 ? v : 0.0f); };
  std::vector<display::Image> out;
  for (const auto& item : items) {
    const auto* im = std::get_if<word::GraphicItem::Image>(&item.v);
    if (!im) continue;
    display::Image d;
    d.media = im->media;
    d.rect = Rect{finite_or_0(ox + sx * im->rect[0]), finite_or_0(oy + sy * im->rect[1]), size(sx * im->rect[2]),
                  size(sy * im->rect[3])};
    d.opacity = opacity;
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<const LayoutBlock*> part_paragraph_items(const std::vector<LayoutBlock>& items, std::uint32_t part) {
  std::vector<const LayoutBlock*> out;
  for (const auto& b : items)
    if (const auto* l = b.as<LinesItem>(); l && l->story.kind == 1 && l->story.part == part) out.push_back(&b);
  return out;
}

std::vector<PaintStop> gradient_paint_stops(const std::vector<GradStop>& stops, float k) {
  std::vector<PaintStop> out;
  out.reserve(stops.size());
  // Position and transparency are percentages: position 50 becomes 0.5, and transparency 25 under
  // k = 0.5 gives an alpha of 0.375.
  for (const auto& s : stops) out.push_back({s.pos / 100, s.color, (1 - s.transparency / 100) * k});
  return out;
}

}  // namespace tavix::word::layout
