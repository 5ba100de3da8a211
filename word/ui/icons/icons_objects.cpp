// The icon drawings of tables and grids, views and windows, content
// controls, ink and drawing tools, and pictures, charts and objects.
#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "word/ui/icons/detail/icon_canvas.h"

namespace tavix::word::ui {

namespace {

using C = IconCanvas;
using N = std::string_view;

// The inner lines are at y 7 and 12 and at x 8 and 12.5. Other icons fill cells using these
// numbers, so moving a line means adjusting header_grid, "chartData" and "repeatHeader" too.
void grid(C& c) {
  icon_rect(c, c.ink, 3, 3, 17, 17);
  icon_lines(c, {{3, 17, 7}, {3, 17, 12}}, c.ink);
  icon_polyline(c, {{8, 3}, {8, 17}}, c.ink);
  icon_polyline(c, {{12.5f, 3}, {12.5f, 17}}, c.ink);
}
// The accent fill ends at y 7, on the grid's first inner line. It is painted before the grid so
// that the ink lines stay visible across the header.
void header_grid(C& c) {
  icon_fill_rect(c, c.accent, 3, 3, 17, 7);
  grid(c);
}
// The second point given to icon_arrowhead is the tip, so calling it twice with the ends swapped
// puts a head at each end.
void double_arrow(C& c, std::array<float, 2> a, std::array<float, 2> b, ImU32 colour) {
  icon_polyline(c, {a, b}, colour);
  icon_arrowhead(c, b, a, 2.5f, 1.8f, colour);
  icon_arrowhead(c, a, b, 2.5f, 1.8f, colour);
}
// The parameter tip colours the block at the upper end of the barrel, not the writing point near
// (3.5, 18.5). The outline is an open polyline that closes by repeating its first point, (4, 16).
void pen_body(C& c, ImU32 tip) {
  icon_polyline(c, {{4, 16}, {14, 6}, {16, 8}, {6, 18}, {3.5f, 18.5f}, {4, 16}}, c.ink);
  icon_fill_polygon(c, {{14, 6}, {15.5f, 4.5f}, {17.5f, 6.5f}, {16, 8}}, tip);
}
// The title bar is a line at a fixed 2.5 units below the top, whatever the window's height, so the
// box has to be taller than that.
void window(C& c, ImU32 colour, float x0, float y0, float x1, float y1) {
  icon_rect(c, colour, x0, y0, x1, y1);
  icon_polyline(c, {{x0, y0 + 2.5f}, {x1, y0 + 2.5f}}, colour);
}
// Both pages include the spine from (10, 5) to (10, 17), and the right page mirrors the left about
// x 10. The "readMode" icon repeats the right page's corners for its fill.
void open_book(C& c) {
  icon_closed_outline(c, {{10, 5}, {2, 3.5f}, {2, 15.5f}, {10, 17}}, c.ink);
  icon_closed_outline(c, {{10, 5}, {18, 3.5f}, {18, 15.5f}, {10, 17}}, c.ink);
}
void corner_brackets(C& c, ImU32 colour) {
  icon_polyline(c, {{3, 7}, {3, 3}, {7, 3}}, colour);
  icon_polyline(c, {{13, 3}, {17, 3}, {17, 7}}, colour);
  icon_polyline(c, {{3, 13}, {3, 17}, {7, 17}}, colour);
  icon_polyline(c, {{13, 17}, {17, 17}, {17, 13}}, colour);
}
// Only the header band and the two rings are drawn here. The space below y 7.5 is left for the
// caller, which puts day dots there for "ccDate" and text lines for "dateTime".
void calendar(C& c) {
  icon_fill_rect(c, c.accent, 3, 4, 17, 7.5f);
  icon_rect(c, c.ink, 3, 4, 17, 17);
  icon_polyline(c, {{7, 2.5f}, {7, 5}}, c.ink);
  icon_polyline(c, {{13, 2.5f}, {13, 5}}, c.ink);
}
// The bars end at y 17 and the baseline runs at 17.5, so the ink line sits under the coloured
// fills instead of being covered by them.
void bars(C& c) {
  icon_fill_rect(c, c.accent, 3.5f, 11, 6.5f, 17);
  icon_fill_rect(c, kIconOrange, 8.5f, 6, 11.5f, 17);
  icon_fill_rect(c, kIconGreen, 13.5f, 9, 16.5f, 17);
  icon_polyline(c, {{2, 17.5f}, {18, 17.5f}}, c.ink);
}
void picture(C& c) { icon_picture_body(c, 2.5f, 4, 17.5f, 16); }
// Shared by "connect" and the two elbow entries of the shape gallery. It runs between the same
// corners, (4, 15) and (16, 5), as the straight and curved connectors, so the gallery icons line
// up.
void elbow_connector(C& c, bool arrow) {
  const std::array<float, 2> pts[] = {{4, 15}, {10, 15}, {10, 5}, {16, 5}};
  icon_connector(c, pts, arrow);
}

// Tables and grids.
const IconDrawing kTables[] = {
    {"table", [](C& c, N) { header_grid(c); }},
    {"drawTable",
     [](C& c, N) {
       icon_rect(c, c.ink, 2, 2, 12, 12);
       icon_polyline(c, {{2, 7}, {12, 7}}, c.ink);
       icon_polyline(c, {{7, 2}, {7, 12}}, c.ink);
       // The pen is one stroke with a small accent triangle at each end, placed below and to the
       // right of a table that is kept to the top left 12 units.
       icon_polyline(c, {{9, 18}, {16, 11}}, c.ink);
       icon_fill_polygon(c, {{16, 11}, {18, 9}, {18.5f, 9.5f}, {17, 12}}, c.accent);
       icon_fill_polygon(c, {{9, 18}, {8, 19}, {10, 18.5f}}, c.accent);
     }},
    {"chartData",
     [](C& c, N) {
       header_grid(c);
       // This is the middle cell of the row under the header, x 8 to 12.5 and y 7 to 12, inset by
       // 0.6 on each side so that the fill stays clear of the grid lines.
       icon_fill_rect(c, kIconOrange, 8.6f, 7.6f, 11.9f, 11.4f);
     }},
    {"insertAbove insertRowAbove",
     [](C& c, N) {
       // The four insert icons share one frame and differ in a band 5 units deep: y 3 to 8 here, y
       // 12 to 17 below, x 3 to 8 left and x 12 to 17 right. The frame follows the fill so that
       // its edge is not covered.
       icon_fill_rect(c, c.accent, 3, 3, 17, 8);
       icon_rect(c, c.ink, 3, 3, 17, 17);
     }},
    {"insertBelow insertRowBelow",
     [](C& c, N) {
       icon_fill_rect(c, c.accent, 3, 12, 17, 17);
       icon_rect(c, c.ink, 3, 3, 17, 17);
     }},
    {"insertLeft insertColumnLeft",
     [](C& c, N) {
       icon_fill_rect(c, c.accent, 3, 3, 8, 17);
       icon_rect(c, c.ink, 3, 3, 17, 17);
     }},
    {"insertRight insertColumnRight",
     [](C& c, N) {
       icon_fill_rect(c, c.accent, 12, 3, 17, 17);
       icon_rect(c, c.ink, 3, 3, 17, 17);
     }},
    {"deleteTable deleteCells",
     [](C& c, N) {
       grid(c);
       icon_cross(c, 10.5f, 10.5f, 18, 18, kIconRed);
     }},
    {"cellMargins",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 17, 17);
       icon_rect(c, c.accent, 6.5f, 6.5f, 13.5f, 13.5f);
     }},
    {"selectTable selectCell",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 15, 15);
       icon_fill_polygon(c, {{9, 9}, {17.5f, 12.5f}, {13.5f, 13.5f}, {12.5f, 17.5f}}, c.accent);
     }},
    {"splitCells splitTable",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 4, 17.5f, 16);
       // The line runs 1.5 units past the frame at both ends, which sets it apart from an ordinary
       // column border.
       icon_polyline(c, {{10, 2.5f}, {10, 17.5f}}, c.accent);
     }},
    {"split",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 17, 17);
       icon_polyline(c, {{1.5f, 10}, {18.5f, 10}}, c.accent);
     }},
    {"merge",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 4, 17.5f, 16);
       icon_polyline(c, {{4.5f, 10}, {8.5f, 10}}, c.accent);
       // The two tips stop at x 9 and 11, leaving a gap of 2 around the middle so that the arrows
       // point at each other without touching.
       icon_arrowhead(c, {4.5f, 10}, {9, 10}, 2.5f, 2, c.accent);
       icon_polyline(c, {{15.5f, 10}, {11.5f, 10}}, c.accent);
       icon_arrowhead(c, {15.5f, 10}, {11, 10}, 2.5f, 2, c.accent);
     }},
    {"autofit colWidth rowHeight distributeRows distributeCols distributeColumns compress fit",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 4, 17.5f, 16);
       // One drawing serves both row and column commands and does not look at its name, so the
       // arrow is horizontal for "rowHeight" and "distributeRows" as well.
       double_arrow(c, {4.5f, 10}, {15.5f, 10}, c.accent);
     }},
    {"repeatHeader",
     [](C& c, N) {
       header_grid(c);
       // The tint fills the bottom row, y 12 to 17, with a margin of 0.6. It is painted after the
       // grid and runs across the column lines, so the row reads as one strip.
       icon_fill_rect(c, scale_colour(c.accent, 0.4f), 3.6f, 12.6f, 16.4f, 16.4f);
     }},
    {"gridlines viewGridlines",
     [](C& c, N) {
       const ImU32 g = scale_colour(c.accent, 0.6f);
       // The values 7.7 and 12.3 divide the span from 3 to 17 into near thirds, and each serves as
       // both a row and a column line. The frame is drawn last, over the line ends.
       for (float v : {7.7f, 12.3f}) {
         icon_polyline(c, {{3, v}, {17, v}}, g);
         icon_polyline(c, {{v, 3}, {v, 17}}, g);
       }
       icon_rect(c, c.ink, 3, 3, 17, 17);
     }},
    {"labels",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 2, 17.5f, 18);
       // The loops place four 5-unit squares: columns start at 4.5 and 10.5, rows at 4 and 11, so
       // the gaps are 1 unit across and 2 down.
       for (float y : {4.f, 11.f})
         for (float x : {4.5f, 10.5f}) icon_fill_rect(c, c.accent, x, y, x + 5, y + 5);
     }},
    {"quickParts",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 9, 9);
       icon_fill_rect(c, c.accent, 11, 3, 17, 9);
       icon_rect(c, c.ink, 3, 11, 9, 17);
       icon_rect(c, c.ink, 11, 11, 17, 17);
     }},
    {"addins",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 9, 9);
       icon_rect(c, c.ink, 11, 3, 17, 9);
       icon_rect(c, c.ink, 3, 11, 9, 17);
       // The plus takes the place of the fourth square, whose centre would be (14, 14) given the
       // 11 to 17 spacing of the others.
       icon_plus(c, 14, 14, 3, c.accent);
     }},
    {"ruler",
     [](C& c, N) {
       icon_rect(c, c.ink, 2, 6, 18, 14);
       // Ticks fall at 4.5, 7, 9.5, 12 and 14.5; the next value, 17, ends the loop. Those at 9.5
       // and 14.5 are longer. Comparing floats with == works because these multiples of a half are
       // exact; a step such as 0.1 would need an index instead.
       for (float x = 4.5f; x < 17; x += 2.5f) icon_polyline(c, {{x, 6}, {x, x == 9.5f || x == 14.5f ? 10.f : 8.5f}}, c.accent);
     }},
    {"cellAlign",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 3, 17.5f, 17);
       icon_lines(c, {{6, 14, 8.5f}, {7.5f, 12.5f, 11.5f}}, c.ink);
     }},
    {"alignText",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 3, 17.5f, 17);
       icon_lines(c, {{5, 11, 7}, {5, 11, 10}, {5, 11, 13}}, c.ink);
       double_arrow(c, {14.5f, 5}, {14.5f, 15}, c.accent);
     }},
};

