// Colours of drawings and charts: theme colour names, the HSL lightness
// modifiers, and the solid colour a DrawingML fill or line stands for,
// resolved against the document's theme colour list. Pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "common/colour/hsl.h"
#include "word/doc/char_props.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// "dk1"/"tx1" 0, "lt1"/"bg1" 1, "dk2"/"tx2" 2, "lt2"/"bg2" 3, "accent1".."accent6"
// 4..9, "hlink" 10, "folHlink" 11.
std::optional<std::size_t> scheme_color_index(std::string_view name);

// Standard HSL, every component 0..1: the tints, shades and luminance
// changes of theme and drawing colours work on the lightness.
using Hsl = colour::Hsl;
Hsl rgb_to_hsl(word::Rgb color);
word::Rgb hsl_to_rgb(double hue, double saturation, double lightness);
// Lightness times `factor` (resp. plus `offset`), kept in 0..1.
word::Rgb hsl_lum_mod(word::Rgb color, double factor);
word::Rgb hsl_lum_off(word::Rgb color, double offset);

// The colour of the first a:solidFill, a:gradFill (its first stop) or
// a:pattFill (its foreground) child of a shape-properties or line element;
// none for no fill, a picture fill or a colour that does not resolve
// (`read_first_fill_color`).
std::optional<word::Rgb> element_fill_colour(const XmlElement& element, std::span<const word::Rgb> theme_colors);

// The colour element itself (a:srgbClr, a:schemeClr, a:sysClr, a:prstClr,
// a:hslClr, a:scrgbClr) with its a:tint, a:shade, a:lumMod, a:lumOff
// modifiers applied in document order (`read_drawing_color`); none for any
// other element.
std::optional<word::Rgb> drawing_colour_value(const XmlElement& colour, std::span<const word::Rgb> theme_colors);

// The colour reading of every DrawingML reader here: a colour element
// (or the element's first colour child) with its a:tint, a:shade, a:lumMod
// and a:lumOff children applied in order, each factor within -10..10 and
// not capped at 1; other children (a:alpha) ignored.
bool is_color_element(std::string_view name);
std::optional<word::Rgb> preset_color(std::string_view name);
std::optional<word::Rgb> read_drawing_color(const XmlElement& element, std::span<const word::Rgb> theme_colors);
// a:noFill and a:blipFill none, a:gradFill its first stop, a:pattFill its
// foreground, anything else read as a colour holder.
std::optional<word::Rgb> read_fill_color(const XmlElement& fill, std::span<const word::Rgb> theme_colors);
// The first a:gradFill, a:pattFill or a:solidFill child, read as a fill.
std::optional<word::Rgb> read_first_fill_color(const XmlElement& element, std::span<const word::Rgb> theme_colors);
inline word::Rgb apply_lum_mod(word::Rgb color, double factor) { return hsl_lum_mod(color, factor); }
inline word::Rgb apply_lum_off(word::Rgb color, double offset) { return hsl_lum_off(color, offset); }

}  // namespace tavix
