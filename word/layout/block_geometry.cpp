// Moving, turning, clipping and measuring laid-out blocks, and the blocks of
// one paragraph fragment.
#include "word/layout/pages.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {
namespace {

// Turns a point by a quarter about an anchor, with y growing downwards. Mode 1 turns clockwise:
// with ax 600 and ay 0, the point (100, 50) goes to (550, 100). Every other value turns the other
// way: with ax 0 and ay 800 the same point goes to (50, 700).
std::pair<float, float> map_point(std::uint8_t mode, float ax, float ay, float x, float y) {
  if (mode == 1) return {ax - y, ay + x};
  return {ax + y, ay - x};
}

// A quarter turn swaps width and height and makes a different corner the top left one. For mode 1
// that is the old bottom left corner, hence the extra r.height; for the other turn it is the old
// top right corner, hence r.width.
void turn_rect(Rect& r, std::uint8_t mode, float ax, float ay) {
  if (mode == 1) r = make_rect(ax - r.y - r.height, ay + r.x, r.height, r.width);
  else r = make_rect(ax + r.y, ay - r.x - r.width, r.height, r.width);
}

// The box a turned fragment covers, or none.
std::optional<Rect> turned_box(const LinesItem& l) {
  if (l.turn != 1 && l.turn != 2) return std::nullopt;
  if (!l.para) return std::nullopt;
  const auto& lines = l.para->lines;
  // l1 is one past the last line. The test for l1 below 1 has to come before l1 - 1, which would
  // wrap around on an unsigned zero.
  if (l.l0 >= lines.size() || l.l1 < 1 || l.l1 - 1 >= lines.size() || l.l1 <= l.l0) return std::nullopt;
  // H is the depth of the stacked lines and W the farthest line end. Once turned, H runs across
  // the page and W along it, so they become the box's width and height.
  float H = lines[l.l1 - 1].top + lines[l.l1 - 1].height - lines[l.l0].top;
  float W = 0;
  for (std::uint64_t i = l.l0; i < l.l1; ++i) W = std::max(W, line_end_x(lines[i]));
  H = std::max(finite_or(H), 0.0f);
  W = std::max(finite_or(W), 0.0f);
  // In turn 1 the lines stack leftwards from x and the text runs down from y; in turn 2 they stack
  // rightwards and the text runs up. With x 500, y 100, H 40 and W 200, turn 1 covers x 460 to 500
  // and y 100 to 300, and turn 2 covers x 500 to 540 and y -100 to 100.
  if (l.turn == 1) return Rect{finite_or(l.x - H), finite_or(l.y), H, W};
  return Rect{finite_or(l.x), finite_or(l.y - W), H, W};
}

}  // namespace

// Negative sizes collapse to zero, so code that subtracts its way to a width or height can pass
// the result on without a check of its own.
Rect make_rect(float x, float y, float width, float height) {
  return {finite_or(x), finite_or(y), std::max(finite_or(width), 0.0f), std::max(finite_or(height), 0.0f)};
}

std::optional<Rect> vertical_lines_bounds(const LinesItem& item) { return turned_box(item); }

void translate_block(LayoutBlock& block, float dx, float dy) {
  std::visit(
      [&](auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, LinesItem>) {
          b.x += dx;
          b.y += dy;
        } else if constexpr (std::is_same_v<T, RuleItem>) {
          b.x0 += dx;
          b.x1 += dx;
          b.y0 += dy;
          b.y1 += dy;
        } else {
          b.rect.x += dx;
          b.rect.y += dy;
          if constexpr (std::is_same_v<T, ObjectItem>) {
            // The origin is stored in page coordinates beside the rect, so both must move by the
            // same amount or the object's content parts from its box.
            b.origin.first += dx;
            b.origin.second += dy;
          }
          // The items inside a clip are in the same coordinates as the clip rect, not relative to
          // it, so they have to move as well. Nested clips are handled by the recursion.
          if constexpr (std::is_same_v<T, ClipItem>)
            for (auto& i : b.items) translate_block(i, dx, dy);
        }
      },
      block.v);
}

