// The page format's standard paper sizes and margin presets, and the menus
// and rows that choose them: the page menu's "Margini", "Orientamento" and
// "Dimensioni" submenus and the paper-size list of the page setup form.
//
// Lengths are pixels at 96 per inch; width and height stay in portrait
// order, the orientation being a flag of its own. Whatever sets a size or a
// preset keeps every margin within [0, a third of the page's shorter side],
// so the text width can never become zero or negative.
//
// The choices change the page format directly: no undo step.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "src/app/app.h"

namespace tavix {

struct PaperSize {
  std::string_view name;
  float width_mm = 0;
  float height_mm = 0;
};

// A4, A5, A3, Letter, Legal, B5.
std::span<const PaperSize> paper_sizes() noexcept;

// The margin presets "Stretti" 48, "Normali" 72, "Larghi" 110.
struct MarginPreset {
  std::string_view label;  // Italian; shown translated
  float value = 0;
};
std::span<const MarginPreset> margin_presets() noexcept;

// The first standard size within 0.6 mm of the page in both directions.
std::optional<PaperSize> current_paper_size(const PageGeometry& page);

// "A4  (21.0 × 29.7 cm)", or in English "A4  (8.27 × 11.69 in)".
std::string paper_size_label(const PaperSize& size, bool english);

// The page takes the size; each margin is then bounded to the new page.
void apply_paper_size(PageGeometry& page, const PaperSize& size);

// Every margin within 0 and a third of the shorter side.
void bound_margins(PageGeometry& page);

// All four margins take `value`, bounded to the page.
void apply_margin_preset(PageGeometry& page, float value);

// The preset whose value all four margins have exactly.
bool preset_marked(const PageGeometry& page, float value);

// The page menu's submenus' contents (a choice closes the menu).
void draw_margins_menu(PageGeometry& page);
void draw_orientation_menu(PageGeometry& page);
void draw_paper_size_menu(PageGeometry& page, bool english);

// The paper-size drop-down's list: one selectable row per size in the small
// interface text, the one named `current` shown selected; a click sets the
// size.
void paper_size_menu(std::optional<std::string_view> current, PageGeometry& page, bool english);

// The name the paper-size drop-down shows: the standard size's, else
// "Personalizzato" translated.
std::string paper_size_name(const PageGeometry& page);

// The paper-size drop-down, 200 wide, identified by `id`: it shows the
// page's paper name and lists the standard sizes (`paper_size_menu`).
void paper_size_combo(std::string_view id, PageGeometry& page, bool english);

}  // namespace tavix
