// Outlines of DrawingML preset geometries for diagram shapes the model
// cannot draw as a plain shape (rotated, flipped, or of a geometry without
// a shape kind): the preset name's shape kind, the geometry's adjust
// values, its outline points in the box, and the path they make after the
// shape's flips and rotation about the box centre.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/drawing.h"
#include "word/doc/inline_object.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// None: the geometry is always drawn as its outline path.
std::optional<word::ShapeKind> preset_shape_kind(std::string_view preset);
// "val <number>" of the a:gd named `guide` in the a:avLst; `fallback`
// otherwise. Clamped to +-1e9.
double read_adjust_value(const XmlElement* prst_geom, std::string_view guide, double fallback);
// The 7 points of an arrow pointing right, `length` along and `breadth` across.
std::array<std::array<double, 2>, 7> arrow_outline(double length, double breadth, double t1, double t2);

struct OutlineBox {
  double left = 0, top = 0, w = 0, h = 0;
};
struct Outline {
  std::vector<word::PathSeg> segs;
  bool closed = true;
};
// The diagram conversion's own polygons, in the shape's box (x right, y
// down, degrees turning from x towards y).
using OutlinePoint = std::array<double, 2>;
// The pentagon inscribed in the ellipse filling a 2rx x 2ry box, its first
// vertex at the top centre.
std::array<OutlinePoint, 5> pentagon_points(double rx, double ry);
struct OutlineArc {
  double start = 0, sweep = 0;  // degrees
  double cx = 0, rx = 0, cy = 0, ry = 0;
};
// 37 points out along the outer arc, then 37 back along the inner one;
// either may be absent.
std::vector<OutlinePoint> block_arc_points(const std::optional<OutlineArc>& outer,
                                           const std::optional<OutlineArc>& inner);
// (x, y) -> (y, x) for "upDownArrow" only.
std::vector<OutlinePoint> transpose_up_down_arrow(std::string_view preset, std::vector<OutlinePoint> points);
// The right-pointing base arrow turned for "upArrow", "leftArrow" and
// "downArrow" in a w x h box; other names unchanged.
std::vector<OutlinePoint> orient_arrow_points(std::string_view preset, std::vector<OutlinePoint> points, double w,
                                              double h);
// The direct text of the first "a:t" of each child named `name`, joined.
std::string runs_text(std::span<const XmlNode> children, std::string_view name);
// (text of the first "a:p" of each point's "dgm:t", its number); none as
// soon as one point lacks its text or its number.
std::optional<std::vector<std::pair<std::string, std::uint8_t>>> diagram_point_texts(
    std::span<const XmlElement* const> points, std::span<const std::optional<std::uint8_t>> numbers);

Outline outline_path(std::string_view preset, const XmlElement* prst_geom, const OutlineBox& box, double rotation,
                     bool flip_h, bool flip_v);

}  // namespace tavix
