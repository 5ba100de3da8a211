// Ink to shapes: a pen or pencil stroke becomes the clean shape it looks
// like, and a line with a separately drawn head becomes one arrow.
#include <algorithm>
#include <cmath>
#include <limits>

#include "word/doc/drawing.h"
#include "word/engine/command.h"
#include "word/engine/detail/ink.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// Conversion rewrites a shape's box, offsets and flips from its points alone, so anything already
// turned or mirrored is kept out by this test. Both ink_convertible and ink_arrow_part rely on it.
bool ink_unturned(const InlineObject::Shape& sh) {
  return sh.float_.rot == 0 && !sh.float_.flip_h && !sh.float_.flip_v;
}

// A pen or pencil stroke of one path, neither turned nor flipped.
bool ink_convertible(const InlineObject::Shape& sh) {
  return sh.freeform && sh.freeform->ink && *sh.freeform->ink != InkTool::Highlighter &&
         sh.freeform->paths.size() == 1 && ink_unturned(sh);
}

// A convertible stroke (while ink shows), or a line or triangle that an
// earlier conversion made.
bool ink_arrow_part(const Session& s, const InlineObject::Shape& sh) {
  // Hidden ink is never paired, so a visible line can't absorb a head the user can't see. The
  // hide_ink test covers live strokes only; lines and triangles without ink are judged by the
  // geometry below.
  if (ink_convertible(sh)) return !s.state().view.hide_ink;
  if (!sh.freeform || sh.freeform->ink || sh.freeform->paths.size() != 1 || !ink_unturned(sh)) return false;
  const FreePath& p = sh.freeform->paths.front();
  // An open path of two points counts as a line and a closed path of three points as a triangle,
  // the forms apply_ink_shape stores for those two results. Keeping them eligible lets a line
  // converted earlier still gain a head drawn later.
  return (!p.closed && p.pts.size() == 2) || (p.closed && p.pts.size() == 3);
}

// One way to read a stroke as an arrowhead: a tip and the outer ends of its two barbs. Coordinates
// are in page space, like those of the line it is matched against.
struct InkHead {
  Point apex, b1, b2;
};

// What pairing needs to know about one object, measured on the page. A part can offer itself as a
// line, as one or more heads, or as neither; e and f mean something only when is_line is set.
struct InkArrowPart {
  Pos pos;
  layout::Rect box;
  // Drawing order of the stroke, empty when the freeform carries none. join_stroke_arrow uses it
  // to try recent strokes first.
  std::optional<std::uint32_t> order;
  bool is_line = false;
  Point e, f;  // the line's ends
  std::vector<InkHead> heads;
};

float ink_pt_dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

float ink_seg_dist(Point p, Point a, Point b) { return ink_segment_distance(p, a, b); }

// Maps the freeform's points into the laid-out rectangle, so that strokes anchored in different
// paragraphs share one coordinate space, then works out which roles in an arrow the stroke could
// play.
InkArrowPart ink_pairing_info(const Pos& pos, const layout::ObjectItem& item, const InlineObject::Shape& sh) {
  InkArrowPart part;
  part.pos = pos;
  part.box = item.rect;
  part.order = sh.freeform->order;
  const auto paths = ink_points_to_box(*sh.freeform, item.rect.x, item.rect.y, item.rect.width, item.rect.height);
  std::vector<Point> pts = paths.empty() ? std::vector<Point>{} : paths.front().pts;
  // A closed path doesn't repeat its first point, so it is added here. Without it the recognizer
  // would get a triangle's three corners with one side left open.
  if (!paths.empty() && paths.front().closed && !pts.empty()) pts.push_back(pts.front());
  const InkShape shape = recognize_ink_shape(pts);
  if (shape.kind == InkShape::Kind::Line) {
    part.is_line = true;
    part.e = shape.from;
    part.f = shape.to;
  }
  if (shape.kind == InkShape::Kind::Polygon && shape.vertices.size() == 3) {
    const auto& v = shape.vertices;
    // A triangle doesn't say which corner is the tip, so each corner takes a turn as apex with the
    // other two as barb ends. ink_match_arrowhead then picks the reading that fits the line.
    part.heads = {{v[0], v[1], v[2]}, {v[1], v[2], v[0]}, {v[2], v[0], v[1]}};
    return part;
  }
  // From here on the stroke is tested as an open V: its tip is the point farthest from the
  // straight line between the stroke's two ends.
  const std::vector<Point> c = clean_ink_points(pts);
  if (c.size() < 3) return part;
  const Point first = c.front(), last = c.back();
  std::size_t corner = 0;
  // Starting below zero makes the first point set the maximum to 0, and the strict comparison
  // keeps the earliest point on a tie. A perfectly straight stroke therefore leaves corner at 0
  // and is turned away below.
  float far = -1;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const float d = ink_seg_dist(c[i], first, last);
    if (d > far) {
      far = d;
      corner = i;
    }
  }
  // A tip at either end would leave one leg with no length, so such a stroke offers no head.
  if (corner == 0 || corner + 1 == c.size()) return part;
  // A leg passes when each of its points stays close to the chord between its ends. The tolerance
  // is 12% of the leg but at least 1.5: a leg of 10 allows 1.5, a leg of 50 allows 6. Legs shorter
  // than 1 are refused.
  const auto leg_ok = [&c](std::size_t from, std::size_t to) {
    const float len = ink_pt_dist(c[from], c[to]);
    if (len < 1) return false;
    const float tol = std::max(0.12f * len, 1.5f);
    for (std::size_t i = from; i <= to; ++i)
      if (ink_seg_dist(c[i], c[from], c[to]) > tol) return false;
    return true;
  };
  // Both legs include the corner point itself, so together they cover the whole stroke, and a curl
  // on either side of the tip rules the head out.
  if (leg_ok(0, corner) && leg_ok(corner, c.size() - 1)) part.heads.push_back({c[corner], first, last});
  return part;
}

