// The grid of theme and standard colours at the top of every colour menu of
// the editor, and the colour menus built on it (font colour, highlight).
//
// The grid keeps no state: it is drawn every frame from the caller's theme
// colours and answers the picked colour as its "RRGGBB" text.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/char_props.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

// The ten standard colours, left to right.
inline constexpr std::string_view kStandardColours = "C00000FF0000FFC000FFFF0092D05000B05000B0F00070C00020607030A0";
// The stored theme slots in the order the grid shows them.
inline constexpr std::array<std::size_t, 10> kThemeColumnOrder = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9};
// The tints of the six theme rows, top to bottom.
inline constexpr std::array<float, 6> kThemeTints = {0.f, 0.8f, 0.6f, 0.4f, -0.25f, -0.5f};

// Toward white for t >= 0, toward black below; truncated, never rounded.
tavix::word::Rgb apply_tint(tavix::word::Rgb colour, float t);

// One swatch: 15 x 15, outlined, "#RRGGBB" as its hint. Answers a click.
bool color_swatch(Ui& ui, tavix::word::Rgb colour);

// The grid: "Theme Colors", six theme rows, "Standard Colors", the standard
// row. Answers the picked colour's "RRGGBB" text.
std::optional<std::string> color_palette_grid(Ui& ui, std::span<const tavix::word::Rgb> theme);

// The swatches of one theme row, as the grid lays them out (missing slots
// left out, later swatches moving left).
std::vector<tavix::word::Rgb> theme_row(std::span<const tavix::word::Rgb> theme, float tint);

// A colour menu: the grid, then "Automatic" (font colour) or "No Color"
// (highlight), then the recent colours. Picking a colour runs `command`
// with {"color": "RRGGBB"} (or "auto"/"none") and closes the menu.
enum class ColourMenuKind { font, highlight };
void colour_menu(Ui& ui, Editor& editor, ColourMenuKind kind, const Rect& anchor,
                 std::span<const tavix::word::Rgb> theme);

ImU32 to_imgui(tavix::word::Rgb colour);

// The document theme's colour slots as the grid wants them (the Office
// theme when the document carries none).
std::vector<tavix::word::Rgb> theme_colours(const Editor& editor);

}  // namespace tavix::word::ui
