// The DrawingML preset geometry of a sheet shape: what a workbook's drawing
// part writes for it, and what another package (the document's Word export)
// draws it with.
#pragma once

#include <string_view>

#include "sheet/model/objects.h"

namespace tavix {

// "rect", "roundRect", "ellipse", "triangle" or "line" (a line and an
// arrow); "rect" for a text box, an icon and an ink stroke.
std::string_view shape_preset_geometry(ShapeType kind) noexcept;

}  // namespace tavix
