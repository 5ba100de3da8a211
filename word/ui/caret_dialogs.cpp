// The notes and content-control dialogs' starting states.
#include "word/ui/detail/caret_dialogs.h"

#include <algorithm>

#include "word/engine/note_options.h"
#include "word/engine/params.h"
#include "word/ui/detail/text_util.h"

namespace tavix::word::ui {

namespace {

// A value of another type counts as absent and gives the fallback; numbers are not turned into
// text.
std::string answer_text(const JsonValue& object, std::string_view key, std::string_view fallback = {}) {
  const JsonValue& v = detail::member(object, key);
  return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

// Requires a real JSON boolean: the number 1 and the string "true" both read as false.
bool answer_true(const JsonValue& object, std::string_view key) {
  const JsonValue& v = detail::member(object, key);
  return v.is_boolean() && v.get<bool>();
}

// A starting number: a non-negative integer, 0 read as 1, capped at 32767;
// anything else 1.
std::uint32_t answer_note_start(const JsonValue& object) {
  const JsonValue& v = detail::member(object, "numStart");
  // Clamped while still 64 bits wide, then narrowed. Narrowing first would turn 4294967297 into 1
  // instead of 32767.
  if (v.is_number_unsigned()) return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v.get<std::uint64_t>(), 1, 32767));
  // Integers stored as signed arrive here; a negative one falls through to 1.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v.get<std::int64_t>(), 1, 32767));
  return 1;
}

}  // namespace

NoteOptionsDialog note_options_state(const Session& session) {
  // The query itself, not the command: run as a command it would count as
  // a change (an undo step, a modified document) though it changes nothing.
  return note_options_from_answer(note_options_in_effect(session));
}

// Each text field passes its own default as the fallback, so an incomplete answer leaves the
// dialog's defaults standing. The custom mark, its switch and the whole-document flag are not read
// from the answer and keep their defaults.
NoteOptionsDialog note_options_from_answer(const JsonValue& answer) {
  NoteOptionsDialog d;
  const JsonValue& foot = detail::member(answer, "footnote");
  d.footnote_pos = answer_text(foot, "pos", d.footnote_pos);
  d.footnote_num_fmt = answer_text(foot, "numFmt", d.footnote_num_fmt);
  d.footnote_num_restart = answer_text(foot, "numRestart", d.footnote_num_restart);
  // The start number has no such fallback: a missing or unusable one becomes 1, whatever the
  // dialog's default is.
  d.footnote_num_start = answer_note_start(foot);
  const JsonValue& end = detail::member(answer, "endnote");
  d.endnote_pos = answer_text(end, "pos", d.endnote_pos);
  d.endnote_num_fmt = answer_text(end, "numFmt", d.endnote_num_fmt);
  d.endnote_num_restart = answer_text(end, "numRestart", d.endnote_num_restart);
  d.endnote_num_start = answer_note_start(end);
  return d;
}

// Accepts a position in two shapes. A three-element array is read as story, path and offset and
// rebuilt as an object; an array of another length is refused. Everything else goes to
// pos_from_json as it is.
std::optional<Pos> dialog_pos_from_json(const JsonValue& value) {
  if (value.is_array()) {
    if (value.size() != 3) return std::nullopt;
    return pos_from_json(JsonValue{{"story", value[0]}, {"path", value[1]}, {"off", value[2]}});
  }
  return pos_from_json(value);
}

std::optional<ControlPropertiesDialog> control_properties_state(Session& session) {
  const auto run = session.execute("developer.control", JsonValue::object());
  // A failed command and a null answer look the same to the caller: no dialog state, and the error
  // itself is dropped.
  if (!run || run->is_null()) return std::nullopt;
  return control_properties_from_answer(*run);
}

// Nothing here fails: missing texts become empty, missing flags false, and a missing item list
// leaves the items empty.
ControlPropertiesDialog control_properties_from_answer(const JsonValue& a) {
  ControlPropertiesDialog d;
  const std::optional<Pos> start = dialog_pos_from_json(detail::member(a, "start"));
  // The position is parsed and written again, so the dialog holds either the form pos_to_json
  // produces or null, even if the answer used the array shape.
  d.start = start ? pos_to_json(*start) : JsonValue();
  if (const JsonValue& items = detail::member(a, "items"); items.is_array())
    for (const JsonValue& item : items) d.items.emplace_back(answer_text(item, "display"), answer_text(item, "value"));
  d.control_type = answer_text(a, "type");
  d.title = answer_text(a, "title");
  d.tag = answer_text(a, "tag");
  d.placeholder = answer_text(a, "placeholder");
  d.format = answer_text(a, "format");
  d.checked_symbol = answer_text(a, "checkedSymbol");
  d.unchecked_symbol = answer_text(a, "uncheckedSymbol");
  d.lock_delete = answer_true(a, "lockDelete");
  d.lock_edit = answer_true(a, "lockEdit");
  d.temporary = answer_true(a, "temporary");
  d.multi_line = answer_true(a, "multiLine");
  return d;
}

// The keys are flat here, such as footnotePos, while note_options_from_answer reads nested ones,
// such as pos inside footnote. The result therefore can't be fed back to that function.
JsonValue note_options_json(const NoteOptionsDialog& d) {
  return JsonValue{{"footnotePos", d.footnote_pos},
                   {"endnotePos", d.endnote_pos},
                   {"footnoteNumFmt", d.footnote_num_fmt},
                   {"endnoteNumFmt", d.endnote_num_fmt},
                   {"footnoteNumRestart", d.footnote_num_restart},
                   {"endnoteNumRestart", d.endnote_num_restart},
                   {"customMark", d.custom_mark},
                   {"footnoteNumStart", d.footnote_num_start},
                   {"endnoteNumStart", d.endnote_num_start},
                   {"useCustomMark", d.use_custom_mark},
                   {"wholeDocument", d.whole_document}};
}

// Uses the same keys that control_properties_from_answer reads, so a key renamed in one must be
// renamed in the other.
JsonValue control_properties_json(const ControlPropertiesDialog& d) {
  // Created as an array up front, so a control without items still sends an empty list rather than
  // null.
  JsonValue items = JsonValue::array();
  for (const auto& [display, value] : d.items) items.push_back(JsonValue{{"display", display}, {"value", value}});
  return JsonValue{{"type", d.control_type},          {"title", d.title},
                   {"tag", d.tag},                    {"placeholder", d.placeholder},
                   {"items", std::move(items)},       {"format", d.format},
                   {"checkedSymbol", d.checked_symbol}, {"uncheckedSymbol", d.unchecked_symbol},
                   {"start", d.start},                {"lockDelete", d.lock_delete},
                   {"lockEdit", d.lock_edit},         {"temporary", d.temporary},
                   {"multiLine", d.multi_line}};
}

}  // namespace tavix::word::ui
