// Small pieces of DrawingML output for the shape, canvas and story writers:
// a solid or empty fill, the dash of an outline, and the label that names
// a drawn object in its non-visual properties.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/char_props.h"
#include "word/doc/freeform.h"
#include "word/doc/line_dash.h"

namespace tavix {

// a:noFill for none, else a:solidFill holding one a:srgbClr.
void write_fill_color(std::string& out, const std::optional<word::Rgb>& color);

// Nothing for a solid line or an empty custom dash; a:prstDash for a
// preset; a:custDash with the first 64 (dash, space) pairs otherwise.
void write_line_dash(std::string& out, const word::LineDash& dash);

enum class LabelKind : std::uint8_t { Shape, Ink };

// What an ink drawing's label carries besides its name: the tool (none when
// unknown), and a number shown only when `numbered`.
struct InkLabel {
  std::optional<word::InkTool> tool;
  bool numbered = false;
  std::uint32_t number = 0;
};

// "Ink Pen name #3" for ink with a known tool, "Shape name" otherwise.
std::string object_label(LabelKind kind, const std::optional<InkLabel>& ink, std::string_view name);

}  // namespace tavix
