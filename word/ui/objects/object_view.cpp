// Selecting, drawing and dragging objects on the canvas.
#include "word/ui/objects/object_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "word/doc/connector.h"
#include "word/engine/params.h"
#include "word/geom/length.h"
#include "word/ui/objects/crop_view.h"
#include "word/ui/canvas/dashes.h"
#include "word/ui/icons/icons.h"
#include "word/ui/objects/object_boxes.h"
#include "word/ui/objects/object_smart_art.h"
#include "word/ui/objects/text_box_link.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// Draws the frames, handles, guides and drag previews of objects selected on the canvas, and turns
// pointer and key input into selection changes and edit commands. A press is resolved by
// object_hit_at and passed to press_object, which stores a drag in editor.object_drag. Later
// frames take that drag out, update its geometry and put it back, and paint_object_overlay draws
// from the same state. The edit command runs when the button is released. Drag geometry is in page
// points, so each drawing or hit test converts with the page's screen box and the zoom.
constexpr float kRotationHandleReach = 8;  // screen points
// Divided by the zoom before it is compared with page coordinates: at zoom 2 a guide pulls from 3
// page points, which is still 6 on the screen.
constexpr float kGuideReach = 6;           // screen points a guide pulls from
constexpr float kFrameStroke = 1.25f;
constexpr float kHandleRadius = 4.5f, kHandleShadowRadius = 5.5f;
constexpr float kRotationRadius = 5.5f, kRotationShadowRadius = 6.5f;
constexpr float kShadowDrop = 0.75f;
constexpr float kDash = 4, kDashGap = 3;
// The lower size limit handed to the drag geometry. A shape that holds a text story gets the
// larger one.
constexpr float kSmallestObject = 4, kSmallestTextShape = 18;  // points
constexpr float kConnectorEndReach = 7;  // screen points
constexpr float kConnectorHandleRadius = 4.5f, kConnectorHandleStroke = 1.2f;
constexpr float kSiteRadius = 3.5f;
// Measured on the page, unlike the reaches above, so they grow on the screen with the zoom: a snap
// of 12 points covers 24 screen points at zoom 2.
constexpr float kSiteSearch = 48, kSiteSnap = 12;  // points
constexpr float kPaneButtonIcon = 20, kPaneButtonMargin = 2, kPaneButtonRadius = 4;
// The dragged object's picture is drawn at two thirds of its opacity.
constexpr ImU32 kDragPreviewTint = IM_COL32(255, 255, 255, 170);

// Keeps divisions by the zoom finite: zero, negative, NaN and infinite values all become 0.01.
float safe_zoom(float zoom) { return std::isfinite(zoom) && zoom > 0.01f ? zoom : 0.01f; }

// Null both when the position has no paragraph and when the paragraph has no object at that
// offset, so callers need a single check.
const InlineObject* object_of(const Document& doc, const Pos& pos) {
  const Paragraph* para = doc.paragraph_at(pos);
  return para ? para->object_at(pos.off) : nullptr;
}

// Graphics can be selected, but they get no handles and start no drag. The hit test, the press,
// the overlay and the cursor all ask here to stay in agreement.
bool is_graphic(const Document& doc, const Pos& pos) {
  const InlineObject* obj = object_of(doc, pos);
  return obj && obj->is<InlineObject::Graphic>();
}

// A paragraph at the top level of its story, in the body, a header or a footer.
bool is_movable(const Document& doc, const Pos& pos) {
  // Decides whether a page position may be sent for the object: press_object starts no move
  // without it, and finish_drag leaves page, x and y out of a resize.
  return pos.path.size() <= 3 && pointer_story_allows(doc, pos.story);
}

// Connectors are edited by their two ends instead of a frame, and they are never offered as
// something to connect to.
bool is_connector(ShapeKind kind) {
  return kind == ShapeKind::StraightConnector || kind == ShapeKind::ElbowConnector ||
         kind == ShapeKind::CurvedConnector;
}

// A picture, a group or a shape without a text box.
bool is_directly_draggable(const Document& doc, const Pos& pos) {
  // A shape with a text story is left out, so a press on it selects it at once even when it lies
  // behind the text.
  const InlineObject* obj = object_of(doc, pos);
  if (!obj) return false;
  if (obj->is<InlineObject::Image>() || obj->is<InlineObject::Group>()) return true;
  const auto* shape = obj->as<InlineObject::Shape>();
  return shape && !shape->story;
}

// The text selection a press began is dropped when an object drag takes over.
void cancel_text_drag(Canvas& canvas) {
  canvas.selecting = false;
  canvas.unit_drag.reset();
  canvas.column_drag.reset();
}

ImVec2 at(FramePoint p) { return {p.x, p.y}; }

// Page point to screen point: with the page's left edge at 100 and zoom 1.5, x = 40 lands at 160.
FramePoint on_screen(const Box& page, FramePoint p, float zoom) { return {page.x0 + zoom * p.x, page.y0 + zoom * p.y}; }

// A filled handle marks an end that is glued to a shape, or would snap to one during a drag. The
// corner radius is half the side, which makes the square a circle.
void connector_handle(Painter& painter, const ObjectColours& colours, FramePoint c, bool filled) {
  const Rect r{{c.x - kConnectorHandleRadius, c.y - kConnectorHandleRadius},
               {c.x + kConnectorHandleRadius, c.y + kConnectorHandleRadius}};
  painter.fill_rect(r, filled ? colours.accent : colours.handle_fill, kConnectorHandleRadius);
  painter.stroke_rect(r, colours.accent, kConnectorHandleStroke, kConnectorHandleRadius);
}

