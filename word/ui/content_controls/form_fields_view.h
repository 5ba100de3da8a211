// Legacy form fields on the canvas: a click on a check box ticks or clears
// it, a click on a drop-down opens its entries under it (the content
// controls' list) and the choice sets its result, a click on a text input
// starts typing into it. Each change runs one of the engine's form-field
// commands (word/engine/form_fields.h): one undo step for a tick or a
// choice, one for what is typed into a text input until the typing ends.
//
// Typing goes to the end of the field's text: the caret stands after the
// field, characters are added there, Backspace takes the last one off;
// Return, Tab, Escape, a click elsewhere or a caret moved away ends it. A
// text input's text of en spaces only (Word's empty field) counts as empty.
//
// The canvas calls, within a frame: `take_form_field_keys` before its own
// keys, `paint_form_fields` after the pages and the caret, and
// `form_field_pointer` in its pointer chain.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/form_field.h"
#include "word/layout/pages.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/canvas/keyboard.h"
#include "word/ui/canvas/pointer.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;

struct FormFieldsState {
  // The drop-down whose list is open (its marker), where its field was
  // drawn, and the list's state.
  std::optional<Pos> list_at;
  std::optional<Rect> list_anchor;
  std::size_t highlighted = 0;
  std::size_t first_shown = 0;
  std::optional<Rect> popup;
  std::vector<std::pair<Rect, std::size_t>> rows;
  // The text input being typed into (its marker), and the document's change
  // counter after the last change typed.
  std::optional<Pos> typing_at;
  std::optional<std::uint64_t> typed_at;
  // A press this overlay took: its drag and release are its own too.
  bool holding = false;
};

// The form field whose object is under a screen point, and its marker.
struct FormFieldHit {
  Pos at;
  LegacyFormField field;
  Rect rect;  // the field on screen
};
std::optional<FormFieldHit> form_field_under(const Document& doc, const layout::DocumentLayout& layout,
                                             std::span<const Box> pages, float scale, ImVec2 point);

// Keys for the open list or the typing taken out of `keys`; the rest is returned.
std::vector<KeyEvent> take_form_field_keys(Editor& editor, const std::vector<KeyEvent>& keys);

// The outline of the field being typed into and the open list.
void paint_form_fields(Editor& editor, Painter& painter, const layout::DocumentLayout& layout,
                       std::span<const Box> pages, float scale);

// A press on a form field or on the open list, and what follows until
// release; true when it took the pointer this frame. `free` is false while
// something earlier in the chain holds the pointer.
bool form_field_pointer(Editor& editor, const PointerFrame& pointer, const layout::DocumentLayout& layout,
                        std::span<const Box> pages, float scale, bool free);

}  // namespace tavix::word::ui