// Views, windows and panes.
const IconDrawing kViews[] = {
    {"navPane",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 17, 17);
       // The pane is a band 5 units wide on the left; "showComments" uses the same width on the
       // right, from x 12 to 17.
       icon_fill_rect(c, scale_colour(c.accent, 0.5f), 3, 3, 8, 17);
     }},
    {"showComments commentsPane",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 17, 17);
       icon_fill_rect(c, scale_colour(c.accent, 0.4f), 12, 3, 17, 17);
     }},
    {"interfaceTheme",
     [](C& c, N) {
       icon_fill_rect(c, c.ink, 3, 3, 10, 17);
       icon_rect(c, c.ink, 3, 3, 17, 17);
       icon_polyline(c, {{12, 10}, {15.5f, 10}}, c.accent);
     }},
    {"arrangeAll",
     [](C& c, N) {
       window(c, c.ink, 3, 2, 17, 9);
       window(c, c.accent, 3, 11, 17, 18);
     }},
    {"sideBySide syncScroll switchWindows",
     [](C& c, N) {
       window(c, c.ink, 2, 4, 9.5f, 16);
       window(c, c.accent, 10.5f, 4, 18, 16);
     }},
    {"newWindow",
     [](C& c, N) {
       window(c, c.ink, 2, 2, 13, 12);
       window(c, c.accent, 7, 8, 18, 18);
     }},
    {"fullScreen expand",
     [](C& c, N) {
       icon_rect(c, c.ink, 4, 5, 16, 15);
       // Each arrow starts 1.5 units inside a corner of the frame and ends 2 units outside it, so
       // it visibly crosses the border. For the top left corner (4, 5) that gives (5.5, 6.5) to
       // (2, 3).
       icon_open_arrow(c, {5.5f, 6.5f}, {2, 3}, c.accent);
       icon_open_arrow(c, {14.5f, 6.5f}, {18, 3}, c.accent);
       icon_open_arrow(c, {5.5f, 13.5f}, {2, 17}, c.accent);
       icon_open_arrow(c, {14.5f, 13.5f}, {18, 17}, c.accent);
     }},
    {"screenshot",
     [](C& c, N) {
       corner_brackets(c, c.ink);
       icon_disc(c, c.accent, 10, 10, 2.5f);
     }},
    {"textPane",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 3, 17.5f, 17);
       icon_lines(c, {{4.5f, 9, 6.5f}, {4.5f, 9, 10}, {4.5f, 9, 13.5f}}, c.ink);
       icon_fill_rect(c, c.accent, 11, 5, 16, 9);
       icon_fill_rect(c, c.accent, 11, 11, 16, 15);
     }},
    {"readMode",
     [](C& c, N) {
       // These are the corners of the right page in open_book and have to stay equal to them. The
       // fill comes first so that the page outline is drawn over it.
       icon_fill_polygon(c, {{10, 5}, {18, 3.5f}, {18, 15.5f}, {10, 17}}, c.accent);
       open_book(c);
     }},
    {"immersive",
     [](C& c, N) {
       open_book(c);
       icon_disc(c, c.accent, 14, 10, 1.8f);
     }},
    {"webLayout",
     [](C& c, N) {
       icon_circle(c, c.ink, 10, 10, 7.5f);
       // The ellipse has the circle's vertical radius of 7.5, so it meets the circle at the top
       // and bottom like a meridian on a globe.
       icon_ellipse(c, c.accent, 10, 10, 3.5f, 7.5f, false);
       icon_polyline(c, {{2.5f, 10}, {17.5f, 10}}, c.accent);
     }},
    {"darkMode",
     [](C& c, N) {
       icon_disc(c, c.ink, 10, 10, 7);
       // The second disc, shifted up and to the right, covers part of the first and leaves a
       // crescent at the lower left. In the opposite order the full ink disc would cover the
       // shade.
       icon_disc(c, kIconMoonShade, 13, 7.5f, 5.5f);
     }},
    {"zoom zoomIn zoomOut",
     [](C& c, N name) {
       icon_circle(c, c.ink, 8.5f, 8.5f, 5.5f);
       icon_polyline(c, {{12.5f, 12.5f}, {17.5f, 17.5f}}, c.accent);
       icon_polyline(c, {{6, 8.5f}, {11, 8.5f}}, c.ink);
       // The horizontal bar is common to the three names. Testing for "zoomOut" gives plain "zoom"
       // the same plus as "zoomIn".
       if (name != "zoomOut") icon_polyline(c, {{8.5f, 6}, {8.5f, 11}}, c.ink);
     }},
    {"zoom100", [](C& c, N) { icon_label(c, "100", c.accent, 10, 10, 8, true); }},
    {"focus",
     [](C& c, N) {
       corner_brackets(c, c.ink);
       icon_lines(c, {{6.5f, 13.5f, 8.5f}, {6.5f, 13.5f, 11.5f}}, c.ink);
     }},
    {"selectionPane commands",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 17, 17);
       icon_lines(c, {{5.5f, 14.5f, 7}, {5.5f, 14.5f, 10}, {5.5f, 14.5f, 13}}, c.ink);
     }},
    {"toText",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 3, 10, 10);
       icon_lines(c, {{2.5f, 17.5f, 13.5f}, {2.5f, 13, 16.5f}}, c.ink);
     }},
};