// A dragged connector end: the sites of the shapes near it drawn, the line
// from the fixed end to where the moving end goes, and the moving end.
void paint_connector_drag(Painter& painter, const ObjectColours& colours, const Editor& editor,
                          const tavix::word::DocumentLayout& layout, std::span<const Box> pages, float zoom,
                          const ObjectPointerDrag& drag) {
  // The ends are looked up again in the current layout on each paint. The page number indexes both
  // the screen boxes and the layout pages, so it is checked against both.
  const auto ends = selected_connector_ends(editor, layout);
  if (!ends || ends->placement.page >= pages.size() || ends->placement.page >= layout.pages.size()) return;
  const std::uint64_t page_index = ends->placement.page;
  const Box& box = pages[static_cast<std::size_t>(page_index)];
  const Document& doc = editor.session->document();
  const Pos own = ends->placement.position();
  const FramePoint point = drag.connector_point;
  std::optional<FramePoint> site;
  float best = 0;
  // Candidates are body objects on the connector's own page. The connector itself, other
  // connectors and objects that are not shapes are passed over.
  for (const layout::LayoutBlock& block : layout.pages[page_index].items) {
    const auto* item = block.as<layout::ObjectItem>();
    if (!item || !item->story.is_body()) continue;
    const layout::ObjectPlacement other{*item, page_index};
    const Pos pos = other.position();
    if (pos == own) continue;
    const InlineObject* obj = object_of(doc, pos);
    const auto* shape = obj ? obj->as<InlineObject::Shape>() : nullptr;
    if (!shape || is_connector(shape->kind)) continue;
    const layout::Rect& r = item->rect;
    // A cheap box test before any site is computed: the unturned rectangle grown by 48 points on
    // each side must hold the point. As a negated range test it also skips a NaN coordinate.
    if (!(point.x >= r.x - kSiteSearch && point.x <= r.x + r.width + kSiteSearch && point.y >= r.y - kSiteSearch &&
          point.y <= r.y + r.height + kSiteSearch))
      continue;
    const tavix::word::Rect frame{r.x, r.y, r.width, r.height};
    const std::size_t count = connection_sites(shape->kind, r.width, r.height).size();
    for (std::size_t k = 0; k < count; ++k) {
      // The spin goes in with the unturned frame, so the sites follow a turned shape. An index
      // without a point is skipped.
      const auto p = connection_site_point(shape->kind, frame, item->spin, k);
      if (!p) continue;
      const FramePoint c = on_screen(box, {p->x, p->y}, zoom);
      const Rect dot{{c.x - kSiteRadius, c.y - kSiteRadius}, {c.x + kSiteRadius, c.y + kSiteRadius}};
      painter.stroke_rect(dot, colours.accent, 1.0f, kSiteRadius);
      // Each site of a nearby shape is drawn, but only one within 12 points can attract the end.
      // With sites 9 and 5 points away the second wins; one 13 points away is just drawn. On a tie
      // the first found stays.
      const float d = std::hypot(p->x - point.x, p->y - point.y);
      if (d <= kSiteSnap && (!site || d < best)) {
        site = FramePoint{p->x, p->y};
        best = d;
      }
    }
  }
  // The end that is not being dragged stays where the layout has it.
  const FramePoint fixed = drag.connector_end == ConnectorEnd::end ? ends->start : ends->end;
  // Only the drawing snaps. drag.connector_point keeps the pointer's own position, and that is
  // what the shape.connect command receives on release.
  const FramePoint moving = site.value_or(point);
  painter.line(at(on_screen(box, fixed, zoom)), at(on_screen(box, moving, zoom)), colours.accent, 1.5f);
  connector_handle(painter, colours, on_screen(box, moving, zoom), site.has_value());
}

// A rectangle whose corner radius is half its side, which gives a circle. Without a stroke colour
// it is only filled, as the shadows are.
void disc(Painter& painter, FramePoint c, float radius, ImU32 fill, std::optional<ImU32> stroke) {
  const Rect r{{c.x - radius, c.y - radius}, {c.x + radius, c.y + radius}};
  painter.fill_rect(r, fill, radius);
  if (stroke) painter.stroke_rect(r, *stroke, kFrameStroke, radius);
}

void dashed(Painter& painter, std::span<const FramePoint> points, ImU32 colour) {
  std::vector<ImVec2> path;
  path.reserve(points.size());
  for (const FramePoint& p : points) path.push_back(at(p));
  for (const auto& [a, b] : dashes_along(path, kDash, kDashGap)) painter.line(a, b, colour, kFrameStroke);
}

// The accent at 8 % (premultiplied channels scaled and rounded).
ImU32 faint(ImU32 colour) {
  // Each channel is scaled in its own byte and shifted back, alpha included: 255 becomes 20 (20.4
  // rounded) and 0x7A, which is 122, becomes 10.
  auto channel = [&](int shift) { return ImU32(std::lround(double((colour >> shift) & 0xFF) * 0.08)) << shift; };
  return channel(0) | channel(8) | channel(16) | channel(24);
}

// Stands in for the object's picture when there is none to show, and while rotating. The frame is
// already in screen points; the angle turns its outline.
void paint_drag_outline(Painter& painter, const ObjectColours& colours, const FrameRect& frame, float angle) {
  const auto outline = frame_outline(frame, angle);
  const std::array<ImVec2, 4> corners{at(outline[0]), at(outline[1]), at(outline[2]), at(outline[3])};
  painter.fill_polygon(corners, faint(colours.accent));
  for (std::size_t i = 1; i < outline.size(); ++i)
    painter.line(at(outline[i - 1]), at(outline[i]), colours.accent, kFrameStroke);
}

ObjectColours colours_for(const Editor& editor) {
  return editor.session && editor.session->view().dark_mode ? ObjectColours::dark() : ObjectColours::light();
}

// The width of a page without its markup area.
float page_text_width(const layout::LayoutPage& page) { return std::max(page.width - page.markup_width, 0.f); }

// The guides of the page a moved frame is on: the page, its text area and
// the turned boxes of its other floating objects (not the moved one, nor
// those inside its own text box).
std::vector<Guide> drag_guides(const ObjectPointerDrag& drag, const tavix::word::DocumentLayout& layout,
                               std::uint64_t page_index) {
  // The index is not checked here; snap_move has compared it with the page count before the call.
  const layout::LayoutPage& page = layout.pages[page_index];
  const Pos moved = drag.placement.position();
  // Set when the moved object has a text box. Objects inside that box travel with it, so guides
  // taken from them would follow the frame being snapped.
  const std::optional<std::uint32_t> own_text = drag.placement.item.text_box;
  std::vector<GuideFrame> others;
  // Header and footer objects give guides as well, since they share the page with the moved frame.
  for (const auto* items : {&page.header_items, &page.footer_items, &page.items}) {
    for (const layout::LayoutBlock& block : *items) {
      const auto* item = block.as<layout::ObjectItem>();
      if (!item || item->wrap == WrapKind::Inline) continue;
      const layout::ObjectPlacement other{*item, page_index};
      if (other.position() == moved) continue;
      if (own_text && !item->story.is_body() && item->story.part == *own_text) continue;
      const layout::Rect b = other.rotated_bounds();
      others.push_back({b.x, b.y, b.width, b.height});
    }
  }
  return page_guides(page_text_width(page), page.height, {page.body.x, page.body.y, page.body.width, page.body.height},
                     others);
}

