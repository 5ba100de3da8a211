// Outlines of DrawingML preset geometries for diagram shapes the model
// cannot draw as a plain shape (rotated, flipped, or of a geometry without
// a shape kind): the preset name's shape kind, the geometry's adjust
// values, its outline points in the box, and the path they make after the
// shape's flips and rotation about the box centre.
#pragma once

#include <array>
#include <optional>
#include <string_view>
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
Outline outline_path(std::string_view preset, const XmlElement* prst_geom, const OutlineBox& box, double rotation,
                     bool flip_h, bool flip_v);

}  // namespace tavix
