// Painting a laid-out equation: its glyph runs, rules and strokes as
// display items, the equation's baseline at (x, baseline) on the page.
#pragma once

#include "word/layout/display.h"
#include "word/layout/math_layout.h"

namespace tavix::word::layout {

// Page coordinates grow downwards; equation coordinates upwards. Items of
// editing placeholders are left out when `placeholders` is false (print and
// export). Items with a coordinate that is not finite are dropped.
void paint_equation(const EquationLayout& equation, float x, float baseline, float opacity, bool placeholders,
                    display::DisplayList& out);

}  // namespace tavix::word::layout
