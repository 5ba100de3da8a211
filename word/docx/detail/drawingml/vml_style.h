// Editing the markup of a kept embedded object so that it shows the
// object's current size, position, rotation and flips: the VML "style"
// rebuilt around the declarations it keeps, DrawingML extents in EMU, one
// attribute set or added; and the test for the decorative-picture
// extension.
#pragma once

#include <string>
#include <string_view>

#include "word/doc/inline_object.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// Two decimals at most, trailing zeros and point dropped; clamped to
// ±14400, not-a-number gives "0".
std::string css_points(float value);
bool keeps_style_declaration(std::string_view declaration, bool absolute);
std::string rebuild_vml_style(std::string_view style, const word::Float& anchor, float width, float height);
void set_extent_emu(XmlElement& element, float width, float height);
void set_attribute(XmlElement& element, std::string_view name, std::string_view value);
bool is_decorative_ext(const XmlElement& element);

}  // namespace tavix
