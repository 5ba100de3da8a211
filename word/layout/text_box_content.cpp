/*
 * Lays out the text of text boxes, alone or linked in a chain, and measures the height a
 * self-fitting box needs. Text is first laid out unturned from the origin, at a line length taken
 * from the box less its insets; it is then cut to the flow extent, and last shifted for its anchor
 * and turned into place. A chain's text is laid out for all its boxes on the first request and
 * kept in the state, from which later boxes take their pieces. A guard in the same state bounds
 * nesting and repeated work.
 */
#include "word/layout/detail/text_box_content.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <unordered_set>

namespace tavix::word::layout {

// Bottoms that are not finite are skipped, and a list without a finite one gives 0, so callers can
// add insets to the result directly.
float items_content_bottom(const std::vector<LayoutBlock>& items) {
  std::optional<float> bottom;
  for (const auto& item : items) {
    const float b = block_vertical_extent(item).second;
    if (std::isfinite(b) && (!bottom || b > *bottom)) bottom = b;
  }
  return bottom.value_or(0.0f);
}

namespace detail {

namespace {

constexpr std::size_t MAX_NESTED_BOXES = 4;
constexpr std::uint32_t MAX_BOX_ENTRIES = 64;
constexpr float STACKED_SPACING = 12;
constexpr float MIN_LINE_LENGTH = 12;

// An unknown id gives a shared default body, so callers need no null check. Otherwise the
// reference points into doc.parts and lasts only as long as that entry.
const TextBody& body_of(const Document& doc, std::uint32_t part) {
  static const TextBody none;
  const auto it = doc.parts.find(part);
  return it == doc.parts.end() ? none : it->second.body;
}

const BlockList& blocks_of(const Document& doc, std::uint32_t part) {
  static const BlockList none;
  const auto it = doc.parts.find(part);
  return it == doc.parts.end() ? none : it->second.blocks;
}

// Code 1 is turned text that flows from the right edge leftwards, 2 flows from the left edge
// rightwards, and 3 is stacked; other codes are handled as upright.
std::uint8_t vert_code(const TextBody& body) { return std::uint8_t(body.vert); }

// (flow extent, line length) of a box of size (w, h) with a body's insets.
std::pair<float, float> frame_of(const TextBody& body, float w, float h) {
  const auto in = body.inset_points();
  const float iw = finite_or(w) - in[0] - in[2];
  const float ih = finite_or(h) - in[1] - in[3];
  const std::uint8_t v = vert_code(body);
  // Turned lines run along the box's height, so the two swap. A 60 by 150 box with insets 7.2,
  // 3.6, 7.2, 3.6 (left, top, right, bottom) has 45.6 by 142.8 inside: turned text gets extent
  // 45.6 and length 142.8, upright text the reverse.
  return v == 1 || v == 2 ? std::pair{iw, ih} : std::pair{ih, iw};
}

// NaN is tested first because std::max would hand a NaN first argument back.
float line_length_at_least_12(float l) { return std::isnan(l) ? MIN_LINE_LENGTH : std::max(l, MIN_LINE_LENGTH); }

// The items of a whole-text layout from the line that holds byte `offset`
// of the paragraph at `path` on, moved up to the top; none when no
// fragment of that paragraph is there.
std::optional<std::vector<LayoutBlock>> piece_from(const std::vector<LayoutBlock>& whole, const IndexPath& path,
                                                   std::uint64_t offset) {
  const LinesItem* at = nullptr;
  for (const auto& b : whole)
    if (const auto* l = b.as<LinesItem>(); l && l->path == path) {
      at = l;
      break;
    }
  if (!at || !at->para || at->l0 >= at->l1 || at->l1 > at->para->lines.size()) return std::nullopt;
  const auto& lines = at->para->lines;
  // The last line is the fallback when every line stops at or before the offset.
  std::uint64_t k = at->l1 - 1;
  for (std::uint64_t i = at->l0; i < at->l1; ++i)
    if (lines[i].stop > offset) {
      k = i;
      break;
    }
  // Line tops count within the paragraph, so the top of the fragment's first line is taken off.
  // With the fragment at y 20, its first line's top at 10 and the wanted line's at 40, s is 50.
  const float s = at->y + lines[k].top - lines[at->l0].top;
  // The slack of 0.5 keeps rounding from dropping items that start right at the cut.
  const float from = s - 0.5f;
  std::vector<LayoutBlock> out;
  for (const auto& b : whole) {
    // Works on a copy, since other boxes of the chain may take their pieces from the same whole
    // layout.
    LayoutBlock item = b;
    bool keep = false;
    if (auto* l = item.as<LinesItem>()) {
      if (l->turn == 1 || l->turn == 2) {
        float y = l->y;
        // Lines with turn 2 run upwards from y, so the top is y less the longest line's end.
        // Turned fragments are kept or dropped whole, not split.
        if (l->turn == 2 && l->para)
          for (std::uint64_t i = l->l0; i < l->l1 && i < l->para->lines.size(); ++i)
            y = std::min(y, l->y - line_end_x(l->para->lines[i]));
        keep = y >= from;
      } else if (l->para && l->l0 < l->l1 && l->l1 <= l->para->lines.size()) {
        const auto& ls = l->para->lines;
        const float t0 = ls[l->l0].top;
        // Trims the fragment to its first line at or below the cut. y must move along with l0,
        // because it is the top of whichever line l0 names.
        for (std::uint64_t i = l->l0; i < l->l1; ++i) {
          const float y = l->y + ls[i].top - t0;
          if (y >= from) {
            l->y = y;
            l->l0 = i;
            keep = true;
            break;
          }
        }
      }
    } else if (auto* f = item.as<FillItem>()) {
      // A fill across the cut keeps its lower part: one from 30 to 80 with the cut at 49.5 becomes
      // 49.5 to 80.
      const float bottom = f->rect.y + f->rect.height;
      const float top = std::max(f->rect.y, from);
      if (bottom > top) {
        f->rect = make_rect(f->rect.x, top, f->rect.width, bottom - top);
        keep = true;
      }
    } else if (auto* r = item.as<RuleItem>()) {
      // A rule is kept whole if either end reaches the cut, so a vertical one may start above 0
      // after the move.
      keep = std::max(r->y0, r->y1) >= from;
    } else {
      keep = block_vertical_extent(item).first >= from;
    }
    if (!keep) continue;
    translate_block(item, 0, -s);
    out.push_back(std::move(item));
  }
  return out;
}

// Where the next box takes up the text. path and offset matter only in state At. The offset is a
// place in the text and not a line number, so it still holds in a layout with another line length,
// where lines break elsewhere.
struct Continuation {
  enum State { AtStart, At, Finished } state = AtStart;
  IndexPath path;
  std::uint64_t offset = 0;
};

// Where the text goes on after a piece shown in a flow extent `extent`:
// the first line, by top, that reaches past it (the piece's first line
// never counts).
Continuation continuation_after(const std::vector<LayoutBlock>& piece, float extent) {
  Continuation next;
  next.state = Continuation::Finished;
  bool first = true;
  std::optional<float> best;
  for (const auto& b : piece) {
    const auto* l = b.as<LinesItem>();
    if (!l || l->turn == 1 || l->turn == 2 || !l->para || l->l0 >= l->l1 || l->l1 > l->para->lines.size()) continue;
    const auto& ls = l->para->lines;
    const float t0 = ls[l->l0].top;
    for (std::uint64_t i = l->l0; i < l->l1; ++i) {
      const float top = l->y + ls[i].top - t0;
      // Skipping the first line moves the text on even when the box is too low for one line;
      // otherwise the next box would be given the same line again.
      if (first) {
        first = false;
        continue;
      }
      // With extent 50, a line at 40 with height 14 ends at 54, past 50.5, and starts the next
      // box; one that ends at 50.4 still fits.
      if (top + ls[i].height > extent + 0.5f) {
        // Several fragments can each have a line past the extent; the topmost wins, and the
        // earlier item on equal tops.
        if (!best || top < *best) {
          best = top;
          next = {Continuation::At, l->path, ls[i].start};
        }
        break;
      }
    }
  }
  return next;
}

// offset shifts along the flow: down for upright text, right for code 2, left for code 1. For code
// 1, a box at x 100, 60 wide with right inset 7.2, has its origin at x 152.8 when offset is 0.
void place_in_frame(std::vector<LayoutBlock>& items, std::uint8_t vert, const Rect& box, const TextBody& body,
                    float offset) {
  const auto in = body.inset_points();
  const auto [l, t, r, b] = in;
  float ox = box.x + l, oy = box.y + t + offset;
  std::uint8_t mode = 0;
  if (vert == 2) {
    ox = box.x + l + offset;
    oy = box.y + box.height - b;
    mode = 2;
  } else if (vert == 1) {
    ox = box.x + box.width - r - offset;
    oy = box.y + t;
    mode = 1;
  }
  for (auto& item : items) turn_block(item, mode, ox, oy);
}

// Returns one list per box, in chain order. Boxes after the end of the text stay empty, as do all
// of them when the guard refuses the chain's first box.
std::vector<std::vector<LayoutBlock>> layout_chain(Context& ctx, TextBoxState& state,
                                                   const std::vector<std::uint32_t>& chain, std::uint64_t depth) {
  std::vector<std::vector<LayoutBlock>> out(chain.size());
  if (chain.empty() || !state.guard.push(chain.front())) return out;
  const std::unordered_set<std::uint32_t> ids(chain.begin(), chain.end());
  const auto sizes = ctx.doc.text_box_sizes(ids);
  // Each whole layout starts from these list counters, so laying the text out again at another
  // length does not count its list items twice. The chain leaves behind the counters of its first
  // layout.
  const ListCounters snapshot = ctx.counters;
  std::optional<ListCounters> after_first;
  std::map<std::pair<std::uint32_t, std::uint8_t>, std::vector<LayoutBlock>> whole_texts;  // (length bits, vert)
  const BlockList& text = blocks_of(ctx.doc, chain.front());
  Continuation cont;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (cont.state == Continuation::Finished) continue;
    const TextBody& body = body_of(ctx.doc, chain[i]);
    const auto size = sizes.contains(chain[i]) ? sizes.at(chain[i]) : std::pair<float, float>{0, 0};
    auto [extent, length] = frame_of(body, size.first, size.second);
    length = line_length_at_least_12(length);
    // Boxes with the same length and direction share one layout: lengths 135.6, 135.6 and 185.6 in
    // one direction need two.
    const std::pair key{std::bit_cast<std::uint32_t>(length), vert_code(body)};
    auto it = whole_texts.find(key);
    if (it == whole_texts.end()) {
      ctx.counters = snapshot;
      it = whole_texts.emplace(key, layout_text_box_blocks(ctx, chain.front(), text, vert_code(body), depth, length)).first;
      if (!after_first) after_first = ctx.counters;
    }
    std::vector<LayoutBlock> piece;
    if (cont.state == Continuation::AtStart) {
      piece = it->second;
    } else if (auto p = piece_from(it->second, cont.path, cont.offset)) {
      piece = std::move(*p);
    } else {
      cont.state = Continuation::Finished;
      continue;
    }
    // Must come before the clip, which removes the very lines this looks for.
    cont = continuation_after(piece, extent);
    out[i] = clip_blocks_at(std::move(piece), extent);
  }
  if (after_first) ctx.counters = *after_first;
  state.guard.pop();
  return out;
}

}  // namespace

// Each true must be matched by one pop, a false by none. Refusing a part already on the stack
// stops a box that contains itself from recursing without end.
bool TextBoxLayoutGuard::push(std::uint32_t part) {
  if (std::find(stack.begin(), stack.end(), part) != stack.end() || stack.size() >= MAX_NESTED_BOXES) return false;
  // pop does not lower entries, so the limit covers all boxes entered under one outermost box,
  // itself included, and not just those open at once.
  if (stack.empty()) entries = 0;
  if (entries >= MAX_BOX_ENTRIES) return false;
  ++entries;
  stack.push_back(part);
  return true;
}

void TextBoxLayoutGuard::pop() {
  if (!stack.empty()) stack.pop_back();
}

std::vector<LayoutBlock> layout_text_box_blocks(Context& ctx, std::uint32_t part, const BlockList& blocks,
                                                std::uint8_t vert, std::uint64_t depth, float line_length) {
  const StoryRef story = StoryRef::of_part(part);
  const auto keep = [&](PlacedBlocks pb) {
    // When the context has no list to collect them, the page objects are dropped.
    if (ctx.box_page_objects)
      for (auto& o : pb.page_objects) ctx.box_page_objects->push_back(std::move(o));
    return std::move(pb.blocks);
  };
  if (vert != 3) return keep(place_blocks(ctx, story, blocks, {}, line_length, false, depth + 1));
  BlockList stacked;
  for (const auto& handle : blocks) {
    const Paragraph* p = handle->para();
    if (!p) {
      stacked.push_back(handle);
      continue;
    }
    Paragraph copy = *p;
    for (auto& run : copy.runs) run.props.mut().spacing = STACKED_SPACING;
    // The copy's runs differ from the original's, so it must not carry the same rev.
    copy.rev = next_paragraph_rev();
    stacked.push_back(Block::shared(std::move(copy)));
  }
  return keep(place_blocks(ctx, story, stacked, {}, MIN_LINE_LENGTH, false, depth + 1));
}

std::vector<LayoutBlock> layout_text_box_content(Context& ctx, TextBoxState& state, std::uint32_t part, Rect box,
                                                 std::uint64_t depth) {
  const TextBody& body = body_of(ctx.doc, part);
  const auto [extent, length] = frame_of(body, box.width, box.height);
  const std::uint8_t vert = vert_code(body);
  // The chain index is built once and chain layouts are kept beside it, so changed links or chain
  // text need a fresh state.
  state.chains.ensure_built(ctx.doc);
  std::vector<LayoutBlock> items;
  std::optional<float> content;
  if (const auto pos = state.chains.positions.find(part); pos != state.chains.positions.end()) {
    const auto [k, j] = pos->second;
    auto it = state.chain_layouts.find(k);
    if (it == state.chain_layouts.end()) {
      // A chain's text is laid out once for all its boxes: objects of its
      // cells stay with their cells.
      std::vector<CellPageObject>* const saved = ctx.box_page_objects;
      ctx.box_page_objects = nullptr;
      it = state.chain_layouts.emplace(k, layout_chain(ctx, state, state.chains.chains[k], depth)).first;
      ctx.box_page_objects = saved;
    }
    if (j < it->second.size()) items = it->second[j];
  } else {
    if (!state.guard.push(part)) return {};
    items = layout_text_box_blocks(ctx, part, blocks_of(ctx.doc, part), vert, depth, line_length_at_least_12(length));
    state.guard.pop();
    // Measured before the cut: text taller than its box stays top aligned.
    content = items_content_bottom(items);
    if (!body.auto_fit) items = clip_blocks_at(std::move(items), extent);
  }
  // A chain's piece is stored already cut, so it is measured as shown.
  if (!content) content = items_content_bottom(items);
  // With extent 52.8 and content 14, centring shifts by 19.4 and bottom anchoring by 38.8. Content
  // taller than the extent would give a negative shift, which the floor of 0 prevents.
  float offset = 0;
  if (body.anchor == TextAnchor::center)
    offset = std::max((extent - *content) * 0.5f, 0.0f);
  else if (body.anchor == TextAnchor::bottom)
    offset = std::max(extent - *content, 0.0f);
  place_in_frame(items, vert, box, body, offset);
  return items;
}

// The height counts only when the first value is true. Boxes that are fixed, turned, linked,
// unknown or refused by the guard give false.
std::pair<bool, float> fit_text_box_height(Context& ctx, TextBoxState& state, std::uint32_t part, float width) {
  const auto it = ctx.doc.parts.find(part);
  if (it == ctx.doc.parts.end()) return {false, 0};
  const TextBody& body = it->second.body;
  const std::uint8_t vert = vert_code(body);
  if (!body.auto_fit || vert == 1 || vert == 2 || body.next) return {false, 0};
  state.chains.ensure_built(ctx.doc);
  // The last box of a chain has no next, so the test above does not catch it.
  if (state.chains.positions.contains(part)) return {false, 0};
  if (!state.guard.push(part)) return {false, 0};
  const auto in = body.inset_points();
  float length = finite_or(width) - in[0] - in[2];
  length = std::isnan(length) ? MIN_LINE_LENGTH : std::max(length, MIN_LINE_LENGTH);
  // Measuring restores the list counters, so a later layout of the same text gets the same
  // numbers.
  const ListCounters saved = ctx.counters;
  const auto items = layout_text_box_blocks(ctx, part, it->second.blocks, vert, 0, length);
  ctx.counters = saved;
  state.guard.pop();
  // Without any blocks the content bottom is 0 and the height is just the top and bottom insets.
  const float height = items_content_bottom(items) + in[1] + in[3];
  return {std::isfinite(height), height};
}

// A part in no chain, even an unknown id, is its own head.
std::uint32_t text_box_chain_head(const Document& doc, TextBoxState& state, std::uint32_t part) {
  state.chains.ensure_built(doc);
  const auto pos = state.chains.positions.find(part);
  if (pos == state.chains.positions.end()) return part;
  const auto k = pos->second.first;
  if (k >= state.chains.chains.size() || state.chains.chains[k].empty()) return part;
  return state.chains.chains[k].front();
}

}  // namespace detail
}  // namespace tavix::word::layout
