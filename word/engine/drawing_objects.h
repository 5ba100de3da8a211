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

}  // namespace tavix::word
