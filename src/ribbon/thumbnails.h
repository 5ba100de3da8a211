// The two small pictures the insert buttons and their menus draw: a chart
// type's thumbnail and a shape kind's thumbnail. Decorative positions; the
// compositions, colours and line widths are what a user recognises.
#pragma once

#include <string_view>
#include <vector>

#include "src/paint/painter.h"

namespace tavix::ribbon {

// The curved edge of the pie picture's wedge: for each step i from `first`
// to `last` (inclusive) the point at angle a = i / 12 x 90 degrees x 1.3
// from straight up, clockwise: (cx + r sin a, cy - r cos a). Steps 0 to 12
// run from twelve o'clock to 117 degrees.
std::vector<paint::Vec2> chart_icon_arc_points(paint::Vec2 centre, float radius, int first, int last);

// A chart of `type` ("pie", "line", "scatter", "treemap", "waterfall"; any
// other word: three columns) inside `r`, in its own colours.
void paint_chart_type_icon(paint::Painter& p, const paint::Rect& r, std::string_view type);

// A shape of `kind` ("line", "arrow", "ellipse", "textBox", "triangle",
// "roundedRectangle"; any other word: a rectangle) inside `r`, outlined
// 1.4 wide in `c` and filled with `c` at 18 %.
void paint_shape_icon(paint::Painter& p, const paint::Rect& r, std::string_view kind, paint::Rgba c);

// The fill of a shape thumbnail: each premultiplied channel of `c` times
// 0.18, rounded.
paint::Rgba shape_icon_fill(paint::Rgba c) noexcept;

}  // namespace tavix::ribbon
