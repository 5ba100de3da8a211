// The drawing side of the command icon painter: the canvas one icon is
// drawn on and the primitives the catalogues draw with.
//
// Every icon is designed on a square of 20 x 20 grid units (x to the right,
// y downwards) centred in the target rectangle; the unit is the shorter
// side / 20 (the width when the height is not a number). Strokes are 1.25
// units wide; when that is not greater than 0 (an empty rectangle) strokes
// are added with width 0 and a transparent colour, so nothing shows. The
// catalogues are tables of (names, drawing): a row's names, separated by
// spaces, share its drawing, which may vary one detail by the name.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "word/ui/icons/icons.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

struct IconCanvas {
  Painter& painter;
  Rect rect;
  ImU32 ink, accent;
  ImVec2 origin;
  float unit;
  float stroke_width() const { return unit * 1.25f > 0 ? unit * 1.25f : 0; }
  ImVec2 at(float a, float b) const { return {origin.x + a * unit, origin.y + b * unit}; }
  ImU32 stroke_colour(ImU32 c) const { return stroke_width() > 0 ? c : 0; }
};

IconCanvas icon_canvas(Painter& painter, const Rect& rect, ImU32 ink, ImU32 accent);

// The fixed colours some icons use whatever the caller passes.
inline constexpr ImU32 kIconOrange = IM_COL32(224, 123, 31, 255);
inline constexpr ImU32 kIconGreen = IM_COL32(46, 139, 87, 255);
inline constexpr ImU32 kIconYellow = IM_COL32(242, 200, 17, 255);
inline constexpr ImU32 kIconRed = IM_COL32(209, 59, 59, 255);
inline constexpr ImU32 kIconPink = IM_COL32(232, 111, 160, 255);
inline constexpr ImU32 kIconWhite = IM_COL32(255, 255, 255, 255);
inline constexpr ImU32 kIconMoonShade = IM_COL32(230, 230, 230, 230);
inline constexpr ImU32 kIconShadow30 = IM_COL32(0, 0, 0, 30);
inline constexpr ImU32 kIconShadow40 = IM_COL32(0, 0, 0, 40);
inline constexpr ImU32 kIconShadow50 = IM_COL32(0, 0, 0, 50);
inline constexpr ImU32 kIconShadow80 = IM_COL32(0, 0, 0, 80);

using IconPoints = std::initializer_list<std::array<float, 2>>;

void icon_polyline(IconCanvas& c, IconPoints points, ImU32 colour);
void icon_closed_outline(IconCanvas& c, IconPoints points, ImU32 colour);
// A convex polygon, filled.
void icon_fill_polygon(IconCanvas& c, IconPoints points, ImU32 colour);
// A polygon every point of which sees (cx, cy), filled as a fan of
// triangles around that point (stars, hearts, crescents).
void icon_fill_star(IconCanvas& c, float cx, float cy, std::span<const std::array<float, 2>> points, ImU32 colour);
void icon_path(IconCanvas& c, std::span<const std::array<float, 2>> points, ImU32 colour, bool closed);
// Rectangles with a corner radius of 1 pixel (3 with the `round_` forms).
void icon_rect(IconCanvas& c, ImU32 colour, float x0, float y0, float x1, float y1);
void icon_fill_rect(IconCanvas& c, ImU32 colour, float x0, float y0, float x1, float y1);
void icon_round_rect(IconCanvas& c, ImU32 colour, float x0, float y0, float x1, float y1);
void icon_circle(IconCanvas& c, ImU32 colour, float cx, float cy, float r);
void icon_disc(IconCanvas& c, ImU32 colour, float cx, float cy, float r);
void icon_ellipse(IconCanvas& c, ImU32 colour, float cx, float cy, float rx, float ry, bool filled);
// The points of an arc around (cx, cy): `steps` equal steps from angle
// `from` to `to` (degrees, clockwise on screen from the positive x axis),
// both ends included.
std::vector<std::array<float, 2>> icon_arc_points(float cx, float cy, float rx, float ry, float from, float to,
                                                  int steps);
