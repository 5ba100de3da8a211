// The starting states of two dialogs built from what the engine reports
// about the caret: the footnote and endnote options, and the properties of
// the content control at the caret. Each asks the session one query and
// takes from its answer only values of the expected JSON kind, with
// defaults for the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "word/engine/session.h"
#include "word/json/doc_json_value.h"
#include "word/ui/dialogs/records.h"

namespace tavix::word::ui {

struct NoteOptionsDialog {
  std::string footnote_pos = "pageBottom";
  std::string endnote_pos = "docEnd";
  std::string footnote_num_fmt = "decimal";
  std::string endnote_num_fmt = "lowerRoman";
  std::string footnote_num_restart = "continuous";
  std::string endnote_num_restart = "continuous";
  std::string custom_mark;             // a mark typed in place of the number
  std::uint32_t footnote_num_start = 1;  // 1..32767
  std::uint32_t endnote_num_start = 1;
  bool use_custom_mark = false;
  bool whole_document = true;  // the options apply to the document, not the section
  friend bool operator==(const NoteOptionsDialog&, const NoteOptionsDialog&) = default;
};

struct ControlPropertiesDialog {
  std::string control_type;
  std::string title;
  std::string tag;
  std::string placeholder;
  std::vector<std::pair<std::string, std::string>> items;  // (display, value)
  std::string format;
  std::string checked_symbol;
  std::string unchecked_symbol;
  JsonValue start;  // the control's start position as a position object, or null
  bool lock_delete = false;
  bool lock_edit = false;
  bool temporary = false;
  bool multi_line = false;
  friend bool operator==(const ControlPropertiesDialog&, const ControlPropertiesDialog&) = default;
};

// The options in effect at the caret; the defaults where the engine says
// nothing or fails.
NoteOptionsDialog note_options_state(const Session& session);
// The control at the caret; none when the caret is in no content control.
std::optional<ControlPropertiesDialog> control_properties_state(Session& session);

// The states read from a query's answer (JSON null for a failed query).
NoteOptionsDialog note_options_from_answer(const JsonValue& answer);
ControlPropertiesDialog control_properties_from_answer(const JsonValue& answer);

// A position read from its object form {"story", "path", "off"} (other keys
// ignored) or its array form [story, path, off]; none for anything else.
std::optional<Pos> dialog_pos_from_json(const JsonValue& value);

// The states as the dialog's named fields.
JsonValue note_options_json(const NoteOptionsDialog& d);
JsonValue control_properties_json(const ControlPropertiesDialog& d);

}  // namespace tavix::word::ui

namespace tavix::word::ui::form {

// The note options' fields under the keys the dialog's state keeps.
template <>
struct RecordFields<NoteOptionsDialog> {
  static constexpr auto fields() {
    using F = NoteOptionsDialog;
    return std::tuple{field("footnotePos", &F::footnote_pos),
                      field("endnotePos", &F::endnote_pos),
                      field("footnoteNumFmt", &F::footnote_num_fmt),
                      field("endnoteNumFmt", &F::endnote_num_fmt),
                      field("footnoteNumRestart", &F::footnote_num_restart),
                      field("endnoteNumRestart", &F::endnote_num_restart),
                      field("customMark", &F::custom_mark),
                      field("footnoteNumStart", &F::footnote_num_start),
                      field("endnoteNumStart", &F::endnote_num_start),
                      field("useCustomMark", &F::use_custom_mark),
                      field("wholeDocument", &F::whole_document)};
  }
};

}  // namespace tavix::word::ui::form
