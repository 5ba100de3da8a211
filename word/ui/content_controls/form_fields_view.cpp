// Legacy form fields filled in on the canvas (see detail/form_fields_view.h).
#include "word/ui/content_controls/form_fields_view.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "word/engine/form_fields.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"
#include "word/ui/content_controls/controls_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// Lets legacy form fields be filled in directly on the canvas: a press toggles a check box, opens
// a drop-down's list or starts typing in a text input. FormFieldsState keeps the position of the
// open list or of the field being typed in, and the field itself is read from the document again
// when it is used. Keys go to that list or field first, and what they do not use is handed back.
// Painting ends a state that no longer fits the document or the caret, and records the list's
// rectangles for the next press.
constexpr std::uint64_t kFormMarkerBytes = 3;

// A field takes up three bytes of its paragraph's offsets, so a field at offset 10 ends at 13.
// Typing relies on the caret standing exactly there.
Pos form_after_marker(const Pos& at) { return {at.story, at.path, at.off + kFormMarkerBytes}; }

// The field's boxes on screen, one per line it lies on.
std::vector<Rect> form_field_rects(const Document& doc, const layout::DocumentLayout& layout, std::span<const Box> pages,
                              float scale, const Pos& at) {
  std::vector<Rect> out;
  for (const layout::SelectionRect& r : layout.selection_rects(doc, at, form_after_marker(at))) {
    // The layout may name a page for which no screen box was given; that part of the field is
    // skipped.
    if (r.page >= pages.size()) continue;
    const Box& b = pages[r.page];
    // A very narrow field still gets a box 4 pixels wide, so it can be seen and pressed.
    const float width = std::max(r.rect.width * scale, 4.0f);
    out.push_back({{b.x0 + r.rect.x * scale, b.y0 + r.rect.y * scale},
                   {b.x0 + r.rect.x * scale + width, b.y0 + (r.rect.y + r.rect.height) * scale}});
  }
  return out;
}

// True while the field shows its code rather than its box or text.
bool form_shows_code(const Session& s, const Pos& at) {
  const Paragraph* p = s.document().paragraph_at(at);
  const InlineObject* o = p ? p->object_at(static_cast<std::size_t>(at.off)) : nullptr;
  const auto* f = o ? o->as<InlineObject::Field>() : nullptr;
  // The view's setting reverses the field's own flag, so the code shows when the two differ. With
  // both on, the field shows its result. Anything that is not a field gives false.
  return f && f->code != s.view().field_codes;
}

// A text input's text as typing continues it: en spaces alone are Word's
// empty field.
std::string form_typed_text(const Document& doc, const Pos& at) {
  const Paragraph* p = doc.paragraph_at(at);
  const InlineObject* o = p ? p->object_at(static_cast<std::size_t>(at.off)) : nullptr;
  const auto* f = o ? o->as<InlineObject::Field>() : nullptr;
  if (!f) return {};
  // An en space is three bytes in UTF-8, hence the step of 3. Five en spaces alone give an empty
  // text, but if something else follows them, the whole result is returned with its leading
  // spaces.
  std::string_view rest = f->result;
  while (rest.starts_with("\u2002")) rest.remove_prefix(3);
  return rest.empty() ? std::string() : f->result;
}

// The pointer leads into `f`, so the caller must keep the optional alive while using it. A
// temporary will do for a bare null test.
const LegacyFormField::TextInput* form_as_input(const std::optional<LegacyFormField>& f) {
  return f ? std::get_if<LegacyFormField::TextInput>(&f->v) : nullptr;
}
const LegacyFormField::DropDown* form_as_list(const std::optional<LegacyFormField>& f) {
  return f ? std::get_if<LegacyFormField::DropDown>(&f->v) : nullptr;
}

void form_close_list(FormFieldsState& st) {
  st.list_at.reset();
  st.list_anchor.reset();
  st.popup.reset();
  st.rows.clear();
}

void form_end_typing(FormFieldsState& st) {
  // The counter is dropped with the position, so that the next typing starts an undo step of its
  // own.
  st.typing_at.reset();
  st.typed_at.reset();
}

