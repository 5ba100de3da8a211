// Linking text boxes with the pointer.
#include "word/ui/detail/text_box_link.h"

#include "word/engine/params.h"
#include "word/ui/detail/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

// First half of the gesture: remembers the selected box and arms the editor for the press that
// text_box_link_pointer handles.
std::expected<JsonValue, std::string> ui_link_text_box(Editor& editor) {
  std::optional<std::pair<Pos, std::uint32_t>> box;
  // The session is tested first, since an editor may have none.
  if (editor.session && editor.command_enabled("shape.link")) box = editor.session->selected_text_box();
  if (!box) return std::unexpected(std::string(tr("select a text box that isn't linked yet first")));
  editor.link_source = TextBoxLinkSource{box->first, box->second};
  editor.set_status(tr("Click the empty text box the text should continue in (Esc cancels)"));
  return JsonValue{{"pending", "link"}};
}

// Returns true when the frame's press or Escape was used up here, so the caller shouldn't handle
// it again.
bool text_box_link_pointer(Editor& editor, const PointerFrame& pointer, bool escape,
                           const tavix::word::DocumentLayout& layout, std::span<const Box> pages) {
  if (!editor.link_source) return false;
  // Without a press, Escape disarms and anything else leaves the link waiting.
  if (!pointer.pressed) {
    if (!escape) return false;
    editor.link_source.reset();
    return true;
  }
  const TextBoxLinkSource source = *editor.link_source;
  // Cleared before the hit test, so one press ends the gesture whether or not it finds a box.
  editor.link_source.reset();
  std::optional<std::uint32_t> target;
  std::optional<layout::ObjectPlacement> placed;
  if (pointer.pos) {
    const auto [px, py] = *pointer.pos;
    if (const auto index = nearest_box(pages, px, py); index && *index < layout.pages.size()) {
      const Box& box = pages[*index];
      const float page_width = layout.pages[*index].width;
      // Screen units per layout unit: a page 400 wide drawn from x 100 to 900 has scale 2, so a
      // press at x 300 falls at 100 on the page.
      const float scale = page_width > 0 ? (box.x1 - box.x0) / page_width : 0;
      if (scale > 0) target = layout.text_box_at(*index, (px - box.x0) / scale, (py - box.y0) / scale);
      if (target) placed = layout.find_text_box(*target, *index);
    }
  }
  if (!placed) {
    editor.set_status(tr("Not linked: click a text box"));
    return true;
  }
  // shape.link is given only the target, so the source box has to be selected first.
  Pos end = source.pos;
  end.off += 3;  // the object's one U+FFFC character
  (void)editor.run_command("select.range", JsonValue{{"anchor", pos_to_json(source.pos)}, {"focus", pos_to_json(end)}});
  const auto linked = editor.run_command("shape.link", JsonValue{{"target", pos_to_json(placed->position())}});
  if (!linked) editor.set_status_owned(linked.error());
  return true;
}

}  // namespace tavix::word::ui