// Content controls.
const IconDrawing kControls[] = {
    {"ccRepeat",
     [](C& c, N) {
       icon_rect(c, c.accent, 2.5f, 2.5f, 17.5f, 17.5f);
       icon_rect(c, c.ink, 6.5f, 5, 15.5f, 9);
       icon_rect(c, c.ink, 6.5f, 11, 15.5f, 15);
       icon_polyline(c, {{4.5f, 5}, {4.5f, 15}}, c.accent);
     }},
    {"ccGallery",
     [](C& c, N) {
       icon_rect(c, c.accent, 2.5f, 3, 17.5f, 17);
       icon_rect(c, c.ink, 4.5f, 5, 9, 9.5f);
       icon_rect(c, c.ink, 11, 5, 15.5f, 9.5f);
       icon_lines(c, {{4.5f, 15.5f, 12.5f}, {4.5f, 12, 15}}, c.ink);
     }},
    {"ccComboBox",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 6, 17.5f, 14);
       icon_polyline(c, {{13, 6}, {13, 14}}, c.ink);
       icon_polyline(c, {{4.5f, 10}, {10.5f, 10}}, c.ink);
       // The caret takes a height but no x, so its horizontal place is set by the helper. The
       // divider at x 13 and the text line ending at 10.5 leave room for it on the right.
       icon_caret(c, c.accent, 10);
     }},
    {"ccDropDown",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 3, 17.5f, 8);
       icon_caret(c, c.accent, 5.5f);
       icon_rect(c, c.ink, 2.5f, 9, 12.5f, 17.5f);
       icon_lines(c, {{4.5f, 10.5f, 12}, {4.5f, 10.5f, 15}}, c.ink);
     }},
    {"ccCheckBox",
     [](C& c, N) {
       icon_rect(c, c.ink, 3.5f, 3.5f, 16.5f, 16.5f);
       icon_polyline(c, {{6, 10}, {9, 13}, {14.5f, 6.5f}}, c.accent);
     }},
    {"ccDate",
     [](C& c, N) {
       calendar(c);
       // Two rows of three dots, 4 units apart, begin at y 10 to stay clear of the calendar's
       // header band, which ends at 7.5.
       for (float y : {10.f, 14.f})
         for (float x : {6.f, 10.f, 14.f}) icon_disc(c, c.ink, x, y, 0.9f);
     }},
    {"ccPicture",
     [](C& c, N) {
       icon_rect(c, c.accent, 2.5f, 3, 17.5f, 17);
       icon_polyline(c, {{4.5f, 14.5f}, {8.5f, 9}, {11.5f, 12.5f}, {13, 11}, {15.5f, 14.5f}}, c.ink);
       icon_circle(c, c.ink, 13, 6.5f, 1.5f);
     }},
    {"ccRichText",
     [](C& c, N) {
       icon_rect(c, c.accent, 2.5f, 3, 17.5f, 17);
       icon_label(c, "A", c.ink, 7.5f, 10, 10, true);
       icon_label(c, "a", c.ink, 13, 11, 8);
     }},
    {"ccPlainText",
     [](C& c, N) {
       icon_rect(c, c.accent, 2.5f, 3, 17.5f, 17);
       icon_label(c, "A", c.ink, 8, 10, 10);
       icon_polyline(c, {{13.5f, 6}, {13.5f, 14}}, c.ink);
     }},
    {"designMode",
     [](C& c, N) {
       icon_closed_outline(c, {{3, 3}, {3, 17}, {17, 17}}, c.ink);
       // The inner triangle repeats the outer one's right angle at the lower left, and the sloping
       // sides of the two run parallel, giving the look of a set square.
       icon_closed_outline(c, {{6, 10}, {6, 14}, {10, 14}}, c.ink);
       icon_polyline(c, {{1.5f, 18.5f}, {8, 12}}, c.accent);
     }},
    {"dateTime",
     [](C& c, N) {
       calendar(c);
       icon_lines(c, {{5.5f, 14.5f, 11}, {5.5f, 11.5f, 14}}, c.ink);
     }},
};