// Fits the turned bounding box to the guides, then shifts the unturned preview frame by the same
// amount. A shift moves both alike, so this holds at any angle. It needs the preview frame of the
// current pointer position, so it runs after object_drag_update.
void snap_move(ObjectPointerDrag& drag, const tavix::word::DocumentLayout& layout, float zoom) {
  const std::uint64_t page = drag.geometry.target_page;
  if (page >= layout.pages.size()) return;
  // A copy of the placement carries the preview frame and angle, so that rotated_bounds gives the
  // box for where the object is now, not where the layout has it.
  layout::ObjectPlacement moved = drag.placement;
  const FrameRect& f = drag.geometry.preview_rect;
  moved.item.rect = {f.x, f.y, f.width, f.height};
  moved.item.spin.angle = drag.geometry.angle;
  const layout::Rect b = moved.rotated_bounds();
  const std::vector<Guide> guides = drag_guides(drag, layout, page);
  const GuideSnap snap = snap_to_guides({b.x, b.y, b.width, b.height}, guides, kGuideReach / safe_zoom(zoom));
  drag.geometry.preview_rect.x += snap.dx;
  drag.geometry.preview_rect.y += snap.dy;
  // Kept for the overlay, which draws these lines across the page.
  drag.guides = snap.matched;
}

// The text pane button beside a selected SmartArt graphic, on the screen.
std::optional<Rect> text_pane_button(Editor& editor, std::span<const Box> pages, float zoom) {
  if (!editor.canvas.canvas_rect) return std::nullopt;
  const auto corner = smart_art_frame_button(editor, pages, zoom, *editor.canvas.canvas_rect);
  if (!corner) return std::nullopt;
  // The icon plus a margin on both sides: 20 + 2 * 2 = 24 screen points.
  const float side = kPaneButtonIcon + 2 * kPaneButtonMargin;
  return Rect{{corner->first, corner->second}, {corner->first + side, corner->second + side}};
}

// Turns a finished drag into one command. A press released before the drag started changes
// nothing.
void finish_drag(Editor& editor, const ObjectPointerDrag& drag) {
  const ObjectDrag& g = drag.geometry;
  if (!g.started) return;
  const FrameRect& f = g.preview_rect;
  switch (g.mode) {
    case ObjectDragMode::move:
      (void)editor.run_command(drag.copy ? "arrange.copyTo" : "arrange.bounds",
                               JsonValue{{"page", g.target_page}, {"x", f.x}, {"y", f.y}});
      break;
    case ObjectDragMode::resize: {
      JsonValue args{{"width", f.width}, {"height", f.height}};
      const Pos pos = drag.placement.position();
      // Dragging a left or top handle also moves the corner, so a floating object sends its
      // position with its size. An inline or nested object takes its place from the text and sends
      // only width and height.
      if (drag.placement.item.wrap != WrapKind::Inline && is_movable(editor.session->document(), pos)) {
        args["page"] = g.target_page;
        args["x"] = f.x;
        args["y"] = f.y;
      }
      (void)editor.run_command("arrange.bounds", std::move(args));
      break;
    }
    case ObjectDragMode::rotate:
      (void)editor.run_command("arrange.rotation", JsonValue{{"degrees", normalize_angle(g.angle)}});
      break;
  }
}

// Counts only key-down events; the release of Escape does not cancel a drag.
bool escape_pressed(std::span<const KeyEvent> keys) {
  return std::any_of(keys.begin(), keys.end(), [](const KeyEvent& e) {
    const auto* press = std::get_if<KeyPress>(&e);
    return press && press->pressed && press->key == Key::Escape;
  });
}

// A move shows the object's picture; so does a resize of an unturned
// picture (stretched with its frame). Other drags show an outline.
bool wants_preview(const ObjectPointerDrag& drag) {
  if (drag.connector_end != ConnectorEnd::none) return false;
  const ObjectDrag& g = drag.geometry;
  return g.mode == ObjectDragMode::move ||
         (g.mode == ObjectDragMode::resize && drag.is_picture && drag.placement.item.spin.is_identity());
}

// The object's picture at the drag's frame: into the frame itself, or for
// a turned object into its turned box, moved as far as the frame moved.
void paint_drag_preview(Painter& painter, const ObjectPointerDrag& drag, std::span<const Box> pages, float zoom,
                        const FrameRect& frame) {
  const ObjectDrag& g = drag.geometry;
  // An unturned picture fills the current frame exactly, so a resize stretches it without
  // rendering it again.
  if (drag.placement.item.spin.is_identity()) {
    painter.tinted_image({{frame.x, frame.y}, {frame.x + frame.width, frame.y + frame.height}},
                         drag.preview.texture(), kDragPreviewTint);
    return;
  }
  const layout::Rect& r = drag.preview.region();
  // Only a move reaches this point, because wants_preview refuses a resize of a turned object. The
  // size therefore stays and the rendered region just shifts: a frame going from x = 100 to 130
  // takes a region at x = 90 to 120.
  const float dx = g.preview_rect.x - g.start_rect.x, dy = g.preview_rect.y - g.start_rect.y;
  const auto box = object_screen_frame(pages, g.target_page, r.x + dx, r.y + dy, r.width, r.height, zoom);
  if (!box) return;
  painter.tinted_image({{box->x, box->y}, {box->x + box->width, box->y + box->height}}, drag.preview.texture(),
                       kDragPreviewTint);
}

