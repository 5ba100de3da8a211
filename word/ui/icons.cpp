/*
 * Draws command icons from lines, rectangles, polygons and short texts on a grid of 20 by 20 units
 * that is scaled and centred in a rectangle. `paint_command_icon` builds the canvas, `find_icon`
 * resolves the name, aliases included, to a table entry, and that entry's function draws through
 * the shape helpers. The helpers convert grid coordinates to screen positions, so the drawings
 * themselves hold no pixel sizes. A name without an entry gets a frame with its first letter
 * instead.
 */
#include "word/ui/detail/icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace tavix::word::ui {

namespace {

// The drawing context of one icon: the grid mapped onto the rectangle.
struct IconCanvas {
  Painter& painter;
  ImVec2 origin;
  float unit;
  ImU32 ink, accent;
  // The pen is 1.25 units wide, so 1.5 at a unit of 1.2. The comparison also turns a NaN into 0.
  float stroke() const { return unit * 1.25f > 0 ? unit * 1.25f : 0; }
  ImVec2 at(float a, float b) const { return {origin.x + a * unit, origin.y + b * unit}; }
  // With no pen width the colour becomes 0, fully transparent, so strokes stay invisible even if a
  // painter gives thin lines a minimum width.
  ImU32 visible(ImU32 c) const { return stroke() > 0 ? c : 0; }
};

// The unit is a twentieth of the shorter side, and the grid is centred along the longer one. A
// rectangle at the origin, 40 wide and 24 high, gives a unit of 1.2 and a grid that starts at (8,
// 0).
IconCanvas canvas_for(Painter& p, const Rect& r, ImU32 ink, ImU32 accent) {
  const float w = r.max.x - r.min.x, h = r.max.y - r.min.y;
  // If one side is NaN the other is used. The explicit test is needed for the height, because `w <
  // h` is false for a NaN and would select it.
  float u = (std::isnan(h) || w < h) ? w / 20 : h / 20;
  // Written as a negation so that NaN is caught along with zero and negative sizes. At a unit of 0
  // the grid points all fall on the centre.
  if (!(u > 0)) u = 0;
  const ImVec2 c{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2};
  return {p, {c.x - 10 * u, c.y - 10 * u}, u, ink, accent};
}

using Pts = std::initializer_list<std::array<float, 2>>;

// Draws separate segments, so a single point draws nothing. Closing needs at least three points;
// with two it would only retrace the same line.
void polyline(IconCanvas& c, Pts pts, ImU32 colour, bool closed = false) {
  std::vector<ImVec2> v;
  for (auto& p : pts) v.push_back(c.at(p[0], p[1]));
  for (std::size_t i = 1; i < v.size(); ++i) c.painter.line(v[i - 1], v[i], c.visible(colour), c.stroke());
  if (closed && v.size() > 2) c.painter.line(v.back(), v.front(), c.visible(colour), c.stroke());
}
void fill_polygon(IconCanvas& c, Pts pts, ImU32 colour) {
  std::vector<ImVec2> v;
  for (auto& p : pts) v.push_back(c.at(p[0], p[1]));
  c.painter.fill_polygon(v, colour);
}
// Takes the colour before the coordinates, unlike `polyline` and `fill_polygon`. Colours and
// floats convert to each other implicitly, so swapped arguments can still compile.
void rect(IconCanvas& c, ImU32 colour, float x0, float y0, float x1, float y1) {
  c.painter.stroke_rect({c.at(x0, y0), c.at(x1, y1)}, c.visible(colour), c.stroke(), 1);
}
void fill_rect(IconCanvas& c, ImU32 colour, float x0, float y0, float x1, float y1) {
  c.painter.fill_rect({c.at(x0, y0), c.at(x1, y1)}, colour, 1);
}
void circle(IconCanvas& c, ImU32 colour, float cx, float cy, float r, bool filled) {
  constexpr int kSteps = 16;
  std::vector<ImVec2> v;
  for (int i = 0; i < kSteps; ++i) {
    // Corner i lies i sixteenths of a full turn round. For i = 4 the cosine is 0 and the sine 1,
    // which gives (cx, cy + r), below the centre because y grows downwards.
    const float t = float(i) * 6.2831853f / kSteps;
    v.push_back(c.at(cx + r * std::cos(t), cy + r * std::sin(t)));
  }
  if (filled) {
    c.painter.fill_polygon(v, colour);
    return;
  }
  for (int i = 0; i < kSteps; ++i) c.painter.line(v[std::size_t(i)], v[std::size_t((i + 1) % kSteps)], c.visible(colour), c.stroke());
}
// Centres the text on the grid point by its measured size. The unit is not passed to the painter,
// so here only the position follows the icon's size.
void text(IconCanvas& c, std::string_view t, ImU32 colour, float x, float y) {
  const ImVec2 size = c.painter.text_size(t);
  const ImVec2 p = c.at(x, y);
  c.painter.text({p.x - size.x / 2, p.y - size.y / 2}, t, colour);
}
// A row holds the start x, the end x and the shared y, in that order.
void lines(IconCanvas& c, std::initializer_list<std::array<float, 3>> rows, ImU32 colour) {
  for (auto& r : rows) polyline(c, {{r[0], r[2]}, {r[1], r[2]}}, colour);
}
// The fold takes 4 units off the top right corner, so the sheet has to be larger than that both
// ways. For (4, 2) to (16, 18) the corner is cut from (12, 2) to (16, 6), and the second call adds
// the two inner edges of the flap.
void page(IconCanvas& c, float x0, float y0, float x1, float y1) {
  polyline(c, {{x0, y0}, {x1 - 4, y0}, {x1, y0 + 4}, {x1, y1}, {x0, y1}}, c.ink, true);
  polyline(c, {{x1 - 4, y0}, {x1 - 4, y0 + 4}, {x1, y0 + 4}}, c.ink);
}

constexpr ImU32 kRed = IM_COL32(209, 59, 59, 255);
constexpr ImU32 kYellow = IM_COL32(242, 200, 17, 255);
constexpr ImU32 kGreen = IM_COL32(46, 139, 87, 255);

using Drawing = void (*)(IconCanvas&, std::string_view name);

// `draw` is a plain function pointer, so the lambdas in the table cannot capture; what they need
// comes through the canvas and the name.
struct Entry {
  std::string_view name;
  Drawing draw;
};

// Sits one unit above the middle of the grid, which leaves room for marks below, such as the
// underline at 17.
void letter(IconCanvas& c, std::string_view t, ImU32 colour) { text(c, t, colour, 10, 9); }

// The drawings, by name; names that share a drawing share an entry.
const Entry kIcons[] = {
    {"bold", [](IconCanvas& c, std::string_view) { letter(c, "B", c.ink); }},
    {"italic", [](IconCanvas& c, std::string_view) { letter(c, "I", c.ink); }},
    {"underline",
     [](IconCanvas& c, std::string_view) {
       letter(c, "U", c.ink);
       polyline(c, {{5, 17}, {15, 17}}, c.ink);
     }},
    {"strike",
     [](IconCanvas& c, std::string_view) {
       letter(c, "ab", c.ink);
       polyline(c, {{3, 10}, {17, 10}}, c.accent);
     }},
    {"subscript",
     [](IconCanvas& c, std::string_view) {
       text(c, "x", c.ink, 8, 9);
       text(c, "2", c.accent, 15, 14);
     }},
    {"superscript",
     [](IconCanvas& c, std::string_view) {
       text(c, "x", c.ink, 8, 11);
       text(c, "2", c.accent, 15, 5);
     }},
    {"fontcolor",
     [](IconCanvas& c, std::string_view) {
       letter(c, "A", c.ink);
       fill_rect(c, kRed, 3, 15.5f, 17, 18);
     }},
    {"highlight",
     [](IconCanvas& c, std::string_view) {
       polyline(c, {{6, 13}, {12, 4}, {15, 6}, {9, 15}}, c.ink, true);
       fill_rect(c, kYellow, 3, 15.5f, 17, 18);
     }},
    {"grow",
     [](IconCanvas& c, std::string_view) {
       text(c, "A", c.ink, 8, 10);
       // The tip has the smaller y and so points up; "shrink" swaps the two y values to point it
       // down.
       fill_polygon(c, {{13.5f, 7}, {18.5f, 7}, {16, 3}}, c.accent);
     }},
    {"shrink",
     [](IconCanvas& c, std::string_view) {
       text(c, "A", c.ink, 8, 11);
       fill_polygon(c, {{13.5f, 3}, {18.5f, 3}, {16, 7}}, c.accent);
     }},
    {"clear",
     [](IconCanvas& c, std::string_view) {
       letter(c, "A", c.ink);
       polyline(c, {{11, 16}, {17, 10}}, c.accent);
     }},
    {"alignLeft", [](IconCanvas& c, std::string_view) { lines(c, {{3, 17, 5}, {3, 12, 8.5f}, {3, 17, 12}, {3, 12, 15.5f}}, c.ink); }},
    {"alignCenter", [](IconCanvas& c, std::string_view) { lines(c, {{3, 17, 5}, {5.5f, 14.5f, 8.5f}, {3, 17, 12}, {5.5f, 14.5f, 15.5f}}, c.ink); }},
    {"alignRight", [](IconCanvas& c, std::string_view) { lines(c, {{3, 17, 5}, {8, 17, 8.5f}, {3, 17, 12}, {8, 17, 15.5f}}, c.ink); }},
    {"justify", [](IconCanvas& c, std::string_view) { lines(c, {{3, 17, 5}, {3, 17, 8.5f}, {3, 17, 12}, {3, 17, 15.5f}}, c.ink); }},
    {"draft", [](IconCanvas& c, std::string_view) { lines(c, {{3, 17, 5}, {3, 17, 8.5f}, {3, 17, 12}, {3, 17, 15.5f}}, c.ink); }},
    {"bullets",
     [](IconCanvas& c, std::string_view) {
       for (float y : {5.f, 10.f, 15.f}) circle(c, c.accent, 4, y, 1.2f, true);
       lines(c, {{7, 17, 5}, {7, 17, 10}, {7, 17, 15}}, c.ink);
     }},
    {"numbering",
     [](IconCanvas& c, std::string_view) {
       text(c, "1", c.accent, 4, 6);
       text(c, "2", c.accent, 4, 14);
       lines(c, {{8, 17, 6}, {8, 17, 14}}, c.ink);
     }},
    {"indent",
     [](IconCanvas& c, std::string_view) {
       // The two middle rows start at 9 instead of 3 to leave space for the arrow, which spans 3
       // to 6.5.
       lines(c, {{3, 17, 4}, {9, 17, 8}, {9, 17, 12}, {3, 17, 16}}, c.ink);
       fill_polygon(c, {{3, 7}, {6.5f, 10}, {3, 13}}, c.accent);
     }},
    {"outdent",
     [](IconCanvas& c, std::string_view) {
       lines(c, {{3, 17, 4}, {9, 17, 8}, {9, 17, 12}, {3, 17, 16}}, c.ink);
       fill_polygon(c, {{6.5f, 7}, {3, 10}, {6.5f, 13}}, c.accent);
     }},
    {"pilcrow", [](IconCanvas& c, std::string_view) { letter(c, "¶", c.ink); }},
    {"paste",
     [](IconCanvas& c, std::string_view) {
       rect(c, c.ink, 4, 4, 14, 17);
       fill_rect(c, c.accent, 7, 2.5f, 11, 5.5f);
       page(c, 9, 8, 17, 18);
     }},
    {"copy",
     [](IconCanvas& c, std::string_view) {
       rect(c, c.ink, 3, 3, 12, 14);
       page(c, 7, 6, 17, 18);
     }},
    {"cut",
     [](IconCanvas& c, std::string_view) {
       circle(c, c.ink, 6, 15, 2.5f, false);
       circle(c, c.ink, 14, 15, 2.5f, false);
       // The blades mirror each other about x = 10, as the rings at 6 and 14 do, and cross near y
       // = 9.2.
       polyline(c, {{7.5f, 13}, {14, 3}}, c.ink);
       polyline(c, {{12.5f, 13}, {6, 3}}, c.ink);
     }},
    {"painter",
     [](IconCanvas& c, std::string_view) {
       fill_rect(c, kYellow, 3, 3, 15, 8);
       polyline(c, {{15, 5.5f}, {17, 5.5f}, {17, 10}, {10, 10}, {10, 17}}, c.ink);
     }},
    {"find",
     [](IconCanvas& c, std::string_view) {
       circle(c, c.ink, 8.5f, 8.5f, 5, false);
       // Starts on the rim: at 45 degrees the circle reaches 8.5 + 5 × 0.707, about 12, in both
       // directions.
       polyline(c, {{12, 12}, {17, 17}}, c.accent);
     }},
    {"search",
     [](IconCanvas& c, std::string_view) {
       circle(c, c.ink, 8.5f, 8.5f, 5, false);
       polyline(c, {{12, 12}, {17, 17}}, c.accent);
     }},
    {"replace",
     [](IconCanvas& c, std::string_view) {
       text(c, "ab", c.ink, 7, 6);
       text(c, "ac", c.accent, 13, 14);
     }},
    {"save",
     [](IconCanvas& c, std::string_view) {
       polyline(c, {{3, 3}, {14, 3}, {17, 6}, {17, 17}, {3, 17}}, c.ink, true);
       rect(c, c.ink, 6, 3, 13, 8);
       fill_rect(c, c.accent, 6, 11, 14, 17);
     }},
    {"undo",
     [](IconCanvas& c, std::string_view) {
       polyline(c, {{6, 8}, {13, 8}, {16, 11}, {16, 13}, {13, 16}, {8, 16}}, c.ink);
       fill_polygon(c, {{2.5f, 8}, {7, 4.5f}, {7, 11.5f}}, c.accent);
     }},
    {"redo",
     [](IconCanvas& c, std::string_view) {
       // Each x is 20 minus its counterpart in "undo", so the two are mirror images; a change to
       // one needs the matching change in the other.
       polyline(c, {{14, 8}, {7, 8}, {4, 11}, {4, 13}, {7, 16}, {12, 16}}, c.ink);
       fill_polygon(c, {{17.5f, 8}, {13, 4.5f}, {13, 11.5f}}, c.accent);
     }},
    {"dropdown", [](IconCanvas& c, std::string_view) { fill_polygon(c, {{4, 7}, {16, 7}, {10, 14}}, c.ink); }},
    {"chevronDown", [](IconCanvas& c, std::string_view) { polyline(c, {{5, 8}, {10, 13}, {15, 8}}, c.ink); }},
    {"chevronUp", [](IconCanvas& c, std::string_view) { polyline(c, {{5, 12}, {10, 7}, {15, 12}}, c.ink); }},
    {"chevronLeft", [](IconCanvas& c, std::string_view) { polyline(c, {{12, 5}, {7, 10}, {12, 15}}, c.ink); }},
    {"chevronRight", [](IconCanvas& c, std::string_view) { polyline(c, {{8, 5}, {13, 10}, {8, 15}}, c.ink); }},
    {"close",
     [](IconCanvas& c, std::string_view) {
       polyline(c, {{5, 5}, {15, 15}}, c.ink);
       polyline(c, {{15, 5}, {5, 15}}, c.ink);
     }},
    {"check", [](IconCanvas& c, std::string_view) { polyline(c, {{4, 10}, {8, 14}, {16, 5}}, kGreen); }},
    {"plus",
     [](IconCanvas& c, std::string_view) {
       polyline(c, {{10, 4}, {10, 16}}, c.ink);
       polyline(c, {{4, 10}, {16, 10}}, c.ink);
     }},
    {"minus", [](IconCanvas& c, std::string_view) { polyline(c, {{4, 10}, {16, 10}}, c.ink); }},
    {"file", [](IconCanvas& c, std::string_view) { page(c, 4, 2, 16, 18); }},
    {"replayRewind",
     [](IconCanvas& c, std::string_view) {
       fill_rect(c, c.ink, 4, 5, 6, 15);
       fill_polygon(c, {{16, 5}, {16, 15}, {7, 10}}, c.ink);
     }},
    {"replayPlay", [](IconCanvas& c, std::string_view) { fill_polygon(c, {{6, 4}, {6, 16}, {16, 10}}, c.accent); }},
    {"replayPause",
     [](IconCanvas& c, std::string_view) {
       fill_rect(c, c.ink, 5, 4, 8.5f, 16);
       fill_rect(c, c.ink, 11.5f, 4, 15, 16);
     }},
    {"replayForward",
     [](IconCanvas& c, std::string_view) {
       // Mirrors "replayRewind" in the same way: the tip at 7 becomes 13, and the bar from 4 to 6
       // becomes 14 to 16.
       fill_polygon(c, {{4, 5}, {4, 15}, {13, 10}}, c.ink);
       fill_rect(c, c.ink, 14, 5, 16, 15);
     }},
    {"pencil",
     [](IconCanvas& c, std::string_view) {
       polyline(c, {{13, 3}, {17, 7}, {7, 17}, {3, 17}, {3, 13}}, c.ink, true);
       polyline(c, {{11, 5}, {15, 9}}, c.ink);
     }},
    {"eraser",
     [](IconCanvas& c, std::string_view) {
       polyline(c, {{11, 3}, {18, 10}, {11, 17}, {6, 17}, {2, 13}}, c.ink, true);
       fill_polygon(c, {{2, 13}, {6, 9}, {11, 14}, {8, 17}, {6, 17}}, c.accent);
     }},
    {"print",
     [](IconCanvas& c, std::string_view) {
       rect(c, c.ink, 2, 7, 18, 14);
       rect(c, c.ink, 6, 3, 14, 7);
       fill_rect(c, c.accent, 6, 12, 14, 17);
     }},
    {"table",
     [](IconCanvas& c, std::string_view) {
       rect(c, c.ink, 3, 3, 17, 17);
       // Splits the 14 units of height into three equal rows: 3 + 14 / 3 is about 7.7 and 3 + 28 /
       // 3 about 12.3.
       lines(c, {{3, 17, 7.7f}, {3, 17, 12.3f}}, c.ink);
       polyline(c, {{10, 3}, {10, 17}}, c.ink);
       // Tints the top row. At 0.4 an opaque accent comes out with an alpha of 102, so the fill is
       // translucent.
       fill_rect(c, scale_colour(c.accent, 0.4f), 3, 3, 17, 7.7f);
     }},
    {"picture",
     [](IconCanvas& c, std::string_view) {
       rect(c, c.ink, 2, 4, 18, 16);
       fill_polygon(c, {{3, 15}, {8, 9}, {12, 13}, {14, 11}, {17, 15}}, kGreen);
       circle(c, kYellow, 13.5f, 7.5f, 1.6f, true);
     }},
    {"zoom",
     [](IconCanvas& c, std::string_view name) {
       circle(c, c.ink, 8.5f, 8.5f, 5, false);
       polyline(c, {{12, 12}, {17, 17}}, c.ink);
       polyline(c, {{6, 8.5f}, {11, 8.5f}}, c.accent);
       // The name is the one the caller asked for, not the alias target, so "zoomOut" keeps its
       // minus while "zoom" and "zoomIn" get a plus.
       if (name != "zoomOut") polyline(c, {{8.5f, 6}, {8.5f, 11}}, c.accent);
     }},
    {"link",
     [](IconCanvas& c, std::string_view) {
       rect(c, c.ink, 2, 7, 11, 13);
       rect(c, c.accent, 9, 7, 18, 13);
     }},
    {"comment",
     [](IconCanvas& c, std::string_view) {
       // The tail belongs to the outline: it leaves the lower edge at x = 9, runs to (5, 17) and
       // comes back up at x = 5.
       polyline(c, {{3, 4}, {17, 4}, {17, 13}, {9, 13}, {5, 17}, {5, 13}, {3, 13}}, c.ink, true);
     }},
    {"trackChanges",
     [](IconCanvas& c, std::string_view) {
       page(c, 4, 2, 16, 18);
       polyline(c, {{7, 10}, {13, 10}}, kRed);
     }},
    {"options",
     [](IconCanvas& c, std::string_view) {
       circle(c, c.ink, 10, 10, 5, false);
       circle(c, c.accent, 10, 10, 2, true);
     }},
    {"info",
     [](IconCanvas& c, std::string_view) {
       circle(c, c.ink, 10, 10, 7.5f, false);
       text(c, "i", c.accent, 10, 10);
     }},
    {"help",
     [](IconCanvas& c, std::string_view) {
       circle(c, c.ink, 10, 10, 7.5f, false);
       text(c, "?", c.accent, 10, 10);
     }},
    {"open",
     [](IconCanvas& c, std::string_view) {
       fill_polygon(c, {{2, 6}, {8, 6}, {10, 8}, {18, 8}, {18, 16}, {2, 16}}, kYellow);
     }},
    {"folder",
     [](IconCanvas& c, std::string_view) {
       fill_polygon(c, {{2, 6}, {8, 6}, {10, 8}, {18, 8}, {18, 16}, {2, 16}}, kYellow);
     }},
    {"pageBreak",
     [](IconCanvas& c, std::string_view) {
       rect(c, c.ink, 4, 2, 16, 8);
       rect(c, c.ink, 4, 12, 16, 18);
       // Runs midway through the gap between the sheets, from 8 to 12, and reaches 2 units past
       // them on either side.
       polyline(c, {{2, 10}, {18, 10}}, c.accent);
     }},
    {"symbol", [](IconCanvas& c, std::string_view) { letter(c, "Ω", c.ink); }},
    {"equation", [](IconCanvas& c, std::string_view) { letter(c, "π", c.ink); }},
    {"styles",
     [](IconCanvas& c, std::string_view) {
       rect(c, c.ink, 2, 4, 18, 16);
       text(c, "Aa", c.accent, 10, 10);
     }},
    {"wordCount", [](IconCanvas& c, std::string_view) { letter(c, "123", c.ink); }},
    {"spelling",
     [](IconCanvas& c, std::string_view) {
       text(c, "abc", c.ink, 10, 7);
       polyline(c, {{5, 13}, {8, 16}, {15, 10}}, kGreen);
     }},
};

// Swaps an alias for the name of its drawing, then searches the table in order. Matching is exact,
// case included; null means there is no drawing.
const Entry* find_icon(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> kSame[] = {
      {"zoomIn", "zoom"},      {"zoomOut", "zoom"},       {"editor", "spelling"}, {"properties", "info"},
      {"strikethrough", "strike"}, {"formatPainter", "painter"}, {"previous", "chevronLeft"},
      {"next", "chevronRight"}};
  // The loop goes on after a match and compares the new name from then on. No target is itself an
  // alias, so at most one replacement happens; a new alias that broke this would make the result
  // depend on the order of the list.
  for (auto& [alias, to] : kSame)
    if (alias == name) name = to;
  for (const Entry& e : kIcons)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace

// Scales alpha along with the three colour channels: 0.4 turns (200, 100, 50, 255) into (80, 40,
// 20, 102). ImGui clamps the channels when packing them, so a fraction above 1 saturates.
ImU32 scale_colour(ImU32 colour, float fraction) {
  const ImVec4 v = ImGui::ColorConvertU32ToFloat4(colour);
  return ImGui::ColorConvertFloat4ToU32(ImVec4(v.x * fraction, v.y * fraction, v.z * fraction, v.w * fraction));
}

// The result points into the caller's `buffer`, without a terminating zero, so the buffer has to
// outlive it. "gridlines" gives "G"; a name that starts with a UTF-8 é gives its two bytes
// unchanged, as only ASCII letters are raised. An empty name gives an empty view.
std::string_view fallback_letter(std::string_view name, char (&buffer)[5]) {
  if (name.empty()) return {};
  const unsigned char lead = static_cast<unsigned char>(name[0]);
  std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  n = std::min(n, name.size());
  for (std::size_t i = 0; i < n; ++i) buffer[i] = name[i];
  if (n == 1 && buffer[0] >= 'a' && buffer[0] <= 'z') buffer[0] = char(buffer[0] - 'a' + 'A');
  return {buffer, n};
}

// True for aliases as well; false means `paint_command_icon` falls back to the lettered frame.
bool has_command_icon(std::string_view name) { return find_icon(name) != nullptr; }

void paint_command_icon(Painter& painter, const Rect& rect, std::string_view name, ImU32 ink, ImU32 accent) {
  IconCanvas c = canvas_for(painter, rect, ink, accent);
  if (const Entry* e = find_icon(name)) {
    e->draw(c, name);
    return;
  }
  // The inset is 12 percent of the width on all four sides, so 6 for a width of 50; the height
  // plays no part in it.
  const float w = rect.max.x - rect.min.x, inset = 0.12f * w;
  // Guards only the fallback, since the table drawings rely on the canvas's zero unit instead. The
  // negated form also catches NaN.
  if (!(w > 0)) return;
  painter.stroke_rect({{rect.min.x + inset, rect.min.y + inset}, {rect.max.x - inset, rect.max.y - inset}}, ink, 1, 3);
  char buffer[5];
  const std::string_view t = fallback_letter(name, buffer);
  if (t.empty()) return;
  const ImVec2 size = painter.text_size(t);
  painter.text({(rect.min.x + rect.max.x - size.x) / 2, (rect.min.y + rect.max.y - size.y) / 2}, t, accent);
}

}  // namespace tavix::word::ui
