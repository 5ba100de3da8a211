// The command icon painter: small vector drawings of the editor's command
// buttons, made at paint time from a name, a rectangle and two colours.
//
// Every icon is drawn on a 20 x 20 grid centred in the rectangle (the unit
// is the shorter side / 20); strokes are 1.25 units wide. The drawings are
// tables by family (detail/icon_canvas.h); the shape gallery's "shape."
// names are looked up first, then every other name, byte for byte. A name
// with no drawing gets the fallback: a box inset by 0.12 of the width with
// the name's first character (ASCII a-z made capital) in the accent colour.
// No drawing is cached and nothing outside the painter is touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word/ui/host.h"

namespace tavix::word::ui {

void paint_command_icon(Painter& painter, const Rect& rect, std::string_view name, ImU32 ink, ImU32 accent);

// Whether the name has a drawing of its own (else the fallback shows).
bool has_command_icon(std::string_view name);

// The text the fallback box shows: the name's first character, ASCII a-z
// made capital; empty for an empty name.
std::string_view fallback_letter(std::string_view name, char (&buffer)[5]);

// Every icon name the editor's ribbon (each tab of its catalogue and the
// quick access toolbar's defaults), its split and mini-toolbar buttons, the
// ink replay bar, the table pen's pointers and the panes' buttons show, each
// once, in the order first met.
std::vector<std::string> editor_icon_names();

// The accent at a fraction of its strength (every channel and alpha scaled).
ImU32 scale_colour(ImU32 colour, float fraction);

}  // namespace tavix::word::ui
