// A drawing object as the selection hands it out: the position of its
// marker with a copy of the object. Commands change the document through
// the position, never through the copy.
#pragma once

#include <utility>

#include "word/doc/document.h"

namespace tavix::word {

struct ObjectRecord {
  Pos pos;
  InlineObject object;
};

// The object's own width and height in points (0, 0 for other kinds).
std::pair<float, float> drawing_object_size(const InlineObject& obj);

// What the picture commands allow, and so what the crop overlay may ask
// for: each shown side of a picture within 1..4000 pt, and each side cut
// by at most 0.45 of the picture.
inline constexpr float kPictureSideMin = 1, kPictureSideMax = 4000;
inline constexpr float kPictureCropMax = 0.45f;

}  // namespace tavix::word