ObjectPointerDrag start_drag(const ObjectHit& hit, std::pair<float, float> press, float min_size, bool is_picture,
                             bool copy) {
  ObjectPointerDrag drag;
  const layout::Rect& r = hit.placement.item.rect;
  drag.placement = hit.placement;
  // Start and preview frames begin equal, as do the start and target pages. The start values stay
  // as the reference for later movement while the preview changes.
  drag.geometry.start_rect = drag.geometry.preview_rect = {r.x, r.y, r.width, r.height};
  drag.geometry.page = drag.geometry.target_page = hit.placement.page;
  drag.geometry.press = {press.first, press.second};
  drag.geometry.angle = normalize_angle(hit.placement.item.spin.angle);
  // The handle below has a meaning only for a resize; the other modes carry it along unused.
  drag.geometry.mode = hit.kind == ObjectHitKind::move     ? ObjectDragMode::move
                       : hit.kind == ObjectHitKind::resize ? ObjectDragMode::resize
                                                           : ObjectDragMode::rotate;
  drag.geometry.handle = hit.handle;
  drag.min_size = min_size;
  drag.is_picture = is_picture;
  drag.copy = copy;
  return drag;
}

// A press on an object: adds it to the selection, or selects it and starts
// its drag.
bool press_object(Editor& editor, const ObjectHit& hit, const PointerFrame& pointer) {
  // Returning true means the press is used up here; false lets the text have it as well.
  Session& session = *editor.session;
  const Pos pos = hit.placement.position();
  const bool ctrl = pointer.mods.ctrl || pointer.mods.primary;
  // With an object already selected, Shift adds the pressed one and Ctrl adds it only if it is a
  // different one. Ctrl on the selected object itself falls through and starts a copying drag.
  // Presses on handles are excluded, so modifiers there act on the resize or rotation.
  if ((pointer.mods.shift || ctrl) && hit.kind == ObjectHitKind::move) {
    const auto layout = session.layout();
    if (const auto selected = selected_object_placement(editor, *layout)) {
      if (selected->position() != pos || pointer.mods.shift) {
        (void)editor.run_command("select.addObject", JsonValue{{"pos", pos_to_json(pos)}});
        return true;
      }
    }
  }
  // A picture, group or plain shape behind the text is not selected by the
  // press: the click goes on to the text unless the pointer drags it.
  if (hit.kind == ObjectHitKind::move && hit.placement.item.wrap == WrapKind::BehindText &&
      is_directly_draggable(session.document(), pos)) {
    const InlineObject* obj = object_of(session.document(), pos);
    // The drag is stored although the press is not taken, so the text and the drag both follow the
    // pointer until object_pointer_input sees which one it becomes.
    editor.object_drag = start_drag(hit, *pointer.pos, kSmallestObject, obj && obj->is<InlineObject::Image>(), false);
    editor.object_drag->pending_select = true;
    return false;
  }
  (void)select_object_at(editor, pos);
  // The selection is read back instead of assumed. If selecting failed, or left an object in a
  // story the pointer may not edit, the press is still used up but no drag starts.
  const auto selected = session.selected_object();
  if (!selected || !pointer_story_allows(session.document(), selected->pos.story)) return true;
  const auto* shape = selected->object.as<InlineObject::Shape>();
  const float min_size = shape && shape->story ? kSmallestTextShape : kSmallestObject;
  if (is_graphic(session.document(), pos)) return true;
  // Such an object can still be resized or rotated by its handles; only the move is refused.
  if (hit.kind == ObjectHitKind::move && !is_movable(session.document(), pos)) return true;
  const bool is_picture = selected->object.is<InlineObject::Image>();
  // Ctrl starts the move as a copy. This is just the first value: while the button is down the
  // flag follows the key.
  editor.object_drag = start_drag(hit, *pointer.pos, min_size, is_picture, hit.kind == ObjectHitKind::move && ctrl);
  return true;
}

}  // namespace

// Allows the body, headers and footers. Other parts, such as text boxes, are refused, and so is a
// part number the document does not have.
bool pointer_story_allows(const Document& doc, StoryRef story) {
  if (story.is_body()) return true;
  const auto it = doc.parts.find(story.part);
  return it != doc.parts.end() && (it->second.kind == PartKind::header || it->second.kind == PartKind::footer);
}

CommandAnswer select_object_at(Editor& editor, const Pos& pos) {
  // Offsets count UTF-8 bytes, and U+FFFC takes three of them: an object at offset 10 is selected
  // by the range 10 to 13.
  Pos end = pos;
  end.off += 3;  // the object's one U+FFFC character
  return editor.select_range(pos, end);
}

StoryRef acting_story(const Session& session) {
  // The story in which the pointer looks for objects. A focus in another kind of part, such as a
  // text box, falls back to the body, so body objects can be hit while text in a box is edited.
  const StoryRef focus = session.selection().focus.story;
  return pointer_story_allows(session.document(), focus) ? focus : StoryRef::body();
}

ObjectColours ObjectColours::dark() {
  ObjectColours c;
  c.accent = IM_COL32(0x7A, 0x93, 0xF0, 0xFF);
  c.handle_fill = IM_COL32(0xF2, 0xF2, 0xF2, 0xFF);
  c.handle_shadow = IM_COL32(0, 0, 0, 90);
  c.guide = IM_COL32(0xE0, 0x4C, 0xB0, 0xFF);
  return c;
}

// Scales position and size from page points to the screen: with the page's left edge at 20 and
// zoom 2, x = 10 and width 50 become 40 and 100. Gives nothing for a page without a screen box.
std::optional<FrameRect> object_screen_frame(std::span<const Box> pages, std::uint64_t page, float x, float y,
                                             float width, float height, float zoom) {
  if (page >= pages.size()) return std::nullopt;
  const Box& b = pages[static_cast<std::size_t>(page)];
  return FrameRect{b.x0 + zoom * x, b.y0 + zoom * y, zoom * width, zoom * height};
}

std::optional<layout::ObjectPlacement> selected_object_placement(const Editor& editor,
                                                                 const tavix::word::DocumentLayout& layout) {
  if (!editor.session) return std::nullopt;
  const Session& session = *editor.session;
  const auto selected = session.selected_object();
  if (!selected || !pointer_story_allows(session.document(), selected->pos.story)) return std::nullopt;
  // A header or footer object can stand on several pages, so the pointer's page goes along with
  // the lookup.
  return layout.find_object(selected->pos, session.pointer_page());
}

