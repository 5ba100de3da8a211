// The icon drawings of comments, review and mailings; arrows, chevrons and
// media controls; and files, clipboard and application commands.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "word/ui/icons/detail/icon_canvas.h"

namespace tavix::word::ui {

namespace {

using C = IconCanvas;
using N = std::string_view;

// The shoulders are an open half-ellipse centred 8 scaled units below the head, so one scale keeps
// head, gap and body in proportion. With head_y 8 and scale 1 the head ends at y 10.6 and the
// shoulders begin at 11.5.
void person(C& c, float cx, float head_y, float scale, ImU32 head, ImU32 body) {
  icon_disc(c, head, cx, head_y, 2.6f * scale);
  // Angles are in degrees and y grows downwards, so 180 to 360 sweeps over the top of the ellipse;
  // the false leaves the path open at the bottom.
  icon_path(c, icon_arc_points(cx, head_y + 8 * scale, 5 * scale, 4.5f * scale, 180, 360, 16), body, false);
}
// Draws undo, or redo when mirrored, from one set of coordinates. The lambda reflects x about the
// middle of the 20-unit grid, so the arrow tip at 2.5 lands on 17.5 for redo. A point added here
// has to go through x() as well, or the two icons stop being mirror images.
void undo_arrow(C& c, bool mirrored) {
  auto x = [&](float v) { return mirrored ? 20 - v : v; };
  icon_polyline(c, {{x(5), 8}, {x(13), 8}}, c.ink);
  // The arc runs from (13, 8) round the right side to (13, 17), which are the ends of the two
  // straight strokes. It is built unmirrored and its points are reflected in place afterwards.
  std::vector<std::array<float, 2>> arc = icon_arc_points(13, 12.5f, 4.5f, 4.5f, -90, 90, 12);
  for (auto& p : arc) p[0] = x(p[0]);
  icon_path(c, arc, c.ink, false);
  icon_polyline(c, {{x(13), 17}, {x(8), 17}}, c.ink);
  icon_fill_polygon(c, {{x(2.5f), 8}, {x(6.5f), 4.5f}, {x(6.5f), 11.5f}}, c.accent);
}
void sheet_of_paper(C& c, float x0, float y0, float x1, float y1, ImU32 colour) {
  icon_closed_outline(c, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
}
void floppy(C& c) {
  icon_closed_outline(c, {{3, 3}, {14, 3}, {17, 6}, {17, 17}, {3, 17}}, c.ink);
  icon_fill_rect(c, c.accent, 6, 3, 13, 7.5f);
  icon_rect(c, c.ink, 6, 11, 14, 17);
}
// The slanted step from (8, 5) to (10, 7) forms the tab. The "open" icon lays its flap over this
// shape and shares the bottom edge at y 16, so change the two together.
void folder_back(C& c, ImU32 colour) { icon_fill_polygon(c, {{2, 5}, {8, 5}, {10, 7}, {18, 7}, {18, 16}, {2, 16}}, colour); }
// An ink outline whose corner radius, unlike icon_round_rect's, grows with the icon.
void ink_capsule(C& c, float x0, float y0, float x1, float y1, float radius) {
  // This calls the painter directly, so the conversions are done by hand: corners through c.at,
  // ink through stroke_colour, and the radius from grid units by multiplying with c.unit.
  c.painter.stroke_rect({c.at(x0, y0), c.at(x1, y1)}, c.stroke_colour(c.ink), c.stroke_width(), radius * c.unit);
}
// The two capsules touch at x 10 without a gap. The "link" icon puts its accent bar across that
// joint, while "unlinkCitations" draws its own narrower pair to get a gap.
void chain(C& c) {
  ink_capsule(c, 2, 7, 10, 13, 3);
  ink_capsule(c, 10, 7, 18, 13, 3);
}
void text_box_pair(C& c) {
  icon_rect(c, c.ink, 2, 2.5f, 9, 9.5f);
  icon_rect(c, c.ink, 11, 10.5f, 18, 17.5f);
  // The elbow leaves the middle of the first box's lower edge and stops at x 8.5; the arrowhead
  // covers the rest of the way to the second box's edge at x 11.
  icon_polyline(c, {{5.5f, 9.5f}, {5.5f, 14}, {8.5f, 14}}, c.accent);
  icon_arrowhead(c, {5.5f, 14}, {11, 14}, 2.5f, 2, c.accent);
}

// Comments, review and mailings.
const IconDrawing kReview[] = {
    {"comment",
     [](C& c, N) {
       icon_bubble(c);
       // Each triple is start x, end x and y. The second line stops at 11.5 instead of 14.5 so the
       // pair reads as the end of a paragraph.
       icon_lines(c, {{5.5f, 14.5f, 7}, {5.5f, 11.5f, 10}}, c.ink);
     }},
    {"newComment",
     [](C& c, N) {
       icon_bubble(c);
       // The plus is centred on (10, 8.5), the same centre as the cross and the chevrons in the
       // other bubble icons, so a change to the bubble affects them together.
       icon_polyline(c, {{10, 6}, {10, 11}}, c.accent);
       icon_polyline(c, {{7.5f, 8.5f}, {12.5f, 8.5f}}, c.accent);
     }},
    {"addNote",
     [](C& c, N) {
       icon_closed_outline(c, {{3, 3}, {17, 3}, {17, 12}, {12, 17}, {3, 17}}, c.ink);
       // The outline above cuts the corner from (17, 12) to (12, 17); these two strokes complete
       // the triangle and make it look like a folded corner.
       icon_polyline(c, {{12, 17}, {12, 12}, {17, 12}}, c.ink);
       icon_plus(c, 9, 8, 2.5f, c.accent);
       icon_polyline(c, {{5.5f, 14}, {9.5f, 14}}, c.ink);
     }},
    {"deleteComment",
     [](C& c, N) {
       icon_bubble(c);
       icon_cross(c, 7.5f, 6, 12.5f, 11, kIconRed);
     }},
    {"prevComment previousComment",
     [](C& c, N) {
       icon_bubble(c);
       icon_chevron(c, 10, 8.5f, 'l', 3, c.accent);
     }},
    {"nextComment",
     [](C& c, N) {
       icon_bubble(c);
       icon_chevron(c, 10, 8.5f, 'r', 3, c.accent);
     }},
    {"resolve",
     [](C& c, N) {
       icon_bubble(c);
       icon_polyline(c, {{6.5f, 8.5f}, {9, 11}, {13.5f, 6}}, kIconGreen);
     }},
    {"protect restrict blockAuthors",
     [](C& c, N) {
       icon_rect(c, c.ink, 5, 9, 15, 17.5f);
       icon_polyline(c, {{7, 9}, {7, 6}, {10, 3}, {13, 6}, {13, 9}}, c.accent);
     }},
    {"accessibility",
     [](C& c, N) {
       icon_disc(c, c.accent, 10, 3.5f, 1.8f);
       icon_polyline(c, {{3, 7}, {10, 8}, {17, 7}}, c.ink);
       icon_polyline(c, {{10, 8}, {10, 12}}, c.ink);
       icon_polyline(c, {{6.5f, 18}, {10, 12}, {13.5f, 18}}, c.ink);
     }},
    {"mailMerge recipients editRecipients start",
     [](C& c, N) {
       // The rear person goes first because the front one overlaps it slightly around x 9 to 10
       // and has to end up on top.
       person(c, 13.5f, 5.5f, 0.9f, c.ink, c.ink);
       person(c, 7.5f, 8, 1, c.accent, c.ink);
     }},
    {"envelope envelopes",
     [](C& c, N) {
       icon_rect(c, c.ink, 2, 4.5f, 18, 15.5f);
       icon_polyline(c, {{2.5f, 5}, {10, 11}, {17.5f, 5}}, c.accent);
     }},
};

// Arrows, chevrons and media controls.
const IconDrawing kArrows[] = {
    {"next last", [](C& c, N) { icon_polyline(c, {{7, 4}, {13, 10}, {7, 16}}, c.accent); }},
    {"first previous", [](C& c, N) { icon_polyline(c, {{13, 4}, {7, 10}, {13, 16}}, c.accent); }},
    {"chevronUp", [](C& c, N) { icon_polyline(c, {{4, 13}, {10, 7}, {16, 13}}, c.ink); }},
    {"chevronDown", [](C& c, N) { icon_polyline(c, {{4, 7}, {10, 13}, {16, 7}}, c.ink); }},
    {"chevronLeft", [](C& c, N) { icon_polyline(c, {{13, 4}, {7, 10}, {13, 16}}, c.ink); }},
    {"chevronRight", [](C& c, N) { icon_polyline(c, {{7, 4}, {13, 10}, {7, 16}}, c.ink); }},
    {"chevronDoubleRight",
     [](C& c, N) {
       icon_polyline(c, {{4, 4}, {10, 10}, {4, 16}}, c.ink);
       icon_polyline(c, {{10, 4}, {16, 10}, {10, 16}}, c.ink);
     }},
    {"dropdown", [](C& c, N) { icon_fill_polygon(c, {{4, 7}, {16, 7}, {10, 14}}, c.ink); }},
    {"launcher",
     [](C& c, N) {
       icon_polyline(c, {{4, 9}, {4, 16}, {11, 16}}, c.ink);
       icon_polyline(c, {{4, 4}, {16, 4}, {16, 16}}, c.ink);
       // The shaft ends at (14, 14), inside the triangle drawn next, so its stroke end is hidden
       // and the corner at (15, 15) stays sharp.
       icon_polyline(c, {{8, 8}, {14, 14}}, c.ink);
       icon_fill_polygon(c, {{15, 15}, {15, 10.5f}, {10.5f, 15}}, c.ink);
     }},
    {"fontdialog",
     [](C& c, N) {
       icon_polyline(c, {{9, 9}, {15.5f, 15.5f}}, c.ink);
       icon_fill_polygon(c, {{17, 17}, {17, 11.5f}, {11.5f, 17}}, c.ink);
     }},
    {"mediaPlay", [](C& c, N) { icon_fill_polygon(c, {{6, 4}, {6, 16}, {16, 10}}, c.ink); }},
    {"mediaStop", [](C& c, N) { icon_fill_rect(c, c.ink, 5, 5, 15, 15); }},
    {"mediaPrev",
     [](C& c, N) {
       // This is the mirror image of "mediaNext" about x 10: the bar at 4 to 6 matches 14 to 16
       // there, and the triangle's tip at 7 matches 13.
       icon_fill_rect(c, c.ink, 4, 5, 6, 15);
       icon_fill_polygon(c, {{16, 5}, {16, 15}, {7, 10}}, c.ink);
     }},
    {"mediaNext",
     [](C& c, N) {
       icon_fill_polygon(c, {{4, 5}, {4, 15}, {13, 10}}, c.ink);
       icon_fill_rect(c, c.ink, 14, 5, 16, 15);
     }},
    {"mediaPause",
     [](C& c, N) {
       icon_fill_rect(c, c.ink, 5, 4, 8.5f, 16);
       icon_fill_rect(c, c.ink, 11.5f, 4, 15, 16);
     }},
    {"outlineExpand outlineCollapse",
     [](C& c, N name) {
       icon_disc(c, c.ink, 10, 10, 6.5f);
       icon_polyline(c, {{6.5f, 10}, {13.5f, 10}}, kIconWhite);
       // The drawing receives the name it was asked for, which lets one entry serve both states.
       // The horizontal bar is common to both, and the vertical one turns the minus into a plus
       // for "outlineExpand".
       if (name == "outlineExpand") icon_polyline(c, {{10, 6.5f}, {10, 13.5f}}, kIconWhite);
     }},
    {"plus", [](C& c, N) { icon_plus(c, 10, 10, 6, c.ink); }},
    {"minus", [](C& c, N) { icon_polyline(c, {{4, 10}, {16, 10}}, c.ink); }},
    {"close", [](C& c, N) { icon_cross(c, 5, 5, 15, 15, c.ink); }},
    {"check setDefault",
     [](C& c, N name) { icon_polyline(c, {{4, 10}, {8, 14}, {16, 5}}, name == "check" ? c.ink : kIconGreen); }},
    {"more",
     [](C& c, N) {
       for (float x : {5.f, 10.f, 15.f}) icon_disc(c, c.ink, x, 10, 1.5f);
     }},
    {"undo", [](C& c, N) { undo_arrow(c, false); }},
    {"redo", [](C& c, N) { undo_arrow(c, true); }},
};

// Files, clipboard and application commands.
const IconDrawing kApplication[] = {
    {"save", [](C& c, N) { floppy(c); }},
    {"saveAs",
     [](C& c, N) {
       floppy(c);
       // The pencil is drawn after the floppy so that it lies over the lower right corner; its nib
       // is the small triangle ending at (10, 19).
       icon_polyline(c, {{11, 18}, {18, 11}}, c.accent);
       icon_fill_polygon(c, {{10, 19}, {10.5f, 17}, {12, 18.5f}}, c.accent);
     }},
    {"open",
     [](C& c, N) {
       // The back has to come first: the slanted flap then covers its lower part, and the yellow
       // stays visible above y 9.5 and along the left edge.
       folder_back(c, kIconYellow);
       icon_fill_polygon(c, {{2, 16}, {5, 9.5f}, {19, 9.5f}, {16, 16}}, c.accent);
     }},
    {"folder", [](C& c, N) { folder_back(c, kIconYellow); }},
    {"homeFolder",
     [](C& c, N) {
       icon_closed_outline(c, {{10, 2.5f}, {17.5f, 9}, {15.5f, 9}, {15.5f, 17}, {4.5f, 17}, {4.5f, 9}, {2.5f, 9}}, c.ink);
       icon_fill_rect(c, c.accent, 8.25f, 11.5f, 11.75f, 17);
     }},
    {"print",
     [](C& c, N) {
       icon_rect(c, c.ink, 2, 7, 18, 14);
       icon_rect(c, c.ink, 6, 3, 14, 7);
       // The printed sheet is painted last so that it covers the middle of the printer's lower
       // edge at y 14 and appears to come out of it.
       icon_fill_rect(c, c.accent, 6, 12, 14, 17);
     }},
    {"share",
     [](C& c, N) {
       // The tray's outline stops at x 7 and starts again at x 13, which leaves an opening for the
       // upward arrow at x 10.
       icon_polyline(c, {{7, 8}, {3.5f, 8}, {3.5f, 17}, {16.5f, 17}, {16.5f, 8}, {13, 8}}, c.ink);
       icon_open_arrow(c, {10, 13}, {10, 2.5f}, c.accent);
     }},
    {"copy",
     [](C& c, N) {
       sheet_of_paper(c, 3, 2.5f, 12, 13.5f, c.ink);
       sheet_of_paper(c, 7.5f, 6.5f, 16.5f, 17.5f, c.accent);
     }},
    {"cut",
     [](C& c, N) {
       icon_circle(c, c.ink, 6, 15, 2.5f);
       icon_circle(c, c.ink, 14, 15, 2.5f);
       icon_polyline(c, {{7.5f, 13}, {14, 3}}, c.ink);
       icon_polyline(c, {{12.5f, 13}, {6, 3}}, c.ink);
     }},
    {"paste",
     [](C& c, N) {
       icon_rect(c, c.ink, 4, 3.5f, 14, 17);
       icon_fill_rect(c, c.accent, 7, 2, 11, 5);
       // The tint is laid down before the sheet's outline and text lines, which would otherwise be
       // coloured over.
       icon_fill_rect(c, scale_colour(c.accent, 0.18f), 9, 8, 17.5f, 18.5f);
       icon_rect(c, c.accent, 9, 8, 17.5f, 18.5f);
       icon_lines(c, {{10.8f, 15.8f, 11}, {10.8f, 15.8f, 13.5f}, {10.8f, 15.8f, 16}}, c.ink);
     }},
    {"find findRecipient", [](C& c, N) { icon_magnifier(c, 8.5f, 8.5f, 5.5f, c.accent); }},
    {"search", [](C& c, N) { icon_magnifier(c, 8.5f, 8.5f, 5.5f, c.ink); }},
    {"researcher",
     [](C& c, N) {
       // The second line is cut to x 6 because the lens, centred on (11, 10) with radius 4.5,
       // reaches about x 7.65 at that height. The longer first line passes above the lens top at
       // 5.5.
       icon_lines(c, {{2, 9, 4}, {2, 6, 7}}, c.ink);
       icon_magnifier(c, 11, 10, 4.5f, c.accent);
     }},
    {"options",
     [](C& c, N) {
       icon_gear(c, 10, 10, 1, c.ink);
       icon_circle(c, c.ink, 10, 10, 5.5f);
       icon_circle(c, c.accent, 10, 10, 2.2f);
     }},
    {"info properties",
     [](C& c, N) {
       icon_circle(c, c.ink, 10, 10, 7.5f);
       icon_disc(c, c.accent, 10, 6, 1.1f);
       icon_polyline(c, {{10, 8.5f}, {10, 14.5f}}, c.accent);
     }},
    {"user",
     [](C& c, N) {
       icon_disc(c, c.accent, 10, 6.5f, 3.5f);
       icon_path(c, icon_arc_points(10, 17.5f, 6.5f, 6, 180, 360, 16), c.accent, false);
     }},
    {"discord",
     [](C& c, N) {
       // The radius is multiplied by c.unit, as in ink_capsule, so that the rounded corners grow
       // with the icon.
       c.painter.fill_rect({c.at(2.5f, 4.5f), c.at(17.5f, 15.5f)}, c.accent, 4 * c.unit);
       icon_disc(c, kIconWhite, 7.5f, 10, 1.6f);
       icon_disc(c, kIconWhite, 12.5f, 10, 1.6f);
     }},
    {"link",
     [](C& c, N) {
       chain(c);
       icon_polyline(c, {{7, 10}, {13, 10}}, c.accent);
     }},
    {"unlinkCitations",
     [](C& c, N) {
       // These capsules are 7 units wide instead of the 8 in chain, leaving a gap from x 8.5 to
       // 11.5. The four ticks around it are placed symmetrically about (10, 10).
       ink_capsule(c, 1.5f, 7, 8.5f, 13, 3);
       ink_capsule(c, 11.5f, 7, 18.5f, 13, 3);
       icon_polyline(c, {{10, 2.5f}, {10, 5}}, c.accent);
       icon_polyline(c, {{10, 15}, {10, 17.5f}}, c.accent);
       icon_polyline(c, {{7, 3.5f}, {8, 5}}, c.accent);
       icon_polyline(c, {{13, 16.5f}, {12, 15}}, c.accent);
     }},
    {"bookmark",
     [](C& c, N) {
       icon_closed_outline(c, {{5, 2.5f}, {15, 2.5f}, {15, 17.5f}, {10, 13.5f}, {5, 17.5f}}, c.ink);
       icon_fill_rect(c, c.accent, 6.5f, 5, 13.5f, 8);
     }},
    {"sources bibliography",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 4, 6.5f, 17);
       icon_fill_rect(c, c.accent, 8, 2.5f, 11.5f, 17);
       icon_closed_outline(c, {{13, 5}, {16, 4.2f}, {18.5f, 16.3f}, {15.5f, 17}}, c.ink);
     }},
    {"pastCitation",
     [](C& c, N) {
       icon_polyline(c, {{5, 3}, {3, 3}, {3, 17}, {5, 17}}, c.ink);
       icon_polyline(c, {{15, 3}, {17, 3}, {17, 17}, {15, 17}}, c.ink);
       icon_lines(c, {{6, 14, 6.5f}, {6, 11, 9.5f}}, c.ink);
       icon_open_arrow(c, {14, 14}, {6, 14}, c.accent);
     }},
    {"textBoxLink linkTextBox", [](C& c, N) { text_box_pair(c); }},
    {"textBoxUnlink breakLink",
     [](C& c, N) {
       text_box_pair(c);
       // The slash crosses the elbow's horizontal run at (7.75, 14), so it has to follow any
       // change to the connector in text_box_pair.
       icon_polyline(c, {{6.5f, 16.5f}, {9, 11.5f}}, c.ink);
     }},
    {"dictate",
     [](C& c, N) {
       // A radius of 2.5 is half the capsule's width of 5, which makes both ends fully round.
       ink_capsule(c, 7.5f, 2, 12.5f, 12, 2.5f);
       // With y growing downwards, 0 to 180 is the lower half of the ellipse. It bottoms out at
       // 8.5 + 5 = 13.5, exactly where the stand begins.
       icon_path(c, icon_arc_points(10, 8.5f, 5, 5, 0, 180, 10), c.ink, false);
       icon_polyline(c, {{10, 13.5f}, {10, 17.5f}}, c.ink);
       icon_polyline(c, {{6.5f, 17.5f}, {13.5f, 17.5f}}, c.ink);
     }},
    {"pin",
     [](C& c, N) {
       icon_closed_outline(c, {{7, 2.5f}, {13, 2.5f}, {12, 4}, {12, 8.5f}, {14.5f, 11}, {5.5f, 11}, {8, 8.5f}, {8, 4}},
                           c.ink);
       icon_polyline(c, {{10, 11}, {10, 18}}, c.ink);
     }},
    {"update updateTable updateToc updateFigures updateIndex",
     [](C& c, N) {
       icon_path(c, icon_arc_points(10, 10, 6.5f, 6.5f, -60, 230, 16), c.ink, false);
       // The first corner is the start of the arc: 10 + 6.5 cos 60 = 13.25 and 10 - 6.5 sin 60 =
       // 4.37. If the arc's centre, radius or start angle changes, these corners have to be worked
       // out again.
       icon_fill_polygon(c, {{13.25f, 4.37f}, {16.5f, 1.5f}, {17.5f, 7}}, kIconGreen);
     }},
    {"select all",
     [](C& c, N) {
       icon_closed_outline(c, {{5, 2.5f}, {5, 16}, {8.3f, 12.8f}, {10.8f, 18}, {12.8f, 17}, {10.4f, 12}, {15, 12}}, c.ink);
     }},
    {"macros",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 3, 17.5f, 17);
       icon_fill_polygon(c, {{8, 6.5f}, {8, 13.5f}, {14, 10}}, c.accent);
     }},
};

}  // namespace

std::span<const IconDrawing> application_icon_drawings() {
  // The families are joined on the first call and kept in a constant static vector, so the
  // returned span stays valid for the rest of the program. A new family array has to be added to
  // this list to be included.
  static const std::vector<IconDrawing> all = join_icon_families({kReview, kArrows, kApplication});
  return all;
}

}  // namespace tavix::word::ui