CommandAnswer form_run_on(Editor& editor, std::string_view id, const Pos& at, JsonValue more = JsonValue::object()) {
  more["at"] = pos_to_json(at);
  return editor.run_command(id, std::move(more));
}

void form_caret_after(Editor& editor, const Pos& at) {
  (void)editor.set_caret(form_after_marker(at));
}

void form_choose(Editor& editor, std::size_t index) {
  FormFieldsState& st = editor.form_fields;
  if (!st.list_at) return;
  // Closing the list resets `list_at`, so the position is copied first.
  const Pos at = *st.list_at;
  form_close_list(st);
  (void)form_run_on(editor, "formField.choose", at, JsonValue{{"index", index}});
}

// The typed text goes in as one change; the changes of one typing join one
// undo step while nothing else changed the document between them.
void form_set_typed(Editor& editor, const std::string& text) {
  FormFieldsState& st = editor.form_fields;
  Session& s = *editor.session;
  if (!st.typing_at) return;
  // An equal counter means that the last change to the document was this typing's own, so the new
  // one may join its undo step. Any change in between makes the counters differ and starts a new
  // step.
  if (st.typed_at && *st.typed_at == s.change_counter() && !s.undo().empty()) s.join_next_undo_step();
  if (form_run_on(editor, "formField.setText", *st.typing_at, JsonValue{{"text", text}})) {
    st.typed_at = s.change_counter();
  } else {
    // The change did not go through, so a join asked for above must not be left to apply to
    // whatever change comes next.
    s.keep_next_undo_step_apart();
  }
}

// Appends what fits of a text within the field's length limit.
void form_append_fitting(std::string& text, std::string_view more, const LegacyFormField::TextInput& input) {
  // The limit counts characters, not bytes. With a limit of 5, adding "defg" to "abc" gives
  // "abcde".
  std::size_t count = utf8_count(text);
  for (std::size_t i = 0; i < more.size();) {
    const auto [c, len] = utf8_at(more, i);
    // Advancing by at least one byte guarantees that the loop ends, even if the decoder reports a
    // length of 0.
    const std::size_t step = std::max<std::size_t>(len, 1);
    // A line break ends the text, so only the first line of a multi-line paste is used.
    if (c == U'\n' || c == U'\r') break;
    // A missing limit and a limit of 0 both mean unlimited.
    if (input.max_length && *input.max_length > 0 && count >= *input.max_length) break;
    // Control characters other than the tab are skipped and do not count toward the limit.
    if (c >= 0x20 || c == U'\t') {
      text.append(more.substr(i, step));
      ++count;
    }
    i += step;
  }
}

}  // namespace

