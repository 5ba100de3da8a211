// The marks the canvas paints over the page pictures that are not part of
// them: the layout gridlines, the table gridlines, the passage being read
// aloud, and the caret's colour and place inside an equation. All are
// drawn in screen units from the layout's points, so none of them renders
// a page again when it moves or is switched on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "word/engine/session.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;

// start, start + step, ... while not above `limit`, at most 2000 values;
// empty when the first is above the limit or a value is not a number.
std::vector<float> gridline_positions(float start, float step, float limit);

// The spacings (horizontal, vertical; points) the gridlines of a page take:
// its section's line grid (and character pitch for the "Normal" size) when
// it has one with lines, else the document's drawing grid; a spacing that
// is not a positive number becomes 9 points, one under 4 pixels on screen
// (at `k` pixels a point) is doubled until it is not, at most 16 times. No
// horizontal spacing: the grid has lines but no character pitch.
struct GridSpacing {
  std::optional<float> horizontal;
  float vertical = 9;
};
GridSpacing gridline_spacing(const tavix::word::Document& document, const tavix::word::layout::LayoutPage& page,
                             float k);

// The screen rectangle of each painted page, and the pixels a point on it.
struct PlacedPages {
  std::span<const Box> rects;
  std::function<float(std::uint64_t)> scale;
  std::uint64_t first = 0, last = 0;  // the pages painted this frame
};

struct MarkColours {
  ImU32 grid_line;  // straight colour, opaque
  ImU32 accent;
};

// Gridlines (print layout, not read mode) across each page's text area.
void paint_layout_gridlines(Painter& painter, const Session& session, const tavix::word::DocumentLayout& layout,
                            const PlacedPages& pages, const MarkColours& colours);
// The cells' outlines of every table on the pages in view.
void paint_table_gridlines(Painter& painter, const tavix::word::DocumentLayout& layout, const PlacedPages& pages,
                           const MarkColours& colours);
// The passage read aloud: a faint accent fill underlined in the accent.
void paint_read_aloud(Painter& painter, const Editor& editor, const tavix::word::DocumentLayout& layout,
                      const PlacedPages& pages, const MarkColours& colours);

// Black or white, whichever stands out more against what page `page`
// shows at (x, y) points; remembered for the last point asked.
ImU32 caret_contrast_colour(Editor& editor, const tavix::word::DocumentLayout& layout, std::uint64_t page,
                            std::uint64_t view_key, bool header_footer_look, float x, float y);
// The colour of higher contrast for a page colour packed red in the low byte.
ImU32 contrast_colour_for(std::uint32_t rgb);

// While an equation is edited: its faint frame and the caret at its caret
// stop, whose rectangle (one unit wide) goes to `caret_rect` when given and
// the stop is found. False when the equation is not laid out on a painted
// page (the ordinary caret is drawn then).
bool paint_equation_caret(Painter& painter, Editor& editor, const tavix::word::DocumentLayout& layout,
                          const PlacedPages& pages, std::uint64_t view_key, bool header_footer_look, float opacity,
                          std::optional<Rect>* caret_rect = nullptr);

}  // namespace tavix::word::ui
