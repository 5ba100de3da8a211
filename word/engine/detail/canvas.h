// Drawing canvases: a group with a canvas style whose members sit at their
// own size and place (its child space always equals its frame).
#pragma once

#include <optional>

#include "word/doc/document.h"

namespace tavix::word {

// A canvas found in its paragraph, for an edit in place.
struct CanvasRef {
  Paragraph* para = nullptr;
  InlineObject::Group* group = nullptr;
};

// The far corners of the drawing members (non-finite values count as 0).
struct CanvasBounds {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Frame sides made finite and kept within 9..4000 pt; the child space
// follows the frame.
void canvas_normalize_frame(InlineObject::Group& g);
// Sets the width and height of a drawing object (a canvas's child space
// follows); false for any other kind, which has no size.
bool canvas_set_member_size(InlineObject& obj, float w, float h);
// None when the canvas has no drawing member.
std::optional<CanvasBounds> canvas_drawing_bounds(const InlineObject::Group& g);

}  // namespace tavix::word
