// The SmartArt text pane's ways in on the canvas: the small button beside
// the selected diagram's frame that opens the pane, and typing while a
// diagram is selected, which adds the typed text to one of its items and
// opens the pane. The painting is the canvas's; this is what it decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "word/doc/smart_art.h"
#include "word/json/doc_json_value.h"
#include "word/ui/canvas/canvas.h"

namespace tavix::word {
class Session;
}

namespace tavix::word::ui {

class Editor;

// Which item typing goes into, and which item the last successful typing
// went into (so that the next one joins its undo step); both live as long
// as the editor.
struct SmartArtTyping {
  std::optional<std::size_t> item;
  std::optional<std::size_t> typed_item;
};

// The selected object's box on its page, in page points.
struct ObjectFrame {
  std::uint64_t page = 0;
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ObjectFrame&, const ObjectFrame&) = default;
};

// The laid-out frame of the session's first selected object; none when
// nothing is selected or the object is not laid out.
std::optional<ObjectFrame> selected_object_frame(Session& session);

// The screen point of the text-pane button's top-left corner: 28 pt left of
// the frame and 14 pt above its vertical middle, at `zoom` pixels a point
// from the page's screen box; none when the page has no box or the corner
// falls outside the visible canvas rectangle (edges included).
std::optional<std::pair<float, float>> smart_art_button_corner(const ObjectFrame& frame,
                                                               std::span<const Box> page_boxes, float zoom,
                                                               const Box& visible);

// The button's corner this frame: none unless a SmartArt graphic is
// selected and its frame gives a corner.
std::optional<std::pair<float, float>> smart_art_frame_button(Editor& editor, std::span<const Box> page_boxes,
                                                              float zoom, const Box& visible);

// A click on the button: opens the Text Pane; the answer is dropped.
void smart_art_text_pane_clicked(Editor& editor);

// Typed text while a SmartArt graphic is selected goes to the target item
// and opens the Text Pane: true when a graphic was selected (the text is
// taken even when nothing could change), false to give the text to the
// document.
bool smart_art_type_text(Editor& editor, std::string_view text);

// The `smartArt.items` arguments: every item with its own text and level,
// the one at `index` with `text` instead.
JsonValue smart_art_items_args(std::span<const SmartArtItem> items, std::size_t index, std::string_view text);

}  // namespace tavix::word::ui
