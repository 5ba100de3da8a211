// Putting a drawing object at a point of a page: an anchor paragraph near
// the point, the object character moved there, and offsets that make the
// layout show the object's top-left at the point.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "word/engine/detail/objects.h"
#include "word/engine/detail/objects_place.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// How much of the object's box must stay on the page at each edge. An object 100 wide may go as
// far left as x = -88, and no further right than the page width less 12.
constexpr float kPlaceKeepOnPage = 12;
// Caps the page height used for the lower limit of y, so on a page 5000 high the object's top
// stops at 3988.
constexpr float kPlaceMaxPageHeight = 4000;
// Moving the object character can reflow the text and push the anchor to another page, so the
// placement is tried again up to this many times.
constexpr int kPlacePasses = 3;
// Paragraphs with a longer path are nested too deep to take an object here or to give one up.
constexpr std::size_t kPlaceMaxParagraphPath = 3;

// The body has one item list, at index 0. Other stories have two, headers and then footers,
// without a check of which kind the story is, so callers must compare the story of each item.
const std::vector<layout::LayoutBlock>* place_items_of(const layout::LayoutPage& page, StoryRef story, int which) {
  if (story.is_body()) return which == 0 ? &page.items : nullptr;
  if (which == 0) return &page.header_items;
  if (which == 1) return &page.footer_items;
  return nullptr;
}

// The story's paragraph pieces on the page, in item order.
std::vector<const layout::LinesItem*> place_pieces(const layout::LayoutPage& page, StoryRef story) {
  std::vector<const layout::LinesItem*> out;
  for (int which = 0; which < 2; ++which) {
    const auto* items = place_items_of(page, story, which);
    if (!items) continue;
    for (const auto& b : *items) {
      const auto* l = b.as<layout::LinesItem>();
      if (l && l->story == story) out.push_back(l);
    }
  }
  return out;
}

// The last piece in item order whose top is at or above y, with half a unit of slack: for tops
// 100, 200 and 300, y = 199.6 gives the piece at 200. A point above all pieces gives the first
// one, so the result is null only for an empty list.
const layout::LinesItem* place_last_at_or_above(const std::vector<const layout::LinesItem*>& pieces, float y) {
  const layout::LinesItem* best = nullptr;
  for (const auto* l : pieces) {
    if (l->y <= y + 0.5f) best = l;
  }
  return best ? best : (pieces.empty() ? nullptr : pieces.front());
}

}  // namespace

// Picks the text column from x first, then the last piece in it that starts at or above y. Without
// the column step, a point in the left column could land on a piece of the right one, which comes
// later in item order.
std::optional<IndexPath> paragraph_at_page_point(const layout::DocumentLayout& laid, const Document& doc,
                                                 std::uint64_t page_index, StoryRef story, float x, float y) {
  if (page_index >= laid.pages.size()) return std::nullopt;
  const layout::LayoutPage& page = laid.pages[page_index];
  const auto pieces = place_pieces(page, story);
  if (pieces.empty()) return std::nullopt;
  if (story.is_body()) {
    std::vector<float> lefts;
    const auto breaks = doc.section_breaks();
    if (page.section_index < breaks.size()) {
      for (const auto& [offset, width] : breaks[page.section_index].props.column_boxes()) lefts.push_back(page.body.x + offset);
    }
    // column_of keeps the last left edge it finds at or before the point, which is the right
    // column only when the edges ascend.
    std::sort(lefts.begin(), lefts.end());
    if (!lefts.empty()) {
      // With left edges 72 and 320, x = 300 is in column 0 and x = 319.6 in column 1. A point left
      // of them all counts as column 0.
      const auto column_of = [&](float px) {
        std::size_t c = 0;
        for (std::size_t i = 0; i < lefts.size(); ++i) {
          if (lefts[i] <= px + 0.5f) c = i;
        }
        return c;
      };
      const std::size_t want = column_of(x);
      std::vector<const layout::LinesItem*> in_column;
      for (const auto* l : pieces) {
        if (column_of(l->x) == want) in_column.push_back(l);
      }
      // A column without pieces on this page gives null here, and the search goes on over the
      // whole page.
      if (const auto* hit = place_last_at_or_above(in_column, y)) return IndexPath(hit->path);
    }
  }
  return IndexPath(place_last_at_or_above(pieces, y)->path);
}

