// Grouped objects on the page: the child boxes shared by grouping and
// ungrouping.
#include "word/engine/detail/groups.h"

#include <cmath>

namespace tavix::word {

namespace {

float group_finite(float v) { return std::isfinite(v) ? v : 0.0f; }
float group_size(float v) { return std::isfinite(v) && v >= 0 ? v : 0.0f; }

}  // namespace

std::vector<GroupChildBox> group_child_page_boxes(const InlineObject& group, float x, float y, float w, float h) {
  x = group_finite(x);
  y = group_finite(y);
  w = group_finite(w);
  h = group_finite(h);
  const Float* f = group.float_anchor();
  const Rotation turn = f ? f->rotation() : Rotation{};
  const float cx = x + w / 2, cy = y + h / 2;
  std::vector<GroupChildBox> out;
  for (const InlineObject::ChildBox& b : group.group_child_boxes(x, y, w, h)) {
    const Point centre = turn.apply_to_point(cx, cy, b.x + b.w / 2, b.y + b.h / 2);
    const Float* own = b.child ? b.child->float_anchor() : nullptr;
    GroupChildBox box;
    box.rotation = Rotation::compose(own ? own->rotation() : Rotation{}, turn);
    box.w = b.w;
    box.h = b.h;
    box.x = centre.x - b.w / 2;
    box.y = centre.y - b.h / 2;
    box.child = b.child;
    out.push_back(box);
  }
  return out;
}

std::array<float, 4> group_turned_extent(const GroupChildBox& box) {
  const float w = group_size(box.w), h = group_size(box.h);
  const float x = group_finite(box.x), y = group_finite(box.y);
  const Size turned = box.rotation.rotated_size(w, h);
  const float tw = group_size(turned.w), th = group_size(turned.h);
  const float cx = x + w / 2, cy = y + h / 2;
  return {cx - tw / 2, cy - th / 2, cx + tw / 2, cy + th / 2};
}

}  // namespace tavix::word
