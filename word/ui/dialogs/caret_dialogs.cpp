// The notes and content-control dialogs' starting states.
#include "word/ui/dialogs/detail/caret_dialogs.h"

#include <algorithm>

#include "word/engine/note_options.h"
#include "word/engine/params.h"
#include "word/ui/detail/text_util.h"

namespace tavix::word::ui {

using detail::member_text;
using detail::member_flag;

namespace {

// A starting number: a non-negative integer, 0 read as 1, capped at 32767;
// anything else 1.
std::uint32_t answer_note_start(const JsonValue& object) {
  const JsonValue& v = detail::member(object, "numStart");
  if (v.is_number_unsigned()) return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v.get<std::uint64_t>(), 1, 32767));
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v.get<std::int64_t>(), 1, 32767));
  return 1;
}

// Each kind of note: its group in the engine's answer (also the start of
// its names in the dialog) and its fields.
using Notes = NoteOptionsDialog;
struct NoteKind {
  const char* group;
  std::string Notes::*pos;
  std::string Notes::*num_fmt;
  std::string Notes::*num_restart;
  std::uint32_t Notes::*num_start;
};
constexpr NoteKind kNoteKinds[] = {
    {"footnote", &Notes::footnote_pos, &Notes::footnote_num_fmt, &Notes::footnote_num_restart, &Notes::footnote_num_start},
    {"endnote", &Notes::endnote_pos, &Notes::endnote_num_fmt, &Notes::endnote_num_restart, &Notes::endnote_num_start}};

// The control's texts and switches, under their names in the engine's
// answer and in the dialog's fields.
using Control = ControlPropertiesDialog;
constexpr std::pair<const char*, std::string Control::*> kControlTexts[] = {
    {"type", &Control::control_type}, {"title", &Control::title},   {"tag", &Control::tag},
    {"placeholder", &Control::placeholder}, {"format", &Control::format}, {"checkedSymbol", &Control::checked_symbol},
    {"uncheckedSymbol", &Control::unchecked_symbol}};
constexpr std::pair<const char*, bool Control::*> kControlFlags[] = {{"lockDelete", &Control::lock_delete},
                                                                      {"lockEdit", &Control::lock_edit},
                                                                      {"temporary", &Control::temporary},
                                                                      {"multiLine", &Control::multi_line}};

}  // namespace

NoteOptionsDialog note_options_state(const Session& session) {
  // The query itself, not the command: run as a command it would count as
  // a change (an undo step, a modified document) though it changes nothing.
  return note_options_from_answer(note_options_in_effect(session));
}

NoteOptionsDialog note_options_from_answer(const JsonValue& answer) {
  NoteOptionsDialog d;
  for (const NoteKind& k : kNoteKinds) {
    const JsonValue& group = detail::member(answer, k.group);
    d.*k.pos = member_text(group, "pos", d.*k.pos);
    d.*k.num_fmt = member_text(group, "numFmt", d.*k.num_fmt);
    d.*k.num_restart = member_text(group, "numRestart", d.*k.num_restart);
    d.*k.num_start = answer_note_start(group);
  }
  return d;
}

std::optional<Pos> dialog_pos_from_json(const JsonValue& value) {
  if (value.is_array()) {
    if (value.size() != 3) return std::nullopt;
    return pos_from_json(JsonValue{{"story", value[0]}, {"path", value[1]}, {"off", value[2]}});
  }
  return pos_from_json(value);
}

std::optional<ControlPropertiesDialog> control_properties_state(Session& session) {
  const auto run = session.execute("developer.control", JsonValue::object());
  if (!run || run->is_null()) return std::nullopt;
  return control_properties_from_answer(*run);
}

ControlPropertiesDialog control_properties_from_answer(const JsonValue& a) {
  ControlPropertiesDialog d;
  const std::optional<Pos> start = dialog_pos_from_json(detail::member(a, "start"));
  d.start = start ? pos_to_json(*start) : JsonValue();
  if (const JsonValue& items = detail::member(a, "items"); items.is_array())
    for (const JsonValue& item : items) d.items.emplace_back(member_text(item, "display"), member_text(item, "value"));
  for (const auto& [key, field] : kControlTexts) d.*field = member_text(a, key);
  for (const auto& [key, field] : kControlFlags) d.*field = member_flag(a, key);
  return d;
}

JsonValue note_options_json(const NoteOptionsDialog& d) { return form::record_state(d); }

JsonValue control_properties_json(const ControlPropertiesDialog& d) {
  JsonValue items = JsonValue::array();
  for (const auto& [display, value] : d.items) items.push_back(JsonValue{{"display", display}, {"value", value}});
  JsonValue out{{"items", std::move(items)}, {"start", d.start}};
  for (const auto& [key, field] : kControlTexts) out[key] = d.*field;
  for (const auto& [key, field] : kControlFlags) out[key] = d.*field;
  return out;
}

}  // namespace tavix::word::ui