// The fallback when no paragraph is found at the point: the start of the line nearest in height,
// whatever its x. On a tie the earlier line stays.
std::optional<Pos> line_start_near_height(const layout::DocumentLayout& laid, std::uint64_t page_index, StoryRef story,
                                          float y) {
  if (page_index >= laid.pages.size()) return std::nullopt;
  std::optional<Pos> best;
  float best_distance = INFINITY;
  for (const auto* l : place_pieces(laid.pages[page_index], story)) {
    if (!l->para || l->path.size() > kPlaceMaxParagraphPath) continue;
    const auto& lines = l->para->lines;
    if (l->l0 >= lines.size()) continue;
    // Line tops count from the paragraph's start, but a piece may begin at a later line. If the
    // piece sits at y = 72 and its first line has top 140, a line with top 154 is at 72 + 154 -
    // 140 = 86.
    const float t0 = lines[l->l0].top;
    for (std::uint64_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
      const float top = l->y + lines[i].top - t0, bottom = top + lines[i].height;
      const float d = y < top ? top - y : std::max(y - bottom, 0.0f);
      if (d < best_distance) {
        best_distance = d;
        best = Pos{story, IndexPath(l->path), lines[i].start};
      }
    }
  }
  return best;
}

// Returns where the object character ends up, which may be another paragraph than at the start.
// Without a page the object stays on the one it was found on.
std::expected<Pos, SessionError> Session::place_object_on_page(const Pos& start, std::optional<std::uint64_t> page,
                                                               float x, float y, float w, float h) {
  const auto not_laid_out = [] { return std::unexpected(SessionError::failed("the object isn't laid out")); };
  auto laid = layout();
  auto placed = laid ? laid->find_object(start, state().pointer_page) : std::nullopt;
  if (!placed) return not_laid_out();
  const std::uint64_t start_page = placed->page;
  const std::uint64_t wanted = page.value_or(start_page);
  // std::max alone would let a NaN coordinate through, so NaN is replaced by the bound. A NaN
  // bound, from a NaN size, leaves the value as it is.
  const auto lower = [](float v, float bound) {
    if (std::isnan(bound)) return v;
    return std::isnan(v) ? bound : std::max(v, bound);
  };
  x = lower(x, kPlaceKeepOnPage - w);
  y = lower(y, kPlaceKeepOnPage - h);
  Pos pos = start;
  for (int pass = 0; pass < kPlacePasses; ++pass) {
    bool story_ok = pos.story.is_body();
    if (!story_ok) {
      const auto& parts = std::as_const(state().document.parts);
      auto it = parts.find(pos.story.part);
      story_ok = it != parts.get().end() && (it->second.kind == PartKind::header || it->second.kind == PartKind::footer);
    }
    if (!story_ok || pos.path.size() > kPlaceMaxParagraphPath) {
      return std::unexpected(SessionError::not_available("only objects in the body text, headers and footers can be moved"));
    }
    laid = layout();
    if (wanted >= laid->pages.size()) return std::unexpected(SessionError::bad_params("no page " + std::to_string(wanted)));
    const layout::LayoutPage& pg = laid->pages[wanted];
    // The upper limits need the page's size, so they wait for the layout. They come after the
    // lower ones and win where the two conflict.
    x = std::min(x, pg.width - kPlaceKeepOnPage);
    y = std::min(y, std::min(pg.height, kPlaceMaxPageHeight) - kPlaceKeepOnPage);
    Pos anchor;
    bool point_hit = false;
    // The column is chosen by the object's horizontal middle, the paragraph by its top edge.
    if (auto path = paragraph_at_page_point(*laid, state().document, wanted, pos.story, x + w / 2, y)) {
      anchor = Pos{pos.story, *path, 0};
      point_hit = true;
    } else if (auto line = line_start_near_height(*laid, wanted, pos.story, y)) {
      anchor = *line;
    } else {
      return std::unexpected(SessionError::bad_params("no text on that page to anchor to"));
    }
    // An object already in the paragraph under the point keeps its character where it is, and only
    // its offsets change. An anchor from the line fallback goes through the move even within the
    // same paragraph.
    if (!(point_hit && anchor.story == pos.story && anchor.path == pos.path)) {
      auto para = state().document.paragraph_at_or_err(pos);
      if (!para) return std::unexpected(SessionError::from_edit(para.error()));
      const InlineObject* found =
          pos.off <= (*para)->text.size() ? (*para)->object_at(static_cast<std::size_t>(pos.off)) : nullptr;
      if (!found) return std::unexpected(SessionError::failed("object vanished"));
      // Copied before the delete, because found points into the paragraph that is about to be
      // edited.
      InlineObject obj = *found;
      Pos end = pos;
      end.off += kObjectMarkerBytes;
      if (auto cut = state().document.delete_range(pos, end); !cut) return std::unexpected(SessionError::from_edit(cut.error()));
      // Removing the marker shifts later text of the same paragraph back, so an anchor behind it
      // must shift by the same number of bytes.
      if (anchor.story == pos.story && anchor.path == pos.path && anchor.off > pos.off) {
        anchor.off = anchor.off >= kObjectMarkerBytes ? anchor.off - kObjectMarkerBytes : 0;
      }
      anchor = state().document.clamp_position(anchor);
      if (auto put = state().document.insert_object(anchor, std::move(obj), CharProps{}); !put) {
        return std::unexpected(SessionError::from_edit(put.error()));
      }
      pos = anchor;
    }
    // The offsets are set to zero first, so that the next layout shows where the reference point
    // itself lies. Alignments are cleared so that the offsets decide the position, and an inline
    // object becomes a floating one with square wrap.
    if (auto set = edit_object_at(pos, [&](InlineObject& obj) {
          Float* f = obj.float_anchor();
          if (!f) return;
          if (f->wrap == WrapKind::Inline) f->wrap = WrapKind::Square;
          f->h_align.reset();
          f->v_align.reset();
          f->x = 0;
          f->y = 0;
          f->h_rel = point_hit ? RelativeFrom::Column : RelativeFrom::Page;
          f->v_rel = point_hit ? RelativeFrom::Paragraph : RelativeFrom::Page;
        });
        !set) {
      return std::unexpected(set.error());
    }
    std::pair<float, float> reference{0, 0};
    // Offsets from the page start at its corner, so the reference stays 0,0 there. A column and
    // paragraph reference has to be measured from a fresh layout.
    if (point_hit) {
      ++state().change_counter;
      laid = layout();
      auto again = laid ? laid->find_object(pos, wanted) : std::nullopt;
      if (!again) return not_laid_out();
      reference = again->item.origin;
    }
    if (auto set = edit_object_at(pos, [&](InlineObject& obj) {
          Float* f = obj.float_anchor();
          if (!f) return;
          // With the reference at x = 72, a target of x = 300 is stored as offset 228.
          f->x = std::clamp(x - reference.first, -kObjectMaxOffset, kObjectMaxOffset);
          f->y = std::clamp(y - reference.second, -kObjectMaxOffset, kObjectMaxOffset);
        });
        !set) {
      return std::unexpected(set.error());
    }
    ++state().change_counter;
    state().modified = true;
    laid = layout();
    auto now = laid ? laid->find_object(pos, wanted) : std::nullopt;
    // A move within the starting page is never retried. Otherwise another pass runs until the
    // object shows up on the wanted page or the passes run out, and the last position is returned
    // either way.
    if ((now && now->page == wanted) || wanted == start_page) break;
  }
  return pos;
}

}  // namespace tavix::word
