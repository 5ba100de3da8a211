// Figures placed in the text of a page: pictures, shapes and icons as
// blocks of kind Figure, and the arrow that shapes and sheet objects share.
// Here: the icon and shape tables, the new figures of each kind, their size
// on screen and under a resize drag, and their painting. The window side
// (selection, menu, drag) lives with the page view.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/icons/icon_catalogue.h"
#include "src/doc/document.h"
#include "src/paint/painter.h"

namespace tavix::oggetti {

// The icons come from the program's one catalogue.
using icons::IconEntry;
using icons::icon_catalogue;
using icons::icon_glyph;

struct ShapeKind {
  std::string_view kind;
  std::string_view label;  // Italian
};
// rectangle, roundedRectangle, ellipse, triangle, line, arrow, textBox.
std::span<const ShapeKind> shape_kinds() noexcept;

// The text a new text box holds, before translation.
inline constexpr std::string_view kTextBoxPlaceholder = "Testo (doppio clic per modificare)";

// New figures, aligned left, each with a new block id. A shape is 144 wide,
// 12 high for lines and arrows and 96 otherwise; a text box is white with a
// grey line and holds `text_box_text`, other shapes are blue and empty. An
// icon is 48 x 48 in (36, 41, 47).
doc::Figure new_shape_figure(std::string_view kind, std::string_view text_box_text);
doc::Figure new_icon_figure(std::string_view name);
// A picture's figure: the pixels at 0.75 points each, scaled down to the
// text width (never up); the bytes are kept unchanged.
doc::Figure new_picture_figure(std::vector<uint8_t> bytes, std::string mime, uint32_t pixel_width,
                               uint32_t pixel_height, float text_width);

// The figure on screen: width × zoom within the available width, height at
// least 6 points × zoom and at most 4000 screen units.
struct ScreenSize {
  float width = 0;
  float height = 0;
};
ScreenSize figure_screen_size(const doc::Figure& figure, float zoom, float available);

// The space before the figure for its alignment, never negative, rounded
// to 1/32.
float figure_lead(doc::ParaAlign align, float available, float width);

// The size after the resize handle moved by (dx, dy) screen units: width at
// least 12; shapes take the height freely (at least 6), pictures and icons
// keep their proportions (at least 6).
void resize_figure(doc::Figure& figure, float dx, float dy, float zoom);

// A line from `from` to `to` and a filled head at `to`: with w the width
// and x = 2.5 w + 4, the head's base lies 1.6 x back and reaches 0.8 x to
// each side.
void paint_arrow(paint::Painter& p, paint::Vec2 from, paint::Vec2 to, paint::Rgba colour, float width);

// The figure over `r`: a picture's texture (0: the placeholder), an icon's
// glyph, or a shape with its text.
void paint_figure(paint::Painter& p, const paint::Rect& r, const doc::FigKind& kind, uintptr_t texture, float zoom);

// The selection frame: the rectangle grown by 3.5 outlined 1.5 in #2B579A
// and a 7 x 7 white square with a #2B579A border on each corner.
void paint_figure_selection(paint::Painter& p, const paint::Rect& r);

}  // namespace tavix::oggetti
