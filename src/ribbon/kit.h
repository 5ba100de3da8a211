// The small widget kit the ribbon tabs, the window chrome and the dialogs
// share besides the ribbon's own buttons: the coloured tile button, the
// button of a symbol and a label, the two-line choice button and the
// drop-down list box. Like the other widgets they only draw and report.
//
// Needs a current ImGui frame; main thread only. Texts arrive translated.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "src/paint/imgui_painter.h"
#include "src/paint/painter.h"
#include "src/ribbon/widgets.h"

namespace tavix::ribbon {

// The tile button's width for a caption `caption_width` wide.
float tile_button_width(float caption_width) noexcept;

// The fill of a tile: the given colour with every component, alpha
// included, at 14 %.
paint::Rgba tile_fill(paint::Rgba colour) noexcept;

// A large button whose symbol stands on a rounded tile tinted with
// `colour`, the symbol in that colour in bold, the caption below.
ButtonResponse ribbon_tile_button(std::string_view symbol, std::string_view caption, paint::Rgba colour,
                                  std::string_view tooltip, const paint::FontResolver& fonts = {});

// "🔍  Trova": the symbol, two blanks and the label.
std::string symbol_text(std::string_view symbol, std::string_view label);

// An entry of a context menu: `symbol_text` of the icon and the label (both
// shown as given), on a button without a frame at least 210 x 20. True when
// clicked; the click also closes the menu the entry is in.
bool menu_entry(std::string_view icon, std::string_view label);

// The ribbon's standard button showing `symbol_text`, at least 24 high.
// True when clicked.
bool symbol_text_button(std::string_view symbol, std::string_view label, std::string_view tooltip);

// A full-width entry (at least 200) 40 high: the title in bold and under it
// the subtitle in the secondary text colour. True when clicked. The entry's
// identifier is made from the title; lists whose titles may repeat give
// each entry an `id` of its own (combined with the enclosing identifier).
bool choice_button(std::string_view title, std::string_view subtitle, const paint::FontResolver& fonts = {});
bool choice_button(const char* id, std::string_view title, std::string_view subtitle,
                   const paint::FontResolver& fonts = {});

// A drop-down list box `width` wide showing `shown`; a click opens the list
// below it, which `fill_list` draws (a choice there closes it). `id` is
// combined with the enclosing area's identifier.
void menu_button(std::string_view id, std::string_view shown, float width, const std::function<void()>& fill_list);

}  // namespace tavix::ribbon