std::optional<ConnectorEnds> selected_connector_ends(const Editor& editor, const tavix::word::DocumentLayout& layout) {
  if (!editor.session) return std::nullopt;
  const auto selected = editor.session->selected_object();
  const auto* shape = selected ? selected->object.as<InlineObject::Shape>() : nullptr;
  if (!shape || !is_connector(shape->kind)) return std::nullopt;
  auto placed = selected_object_placement(editor, layout);
  if (!placed) return std::nullopt;
  // The corners of the connector's own extent (a flat line is laid out one
  // point high), swapped on a flipped axis.
  const float x0 = placed->item.rect.x, y0 = placed->item.rect.y;
  // The start takes the top left corner and the end the bottom right until flips swap them. At x =
  // 100 with width 60, a horizontal flip puts the start at 160 and the end at 100. Negative sizes
  // count as zero.
  float sx = x0, ex = x0 + std::max(shape->w, 0.f), sy = y0, ey = y0 + std::max(shape->h, 0.f);
  if (shape->float_.flip_h) std::swap(sx, ex);
  if (shape->float_.flip_v) std::swap(sy, ey);
  ConnectorEnds ends{*placed, {sx, sy}, {ex, ey}};
  // An end is glued when the shape's extra data holds a connection for it; without extra data both
  // are free.
  ends.start_glued = shape->extra && shape->extra->start.has_value();
  ends.end_glued = shape->extra && shape->extra->end.has_value();
  return ends;
}

ConnectorEnd connector_end_at(const Editor& editor, const tavix::word::DocumentLayout& layout,
                              std::span<const Box> pages, float zoom, float px, float py) {
  const auto ends = selected_connector_ends(editor, layout);
  if (!ends || ends->placement.page >= pages.size()) return ConnectorEnd::none;
  const Box& box = pages[static_cast<std::size_t>(ends->placement.page)];
  // Measured on the screen, so the ends are equally easy to grab at any zoom.
  const auto near = [&](FramePoint p) {
    const FramePoint c = on_screen(box, p, zoom);
    return std::hypot(c.x - px, c.y - py) <= kConnectorEndReach;
  };
  // The end is tested before the start, so on a connector short enough for both to be in reach the
  // end is taken.
  if (near(ends->end)) return ConnectorEnd::end;
  if (near(ends->start)) return ConnectorEnd::start;
  return ConnectorEnd::none;
}

