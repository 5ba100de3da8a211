// The parts of VML shape reading the DOCX reader shares: properties of a
// VML style text, the floating position and wrapping of a shape, its
// rotation and flips, its shape type number, the text box inside it, a text
// watermark, and the fraction and number-pair values; and the mapping of
// VML path points into the shape's box. Nothing here writes VML.
//
// Lengths are points (a bare number is points; pt, in, cm, mm, pc, pi, px
// and emu convert), clamped to +-14400. Nothing fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/inline_object.h"
#include "word/docx/xml_tree.h"
#include "word/geom/length.h"

namespace tavix {

// The trimmed value of the first item whose trimmed name equals `name`
// (ASCII case ignored).
std::optional<std::string_view> css_property(std::string_view style, std::string_view name);

word::Float float_from_vml_style(const XmlElement& shape, std::string_view style, bool outside_cell);
word::Rotation rotation_from_vml_style(std::string_view style);
std::optional<uint32_t> vml_shape_type_number(const XmlElement& shape, const XmlElement* shapetype,
                                              std::string_view type_ref);

struct VmlTextbox {
  const XmlElement* textbox = nullptr;  // v:textbox
  const XmlElement* content = nullptr;  // its w:txbxContent
};
// Depth-first, document order, below depth 257.
std::optional<VmlTextbox> find_vml_textbox(const XmlElement& element, std::size_t depth);

std::optional<word::Watermark> read_vml_watermark(const XmlElement& shape);

// "50%" 0.5, "32768f" 0.5, "0.3" 0.3; clamped to 0..1; none when unreadable.
std::optional<float> parse_vml_fraction(std::string_view text);
// "x,y" as two lengths.
std::optional<std::pair<float, float>> parse_number_pair(const XmlElement& element, std::string_view attribute);

struct VmlPoint {
  double x = 0, y = 0;
};
// ((x - ox) * sx, (y - oy) * sy), each rounded once to single precision.
std::vector<word::Point> map_vml_points(std::span<const VmlPoint> points, double ox, double oy, double sx,
                                        double sy);

}  // namespace tavix