// The arrow a line and a head make: from the far end to the end the head sits at.
std::optional<InkShape> ink_match_arrowhead(const InkArrowPart& line, const std::vector<InkHead>& heads) {
  const float length = ink_pt_dist(line.e, line.f);
  // The tip may miss the line's end by 12% of the line's length, and by at least 3 for short
  // lines: a line of 100 allows 12, a line of 20 allows 3.
  const float reach = std::max(0.12f * length, 3.0f);
  std::optional<InkShape> best;
  float best_d = std::numeric_limits<float>::infinity();
  for (const InkHead& head : heads) {
    // A line can be drawn in either direction, so both ends are tried. The end the head sits at
    // becomes the arrow's `to`, whichever way the pen moved.
    for (int k = 0; k < 2; ++k) {
      const Point end = k == 0 ? line.f : line.e;
      const Point other = k == 0 ? line.e : line.f;
      const float d = ink_pt_dist(head.apex, end);
      // Only a strictly closer tip replaces the best match, so on equal distances the earlier head
      // wins, and f is preferred over e.
      if (d > reach || !(d < best_d)) continue;
      // The shaft and both barbs are expressed as vectors leaving the tip, so arrowhead_barbs_fit
      // can compare them directly. Closeness alone isn't enough: a head that fails this test is
      // passed over even when its tip touches the line.
      const Point back{other.x - end.x, other.y - end.y};
      const Point w1{head.b1.x - head.apex.x, head.b1.y - head.apex.y};
      const Point w2{head.b2.x - head.apex.x, head.b2.y - head.apex.y};
      if (!arrowhead_barbs_fit(back, length, w1, w2)) continue;
      InkShape arrow;
      arrow.kind = InkShape::Kind::Arrow;
      arrow.from = other;
      arrow.to = end;
      arrow.head_end = true;
      best = arrow;
      best_d = d;
    }
  }
  return best;
}

bool ink_near(const layout::Rect& a, const layout::Rect& b) {
  const float grow = 0.2f * std::max({a.width, a.height, b.width, b.height});
  const float ax0 = a.x - grow, ay0 = a.y - grow, ax1 = a.x + a.width + grow, ay1 = a.y + a.height + grow;
  const float bx0 = b.x - grow, by0 = b.y - grow, bx1 = b.x + b.width + grow, by1 = b.y + b.height + grow;
  return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}

// Matching works in page coordinates, but apply_ink_shape adds the shape's corner to the object's
// existing offset. Subtracting the object's page box first keeps that offset from being counted
// twice.
InkShape ink_shape_relative(InkShape shape, const layout::Rect& box) {
  const auto move = [&box](Point& p) { p = {p.x - box.x, p.y - box.y}; };
  move(shape.from);
  move(shape.to);
  for (Point& v : shape.vertices) move(v);
  shape.x -= box.x;
  shape.y -= box.y;
  return shape;
}

// Wraps one path as a plain freeform of the given size. No ink tool or drawing order is set here,
// so the result is ordinary geometry and not a stroke.
Freeform ink_freeform_from_path(std::vector<Point> pts, bool closed, float w, float h) {
  Freeform f;
  f.paths.push_back({std::move(pts), closed});
  f.w = w;
  f.h = h;
  f.alpha = 1;
  f.normalize();
  return f;
}

