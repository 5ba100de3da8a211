// Grouped objects on the page: the child boxes shared by grouping and
// ungrouping.
#include "word/engine/detail/groups.h"

#include <algorithm>
#include <cmath>

#include "word/engine/detail/canvas.h"
#include "word/engine/detail/objects.h"
#include "word/geom/finite.h"

namespace tavix::word {

namespace {

// Moves drawings into and out of a group by working on boxes, each holding a child's place, size
// and rotation. For a group on the page, the child boxes are laid out upright and then turned
// about the group's centre. Building group children stores offsets from the group's corner, and
// building free objects adds such offsets back to the group's own position. Both work on copies,
// so the source objects are left alone.
float group_size(float v) { return std::isfinite(v) && v >= 0 ? v : 0.0f; }

}  // namespace

float drawing_min_side(const InlineObject& obj) {
  const auto* sh = obj.as<InlineObject::Shape>();
  return sh && sh->story ? 18.0f : 4.0f;
}

// Only a box's centre travels round (`cx`, `cy`); its size stays, and the turn is added to its own
// rotation. With a half turn about (50, 50), a 20 by 20 box at (0, 40) has its centre go from (10,
// 50) to (90, 50) and lands at (80, 40).
std::vector<GroupChildBox> ungroup_child_frame(const Rotation& turn, float cx, float cy,
                                               std::span<const GroupChildBox> boxes) {
  std::vector<GroupChildBox> out;
  out.reserve(boxes.size());
  for (const GroupChildBox& b : boxes) {
    const Point centre = turn.apply_to_point(cx, cy, b.x + b.w / 2, b.y + b.h / 2);
    GroupChildBox box = b;
    box.rotation = Rotation::compose(b.rotation, turn);
    box.x = centre.x - b.w / 2;
    box.y = centre.y - b.h / 2;
    out.push_back(box);
  }
  return out;
}

std::vector<GroupChild> group_child_from_object(std::span<const GroupChildBox> boxes, float group_x, float group_y) {
  std::vector<GroupChild> out;
  out.reserve(boxes.size());
  for (const GroupChildBox& b : boxes) {
    GroupChild child;
    child.x = b.x - group_x;
    child.y = b.y - group_y;
    child.obj = *b.child;
    if (Float* f = child.obj.float_anchor()) {
      canvas_set_member_size(child.obj, b.w, b.h);
      // The alt text is taken out first because the whole Float is reset next; of the old anchor,
      // it alone survives.
      AltText alt = std::move(f->alt);
      *f = Float{};
      f->alt = std::move(alt);
      f->set_rotation(b.rotation);
    }
    out.push_back(std::move(child));
  }
  return out;
}

std::vector<InlineObject> object_from_group_child(std::span<const GroupChildBox> boxes, const Float& group_float) {
  std::vector<InlineObject> out;
  out.reserve(boxes.size());
  for (const GroupChildBox& b : boxes) {
    InlineObject obj = *b.child;
    Float* f = obj.float_anchor();
    if (f) {
      const float least = drawing_min_side(obj);
      // NaN needs its own test, since `std::max(v, least)` would return the NaN.
      const auto raise = [least](float v) { return std::isnan(v) ? least : std::max(v, least); };
      const float w = raise(b.w), h = raise(b.h);
      canvas_set_member_size(obj, w, h);
      AltText alt = std::move(f->alt);
      *f = group_float;
      f->alt = std::move(alt);
      f->set_rotation(b.rotation);
      // Half of any growth is taken off so that the child keeps its centre: a box 2 wide at offset
      // 10, raised to 4, starts at 9.
      f->x = std::clamp(group_float.x + b.x - (w - b.w) / 2, -kObjectMaxOffset, kObjectMaxOffset);
      f->y = std::clamp(group_float.y + b.y - (h - b.h) / 2, -kObjectMaxOffset, kObjectMaxOffset);
    }
    out.push_back(std::move(obj));
  }
  return out;
}

std::vector<GroupChildBox> group_child_page_boxes(const InlineObject& group, float x, float y, float w, float h) {
  // Cleaned before use, because one non-finite number would spread through the centre to every
  // child box.
  x = finite_or(x);
  y = finite_or(y);
  w = finite_or(w);
  h = finite_or(h);
  const Float* f = group.float_anchor();
  std::vector<GroupChildBox> flat;
  for (const InlineObject::ChildBox& b : group.group_child_boxes(x, y, w, h)) {
    const Float* own = b.child ? b.child->float_anchor() : nullptr;
    flat.push_back(GroupChildBox{own ? own->rotation() : Rotation{}, b.x, b.y, b.w, b.h, b.child});
  }
  return ungroup_child_frame(f ? f->rotation() : Rotation{}, x + w / 2, y + h / 2, flat);
}

// Gives left, top, right and bottom of the upright box around the turned one, about the same
// centre. A 40 by 20 box at (0, 0) given a quarter turn yields (10, -10, 30, 30).
std::array<float, 4> group_turned_extent(const GroupChildBox& box) {
  const float w = group_size(box.w), h = group_size(box.h);
  const float x = finite_or(box.x), y = finite_or(box.y);
  const Size turned = box.rotation.rotated_size(w, h);
  const float tw = group_size(turned.w), th = group_size(turned.h);
  const float cx = x + w / 2, cy = y + h / 2;
  return {cx - tw / 2, cy - th / 2, cx + tw / 2, cy + th / 2};
}

}  // namespace tavix::word