// Ink and drawing tools.
const IconDrawing kInk[] = {
    {"pen", [](C& c, N) { pen_body(c, c.accent); }},
    {"pencil", [](C& c, N) { pen_body(c, kIconOrange); }},
    {"addPen",
     [](C& c, N) {
       // This is a shorter pen than the one in pen_body, with its upper end at (14.5, 9.5) instead
       // of (17.5, 6.5), to leave the top right corner free for the plus.
       icon_polyline(c, {{3, 17}, {11, 9}, {13, 11}, {5, 19}, {2.5f, 19.5f}, {3, 17}}, c.ink);
       icon_fill_polygon(c, {{11, 9}, {12.5f, 7.5f}, {14.5f, 9.5f}, {13, 11}}, c.accent);
       icon_plus(c, 15, 4.5f, 2.5f, c.accent);
     }},
    {"eraser removeBackground",
     [](C& c, N) {
       icon_closed_outline(c, {{3, 13}, {11, 5}, {17, 11}, {11, 17}, {7, 17}}, c.ink);
       // The corners (7, 9) and (13, 15) lie on the outline's long sides, so the pink fills
       // exactly the lower part of the eraser. Moving the outline means finding these two points
       // again.
       icon_fill_polygon(c, {{3, 13}, {7, 9}, {13, 15}, {11, 17}, {7, 17}}, kIconPink);
     }},
    {"lasso",
     [](C& c, N) {
       icon_ellipse(c, c.ink, 10.5f, 8, 7, 4.5f, false);
       icon_polyline(c, {{6, 11.5f}, {5, 14.5f}, {7, 17}, {5.5f, 18.5f}}, c.accent);
     }},
    {"crop",
     [](C& c, N) {
       icon_polyline(c, {{5.5f, 2}, {5.5f, 14.5f}, {18, 14.5f}}, c.ink);
       // This stroke is the other one with x and y exchanged. Together they enclose a square from
       // 5.5 to 14.5, with the ends running past its corners.
       icon_polyline(c, {{2, 5.5f}, {14.5f, 5.5f}, {14.5f, 18}}, c.accent);
     }},
    {"hideInk",
     [](C& c, N) {
       icon_polyline(c, {{3, 13}, {6, 7}, {9, 12}, {12, 6}, {15, 11}, {17, 8}}, c.accent);
       icon_polyline(c, {{3, 3}, {17, 17}}, c.ink);
     }},
    {"inkToShape",
     [](C& c, N) {
       icon_polyline(c, {{2.5f, 8}, {5, 4}, {7.5f, 8}, {10, 4}}, c.accent);
       icon_rect(c, c.ink, 9, 9, 17, 17);
     }},
    {"draw",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 12, 12);
       icon_polyline(c, {{7, 17}, {10, 14}, {13, 16}, {17.5f, 9}}, c.accent);
     }},
    {"borderPainter",
     [](C& c, N) {
       // Passing ink as the tip colour leaves the border line above as the single accent part of
       // the icon.
       pen_body(c, c.ink);
       icon_polyline(c, {{2, 2.5f}, {11, 2.5f}}, c.accent);
     }},
    {"highlight highlighter",
     [](C& c, N) {
       icon_closed_outline(c, {{6, 13}, {12, 4}, {15, 6}, {9, 15}}, c.ink);
       icon_fill_polygon(c, {{6, 13}, {9, 15}, {6.5f, 15.5f}}, c.ink);
       icon_fill_rect(c, kIconYellow, 2, 16.5f, 18, 19);
     }},
    {"painter formatPainter",
     [](C& c, N) {
       icon_fill_rect(c, kIconYellow, 3, 3, 15, 8);
       icon_rect(c, c.ink, 3, 3, 15, 8);
       // The wire leaves the middle of the roller's right side, turns back under it and ends at
       // (10, 13), the top centre of the handle drawn next.
       icon_polyline(c, {{15, 5.5f}, {17, 5.5f}, {17, 10.5f}, {10, 10.5f}, {10, 13}}, c.ink);
       icon_fill_rect(c, c.ink, 8.8f, 13, 11.2f, 18);
     }},
    {"thickness",
     [](C& c, N) {
       // Rows of 1, 2 and 3.5 units are filled rectangles because strokes take the canvas's common
       // width and could not show different thicknesses.
       icon_fill_rect(c, c.ink, 3, 4, 17, 5);
       icon_fill_rect(c, c.ink, 3, 8, 17, 10);
       icon_fill_rect(c, c.accent, 3, 13, 17, 16.5f);
     }},
    {"signature signatureLine",
     [](C& c, N) {
       icon_polyline(c, {{3, 12}, {5, 6}, {7, 12}, {9, 8}, {10.5f, 11}, {13, 7}, {17, 10}}, c.accent);
       icon_polyline(c, {{2.5f, 16}, {17.5f, 16}}, c.ink);
     }},
    {"canvas",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 3, 17.5f, 17);
       icon_polyline(c, {{5, 13}, {8, 7}, {11, 13}, {14, 7}}, c.accent);
     }},
    {"replay",
     [](C& c, N) {
       icon_circle(c, c.ink, 10, 10, 7.5f);
       icon_fill_polygon(c, {{8, 6}, {8, 14}, {14, 10}}, c.accent);
     }},
    {"replayPlay", [](C& c, N) { icon_fill_polygon(c, {{6, 4}, {6, 16}, {16, 10}}, c.accent); }},
    {"replayPause",
     [](C& c, N) {
       // The replay controls repeat the coordinates of the media icons in the application
       // drawings. Play and pause are in accent here, while rewind and forward stay in ink.
       icon_fill_rect(c, c.accent, 5, 4, 8.5f, 16);
       icon_fill_rect(c, c.accent, 11.5f, 4, 15, 16);
     }},
    {"replayRewind",
     [](C& c, N) {
       icon_fill_rect(c, c.ink, 4, 5, 6, 15);
       icon_fill_polygon(c, {{16, 5}, {16, 15}, {7, 10}}, c.ink);
     }},
    {"replayForward",
     [](C& c, N) {
       icon_fill_polygon(c, {{4, 5}, {4, 15}, {13, 10}}, c.ink);
       icon_fill_rect(c, c.ink, 14, 5, 16, 15);
     }},
};

