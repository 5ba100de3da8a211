// Drawing and erasing ink strokes: a stroke becomes a floating freeform
// shape anchored in the text of the page it was drawn on, placed where its
// points were.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "word/engine/command.h"
#include "word/engine/detail/ink.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

// The body paragraph the page shows at a point: the text column by x, then
// the last top-level paragraph of that column whose top is at or above y.
std::optional<IndexPath> ink_paragraph_at_point(const Document& doc, const layout::LayoutPage& page, float x,
                                                float y) {
  std::vector<float> lefts;
  const std::vector<SectionBreak> breaks = doc.section_breaks();
  // With no matching section the page is treated as one column starting at the left edge of the
  // body.
  if (page.section_index < breaks.size()) {
    for (const auto& [offset, width] : breaks[page.section_index].props.column_boxes()) {
      (void)width;
      lefts.push_back(page.body.x + offset);
    }
  }
  if (lefts.empty()) lefts.push_back(page.body.x);
  // Picks the last column whose left edge is at or before the given x, with half a unit of slack
  // for rounding. With edges at 72 and 320, x = 200 gives column 0, x = 330 column 1, and x = 50
  // none, which sends the caller to its fallback anchor.
  const auto column_of = [&lefts](float at) -> std::optional<std::size_t> {
    std::optional<std::size_t> c;
    for (std::size_t i = 0; i < lefts.size(); ++i)
      if (lefts[i] <= at + 0.5f) c = i;
    return c;
  };
  const auto column = column_of(x);
  if (!column) return std::nullopt;
  std::optional<IndexPath> found;
  for (const layout::LayoutBlock& block : page.items) {
    const auto* lines = block.as<layout::LinesItem>();
    // Only top-level body paragraphs qualify; a path with more than one step lies inside some
    // other block.
    if (!lines || !lines->story.is_body() || lines->path.size() != 1) continue;
    if (column_of(lines->x).value_or(0) != *column) continue;
    // Later matches overwrite earlier ones, so the last in page order wins. With tops at 100, 160
    // and 240, a stroke starting at y = 200 anchors to the paragraph at 160.
    if (lines->y <= y + 0.5f) found = IndexPath(lines->path);
  }
  return found;
}

// The reply for a drawn stroke. `shape` is null when the ink stayed ink, otherwise the name of
// what it became.
CommandResult ink_stroke_result(const Pos& pos, std::uint64_t page, const layout::Rect& rect,
                                std::optional<std::string_view> shape) {
  JsonValue o = JsonValue::object();
  o["pos"] = pos_to_json(pos);
  o["page"] = page;
  o["rect"] = JsonValue::array({float_json(rect.x), float_json(rect.y), float_json(rect.width), float_json(rect.height)});
  o["shape"] = shape ? JsonValue(std::string(*shape)) : JsonValue();
  return o;
}

}  // namespace

