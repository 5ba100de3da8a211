// Connectors glued to shapes: frames, glued end points and re-routing.
#include "word/engine/detail/connectors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "word/doc/connector.h"
#include "word/doc/drawing.h"
#include "word/engine/detail/objects.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/geom/finite.h"
#include "word/engine/story_objects.h"

namespace tavix::word {

namespace {

// Positions and sizes that differ by no more than this count as equal, so re-routing a connector
// that has not moved leaves its paragraph's revision alone.
constexpr float kConnectorSame = 0.01f;

// Gives shapes without extra data one shared empty record, so callers can read id, start and end
// without a null check. The record is static because a reference to it is returned.
const ShapeExtra& connector_extra(const InlineObject::Shape& sh) {
  static const ShapeExtra kNone;
  return sh.extra ? *sh.extra : kNone;
}

// One glued end is enough; the other may hang free.
bool connector_is_glued(const InlineObject::Shape& sh) {
  const ShapeExtra& e = connector_extra(sh);
  return is_connector_kind(sh.kind) && (e.start || e.end);
}

}  // namespace

bool is_connector_kind(ShapeKind kind) {
  return kind == ShapeKind::StraightConnector || kind == ShapeKind::ElbowConnector || kind == ShapeKind::CurvedConnector;
}

// Turns two end points into a box plus flips: the box is the same whichever end comes first, and
// the flips remember the direction. Start (50, 10) and end (20, 40) give x 20, y 10, width 30,
// height 30, flip_h true and flip_v false.
ConnectorFrame connector_frame(float sx, float sy, float ex, float ey) {
  sx = finite_or(sx);
  sy = finite_or(sy);
  ex = finite_or(ex);
  ey = finite_or(ey);
  return ConnectorFrame{std::min(sx, ex), std::min(sy, ey), std::fabs(sx - ex), std::fabs(sy - ey), sx > ex, sy > ey};
}

// Undoes connector_frame: a box at (20, 10) for a 30 by 30 connector with flip_h gives start (50,
// 10) and end (20, 40) again. Only the position comes from the box; the size is the connector's
// own, held to the range that apply_connector_frame stores.
std::pair<Point, Point> connector_end_points(const layout::Rect& box, const InlineObject::Shape& connector) {
  const bool flip_h = connector.float_.flip_h, flip_v = connector.float_.flip_v;
  const float w = std::clamp(finite_or(connector.w), 0.0f, kObjectMaxSide);
  const float h = std::clamp(finite_or(connector.h), 0.0f, kObjectMaxSide);
  const Point start{flip_h ? box.x + w : box.x, flip_v ? box.y + h : box.y};
  const Point end{flip_h ? box.x : box.x + w, flip_v ? box.y : box.y + h};
  return {start, end};
}

// Returns true only when the shape was rewritten. A missing paragraph, a position that holds no
// shape and a frame that already matches all give false. The placed and ref values must come from
// the layout that the frame was computed from.
bool apply_connector_frame(Session& s, const Pos& pos, const ConnectorFrame& frame, float placed_x, float placed_y,
                           float ref_x, float ref_y) {
  auto para = s.state().document.paragraph_at_or_err(pos);
  if (!para) return false;
  InlineObject* obj = pos.off <= (*para)->text.size() ? (*para)->object_at_mut(static_cast<std::size_t>(pos.off)) : nullptr;
  auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
  if (!sh) return false;
  Float& f = sh->float_;
  const auto near = [](float a, float b) { return std::fabs(a - b) <= kConnectorSame; };
  // Rotation is part of the test: a frame describes an unrotated box, so a turned connector is
  // rewritten even when its position and size already match.
  if (near(frame.x, placed_x) && near(frame.y, placed_y) && near(frame.width, sh->w) && near(frame.height, sh->h) &&
      f.flip_h == frame.flip_h && f.flip_v == frame.flip_v && f.rot == 0) {
    return false;
  }
  // One axis: an offset moves by the change; an alignment becomes an offset
  // from the reference.
  const auto place = [](std::optional<FloatAlign>& align, RelativeFrom& rel, float& at, float to, float placed,
                        float ref, RelativeFrom ref_kind) {
    // With an offset of 100, a laid-out x of 250 and a target of 260, the new offset is 110. If
    // the axis was aligned instead and the reference lies at 72, the offset becomes 260 - 72 =
    // 188. This is worked out before the alignment is cleared below, since the choice depends on
    // it.
    const float moved = align ? to - ref : at + to - placed;
    if (align) {
      align.reset();
      rel = ref_kind;
    }
    at = std::clamp(finite_or(moved), -kObjectMaxOffset, kObjectMaxOffset);
  };
  place(f.h_align, f.h_rel, f.x, frame.x, placed_x, ref_x, RelativeFrom::Column);
  place(f.v_align, f.v_rel, f.y, frame.y, placed_y, ref_y, RelativeFrom::Paragraph);
  sh->w = std::min(std::max(frame.width, 0.0f), kObjectMaxSide);
  sh->h = std::min(std::max(frame.height, 0.0f), kObjectMaxSide);
  f.rot = 0;
  f.flip_h = frame.flip_h;
  f.flip_v = frame.flip_v;
  (*para)->renew_rev();
  return true;
}

// Finds where a glued end should be now, by way of shape id, document position, laid-out rectangle
// and connection site. An empty result means the end is not glued or its target can't be used, and
// the caller then keeps the end where it is.
std::optional<Point> glued_end_point(const ShapeIdIndex& ids, const Document& doc, const layout::DocumentLayout& laid,
                                     const std::optional<ConnEnd>& end, std::uint64_t page) {
  if (!end) return std::nullopt;
  auto it = ids.find(end->id);
  if (it == ids.end()) return std::nullopt;
  auto placed = laid.find_object(it->second, page);
  // Coordinates from another page can't be joined to this connector, so a placement that comes
  // back for a different page is refused.
  if (!placed || placed->page != page) return std::nullopt;
  const Paragraph* p = doc.paragraph_at(it->second);
  const InlineObject* obj = p && it->second.off <= p->text.size() ? p->object_at(static_cast<std::size_t>(it->second.off)) : nullptr;
  const auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
  if (!sh) return std::nullopt;
  const auto& r = placed->item.rect;
  auto point = connection_site_point(sh->kind, Rect{r.x, r.y, r.width, r.height}, placed->item.spin, end->site);
  if (!point || !std::isfinite(point->x) || !std::isfinite(point->y)) return std::nullopt;
  return point;
}

// Works in two passes over the body story. Connectors inside groups are updated from their sibling
// shapes alone and need no layout; floating connectors are then measured against the layout and
// moved.
bool reroute_glued_connectors(Session& s) {
  ShapeIdIndex ids;
  std::vector<Pos> connectors, groups;
  visit_story_objects(s.state().document, StoryRef::body(), [&](const Paragraph&, const Pos& at, const InlineObject& obj) {
    if (const auto* sh = obj.as<InlineObject::Shape>()) {
      const std::uint32_t id = connector_extra(*sh).id;
      // Id 0 means the shape has none. When two shapes carry the same id, the first one visited
      // stays the target.
      if (id != 0) ids.try_emplace(id, at);
      if (sh->float_.wrap != WrapKind::Inline && connector_is_glued(*sh)) connectors.push_back(at);
    } else if (const auto* g = obj.as<InlineObject::Group>()) {
      // Looks only at the group's direct children, not into groups nested in it.
      const bool any = std::any_of(g->children.begin(), g->children.end(), [](const GroupChild& c) {
        const auto* sh = c.obj.as<InlineObject::Shape>();
        return sh && connector_is_glued(*sh);
      });
      if (any) groups.push_back(at);
    }
  });
  bool changed = false;
  bool group_changed = false;
  for (const Pos& at : groups) {
    auto para = s.state().document.paragraph_at_or_err(at);
    if (!para) continue;
    InlineObject* obj = (*para)->object_at_mut(static_cast<std::size_t>(at.off));
    auto* g = obj ? obj->as<InlineObject::Group>() : nullptr;
    if (!g || !update_connector_frames(g->children)) continue;
    (*para)->renew_rev();
    group_changed = true;
  }
  // One step of the counters covers all changed groups, and it comes before the layout is
  // requested below.
  if (group_changed) {
    changed = true;
    ++s.state().generation;
    ++s.state().change_counter;
  }
  if (connectors.empty() || ids.empty()) return changed;
  const auto laid = s.layout();
  if (!laid) return changed;
  // A frame worked out from the layout, kept with the placement it was measured against, since
  // applying it needs both.
  struct Planned {
    Pos pos;
    ConnectorFrame frame;
    layout::ObjectPlacement placed;
  };
  // All frames are planned against one layout before the first connector is changed, so no plan
  // depends on an earlier move.
  std::vector<Planned> plans;
  for (const Pos& at : connectors) {
    auto placed = laid->find_object(at, s.state().pointer_page);
    if (!placed) continue;
    const Paragraph* p = s.state().document.paragraph_at(at);
    const InlineObject* obj = p ? p->object_at(static_cast<std::size_t>(at.off)) : nullptr;
    const auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
    if (!sh) continue;
    auto [start, end] = connector_end_points(placed->item.rect, *sh);
    const ShapeExtra& extra = connector_extra(*sh);
    // Starts from the connector's present ends and replaces only those whose target was found, so
    // a free end stays put while the glued one follows its shape.
    if (auto p0 = glued_end_point(ids, s.state().document, *laid, extra.start, placed->page)) start = *p0;
    if (auto p1 = glued_end_point(ids, s.state().document, *laid, extra.end, placed->page)) end = *p1;
    plans.push_back(Planned{at, connector_frame(start.x, start.y, end.x, end.y), *placed});
  }
  // Applying a frame changes fields of the shape and not the paragraph text, so the positions
  // gathered earlier stay valid throughout this loop.
  for (const Planned& plan : plans) {
    const auto& item = plan.placed.item;
    if (apply_connector_frame(s, plan.pos, plan.frame, item.rect.x, item.rect.y, item.origin.first, item.origin.second)) {
      changed = true;
    }
  }
  return changed;
}

}  // namespace tavix::word
