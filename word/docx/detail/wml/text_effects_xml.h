// The w14 text effects of a run (glow, shadow, reflection, outline, fill)
// read from the w:rPr children into the model's TextEffects and written
// back. Theme colours are resolved on reading and written as w14:srgbClr;
// what the model does not keep is written with fixed values.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/char_props.h"
#include "word/doc/text_effects.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// Sets the field the element stands for and returns true; false (and no
// change) for any other element.
bool read_text_effect(const XmlElement& element, std::span<const word::Rgb> theme_colors,
                      word::TextEffects& effects);
std::optional<word::TextFill> read_text_fill(const XmlElement& element, std::span<const word::Rgb> theme_colors);
// (colour, transparency in percent) of the first w14 colour child.
std::optional<std::pair<word::Rgb, float>> read_w14_color(std::span<const XmlNode> children,
                                                          std::span<const word::Rgb> theme_colors);
// (position 0..100, colour) of the stops with a colour among the first 10
// "w14:gs" of the first "w14:gsLst" of a "w14:gradFill".
std::vector<word::GradStop> read_gradient_stops(const XmlElement& grad_fill, std::span<const word::Rgb> theme_colors);
std::optional<word::Rgb> fill_outline_color(const word::TextFill& fill);

void write_text_effects(std::string& out, const word::TextEffects& effects);
void write_w14_color(std::string& out, word::Rgb color, float transparency);

// A theme colour by index: the list's entry, else the built-in one.
word::Rgb theme_color_or_builtin(std::span<const word::Rgb> theme_colors, std::size_t index);

}  // namespace tavix
