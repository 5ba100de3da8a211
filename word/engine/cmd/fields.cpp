// The fields family: field codes shown or hidden, an instruction edited,
// fields locked, unlocked or replaced by their text, moving from field to
// field, and the list of the selected fields.
#include <algorithm>
#include <array>

#include "word/engine/command.h"
#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/fields.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/layout/fields.h"

namespace tavix::word {

namespace {

// Runs the commands on a document's fields: each handler takes a Session and JSON arguments and
// returns a JSON value or an error. Handlers that work on the selection start from
// selected_fields(), whose FieldRefs hold a start position and, for a field spanning a range, an
// end position. To change a field they go back through that position to the inline object in the
// paragraph, edit it and call renew_rev on the paragraph. Locking, moving and working out display
// text are Session methods defined after the handlers that use them, and register_field_commands
// adds the handlers to the command table.
constexpr std::string_view kNoFieldSelected = "there is no field in the selection";
constexpr std::string_view kNoFields = "the document has no fields";
// Counted in UTF-8 bytes after trimming, since it is compared with std::string::size().
constexpr std::size_t kMaxFieldCode = 4096;

SessionError fields_none_selected() { return SessionError::failed(std::string(kNoFieldSelected)); }

// The object at a field's start in its paragraph, for changing.
std::expected<Paragraph*, SessionError> fields_paragraph(Session& s, const Pos& pos) {
  auto p = s.state().document.paragraph_at_or_err(pos);
  if (!p) return std::unexpected(SessionError::from_edit(p.error()));
  return *p;
}

// Takes the given value, or flips the setting when there is none. The flag is view state rather
// than a mark on a field, so the layout made under the old setting is dropped.
CommandResult fields_view_codes(Session& s, const JsonValue& args) {
  const std::optional<bool> value = arg_bool(args, "value");
  s.state().view.field_codes = value ? *value : !s.state().view.field_codes;
  s.invalidate_layout();
  return JsonValue{{"value", s.state().view.field_codes}};
}

// Range fields are left out, so a selection holding nothing else gives the same error as one
// without fields. Each field flips from its own state: of two fields, one showing its code and one
// its result, the two change places.
CommandResult fields_toggle_code(Session& s, const JsonValue&) {
  std::vector<FieldRef> simple;
  for (FieldRef& f : s.selected_fields())
    if (!f.end) simple.push_back(std::move(f));
  if (simple.empty()) return std::unexpected(fields_none_selected());
  for (const FieldRef& f : simple) {
    auto p = fields_paragraph(s, f.start);
    if (!p) return std::unexpected(p.error());
    if (InlineObject* o = (*p)->object_at_mut(f.start.off))
      if (auto* field = o->as<InlineObject::Field>()) field->code = !field->code;
    (*p)->renew_rev();
  }
  return JsonValue{{"fields", static_cast<std::uint64_t>(simple.size())}};
}

// Changes only the first selected field, even when several are selected. The instruction sits on
// the Field object of a simple field and on the FieldStart object of a range field, and
// update_fields runs once it is set.
CommandResult fields_set_code(Session& s, const JsonValue& args) {
  auto code = required_trimmed_text(args, "code");
  if (!code) return std::unexpected(code.error());
  const std::string& trimmed = *code;
  // The three bytes are U+FFFC in UTF-8, the character that holds an inline object's place in
  // paragraph text, so an instruction may not contain it.
  if (trimmed.empty() || trimmed.size() > kMaxFieldCode || trimmed.find("\xEF\xBF\xBC") != std::string::npos)
    return std::unexpected(SessionError::bad_params("bad field code"));
  const std::vector<FieldRef> fields = s.selected_fields();
  if (fields.empty()) return std::unexpected(fields_none_selected());
  auto p = fields_paragraph(s, fields.front().start);
  if (!p) return std::unexpected(p.error());
  if (InlineObject* o = (*p)->object_at_mut(fields.front().start.off)) {
    if (auto* f = o->as<InlineObject::Field>()) f->instr = trimmed;
    else if (auto* fs = o->as<InlineObject::FieldStart>()) fs->instr = trimmed;
  }
  (*p)->renew_rev();
  if (auto r = s.update_fields(false); !r) return std::unexpected(r.error());
  return JsonValue{{"instr", trimmed}};
}

CommandResult fields_lock(Session& s, const JsonValue&) { return s.set_selected_fields_locked(true); }
CommandResult fields_unlock(Session& s, const JsonValue&) { return s.set_selected_fields_locked(false); }

// One object character to remove at `pos` and the text that takes its place; with empty text the
// edit only deletes.
struct FieldEdit {
  Pos pos;
  std::string text;
};

// Works in passes: check every field, collect the edits, then apply them. Because the editability
// check covers the whole list first, a refusal on the last field leaves the earlier ones unchanged
// too.
CommandResult fields_unlink(Session& s, const JsonValue&) {
  const std::vector<FieldRef> fields = s.selected_fields();
  if (fields.empty()) return std::unexpected(fields_none_selected());
  for (const FieldRef& f : fields) {
    // `to` ends just past the field's last object character, which takes three bytes, so the check
    // covers the whole field. A simple field at offset 10 gives the range 10 to 13.
    Pos to = f.end ? *f.end : f.start;
    to.off += 3;
    if (auto r = check_controls_editable(s, f.start, to); !r) return std::unexpected(r.error());
  }
  std::vector<FieldEdit> edits;
  for (const FieldRef& f : fields) {
    // A range field loses its two markers, and the text between them stays in the paragraph.
    if (f.end) {
      edits.push_back({*f.end, {}});
      edits.push_back({f.start, {}});
    } else {
      // Worked out before anything is deleted, because it needs the field's object and its page in
      // the layout.
      edits.push_back({f.start, s.simple_field_display_text(f)});
    }
  }
  // Edits run from the last position to the first, so a deletion never moves an offset still to be
  // used. With markers at 5 and 20 in one paragraph, bytes 20 to 23 go first and 5 still holds; in
  // the other order the second marker would have moved to 17.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const FieldEdit& a, const FieldEdit& b) { return compare_pos(a.pos, b.pos) > 0; });
  for (std::size_t i = 0; i < edits.size(); ++i) {
    // Equal positions are neighbours after the sort, so comparing with the previous entry is
    // enough to handle each marker once.
    if (i > 0 && edits[i].pos == edits[i - 1].pos) continue;
    const FieldEdit& e = edits[i];
    auto p = fields_paragraph(s, e.pos);
    if (!p) return std::unexpected(p.error());
    // Without an object at this offset, the deletion below would take three bytes of ordinary
    // text.
    if (!(*p)->object_at(e.pos.off)) continue;
    // Read before the deletion, while the object character is still there to pass its formatting
    // to the text replacing it.
    const CharProps props = (*p)->char_props_at(e.pos.off + 1);
    if (auto d = (*p)->delete_range(e.pos.off, e.pos.off + 3); !d) return std::unexpected(SessionError::from_edit(d.error()));
    if (!e.text.empty())
      if (auto t = (*p)->insert_text(e.pos.off, e.text, props); !t)
        return std::unexpected(SessionError::from_edit(t.error()));
    (*p)->renew_rev();
  }
  s.revalidate();
  return JsonValue{{"fields", static_cast<std::uint64_t>(fields.size())}};
}

CommandResult fields_next(Session& s, const JsonValue&) { return s.goto_adjacent_field(true); }
CommandResult fields_previous(Session& s, const JsonValue&) { return s.goto_adjacent_field(false); }

// `range` is true for a field with separate start and end markers and false for one held in a
// single object.
CommandResult fields_selected(Session& s, const JsonValue&) {
  JsonValue out = JsonValue::array();
  for (const FieldRef& f : s.selected_fields())
    out.push_back(JsonValue{{"pos", pos_to_json(f.start)},
                            {"instr", f.instr},
                            {"locked", f.locked},
                            {"range", f.end.has_value()},
                            {"code", f.code}});
  return out;
}

}  // namespace

// Sets the given state rather than flipping it, so a mixed selection ends up uniform. The flag is
// kept on the Field object of a simple field or the FieldStart object of a range field.
CommandResult Session::set_selected_fields_locked(bool locked) {
  const std::vector<FieldRef> fields = selected_fields();
  if (fields.empty()) return std::unexpected(fields_none_selected());
  for (const FieldRef& f : fields) {
    auto p = fields_paragraph(*this, f.start);
    if (!p) return std::unexpected(p.error());
    if (InlineObject* o = (*p)->object_at_mut(f.start.off)) {
      if (auto* field = o->as<InlineObject::Field>()) field->locked = locked;
      else if (auto* start = o->as<InlineObject::FieldStart>()) start->locked = locked;
    }
    (*p)->renew_rev();
  }
  return JsonValue{{"fields", static_cast<std::uint64_t>(fields.size())}, {"locked", locked}};
}

// Evaluates the field for the page it stands on, instead of returning its stored result as it is.
// The text is empty when the position holds no simple Field object, as at the start of a range
// field.
std::string Session::simple_field_display_text(const FieldRef& field) {
  const Paragraph* p = state().document.paragraph_at(field.start);
  const InlineObject* o = p ? p->object_at(field.start.off) : nullptr;
  const auto* f = o ? o->as<InlineObject::Field>() : nullptr;
  if (!f) return {};
  const std::string instr = f->instr, result = f->result;
  const auto pages = layout();
  layout::FieldPageContext ctx;
  const std::uint64_t n = pages->pages.size();
  ctx.page_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
  ctx.section_page_count = ctx.page_count;
  // If the field is not found on a page, the section count stays at the document's total. In a
  // ten-page document whose second section has four pages, a field in that section gets
  // section_page_count 4 and page_count 10.
  if (const auto box = pages->locate_position(field.start); box && box->page < n) {
    const layout::LayoutPage& page = pages->pages[box->page];
    ctx.page_number = page.number;
    ctx.section_page_count = static_cast<std::uint32_t>(
        std::count_if(pages->pages.begin(), pages->pages.end(),
                      [&](const layout::LayoutPage& q) { return q.section_index == page.section_index; }));
    const std::vector<SectionBreak> sections = state().document.section_breaks();
    if (page.section_index < sections.size()) ctx.page_number_format = sections[page.section_index].props.page_num_format;
  }
  std::string file_name;
  if (state().file_path) {
    // "/docs/report.docx" gives "report.docx", and a path without a slash is used whole. A
    // document with no path has an empty file name.
    const std::size_t slash = state().file_path->find_last_of('/');
    file_name = slash == std::string::npos ? *state().file_path : state().file_path->substr(slash + 1);
  }
  layout::set_document_properties(ctx, state().document, file_name);
  return layout::evaluate_field_on_page(instr, result, ctx).text;
}

// Looks in the story where the selection starts, and wraps round at either end. The scans take the
// first match, so they need story_fields in ascending position order.
CommandResult Session::goto_adjacent_field(bool next) {
  const auto [start, end] = state().selection.ordered();
  const std::vector<FieldRef> fields = story_fields(start.story);
  if (fields.empty()) return std::unexpected(SessionError::failed(std::string(kNoFields)));
  const FieldRef* target = nullptr;
  if (next) {
    const bool collapsed = state().selection.collapsed();
    for (const FieldRef& f : fields) {
      const int c = compare_pos(f.start, start);
      // A caret standing right at a field's start selects that field, while a selection already
      // starting there moves on. With fields at 5 and 20, a caret at 5 selects the first, the next
      // call goes to 20, and the one after wraps to 5.
      if (collapsed ? c >= 0 : c > 0) {
        target = &f;
        break;
      }
    }
    if (!target) target = &fields.front();
  } else {
    // Strictly before the selection's start, so a field that is already selected is passed over.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
      if (compare_pos(it->start, start) < 0) {
        target = &*it;
        break;
      }
    if (!target) target = &fields.back();
  }
  // The focus goes past the last marker's three bytes, so the field is selected whole: a simple
  // field at 20 gives 20 to 23.
  Pos focus = target->end ? *target->end : target->start;
  focus.off += 3;
  state().selection = Selection{target->start, focus};
  return selection_value();
}

void register_field_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kQuickParts = "Insert › Text › Quick Parts";
  // The size must match the entries: more entries do not compile, and fewer would register empty
  // commands at the end.
  const std::array<CommandSpec, 9> records{{
      {"view.fieldCodes", "Field Codes", "View › Show", "Alt+F9", R"({"value"?: bool})", nullptr, fields_view_codes,
       false},
      {"fields.toggleCode", "Toggle Field Codes", kQuickParts, "Shift+F9", "{}", nullptr, fields_toggle_code, true},
      {"fields.setCode", "Edit Field Code", kQuickParts, "", R"({"code": string})", nullptr, fields_set_code, true},
      {"fields.unlink", "Unlink Fields", kQuickParts, "Mod+Shift+F9", "{}", nullptr, fields_unlink, true},
      {"fields.lock", "Lock Fields", kQuickParts, "Mod+F11", "{}", nullptr, fields_lock, true},
      {"fields.unlock", "Unlock Fields", kQuickParts, "Mod+Shift+F11", "{}", nullptr, fields_unlock, true},
      {"fields.next", "Next Field", kQuickParts, "Alt+F1", "{}", nullptr, fields_next, false},
      {"fields.previous", "Previous Field", kQuickParts, "Shift+F11 / Alt+Shift+F1", "{}", nullptr, fields_previous,
       false},
      {"fields.selected", "Selected Fields", kQuickParts, "", "{}", nullptr, fields_selected, false},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
