// The SmartArt text pane button and typing into a selected diagram.
#include "word/ui/objects/object_smart_art.h"

#include <cmath>
#include <string>

#include "word/engine/session.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// Places the text pane button beside the selected diagram and routes typed text into the diagram's
// items. For the button, the session's selected object gives a laid-out frame, which becomes a
// screen corner. For typing, the text is added to the end of one item and the whole list goes back
// through a command. editor.smart_art_typing carries the target item and the last typed item from
// one call to the next.
constexpr float kSmartArtButtonLeft = 28;  // points left of the frame
constexpr float kSmartArtButtonUp = 14;    // points above the frame's middle

JsonValue smart_art_pane_open_args() { return JsonValue{{"value", true}}; }

}  // namespace

std::optional<ObjectFrame> selected_object_frame(Session& session) {
  auto primary = session.primary_selected_object();
  if (!primary) return std::nullopt;
  const auto laid = session.layout();
  // The layout pointer may be null, in which case the selected object counts as not laid out.
  auto placed = laid ? laid->find_object(primary->pos, session.pointer_page()) : std::nullopt;
  if (!placed) return std::nullopt;
  const auto& r = placed->item.rect;
  return ObjectFrame{placed->page, r.x, r.y, r.width, r.height};
}

std::optional<std::pair<float, float>> smart_art_button_corner(const ObjectFrame& frame,
                                                               std::span<const Box> page_boxes, float zoom,
                                                               const Box& visible) {
  if (frame.page >= page_boxes.size()) return std::nullopt;
  const Box& page = page_boxes[static_cast<std::size_t>(frame.page)];
  // Zoom scales the frame's position but not the button's offset, so the gap looks the same at any
  // zoom. With the page at 200, zoom 2 and the frame at x 50, the corner is at 272.
  const float x = page.x0 + zoom * frame.x - kSmartArtButtonLeft;
  const float y = page.y0 + zoom * (frame.y + frame.height / 2) - kSmartArtButtonUp;
  // Has to come before the visibility test, whose comparisons are all false for NaN and would let
  // it through.
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  if (x < visible.x0 || x > visible.x1 || y < visible.y0 || y > visible.y1) return std::nullopt;
  return std::pair{x, y};
}

std::optional<std::pair<float, float>> smart_art_frame_button(Editor& editor, std::span<const Box> page_boxes,
                                                              float zoom, const Box& visible) {
  if (!editor.session || !editor.session->selected_smart_art()) return std::nullopt;
  auto frame = selected_object_frame(*editor.session);
  if (!frame) return std::nullopt;
  return smart_art_button_corner(*frame, page_boxes, zoom, visible);
}

void smart_art_text_pane_clicked(Editor& editor) {
  (void)editor.run_command("smartArt.textPane", smart_art_pane_open_args());
}

bool smart_art_type_text(Editor& editor, std::string_view text) {
  if (!editor.session) return false;
  const SharedBox<SmartArtSpec> spec = editor.session->selected_smart_art();
  if (!spec) return false;
  const auto& items = spec->items;
  if (items.empty()) return true;
  SmartArtTyping& state = editor.smart_art_typing;
  // The remembered index can lie past the end of the current list; the first item is used then, as
  // it is when none was chosen.
  const std::size_t i = state.item && *state.item < items.size() ? *state.item : 0;
  const std::string joined = items[i].text + std::string(text);
  // Asked for before the command runs, because it concerns the next undo step. Typing twice in a
  // row into one item joins the steps, while moving to another item starts a new one.
  if (state.typed_item == i) editor.session->join_next_undo_step();
  // The state changes only when the command succeeds; after a refusal both indices stay as they
  // were.
  if (editor.run_command("smartArt.items", smart_art_items_args(items, i, joined))) {
    state.item = i;
    state.typed_item = i;
  }
  (void)editor.run_command("smartArt.textPane", smart_art_pane_open_args());
  return true;
}

JsonValue smart_art_items_args(std::span<const SmartArtItem> items, std::size_t index, std::string_view text) {
  JsonValue list = JsonValue::array();
  // The command takes the complete list, so the untouched items are sent again as they are. An
  // index past the end replaces nothing.
  for (std::size_t k = 0; k < items.size(); ++k) {
    list.push_back(JsonValue{{"text", k == index ? std::string(text) : items[k].text}, {"level", items[k].level}});
  }
  return JsonValue{{"items", std::move(list)}};
}

}  // namespace tavix::word::ui
