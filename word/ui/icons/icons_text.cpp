// The icon drawings of letters and glyphs, text lines and paragraphs, and
// pages.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "word/ui/icons/detail/icon_canvas.h"

namespace tavix::word::ui {

namespace {

using C = IconCanvas;
using N = std::string_view;

// The line triples read as left x, right x, then y. The five rows run from y 4 to 16 in steps of
// 3, so the block is centred on y 10, the middle of the 20-unit drawing area.
void five_lines(C& c) { icon_lines(c, {{3, 17, 4}, {3, 17, 7}, {3, 17, 10}, {3, 17, 13}, {3, 17, 16}}, c.ink); }
// Rows sit 4 units apart around y 10. The defaults give the same 3 to 17 width as five_lines, so a
// caller passes x0 and x1 only to leave room at a side.
void three_lines(C& c, float x0 = 3, float x1 = 17) { icon_lines(c, {{x0, x1, 6}, {x0, x1, 10}, {x0, x1, 14}}, c.ink); }
// The portrait sheet that many page drawings share. Marks placed on it assume edges at x 4 and 16
// and y 2 and 18, so changing these numbers means rechecking every caller's coordinates.
void std_page(C& c) { icon_page(c, 4, 2, 16, 18); }

// Letters and glyphs.
const IconDrawing kLetters[] = {
    {"bold", [](C& c, N) { icon_label(c, "B", c.ink, 10, 10, 15, true); }},
    {"italic", [](C& c, N) { icon_label(c, "I", c.ink, 10, 10, 15); }},
    {"underline",
     [](C& c, N) {
       icon_label(c, "U", c.ink, 10, 8.5f, 14);
       // y grows downwards: the letter is centred at 8.5, a little above the middle, to leave room
       // for this stroke at 17.
       icon_polyline(c, {{4.5f, 17}, {15.5f, 17}}, c.ink);
     }},
    {"strike strikethrough",
     [](C& c, N) {
       icon_label(c, "ab", c.ink, 10, 9.5f, 13);
       icon_polyline(c, {{2.5f, 10.5f}, {17.5f, 10.5f}}, c.accent);
     }},
    {"case", [](C& c, N) { icon_label(c, "Aa", c.ink, 10, 10, 13); }},
    {"grow",
     [](C& c, N) {
       icon_label(c, "A", c.ink, 8, 11, 14);
       // The point at y 3 lies above the base at y 7, so the triangle points up. The shrink
       // drawing swaps those two y values and uses a smaller letter, 10 instead of 14.
       icon_fill_polygon(c, {{13.5f, 7}, {18.5f, 7}, {16, 3}}, c.accent);
     }},
    {"shrink",
     [](C& c, N) {
       icon_label(c, "A", c.ink, 8, 12, 10);
       icon_fill_polygon(c, {{13.5f, 3}, {18.5f, 3}, {16, 7}}, c.accent);
     }},
    {"clear",
     [](C& c, N) {
       icon_label(c, "A", c.ink, 8, 9, 13);
       // A diamond centred on (14.5, 15) that reaches 3.5 units to every side. It is painted after
       // the letter, so it covers the letter's lower right corner where they meet.
       icon_fill_polygon(c, {{11, 15}, {14.5f, 11.5f}, {18, 15}, {14.5f, 18.5f}}, kIconPink);
     }},
    {"fonts themeFonts", [](C& c, N) { icon_label(c, "Aa", c.accent, 10, 10, 13); }},
    {"symbol", [](C& c, N) { icon_label(c, "Ω", c.ink, 10, 10, 15); }},
    {"pilcrow marks", [](C& c, N) { icon_label(c, "¶", c.ink, 10, 10, 15); }},
    {"equation", [](C& c, N) { icon_label(c, "π", c.accent, 10, 10, 16); }},
    {"formula", [](C& c, N) { icon_label(c, "fx", c.accent, 10, 10, 13, true); }},
    {"subscript",
     [](C& c, N) {
       icon_label(c, "x", c.ink, 8, 9, 13);
       icon_label(c, "2", c.accent, 15, 14.5f, 8, true);
     }},
    {"superscript",
     [](C& c, N) {
       icon_label(c, "x", c.ink, 8, 11, 13);
       icon_label(c, "2", c.accent, 15, 5, 8, true);
     }},
    {"fontcolor",
     [](C& c, N) {
       icon_label(c, "A", c.ink, 10, 9, 14);
       // The strip from y 16.5 to 19 has a fixed colour, so it stays red whatever ink and accent
       // the canvas carries. The textFill drawing puts its strip in the same place but takes the
       // accent.
       icon_fill_rect(c, kIconRed, 2, 16.5f, 18, 19);
     }},
    {"textFill",
     [](C& c, N) {
       icon_label(c, "A", c.ink, 10, 9, 14, true);
       icon_fill_rect(c, c.accent, 2, 16.5f, 18, 19);
     }},
    {"textOutline",
     [](C& c, N) {
       icon_label(c, "A", c.accent, 10, 8.5f, 14);
       icon_rect(c, c.ink, 2.5f, 16, 17.5f, 18.5f);
     }},
    {"enclose",
     [](C& c, N) {
       icon_circle(c, c.accent, 10, 10, 7.5f);
       icon_label(c, "A", c.ink, 10, 10, 10);
     }},
    {"effects",
     [](C& c, N) {
       // The shadow must come first. It is the same letter at the same size, moved 0.5 right and
       // down, so the accent letter painted next leaves just a thin edge of it showing.
       icon_label(c, "A", kIconShadow40, 10.5f, 10.5f, 15, true);
       icon_label(c, "A", c.accent, 10, 10, 15, true);
     }},
    {"wordArt",
     [](C& c, N) {
       icon_label(c, "A", c.accent, 10, 9, 15, true);
       icon_polyline(c, {{3, 17}, {17, 17}}, kIconOrange);
     }},
    {"charborder",
     [](C& c, N) {
       icon_rect(c, c.accent, 3, 2, 17, 18);
       icon_label(c, "A", c.ink, 10, 6, 9);
     }},
    {"phonetic",
     [](C& c, N) {
       icon_label(c, "abc", c.accent, 10, 4, 6);
       icon_label(c, "A", c.ink, 10, 12.5f, 13);
     }},
    {"language translate",
     [](C& c, N) {
       icon_label(c, "A", c.ink, 6, 8, 11);
       icon_label(c, "あ", c.accent, 14, 13, 10);
     }},
    {"hyphenation",
     [](C& c, N) {
       icon_label(c, "ab-", c.ink, 9, 6, 9);
       icon_label(c, "cd", c.accent, 8, 14, 9);
     }},
    {"replace change",
     [](C& c, N) {
       icon_label(c, "ab", c.ink, 6, 5.5f, 8);
       icon_label(c, "ac", c.accent, 13.5f, 14.5f, 8);
       // The elbow ends at (15, 8.5), the middle of the arrowhead's base below, which spans x 13
       // to 17. Move the two together or the head comes off its shaft.
       icon_polyline(c, {{10, 5.5f}, {15, 5.5f}, {15, 8.5f}}, c.ink);
       icon_fill_polygon(c, {{13, 8.5f}, {17, 8.5f}, {15, 11}}, c.ink);
     }},
    {"endnote",
     [](C& c, N) {
       icon_label(c, "ab", c.ink, 7, 6, 9);
       icon_label(c, "i", c.accent, 14, 3.5f, 6, true);
       icon_lines(c, {{3, 17, 13}, {3, 17, 16.5f}}, c.ink);
     }},
    {"footnote",
     [](C& c, N) {
       icon_label(c, "ab", c.ink, 7, 6, 9);
       icon_label(c, "1", c.accent, 14, 3.5f, 6, true);
       // The short first rule, ending at x 10 instead of 17, sets this apart from the endnote
       // drawing, along with the raised mark. The second rule is the same in both.
       icon_lines(c, {{3, 10, 13}, {3, 17, 16.5f}}, c.ink);
     }},
    {"nextFootnote",
     [](C& c, N) {
       // The text and its mark sit 1 unit lower than in the footnote drawing, and the arrow at y
       // 15 takes the place of the two rules.
       icon_label(c, "ab", c.ink, 7, 7, 9);
       icon_label(c, "1", c.accent, 14, 4.5f, 6, true);
       icon_open_arrow(c, {4, 15}, {17, 15}, c.accent);
     }},
    {"citation citationStyle",
     [](C& c, N) {
       icon_label(c, "“", c.accent, 5, 6, 14, true);
       // The first row starts at x 9 to clear the quotation mark centred at x 5. The two rows
       // below it go back to the full width.
       icon_lines(c, {{9, 17, 6}, {3, 17, 10.5f}, {3, 17, 15}}, c.ink);
     }},
    {"wordCount", [](C& c, N) { icon_label(c, "123", c.accent, 10, 10, 9, true); }},
    {"styles style",
     [](C& c, N) {
       icon_label(c, "A", c.accent, 8, 9.5f, 14);
       icon_polyline(c, {{12, 17}, {17.5f, 11.5f}}, c.ink);
       icon_fill_polygon(c, {{11, 18}, {11.5f, 16}, {13, 17.5f}}, c.ink);
     }},
    {"stylesPane",
     [](C& c, N) {
       icon_rect(c, c.ink, 2.5f, 3, 17.5f, 17);
       icon_polyline(c, {{8, 3}, {8, 17}}, c.ink);
       // The letter is centred in the right-hand part of the frame: halfway between the divider at
       // x 8 and the edge at 17.5 is 12.75. Moving the divider means working this out again.
       icon_label(c, "A", c.accent, 12.75f, 10, 10);
     }},
    {"transform",
     [](C& c, N) {
       icon_path(c, arch_icon_points(0, 12), c.accent, false);
       icon_label(c, "A", c.ink, 10, 13, 10);
     }},
    {"inkToMath",
     [](C& c, N) {
       icon_polyline(c, {{2.5f, 9}, {4.5f, 6}, {6.5f, 9}, {8.5f, 6}}, c.accent);
       // One stroke makes a root sign: a short hook from (8, 13), down to (12, 17), up to (14.5,
       // 4), then the bar to x 18. The zigzag before it stands for the handwriting.
       icon_polyline(c, {{8, 13}, {10, 12}, {12, 17}, {14.5f, 4}, {18, 4}}, c.ink);
     }},
    {"readAloud",
     [](C& c, N) {
       icon_label(c, "A", c.ink, 6.5f, 10, 12);
       // Both arcs share the centre (11, 10) and the same angles, so they stay parallel. The outer
       // one has twice the radius and takes 8 steps instead of 6 to stay smooth.
       icon_path(c, icon_arc_points(11, 10, 3, 3, -50, 50, 6), c.accent, false);
       icon_path(c, icon_arc_points(11, 10, 6, 6, -50, 50, 8), c.accent, false);
     }},
    {"textDirection",
     [](C& c, N) {
       icon_label(c, "A", c.ink, 7, 9, 12);
       // The shaft runs to y 14, one unit past the base of the head at 13, so no gap shows between
       // them at small sizes. The sort drawing overlaps its arrow in the same way.
       icon_polyline(c, {{15, 3}, {15, 14}}, c.accent);
       icon_fill_polygon(c, {{12.5f, 13}, {17.5f, 13}, {15, 17.5f}}, c.accent);
     }},
    {"sort",
     [](C& c, N) {
       icon_label(c, "A", c.ink, 7, 5, 8);
       icon_label(c, "Z", c.ink, 7, 14.5f, 8);
       icon_polyline(c, {{14.5f, 3}, {14.5f, 14}}, c.accent);
       icon_fill_polygon(c, {{12, 13}, {17, 13}, {14.5f, 17.5f}}, c.accent);
     }},
    {"help about",
     [](C& c, N) {
       icon_circle(c, c.ink, 10, 10, 7.5f);
       icon_label(c, "?", c.accent, 10, 10, 11, true);
     }},
    {"editor spelling",
     [](C& c, N) {
       icon_label(c, "abc", c.ink, 10, 6.5f, 9);
       icon_polyline(c, {{5, 13}, {8, 16}, {15, 10}}, kIconGreen);
     }},
    {"dropCap",
     [](C& c, N) {
       icon_label(c, "A", c.accent, 5.5f, 7.5f, 12, true);
       // Three rows start at x 10, beside the large letter, and the last starts at x 3 and passes
       // beneath it. That step is what makes the letter look set into the paragraph.
       icon_lines(c, {{10, 17, 4}, {10, 17, 7.5f}, {10, 17, 11}, {3, 17, 15.5f}}, c.ink);
     }},
    {"preview",
     [](C& c, N) {
       icon_rect(c, c.ink, 2, 5, 18, 15);
       icon_label(c, "ABC", c.accent, 10, 10, 7, true);
     }},
    {"textBox",
     [](C& c, N) {
       icon_rect(c, c.ink, 3, 3, 17, 17);
       icon_label(c, "A", c.accent, 10, 10, 11);
     }},
    {"thesaurus",
     [](C& c, N) {
       icon_closed_outline(c, {{4, 3}, {16, 3}, {16, 17}, {4, 17}}, c.ink);
       icon_polyline(c, {{6.5f, 3}, {6.5f, 17}}, c.ink);
       icon_label(c, "Aa", c.accent, 11.5f, 10, 7);
     }},
    {"rules mergeField matchFields addressBlock greetingLine highlightFields insertField",
     [](C& c, N) {
       icon_rect(c, c.ink, 2, 5, 18, 15);
       icon_label(c, "«»", c.accent, 10, 10, 11, true);
     }},
    {"numbering",
     [](C& c, N) {
       icon_label(c, "1", c.accent, 4, 5, 6, true);
       icon_label(c, "2", c.ink, 4, 10, 6, true);
       icon_label(c, "3", c.ink, 4, 15, 6, true);
       // The rows use the same y values as the digits, 5, 10 and 15, so number and text line up.
       // The bullets drawing keeps the same rows with discs at the left.
       icon_lines(c, {{7.5f, 17, 5}, {7.5f, 17, 10}, {7.5f, 17, 15}}, c.ink);
     }},
    {"multilevel",
     [](C& c, N) {
       icon_label(c, "1", c.accent, 3.5f, 5, 6, true);
       icon_label(c, "a", c.ink, 6.5f, 10, 6, true);
       icon_label(c, "i", c.ink, 9.5f, 15, 6, true);
       // The labels step right by 3 units a level, at x 3.5, 6.5 and 9.5, and the rows start
       // further right to match. All rows still end at x 17, so deeper levels come out shorter.
       icon_lines(c, {{6.5f, 17, 5}, {9.5f, 17, 10}, {12, 17, 15}}, c.ink);
     }},
    {"lineNumbers",
     [](C& c, N) {
       const char* digits[] = {"1", "2", "3", "4"};
       for (int i = 0; i < 4; ++i) {
         // Digit and rule share this y, which keeps them level. The four rows fall at 3.5, 7.8,
         // 12.1 and 16.4; a fifth would land at 20.7, outside the drawing area, so adding one
         // needs a smaller step.
         const float y = 3.5f + 4.3f * float(i);
         icon_label(c, digits[i], c.accent, 4, y, 5, true);
         icon_polyline(c, {{7.5f, y}, {17, y}}, c.ink);
       }
     }},
};

// Text lines and paragraphs.
const IconDrawing kLines[] = {
    {"alignLeft",
     [](C& c, N) { icon_lines(c, {{3, 17, 4}, {3, 12, 7}, {3, 17, 10}, {3, 12, 13}, {3, 17, 16}}, c.ink); }},
    {"alignCenter",
     [](C& c, N) { icon_lines(c, {{3, 17, 4}, {6, 14, 7}, {3, 17, 10}, {6, 14, 13}, {3, 17, 16}}, c.ink); }},
    {"alignRight",
     [](C& c, N) { icon_lines(c, {{3, 17, 4}, {8, 17, 7}, {3, 17, 10}, {8, 17, 13}, {3, 17, 16}}, c.ink); }},
    {"draft justify", [](C& c, N) { five_lines(c); }},
    {"columns",
     [](C& c, N) {
       icon_lines(c, {{2.5f, 9, 4}, {2.5f, 9, 8}, {2.5f, 9, 12}, {2.5f, 9, 16}}, c.ink);
       // Both columns are 6.5 units wide with a gap of 2 around x 10. The last row stops at 15
       // instead of 17.5, so the text seems to end in the second column.
       icon_lines(c, {{11, 17.5f, 4}, {11, 17.5f, 8}, {11, 17.5f, 12}, {11, 15, 16}}, c.ink);
     }},
    {"bullets",
     [](C& c, N) {
       icon_disc(c, c.accent, 4, 5, 1.3f);
       icon_disc(c, c.ink, 4, 10, 1.3f);
       icon_disc(c, c.ink, 4, 15, 1.3f);
       icon_lines(c, {{7.5f, 17, 5}, {7.5f, 17, 10}, {7.5f, 17, 15}}, c.ink);
     }},
    {"outline",
     [](C& c, N) {
       icon_disc(c, c.accent, 3.5f, 5, 1.2f);
       icon_disc(c, c.accent, 6.5f, 10, 1.2f);
       icon_disc(c, c.accent, 9.5f, 15, 1.2f);
       // Rows start 2.5 units right of their disc's centre. With a radius of 1.2 that leaves a gap
       // of 1.3 at each level, so disc and row never touch.
       icon_lines(c, {{6, 17, 5}, {9, 17, 10}, {12, 17, 15}}, c.ink);
     }},
    {"indent",
     [](C& c, N) {
       icon_lines(c, {{3, 17, 3.5f}, {9, 17, 7}, {9, 17, 10}, {9, 17, 13}, {3, 17, 16.5f}}, c.ink);
       // The head fills the space left of the three shortened rows, between x 3 and 6.5, and
       // points right at them. The outdent drawing has the same rows and mirrors the head, with
       // its tip at x 3.
       icon_fill_polygon(c, {{3, 7}, {6.5f, 10}, {3, 13}}, c.accent);
     }},
    {"outdent",
     [](C& c, N) {
       icon_lines(c, {{3, 17, 3.5f}, {9, 17, 7}, {9, 17, 10}, {9, 17, 13}, {3, 17, 16.5f}}, c.ink);
       icon_fill_polygon(c, {{6.5f, 7}, {6.5f, 13}, {3, 10}}, c.accent);
     }},
    {"demote",
     [](C& c, N) {
       icon_lines(c, {{9, 17, 5}, {9, 17, 10}, {9, 17, 15}}, c.ink);
       // The direction letter is what separates this from promote: 'r' here, 'l' there, with the
       // same position, size and rows.
       icon_chevron(c, 4.5f, 10, 'r', 3.5f, c.accent);
     }},
    {"promote",
     [](C& c, N) {
       icon_lines(c, {{9, 17, 5}, {9, 17, 10}, {9, 17, 15}}, c.ink);
       icon_chevron(c, 4.5f, 10, 'l', 3.5f, c.accent);
     }},
    {"lineSpacing",
     [](C& c, N) {
       icon_lines(c, {{9, 17, 4}, {9, 17, 8}, {9, 17, 12}, {9, 17, 16}}, c.ink);
       // The two arrows start from the same point, (4.5, 10), and go opposite ways, so they read
       // as a single shaft with a head at both ends.
       icon_open_arrow(c, {4.5f, 10}, {4.5f, 3}, c.accent);
       icon_open_arrow(c, {4.5f, 10}, {4.5f, 17}, c.accent);
     }},
    {"paraSpacing paragraphSpacing",
     [](C& c, N) {
       icon_lines(c, {{3, 17, 3}, {3, 17, 6}, {3, 17, 14}, {3, 17, 17}}, c.ink);
       // The two heads mirror each other about y 10, with bases at 9.3 and 10.7 and tips at 7.3
       // and 12.7. They fit in the gap between the rows at y 6 and y 14.
       icon_fill_polygon(c, {{7, 9.3f}, {13, 9.3f}, {10, 7.3f}}, c.accent);
       icon_fill_polygon(c, {{7, 10.7f}, {13, 10.7f}, {10, 12.7f}}, c.accent);
     }},
    {"indentLeft indentRight spaceAfter spaceBefore",
     [](C& c, N name) {
       three_lines(c);
       // This drawing does look at the name. One containing "Right" puts the disc at x 15; the
       // rest put it at x 5, so spaceAfter and spaceBefore look the same as indentLeft. The search
       // is case-sensitive.
       icon_disc(c, c.accent, name.find("Right") != N::npos ? 15.f : 5.f, 10, 1.6f);
     }},
    {"textLtr",
     [](C& c, N) {
       icon_lines(c, {{3, 14, 4}, {3, 17, 7.5f}, {3, 11, 11}}, c.ink);
       icon_open_arrow(c, {3, 16}, {17, 16}, c.accent);
     }},
    {"textRtl",
     [](C& c, N) {
       icon_lines(c, {{6, 17, 4}, {3, 17, 7.5f}, {9, 17, 11}}, c.ink);
       // The arrow runs from its first point to its second, so swapping the end points of the
       // textLtr arrow is enough to turn it round. The rows are mirrored too: 3 to 14 becomes 6 to
       // 17.
       icon_open_arrow(c, {17, 16}, {3, 16}, c.accent);
     }},
    {"outlineUp",
     [](C& c, N) {
       icon_lines(c, {{9, 17, 5}, {9, 17, 10}, {9, 17, 15}}, c.ink);
       icon_open_arrow(c, {4.5f, 16}, {4.5f, 4}, c.accent);
     }},
    {"outlineDown",
     [](C& c, N) {
       icon_lines(c, {{9, 17, 5}, {9, 17, 10}, {9, 17, 15}}, c.ink);
       icon_open_arrow(c, {4.5f, 4}, {4.5f, 16}, c.accent);
     }},
    {"outlineTop",
     [](C& c, N) {
       icon_lines(c, {{11, 17, 5}, {11, 17, 10}, {11, 17, 15}}, c.ink);
       // Two chevrons 3.5 units apart mean going all the way, where promote has one for a single
       // step. The rows start at x 11 instead of 9 to make room for the second.
       icon_chevron(c, 4, 10, 'l', 3.5f, c.accent);
       icon_chevron(c, 7.5f, 10, 'l', 3.5f, c.accent);
     }},
    {"outlineBody",
     [](C& c, N) {
       icon_lines(c, {{11, 17, 5}, {11, 17, 10}, {11, 17, 15}}, c.ink);
       icon_chevron(c, 3.5f, 10, 'r', 3.5f, c.accent);
       icon_chevron(c, 7, 10, 'r', 3.5f, c.accent);
     }},
    {"outlineDemote",
     [](C& c, N) {
       icon_lines(c, {{3, 17, 4}, {3, 17, 16}}, c.ink);
       icon_open_arrow(c, {3, 10}, {16, 10}, c.accent);
     }},
    {"outlinePromote",
     [](C& c, N) {
       icon_lines(c, {{3, 17, 4}, {3, 17, 16}}, c.ink);
       icon_open_arrow(c, {17, 10}, {4, 10}, c.accent);
     }},
    {"addText",
     [](C& c, N) {
       icon_lines(c, {{3, 17, 4}, {3, 11, 8}, {3, 11, 12}, {3, 17, 16}}, c.ink);
       icon_plus(c, 14.5f, 10, 2.5f, c.accent);
     }},
    {"position wrapText wrap",
     [](C& c, N) {
       icon_lines(c, {{2.5f, 6, 4}, {2.5f, 6, 8}, {2.5f, 6, 12}, {2.5f, 6, 16}}, c.ink);
       icon_lines(c, {{14, 17.5f, 4}, {14, 17.5f, 8}, {14, 17.5f, 12}, {14, 17.5f, 16}}, c.ink);
       // The block is centred on x 10 and leaves 1.5 units to the text on both sides: 6 to 7.5 on
       // the left and 12.5 to 14 on the right.
       icon_fill_rect(c, c.accent, 7.5f, 6, 12.5f, 14);
     }},
    {"shading fill",
     [](C& c, N) {
       // A square tipped onto its corner, with a drop at its right-hand corner. Only the drop
       // takes the accent; the strip beneath keeps its fixed yellow.
       icon_closed_outline(c, {{8, 2.5f}, {14, 8.5f}, {9, 13.5f}, {3, 7.5f}}, c.ink);
       icon_fill_polygon(c, {{15.5f, 9}, {17, 12}, {15.5f, 13.5f}, {14, 12}}, c.accent);
       icon_fill_rect(c, kIconYellow, 2, 16.5f, 18, 19);
     }},
    {"borders border",
     [](C& c, N) {
       // Dotted rows of unit squares. x runs 3, 5 and so on to 17, eight dots a row; the limit of
       // 17.01 leaves room for rounding so that the last dot is not lost.
       for (float y : {3.f, 7.5f, 12.f})
         for (float x = 3; x <= 17.01f; x += 2) icon_fill_rect(c, c.ink, x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f);
       // The dotted columns fill in between the rows: 5.25 is halfway from 3 to 7.5, 9.75 from 7.5
       // to 12, and 14.25 from 12 to the solid line at 16.5.
       for (float x : {3.f, 10.f, 17.f})
         for (float y : {5.25f, 9.75f, 14.25f}) icon_fill_rect(c, c.ink, x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f);
       // The solid edge runs from 2.5 to 17.5, flush with the outer sides of the dots, which reach
       // half a unit beyond their centres at 3 and 17.
       icon_polyline(c, {{2.5f, 16.5f}, {17.5f, 16.5f}}, c.accent);
     }},
};

// Pages.
const IconDrawing kPages[] = {
    {"toc",
     [](C& c, N) {
       std_page(c);
       icon_lines(c, {{6, 11, 7}, {6, 11, 10}, {6, 11, 13}}, c.ink);
       // The discs take the y values of the three rows above, so an entry and its mark stay level.
       // Change both lists together.
       for (float y : {7.f, 10.f, 13.f}) icon_disc(c, c.accent, 13.5f, y, 0.8f);
     }},
    {"file printLayout",
     [](C& c, N) {
       std_page(c);
       icon_lines(c, {{6.5f, 13.5f, 9}, {6.5f, 13.5f, 12}, {6.5f, 13.5f, 15}}, c.ink);
     }},
    {"size scale",
     [](C& c, N) {
       icon_page(c, 6, 2, 17, 18);
       // The page is moved right, to x 6, to free a strip for this measure. The measure runs from
       // y 2 to 18, the exact height of the page.
       icon_polyline(c, {{3, 2}, {3, 18}}, c.accent);
       icon_polyline(c, {{6, 15}, {14, 15}}, c.accent);
     }},
    {"header",
     [](C& c, N) {
       std_page(c);
       icon_fill_rect(c, c.accent, 6, 5.5f, 12, 8);
       icon_lines(c, {{6.5f, 13.5f, 12}, {6.5f, 13.5f, 15}}, c.ink);
     }},
    {"footer",
     [](C& c, N) {
       std_page(c);
       icon_lines(c, {{6.5f, 13.5f, 7}, {6.5f, 13.5f, 10}}, c.ink);
       icon_fill_rect(c, c.accent, 6, 13, 14, 15.5f);
     }},
    {"breaks break",
     [](C& c, N) {
       // The upper and lower halves of one page outline, left open towards each other. The accent
       // line at y 10 runs through the gap and 2 units past both sides of the page.
       icon_polyline(c, {{4, 7.5f}, {4, 2}, {16, 2}, {16, 7.5f}}, c.ink);
       icon_polyline(c, {{4, 12.5f}, {4, 18}, {16, 18}, {16, 12.5f}}, c.ink);
       icon_polyline(c, {{2, 10}, {18, 10}}, c.accent);
     }},
    {"finish",
     [](C& c, N) {
       icon_page(c, 3, 2, 13, 15);
       icon_polyline(c, {{10, 14.5f}, {12.5f, 17}, {18, 11}}, kIconGreen);
     }},
    {"markup reviewingPane changes",
     [](C& c, N) {
       std_page(c);
       icon_polyline(c, {{6.5f, 9}, {13.5f, 9}}, kIconRed);
       icon_polyline(c, {{6.5f, 13}, {13.5f, 13}}, c.ink);
     }},
    {"accept",
     [](C& c, N) {
       icon_page(c, 4, 2, 15, 17);
       // The tick overhangs the page's lower right corner at (15, 17) and is drawn after it so
       // that it stays on top. The finish drawing has the same tick on a smaller page.
       icon_polyline(c, {{10, 14.5f}, {12.5f, 17}, {18, 11}}, kIconGreen);
     }},
    {"reject",
     [](C& c, N) {
       icon_page(c, 4, 2, 15, 17);
       icon_cross(c, 11, 12, 17, 18, kIconRed);
     }},
    {"export",
     [](C& c, N) {
       icon_page(c, 2.5f, 2, 13, 18);
       icon_open_arrow(c, {8, 11}, {18, 11}, c.accent);
     }},
    {"margins",
     [](C& c, N) {
       std_page(c);
       // The area between the margins: 2.5 units in from the page's sides at x 4 and 16. The
       // pageBorders drawing outlines this same rectangle instead of filling it.
       icon_fill_rect(c, scale_colour(c.accent, 0.3f), 6.5f, 7, 13.5f, 15.5f);
     }},
    {"compare combine",
     [](C& c, N) {
       icon_page(c, 2, 2, 11, 14);
       // The second page overlaps the first between x 8 and 11 and is drawn later, so it is the
       // one in front. The bar at y 17 clears its lower edge at 16.
       icon_page(c, 8, 4, 17, 16);
       icon_fill_rect(c, c.accent, 3, 17, 17, 19);
     }},
    {"onePage", [](C& c, N) { std_page(c); }},
    {"vertical",
     [](C& c, N) {
       icon_closed_outline(c, {{5, 1.5f}, {15, 1.5f}, {15, 9}, {5, 9}}, c.ink);
       icon_closed_outline(c, {{5, 11}, {15, 11}, {15, 18.5f}, {5, 18.5f}}, c.ink);
     }},
    {"crossRef crossReference",
     [](C& c, N) {
       icon_page(c, 2.5f, 2, 13, 18);
       icon_lines(c, {{5, 10, 8}, {5, 10, 11}}, c.ink);
       icon_open_arrow(c, {10, 14.5f}, {18, 6.5f}, c.accent);
     }},
    {"docPrefs",
     [](C& c, N) {
       icon_page(c, 2.5f, 2, 13, 17);
       // Gear and ring share the centre (14, 14), so they must move together. The gear is scaled
       // to 0.55 to fit over the page's corner.
       icon_gear(c, 14, 14, 0.55f, c.accent);
       icon_circle(c, c.accent, 14, 14, 2.2f);
     }},
    {"coverPage",
     [](C& c, N) {
       std_page(c);
       icon_fill_rect(c, c.accent, 6, 7, 14, 11);
       icon_polyline(c, {{6.5f, 14.5f}, {11, 14.5f}}, c.ink);
     }},
    {"blankPage",
     [](C& c, N) {
       std_page(c);
       icon_plus(c, 10, 11.5f, 3, c.accent);
     }},
    {"watermark",
     [](C& c, N) {
       std_page(c);
       icon_label(c, "W", scale_colour(c.accent, 0.5f), 10, 11, 10, true);
     }},
    {"pageColor",
     [](C& c, N) {
       // The tint goes down before the page so that the outline lies over its edges. It covers
       // exactly the lower half of the sheet, from y 10 to 18 and out to both sides.
       icon_fill_rect(c, scale_colour(c.accent, 0.5f), 4, 10, 16, 18);
       std_page(c);
     }},
    {"showNotes notes",
     [](C& c, N) {
       std_page(c);
       icon_lines(c, {{6.5f, 13.5f, 7}, {6.5f, 13.5f, 10}}, c.ink);
       icon_fill_rect(c, scale_colour(c.accent, 0.5f), 5, 13, 15, 17);
     }},
    {"pageNumber",
     [](C& c, N) {
       std_page(c);
       icon_label(c, "#", c.accent, 10, 12, 9, true);
     }},
    {"prevChange previousChange",
     [](C& c, N) {
       icon_page(c, 7, 2, 18, 18);
       // This is the nextChange drawing mirrored about x 10: a page from 7 to 18 becomes one from
       // 2 to 13, and a chevron at 4 becomes one at 16. Keep the two in step.
       icon_chevron(c, 4, 10, 'l', 4, c.accent);
     }},
    {"nextChange",
     [](C& c, N) {
       icon_page(c, 2, 2, 13, 18);
       icon_chevron(c, 16, 10, 'r', 4, c.accent);
     }},
    {"sideToSide multiplePages",
     [](C& c, N) {
       icon_page(c, 1.5f, 3, 9.5f, 17);
       icon_page(c, 10.5f, 3, 18.5f, 17);
     }},
    {"pageBorders",
     [](C& c, N) {
       std_page(c);
       icon_rect(c, c.accent, 6.5f, 7, 13.5f, 15.5f);
     }},
    {"orientation",
     [](C& c, N) {
       icon_page(c, 3, 2, 12, 18);
       icon_rect(c, c.accent, 7, 9, 18, 16);
     }},
    {"checkErrors",
     [](C& c, N) {
       std_page(c);
       // The second row stops at x 10 to stay clear of the red disc, whose left edge is at 12.5 -
       // 2 = 10.5.
       icon_lines(c, {{6.5f, 13.5f, 8}, {6.5f, 10, 11}}, c.ink);
       icon_disc(c, kIconRed, 12.5f, 13.5f, 2);
     }},
    {"trackChanges",
     [](C& c, N) {
       std_page(c);
       icon_polyline(c, {{6.5f, 8}, {13.5f, 8}}, kIconRed);
       icon_polyline(c, {{6.5f, 11}, {13.5f, 11}}, c.accent);
       icon_polyline(c, {{6.5f, 14}, {13.5f, 14}}, c.ink);
     }},
    {"closeOutline",
     [](C& c, N) {
       std_page(c);
       icon_cross(c, 7, 9, 13, 15, kIconRed);
     }},
    {"pageWidth",
     [](C& c, N) {
       std_page(c);
       // Two arrows leave the middle of the page in opposite directions and end at x 2 and 18,
       // each 2 units beyond the page's edge.
       icon_open_arrow(c, {10, 11}, {2, 11}, c.accent);
       icon_open_arrow(c, {10, 11}, {18, 11}, c.accent);
     }},
    {"tableOfFigures",
     [](C& c, N) {
       std_page(c);
       icon_fill_rect(c, c.accent, 6.5f, 6, 11, 10);
       icon_lines(c, {{6.5f, 13.5f, 13}, {6.5f, 13.5f, 15.5f}}, c.ink);
     }},
    {"recover",
     [](C& c, N) {
       icon_page(c, 2.5f, 2, 12.5f, 15.5f);
       icon_path(c, icon_arc_points(13.5f, 13.5f, 4, 4, -90, 180, 14), c.accent, false);
       // The head sits at the start of the arc: the arc's centre y of 13.5 less its radius of 4
       // gives 9.5, the height of the tip. A new radius or centre means moving the head as well.
       icon_fill_polygon(c, {{11, 9.5f}, {14.5f, 7.3f}, {14.5f, 11.7f}}, c.accent);
     }},
    {"index markEntry",
     [](C& c, N) {
       std_page(c);
       icon_label(c, "A", c.accent, 10, 11, 10, true);
     }},
    {"markCitation tableOfAuthorities",
     [](C& c, N) {
       std_page(c);
       icon_label(c, "§", c.accent, 10, 11, 10, true);
     }},
    {"documentTemplate",
     [](C& c, N) {
       std_page(c);
       icon_fill_rect(c, c.accent, 6, 6, 12, 7.5f);
       icon_label(c, "A", c.accent, 10, 12.5f, 8, true);
     }},
    {"pageBreak",
     [](C& c, N) {
       // The reverse of the breaks drawing: here the closed edges, at y 7 and 13, face the break
       // and the sheets are open at the top and bottom, so they read as two separate pages.
       icon_polyline(c, {{4, 2}, {4, 7}, {16, 7}, {16, 2}}, c.ink);
       icon_polyline(c, {{4, 18}, {4, 13}, {16, 13}, {16, 18}}, c.ink);
       icon_polyline(c, {{2, 10}, {18, 10}}, c.accent);
     }},
};

}  // namespace

// Joins the three tables into one list on the first call and keeps it for the rest of the program.
// Later calls reuse it, and the language makes that first build happen once even with several
// threads. A new drawing goes into one of the tables; a new table must also be named here or its
// drawings are not in the list.
std::span<const IconDrawing> text_icon_drawings() {
  static const std::vector<IconDrawing> all = join_icon_families({kLetters, kLines, kPages});
  // The span points into the static vector without copying it. It stays valid because nothing
  // changes the vector after it is built.
  return all;
}

}  // namespace tavix::word::ui
