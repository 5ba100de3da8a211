// DrawingML shape properties of pictures, shapes, groups and WordArt: the
// transform, colours with their opacity, the effect list, preset guides,
// the text warp and custom geometry, read into and written from the model.
//
// Units: DrawingML lengths are EMU (12700 a point), angles 60000ths of a
// degree, alpha thousandths of a percent; the model holds points, degrees
// and transparency in percent (0 opaque). Readers never fail; writers
// clamp what is out of range and write a value that is not finite as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "word/doc/drawing.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_write.h"
#include "word/geom/length.h"

namespace tavix {

struct XfrmBox {
  float x = 0, y = 0;
  float cx = 0, cy = 0;
  std::optional<std::pair<float, float>> ch_off;
  std::optional<std::pair<float, float>> ch_ext;
  friend bool operator==(const XfrmBox&, const XfrmBox&) = default;
};

// The a:xfrm child (a w14:xfrm only when there is none) of `properties`.
XfrmBox read_xfrm(const XmlElement* properties);
// The element itself when it is a transform, else its a:xfrm child.
std::optional<word::Rotation> read_xfrm_rotation(const XmlElement& element);

struct DrawingColor {
  std::optional<word::Rgb> color;
  float transparency = 0;  // percent
  friend bool operator==(const DrawingColor&, const DrawingColor&) = default;
};
// The first colour element among `children` and its a:alpha.
DrawingColor read_drawing_color(std::span<const XmlNode> children);

word::ShapeEffects read_effect_list(const XmlElement& effect_list);
// The integer of `val N` in the a:avLst guide named `name`.
std::optional<int64_t> avlst_guide_value(const XmlElement& element, std::string_view name);
std::optional<word::TextWarp> read_text_warp(const XmlElement& warp);

// rot, flipH, flipV as far as the rotation needs them.
XmlAttrs xfrm_rotation_attrs(const word::Rotation& rotation);
void write_xfrm(std::string& out, const word::Rotation& rotation, float x, float y, float cx, float cy);
void write_xfrm_rotation_only(std::string& out, const word::Rotation& rotation);
// a:srgbClr with an a:alpha that is always written.
void write_srgb_color(std::string& out, word::Rgb color, float transparency);
void write_effect_list(std::string& out, const word::ShapeEffects& effects);
void write_text_warp(std::string& out, const word::TextWarp& warp);
void write_custom_geometry(std::string& out, const word::Freeform& freeform, float width, float height);
void write_path_point(std::string& out, std::string_view command, word::Point point);

// Points to EMU for a position (clamped to +-14400 points) and for an
// extent (0..14400); not finite gives 0.
int64_t position_to_emu(float points);
int64_t extent_to_emu(float points);

}  // namespace tavix
