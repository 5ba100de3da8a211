// The Home tab's font group: the font and size row and the style row. Each
// control turns a click into one FontAction; the caller hands the actions
// to the font applier, in the order the controls are drawn.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "src/doc/text_block.h"
#include "src/fonts/families.h"
#include "src/ribbon/colour_menu.h"
#include "src/ribbon/tab_strip.h"

namespace tavix::ribbon {

// One request to the font applier: the change the text blocks apply.
using FontAction = doc::CharFmtChange;

// The font action of a colour menu's choice; none when nothing was chosen.
// The first entry ("Automatico", "Nessun colore") removes the colour.
std::optional<FontAction> colour_action(const ColourChoice& choice, bool highlight) noexcept;

// The character format of the current target, read only.
struct CharFormatView {
  uint8_t font = 0;  // index into the font list (Calibri first)
  float size = 11;
  bool bold = false, italic = false, underline = false, strikethrough = false;
  bool superscript = false, subscript = false;
};

// The size the chooser is given: rounded to the nearest whole point and
// kept within 0..255 (NaN gives 0).
uint8_t size_for_chooser(float size) noexcept;

// The sizes the size chooser offers.
std::span<const uint8_t> standard_font_sizes() noexcept;

// Which families the font menus list: those whose regular face is
// installed, in table order.
std::vector<std::size_t> listed_families(const std::optional<fonts::LoadedFaces>& faces);

// The faces the font menus draw each family in; null entries draw in the
// current font.
using FamilyFonts = std::array<ImFont*, fonts::kFamilyCount>;

// The font family menu's contents (at least 190 points wide): one entry per
// listed family, in its own face; the family chosen in this frame, if any.
// A choice closes the menu.
std::optional<std::size_t> draw_font_family_menu(const std::vector<std::size_t>& families,
                                                 const FamilyFonts& faces);

// The font chooser: shows the current family and opens the family menu.
// Returns the index chosen in this frame (`current` when none) and stores
// the chooser's rectangle.
struct FontChoice {
  uint8_t index = 0;
  ImVec2 min, max;
};
FontChoice font_chooser(uint8_t current, const std::vector<std::size_t>& families, const FamilyFonts& faces);

// The size chooser: returns the size chosen in this frame, `current` when
// none.
uint8_t font_size_chooser(uint8_t current);

// What the rows need besides the format.
struct FontRowsContext {
  bool english = false;       // the interface language picks the toggle letters
  bool sheet_active = false;  // fill colour instead of highlighter; no case menu
  TranslateFn translate;      // interface texts
  std::vector<std::size_t> families;
  FamilyFonts family_faces{};
  ImFont* bold = nullptr;     // the "G"/"B" toggle and the "A" colour button
  ImFont* italic = nullptr;   // the "C"/"I" toggle
};

// The first row: font chooser, size chooser, "A⁺", "A⁻". `chooser_rect`
// receives the font chooser's rectangle.
void font_row(const CharFormatView& format, const FontRowsContext& ctx, std::vector<FontAction>& out,
              FontChoice* chooser_rect = nullptr);
// The second row: the style toggles, sub- and superscript, the two colour
// menus and clear formatting (the case menu is the caller's: it acts on the
// text, not through font actions).
void style_row(const CharFormatView& format, const FontRowsContext& ctx, std::vector<FontAction>& out);

}  // namespace tavix::ribbon