// Modes 1 and 2 turn the block about the anchor. With any other mode ax and ay are a plain offset,
// so a caller can use one call for upright and turned content.
void turn_block(LayoutBlock& block, std::uint8_t mode, float ax, float ay) {
  if (mode != 1 && mode != 2) {
    translate_block(block, ax, ay);
    return;
  }
  std::visit(
      [&](auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, LinesItem>) {
          // map_point takes its arguments by value and returns a new pair, so both old coordinates
          // are read before either is overwritten.
          std::tie(b.x, b.y) = map_point(mode, ax, ay, b.x, b.y);
          // The lines themselves are not changed; the flag makes turned_box read x and y as the
          // corner from which the turned lines grow. A fragment that already has a turn keeps it.
          if (b.turn == 0) b.turn = mode;
        } else if constexpr (std::is_same_v<T, RuleItem>) {
          std::tie(b.x0, b.y0) = map_point(mode, ax, ay, b.x0, b.y0);
          std::tie(b.x1, b.y1) = map_point(mode, ax, ay, b.x1, b.y1);
        } else {
          turn_rect(b.rect, mode, ax, ay);
          if constexpr (std::is_same_v<T, ObjectItem>) b.origin = map_point(mode, ax, ay, b.origin.first, b.origin.second);
          if constexpr (std::is_same_v<T, ClipItem>)
            for (auto& i : b.items) turn_block(i, mode, ax, ay);
        }
      },
      block.v);
}

// Keeps what lies above limit, in the given order. Upright lines are cut between lines, fills and
// rules are shortened, and the remaining kinds are kept or dropped whole.
std::vector<LayoutBlock> clip_blocks_at(std::vector<LayoutBlock> blocks, float limit) {
  // Half a unit of slack keeps a line whose bottom passes the limit only by rounding.
  const float cut = limit + 0.5f;
  std::vector<LayoutBlock> out;
  out.reserve(blocks.size());
  // Set once an upright fragment has been kept. Until then a fragment keeps its first line even if
  // that line passes the cut, so text too tall for the space still shows one line.
  bool fragment_kept = false;
  for (auto& block : blocks) {
    if (auto* l = block.as<LinesItem>()) {
      if (auto box = turned_box(*l)) {
        const float top = l->turn == 2 ? finite_or(l->y - box->width) : finite_or(l->y);
        if (cut > top) out.push_back(std::move(block));
        continue;
      }
      if (!l->para || l->l0 >= l->para->lines.size()) continue;
      const auto& lines = l->para->lines;
      const std::uint64_t end = std::min<std::uint64_t>(l->l1, lines.size());
      const float t0 = lines[l->l0].top;
      // Line tops count from the start of the paragraph, so the first line's top is taken off to
      // get a position on the page.
      auto bottom = [&](std::uint64_t i) { return l->y + (lines[i].top - t0) + lines[i].height; };
      if (fragment_kept && bottom(l->l0) > cut) continue;
      std::uint64_t keep = l->l0 + 1;
      while (keep < end && bottom(keep) <= cut) ++keep;
      // For an empty range, where l1 is not beyond l0, this brings keep back to l0 or less and the
      // block is dropped below.
      if (keep > end) keep = end;
      if (keep > l->l0) {
        l->l1 = keep;
        fragment_kept = true;
        out.push_back(std::move(block));
      }
    } else if (auto* f = block.as<FillItem>()) {
      if (cut > f->rect.y) {
        f->rect = make_rect(f->rect.x, f->rect.y, f->rect.width, std::min(f->rect.height, cut - f->rect.y));
        out.push_back(std::move(block));
      }
    } else if (auto* r = block.as<RuleItem>()) {
      // A level rule at or below the cut fails this test and goes. An upright rule from 140 to 200
      // with a cut of 150.5 passes and is shortened to end at 150.5.
      if (cut > std::min(r->y0, r->y1)) {
        r->y0 = std::min(r->y0, cut);
        r->y1 = std::min(r->y1, cut);
        out.push_back(std::move(block));
      }
    } else {
      const auto [top, bottom] = block_vertical_extent(block);
      (void)bottom;
      if (cut > top) out.push_back(std::move(block));
    }
  }
  return out;
}