// Pictures, charts and objects.
const IconDrawing kObjects[] = {
    {"picture", [](C& c, N) { picture(c); }},
    {"onlinePicture",
     [](C& c, N) {
       const Rect& r = c.rect;
       // The smaller rectangle keeps the top left corner and takes 80 percent of each side. A
       // rectangle from x 20 to 60 becomes 20 to 52, which frees the lower right for the circle.
       const Rect small{r.min, {r.min.x + 0.8f * (r.max.x - r.min.x), r.min.y + 0.8f * (r.max.y - r.min.y)}};
       // The nested picture is found by its name, so renaming the "picture" entry would affect
       // this icon too. That entry draws its shape directly and does not call back here, so the
       // nesting stops after one level.
       paint_command_icon(c.painter, small, "picture", c.ink, c.accent);
       icon_circle(c, c.accent, 15, 15, 3.5f);
     }},
    {"icons icon",
     [](C& c, N) {
       icon_circle(c, c.ink, 10, 10, 7.5f);
       icon_disc(c, c.ink, 7.5f, 8, 1);
       icon_disc(c, c.ink, 12.5f, 8, 1);
       // With y growing downwards, the angles 20 to 160 pass through the bottom of the ellipse at
       // y 14, which turns the arc into a smile.
       icon_path(c, icon_arc_points(10, 10.5f, 4, 3.5f, 20, 160, 8), c.accent, false);
     }},
    {"chart", [](C& c, N) { bars(c); }},
    {"video",
     [](C& c, N) {
       icon_rect(c, c.ink, 2, 5, 13, 15);
       icon_fill_polygon(c, {{13.5f, 10}, {18.5f, 6}, {18.5f, 14}}, c.accent);
     }},
    {"shapes shape",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 2.5f, 11.5f, 11.5f);
       icon_disc(c, c.accent, 12.5f, 12.5f, 5);
     }},
    {"smartArt",
     [](C& c, N) {
       icon_fill_rect(c, c.accent, 6.5f, 2, 13.5f, 7);
       // The branches end at the centres of the lower boxes' top edges: (2.5 + 8.5) / 2 = 5.5 and
       // (11.5 + 17.5) / 2 = 14.5. Moving a box means moving its branch as well.
       icon_polyline(c, {{10, 7}, {10, 10}, {5.5f, 10}, {5.5f, 12.5f}}, c.ink);
       icon_polyline(c, {{10, 10}, {14.5f, 10}, {14.5f, 12.5f}}, c.ink);
       icon_rect(c, c.ink, 2.5f, 12.5f, 8.5f, 17.5f);
       icon_rect(c, c.ink, 11.5f, 12.5f, 17.5f, 17.5f);
     }},
    {"addShape",
     [](C& c, N) {
       icon_fill_rect(c, c.accent, 2.5f, 2.5f, 9.5f, 7.5f);
       icon_polyline(c, {{6, 7.5f}, {6, 12.5f}}, c.ink);
       icon_rect(c, c.ink, 2.5f, 12.5f, 9.5f, 17.5f);
       icon_plus(c, 14.5f, 10, 3, kIconGreen);
     }},
    {"smartArtColors",
     [](C& c, N) {
       icon_circle(c, c.ink, 10, 10, 8.5f);
       // The centres are less than two radii, 6.4 units, apart, so the discs overlap and the
       // drawing order decides which colour is on top.
       icon_disc(c, c.accent, 10, 7, 3.2f);
       icon_disc(c, kIconOrange, 7.3f, 12, 3.2f);
       icon_disc(c, kIconGreen, 12.7f, 12, 3.2f);
     }},
    {"models3d",
     [](C& c, N) {
       icon_closed_outline(c, {{10, 2.5f}, {17, 6}, {17, 14}, {10, 17.5f}, {3, 14}, {3, 6}}, c.ink);
       // The three inner edges meet at (10, 9.5) and end on corners of the hexagon, which turns
       // the flat outline into a cube.
       icon_polyline(c, {{3, 6}, {10, 9.5f}, {17, 6}}, c.accent);
       icon_polyline(c, {{10, 9.5f}, {10, 17.5f}}, c.accent);
     }},
    {"caption",
     [](C& c, N) {
       icon_picture_body(c, 3, 2, 17, 12);
       icon_lines(c, {{3, 17, 14.5f}, {3, 12, 17.5f}}, c.ink);
     }},
    {"altText",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 2.5f, 12, 11);
       icon_polyline(c, {{4, 9.5f}, {7, 5.5f}, {10.5f, 9.5f}}, c.accent);
       icon_lines(c, {{2.5f, 17.5f, 14}, {2.5f, 13, 17}}, c.ink);
     }},
    {"changeChartType",
     [](C& c, N) {
       icon_fill_rect(c, c.ink, 3, 11, 5.5f, 17);
       icon_fill_rect(c, c.ink, 7, 8, 9.5f, 17);
       icon_polyline(c, {{2.5f, 8}, {6, 4.5f}, {10, 6}}, c.accent);
       icon_circle(c, c.ink, 14.5f, 13, 3.5f);
       // The slice is a quarter of the pie approximated by straight edges. Its corners are the
       // centre, the top and right points at radius 3.5, and one point about midway along the rim.
       icon_fill_polygon(c, {{14.5f, 13}, {14.5f, 9.5f}, {16.9f, 10.4f}, {18, 13}}, kIconGreen);
     }},
    {"chartTitle",
     [](C& c, N) {
       icon_fill_rect(c, c.accent, 4, 2, 16, 4.5f);
       icon_fill_rect(c, c.ink, 4, 11, 6.5f, 17);
       icon_fill_rect(c, c.ink, 8.75f, 8, 11.25f, 17);
       icon_fill_rect(c, c.ink, 13.5f, 13, 16, 17);
     }},
    {"dataLabels",
     [](C& c, N) {
       icon_fill_rect(c, c.accent, 4, 10, 7.5f, 17);
       icon_fill_rect(c, kIconOrange, 11.5f, 7, 15, 17);
       // Each label box is centred over its bar: bar 4 to 7.5 and box 3 to 8.5 share the middle
       // 5.75, and the second pair shares 13.25.
       icon_rect(c, c.ink, 3, 4, 8.5f, 7.5f);
       icon_rect(c, c.ink, 10.5f, 1.5f, 16, 5);
     }},
    {"legend",
     [](C& c, N) {
       const ImU32 swatch[] = {c.accent, kIconOrange, kIconGreen};
       // The rows are at y 5, 10 and 15, with a 3-unit swatch centred on each. The loop count has
       // to match the swatch array, whose colours follow the order used in bars.
       for (int i = 0; i < 3; ++i) {
         const float y = 5 + 5 * float(i);
         icon_fill_rect(c, swatch[i], 3, y - 1.5f, 6, y + 1.5f);
         icon_polyline(c, {{8, y}, {17, y}}, c.ink);
       }
     }},
    {"effectsDesign corrections",
     [](C& c, N) {
       icon_disc(c, scale_colour(c.accent, 0.5f), 10, 10, 7.5f);
       icon_circle(c, c.ink, 10, 10, 7.5f);
     }},
    {"shapeEffects transparency",
     [](C& c, N) {
       // Painted from back to front: each square is 12 units wide and lies 2 units up and left of
       // the one before, so a strip of each shade shows behind the accent square. The furthest one
       // ends at 20, the edge of the grid.
       icon_fill_rect(c, kIconShadow30, 8, 8, 20, 20);
       icon_fill_rect(c, kIconShadow50, 6, 6, 18, 18);
       icon_fill_rect(c, kIconShadow80, 4, 4, 16, 16);
       icon_fill_rect(c, c.accent, 2, 2, 14, 14);
     }},
    {"resetGraphic reset",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 2.5f, 17.5f, 17.5f);
       icon_fill_rect(c, c.accent, 9.5f, 9.5f, 15, 15);
       // The arc starts at (5, 9.5) and rises to (9.5, 5). The triangle drawn next points down at
       // x 5, so the arrowhead sits on the arc's start.
       icon_path(c, icon_arc_points(9.5f, 9.5f, 4.5f, 4.5f, 180, 270, 6), c.ink, false);
       icon_fill_polygon(c, {{3, 9}, {7, 9}, {5, 12}}, c.ink);
     }},
    {"group",
     [](C& c, N) {
       icon_rect(c, c.accent, 2, 2, 18, 18);
       icon_rect(c, c.ink, 4.5f, 4.5f, 10, 10);
       icon_disc(c, c.ink, 13, 13, 3);
     }},
    {"align",
     [](C& c, N) {
       icon_polyline(c, {{3, 2}, {3, 18}}, c.accent);
       icon_rect(c, c.ink, 5, 4, 16, 8.5f);
       icon_rect(c, c.ink, 5, 11.5f, 12, 16);
     }},
    {"rotate",
     [](C& c, N) {
       icon_path(c, icon_arc_points(10, 10, 6.5f, 6.5f, -60, 230, 16), c.ink, false);
       // The triangle's first corner is the arc's start at -60 degrees, as in the "update" icon,
       // which uses the same geometry with a green head.
       icon_fill_polygon(c, {{13.25f, 4.37f}, {16.5f, 1.5f}, {17.5f, 7}}, c.accent);
     }},
    {"bringForward",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 2.5f, 12, 12);
       // The order carries the meaning: the accent square goes last and covers the corner of the
       // ink one. In "sendBackward" the ink outline goes last and crosses the accent square
       // instead.
       icon_fill_rect(c, c.accent, 8, 8, 17.5f, 17.5f);
     }},
    {"sendBackward",
     [](C& c, N) {
       icon_fill_rect(c, c.accent, 2.5f, 2.5f, 12, 12);
       icon_rect(c, c.ink, 8, 8, 17.5f, 17.5f);
     }},
    {"object",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 17, 17);
       icon_disc(c, c.accent, 10, 10, 3.5f);
     }},
    {"themes theme",
     [](C& c, N) {
       icon_fill_rect(c, c.accent, 3, 3, 9.5f, 9.5f);
       icon_fill_rect(c, kIconOrange, 10.5f, 3, 17, 9.5f);
       icon_fill_rect(c, kIconGreen, 3, 10.5f, 9.5f, 17);
       icon_fill_rect(c, kIconYellow, 10.5f, 10.5f, 17, 17);
     }},
    {"colors color themeColors",
     [](C& c, N) {
       icon_disc(c, kIconRed, 6, 7, 3.5f);
       icon_disc(c, c.accent, 14, 7, 3.5f);
       icon_disc(c, kIconGreen, 10, 14, 3.5f);
     }},
    {"connect", [](C& c, N) { elbow_connector(c, false); }},
};