namespace ink_cmd {

// One more than the highest order on any body stroke, or 1 when there is none. join_stroke_arrow
// reads a higher order as more recent, so new strokes must rank above existing ones.
std::uint32_t next_ink_order(const Session& s) {
  std::optional<std::uint32_t> best;
  for (const IndexPath& path : s.state().document.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = s.state().document.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    for (const InlineObject& o : p->objects) {
      const auto* sh = o.as<InlineObject::Shape>();
      if (!sh || !sh->freeform || !sh->freeform->ink || !sh->freeform->order) continue;
      best = std::max(best.value_or(0), *sh->freeform->order);
    }
  }
  if (!best) return 1;
  // Holds at the largest value instead of wrapping to 0, which would rank the newest stroke as the
  // oldest.
  return *best == std::numeric_limits<std::uint32_t>::max() ? *best : *best + 1;
}

// Inserts the object into the text and sets its offset so that its top left corner lands at
// `origin` on the page. `first`, the stroke's starting point, only decides which paragraph holds
// the anchor.
std::expected<Pos, SessionError> anchor_ink_object(Session& s, InlineObject object, std::uint64_t page, Point origin,
                                                   Point first) {
  auto layout = s.layout();
  if (page >= layout->pages.size()) return std::unexpected(SessionError::bad_params("no page " + std::to_string(page)));
  Pos pos;
  bool paragraph_anchor = false;
  if (auto path = ink_paragraph_at_point(s.state().document, layout->pages[page], first.x, first.y)) {
    pos = Pos{StoryRef::body(), std::move(*path), 0};
    paragraph_anchor = true;
  } else if (auto line = layout->nearest_body_line_start(page, true, first.y)) {
    pos = *line;
  } else {
    return std::unexpected(SessionError::bad_params("no text on that page to anchor to"));
  }
  if (Float* f = object.float_anchor()) {
    f->h_rel = RelativeFrom::Column;
    // Inserted at offset zero from its column and paragraph, so the layout run below shows where
    // that zero point falls on the page.
    f->v_rel = RelativeFrom::Paragraph;
    f->x = 0;
    f->y = 0;
  }
  if (auto r = s.state().document.insert_object(pos, std::move(object), CharProps{}); !r) {
    return std::unexpected(SessionError::from_edit(r.error()));
  }
  for (Pos* p : {&s.state().selection.anchor, &s.state().selection.focus}) {
    // Inserting the object pushes the following text along, so selection ends beyond it in the
    // same paragraph move too. An end exactly at the insertion point stays in front of the object.
    if (p->story == pos.story && p->path == pos.path && p->off > pos.off) p->off += 3;
  }
  float fx = origin.x, fy = origin.y;
  RelativeFrom h = RelativeFrom::Page, v = RelativeFrom::Page;
  if (paragraph_anchor) {
    layout = relayout(s);
    const auto placed = layout->find_object(pos, page);
    if (!placed) return std::unexpected(SessionError::failed("the stroke isn't laid out"));
    // The wanted corner minus the measured zero point gives the offset: an origin of (150,300)
    // with the object laid out at (72,280) becomes (78,20).
    fx = origin.x - placed->item.rect.x;
    fy = origin.y - placed->item.rect.y;
    h = RelativeFrom::Column;
    v = RelativeFrom::Paragraph;
  }
  auto para = s.state().document.paragraph_at_or_err(pos);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  // `object` was moved into the document, so the anchor has to be looked up again; the pointer
  // taken before the insertion no longer refers to the stored object.
  InlineObject* obj = (*para)->object_at_mut(static_cast<std::size_t>(pos.off));
  Float* f = obj ? obj->float_anchor() : nullptr;
  if (!f) return std::unexpected(SessionError::failed("the stroke isn't laid out"));
  f->x = fx;
  f->y = fy;
  f->h_rel = h;
  f->v_rel = v;
  (*para)->renew_rev();
  return pos;
}

// Draws a stroke from page points, then, when conversion is on, tries to turn it into an arrow or
// a shape. Arguments are checked before the document changes, so a bad colour or tool name inserts
// nothing.
CommandResult draw_stroke(Session& s, const JsonValue& args) {
  auto page_arg = ink_page_arg(s, args);
  if (!page_arg) return std::unexpected(page_arg.error());
  const auto [page, layout] = std::move(*page_arg);
  const DrawState& draw = s.state().view.draw;
  InkTool tool = draw.mode.tool == DrawTool::Pen ? draw.mode.pen : InkTool::Pen;
  if (const JsonValue& t = arg(args, "tool"); t.is_string()) {
    const auto named = ink_tool_from_name(t.get<std::string>());
    if (!named) return std::unexpected(SessionError::bad_params("`tool` is pen, pencil or highlighter"));
    tool = *named;
  }
  // A copy of the tool's settings, so `color` and `width` in the arguments affect this stroke and
  // leave the stored settings alone.
  InkSettings pen = tool == InkTool::Pen ? draw.pen : tool == InkTool::Pencil ? draw.pencil : draw.highlighter;
  if (const JsonValue& c = arg(args, "color"); c.is_string()) {
    const auto rgb = Rgb::parse_hex(c.get<std::string>());
    if (!rgb) return std::unexpected(SessionError::bad_params("`color` is RRGGBB"));
    pen.color = *rgb;
  }
  if (const auto w = arg_points(args, "width")) pen.width = *w;
  const auto [box_w, box_h] = ink_page_box(layout->pages[page]);
  auto points = ink_points_arg(args, box_w, box_h);
  if (!points) return std::unexpected(points.error());
  if (points->empty()) return std::unexpected(SessionError::bad_params("`points` has no usable point"));
  if (page_ink_strokes(s, *layout, page).size() >= kInkMaxPageStrokes) {
    return std::unexpected(SessionError::failed("page " + std::to_string(page) + " already has " +
                                                std::to_string(kInkMaxPageStrokes) + " ink strokes"));
  }
  const float width = std::clamp(pen.width, 0.25f, 72.0f);
  float x0 = points->front().x, y0 = points->front().y, x1 = x0, y1 = y0;
  for (const Point& p : *points) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // The box reaches half a stroke width beyond the points on each side, so the ink's edge isn't
  // cut off. Points from (100,100) to (140,100) at width 4 give the origin (98,98) and a box of 44
  // by 4.
  const Point origin{x0 - width / 2, y0 - width / 2};
  const float bw = std::max(x1 - x0 + width, 1.0f), bh = std::max(y1 - y0 + width, 1.0f);
  // Kept in page coordinates for choosing the anchor; the next step makes the points relative to
  // the box, and after that they are moved away.
  const Point first = points->front();
  for (Point& p : *points) p = {p.x - origin.x, p.y - origin.y};
  Freeform geometry = Freeform::from_stroke(tool, std::move(*points), bw, bh);
  geometry.order = next_ink_order(s);
  InlineObject::Shape shape;
  shape.kind = ShapeKind::Freeform;
  shape.w = bw;
  shape.h = bh;
  shape.stroke = pen.color;
  shape.stroke_width = width;
  // Highlighter ink goes behind the text so the words stay readable; pen and pencil go in front.
  shape.float_.wrap = tool == InkTool::Highlighter ? WrapKind::BehindText : WrapKind::InFrontOfText;
  shape.freeform = SharedBox<Freeform>::make(std::move(geometry));
  auto pos = anchor_ink_object(s, InlineObject(std::move(shape)), page, origin, first);
  if (!pos) return std::unexpected(pos.error());
  const layout::Rect drawn{origin.x, origin.y, bw, bh};
  // Highlighter strokes are never converted, even with the mode on, which agrees with
  // ink_convertible.
  if (tool == InkTool::Highlighter || !draw.ink_to_shape) return ink_stroke_result(*pos, page, drawn, std::nullopt);
  // Joining comes before converting alone, so a head drawn at a line's end becomes part of an
  // arrow instead of a separate shape.
  auto arrow = join_stroke_arrow(s, page, *pos);
  if (!arrow) return std::unexpected(arrow.error());
  if (*arrow) {
    // The arrow may live in the older line's object, and a deletion has shifted the text, so its
    // rectangle is read from a new layout. The drawn box is used only if the arrow isn't found on
    // this page.
    const auto fresh = relayout(s);
    const auto placed = fresh->find_object(**arrow, page);
    return ink_stroke_result(**arrow, page, placed ? placed->item.rect : drawn, "arrow");
  }
  auto converted = convert_ink_object(s, *pos);
  if (!converted) return std::unexpected(converted.error());
  return ink_stroke_result(*pos, page, drawn, *converted);
}

// Removes the one stroke found at the point, as a whole. The reported position is where it stood
// before the deletion.
CommandResult draw_erase(Session& s, const JsonValue& args) {
  auto page_arg = ink_page_arg(s, args);
  if (!page_arg) return std::unexpected(page_arg.error());
  const std::uint64_t page = page_arg->first;
  auto x = ink_number_arg(args, "x");
  if (!x) return std::unexpected(x.error());
  auto y = ink_number_arg(args, "y");
  if (!y) return std::unexpected(y.error());
  const auto hit = ink_stroke_at(s, page, *x, *y);
  if (!hit) return std::unexpected(SessionError::failed("no ink stroke there"));
  if (auto r = delete_object_char(s, hit->pos); !r) return std::unexpected(r.error());
  JsonValue o = JsonValue::object();
  o["erased"] = pos_to_json(hit->pos);
  return o;
}

}  // namespace ink_cmd
}  // namespace tavix::word
