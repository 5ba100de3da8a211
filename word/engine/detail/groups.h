// Grouped objects on the page: where a group shows each of its children.
#pragma once

#include <vector>

#include "word/doc/document.h"
#include "word/geom/length.h"

namespace tavix::word {

// One child as the group shows it: its unturned box, centred where the
// turned group puts its centre, and its rotation combined with the group's.
struct GroupChildBox {
  Rotation rotation;
  float x = 0, y = 0, w = 0, h = 0;
  const InlineObject* child = nullptr;
};

// The boxes of the drawable children of `group` laid into the box
// (x, y, w, h) and turned with the group about the box's centre.
std::vector<GroupChildBox> group_child_page_boxes(const InlineObject& group, float x, float y, float w, float h);

// The axis-aligned box around a child box turned by its rotation, as
// (x0, y0, x1, y1); sizes that are not finite and not negative count as 0.
std::array<float, 4> group_turned_extent(const GroupChildBox& box);

}  // namespace tavix::word