// The grid points of three icon outlines, for the indices [a, b) (star
// and heart) or [a, b] (arch): a five-pointed star, tip first, tips and
// inner corners alternating clockwise (10 points); a heart from the notch
// at the top (32 points, not closed); the upper half of an ellipse from
// (2.5, 15) over the apex (10, 6) to (17.5, 15) (13 points).
std::vector<std::array<float, 2>> star_icon_points(std::size_t a, std::size_t b);
std::vector<std::array<float, 2>> heart_icon_points(std::size_t a, std::size_t b);
std::vector<std::array<float, 2>> arch_icon_points(std::size_t a, std::size_t b);
// The size to ask of the painter for text `pixels` high on the screen.
float icon_font_size(Painter& painter, std::string_view text, float pixels);
// Text centred on (x, y) at `size` units, in the painter's semi-bold face
// when `semibold` is set; a painter without one sets the plain face twice,
// a fraction of a pixel apart.
void icon_text(IconCanvas& c, std::string_view text, ImU32 colour, bool semibold, float x, float y, float size);
// The same in the plain face unless `semibold` is set.
inline void icon_label(IconCanvas& c, std::string_view text, ImU32 colour, float x, float y, float size,
                       bool semibold = false) {
  icon_text(c, text, colour, semibold, x, y, size);
}
// A sheet with its top-right corner folded by 4 units, in ink.
void icon_page(IconCanvas& c, float x0, float y0, float x1, float y1);
// The drop-down triangle of combo-box icons.
void icon_caret(IconCanvas& c, ImU32 colour, float y);
// A connector: the line in ink, an accent disc on the first point and on
// the last point another disc or, with `arrow`, an ink arrowhead.
void icon_connector(IconCanvas& c, std::span<const std::array<float, 2>> points, bool arrow);
// The filled arrowhead at the end of the segment from `from` to `tip`:
// base `length` units back along it, half-width `half`.
void icon_arrowhead(IconCanvas& c, std::array<float, 2> from, std::array<float, 2> tip, float length, float half,
                    ImU32 colour);

// Shared pieces of several families.
// Horizontal text lines in ink: each row is {x0, x1, y}.
void icon_lines(IconCanvas& c, std::initializer_list<std::array<float, 3>> rows, ImU32 colour);
// An open arrowhead (a bent polyline) pointing along the segment's end.
void icon_open_arrow(IconCanvas& c, std::array<float, 2> from, std::array<float, 2> tip, ImU32 colour);
void icon_check_mark(IconCanvas& c, float x0, float y0, float x1, float y1, ImU32 colour);
void icon_cross(IconCanvas& c, float x0, float y0, float x1, float y1, ImU32 colour);
void icon_plus(IconCanvas& c, float cx, float cy, float half, ImU32 colour);
void icon_chevron(IconCanvas& c, float cx, float cy, char direction, float half, ImU32 colour);
void icon_magnifier(IconCanvas& c, float cx, float cy, float r, ImU32 handle);
void icon_gear(IconCanvas& c, float cx, float cy, float scale, ImU32 colour);
void icon_bubble(IconCanvas& c);
void icon_picture_body(IconCanvas& c, float x0, float y0, float x1, float y1);

using IconDraw = void (*)(IconCanvas&, std::string_view name);

struct IconDrawing {
  std::string_view names;  // one or more names, separated by single spaces
  IconDraw draw;
};

// The rows of several families, one after the other.
std::vector<IconDrawing> join_icon_families(std::initializer_list<std::span<const IconDrawing>> families);

// The catalogues, by family.
std::span<const IconDrawing> text_icon_drawings();         // letters, text lines, pages
std::span<const IconDrawing> object_icon_drawings();       // tables, views, controls, ink, objects
std::span<const IconDrawing> shape_icon_drawings();        // the shape gallery ("shape." names)
std::span<const IconDrawing> application_icon_drawings();  // review, navigation, application

}  // namespace tavix::word::ui
