// Linking text boxes with the pointer.
#include "word/ui/objects/text_box_link.h"

#include "word/engine/params.h"
#include "word/ui/objects/object_boxes.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

// Only arms the link; text_box_link_pointer makes it on a later press. A failed call leaves an
// already armed source untouched.
std::expected<JsonValue, std::string> ui_link_text_box(Editor& editor) {
  std::optional<std::pair<Pos, std::uint32_t>> box;
  if (editor.session && editor.command_enabled("shape.link")) box = editor.session->selected_text_box();
  // One message covers three cases: no session, "shape.link" disabled, or no text box selected.
  if (!box) return std::unexpected(std::string(tr("select a text box that isn't linked yet first")));
  editor.link_source = TextBoxLinkSource{box->first, box->second};
  editor.set_status(tr("Click the empty text box the text should continue in (Esc cancels)"));
  return JsonValue{{"pending", "link"}};
}

bool text_box_link_pointer(Editor& editor, const PointerFrame& pointer, bool escape,
                           const tavix::word::DocumentLayout& layout, std::span<const Box> pages) {
  if (!editor.link_source) return false;
  // A press wins over Escape in the same frame; with neither, the link stays armed and the input
  // passes on.
  if (!pointer.pressed) {
    if (!escape) return false;
    editor.link_source.reset();
    editor.set_status("");  // the prompt goes with the armed link
    return true;
  }
  const TextBoxLinkSource source = *editor.link_source;
  // Disarming before the hit test makes each press use up the link, even a miss. The copy above
  // must come first, since reset empties the optional.
  editor.link_source.reset();
  // The text box painted on top under the press on its page, and the
  // object that carries it.
  std::optional<ObjectBoxHit> placed;
  // With no pointer position or no page under it, placed stays empty and the press counts as a
  // miss.
  if (pointer.pos)
    if (const auto point = pointer_page_point(pages, layout, 0, pointer.pos->first, pointer.pos->second))
      placed = text_box_at(layout.pages[point->page], point->page, point->page, point->x, point->y);
  if (!placed) {
    editor.set_status(tr("Not linked: click a text box"));
    return true;
  }
  (void)select_object_at(editor, source.pos);
  // The arguments carry only the target, so the source has to be selected beforehand.
  const auto linked = editor.run_command("shape.link", JsonValue{{"target", pos_to_json(placed->position())}});
  if (linked) editor.set_status("");
  else editor.set_status_owned(linked.error());
  return true;
}

}  // namespace tavix::word::ui