// Returns top and bottom in page coordinates. A fragment without a usable line range gives an
// extent of no height at its y, so callers need no separate case for it.
std::pair<float, float> block_vertical_extent(const LayoutBlock& block) {
  return std::visit(
      [&](const auto& b) -> std::pair<float, float> {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, LinesItem>) {
          if (auto box = turned_box(b)) return {box->y, box->y + box->height};
          if (!b.para || b.l0 >= b.para->lines.size() || b.l1 == 0 || b.l1 > b.para->lines.size() || b.l1 <= b.l0)
            return {b.y, b.y};
          const auto& lines = b.para->lines;
          return {b.y, b.y + lines[b.l1 - 1].top + lines[b.l1 - 1].height - lines[b.l0].top};
        } else if constexpr (std::is_same_v<T, RuleItem>) {
          return {std::min(b.y0, b.y1), std::max(b.y0, b.y1)};
        } else {
          return {b.rect.y, b.rect.y + b.rect.height};
        }
      },
      block.v);
}

namespace {

// A border of zero width still counts here, so its space moves the border box outwards although
// border_drawn then refuses to draw it.
bool border_shown(const std::optional<Border>& b) { return b && b->style != BorderStyle::None; }

// A paragraph border draws when it has a style and a width; a border in
// automatic colour draws in the automatic (black) colour.
bool border_drawn(const std::optional<Border>& b) { return border_shown(b) && b->width > 0; }

// The left and right edges of a paragraph's text at x in an area `width` wide.
std::pair<float, float> text_edges(const ResolvedPara& rp, float x, float width) {
  // A hanging first line moves the edge out to where that line starts: indents of 36 and -18 give
  // 18. A positive first line indent of 18 leaves the edge at 36.
  float left_inset = std::min(rp.indent_left, rp.indent_left + rp.indent_first);
  float right_inset = rp.indent_right;
  // In a right-to-left paragraph the indents belong to the opposite sides, so the leading indent
  // is measured from the right.
  if (rp.bidi) std::swap(left_inset, right_inset);
  return {x + left_inset, x + width - right_inset};
}

// The edges of a paragraph's border box: the text edges moved out by the
// side borders' spaces.
std::pair<float, float> border_edges(const ResolvedPara& rp, const Borders& b, float x, float width) {
  auto [left, right] = text_edges(rp, x, width);
  if (border_shown(b.left)) left -= b.left->space;
  if (border_shown(b.right)) right += b.right->space;
  return {left, right};
}

// Checks nothing itself: the caller must make sure that first is below end and that end is within
// the lines.
float fragment_height(const ParaLayout& para, std::uint64_t first, std::uint64_t end) {
  const auto& lines = para.lines;
  return lines[end - 1].top + lines[end - 1].height - lines[first].top;
}

}  // namespace

// Appends the shading fill, the lines and then the border rules. join_fragment_borders relies on
// the rules coming directly after the lines, so nothing may be put between them.
void place_fragment(std::vector<LayoutBlock>& out, StoryRef story, const IndexPath& path, const SharedParaLayout& para,
                    float x, float y, float width, std::uint64_t first, std::uint64_t end) {
  if (!para) return;
  const auto& lines = para->lines;
  if (end == 0 || end - 1 >= lines.size() || first >= lines.size() || first >= end) return;
  const float h = fragment_height(*para, first, end);
  const auto& rp = para->rp;
  if (rp.shading) {
    const auto [left, right] = text_edges(rp, x, width);
    float extra = 0;
    // With borders, the shading reaches out by the left border's space, or by 4 if no left border
    // is shown, and by the same amount on the right. Without borders it stops at the text edges.
    if (rp.borders) extra = border_shown(rp.borders->left) ? rp.borders->left->space : 4;
    out.push_back(FillItem{make_rect(left - extra, y, (right - left) + 2 * extra, h), *rp.shading});
  }
  out.push_back(LinesItem{story, path, para, first, end, x, y, 0});
  if (!rp.borders) return;
  const Borders& b = *rp.borders;
  const auto [left, right] = border_edges(rp, b, x, width);
  const float top_y = y - (border_shown(b.top) ? b.top->space : 0);
  const float bottom_y = y + h + (border_shown(b.bottom) ? b.bottom->space : 0);
  // The top rule belongs only to the fragment with the paragraph's first line and the bottom rule
  // only to the one with its last. Side rules are drawn for each fragment, so a split paragraph
  // stays open at the split.
  if (border_drawn(b.top) && first == 0) out.push_back(RuleItem{left, top_y, right, top_y, *b.top});
  if (border_drawn(b.bottom) && end >= lines.size()) out.push_back(RuleItem{left, bottom_y, right, bottom_y, *b.bottom});
  if (border_drawn(b.left)) out.push_back(RuleItem{left, top_y, left, bottom_y, *b.left});
  if (border_drawn(b.right)) out.push_back(RuleItem{right, top_y, right, bottom_y, *b.right});
}

