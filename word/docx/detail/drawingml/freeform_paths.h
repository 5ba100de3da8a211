// Free shapes read from a VML path (with its coordinate size and origin)
// and from a DrawingML custom geometry, as the model's polylines: curves
// sampled at eight points, arcs reduced to their end points, formulas not
// evaluated. Both bound their work: a million characters and 40000 numbers
// of a VML path, 256 paths of 5000 points, 8 points a command.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "word/doc/freeform.h"
#include "word/docx/detail/drawingml/vml_shapes.h"
#include "word/docx/xml_tree.h"

namespace tavix {

struct VmlFreeform {
  word::Freeform shape;
  bool no_fill = false;
  bool no_stroke = false;
};

std::optional<VmlFreeform> freeform_from_vml_path(std::string_view path, std::optional<std::string_view> coordsize,
                                                  std::optional<std::string_view> coordorigin, float width,
                                                  float height);
std::optional<word::Freeform> freeform_from_custom_geometry(const XmlElement& shape_properties, float width,
                                                            float height);

// A point of a path in the path's own coordinates.
using PathPoint = VmlPoint;
// De Casteljau: the point of the curve the control points define at t.
PathPoint bezier_point(std::span<const PathPoint> controls, double t);

}  // namespace tavix
