// The document's design: the built-in themes and paragraph-spacing presets,
// and the two routines that carry a theme into the style sheet.
#pragma once

#include <array>
#include <string_view>

#include "word/doc/char_props.h"

namespace tavix::word {

class Session;

struct ThemePreset {
  std::string_view name;
  std::string_view heading_font;
  std::string_view body_font;
  std::array<Rgb, 6> accents;
};

struct SpacingPreset {
  std::string_view value;
  float space_after = 8;
  float line_spacing = 1.15f;
};

// In the order the theme list shows them.
extern const std::array<ThemePreset, 6> THEME_PRESETS;
// The named presets; every other value takes `kDefaultSpacing`.
extern const std::array<SpacingPreset, 6> SPACING_PRESETS;
inline constexpr SpacingPreset kDefaultSpacing{"default", 8, 1.15f};

// The preset whose name equals `name` ignoring ASCII case, or null.
const ThemePreset* find_theme_preset(std::string_view name);

// The heading and body theme fonts: the settings, the default character
// font and every style that names a font (headings and titles, and styles
// in the old heading font "Aptos Display", take the heading font).
void apply_theme_fonts(Session& s, std::string_view heading, std::string_view body);
// Theme accent 1 and the accent-coloured styles (Heading1 to Heading5 and
// the three Intense styles): their character colour and the colour of the
// top and bottom paragraph borders they have.
void apply_accent_colour(Session& s, Rgb colour);

}  // namespace tavix::word