// Decides whether two paragraphs can share one box. The indents and direction must match as well
// as the borders, because border_edges works out the sides from them.
bool same_border_box(const ResolvedPara& a, const ResolvedPara& b) {
  return !a.frame && !b.frame && a.borders && b.borders && *a.borders == *b.borders && a.borders->any_visible() &&
         a.indent_left == b.indent_left && a.indent_right == b.indent_right && a.indent_first == b.indent_first &&
         a.bidi == b.bidi;
}

// Changes the blocks place_fragment made for one paragraph so that its box runs on into its
// neighbours'. above_bottom is the y where the paragraph above ends; without it the top rule can
// still go, but no side is lengthened and no between rule is added.
void join_fragment_borders(std::vector<LayoutBlock>& fragment, float width, bool with_above, bool with_below,
                           std::optional<float> above_bottom) {
  std::size_t at = 0;
  while (at < fragment.size() && !fragment[at].as<LinesItem>()) ++at;
  if (at == fragment.size()) return;
  // A copy, because the erase and insert below shift the vector's elements and a pointer into it
  // would no longer point at this block.
  const LinesItem l = *fragment[at].as<LinesItem>();
  if (!l.para || l.turn != 0 || !l.para->rp.borders || l.l0 >= l.l1 || l.l1 > l.para->lines.size()) return;
  const Borders& borders = *l.para->rp.borders;
  // Only a fragment holding the paragraph's first line can join upwards, and only one holding its
  // last line can join downwards.
  with_above = with_above && l.l0 == 0;
  with_below = with_below && l.l1 == l.para->lines.size();
  const float top = l.y, bottom = l.y + fragment_height(*l.para, l.l0, l.l1);
  // A bottom that is not finite or lies below this fragment's top cannot be joined to, so it is
  // treated as not given.
  if (above_bottom && !(std::isfinite(*above_bottom) && *above_bottom <= top + 0.01f)) above_bottom.reset();
  // The rules of the fragment follow its lines block.
  std::size_t end = at + 1;
  while (end < fragment.size() && fragment[end].as<RuleItem>()) ++end;
  for (std::size_t k = at + 1; k < end;) {
    auto* r = fragment[k].as<RuleItem>();
    const bool across = r->y0 == r->y1;
    // place_fragment puts the top rule at or above the text's top and the bottom rule at or below
    // its bottom, so the position tells them apart. After an erase the next rule has moved to k,
    // so k stays as it is.
    if (across && ((with_above && r->y0 <= top + 0.01f) || (with_below && r->y0 >= bottom - 0.01f))) {
      fragment.erase(fragment.begin() + std::ptrdiff_t(k));
      --end;
      continue;
    }
    // Lengthens the sides over the gap between the paragraphs: with the paragraph above ending at
    // 190 and a side starting at 196, the side now starts at 190.
    if (!across && with_above && above_bottom) r->y0 = std::min(r->y0, *above_bottom);
    ++k;
  }
  if (with_above && above_bottom && border_drawn(borders.between)) {
    const auto [left, right] = border_edges(l.para->rp, borders, l.x, width);
    // The between rule sits its own space above the text, but not higher than the end of the
    // paragraph above: with top 200, space 4 and above_bottom 198 it is drawn at 198.
    const float y = std::max(top - borders.between->space, *above_bottom);
    fragment.insert(fragment.begin() + std::ptrdiff_t(at + 1), RuleItem{left, y, right, y, *borders.between});
  }
}

