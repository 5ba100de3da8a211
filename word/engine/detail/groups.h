// Grouped objects on the page: where a group shows each of its children.
#pragma once

#include <array>
#include <span>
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

// The smallest side a moved or freed object keeps: 18 pt for a text box
// (a shape with a text story), 4 pt for anything else.
float drawing_min_side(const InlineObject& obj);

// Each child box turned with a group of rotation `turn` about (cx, cy): its
// centre moves with the group, its size stays, and its rotation is its own
// followed by the group's.
std::vector<GroupChildBox> ungroup_child_frame(const Rotation& turn, float cx, float cy,
                                               std::span<const GroupChildBox> boxes);

// The members of a new group whose top-left is (group_x, group_y): each
// object sized to its box, placed in line with text with only its
// alternative text and the box's rotation kept.
std::vector<GroupChild> group_child_from_object(std::span<const GroupChildBox> boxes, float group_x, float group_y);

// The free objects that take a group's place, from boxes in the group's own
// frame: each raised to its minimum size about its centre, floating as the
// group floats, at the group's offsets plus its box, with its own
// alternative text and the box's rotation.
std::vector<InlineObject> object_from_group_child(std::span<const GroupChildBox> boxes, const Float& group_float);

// The boxes of the drawable children of `group` laid into the box
// (x, y, w, h) and turned with the group about the box's centre.
std::vector<GroupChildBox> group_child_page_boxes(const InlineObject& group, float x, float y, float w, float h);

// The axis-aligned box around a child box turned by its rotation, as
// (x0, y0, x1, y1); sizes that are not finite and not negative count as 0.
std::array<float, 4> group_turned_extent(const GroupChildBox& box);

}  // namespace tavix::word