// The shape gallery; closed shapes are filled with the accent at a quarter
// and outlined in ink.
void closed_shape(C& c, std::span<const std::array<float, 2>> pts) {
  // The painter needs points already mapped by c.at, while icon_path takes grid coordinates, so
  // the corners are converted for the fill and passed unchanged for the outline.
  const std::vector<ImVec2> v = [&] {
    std::vector<ImVec2> out;
    for (const auto& p : pts) out.push_back(c.at(p[0], p[1]));
    return out;
  }();
  c.painter.fill_polygon(v, scale_colour(c.accent, 0.25f));
  icon_path(c, pts, c.ink, true);
}
std::vector<std::array<float, 2>> curve_points() {
  std::vector<std::array<float, 2>> out;
  for (int k = 0; k <= 16; ++k) {
    const float s = float(k) / 16, u = 1 - s;
    const float b0 = u * u * u, b1 = 3 * u * u * s, b2 = 3 * u * s * s, b3 = s * s * s;
    out.push_back({b0 * 4 + b1 * 12 + b2 * 8 + b3 * 16, b0 * 15 + b1 * 15 + b2 * 5 + b3 * 5});
  }
  return out;
}

const IconDrawing kShapes[] = {
    {"shape.line", [](C& c, N) { icon_polyline(c, {{4, 16}, {16, 4}}, c.ink); }},
    {"shape.star",
     [](C& c, N) {
       const std::vector<std::array<float, 2>> pts = star_icon_points(0, 10);
       std::vector<ImVec2> inner;
       // Taking every second point from index 1 gathers the polygon that gets the tint, so the
       // fill covers that inner shape while the outline follows the complete star.
       for (std::size_t k = 1; k < pts.size(); k += 2) inner.push_back(c.at(pts[k][0], pts[k][1]));
       c.painter.fill_polygon(inner, scale_colour(c.accent, 0.25f));
       icon_path(c, pts, c.ink, true);
     }},
    {"shape.arrow",
     [](C& c, N) {
       // The shaft stops at (13.5, 6.5), short of the tip at (16, 4), so that the end of the
       // stroke is hidden under the arrowhead.
       icon_polyline(c, {{4, 16}, {13.5f, 6.5f}}, c.ink);
       icon_arrowhead(c, {4, 16}, {16, 4}, 4.5f, 2.5f, c.ink);
     }},
    {"shape.heart",
     [](C& c, N) {
       icon_path(c, heart_icon_points(0, 32), c.ink, true);
     }},
    {"shape.ellipse",
     [](C& c, N) {
       icon_ellipse(c, scale_colour(c.accent, 0.25f), 10, 10, 7.5f, 5.5f, true);
       icon_ellipse(c, c.ink, 10, 10, 7.5f, 5.5f, false);
     }},
    {"shape.diamond",
     [](C& c, N) {
       const std::array<float, 2> pts[] = {{10, 2.5f}, {17.5f, 10}, {10, 17.5f}, {2.5f, 10}};
       closed_shape(c, pts);
     }},
    {"shape.triangle",
     [](C& c, N) {
       const std::array<float, 2> pts[] = {{10, 3.5f}, {17, 16.5f}, {3, 16.5f}};
       closed_shape(c, pts);
     }},
    {"shape.rectangle",
     [](C& c, N) {
       const std::array<float, 2> pts[] = {{3, 5}, {17, 5}, {17, 15}, {3, 15}};
       closed_shape(c, pts);
     }},
    {"shape.roundedRectangle",
     [](C& c, N) {
       // The radius is not multiplied by c.unit here, because the corners of the icon_round_rect
       // outline do not grow with the icon either.
       c.painter.fill_rect({c.at(3, 5), c.at(17, 15)}, scale_colour(c.accent, 0.25f), 3);
       icon_round_rect(c, c.ink, 3, 5, 17, 15);
     }},
    {"shape.straightConnector",
     [](C& c, N) {
       const std::array<float, 2> pts[] = {{4, 15}, {16, 5}};
       icon_connector(c, pts, false);
     }},
    {"shape.straightArrowConnector",
     [](C& c, N) {
       const std::array<float, 2> pts[] = {{4, 15}, {16, 5}};
       icon_connector(c, pts, true);
     }},
    {"shape.elbowConnector", [](C& c, N) { elbow_connector(c, false); }},
    {"shape.elbowArrowConnector", [](C& c, N) { elbow_connector(c, true); }},
    {"shape.curvedConnector", [](C& c, N) { icon_connector(c, curve_points(), false); }},
    {"shape.curvedArrowConnector", [](C& c, N) { icon_connector(c, curve_points(), true); }},
};

}  // namespace

std::span<const IconDrawing> object_icon_drawings() {
  // Joined once, on the first call, into a constant static vector, so the span outlives the call.
  // The shape gallery is not part of this list and is returned by shape_icon_drawings.
  static const std::vector<IconDrawing> all = join_icon_families({kTables, kViews, kControls, kInk, kObjects});
  return all;
}

// A single family needs no joining: the span refers straight to the constant array, which lives as
// long as the program.
std::span<const IconDrawing> shape_icon_drawings() { return kShapes; }

}  // namespace tavix::word::ui
