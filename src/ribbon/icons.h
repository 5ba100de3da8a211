// Icon painters of the ribbon's large buttons: small vector drawings into
// the 34 x 28 point icon box, through the painter so tests can record them.
// Each draws in the colour it is given (and colours of its own where the
// icon is multicoloured: the flags keep theirs in every state).
#pragma once

#include "src/paint/painter.h"

namespace tavix::ribbon {

// The centre of a box.
paint::Vec2 centre(const paint::Rect& box) noexcept;

// The letter "A" in bold Segoe UI at `size` points, centred in the box (the
// interface-size buttons: 11, 15 and 19).
void paint_letter_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c, float size);

// A white 28 x 24 table: tinted header row and first column, rules in the
// colour, and a green bent arrow.
void paint_table_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c);
// A 28 x 24 sheet grid; `headings` shades the header row and column.
void paint_grid_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c, bool headings);
// A white page with text lines whose inset grows with `margin`.
void paint_page_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c, bool landscape, float margin);
// A page with a double-headed arrow across it: "Larghezza pagina".
void paint_page_width_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c);
// A formula field with "ƒx": "Barra della formula". `bold_italic` is the
// face the label asks for.
void paint_formula_box_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c);
// A 32 x 22 flag: 0 Italian, 1 British.
void paint_flag_icon(paint::Painter& p, const paint::Rect& box, int flag);
// A landscape picture: sky, sun and two mountains ("Immagini").
void paint_picture_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c);
// A blue circle under an orange square ("Forme"); keeps its colours.
void paint_shapes_icon(paint::Painter& p, const paint::Rect& box);
// Four coloured tiles around a cross-shaped gap ("Icone"); keeps its colours.
void paint_tiles_icon(paint::Painter& p, const paint::Rect& box);
// The arrangement of a sheet in the text: 0 in line, 1 text right, 2 text left.
void paint_wrap_icon(paint::Painter& p, const paint::Rect& box, paint::Rgba c, int variant);

// The text lines of a page icon, as y positions from the page's top; none
// when the margin leaves no room. Shared by the drawing and its tests.
struct PageLines {
  float inset = 0;  // from the page's left and right edges
  float first = 0;  // y of the first line below the page's top
  int count = 0;    // lines 3 points apart
};
PageLines page_icon_lines(float page_height, float margin) noexcept;

}  // namespace tavix::ribbon
