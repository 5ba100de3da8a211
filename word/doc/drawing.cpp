/*
 * Tests whether a shape's extra properties are all unset.
 */
#include "word/doc/drawing.h"

namespace tavix::word {

bool ShapeExtra::is_empty() const {
  // Optionals count by presence: a corner of 0 is not empty.
  return id == 0 && !warp && !start && !end && !arrow_start && !arrow_end && !corner && dash.is_solid() && !fill_alpha;
}

}  // namespace tavix::word