// Takes a proposed split of n lines at end and returns the split to use. A result equal to start
// means that no line is placed here.
std::uint64_t widow_orphan_end(std::uint64_t start, std::uint64_t end, std::uint64_t n, bool widow_control,
                               bool at_top) {
  if (!widow_control || n < 2 || end >= n || end < start) return end;
  const std::uint64_t placed = end - start, left = n - end;
  // A lone first line is not left behind: the whole paragraph moves on. At the top of the area it
  // stays, as moving would gain no room.
  if (start == 0 && placed == 1) return at_top ? end : 0;
  if (left == 1) {
    // Gives one line back so that two go on together: with start 0, end 4 and n 5 the result is 3.
    if (placed > 2) return end - 1;
    // With three lines split two and one, giving one back would strand the first line, so all
    // three move unless they are already at the top. The next case has earlier lines behind it and
    // can give one back.
    if (start == 0 && placed == 2) return at_top ? end : 0;
    if (start > 0 && placed == 2) return end - 1;
  }
  return end;
}

}  // namespace tavix::word::layout

namespace tavix::word::layout {
namespace {

// The box of a fragment as it lies, upright or turned; none for a line
// range that is not valid.
std::optional<Rect> fragment_box(const LinesItem& l) {
  if (l.turn == 1 || l.turn == 2) return turned_box(l);
  if (!l.para) return std::nullopt;
  const auto& lines = l.para->lines;
  if (l.l0 >= l.l1 || l.l1 > lines.size()) return std::nullopt;
  float W = 0;
  for (std::uint64_t i = l.l0; i < l.l1; ++i) W = std::max(W, line_end_x(lines[i]));
  const float H = lines[l.l1 - 1].top + lines[l.l1 - 1].height - lines[l.l0].top;
  return make_rect(l.x, l.y, W, H);
}

}  // namespace

// Gives each section with turned text a setup in which the page lies on its side, so that it can
// be laid out as upright text. rotate_page_items then turns the finished page. An empty entry
// means that the section is used as it is.
std::vector<std::optional<SectionProps>> rotated_section_setups(std::span<const SectionProps> sections,
                                                                std::span<const float> body_tops, bool off) {
  std::vector<std::optional<SectionProps>> out(sections.size());
  if (off) return out;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SectionProps& s = sections[i];
    if (s.text_direction == TextDirection::Horizontal) continue;
    const bool down = s.text_direction == TextDirection::Down;
    // A negative top or bottom margin is a fixed one of that size; beside
    // the turned lines it is a plain margin of that size.
    const float top = std::abs(i < body_tops.size() && std::isfinite(body_tops[i]) ? body_tops[i] : s.margin_top);
    const float bottom = std::abs(s.margin_bottom);
    const float left = s.margin_left + s.gutter;
    SectionProps r = s;
    r.page_w = s.page_h;
    r.page_h = s.page_w;
    // For text running down, the top of the laid-out page becomes the right side of the real one.
    // A page of 612 by 792 with right margin 72 and top margin 90 is laid out as 792 by 612 with
    // top margin 72 and left margin 90.
    r.margin_top = down ? s.margin_right : left;
    r.margin_bottom = down ? left : s.margin_right;
    r.margin_left = down ? top : bottom;
    r.margin_right = down ? bottom : top;
    // The gutter is already part of left, so leaving it here would count it twice.
    r.gutter = 0;
    if (s.page_borders) {
      const Borders& b = *s.page_borders;
      // t belongs to the copy and b to the original section, so no side is overwritten before it
      // has been read.
      Borders& t = *r.page_borders;
      t.top = down ? b.right : b.left;
      t.left = down ? b.top : b.bottom;
      t.bottom = down ? b.left : b.right;
      t.right = down ? b.bottom : b.top;
    }
    out[i] = std::move(r);
  }
  return out;
}