// The arrow parts of a page (all of them, or those `keep` picks), in page item order.
template <class Keep>
std::vector<InkArrowPart> ink_arrow_parts(const Session& s, const layout::DocumentLayout& layout, std::uint64_t page,
                                          Keep keep) {
  std::vector<InkArrowPart> out;
  // An unknown page yields no parts instead of an error, which callers treat as nothing to pair.
  if (page >= layout.pages.size()) return out;
  for (const layout::LayoutBlock& block : layout.pages[page].items) {
    const auto* item = block.as<layout::ObjectItem>();
    // Items the layout has turned are skipped, because ink_pairing_info maps points straight into
    // the upright rectangle.
    if (!item || !item->spin.is_identity()) continue;
    const Pos pos{item->story, IndexPath(item->path), item->off};
    const Paragraph* para = s.state().document.paragraph_at(pos);
    const InlineObject* obj = para ? para->object_at(static_cast<std::size_t>(pos.off)) : nullptr;
    const auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
    // The position came from the layout while the shape comes from the document, so a position
    // that no longer holds a shape is dropped here before its freeform is read.
    if (!sh || !ink_arrow_part(s, *sh) || !keep(pos, item->rect)) continue;
    out.push_back(ink_pairing_info(pos, *item, *sh));
  }
  return out;
}

}  // namespace

