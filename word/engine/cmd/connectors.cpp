// shape.connect: gluing, moving and freeing the ends of the selected
// connector.
#include <cmath>
#include <limits>
#include <string>

#include "word/doc/connector.h"
#include "word/doc/drawing.h"
#include "word/engine/command.h"
#include "word/engine/detail/connectors.h"
#include "word/engine/detail/objects.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

namespace {

// Moves, glues and frees the two ends of the selected floating connector. shape_connect finds the
// connector in the layout, has read_connect_end turn each end argument into a point with an
// optional glue, and edits the document only once both have been read. connect_target_id then
// supplies the shape ids for the glue, the frame is rebuilt and glued connectors are rerouted.
// Rectangles come from the layout while shape kinds and ids come from the document, so the same
// Pos is looked up in both.
constexpr float kConnectReach = 12;

// Answers null for a missing paragraph, an offset past the text, no object there, or an object
// that isn't a shape. The range test comes before the cast and the lookup.
const InlineObject::Shape* connect_shape_at(const Document& doc, const Pos& pos) {
  const Paragraph* p = doc.paragraph_at(pos);
  const InlineObject* obj = p && pos.off <= p->text.size() ? p->object_at(static_cast<std::size_t>(pos.off)) : nullptr;
  return obj ? obj->as<InlineObject::Shape>() : nullptr;
}

// Answers the reason the command can't run, or nullopt when it can. Only the kind is tested here;
// shape_connect repeats that test and adds those for the body text and the wrapping.
std::optional<std::string_view> connector_selected(const Session& s) {
  const auto first = s.objects_in_selection(1);
  const auto* sh = first.empty() ? nullptr : first.front().object.as<InlineObject::Shape>();
  if (!sh || !is_connector_kind(sh->kind)) return "select a connector first";
  return std::nullopt;
}

// What one end argument asks for.
struct ConnectEnd {
  bool given = false;
  // Starts as the end's present position, so an end without an argument stays put when the frame
  // is rebuilt.
  Point point;
  // Its id stays 0 until shape_connect fills in the one from connect_target_id.
  std::optional<ConnEnd> glue;
  std::optional<Pos> target;  // the shape glued to
};

Rect connect_rect(const layout::Rect& r) { return Rect{r.x, r.y, r.width, r.height}; }

// Reads one end without changing the document. An absent and a null argument both keep the present
// point and differ only in `given`; an object with `path` names a shape, and anything else needs
// an `x`.
std::expected<ConnectEnd, SessionError> read_connect_end(Session& s, const JsonValue& args, std::string_view name,
                                                         const Pos& connector, std::uint64_t page, Point current,
                                                         const layout::DocumentLayout& laid) {
  ConnectEnd out;
  out.point = current;
  if (!args.is_object() || !args.contains(name)) return out;
  out.given = true;
  const JsonValue& v = args[std::string(name)];
  if (v.is_null()) return out;
  const std::string key = "`" + std::string(name) + "`: ";
  const auto bad = [&](std::string_view why) { return std::unexpected(SessionError::bad_params(key + std::string(why))); };
  if (v.is_object() && v.contains("path")) {
    auto pos = parse_pos_param(v);
    if (!pos) return bad("no shape there");
    auto placed = laid.find_object(*pos, page);
    // A connector's ends stay on its page, so a shape laid out on another page is refused.
    if (!placed || placed->page != page) return bad("no shape there on this page");
    const auto* sh = connect_shape_at(s.state().document, *pos);
    if (!sh || is_connector_kind(sh->kind)) return bad("connectors glue to shapes and text boxes");
    const Rect box = connect_rect(placed->item.rect);
    // Site 0 stands when no `site` is given and no nearest one is found.
    std::uint32_t site = 0;
    if (v.contains("site")) {
      const auto index = count_value(v["site"]);
      // The 32-bit limit is tested before the casts: 4294967296 would otherwise be cut down to
      // site 0.
      if (!index || *index > std::numeric_limits<std::uint32_t>::max() ||
          !connection_site_point(sh->kind, box, placed->item.spin, static_cast<std::size_t>(*index))) {
        return bad("no such connection site");
      }
      site = static_cast<std::uint32_t>(*index);
    } else if (auto nearest = nearest_connection_site(sh->kind, box, placed->item.spin, current)) {
      site = static_cast<std::uint32_t>(nearest->index);
    }
    out.glue = ConnEnd{0, site};
    out.target = *pos;
    if (auto p = connection_site_point(sh->kind, box, placed->item.spin, site)) out.point = *p;
    return out;
  }
  // Only `x` is required. Without `y` the end keeps its present height, so {"x": 100} moves it
  // sideways before any snapping.
  const auto x = arg_points(v, "x");
  if (!x) return bad("a shape or a point");
  out.point = Point{*x, arg_points(v, "y").value_or(current.y)};
  if (const JsonValue& pg = arg(v, "page"); pg.is_number()) {
    if (auto n = count_value(pg); n && *n != page) {
      return std::unexpected(SessionError::bad_params("a connector's ends stay on its page"));
    }
  }
  if (page >= laid.pages.size()) return out;
  std::optional<NearestSite> best;
  for (const auto& block : laid.pages[page].items) {
    const auto* item = block.as<layout::ObjectItem>();
    if (!item || !item->story.is_body()) continue;
    const Pos at{item->story, IndexPath(item->path), item->off};
    // The connector being edited is itself an item on this page and is no target for its own end.
    if (at == connector) continue;
    const auto* sh = connect_shape_at(s.state().document, at);
    if (!sh || is_connector_kind(sh->kind)) continue;
    auto near = nearest_connection_site(sh->kind, connect_rect(item->rect), item->spin, out.point);
    // The negated comparison also turns away a NaN distance. A site exactly 12 away is still
    // within reach.
    if (!near || !(near->distance <= kConnectReach)) continue;
    // Only a strictly nearer site takes over, so of two equally near ones the first in the page's
    // item order is kept.
    if (!best || near->distance < best->distance) {
      best = near;
      out.target = at;
    }
  }
  if (best) {
    out.glue = ConnEnd{0, static_cast<std::uint32_t>(best->index)};
    out.point = best->point;
  }
  return out;
}

// Gives the glued shape an id when it has none; answers the id.
std::expected<std::uint32_t, SessionError> connect_target_id(Session& s, const Pos& target) {
  auto para = s.state().document.paragraph_at_or_err(target);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  InlineObject* obj = (*para)->object_at_mut(static_cast<std::size_t>(target.off));
  auto* sh = obj ? obj->as<InlineObject::Shape>() : nullptr;
  if (!sh || is_connector_kind(sh->kind)) return std::unexpected(SessionError::bad_params("connectors glue to shapes and text boxes"));
  // An id of 0 counts as none. An id already there is reused, so glue that refers to it stays
  // valid.
  if (sh->extra && sh->extra->id != 0) return sh->extra->id;
  const std::uint32_t id = s.state().document.next_shape_id();
  // `obj` may have moved if the document changed; look it up again.
  para = s.state().document.paragraph_at_or_err(target);
  sh = (*para)->object_at_mut(static_cast<std::size_t>(target.off))->as<InlineObject::Shape>();
  // Made only when absent, so settings already held in `extra` survive.
  if (!sh->extra) sh->extra = Boxed<ShapeExtra>::make();
  sh->extra->id = id;
  (*para)->renew_rev();
  return id;
}

// Checks the selection and layout, reads both ends, then edits. A bad `end` therefore stops the
// command before `start` has given any shape an id.
CommandResult shape_connect(Session& s, const JsonValue& args) {
  const auto first = s.objects_in_selection(1);
  const auto* seen = first.empty() ? nullptr : first.front().object.as<InlineObject::Shape>();
  if (!seen || !is_connector_kind(seen->kind)) return std::unexpected(SessionError::not_available("select a connector first"));
  const Pos pos = first.front().pos;
  if (!pos.story.is_body() || seen->float_.wrap == WrapKind::Inline) {
    return std::unexpected(SessionError::not_available("only floating connectors in the body text can be glued"));
  }
  const auto laid = s.layout();
  auto placed = laid ? laid->find_object(pos, s.state().pointer_page) : std::nullopt;
  if (!placed) return std::unexpected(SessionError::failed("the connector isn't laid out"));
  const auto [start_now, end_now] = connector_end_points(placed->item.rect, *seen);
  auto start = read_connect_end(s, args, "start", pos, placed->page, start_now, *laid);
  if (!start) return std::unexpected(start.error());
  auto end = read_connect_end(s, args, "end", pos, placed->page, end_now, *laid);
  if (!end) return std::unexpected(end.error());
  // When both ends glue to one shape that had no id, the second pass finds the id the first one
  // stored.
  for (ConnectEnd* e : {&*start, &*end}) {
    if (!e->glue) continue;
    auto id = connect_target_id(s, *e->target);
    if (!id) return std::unexpected(id.error());
    e->glue->id = *id;
  }
  // Looked up after the ids are given out, because connect_target_id edits paragraphs and may have
  // edited this one.
  auto para = s.state().document.paragraph_at_or_err(pos);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  auto* sh = (*para)->object_at_mut(static_cast<std::size_t>(pos.off))->as<InlineObject::Shape>();
  if (!sh) return std::unexpected(SessionError::failed("object vanished"));
  if (!sh->extra) sh->extra = Boxed<ShapeExtra>::make();
  // `given` decides, not `glue`: a null argument stores an empty glue and so frees the end, while
  // an absent one leaves the stored glue alone.
  if (start->given) sh->extra->start = start->glue;
  if (end->given) sh->extra->end = end->glue;
  (*para)->renew_rev();
  // Both points are needed even if one end moved: dragging the end to (90, 10) with the start at
  // (0, 0) passes 0, 0, 90, 10.
  const ConnectorFrame frame = connector_frame(start->point.x, start->point.y, end->point.x, end->point.y);
  apply_connector_frame(s, pos, frame, placed->item.rect.x, placed->item.rect.y, placed->item.origin.first,
                        placed->item.origin.second);
  ++s.state().generation;
  ++s.state().change_counter;
  // Comes last, when the new ids, glue and frame are all in the document for it to work from.
  reroute_glued_connectors(s);
  // Looked up afresh so that the answer describes the connector as it stands after rerouting.
  return object_result(*s.state().document.paragraph_at(pos)->object_at(static_cast<std::size_t>(pos.off)));
}

}  // namespace

void register_connect_command(std::vector<CommandSpec>& out) {
  out.push_back({"shape.connect", "Connect Shapes", "Shape Format › Insert Shapes", "",
                 R"({"start"?: end, "end"?: end}  end: {"path": [..], "off": n, "site"?: n} (glue to that body shape's connection site; nearest one when omitted) | {"x": pt, "y": pt, "page"?: n} (drag the end there: it glues to a shape's site within 12 pt, else stays free there) | null (unglue))",
                 connector_selected, shape_connect, true});
}

}  // namespace tavix::word