std::optional<FormFieldHit> form_field_under(const Document& doc, const layout::DocumentLayout& layout,
                                             std::span<const Box> pages, float scale, ImVec2 point) {
  // Written this way, the test also rejects a scale that is not a number; the hit test below
  // divides by it.
  if (!(scale > 0)) return std::nullopt;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Box& b = pages[i];
    if (point.x < b.x0 || point.x > b.x1 || point.y < b.y0 || point.y > b.y1) continue;
    const auto hit = layout.hit_test(i, (point.x - b.x0) / scale, (point.y - b.y0) / scale);
    if (!hit) return std::nullopt;
    // The hit test may give the position before the field or the one after it. For a field at
    // offset 10, a hit at 13 is tried as 13 and then as 10. The offset check keeps the subtraction
    // from going below zero.
    std::vector<Pos> candidates{hit->pos};
    if (hit->pos.off >= kFormMarkerBytes) candidates.push_back({hit->pos.story, hit->pos.path, hit->pos.off - kFormMarkerBytes});
    for (const Pos& at : candidates) {
      auto field = form_field_at(doc, at);
      if (!field) continue;
      for (const Rect& r : form_field_rects(doc, layout, pages, scale, at)) {
        // A position at the field is not enough, since the hit may have come from a point beside
        // it. The point must also lie in one of the field's boxes, with one pixel to spare.
        if (overlay_contains({{r.min.x - 1, r.min.y - 1}, {r.max.x + 1, r.max.y + 1}}, point)) {
          return FormFieldHit{at, std::move(*field), r};
        }
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<KeyEvent> take_form_field_keys(Editor& editor, const std::vector<KeyEvent>& keys) {
  FormFieldsState& st = editor.form_fields;
  if (!st.list_at && !st.typing_at) return keys;
  Session& s = *editor.session;
  std::vector<KeyEvent> rest;
  // Text from all events of this batch is gathered here and written as one change. Unset means
  // nothing was typed, which differs from an empty text after erasing.
  std::optional<std::string> typed;
  for (const KeyEvent& event : keys) {
    const auto* press = std::get_if<KeyPress>(&event);
    if (st.list_at) {
      // Looked up for each event, because a key handled earlier in the batch may have changed the
      // document or closed the list.
      const auto field = form_field_at(s.document(), *st.list_at);
      const auto* list = form_as_list(field);
      const bool mine = press && (press->key == Key::Up || press->key == Key::Down || press->key == Key::Enter ||
                                  press->key == Key::Escape);
      if (!list || !mine) {
        rest.push_back(event);
        continue;
      }
      if (!press->pressed) continue;
      if (press->key == Key::Escape) {
        form_close_list(st);
      } else if (press->key == Key::Up) {
        if (st.highlighted > 0) --st.highlighted;
      } else if (press->key == Key::Down) {
        if (st.highlighted + 1 < list->entries.size()) ++st.highlighted;
      } else if (st.highlighted < list->entries.size()) {
        // Choosing closes the list, so later keys of the same batch are no longer taken by it.
        form_choose(editor, st.highlighted);
      } else {
        form_close_list(st);
      }
      continue;
    }
    if (!st.typing_at) {
      rest.push_back(event);
      continue;
    }
    const auto field = form_field_at(s.document(), *st.typing_at);
    const auto* input = form_as_input(field);
    if (!input) {
      // The position no longer holds a text input, so the typing ends and the event goes on to the
      // canvas.
      form_end_typing(st);
      rest.push_back(event);
      continue;
    }
    std::string_view more;
    if (const auto* t = std::get_if<TextInput>(&event)) more = t->text;
    else if (const auto* c = std::get_if<ImeCommit>(&event)) more = c->text;
    else if (const auto* p = std::get_if<PasteInput>(&event)) more = p->text;
    if (!more.empty()) {
      // The first input of the batch starts from the text in the document; later ones build on
      // `typed`, which is not written yet.
      if (!typed) typed = form_typed_text(s.document(), *st.typing_at);
      form_append_fitting(*typed, more, *input);
      continue;
    }
    if (!press) {
      rest.push_back(event);
      continue;
    }
    const bool command_key = press->mods.ctrl || press->mods.primary || press->mods.alt || press->mods.mac_command;
    if (press->key == Key::Backspace && !command_key) {
      if (press->pressed) {
        if (!typed) typed = form_typed_text(s.document(), *st.typing_at);
        // Erases the whole last character, not one byte: in "né", three bytes long, the cut is at
        // 1 and leaves "n".
        if (!typed->empty()) typed->erase(utf8_prev(*typed, typed->size()));
      }
      continue;
    }
    if ((press->key == Key::Enter || press->key == Key::Tab || press->key == Key::Escape) && !command_key) {
      if (press->pressed) {
        // The text must be written before the typing ends, because form_set_typed does nothing
        // once `typing_at` is reset. Resetting `typed` keeps it from being written again after the
        // loop.
        if (typed) form_set_typed(editor, *typed);
        typed.reset();
        form_end_typing(st);
      }
      continue;
    }
    // The keys of characters come as text too; the rest go to the canvas
    // (a caret moved away ends the typing).
    const bool character = press->key == Key::Space || (press->key >= Key::Comma && press->key <= Key::Z);
    if (character && !command_key) continue;
    rest.push_back(event);
  }
  if (typed) form_set_typed(editor, *typed);
  return rest;
}

void paint_form_fields(Editor& editor, Painter& painter, const layout::DocumentLayout& layout,
                       std::span<const Box> pages, float scale) {
  FormFieldsState& st = editor.form_fields;
  Session& s = *editor.session;
  st.popup.reset();
  st.rows.clear();
  if (st.typing_at) {
    // Typing lasts while the field is still a text input and the caret stands, with nothing
    // selected, right after it. Moving the caret by any means therefore ends it.
    const bool still = form_as_input(form_field_at(s.document(), *st.typing_at)) && s.selection().collapsed() &&
                       s.selection().focus == form_after_marker(*st.typing_at);
    if (!still) form_end_typing(st);
  }
  if (st.list_at && !form_as_list(form_field_at(s.document(), *st.list_at))) form_close_list(st);
  if (!st.typing_at && !st.list_at) return;

  const OverlayPalette pal = editor.theme_mode == ThemeMode::dark ? OverlayPalette::dark() : OverlayPalette::light();
  const Pos at = st.typing_at ? *st.typing_at : *st.list_at;
  const std::vector<Rect> boxes = form_field_rects(s.document(), layout, pages, scale, at);
  for (const Rect& r : boxes) painter.stroke_rect({{r.min.x - 1.5f, r.min.y - 1.5f}, {r.max.x + 1.5f, r.max.y + 1.5f}},
                                                  pal.accent, 1, 1);
  // If no part of the field lies on a given page, the list stays open but is not drawn, and with
  // `popup` cleared it cannot be pressed.
  if (!st.list_at || boxes.empty()) return;
  const auto field = form_field_at(s.document(), *st.list_at);
  // The pointer is not null here, because a list whose field is no longer a drop-down was closed
  // above. Both `list` and the texts point into `field`, which must live until the painting is
  // done.
  const LegacyFormField::DropDown& list = *form_as_list(field);
  const Rect& anchor = boxes.back();
  st.list_anchor = anchor;
  const PopupPlace place = canvas_popup_place(editor, anchor.min.x, anchor.max.y + 2, boxes.front().min.y - 2);
  std::vector<std::string_view> texts(list.entries.begin(), list.entries.end());
  paint_entry_list(painter, pal, texts, place, anchor.max.x - anchor.min.x,
                   EntryList{st.highlighted, st.first_shown, st.popup, st.rows});
}

bool form_field_pointer(Editor& editor, const PointerFrame& pointer, const layout::DocumentLayout& layout,
                        std::span<const Box> pages, float scale, bool free) {
  FormFieldsState& st = editor.form_fields;
  const OverlayPress press = overlay_press(st.holding, pointer, free);
  if (!press.at) return press.held;
  const ImVec2 p = *press.at;
  auto take = [&] { return overlay_take_press(editor, st.holding, pointer); };
  if (st.list_at && st.popup && overlay_contains(*st.popup, p)) {
    if (const auto index = entry_under(st.rows, p)) form_choose(editor, *index);
    return take();
  }
  Session& s = *editor.session;
  std::optional<FormFieldHit> hit = form_field_under(s.document(), layout, pages, scale, p);
  // A press with Shift, or on a field showing its code, is treated as a press on ordinary text,
  // and so also ends any typing or open list below.
  if (hit && (form_shows_code(s, hit->at) || pointer.mods.shift)) hit.reset();
  if (st.typing_at && !(hit && hit->at == *st.typing_at)) form_end_typing(st);
  if (st.list_at && !(hit && hit->at == *st.list_at)) form_close_list(st);
  if (!hit) return false;

  if (std::holds_alternative<LegacyFormField::CheckBox>(hit->field.v)) {
    form_caret_after(editor, hit->at);
    (void)form_run_on(editor, "formField.toggle", hit->at);
  } else if (const auto* list = std::get_if<LegacyFormField::DropDown>(&hit->field.v)) {
    // A list belonging to another field was closed above, so one still open here is this field's
    // own, and the second press closes it.
    if (st.list_at) {
      form_close_list(st);
    } else {
      form_caret_after(editor, hit->at);
      st.list_at = hit->at;
      st.list_anchor = hit->rect;
      // The selected index is not checked here; painting brings it into range and scrolls to it.
      st.highlighted = list->selected;
      st.first_shown = 0;
    }
  } else {
    form_caret_after(editor, hit->at);
    // Pressing again in the field being typed in keeps `typed_at`, so further typing can still
    // join the same undo step.
    if (!st.typing_at) {
      st.typing_at = hit->at;
      st.typed_at.reset();
    }
  }
  return take();
}

}  // namespace tavix::word::ui
