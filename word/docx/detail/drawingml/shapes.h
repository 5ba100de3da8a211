// The drawing vocabulary of the Word model read from DrawingML and VML
// shapes: shape kinds from preset names and VML type numbers, line dashes,
// fill opacity, VML colours, drawing percentages and the ink tool and
// index kept in an ink drawing's name. Pure functions: what does not fit
// gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "word/doc/char_props.h"
#include "word/doc/freeform.h"
#include "word/doc/inline_object.h"
#include "word/doc/line_dash.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// A shape's fill, line colour and line width (points, 0..100); no colour
// means none is painted.
struct ShapePaint {
  std::optional<word::Rgb> fill;
  std::optional<word::Rgb> line;
  float line_width = 0;
  friend bool operator==(const ShapePaint&, const ShapePaint&) = default;
};

// From the shape's properties (wps:spPr) first, its style's fill and line
// references (a:fillRef, a:lnRef with an idx above 0) where the properties
// say nothing; either element may be missing.
ShapePaint shape_fill_and_line(const XmlElement* properties, const XmlElement* style, std::span<const word::Rgb> theme);

word::ShapeKind shape_kind_from_preset(std::string_view preset);
std::optional<word::ShapeKind> shape_kind_from_vml_type(int64_t type);
std::optional<word::LineDash> line_dash_of(const XmlElement& line);
// The a:alpha of the first solid fill's colour, 0..1; 1 without one.
float solid_fill_opacity(const XmlElement& properties);
std::optional<word::Rgb> parse_vml_colour(std::string_view text);
// "50%" -> 50000; "50000" -> 50000.
std::optional<uint32_t> parse_drawing_percentage(std::string_view text);
std::optional<word::InkTool> ink_tool_from_drawing_name(std::string_view name);
std::optional<uint32_t> ink_index_from_drawing_name(std::string_view name);

}  // namespace tavix