std::optional<ObjectHit> object_hit_at(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                       std::span<const Box> pages, float zoom, float px, float py) {
  // A NaN or infinite coordinate would make the distance tests below meaningless.
  if (!editor.session || !std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
  const Session& session = *editor.session;
  const StoryRef story = acting_story(session);
  // The handles of the selected object.
  if (const auto selected = selected_object_placement(editor, layout);
      selected && selected->position().story == story && !is_graphic(session.document(), selected->position())) {
    // Handles are tested before any object body, since they reach beyond the frame and may lie
    // over a neighbouring object. The whole test uses screen points, so their reach does not
    // change with the zoom.
    const layout::Rect& r = selected->item.rect;
    if (const auto frame = object_screen_frame(pages, selected->page, r.x, r.y, r.width, r.height, zoom)) {
      const float angle = normalize_angle(selected->item.spin.angle);
      const FramePoint turn = frame_rotation_handle(*frame, angle);
      // The rotation handle goes first and wins where its reach overlaps a resize handle.
      if (std::hypot(turn.x - px, turn.y - py) <= kRotationHandleReach) return ObjectHit{*selected, ObjectHitKind::rotate};
      if (const auto handle = object_handle_at(*frame, angle, px, py))
        return ObjectHit{*selected, ObjectHitKind::resize, *handle};
    }
  }
  // The body of an object under the pointer.
  const auto point = pointer_page_point(pages, layout, zoom, px, py);
  if (!point) return std::nullopt;
  // The search is limited to the acting story. The reach is divided by the zoom because the layout
  // works in page points.
  const auto found =
      layout.object_at(point->page, story.kind, story.part, point->x, point->y, kObjectBodyReach / safe_zoom(zoom));
  if (!found) return std::nullopt;
  return ObjectHit{*found, ObjectHitKind::move};
}

// Takes a frame already in screen points. The border comes first and the discs after it, so the
// handles cover the line beneath them.
void paint_object_frame(Painter& painter, const ObjectColours& colours, const FrameRect& frame, bool dash,
                        bool handles, bool rotation_handle, float angle) {
  angle = normalize_angle(angle);
  const auto outline = frame_outline(frame, angle);
  // A fully transparent accent leaves out the border, while the handles are still drawn if asked
  // for.
  if ((colours.accent >> IM_COL32_A_SHIFT) & 0xFF) {
    if (dash) {
      dashed(painter, outline, colours.accent);
    } else if (angle != 0) {
      // An axis-aligned rectangle cannot be turned, so a turned frame is drawn line by line from
      // its outline.
      for (std::size_t i = 1; i < outline.size(); ++i)
        painter.line(at(outline[i - 1]), at(outline[i]), colours.accent, kFrameStroke);
    } else {
      painter.stroke_rect({{frame.x, frame.y}, {frame.x + frame.width, frame.y + frame.height}}, colours.accent,
                          kFrameStroke);
    }
  }
  if (handles && rotation_handle) {
    const FramePoint c = frame_rotation_handle(frame, angle);
    // The shadow is one point larger in radius and 0.75 lower, and is drawn first so that the
    // handle leaves only its rim showing.
    disc(painter, {c.x, c.y + kShadowDrop}, kRotationShadowRadius, colours.handle_shadow, std::nullopt);
    disc(painter, c, kRotationRadius, colours.handle_fill, colours.accent);
    const auto arrow = frame_rotation_arrow(c);
    for (std::size_t i = 1; i < arrow.size(); ++i) painter.line(at(arrow[i - 1]), at(arrow[i]), colours.accent, 1.0f);
    disc(painter, arrow.back(), 1.3f, colours.accent, std::nullopt);
  }
  if (handles) {
    for (const auto& [handle, p] : frame_handle_points(frame, angle)) {
      disc(painter, {p.x, p.y + kShadowDrop}, kHandleShadowRadius, colours.handle_shadow, std::nullopt);
      disc(painter, p, kHandleRadius, colours.handle_fill, colours.accent);
    }
  }
}

// Draws exactly one state, and the first that applies wins: crop mode, a dragged connector end, a
// selected connector, a started drag, then the selection at rest. Nothing is shown in read mode.
void paint_object_overlay(Editor& editor, Painter& painter, const tavix::word::DocumentLayout& layout,
                          std::span<const Box> pages, float zoom) {
  if (!editor.session || editor.session->view().read_mode) return;
  Session& session = *editor.session;
  if (crop_paint(editor, painter, layout, pages, zoom)) return;
  const ObjectColours colours = colours_for(editor);
  // Must come before the selected connector below: the connector stays selected during the drag,
  // and its resting handles would be drawn in place of the moving line.
  if (editor.object_drag && editor.object_drag->connector_end != ConnectorEnd::none) {
    if (editor.object_drag->geometry.started)
      paint_connector_drag(painter, colours, editor, layout, pages, zoom, *editor.object_drag);
    return;
  }
  if (const auto ends = selected_connector_ends(editor, layout); ends && ends->placement.page < pages.size()) {
    // A selected connector shows its two ends, nothing else.
    const Box& box = pages[static_cast<std::size_t>(ends->placement.page)];
    connector_handle(painter, colours, on_screen(box, ends->start, zoom), ends->start_glued);
    connector_handle(painter, colours, on_screen(box, ends->end, zoom), ends->end_glued);
    return;
  }
  if (editor.object_drag && editor.object_drag->geometry.started) {
    const ObjectPointerDrag& drag = *editor.object_drag;
    const ObjectDrag& g = drag.geometry;
    const FrameRect& f = g.preview_rect;
    // Uses the target page, which may differ from the page the drag began on.
    const auto frame = object_screen_frame(pages, g.target_page, f.x, f.y, f.width, f.height, zoom);
    if (!frame || g.target_page >= layout.pages.size()) return;
    // Without a rendered picture the outline takes its place, so a started drag stays visible.
    if (g.mode != ObjectDragMode::rotate && drag.preview && wants_preview(drag))
      paint_drag_preview(painter, drag, pages, zoom, *frame);
    else
      paint_drag_outline(painter, colours, *frame, g.angle);
    if (g.mode == ObjectDragMode::rotate) {
      const RotationLabel label = rotation_preview_label(*frame, g.angle);
      const ImVec2 size = painter.text_size(label.text);
      // Lifted by half the text height, which centres the label vertically on its anchor.
      painter.text({label.at.x, label.at.y - size.y / 2}, label.text, colours.accent);
      return;
    }
    paint_object_frame(painter, colours, *frame, false, false, false, g.angle);
    // The guides the frame lies on.
    const Box& box = pages[static_cast<std::size_t>(g.target_page)];
    // Horizontal guides stop before the markup area. A page 812 wide with 200 of markup at zoom
    // 1.5 gives a line of 612 * 1.5 = 918 screen points, cut at the page box if that ends sooner.
    const float right = std::min(box.x1, box.x0 + zoom * page_text_width(layout.pages[g.target_page]));
    for (const Guide& guide : drag.guides) {
      if (guide.axis == GuideAxis::horizontal) {
        const float y = box.y0 + zoom * guide.value;
        painter.line({box.x0, y}, {right, y}, colours.guide, 1.0f);
      } else {
        const float x = box.x0 + zoom * guide.value;
        painter.line({x, box.y0}, {x, box.y1}, colours.guide, 1.0f);
      }
    }
    return;
  }
  // The further selected objects, then the selected one with its handles.
  const std::vector<Pos> selected = session.selected_objects();
  // Starts at 1 because entry 0 is the main object, which is drawn last, above the others and with
  // handles.
  for (std::size_t i = 1; i < selected.size(); ++i) {
    const auto placed = layout.find_object(selected[i], session.pointer_page());
    if (!placed) continue;
    const layout::Rect& r = placed->item.rect;
    if (const auto frame = object_screen_frame(pages, placed->page, r.x, r.y, r.width, r.height, zoom))
      paint_object_frame(painter, colours, *frame, false, false, false, placed->item.spin.angle);
  }
  if (const auto button = text_pane_button(editor, pages, zoom)) {
    const UiPalette ui = session.view().dark_mode ? UiPalette::dark() : UiPalette::light();
    painter.fill_rect(*button, ui.popup_fill, kPaneButtonRadius);
    painter.stroke_rect(*button, ui.popup_border, 1, kPaneButtonRadius);
    const ImVec2 inset{kPaneButtonMargin, kPaneButtonMargin};
    // The icon gets the button less its margin on each side: 24 - 2 * 2 = 20 points.
    paint_command_icon(painter, {{button->min.x + inset.x, button->min.y + inset.y}, {button->max.x - inset.x, button->max.y - inset.y}},
                       "textPane", ui.icon, ui.accent);
  }
  const auto placed = selected_object_placement(editor, layout);
  if (!placed) return;
  const layout::Rect& r = placed->item.rect;
  const auto frame = object_screen_frame(pages, placed->page, r.x, r.y, r.width, r.height, zoom);
  if (!frame) return;
  // A graphic shows a plain frame, matching object_hit_at, which offers no handles for it.
  const bool handles = !is_graphic(session.document(), placed->position());
  paint_object_frame(painter, colours, *frame, false, handles, handles, placed->item.spin.angle);
}

// Runs once per frame and returns true when the input must not reach the text. The order is crop
// mode, a running drag, text box links, right clicks, double clicks, then fresh presses. A running
// drag comes before any hit test, so it keeps the pointer even when it leaves the object.
bool object_pointer_input(Editor& editor, const PointerFrame& pointer, std::span<const KeyEvent> keys,
                          const tavix::word::DocumentLayout& layout, std::span<const Box> pages, float zoom,
                          float pixels_per_point) {
  if (!editor.session || editor.session->view().read_mode) return false;
  // The crop mode sees the input first; a click outside the frame ends it
  // and then acts as usual.
  if (crop_pointer(editor, pointer, keys, layout, pages, zoom)) return true;
  // Crop mode is still on but did not take the input, so the object handling stays out of the way.
  if (editor.crop.mode) return false;
  // Escape counts only while the canvas has the focus, so closing something elsewhere does not end
  // a drag.
  const bool escape = editor.canvas.has_focus && escape_pressed(keys);
  if (editor.object_drag) {
    // The drag is taken out of the editor first, so every path that wants to continue must store
    // it again. A path that just returns ends the drag.
    ObjectPointerDrag drag = std::move(*editor.object_drag);
    editor.object_drag.reset();
    if (escape) {
      // Dropped without a command; the Escape the keys already saw does not
      // take the object's selection with it.
      const Pos pos = drag.placement.position();
      const auto selected = editor.session->selected_object();
      // Selects the object again if the Escape took its selection. A pending drag has not selected
      // anything yet, so it leaves the selection alone.
      if (!drag.pending_select && (!selected || selected->pos != pos))
        (void)select_object_at(editor, pos);
      return true;
    }
    if (drag.connector_end != ConnectorEnd::none) {
      ObjectDrag& g = drag.geometry;
      if (pointer.down) {
        // The end follows the pointer while it is over the connector's page.
        if (pointer.pos && g.page < pages.size() && g.page < layout.pages.size()) {
          const auto [px, py] = *pointer.pos;
          // Over another page the last point on the connector's own page is kept, because the
          // point is stored without a page of its own.
          if (nearest_box(pages, px, py) == std::optional<std::size_t>(g.page)) {
            const Box& box = pages[static_cast<std::size_t>(g.page)];
            // The reverse of on_screen: a pointer at 160 with the page edge at 100 and zoom 1.5
            // gives x = 40.
            drag.connector_point = {(px - box.x0) / safe_zoom(zoom), (py - box.y0) / safe_zoom(zoom)};
            g.started = true;
          }
        }
        editor.object_drag = std::move(drag);
      } else if (g.started) {
        // Sent only if the end has moved over the page at least once; a plain click on an end
        // changes nothing.
        const JsonValue end{{"page", g.page}, {"x", drag.connector_point.x}, {"y", drag.connector_point.y}};
        (void)editor.run_command("shape.connect",
                                 JsonValue{{drag.connector_end == ConnectorEnd::start ? "start" : "end", end}});
      }
      return true;
    }
    // An object behind the text was pressed but not selected. Until the drag starts, each frame
    // returns false so that the text goes on handling the pointer.
    if (drag.pending_select) {
      if (!pointer.down || !pointer.pos) {
        if (!pointer.down) {
          cancel_text_drag(editor.canvas);
          return false;  // a click: the text had it
        }
        // The button is down but the pointer has no position, so the drag waits unchanged for the
        // next frame.
        editor.object_drag = std::move(drag);
        return false;
      }
      // The flag is on for a picture without Shift and for any other object with Shift; the key
      // reverses what is usual for the object.
      object_drag_update(drag.geometry, pages, pointer.mods.shift != drag.is_picture, pointer.pos->first,
                         pointer.pos->second, zoom, drag.min_size);
      if (!drag.geometry.started) {
        editor.object_drag = std::move(drag);
        return false;
      }
      (void)select_object_at(editor, drag.placement.position());
      // The pointer has moved far enough: the object is selected, the text selection the press
      // began is dropped, and the same frame goes on below as an ordinary drag.
      cancel_text_drag(editor.canvas);
      drag.pending_select = false;
    }
    if (pointer.down) {
      // Without a position the geometry stays as the last frame left it, and the drag goes on.
      if (pointer.pos) {
        const auto [px, py] = *pointer.pos;
        ObjectDrag& g = drag.geometry;
        if (g.mode == ObjectDragMode::rotate) {
          object_rotate_update(g, pages, pointer.mods.shift, px, py, zoom);
        } else {
          // Read again in each frame, so Ctrl can be pressed or let go in mid-drag. The release
          // frame does not read it, so the last state with the button down decides between copy
          // and move.
          drag.copy = g.mode == ObjectDragMode::move && (pointer.mods.ctrl || pointer.mods.primary);
          object_drag_update(g, pages, pointer.mods.shift != drag.is_picture, px, py, zoom, drag.min_size);
          // Only snap_move fills the guides. Without clearing, lines from an earlier frame would
          // stay on the screen when snapping is off or Alt is held.
          drag.guides.clear();
          if (g.mode == ObjectDragMode::move && g.started && editor.alignment_guides && !pointer.mods.alt)
            snap_move(drag, layout, zoom);
        }
      }
      if (drag.geometry.started && wants_preview(drag)) {
        const float scale = drag_preview_scale(zoom, pixels_per_point);
        // The picture is rendered once the drag has started, and again only when the scale or the
        // document's change counter differs from what it was made with.
        if (!drag.preview.current(scale, editor.session->change_counter()))
          drag.preview = render_drag_preview(editor, editor.host.textures, layout, drag.placement, scale);
      }
      editor.object_drag = std::move(drag);
      return true;
    }
    // The button is up. The geometry of the last frame with it down is committed, and the drag
    // ends because it is not stored again.
    finish_drag(editor, drag);
    return true;
  }
  if (text_box_link_pointer(editor, pointer, escape, layout, pages)) return true;
  if (!pointer.pos) return false;
  const auto [px, py] = *pointer.pos;
  // A right click on an object selects it for the context menu.
  if (pointer.secondary_clicked) {
    // With the focus in a header or footer, a right click is left to the text there.
    const StoryRef focus = editor.session->selection().focus.story;
    if (!focus.is_body() && pointer_story_allows(editor.session->document(), focus)) return false;  // a header or footer
    const auto hit = object_hit_at(editor, layout, pages, zoom, px, py);
    if (!hit) return false;
    const Pos pos = hit->placement.position();
    const auto selected = editor.session->selected_objects();
    // A right click on an object that is already selected keeps the whole selection, so the menu
    // can act on all of it.
    if (std::none_of(selected.begin(), selected.end(), [&](const Pos& p) { return p == pos; }))
      (void)select_object_at(editor, pos);
    editor.canvas.synonyms.reset();  // the menu is the object's
    return true;
  }
  // The release of a double or triple click on an object: the text pane of
  // a selected SmartArt graphic, else nothing (its press was handled).
  if (pointer.click_count >= 2 && !pointer.pressed) {
    // Off an object the click belongs to the text. On one it is used up even when no pane opens,
    // so the text does not select a word or paragraph beneath it.
    if (!object_hit_at(editor, layout, pages, zoom, px, py)) return false;
    if (pointer.click_count == 2 && editor.session->selected_smart_art())
      (void)editor.run_command("smartArt.textPane", JsonValue{{"value", true}});
    return true;
  }
  if (!pointer.pressed) return false;
  // The button lies beside the frame and may cover another object, so it is tested before the
  // objects.
  if (const auto button = text_pane_button(editor, pages, zoom); button && contains(*button, {px, py})) {
    smart_art_text_pane_clicked(editor);
    return true;
  }
  if (const ConnectorEnd end = connector_end_at(editor, layout, pages, zoom, px, py); end != ConnectorEnd::none) {
    // Present without a check: connector_end_at has just found an end from the same editor and
    // layout.
    const auto ends = selected_connector_ends(editor, layout);
    ObjectPointerDrag drag;
    drag.placement = ends->placement;
    const layout::Rect& r = ends->placement.item.rect;
    drag.geometry.start_rect = drag.geometry.preview_rect = {r.x, r.y, r.width, r.height};
    drag.geometry.page = drag.geometry.target_page = ends->placement.page;
    drag.geometry.press = {px, py};
    // This field alone marks the drag as one of a connector end; object_pointer_input and the
    // overlay branch on it before they look at the mode.
    drag.connector_end = end;
    editor.object_drag = std::move(drag);
    return true;
  }
  const auto hit = object_hit_at(editor, layout, pages, zoom, px, py);
  if (!hit) return false;
  return press_object(editor, *hit, pointer);
}

// The cursor is worked out after the input, so it already reflects a drag that began or ended in
// this frame. When no object claims the pointer, shape keeps the caller's value.
bool object_canvas_pointer(Editor& editor, const PointerFrame& pointer, std::span<const KeyEvent> keys,
                           const tavix::word::DocumentLayout& layout, std::span<const Box> pages, float zoom,
                           float pixels_per_point, bool hovered, PointerShape& shape) {
  const bool took = object_pointer_input(editor, pointer, keys, layout, pages, zoom, pixels_per_point);
  if (hovered && pointer.pos)
    if (const auto over = object_cursor(editor, layout, pages, zoom, pointer.pos->first, pointer.pos->second))
      shape = *over;
  return took;
}

bool enter_selected_text_box(Editor& editor) {
  if (!editor.session) return false;
  const Session& session = *editor.session;
  const auto selected = session.selected_object();
  const auto* shape = selected ? selected->object.as<InlineObject::Shape>() : nullptr;
  if (!shape || !shape->story || !pointer_story_allows(session.document(), selected->pos.story)) return false;
  const auto part = session.document().parts.find(*shape->story);
  if (part == session.document().parts.end() || part->second.kind != PartKind::textBox) return false;
  std::uint32_t first = *shape->story;
  // Linked text boxes share one text, held by the first box of the chain, so the caret goes there
  // whichever box is selected.
  if (const auto chain = session.document().text_box_chain_of(first); chain && !chain->empty()) first = chain->front();
  const Pos end = session.document().story_end(StoryRef::of_part(first));
  return bool(editor.set_caret(end));
}

bool handle_object_key(Editor& editor, Key key, const Modifiers& mods) {
  if (!editor.session) return false;
  const auto selected = editor.session->selected_object();
  if (!selected || !pointer_story_allows(editor.session->document(), selected->pos.story)) return false;
  // Steps are in points: 6 normally, 1 with a modifier for fine placing. Shift does not change the
  // step.
  const float step = mods.alt || mods.ctrl || mods.primary || mods.mac_command ? 1.f : 6.f;
  float dx = 0, dy = 0;
  switch (key) {
    case Key::Down: dy = step; break;
    case Key::Up: dy = -step; break;
    case Key::Left: dx = -step; break;
    case Key::Right: dx = step; break;
    // On an object without a text box this returns false, so the key is left to the caller.
    case Key::Enter: return enter_selected_text_box(editor);
    default: return false;
  }
  // A nudge the command refuses reports the key as not handled.
  return bool(editor.run_command("arrange.nudge", JsonValue{{"dx", dx}, {"dy", dy}}));
}

// hx and hy tell the side the handle is on, 0 meaning the middle. Equal signs, such as (-1, -1) or
// (1, 1), are the top left and bottom right corners; unequal signs are the other diagonal.
PointerShape resize_cursor(FrameHandle handle) {
  if (handle.hx == 0) return PointerShape::resize_vertical;
  if (handle.hy == 0) return PointerShape::resize_horizontal;
  return handle.hx == handle.hy ? PointerShape::resize_nwse : PointerShape::resize_nesw;
}

std::optional<PointerShape> object_cursor(const Editor& editor, const tavix::word::DocumentLayout& layout,
                                          std::span<const Box> pages, float zoom, float px, float py) {
  if (!editor.session || editor.session->view().read_mode) return std::nullopt;
  if (editor.crop.mode) return crop_cursor(editor, layout, pages, zoom, px, py);
  // A running drag fixes the cursor whatever lies under the pointer, since the pointer often
  // leaves the object or its handle.
  if (const auto& drag = editor.object_drag) {
    if (drag->connector_end != ConnectorEnd::none) return PointerShape::crosshair;
    const ObjectDrag& g = drag->geometry;
    switch (g.mode) {
      // The copy cursor waits until the drag has started, so Ctrl with a still pointer does not
      // announce a copy.
      case ObjectDragMode::move: return drag->copy && g.started ? PointerShape::copy : PointerShape::move;
      case ObjectDragMode::resize: return resize_cursor(g.handle);
      case ObjectDragMode::rotate: return PointerShape::crosshair;
    }
  }
  // Tested in the same order as a press, connector ends before objects, so the cursor shows what a
  // press would do.
  if (connector_end_at(editor, layout, pages, zoom, px, py) != ConnectorEnd::none) return PointerShape::crosshair;
  const auto hit = object_hit_at(editor, layout, pages, zoom, px, py);
  if (!hit) return std::nullopt;
  // A graphic can be selected but not dragged, so the move cursor would promise too much.
  if (is_graphic(editor.session->document(), hit->placement.position())) return PointerShape::arrow;
  switch (hit->kind) {
    case ObjectHitKind::move: return PointerShape::move;
    case ObjectHitKind::resize: return resize_cursor(hit->handle);
    case ObjectHitKind::rotate: return PointerShape::crosshair;
  }
  return std::nullopt;
}

}  // namespace tavix::word::ui
