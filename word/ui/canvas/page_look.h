// What a page picture of the canvas shows besides the page itself: the
// view's look (formatting marks, the markup and its options, dark mode,
// ink hidden or replayed, whether the caret edits a header or footer, the
// page colour, background picture and watermark, the media, the object
// being dragged), the renderer's options made from it, and where a picture
// rendered at the exact zoom is placed on the screen's pixels.
//
// The view fingerprint hashes exactly what the render options are made
// from: a change of any of it renders every page again, and nothing else
// does (the caret moving, the selection, the scroll).
#pragma once

#include <cstdint>
#include <optional>

#include "word/layout/display.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

struct Editor;

// An object dragged by its body (a move under way): its page and where it
// sits in the document. The page holding it renders without it.
struct DraggedObject {
  std::uint64_t page = 0;
  Pos pos;
};
std::optional<DraggedObject> dragged_object(const Editor& editor);

// Whether the pages show the header and footer look (the body dimmed): the
// caret is in a header, footer or comment part, in a part the document does
// not hold, or in a text box anchored in a header or footer.
bool header_footer_look(const Session& session, const DocumentLayout& layout, std::uint64_t page_hint);

// SipHash-1-3 (zero keys) over the marks flag, every markup option,
// showMarkup, dark mode with its grey level 51, hideInk, the ink replay,
// the header/footer look, the page colour, background picture and
// watermark, the number of media entries, and the dragged object.
std::uint64_t view_fingerprint(const Session& session, bool header_footer_look,
                               const std::optional<DraggedObject>& dragged);

// The renderer's options for page `page`: the same inputs as the view
// fingerprint, the dragged object left out of its own page.
layout::RenderOptions page_render_options(const Session& session, bool header_footer_look,
                                          const std::optional<DraggedObject>& dragged, std::uint64_t page);

// A picture rendered at `render_scale` is exact when that is the wanted
// scale (the zoom's physical pixels a point) to within 0.01 %.
bool exact_render_scale(float render_scale, float want);
// An exact picture `width` x `height` pixels of the page whose screen box
// is `box`: from its top-left rounded to the nearest physical pixel (halves
// away from zero), the picture's size in screen units.
Box exact_picture_box(const Box& box, std::uint32_t width, std::uint32_t height, float physical_pixels_per_point);

}  // namespace tavix::word::ui