// Rewrites the drawing at `pos` in place as the given shape. The object keeps its position in the
// text and only its kind, geometry, size and offset change. The shape's coordinates must be
// relative to the object's current top left corner.
std::expected<void, SessionError> apply_ink_shape(Session& s, const Pos& pos, const InkShape& shape) {
  auto para = s.state().document.paragraph_at_or_err(pos);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  InlineObject* obj = (*para)->object_at_mut(static_cast<std::size_t>(pos.off));
  auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
  if (!sh) return std::unexpected(SessionError::failed("no drawing there"));
  float bx = 0, by = 0, bw = 1, bh = 1;
  // The ink tool goes away with the freeform, so a converted object no longer passes
  // ink_convertible.
  sh->freeform.reset();
  switch (shape.kind) {
    case InkShape::Kind::None: return {};
    case InkShape::Kind::Line: {
      bx = std::min(shape.from.x, shape.to.x);
      by = std::min(shape.from.y, shape.to.y);
      // Sizes are held to at least 1 so that a level or upright line still has a box. A line from
      // (0,5) to (40,5) gets the corner (0,5) and a size of 40 by 1.
      bw = std::max(std::fabs(shape.to.x - shape.from.x), 1.0f);
      bh = std::max(std::fabs(shape.to.y - shape.from.y), 1.0f);
      sh->kind = ShapeKind::Freeform;
      sh->freeform = SharedBox<Freeform>::make(ink_freeform_from_path(
          {{shape.from.x - bx, shape.from.y - by}, {shape.to.x - bx, shape.to.y - by}}, false, bw, bh));
      break;
    }
    case InkShape::Kind::Arrow: {
      bx = std::min(shape.from.x, shape.to.x);
      by = std::min(shape.from.y, shape.to.y);
      bw = std::fabs(shape.to.x - shape.from.x);
      bh = std::fabs(shape.to.y - shape.from.y);
      sh->kind = ShapeKind::StraightConnector;
      if (!sh->extra) sh->extra = Boxed<ShapeExtra>::make();
      sh->extra->arrow_end = shape.head_end;
      sh->extra->arrow_start = shape.head_start;
      // The box alone can't tell which way the arrow points, so the flips carry the direction.
      // From (50,0) to (10,30) gives the corner (10,0), a size of 40 by 30, and a horizontal flip
      // only.
      sh->float_.flip_h = shape.from.x > shape.to.x;
      sh->float_.flip_v = shape.from.y > shape.to.y;
      break;
    }
    case InkShape::Kind::Rectangle:
    case InkShape::Kind::Ellipse:
      sh->kind = shape.kind == InkShape::Kind::Rectangle ? ShapeKind::Rectangle : ShapeKind::Ellipse;
      bx = shape.x;
      by = shape.y;
      bw = std::max(shape.w, 1.0f);
      bh = std::max(shape.h, 1.0f);
      break;
    case InkShape::Kind::Polygon: {
      // The bounds below are seeded from the first vertex, so the list must not be empty.
      if (shape.vertices.empty()) return {};
      bx = shape.vertices[0].x;
      by = shape.vertices[0].y;
      float x1 = bx, y1 = by;
      for (const Point& v : shape.vertices) {
        bx = std::min(bx, v.x);
        by = std::min(by, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
      }
      bw = std::max(x1 - bx, 1.0f);
      bh = std::max(y1 - by, 1.0f);
      std::vector<Point> pts;
      for (const Point& v : shape.vertices) pts.push_back({v.x - bx, v.y - by});
      sh->kind = ShapeKind::Freeform;
      sh->freeform = SharedBox<Freeform>::make(ink_freeform_from_path(std::move(pts), true, bw, bh));
      break;
    }
  }
  sh->w = bw;
  sh->h = bh;
  // The new box's corner is added to the old offset, not stored in its place, so the shape stays
  // where the ink was. What the offset is measured from doesn't matter and is left alone.
  sh->float_.x += bx;
  sh->float_.y += by;
  (*para)->renew_rev();
  return {};
}

// Converts one stroke by itself. An empty result means the object isn't convertible ink or
// resembles no shape, and it is then left untouched; otherwise the result is the shape's name.
std::expected<std::optional<std::string_view>, SessionError> convert_ink_object(Session& s, const Pos& pos) {
  const Paragraph* para = s.state().document.paragraph_at(pos);
  const InlineObject* obj = para ? para->object_at(static_cast<std::size_t>(pos.off)) : nullptr;
  const auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
  if (!sh || !ink_convertible(*sh)) return std::nullopt;
  // Mapping into a box at the origin with the object's own size gives coordinates already relative
  // to the object, so this path needs no layout and no call to ink_shape_relative.
  const auto paths = ink_points_to_box(*sh->freeform, 0, 0, sh->w, sh->h);
  if (paths.empty()) return std::nullopt;
  const InkShape shape = recognize_ink_shape(paths.front().pts);
  if (shape.kind == InkShape::Kind::None) return std::nullopt;
  if (auto r = apply_ink_shape(s, pos, shape); !r) return std::unexpected(r.error());
  return ink_shape_name(shape);
}

// Tries to make an arrow of the stroke at `pos` and one neighbour, with either of them as the
// line. The line's object becomes the arrow and the head's object is deleted, so the returned
// position may differ from `pos`.
std::expected<std::optional<Pos>, SessionError> join_stroke_arrow(Session& s, std::uint64_t page, const Pos& pos) {
  const auto layout = ink_cmd::relayout(s);
  const auto placed = layout->find_object(pos, page);
  if (!placed) return std::nullopt;
  const layout::Rect mine = placed->item.rect;
  std::vector<InkArrowPart> parts = ink_arrow_parts(
      s, *layout, page, [&mine](const Pos&, const layout::Rect& r) { return ink_near(r, mine); });
  const auto self = std::find_if(parts.begin(), parts.end(), [&pos](const InkArrowPart& p) { return p.pos == pos; });
  if (self == parts.end()) return std::nullopt;
  // Copied before the erase, which invalidates `self`. The stroke has to leave the list so that it
  // can't be paired with itself.
  const InkArrowPart stroke = *self;
  parts.erase(self);
  // Most recent first: parts with an order come before those without, higher orders lead, and
  // later text positions break ties. Orders 3, none and 7 are tried as 7, 3, none, and the first
  // fit wins.
  std::stable_sort(parts.begin(), parts.end(), [](const InkArrowPart& a, const InkArrowPart& b) {
    if (a.order.has_value() != b.order.has_value()) return a.order.has_value();
    if (a.order && *a.order != *b.order) return *a.order > *b.order;
    return compare_pos(a.pos, b.pos) > 0;
  });
  for (const InkArrowPart& other : parts) {
    const InkArrowPart* line = nullptr;
    const InkArrowPart* head = nullptr;
    std::optional<InkShape> arrow;
    if (other.is_line && (arrow = ink_match_arrowhead(other, stroke.heads))) {
      line = &other;
      head = &stroke;
    } else if (stroke.is_line && (arrow = ink_match_arrowhead(stroke, other.heads))) {
      line = &stroke;
      head = &other;
    }
    if (!arrow) continue;
    // The line is rewritten before the head is deleted, because the deletion can shift text
    // positions and line->pos is only valid until then.
    if (auto r = apply_ink_shape(s, line->pos, ink_shape_relative(*arrow, line->box)); !r) {
      return std::unexpected(r.error());
    }
    if (auto r = delete_object_char(s, head->pos); !r) return std::unexpected(r.error());
    const Pos deleted[1] = {head->pos};
    return pos_after_deletions(line->pos, deleted);
  }
  return std::nullopt;
}

namespace ink_cmd {

// Works in two passes over the lasso selection: lines and heads are paired into arrows first, then
// each remaining stroke is converted alone. Heads are deleted only at the end, so positions
// gathered earlier hold throughout both passes.
CommandResult draw_convert_ink(Session& s, const JsonValue&) {
  const auto selection = current_lasso_selection(s);
  if (!selection) return std::unexpected(SessionError::failed("nothing is selected with the lasso"));
  const auto layout = s.layout();
  const auto in_selection = [&selection](const Pos& p, const layout::Rect&) {
    return std::find(selection->begin(), selection->end(), p) != selection->end();
  };
  std::vector<InkArrowPart> parts = ink_arrow_parts(s, *layout, s.state().ink.lasso_page, in_selection);
  std::vector<bool> used(parts.size(), false);
  std::vector<Pos> heads;
  std::vector<Pos> used_pos;
  std::vector<std::pair<Pos, std::string_view>> converted;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i].is_line) continue;
    for (std::size_t j = 0; j < parts.size(); ++j) {
      // Each part joins at most one arrow. Once line i has a head, used[i] makes the rest of this
      // inner loop pass without effect.
      if (j == i || used[i] || used[j] || !ink_near(parts[i].box, parts[j].box)) continue;
      const auto arrow = ink_match_arrowhead(parts[i], parts[j].heads);
      if (!arrow) continue;
      if (auto r = apply_ink_shape(s, parts[i].pos, ink_shape_relative(*arrow, parts[i].box)); !r) {
        return std::unexpected(r.error());
      }
      used[i] = used[j] = true;
      used_pos.push_back(parts[i].pos);
      used_pos.push_back(parts[j].pos);
      heads.push_back(parts[j].pos);
      converted.emplace_back(parts[i].pos, "arrow");
    }
  }
  for (const Pos& pos : *selection) {
    // Both halves of an arrow are skipped: the line has already been rewritten and the head is
    // waiting to be deleted.
    if (std::find(used_pos.begin(), used_pos.end(), pos) != used_pos.end()) continue;
    auto name = convert_ink_object(s, pos);
    if (!name) return std::unexpected(name.error());
    if (*name) converted.emplace_back(pos, **name);
  }
  if (converted.empty()) return std::unexpected(SessionError::failed("none of the selected strokes looks like a shape"));
  // Sorted so that deletion can run from the last head to the first; removing a later character
  // leaves the earlier positions valid.
  std::sort(heads.begin(), heads.end(), [](const Pos& a, const Pos& b) { return compare_pos(a, b) < 0; });
  for (auto it = heads.rbegin(); it != heads.rend(); ++it) {
    if (auto r = delete_object_char(s, *it); !r) return std::unexpected(r.error());
  }
  std::vector<Pos> kept;
  for (const Pos& p : *selection) {
    // The surviving objects stay selected, with their positions moved to account for the deleted
    // heads. The head positions themselves are dropped, as nothing stands there now.
    if (std::find(heads.begin(), heads.end(), p) == heads.end()) kept.push_back(pos_after_deletions(p, heads));
  }
  s.state().ink.lasso_selection = std::move(kept);
  refresh_lasso(s);
  JsonValue list = JsonValue::array();
  for (const auto& [pos, name] : converted) {
    JsonValue e = JsonValue::object();
    // The positions in `converted` date from before the deletions, so they get the same adjustment
    // before they are reported.
    e["pos"] = pos_to_json(pos_after_deletions(pos, heads));
    e["shape"] = std::string(name);
    list.push_back(std::move(e));
  }
  JsonValue o = JsonValue::object();
  o["count"] = converted.size();
  o["converted"] = std::move(list);
  return o;
}

// An explicit `value` sets the automatic conversion mode. Without one, a lasso selection holding
// ink is converted at once and the mode stays as it was; only when there is no such selection does
// the call toggle the mode.
CommandResult draw_ink_to_shape(Session& s, const JsonValue& args) {
  if (const auto value = arg_bool(args, "value")) {
    s.state().view.draw.ink_to_shape = *value;
    JsonValue o = JsonValue::object();
    o["value"] = *value;
    return o;
  }
  if (const auto selection = current_lasso_selection(s)) {
    const bool has_ink = std::any_of(selection->begin(), selection->end(), [&s](const Pos& p) {
      const Paragraph* para = s.state().document.paragraph_at(p);
      const InlineObject* obj = para ? para->object_at(static_cast<std::size_t>(p.off)) : nullptr;
      const auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
      return sh && sh->freeform && sh->freeform->ink;
    });
    if (has_ink) return s.execute("draw.convertInk", JsonValue::object());
  }
  s.state().view.draw.ink_to_shape = !s.state().view.draw.ink_to_shape;
  JsonValue o = JsonValue::object();
  o["value"] = s.state().view.draw.ink_to_shape;
  return o;
}

}  // namespace ink_cmd
}  // namespace tavix::word