// Turns a page laid out with the swapped setup back onto the real page, whose size comes from
// section. Lines, fills, rules and clips turn, while objects, pictures and the contents of text
// boxes stay upright and only move.
void rotate_page_items(LayoutPage& page, std::uint8_t direction, const SectionProps& section) {
  if (direction == 0) return;
  const std::uint8_t mode = direction == 1 ? 1 : 2;
  const float W = std::max(finite_or(section.page_w), 0.0f), H = std::max(finite_or(section.page_h), 0.0f);
  // The anchor puts the turned page back on the real one: with W 612 in mode 1, the layout point
  // (72, 90) lands at (522, 72).
  const float ax = mode == 1 ? W : 0, ay = mode == 1 ? 0 : H;
  page.width = W;
  page.height = H;
  turn_rect(page.body, mode, ax, ay);
  // Objects stay upright: only their centre turns.
  const auto turn_centre = [&](Rect& r) {
    // An object of 100 by 40 at (200, 50) has its centre at (250, 70). In mode 1 with W 612 the
    // centre goes to (542, 250), so the rect becomes (492, 230) with its size unchanged.
    const auto [cx, cy] = map_point(mode, ax, ay, r.x + r.width / 2, r.y + r.height / 2);
    r = make_rect(cx - r.width / 2, cy - r.height / 2, r.width, r.height);
  };
  struct MovedBox {
    Rect before;
    std::uint32_t part = 0;
    float dx = 0, dy = 0;
  };
  std::vector<MovedBox> moved;
  // All objects are moved before anything else, because the contents of a text box may come
  // earlier in the list than the box and need its shift.
  for (auto& b : page.items)
    if (auto* o = b.as<ObjectItem>()) {
      const Rect before = o->rect;
      turn_centre(o->rect);
      o->origin = map_point(mode, ax, ay, o->origin.first, o->origin.second);
      if (o->text_box) moved.push_back({before, *o->text_box, o->rect.x - before.x, o->rect.y - before.y});
    }
  const auto box_of = [](const LayoutBlock& b) -> std::optional<Rect> {
    return std::visit(
        [](const auto& v) -> std::optional<Rect> {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, LinesItem>) return fragment_box(v);
          else if constexpr (std::is_same_v<T, RuleItem>)
            return make_rect(std::min(v.x0, v.x1), std::min(v.y0, v.y1), std::abs(v.x1 - v.x0), std::abs(v.y1 - v.y0));
          else return v.rect;
        },
        b.v);
  };
  for (auto& b : page.items) {
    if (b.as<ObjectItem>()) continue;
    if (const auto* l = b.as<LinesItem>(); l && !l->story.is_body()) {
      // Text of a text box is found by its story part, so it follows its box even where it
      // overflows the rect.
      const auto it = std::find_if(moved.begin(), moved.end(), [&](const MovedBox& m) { return m.part == l->story.part; });
      if (it != moved.end()) {
        translate_block(b, it->dx, it->dy);
        continue;
      }
    }
    if (const auto box = box_of(b)) {
      // Fills, rules and pictures carry no link to a text box here, so they are taken as its
      // contents if they lie within its old rect, give or take half a unit. The old rect is the
      // right one to compare with, as these blocks have not moved yet.
      const auto inside = [&](const MovedBox& m) {
        const Rect& r = m.before;
        return box->x >= r.x - 0.5f && box->y >= r.y - 0.5f && box->x + box->width <= r.x + r.width + 0.5f &&
               box->y + box->height <= r.y + r.height + 0.5f;
      };
      const auto it = std::find_if(moved.begin(), moved.end(), inside);
      if (it != moved.end()) {
        translate_block(b, it->dx, it->dy);
        continue;
      }
    }
    if (auto* i = b.as<ImageItem>()) turn_centre(i->rect);
    else if (auto* s = b.as<ShapeItem>()) turn_centre(s->rect);
    else if (auto* g = b.as<GraphicItem>()) turn_centre(g->rect);
    else turn_block(b, mode, ax, ay);
  }
}

}  // namespace tavix::word::layout
