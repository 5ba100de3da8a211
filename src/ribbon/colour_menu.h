// The colour menu every colour drop-down opens: one entry that removes the
// colour and a palette of thirty swatches; and the drop-down button that
// opens it. The caller applies the choice after drawing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/ribbon/widgets.h"

namespace tavix::ribbon {

// The choice of one frame.
struct ColourChoice {
  enum class Kind : uint8_t { Unchanged, Cleared, Rgb };
  Kind kind = Kind::Unchanged;
  uint32_t rgb = 0;  // 0xRRGGBB when kind is Rgb
  bool operator==(const ColourChoice&) const = default;
};

// The palette, three rows of ten, 0xRRGGBB.
using SwatchRow = std::array<uint32_t, 10>;
extern const std::array<SwatchRow, 3> kPalette;

// "#" and six upper-case hexadecimal digits.
std::string swatch_hover_text(uint32_t rgb);

// The menu's contents: `first_entry` ("Automatico" or "Nessun colore",
// translated) and the palette. A click sets `choice` and closes the menu;
// otherwise `choice` is left as the caller set it.
void color_palette_menu(std::string_view first_entry, ColourChoice& choice);
void draw_swatch_row(const SwatchRow& colours, ColourChoice& choice);

// A drop-down button with a styled label that opens the colour menu below
// it; inside an open menu it is an entry opening a submenu titled by
// `tooltip`. `id` keeps the popup apart from the others.
ColourChoice color_menu_button(std::string_view id, const StyledLabel& label, std::string_view tooltip,
                               std::string_view first_entry);

}  // namespace tavix::ribbon
