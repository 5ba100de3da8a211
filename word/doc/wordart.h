// The eight named WordArt styles, as text effects drawn from the theme
// colours. The warp record itself is text_warp.h.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "word/doc/char_props.h"
#include "word/doc/text_effects.h"

namespace tavix::word {

// The built-in theme colours in DrawingML colour-scheme order: dark 1,
// light 1, dark 2, light 2, accent 1 to 6, hyperlink, followed hyperlink.
std::span<const Rgb> builtin_theme_colors();

// The effects of "solid", "hollow", "sunset", "glowing", "outlined",
// "gradient", "shadowed" or "reflected" (exact names), with colours taken
// from `theme` in scheme order, or from the built-in list where `theme` is
// too short. None for any other name.
std::optional<TextEffects> wordart_style_effects(std::string_view style, std::span<const Rgb> theme);

}  // namespace tavix::word
