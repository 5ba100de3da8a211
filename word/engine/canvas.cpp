// Drawing canvases: the selected canvas, the frame rules every canvas edit
// ends with, and the insertion of a new picture, shape or text box into the
// selected canvas.
#include "word/engine/detail/canvas.h"

#include <algorithm>
#include <cmath>

#include "word/engine/detail/objects.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/geom/finite.h"

namespace tavix::word {

namespace {

constexpr float kCanvasMinSide = 9;
constexpr std::size_t kCanvasMaxMembers = 1000;

}  // namespace

// The child space is kept equal to the frame, so members sit in the canvas at scale 1 and a new
// frame size does not stretch them. Non-finite sides are replaced before the clamp, which a NaN
// would pass through.
void canvas_normalize_frame(InlineObject::Group& g) {
  g.w = std::clamp(finite_or(g.w), kCanvasMinSide, kObjectMaxSide);
  g.h = std::clamp(finite_or(g.h), kCanvasMinSide, kObjectMaxSide);
  g.ch_w = g.w;
  g.ch_h = g.h;
}

// A canvas gets its child space resized along with its frame; an ordinary group keeps `ch_w` and
// `ch_h`, so its children scale with the new size. Returns false, with nothing changed, for an
// object of another kind.
bool canvas_set_member_size(InlineObject& obj, float w, float h) {
  if (auto* i = obj.as<InlineObject::Image>()) {
    i->w = w;
    i->h = h;
  } else if (auto* gr = obj.as<InlineObject::Graphic>()) {
    gr->w = w;
    gr->h = h;
  } else if (auto* sh = obj.as<InlineObject::Shape>()) {
    sh->w = w;
    sh->h = h;
  } else if (auto* g = obj.as<InlineObject::Group>()) {
    g->w = w;
    g->h = h;
    if (g->canvas) {
      g->ch_w = w;
      g->ch_h = h;
    }
  } else {
    return false;
  }
  return true;
}

std::optional<CanvasBounds> canvas_drawing_bounds(const InlineObject::Group& g) {
  std::optional<CanvasBounds> out;
  for (const GroupChild& c : g.children) {
    if (!is_drawing_object(c.obj)) continue;
    const auto [w, h] = drawing_object_size(c.obj);
    const float x0 = finite_or(c.x), y0 = finite_or(c.y);
    const float x1 = x0 + finite_or(w), y1 = y0 + finite_or(h);
    if (!out) {
      // Seeded from the first drawing rather than an empty box at 0, which would pull the origin
      // into the bounds: members spanning 10 to 30 and 25 to 60 give 10 to 60.
      out = CanvasBounds{x0, y0, x1, y1};
      continue;
    }
    out->x0 = std::min(out->x0, x0);
    out->y0 = std::min(out->y0, y0);
    out->x1 = std::max(out->x1, x1);
    out->y1 = std::max(out->y1, y1);
  }
  return out;
}

std::expected<Pos, SessionError> Session::selected_canvas() const {
  auto selected = selected_object();
  if (!selected || !is_drawing_canvas(selected->object)) {
    return std::unexpected(SessionError::not_available("select a drawing canvas first"));
  }
  return selected->pos;
}

// Fetches the canvas for editing. The result points into the document, so use it before the next
// edit that can move the paragraph or its objects.
std::expected<CanvasRef, SessionError> Session::canvas_at(const Pos& pos) {
  auto para = state().document.paragraph_at_or_err(pos);
  if (!para) return std::unexpected(SessionError::from_edit(para.error()));
  InlineObject* obj =
      pos.off <= (*para)->text.size() ? (*para)->object_at_mut(static_cast<std::size_t>(pos.off)) : nullptr;
  if (!obj) return std::unexpected(SessionError::failed("object vanished"));
  auto* g = obj->as<InlineObject::Group>();
  if (!g || !g->canvas) return std::unexpected(SessionError::not_available("select a drawing canvas first"));
  return CanvasRef{*para, g};
}

// Three outcomes: an empty optional when no canvas is selected and nothing was inserted, the new
// member's index, or an error.
std::expected<std::optional<std::size_t>, SessionError> Session::insert_into_selected_canvas(InlineObject obj) {
  auto selected = selected_object();
  if (!selected || !is_drawing_canvas(selected->object)) return std::optional<std::size_t>{};
  const auto* seen = selected->object.as<InlineObject::Group>();
  if (seen->children.size() >= kCanvasMaxMembers) return std::unexpected(SessionError::failed("the drawing canvas is full"));
  if (!is_drawing_object(obj)) return std::unexpected(SessionError::bad_params("not a picture or shape"));
  auto [ow, oh] = drawing_object_size(obj);
  ow = finite_or(ow);
  oh = finite_or(oh);
  // Shrinks to fit and never enlarges: 400 by 100 in a canvas of 200 by 200 gives min(1, 0.5, 2) =
  // 0.5, hence 200 by 50.
  const float scale = std::min({1.0f, seen->w / std::max(ow, 1.0f), seen->h / std::max(oh, 1.0f)});
  const float nw = std::max(ow * scale, 1.0f), nh = std::max(oh * scale, 1.0f);
  canvas_set_member_size(obj, nw, nh);
  if (auto* g = obj.as<InlineObject::Group>()) {
    g->ch_w = nw;
    g->ch_h = nh;
  }
  if (Float* f = obj.float_anchor()) *f = Float{};
  auto canvas = canvas_at(selected->pos);
  if (!canvas) return std::unexpected(canvas.error());
  InlineObject::Group& g = *canvas->group;
  const std::size_t n = g.children.size();
  // Centres the member and shifts it by 12 per existing member, starting over after six, without
  // passing the far edge: in 200 with a side of 100, `d` 24 gives 74, while `d` 60 would give 110
  // and is held at 100.
  const float d = 12.0f * static_cast<float>(n % 6);
  const auto place = [d](float c, float s) { return std::min(std::max(c - s, 0.0f), std::max(d + (c - s) / 2, 0.0f)); };
  GroupChild child;
  child.x = place(g.w, nw);
  child.y = place(g.h, nh);
  child.obj = std::move(obj);
  g.children.push_back(std::move(child));
  canvas_normalize_frame(g);
  canvas->para->renew_rev();
  ++state().change_counter;
  state().modified = true;
  return std::optional<std::size_t>{n};
}

}  // namespace tavix::word
